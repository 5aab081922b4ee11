#pragma once
// Prompts with scripted answers: every call is recorded as "kind: text" and the answers to
// questions are taken from a queue (a question with no scripted answer fails the test). File
// questions take their answers from a queue of their own; without one the user cancels, as
// a headless run does.

#include "base/Prompts.h"

#include <QStringList>
#include <deque>
#include <functional>

namespace tarvik::test {

class ScriptedPrompts : public Prompts {
public:
    void information(const QString& text) override { record("information", text); }
    void warning(const QString& text) override { record("warning", text); }
    bool yesNo(const QString& text) override;
    bool okCancel(const QString& text) override;
    void noHardwareResponse() override { record("noHardwareResponse", {}); }
    // Answered from the queue of answers, or left unanswered after cancelNextChoice().
    std::optional<bool> chooseDemoMode(bool demoNow) override;
    void cancelNextChoice() { m_cancelChoice = true; }
    // The notice is only information: without a scripted answer no box is checked.
    EtsNoticeAnswer etsNotice() override;
    void answerEtsNotice(EtsNoticeAnswer a) { m_etsAnswers.push_back(a); }
    void fileError(const QString& text) override { record("fileError", text); }
    QString openFileName(const FileQuestion& question) override { return nextFile("openFile", question); }
    QString saveFileName(const FileQuestion& question) override { return nextFile("saveFile", question); }
    // The next file question gets `path` (an empty path cancels).
    void answerFile(const QString& path) { m_fileAnswers.push_back(path); }
    QList<FileQuestion> fileQuestions; // every file question asked, oldest first
    // The colour dialog takes the next scripted colour (0xRRGGBB); without one it is cancelled.
    std::optional<std::uint32_t> chooseColor(std::uint32_t rgb) override;
    void answerColor(std::uint32_t rgb) { m_colorAnswers.push_back(rgb); }
    // Yes/No/Cancel questions take their answers from a queue of their own (none fails).
    YesNoCancel yesNoCancel(const QString& text) override;
    void answer3(YesNoCancel a) { m_answers3.push_back(a); }

    // The window is shown without blocking, so that the test can work it.
    void showModal(QDialog& window) override;
    void showWindow(QDialog& window, const QString& text) override; // recorded with its title
    // The scripted choice acts on the printer; without one the setup is cancelled.
    bool printSetup(QPrinter& printer) override;
    void answerPrintSetup(std::function<bool(QPrinter&)> choice) {
        m_printSetups.push_back(std::move(choice));
    }

    void answer(bool value) { m_answers.push_back(value); }
    QStringList calls;
    // Called with each call as it is recorded, while the program waits for the answer.
    std::function<void(const QString& call)> onCall;

private:
    void record(const char* kind, const QString& text);
    bool nextAnswer(const char* kind, const QString& text);
    QString nextFile(const char* kind, const FileQuestion& question);
    std::deque<bool> m_answers;
    std::deque<EtsNoticeAnswer> m_etsAnswers;
    bool m_cancelChoice = false;
    std::deque<std::function<bool(QPrinter&)>> m_printSetups;
    std::deque<QString> m_fileAnswers;
    std::deque<std::uint32_t> m_colorAnswers;
    std::deque<YesNoCancel> m_answers3;
};

} // namespace tarvik::test
