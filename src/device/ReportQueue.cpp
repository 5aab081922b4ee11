/*
 * Carries reports between a transport's threads and its callers. A reader thread polls the device
 * into a bounded ReportQueue, which callers pop with a timeout. A one-shot watch fires a callback
 * when a report with a given leading pair arrives or enough reports have queued. Writes go one at
 * a time through ReportWriter's own thread, so a device that never takes a report blocks that
 * thread, not the caller.
 */
#include "device/ReportQueue.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

namespace tarvik {

void ReportQueue::push(const Payload& report) {
    std::function<void()> notify;
    {
        std::lock_guard lock(m_mutex);
        // Bounded: at capacity the oldest report is dropped and counted in dropped().
        if (m_reports.size() >= m_capacity) {
            m_reports.pop_front();
            ++m_dropped;
        }
        m_reports.push_back(report);
        if (m_watch.active() && met(report)) {
            // A watch fires once and is then cleared.
            m_watch = {};
            notify = m_notify;
        }
    }
    m_ready.notify_one();
    // The callback runs after the mutex is released, so it may call back into the queue.
    if (notify) notify();
}

bool ReportQueue::met(const Payload& newest) const {
    if (m_watch.lead && newest[0] == (*m_watch.lead)[0] && newest[1] == (*m_watch.lead)[1]) return true;
    // A full queue drops its oldest report: the reader is told before that, whatever it asked.
    return m_watch.count > 0 && m_reports.size() >= std::min(m_watch.count, m_capacity);
}

void ReportQueue::setNotify(std::function<void()> notify) {
    std::lock_guard lock(m_mutex);
    m_notify = std::move(notify);
}

void ReportQueue::watch(const InputWatch& watch) {
    std::function<void()> notify;
    {
        std::lock_guard lock(m_mutex);
        m_watch = watch;
        // A watch already met by a queued report fires at once instead of waiting for the next
        // push.
        if (m_watch.active() &&
            std::any_of(m_reports.begin(), m_reports.end(), [this](const Payload& r) { return met(r); })) {
            m_watch = {};
            notify = m_notify;
        }
    }
    if (notify) notify();
}

IoStatus ReportQueue::pop(Payload& report, int timeoutMs) {
    std::unique_lock lock(m_mutex);
    m_ready.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                     [this] { return !m_reports.empty() || m_failed; });
    if (!m_reports.empty()) {
        report = m_reports.front();
        m_reports.pop_front();
        return IoStatus::Ok;
    }
    // Reports queued before a failure are still delivered; Error comes only once the queue is
    // empty.
    return m_failed ? IoStatus::Error : IoStatus::Timeout;
}

void ReportQueue::fail() {
    {
        std::lock_guard lock(m_mutex);
        m_failed = true;
    }
    m_ready.notify_all();
}

void ReportQueue::reset() {
    std::lock_guard lock(m_mutex);
    m_reports.clear();
    m_failed = false;
    m_dropped = 0;
    m_watch = {};
}

void ReportQueue::clear() {
    std::lock_guard lock(m_mutex);
    m_reports.clear();
}

std::size_t ReportQueue::size() const {
    std::lock_guard lock(m_mutex);
    return m_reports.size();
}

std::size_t ReportQueue::dropped() const {
    std::lock_guard lock(m_mutex);
    return m_dropped;
}

// ---------------------------------------------------------------- writer

struct ReportWriter::State {
    // Shared with the thread through a shared_ptr, so a detached thread still finds it after the
    // writer is destroyed.
    std::mutex mutex;
    std::condition_variable changed;
    Send send;
    std::function<void()> release;
    std::optional<HidReport> pending; // handed over, not yet taken by the thread
    bool sending = false;             // the thread is inside send()
    bool answered = false;            // the last report's send has returned
    bool stalled = false;             // a send did not return in time
    bool stop = false;
    bool ended = false; // the thread has released the device
    IoStatus result = IoStatus::Ok;
};

ReportWriter::ReportWriter(Send send, std::function<void()> release) : m_state(std::make_shared<State>()) {
    m_state->send = std::move(send);
    m_state->release = std::move(release);
    m_thread = std::thread([state = m_state] {
        std::unique_lock lock(state->mutex);
        for (;;) {
            state->changed.wait(lock, [&] { return state->pending || state->stop; });
            // A stop with nothing pending ends the loop; the destructor clears pending, so nothing
            // is sent after a stop.
            if (!state->pending) break;
            const HidReport report = *std::exchange(state->pending, std::nullopt);
            state->sending = true;
            // send runs unlocked so write() can time out while it blocks.
            lock.unlock();
            const IoStatus result = state->send(report);
            lock.lock();
            state->sending = false;
            state->result = result;
            state->answered = true;
            state->changed.notify_all();
        }
        lock.unlock();
        // The device is released from this thread, after its last send has returned.
        if (state->release) state->release();
        lock.lock();
        state->ended = true;
        state->changed.notify_all();
    });
}

ReportWriter::~ReportWriter() {
    std::unique_lock lock(m_state->mutex);
    m_state->stop = true;
    m_state->pending.reset();
    m_state->changed.notify_all();
    // A send blocked on a stalled device keeps its thread; everything else ends here.
    constexpr auto kGrace = std::chrono::milliseconds(200);
    // A thread stuck in send is detached; it releases the device whenever that send returns.
    const bool ended = m_state->changed.wait_for(lock, kGrace, [&] { return m_state->ended; });
    lock.unlock();
    if (ended)
        m_thread.join();
    else
        m_thread.detach();
}

IoStatus ReportWriter::write(const HidReport& report, int timeoutMs) {
    std::unique_lock lock(m_state->mutex);
    // One timeout marks the writer stalled: every later write fails until startThreads makes a new
    // writer.
    if (m_state->stalled || m_state->stop) return IoStatus::Error;
    m_state->pending = report;
    m_state->answered = false;
    m_state->changed.notify_all();
    if (!m_state->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [&] { return m_state->answered; })) {
        m_state->stalled = true;
        // A report the thread has not taken yet is dropped.
        m_state->pending.reset();
        return IoStatus::Timeout;
    }
    return m_state->result;
}

// ---------------------------------------------------------------- transport

QueuedTransport::~QueuedTransport() {
    stopThreads();
}

IoStatus QueuedTransport::writeReport(const HidReport& report) {
    return m_writer ? m_writer->write(report, kWriteTimeoutMs) : IoStatus::Error;
}

void QueuedTransport::startThreads(ReportWriter::Send send, std::function<void()> release) {
    // Old threads end first. The queue is then reset, clearing reports, failure and watch, before
    // the new reader starts.
    stopThreads();
    m_writer = std::make_unique<ReportWriter>(std::move(send), std::move(release));
    m_queue.reset();
    m_stop = false;
    m_reader = std::thread([this] {
        Payload report{};
        while (!m_stop) {
            // With a poll that honours its timeout, 50 ms bounds how long stopThreads waits for
            // the reader to see m_stop.
            const IoStatus status = pollInput(report, 50);
            if (status == IoStatus::Ok) {
                m_queue.push(report);
            } else if (status == IoStatus::Error) {
                // A read error ends the reader and makes pop return Error once the queue drains.
                m_queue.fail();
                break;
            }
        }
    });
}

void QueuedTransport::stopThreads() {
    m_stop = true;
    // The reader is joined before the writer goes, since the writer's release may close the device
    // the reader polls.
    if (m_reader.joinable()) m_reader.join();
    m_writer.reset();
}

} // namespace tarvik
