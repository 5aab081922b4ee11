#pragma once
// Prompts as message boxes and the program's own dialogs. Without a screen (the offscreen or
// minimal platform of headless runs) nothing is shown: every text goes to standard error and
// the default answer is taken ("Yes"/"OK"; TARVIK_PROMPT_ANSWER=no gives "No"/"Cancel");
// a file question is cancelled. An unattended logger (tarvik --record) starts the same way on a
// screen too, so that no window holds up the recording waiting for a click nobody will give.

#include "base/Prompts.h"

class QWidget;

namespace tarvik {

class QtPrompts final : public Prompts {
public:
    explicit QtPrompts(QWidget* parent = nullptr);
    void setParent(QWidget* parent) { m_parent = parent; }
    void setUnattended(bool unattended) { m_unattended = unattended; }

    void information(const QString& text) override;
    void warning(const QString& text) override;
    void titledInformation(const QString& title, const QString& text) override;
    bool yesNo(const QString& text) override;
    bool okCancel(const QString& text) override;
    void noHardwareResponse() override;
    std::optional<bool> chooseDemoMode(bool demoNow) override;
    EtsNoticeAnswer etsNotice() override;
    void showModal(QDialog& window) override;
    void showWindow(QDialog& window, const QString& text) override;
    bool printSetup(QPrinter& printer) override;
    QString openFileName(const FileQuestion& question) override;
    QString saveFileName(const FileQuestion& question) override;
    std::optional<std::uint32_t> chooseColor(std::uint32_t rgb) override;
    YesNoCancel yesNoCancel(const QString& text) override;
    void fileError(const QString& text) override;

    static bool interactive(); // false on the offscreen and minimal platforms

private:
    bool shows() const; // a window is shown, rather than the text written to standard error
    bool headlessAnswer(const char* kind, const QString& text) const;
    QString askFile(const FileQuestion& question, bool save);
    QWidget* m_parent;
    bool m_unattended = false;
};

} // namespace tarvik
