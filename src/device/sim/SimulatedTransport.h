#pragma once
// The instrument model attached in-process: reports go straight to and from the model, with
// no thread. Used by tests to run the whole program's device code without a socket.

#include "base/Clock.h"
#include "device/ReportQueue.h"
#include "device/Transport.h"
#include "device/sim/InstrumentModel.h"

#include <deque>
#include <functional>
#include <memory>

namespace tarvik::sim {

class SimulatedTransport final : public Transport {
public:
    // `now` gives the model its time in milliseconds; by default a monotonic clock.
    explicit SimulatedTransport(InstrumentModel& model, std::function<std::int64_t()> now = {});

    bool attached = true;     // false: no instrument is plugged in
    bool openRefused = false; // plugged in but cannot be opened (permissions, busy)

    bool open(QString* error) override;
    bool isOpen() const override { return m_open; }
    void close() override { m_open = false; }
    // Reports already waiting in the host's input buffer: read before anything the model
    // sends, dropped by discardInput() (a test puts leftovers there).
    std::deque<Payload> pending;
    int discards = 0; // discardInput() calls
    void discardInput() override {
        pending.clear();
        m_inbox.clear();
        ++discards;
    }
    QString describe() const override { return QStringLiteral("simulated instrument"); }
    int reportLatencyMs() const override { return 0; } // nothing is ever on its way
    void setArrivalCallback(std::function<void()> callback) override {
        m_inbox.setNotify(std::move(callback));
    }
    void watchInput(const InputWatch& watch) override { m_inbox.watch(watch); }

    // Reports as the real link delivers them (tests of timing): from now on the model's reports
    // come out one per `intervalMs` of `clock`'s time into an input queue, and a watch is told
    // when they arrive, as a reader thread tells it. Otherwise every read takes the model's
    // next report at once and nothing is ever told.
    void pace(Clock& clock, int intervalMs = 1);

protected:
    IoStatus writeReport(const HidReport& report) override;
    IoStatus readReport(Payload& report, int timeoutMs) override;

private:
    InstrumentModel& m_model;
    std::function<std::int64_t()> m_now;
    bool m_open = false;
    std::unique_ptr<Timer> m_pacer; // paced: brings one report per interval into m_inbox
    ReportQueue m_inbox;
};

} // namespace tarvik::sim
