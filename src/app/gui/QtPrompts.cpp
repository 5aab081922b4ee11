/*
 * Implements each prompt either as a Qt message box or dialog parented to m_parent or, when
 * shows() is false, as one line on standard error through headlessAnswer, whose result is taken as
 * the user's answer. shows() combines the unattended flag with the platform check. Only showWindow
 * checks the platform alone, so in an unattended run on a screen its non-modal window still
 * appears. Both file questions go through askFile and differ only in the save flag.
 */
#include "app/gui/QtPrompts.h"

#include "app/gui/Dialogs.h"
#include "files/gui/PrintPreview.h"
#include "scope/gui/EtsNoticeDialog.h"
#include "ui/gui/FileErrorDialog.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPrintDialog>
#include <cstdio>

namespace tarvik {

QtPrompts::QtPrompts(QWidget* parent) : m_parent(parent) {}

// Any platform other than these two counts as having a screen, including an unattended run on one.
bool QtPrompts::interactive() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

bool QtPrompts::shows() const {
    return !m_unattended && interactive();
}

// Any value of TARVIK_PROMPT_ANSWER other than "no", in any letter case, gives true, and so does
// an unset variable. Line breaks left by displayText become " | " so that each prompt stays on one
// line of standard error; a warning "a\nb" is written as "tarvik: warning: a | b".
bool QtPrompts::headlessAnswer(const char* kind, const QString& text) const {
    const bool answer =
        qEnvironmentVariable("TARVIK_PROMPT_ANSWER").compare(QLatin1String("no"), Qt::CaseInsensitive) != 0;
    QString line = displayText(text);
    line.replace(QLatin1Char('\n'), QLatin1String(" | "));
    std::fprintf(stderr, "tarvik: %s: %s\n", kind, line.toLocal8Bit().constData());
    // Flushed at once so the line is out before the default answer takes effect.
    std::fflush(stderr);
    return answer;
}

void QtPrompts::information(const QString& text) {
    if (!shows()) {
        headlessAnswer("information", text);
        return;
    }
    QMessageBox::information(m_parent, QStringLiteral("Information"), displayText(text));
}

void QtPrompts::titledInformation(const QString& title, const QString& text) {
    if (!shows()) {
        headlessAnswer("information", text);
        return;
    }
    QMessageBox::information(m_parent, title, displayText(text));
}

void QtPrompts::warning(const QString& text) {
    if (!shows()) {
        headlessAnswer("warning", text);
        return;
    }
    QMessageBox::warning(m_parent, QStringLiteral("Warning"), displayText(text));
}

bool QtPrompts::yesNo(const QString& text) {
    // Headless, the environment answer decides; on screen "Yes" is the default button and only Yes
    // gives true.
    if (!shows()) return headlessAnswer("question", text);
    return QMessageBox::question(m_parent, QStringLiteral("Confirm"), displayText(text),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

bool QtPrompts::okCancel(const QString& text) {
    // An information box with OK and Cancel buttons; only OK gives true.
    if (!shows()) return headlessAnswer("question", text);
    return QMessageBox::information(m_parent, QStringLiteral("Information"), displayText(text),
                                    QMessageBox::Ok | QMessageBox::Cancel,
                                    QMessageBox::Ok) == QMessageBox::Ok;
}

void QtPrompts::noHardwareResponse() {
    if (!shows()) {
        headlessAnswer("window", QStringLiteral("No hardware response!"));
        return;
    }
    NoHardwareDialog dialog(m_parent);
    dialog.exec();
}

std::optional<bool> QtPrompts::chooseDemoMode(bool demoNow) {
    if (!shows()) {
        headlessAnswer("window", QStringLiteral("Please select the oscilloscope hardware"));
        // Headless, the current choice is kept by handing demoNow back; on screen the caller gets
        // whatever the dialog's choice() holds after it closes.
        return demoNow;
    }
    HardwareSetupDialog dialog(demoNow, m_parent);
    dialog.exec();
    return dialog.choice();
}

EtsNoticeAnswer QtPrompts::etsNotice() {
    if (!shows()) {
        headlessAnswer("window", QStringLiteral("Equivalent Time Sampling (ETS) mode is now selected."));
        // Headless, the answer is value-initialised rather than read from the dialog.
        return {};
    }
    EtsNoticeDialog dialog(m_parent);
    dialog.exec();
    return {dialog.duringSession(), dialog.never()};
}

void QtPrompts::showModal(QDialog& window) {
    if (!shows()) {
        headlessAnswer("window", window.windowTitle());
        return;
    }
    window.exec();
}

void QtPrompts::showWindow(QDialog& window, const QString& text) {
    // Only the platform is checked, not m_unattended, because this window is non-modal and holds
    // nothing up. Headless, the title and text are joined by a carriage return into one logged
    // message.
    if (!interactive()) {
        headlessAnswer("window", window.windowTitle() + QLatin1Char('\r') + text);
        return;
    }
    window.show();
    window.raise();
}

bool QtPrompts::printSetup(QPrinter& printer) {
    if (!shows()) {
        headlessAnswer("window", QStringLiteral("Print Setup"));
        // Headless, the print setup counts as declined.
        return false;
    }
    const std::unique_ptr<QPrintDialog> dialog = makePrintSetupDialog(printer, m_parent);
    return dialog->exec() == QDialog::Accepted;
}

YesNoCancel QtPrompts::yesNoCancel(const QString& text) {
    // Headless, Cancel never comes back: the environment answer gives Yes or No.
    if (!shows()) return headlessAnswer("question", text) ? YesNoCancel::Yes : YesNoCancel::No;
    switch (QMessageBox::question(m_parent, QStringLiteral("Confirm"), displayText(text),
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                  QMessageBox::Yes)) {
    case QMessageBox::Yes:
        return YesNoCancel::Yes;
    case QMessageBox::No:
        return YesNoCancel::No;
    // Cancel and any other result of the box, such as Escape, give Cancel.
    default:
        return YesNoCancel::Cancel;
    }
}

void QtPrompts::fileError(const QString& text) {
    if (!shows()) {
        headlessAnswer("File Error", text);
        return;
    }
    FileErrorDialog dialog(text, m_parent);
    dialog.exec();
}

QString QtPrompts::askFile(const FileQuestion& q, bool save) {
    if (!shows()) {
        // Headless, the preset name is returned without asking only when the question allows it
        // and a name is preset. Otherwise the question is logged as cancelled and the empty string
        // is returned.
        if (q.headlessTakesPreset && !q.presetName.isEmpty()) {
            headlessAnswer(save ? "save file" : "open file", q.caption + QStringLiteral(": ") + q.presetName);
            return q.presetName;
        }
        headlessAnswer(save ? "save file (cancelled)" : "open file (cancelled)", q.caption);
        return {};
    }
    QFileDialog dialog(m_parent, q.caption, q.folder, q.filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(q.defaultSuffix);
    // The preset name is preselected, so the dialog opens with it in the file-name field.
    if (!q.presetName.isEmpty()) dialog.selectFile(q.presetName);
    // A rejected dialog or an empty selection gives the empty string, which callers treat as
    // cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    // Native separators are turned into '/' before the path goes back to the caller.
    return QDir::fromNativeSeparators(dialog.selectedFiles().first());
}

QString QtPrompts::openFileName(const FileQuestion& question) {
    return askFile(question, false);
}

QString QtPrompts::saveFileName(const FileQuestion& question) {
    return askFile(question, true);
}

std::optional<std::uint32_t> QtPrompts::chooseColor(std::uint32_t rgb) {
    if (!shows()) {
        headlessAnswer("window", QStringLiteral("Color"));
        return std::nullopt;
    }
    const QColor chosen = QColorDialog::getColor(QColor::fromRgb(rgb), m_parent, QStringLiteral("Color"));
    if (!chosen.isValid()) return std::nullopt;
    // Only the red, green and blue bytes are kept; the alpha byte of QColor::rgb() is cleared.
    return chosen.rgb() & 0xFFFFFFu;
}

} // namespace tarvik
