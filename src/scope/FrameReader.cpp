#include "scope/FrameReader.h"

#include <algorithm>

namespace tarvik {

namespace {

bool isCompletion(const Payload& report) {
    return report[0] == 100 && report[1] == 200;
}

} // namespace

FrameReader::FrameReader(CommandSet& commands, FrameRecords& records, Clock& clock)
    : m_commands(commands), m_link(commands.link()), m_records(records), m_clock(clock) {}

void FrameReader::send(int state, int substate) {
    // Stopped while it was sending, the instrument may still have reports on their way.
    if (state == 0 && m_state == 1) m_quietFromMs = m_clock.nowMs() + m_link.reportLatencyMs();
    m_state = state;
    m_substate = substate;
    // What came before the command belongs to an earlier capture: a leftover completion report
    // would start a read-out too early, and leftover frame reports would be read as this frame.
    m_link.discardInput();
    m_commands.Reset_500(state, substate);
    m_lastReportMs = m_clock.nowMs();
    watch();
}

void FrameReader::watch() {
    InputWatch w;
    if (m_state == 1 && m_substate == 1) w.lead = std::array<std::uint8_t, 2>{100, 200};
    if (m_state == 1 && m_substate == 0) w.count = static_cast<std::size_t>(kFrameBytes / 64 - m_reports);
    m_link.watchInput(w);
}

void FrameReader::arm() {
    send(0, 0);
    m_reports = 0;
    m_settling = m_clock.nowMs() < m_quietFromMs;
    if (m_settling)
        m_settleLimitMs = m_clock.nowMs() + kSettleLimitMs; // code 11 once they are in
    else
        send(1, 1);
}

void FrameReader::stop() {
    send(0, 0);
    m_reports = 0;
    m_settling = false;
}

FrameReader::Result FrameReader::settle() {
    Payload report{};
    for (int i = 0; i < kReportsPerPass; ++i) { // dropped: they belong to the stopped capture
        const IoStatus status = m_link.USBRead(report, 0);
        if (status == IoStatus::Error) return Result::Lost;
        if (status == IoStatus::Timeout) break;
        m_quietFromMs = std::max(m_quietFromMs, m_clock.nowMs() + m_link.reportLatencyMs());
    }
    const std::int64_t now = m_clock.nowMs();
    if (now < m_quietFromMs && now < m_settleLimitMs) return Result::None;
    m_settling = false;
    send(1, 1);
    return Result::None;
}

FrameReader::Result FrameReader::poll() {
    if (!m_link.canSend()) return Result::None;
    if (m_settling) return settle();
    if (m_state != 1) return Result::None;
    Payload report{};
    for (int i = 0; i < kReportsPerPass; ++i) {
        const IoStatus status = m_link.USBRead(report, 0);
        if (status == IoStatus::Error) return Result::Lost;
        if (status == IoStatus::Timeout) break;
        m_lastReportMs = m_clock.nowMs();
        if (m_substate == 1) {
            if (isCompletion(report)) {
                send(1, 0); // capture complete: ask for the frame
                m_reports = 0;
            }
            continue;
        }
        // Completion reports the instrument sent before it took the code 10 are still on their
        // way; anything else is the frame, whatever its first sample.
        if (m_reports == 0 && isCompletion(report)) continue;
        std::copy(report.begin(), report.end(), m_records.receive.begin() + m_reports * 64);
        if (++m_reports == kFrameBytes / 64) {
            m_reports = 0;
            m_state = m_substate = 0; // nothing pending until the caller arms again
            watch();
            return Result::Frame;
        }
    }
    watch(); // what is still missing
    const std::int64_t silentMs = m_clock.nowMs() - m_lastReportMs;
    if (m_substate == 1 && silentMs > kSilenceLimitMs) {
        m_state = m_substate = 0;
        watch();
        m_link.declareLost(QStringLiteral("the instrument stopped answering"));
        return Result::Lost;
    }
    if (m_substate == 0 && silentMs > kFrameGapLimitMs) {
        arm(); // never decode a partial frame: start a fresh capture
        return Result::Discarded;
    }
    return Result::None;
}

} // namespace tarvik
