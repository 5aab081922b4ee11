#pragma once
// The instrument's function generator as the host sees it: the table start [4] and the eight
// raw reports of waveform that follow it (data, never commands), the parameter report
// [14, 5, 4, A, B, C, D], the frequency report [14, 2, 19, ...] and the update [6], which
// commits what came before it.
//
// A parameter report shares code 14 with the oscilloscope's settings record. No settings
// record has timebase code 0 (payload byte 6) or a channel 2 gain of 19 (byte 2), so the
// frequency report and a parameter report with D = 0 are told at once. One with D = 8 reads
// as a settings record for 2 V/div, 1 V/div and "2ms" too; it is taken by its place: right
// after table data it belongs to a table-first upload; otherwise it waits until the next
// report tells (a frequency report or [6] make it the generator's; anything else, or a
// parameter report right after the table that follows it, makes it a settings record).

#include "device/Transport.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace tarvik::sim {

struct GeneratorCommit {
    std::array<std::uint8_t, 512> table{};    // the last waveform loaded
    std::array<std::uint8_t, 4> parameters{}; // A, B, C, D
    std::array<std::uint8_t, 19> frequency{}; // bytes 3..21 of the last frequency report
    bool tableFirst = false;                  // this upload sent its table before its parameter report
    bool tableSent = false;                   // this upload carried a table
    int count = 0;                            // commits so far, this one included

    bool on() const { return parameters[1] != 0; } // B is 0 in the off state
    double hertz() const;                          // from the tuning word (the sweep's start)
    double vpp() const;                            // from the amplitude code
};

class GeneratorModel {
public:
    // Takes `report` when it belongs to the generator (true); false when the caller must
    // handle it. A settings record that was held back while its meaning was open is handed to
    // `settings` as soon as that is known, before the report that made it known.
    bool receive(const Payload& report, const std::function<void(const Payload&)>& settings);

    const std::optional<GeneratorCommit>& lastCommit() const { return m_last; }
    std::function<void(const GeneratorCommit&)> onCommit; // called at every commit

private:
    void takeParameters(const Payload& report);
    void pendingIsParameters(); // the report held back was the generator's
    void releasePending(const std::function<void(const Payload&)>& settings); // it was a settings record
    void commit();

    GeneratorCommit m_current; // what the next commit carries
    std::optional<GeneratorCommit> m_last;
    std::optional<Payload> m_pending; // a code-14 report whose meaning is still open
    int m_dataLeft = 0;               // table data reports still expected
    bool m_afterTable = false;        // the last report was the table's last data report
    bool m_parametersSeen = false;    // this upload has had its parameter report
    int m_count = 0;
};

} // namespace tarvik::sim
