#pragma once
// Prompts with scripted answers: every call is recorded as "kind: text" and the answers to
// questions are taken from a queue (a question with no scripted answer fails the test).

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

    // The window is shown without blocking, so that the test can work it.
    void showModal(QDialog& window) override;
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
    std::deque<bool> m_answers;
    std::deque<EtsNoticeAnswer> m_etsAnswers;
    bool m_cancelChoice = false;
    std::deque<std::function<bool(QPrinter&)>> m_printSetups;
};

} // namespace tarvik::test
