#pragma once
// Input reports received by a reader thread and waiting for the user-interface thread.
// Bounded like the system's HID input buffer: when full, the oldest report is dropped.

#include "device/Transport.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tarvik {

class ReportQueue {
public:
    static constexpr std::size_t kDefaultCapacity = 32;
    explicit ReportQueue(std::size_t capacity = kDefaultCapacity) : m_capacity(capacity ? capacity : 1) {}

    void push(const Payload& report);
    // Pops the oldest report, waiting at most timeoutMs. Error once the source has failed
    // and every report received before the failure has been read.
    IoStatus pop(Payload& report, int timeoutMs);
    void fail();  // the source is gone: wake waiting readers
    void reset(); // empty and healthy again (a new connection)
    void clear(); // drop what is waiting
    std::size_t size() const;
    std::size_t dropped() const; // reports lost to overflow since the last reset

    // Arrival notices (see Transport::watchInput): `notify` runs on the pushing thread (or on
    // the watching one, when the input already waiting meets the watch), outside the lock.
    void setNotify(std::function<void()> notify);
    void watch(const InputWatch& watch);

private:
    bool met(const Payload& newest) const; // under the lock

    mutable std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<Payload> m_reports;
    std::size_t m_capacity;
    std::size_t m_dropped = 0;
    bool m_failed = false;
    InputWatch m_watch;
    std::function<void()> m_notify;
};

// Output reports sent from a thread of their own, so that an instrument that stops taking
// them holds nobody: write() waits at most its time-out, and every later write fails at once.
// A send still blocked when the writer is destroyed is left to finish on its thread, which
// then calls `release` (the device's close) itself; otherwise `release` runs before the
// destructor returns.
class ReportWriter {
public:
    using Send = std::function<IoStatus(const HidReport&)>; // blocking; runs on the writer thread
    ReportWriter(Send send, std::function<void()> release);
    ~ReportWriter();
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;

    // Ok or Error as the send returned, Timeout when it did not return within timeoutMs.
    IoStatus write(const HidReport& report, int timeoutMs);

private:
    struct State;
    std::shared_ptr<State> m_state; // shared with the thread, which may outlive the writer
    std::thread m_thread;
};

// A transport whose input is drained continuously by one reader thread into a ReportQueue,
// so the instrument never stalls while the user-interface thread is busy, and whose output
// goes through a ReportWriter, so a stalled instrument never stalls the program.
class QueuedTransport : public Transport {
public:
    ~QueuedTransport() override;
    void discardInput() override { m_queue.clear(); }
    const ReportQueue& queue() const { return m_queue; }
    void setArrivalCallback(std::function<void()> callback) override {
        m_queue.setNotify(std::move(callback));
    }
    void watchInput(const InputWatch& watch) override { m_queue.watch(watch); }

protected:
    // Runs on the reader thread: waits at most timeoutMs for one report from the device.
    virtual IoStatus pollInput(Payload& report, int timeoutMs) = 0;
    // After the device has been opened: the reader, and the writer with the device's blocking
    // send and its close (see ReportWriter).
    void startThreads(ReportWriter::Send send, std::function<void()> release);
    // Before the device is closed; the writer's release closes it.
    void stopThreads();
    IoStatus readReport(Payload& report, int timeoutMs) override { return m_queue.pop(report, timeoutMs); }
    IoStatus writeReport(const HidReport& report) override;

private:
    ReportQueue m_queue;
    std::thread m_reader;
    std::atomic<bool> m_stop{false};
    std::unique_ptr<ReportWriter> m_writer;
};

} // namespace tarvik
