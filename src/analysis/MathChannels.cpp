/*
 * Computes the traces of the math views and which controls each view allows. interpolatedLevel
 * reads a channel between its points, rangeMillivolts gives mathLevel the channels' ranges, and
 * mathLevel combines two channel levels into one trace level.
 */
#include "analysis/MathChannels.h"

#include "base/Numbers.h"
#include "scope/FrontEnd.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

// Example: f = 2.25 with points 2 and 3 at 100 and 140 gives 0.25·140 + 0.75·100 = 110.
int interpolatedLevel(std::span<const std::int32_t> channel, double f) {
    const int last = static_cast<int>(channel.size()) - 1;
    const int d = std::clamp(static_cast<int>(std::floor(f)), 0, last);
    const double frac = f - d;
    const int next = std::min(d + 1, last);
    return static_cast<int>(roundHalfEven(frac * channel[next] + (1 - frac) * channel[d]));
}

int rangeMillivolts(int rangeIndex) {
    return static_cast<int>(
        roundHalfEven(rangeTable()[std::clamp(rangeIndex, 0, kRanges - 1)].voltsPerDivision * 1000));
}

int mathLevel(MathView view, int u1, int u2, int r1, int r2) {
    // k is the finer range over the coarser one, at most 1.
    const double coarser = std::max(r1, r2);
    const double k = std::min(r1, r2) / coarser;
    auto rounded = [](double v) { return static_cast<double>(roundHalfEven(v)); };
    // Levels times millivolts over 32000 gives volts, since 32 levels make a division.
    const double v1 = u1 * static_cast<double>(r1) / 32000, v2 = u2 * static_cast<double>(r2) / 32000;
    double m = 127;
    switch (view) {
    case MathView::Sum:
        // Example: r1 = 1000, r2 = 200, u1 = 10, u2 = 50 give k = 0.2, so 10 + 10 + 127 = 147.
        // With equal ranges, u1 is the one scaled, by k = 1.
        m = r1 > r2 ? rounded(k * u2) + u1 + 127 : rounded(k * u1) + u2 + 127;
        break;
    case MathView::Difference:
        m = r1 > r2 ? u1 - rounded(k * u2) + 127 : rounded(k * u1) - u2 + 127;
        break;
    case MathView::Product:
        m = rounded(v1 * v2 * 32 * 1000 / coarser) + 127;
        break;
    case MathView::Quotient:
        m = rounded(v1 / (v2 == 0 ? 0.00001 : v2) * 32 * 1000 / coarser) + 127;
        break;
    default:
        break;
    }
    return static_cast<int>(std::clamp(m, 0.0, 255.0)); // clamped before it can overflow an int
}

MathControls mathControls(const ScopeState& s) {
    const MathView shown = s.shownView();
    MathControls c{};
    c.mathItems = !s.spectrumOn;
    c.viewButton = !s.spectrumOn;
    c.channelSwitches = shown != MathView::XY;
    c.fastTimebases = shown != MathView::Product && shown != MathView::Quotient;
    c.scopeMarkers = !s.spectrumOn && shown != MathView::XY;
    c.autoset = !s.spectrumOn && (shown == MathView::None || shown == MathView::InvertCh2);
    return c;
}

} // namespace tarvik
