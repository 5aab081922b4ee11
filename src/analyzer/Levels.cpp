/*
 * Turns channel 1's readings into the result list's texts and the plot's vertical pixel positions.
 * The static range table supplies each range's full scale and dBV offset by button index. dBV and
 * levelY both measure a reading against a full scale. toPosition turns every pixel offset into an
 * int, with limits on the value first.
 */
#include "analyzer/Levels.h"

#include "base/Numbers.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

namespace {

constexpr double kPositionLimit = 30000; // positions are limited to ±30000 before rounding

// NaN reads as 0, and clamping to ±30000 before roundHalfEven keeps the cast to int in range for
// any double, including infinities.
int toPosition(double value) {
    if (std::isnan(value)) value = 0;
    return static_cast<int>(roundHalfEven(std::clamp(value, -kPositionLimit, kPositionLimit)));
}

} // namespace

const std::array<VoltageRange, kVoltageRanges>& voltageRanges() {
    static constexpr std::array<VoltageRange, kVoltageRanges> table{{
        {"3V", "5V", 6, false, 15.563, 6, "Vrms     "},
        {"1V", "2V", 2, false, 6.0, 2, "Vrms     "},
        {"0.3V", "1V", 0.6, false, -4.437, 0.6, "Vrms     "},
        {"0.1V", "0.5V", 0.2, false, -13.98, 200, "mVrms     "},
        {"30mV", "0.2V", 60, true, -24.44, 60, "mVrms     "},
        {"10mV", "0.1V", 20, true, -33.98, 20, "mVrms     "},
    }};
    return table;
}

const VoltageRange& voltageRange(int index) {
    // Any index outside 0 .. kVoltageRanges−1 falls back to entry 1, the "1V" range.
    return voltageRanges()[static_cast<std::size_t>(index >= 0 && index < kVoltageRanges ? index : 1)];
}

QString unitText(bool millivolts) {
    return millivolts ? QStringLiteral(" mVrms") : QStringLiteral(" Vrms");
}

QString headerLine(bool millivolts) {
    return QStringLiteral("  Hz\t") + unitText(millivolts) + QStringLiteral("\tdBV\tdeg");
}

bool isHeaderLine(const QString& line) {
    return line.startsWith(QLatin1String("  Hz\t"));
}

// Only a unit mismatch converts: a 0.05 V reading from a volt range in a millivolt sweep becomes
// 50, and the reverse divides by 1000.
double toSweepUnit(double reading, bool rangeMillivolts, bool sweepMillivolts) {
    if (sweepMillivolts && !rangeMillivolts) return reading * 1000;
    if (!sweepMillivolts && rangeMillivolts) return reading / 1000;
    return reading;
}

QString readingText(double reading) {
    // Values at or below 0.001, including zero and negatives, get four decimals.
    return formatFixed(reading, reading <= 0.001 ? 4 : 3);
}

double dBV(double reading, int range) {
    const VoltageRange& r = voltageRange(range);
    // Example: range 1 (full scale 2, offset 6.0) with a reading of 2 gives 20·log10(1) + 6 = 6.0
    // dBV; range 0 with a reading of 6 gives 15.563.
    return 20 * std::log10(reading / (r.fullScale * kProbeFactor)) + r.dbvOffset + kProbeDbOffset;
}

QString dBVText(double reading, int range) {
    // Written as !(reading > 0) so NaN also yields the "-80" text.
    if (!(reading > 0)) return kNoLevelText;
    return formatFixed(dBV(reading, range), 3);
}

QString phaseText(double degrees) {
    return formatFixed(degrees, 1);
}

int levelY(double reading, double fullScale, VerticalScale scale, const PlotGeometry& g) {
    const int h = g.h();
    // A NaN or non-positive reading or full scale is placed on the bottom edge, m + h.
    if (!(reading > 0) || !(fullScale > 0)) return g.m() + h;
    // v: how far above the bottom edge the level lies, in pixels.
    double v = 0;
    const double ratio = reading / fullScale;
    switch (scale) {
    case VerticalScale::Volts:
        v = h * ratio;
        break;
    case VerticalScale::Db10:
        // At 10 dB per division the 10 divisions span 100 dB: a ratio of 1 gives v = h (the top),
        // and a ratio of 0.1 (−20 dB) gives 0.8·h.
        v = (20 * std::log10(ratio) + 100) * h / 100;
        break;
    case VerticalScale::Db5:
        // At 5 dB/div the decibels count double: a ratio of 0.1 gives (−40 + 100)/100 = 0.6·h.
        v = (40 * std::log10(ratio) + 100) * h / 100;
        break;
    case VerticalScale::Db1:
        v = (200 * std::log10(ratio) + 100) * h / 100;
        break;
    }
    // h minus a position of ±30000 can leave that range again, so the sum is clamped once more
    // before m is added.
    return g.m() + std::clamp(h - toPosition(v), -30000, 30000);
}

int phaseY(double degrees, const PlotGeometry& g) {
    const double h = g.h();
    // Example: +90° gives h/2 − h/4 = h/4, a quarter of the way down from the top edge.
    return g.m() + toPosition(h / 2 - degrees / 180 * h / 2);
}

} // namespace tarvik
