#pragma once
// The math views: the trace computed from both channels (sum, difference, product, quotient),
// the XY plot of channel 1 against channel 2, and which controls each view leaves usable.

#include "scope/ScopeState.h"

#include <cstdint>
#include <span>

namespace tarvik {

// The level of a channel record (4096 points) at the fractional position f: the linear
// interpolation between point floor(f) and the next one, rounded; the last point stands for
// the one after it, so the walk never reads past the channel.
int interpolatedLevel(std::span<const std::int32_t> channel, double f);

// A range's volts per division in millivolts: 5000, 2000, 1000, 500, 200, 100.
int rangeMillivolts(int rangeIndex);

// The level of a computed view's trace (127 is 0 on the centre line), clamped to 0..255, from
// the channels' levels above their zero levels (u1, u2) and their ranges in millivolts. The
// sum and difference show the finer channel scaled to the coarser range; the product and
// quotient show volts at the coarser range.
int mathLevel(MathView view, int u1, int u2, int r1, int r2);

// The controls the views and the spectrum mode leave enabled.
struct MathControls {
    bool mathItems;         // the "Math" menu items
    bool viewButton;        // the view button (shown only while a view is selected)
    bool channelSwitches;   // the channels' "On" buttons
    bool fastTimebases;     // "0.2us" and "0.1us"
    bool scopeMarkers;      // "Markers (DSO) "
    bool autoset;           // both "Autoset" buttons: only in the normal time display
};
MathControls mathControls(const ScopeState& state);

} // namespace tarvik
