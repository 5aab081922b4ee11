#pragma once
// The client's side of "ShareDSOData": taking the next frame the program publishes, whole, and
// reading it in seconds and volts.
//
// The program rewrites the frame after every capture without a lock: slot 8198 reads 0 while
// the records are rewritten and 1 once they are complete. A client clears it, waits for 1,
// marks the frame as taken (kFrameTaken), copies the records and then checks that the mark is
// still there. Any write by the program in between (the 0 that starts a rewrite, or the 1
// that ends one) replaces the mark, and the copy is thrown away and taken again, so a frame
// is never half of one capture and half of the next.

#include "device/SharedMemory.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tarvik::remote {

// What a client writes to slot 8198 while it copies the frame it has taken.
inline constexpr int kFrameTaken = 2;

// One frame as published: a copy of slots 0..8197.
struct PublishedFrame {
    std::vector<std::int32_t> values;

    // Channel 0 is channel 1, channel 1 is channel 2.
    int sampleRate() const;                     // samples per second
    int fullScaleMillivolts(int channel) const; // over the 8 divisions
    int zeroLevel(int channel) const;           // the sample value of 0 V
    int sample(int channel, int index) const;   // 0..255 as the instrument sent it
    // (sample − zero level) × full scale ÷ 256 millivolts, in volts.
    double volts(int channel, int index) const;
    // Seconds since the first sample; 0 when the frame has no sample rate.
    double seconds(int index) const;

private:
    int recordBase(int channel) const;
};

class PublishedFrameReader {
public:
    explicit PublishedFrameReader(SharedMemoryBlock& dso) : m_dso(dso) {}

    // The next frame completed after this call, or none within timeoutMs.
    std::optional<PublishedFrame> next(int timeoutMs);
    // Copies thrown away because the program rewrote the frame meanwhile.
    int rereads() const { return m_rereads; }

    // Called between two looks at slot 8198 while waiting (by default: a 1 ms sleep).
    std::function<void()> poll;
    // Called after every copy, before it is checked (tests play the program's part there).
    std::function<void()> afterCopy;

private:
    SharedMemoryBlock& m_dso;
    int m_rereads = 0;
};

} // namespace tarvik::remote
