/*
 * Reads a published frame's two channel records, with accessors that turn a sample into volts and
 * an index into seconds. It also copies the next complete frame out of the shared block. next()
 * uses slot kFrameWritten as a handshake: it clears the slot, swaps a 1 for kFrameTaken, copies
 * and keeps the copy only if its mark survived. Otherwise it counts a reread and tries again until
 * the deadline passes.
 */
#include "scope/PublishedFrame.h"

#include "scope/ScopeRemoteControl.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace tarvik::remote {

int PublishedFrame::recordBase(int channel) const {
    return channel == 0 ? kCh1Record : kCh2Record;
}

int PublishedFrame::sampleRate() const {
    // The sample rate is read from channel 2's record only, whichever channel the caller asks
    // about.
    return values[kCh2Record + kRecordRate];
}

int PublishedFrame::fullScaleMillivolts(int channel) const {
    return values[recordBase(channel) + kRecordFullScale];
}

int PublishedFrame::zeroLevel(int channel) const {
    return values[recordBase(channel) + kRecordZero];
}

int PublishedFrame::sample(int channel, int index) const {
    return values[recordBase(channel) + kRecordSamples + index];
}

double PublishedFrame::volts(int channel, int index) const {
    const double levels = static_cast<double>(sample(channel, index)) - zeroLevel(channel);
    // Example: sample 160, zero level 128 and full scale 4000 mV give 32 × 4000 ÷ 256000 = 0.5 V.
    return levels * fullScaleMillivolts(channel) / 256000.0;
}

double PublishedFrame::seconds(int index) const {
    return sampleRate() > 0 ? static_cast<double>(index) / sampleRate() : 0.0;
}

std::optional<PublishedFrame> PublishedFrameReader::next(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    auto wait = [&] {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        if (poll)
            poll();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    };
    PublishedFrame frame;
    frame.values.resize(kFrameWritten);
    // Clearing first means a frame that was already complete before this call is not taken.
    m_dso.setSlot(kFrameWritten, 0); // forget the frame there is
    for (;;) {
        // 1: a frame is complete. Taking it fails when a rewrite has begun since.
        if (!m_dso.compareAndSetSlot(kFrameWritten, 1, kFrameTaken)) {
            if (!wait()) return std::nullopt;
            continue;
        }
        std::atomic_thread_fence(std::memory_order_acquire); // the records written before the 1
        for (int i = 0; i < kFrameWritten; ++i) frame.values[i] = m_dso.slot(i);
        if (afterCopy) afterCopy();
        std::atomic_thread_fence(std::memory_order_acquire); // the copy before the look at the mark
        // This fails when the program wrote the slot during the copy, so the copy is never
        // returned half updated.
        if (m_dso.compareAndSetSlot(kFrameWritten, kFrameTaken, 0)) return frame;
        ++m_rereads; // rewritten while copied: take the next one whole
    }
}

} // namespace tarvik::remote
