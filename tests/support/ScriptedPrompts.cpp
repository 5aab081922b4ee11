/*
 * Implements the scripted prompts. Each call first goes through record, which appends "kind" or
 * "kind: text" to calls and hands it to onCall, and then takes the next answer from the queue that
 * belongs to its kind. Yes/no, OK/cancel and demo-mode questions share one bool queue, and
 * yes/no/cancel has its own. When either of these is empty, the test fails and the call returns
 * false or Cancel. The file, colour, notice and print-setup queues instead fall back to a
 * cancelled or default answer. Dialog windows are shown without blocking.
 */
#include "support/ScriptedPrompts.h"

#include <QDialog>
#include <gtest/gtest.h>
#include <utility>

namespace tarvik::test {

// A call with empty text is recorded as its kind alone, as "printSetup" is. onCall runs after the
// append, so the hook can read the call in calls.last().
void ScriptedPrompts::record(const char* kind, const QString& text) {
    calls << (text.isEmpty() ? QString::fromLatin1(kind)
                             : QString::fromLatin1(kind) + QStringLiteral(": ") + text);
    if (onCall) onCall(calls.last());
}

bool ScriptedPrompts::nextAnswer(const char* kind, const QString& text) {
    record(kind, text);
    // ADD_FAILURE lets the test go on, and the question is answered no.
    if (m_answers.empty()) {
        ADD_FAILURE() << "no scripted answer for " << kind << ": " << text.toStdString();
        return false;
    }
    const bool a = m_answers.front();
    m_answers.pop_front();
    return a;
}

bool ScriptedPrompts::yesNo(const QString& text) {
    return nextAnswer("yesNo", text);
}
bool ScriptedPrompts::okCancel(const QString& text) {
    return nextAnswer("okCancel", text);
}
std::optional<bool> ScriptedPrompts::chooseDemoMode(bool demoNow) {
    const QString now = demoNow ? QStringLiteral("demo") : QStringLiteral("hardware");
    // std::exchange clears the flag as it reads it, so cancelNextChoice() cancels one choice only
    // and leaves the queued answers untouched.
    if (std::exchange(m_cancelChoice, false)) {
        record("chooseDemoMode", now);
        return std::nullopt;
    }
    return nextAnswer("chooseDemoMode", now);
}

QString ScriptedPrompts::nextFile(const char* kind, const FileQuestion& question) {
    record(kind, question.caption);
    fileQuestions.push_back(question);
    // An empty queue returns an empty path, which is the cancelled answer. The question is still
    // kept in fileQuestions.
    if (m_fileAnswers.empty()) return {};
    QString path = m_fileAnswers.front();
    m_fileAnswers.pop_front();
    return path;
}

YesNoCancel ScriptedPrompts::yesNoCancel(const QString& text) {
    record("yesNoCancel", text);
    if (m_answers3.empty()) {
        ADD_FAILURE() << "no scripted answer for yesNoCancel: " << text.toStdString();
        return YesNoCancel::Cancel;
    }
    const YesNoCancel a = m_answers3.front();
    m_answers3.pop_front();
    return a;
}

EtsNoticeAnswer ScriptedPrompts::etsNotice() {
    record("etsNotice", {});
    if (m_etsAnswers.empty()) return {};
    const EtsNoticeAnswer a = m_etsAnswers.front();
    m_etsAnswers.pop_front();
    return a;
}

void ScriptedPrompts::showModal(QDialog& window) {
    record("showModal", window.windowTitle());
    window.show();
}

void ScriptedPrompts::showWindow(QDialog& window, const QString& /*text*/) {
    record("showWindow", window.windowTitle());
    window.show();
}

bool ScriptedPrompts::printSetup(QPrinter& printer) {
    record("printSetup", {});
    if (m_printSetups.empty()) return false;
    const auto choice = std::move(m_printSetups.front());
    m_printSetups.pop_front();
    return choice(printer);
}

std::optional<std::uint32_t> ScriptedPrompts::chooseColor(std::uint32_t rgb) {
    // The colour is recorded in lowercase hex without leading zeros, so 0xDC0000 reads "dc0000".
    record("chooseColor", QString::number(rgb, 16));
    if (m_colorAnswers.empty()) return std::nullopt;
    const std::uint32_t chosen = m_colorAnswers.front();
    m_colorAnswers.pop_front();
    return chosen;
}

} // namespace tarvik::test
