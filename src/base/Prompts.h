#pragma once
// Every question and message the program puts to the user goes through Prompts, so that
// start-up and failure paths run headless with scripted answers and never block on a box.
// Texts are the program's own; a "\r" in a text is a line break.

#include <QString>
#include <cstdint>
#include <optional>

class QDialog;
class QPrinter;

namespace tarvik {

// A question for a file name (the open and save dialogs).
struct FileQuestion {
    QString caption;                  // the dialog's title
    QString folder;                   // where the dialog starts
    QString filter;                   // Qt's form: "Text file (*.txt);;All files (*.*)"
    QString defaultSuffix;            // added to a name typed without one ("txt"); empty: none
    QString presetName;               // the name in the box at first ("*.txt"); empty: none
    bool headlessTakesPreset = false; // without a screen the preset is the answer, not a cancel
};

// The answer to a Yes/No/Cancel question.
enum class YesNoCancel { Yes, No, Cancel };

// The two check boxes of the equivalent-time notice.
struct EtsNoticeAnswer {
    bool duringSession = false; // "During this session"
    bool never = false;         // "Never"
};

class Prompts {
public:
    virtual ~Prompts() = default;

    virtual void information(const QString& text) = 0;
    virtual void warning(const QString& text) = 0;
    // An information box with a title of its own.
    virtual void titledInformation(const QString& /*title*/, const QString& text) { information(text); }
    virtual bool yesNo(const QString& text) = 0;    // true for "Yes"
    virtual bool okCancel(const QString& text) = 0; // true for "OK"

    // The program's own small windows.
    virtual void noHardwareResponse() = 0; // the "No hardware response!" window
    // The "Hardware Setup..." dialog: true when "None = Demo mode" is chosen, false for the
    // instrument, none when the dialog was left with Escape or its close button.
    virtual std::optional<bool> chooseDemoMode(bool demoNow) = 0;
    // The equivalent-time sampling notice.
    virtual EtsNoticeAnswer etsNotice() = 0;
    // A window of the program shown modally; returns when it is closed.
    virtual void showModal(QDialog& window) = 0;
    // A window of the program shown without waiting for it; `text` is what it says, for a run
    // without a screen.
    virtual void showWindow(QDialog& window, const QString& text) = 0;
    // The printer setup dialog for `printer`: printer (printing to a PDF file among them),
    // paper and orientation. True when accepted; the choices are then in `printer`.
    virtual bool printSetup(QPrinter& printer) = 0;
    // The "File Error" window: a text about a file and "Close" (by default a warning).
    virtual void fileError(const QString& text) { warning(text); }

    // A question with "Yes", "No" and "Cancel" (by default cancelled).
    virtual YesNoCancel yesNoCancel(const QString& /*text*/) { return YesNoCancel::Cancel; }
    // File names: the chosen path, or an empty string when the user cancelled (the default).
    // The save question asks before an existing file is replaced.
    virtual QString openFileName(const FileQuestion& /*question*/) { return {}; }
    virtual QString saveFileName(const FileQuestion& /*question*/) { return {}; }
    // The system colour dialog, starting at `rgb` (0xRRGGBB): the chosen colour, or none when
    // the user cancelled (the default).
    virtual std::optional<std::uint32_t> chooseColor(std::uint32_t /*rgb*/) { return std::nullopt; }
};

// Turns the "\r" line breaks of the program's texts into "\n" for display.
QString displayText(const QString& text);

} // namespace tarvik
