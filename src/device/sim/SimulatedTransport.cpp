/*
 * Connects the transport interface straight to an in-process instrument model. Writes hand each
 * report's payload to the model with a timestamp. Reads take reports first from the test-filled
 * pending queue, then either from a timer-fed inbox once pace() has run, or directly from the
 * model. The clock function, injected or monotonic, supplies every timestamp the model receives.
 * Opening fails only through the attached and openRefused flags or a disconnected model.
 */
#include "device/sim/SimulatedTransport.h"

#include <algorithm>
#include <chrono>

namespace tarvik::sim {

SimulatedTransport::SimulatedTransport(InstrumentModel& model, std::function<std::int64_t()> now)
    : m_model(model), m_now(std::move(now)) {
    if (!m_now) {
        m_now = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
    }
}

bool SimulatedTransport::open(QString* error) {
    if (!attached || m_model.disconnected) {
        if (error) *error = QStringLiteral("no simulated instrument attached");
        return false;
    }
    if (openRefused) {
        if (error) *error = QStringLiteral("simulated instrument found but not opened (Permission denied)");
        return false;
    }
    m_open = true;
    return true;
}

IoStatus SimulatedTransport::writeReport(const HidReport& report) {
    if (m_model.disconnected) return IoStatus::Error;
    Payload payload;
    // The report's first byte is not copied; the remaining bytes fill the payload.
    std::copy(report.begin() + 1, report.end(), payload.begin());
    m_model.receive(payload, m_now());
    return IoStatus::Ok;
}

void SimulatedTransport::pace(Clock& clock, int intervalMs) {
    m_pacer = clock.createTimer();
    m_pacer->onTimeout = [this] {
        if (!m_open || m_model.disconnected) return;
        if (auto next = m_model.next(m_now())) m_inbox.push(*next);
    };
    m_pacer->start(intervalMs);
}

IoStatus SimulatedTransport::readReport(Payload& report, int) {
    if (m_model.disconnected) return IoStatus::Error;
    if (!pending.empty()) {
        report = pending.front();
        pending.pop_front();
        return IoStatus::Ok;
    }
    // Once paced, reads never poll the model directly: they return the inbox's status for a
    // zero-wait pop.
    if (m_pacer) return m_inbox.pop(report, 0);
    if (auto next = m_model.next(m_now())) {
        report = *next;
        return IoStatus::Ok;
    }
    return IoStatus::Timeout; // in-process, waiting would not bring a report
}

} // namespace tarvik::sim
