/*
 * Turns marker pixel positions into readout strings. Time differences come from the time/div
 * caption at 50 pixels per division, and voltages from the channel's range scale. Spectrum
 * frequencies come from the frequency scale of the time/div value, and levels are read at 10 dB
 * per division. Every number is formatted with two decimals.
 */
#include "display/Readouts.h"

#include "analysis/Measurements.h"
#include "analysis/Spectrum.h"
#include "base/Numbers.h"
#include "scope/FrontEnd.h"

#include <cmath>
#include <cstdlib>

namespace tarvik {

namespace {

// Fixed notation with a minimum width, padded on the left.
QString padded(double value, int decimals, int width) {
    return formatFixed(value, decimals).rightJustified(width, QLatin1Char(' '));
}

} // namespace

TimeReadout timeReadout(int x1, int x2, const QString& caption) {
    // The caption's last two characters are the unit and the rest is parsed as a number; a caption
    // that does not parse gives a per-division value of 0.
    const QString unit = caption.right(2); // "ms" or "us"
    const double perDivision = parseNumber(QStringView(caption).chopped(2)).value_or(0);
    const int pixels = std::abs(x1 - x2);
    // At 50 pixels per division, markers 10 pixels apart at "0.1ms" give dt 0.02ms and 1/dt
    // 50.00kHz.
    const double dt = pixels * perDivision / 50;
    QString inverseUnit = unit == QLatin1String("ms") ? QStringLiteral("kHz") : QStringLiteral("MHz");
    double inverse = dt == 0 ? 0 : 1 / dt;
    // A reciprocal below 1 moves down one unit, so 0.5kHz becomes 500.00Hz.
    if (inverse < 1) {
        inverse *= 1000;
        inverseUnit = inverseUnit == QLatin1String("kHz") ? QStringLiteral("Hz") : QStringLiteral("kHz");
    }
    // Markers less than 2 pixels apart show dots instead of a reciprocal.
    const QString number = pixels < 2 ? QStringLiteral(" ... ") : padded(inverse, 2, 3);
    return {QStringLiteral("dt: ") + formatFixed(dt, 2) + unit,
            QStringLiteral("1/dt: ") + number + inverseUnit};
}

QString voltageReadout(int y1, int y2, int top, int rangeIndex, int positionValue, bool mathShown,
                       int divisionHeight) {
    const ChannelScale scale = channelScale(rangeIndex);
    const double r = scale.perDivision;
    // Integer division: a 32-pixel division gives 1 pixel per level, and a 64-pixel division gives
    // 2.
    const int yScale = divisionHeight / 32; // pixels per level
    QString text =
        QStringLiteral("dV: ") + formatFixed(r * std::abs(y1 - y2) / divisionHeight, 2) + scale.unit();
    if (!mathShown) {
        // A marker's level minus the zero level, in the channel's unit.
        auto at = [&](int y) {
            // Zero lies positionValue levels below the top, so a marker at top +
            // positionValue·yScale reads 0.00.
            return formatFixed(r * (positionValue * yScale - y + top) / divisionHeight, 2);
        };
        text += QStringLiteral("  (") + at(y1) + QStringLiteral(") (") + at(y2) + QLatin1Char(')');
    }
    return text;
}

QString frequencyReadout(int bin, int timebaseValue, bool logAxis) {
    // A bin outside 0..kChannelPoints reads as bin 0, and so does a log-axis mapping that lands
    // past the end.
    if (bin > kChannelPoints || bin < 0) bin = 0;
    if (logAxis && bin > 0) {
        bin = 2 * static_cast<int>(roundHalfEven(std::pow(2048.0, (2.0 * bin + 2215) / 7335)));
        if (bin > kChannelPoints) bin = 0;
    }
    const FrequencyScale scale = frequencyScale(timebaseValue);
    double f = scale.frequency(bin);
    QString unit = scale.unit();
    if (f < 1) {
        f *= 1000;
        unit = scale.megahertz ? QStringLiteral("kHz") : QStringLiteral("Hz");
    }
    return QStringLiteral("f: ") + formatFixed(f, 2) + unit;
}

double binBandwidth(int t) {
    static constexpr int kSpans[] = {50000000, 20000000, 10000000, 5000000, 2000000, 1000000,
                                     500000,   200000,   100000,   50000,   20000,   10000,
                                     5000,     2000,     1000,     500,     250};
    for (int span : kSpans)
        if (span == t) return 12'500'000'000.0 / (4096.0 * t);
    return 1;
}

QString levelReadout(int y1, int y2, int top, int rangeIndex, SpectrumMarkers kind, int timebaseValue,
                     double densityCorrection, int divisionHeight) {
    // A marker above the top counts as not placed and is moved onto the top row. The other
    // marker's distance from the top then gives an absolute level.
    const bool bothPlaced = y1 >= top && y2 >= top;
    y1 = std::max(y1, top);
    y2 = std::max(y2, top);
    const double distance = 10.0 * std::abs(y1 - y2) / divisionHeight; // 10 dB per division
    if (bothPlaced) // the markers' positions say which reading is wanted ("f && dV" places both)
        return QStringLiteral("dV: ") + formatFixed(distance, 2) + QStringLiteral("dB");
    const int range = rangeIndex >= 0 && rangeIndex < kRanges ? rangeIndex : kDefaultRange;
    // The range's spectrum reference is the level at the top edge, and each division down is 10 dB
    // less.
    double level = rangeTable()[range].spectrumReference - distance;
    QString unit = QStringLiteral("dBV");
    if (kind == SpectrumMarkers::Density) {
        // The density subtracts 20·log10 of the bandwidth's square root, that is 10·log10 of the
        // bandwidth, plus the window correction.
        level -= 20 * std::log10(std::sqrt(binBandwidth(timebaseValue))) + densityCorrection;
        unit = QStringLiteral("dBV/sqrt(Hz)");
    }
    return QStringLiteral("V: ") + formatFixed(level, 2) + unit;
}

int frequencyMarkerBin(int x, int left, int zoom, int firstPoint) {
    if (x < left) return firstPoint;
    // Each pixel covers 8·zoom/16 points in integer arithmetic: with zoom 2, a marker 20 pixels
    // right of the left edge gives firstPoint + 20.
    return (x - left) * 8 * zoom / 16 + firstPoint;
}

} // namespace tarvik
