/*
 * Builds the two marker readout texts. Time comes from the markers' x distance and the time/div
 * label; voltage comes from their y distance and the range's volts per division. In both, 32
 * pixels make one division.
 */
#include "recorder/RecorderReadouts.h"

#include "base/Numbers.h"
#include "recorder/RecorderTables.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

namespace {

// Two decimals, at least two characters wide.
QString twoDecimals(double value) {
    return formatFixed(value, 2).rightJustified(2);
}

} // namespace

QString recorderTimeReadout(const TimeReadoutInput& in) {
    const QString& label = in.timeDivLabel;
    // The unit is taken from the label: "50ms" gives "ms" and 50, "1s" gives "s" and 1. A number
    // that cannot be parsed counts as 1.
    const bool milli = label.size() >= 2 && label[label.size() - 2] == QLatin1Char('m');
    const QString unit = label.right(milli ? 2 : 1);
    const double number = parseNumber(QStringView(label).left(label.size() - unit.size())).value_or(1.0);
    const int c = std::max(in.t1, in.x0), f = std::max(in.t2, in.x0);
    // For example, with "50ms" and markers at x 100 and 164, 64 pixels make two divisions, so the
    // value is 100 ms.
    double value = number * std::abs(c - f) / 32.0;
    if (in.absolute && (in.t1 <= in.x0 || in.t2 <= in.x0) && in.timeCode > 0) {
        // For example, with timeCode 500, "50ms", an equal recordTimeCode, scroll 0 and
        // nextPageFirst 4000, the readout adds 1000 × 1 × 20 = 20000 ms.
        const double u = in.timeCode == 500 ? (milli ? 1000.0 : 1.0) : number;
        value += u * (double(in.recordTimeCode) / in.timeCode) *
                 double(in.scrollOffset + in.nextPageFirst - 2000) / 100.0;
    }
    const QString prefix = in.t1 < in.x0 || in.t2 < in.x0 ? QStringLiteral("t: ") : QStringLiteral("dt: ");
    return prefix + twoDecimals(value) + unit;
}

QString recorderVoltageReadout(int v1, int v2, int y0, int rangeIndex, int zeroLevel) {
    const RecorderVolts volts = recorderVolts(rangeIndex);
    const int c = std::max(v1, y0), f = std::max(v2, y0);
    const double dv = volts.value * std::abs(c - f) / 32.0;
    // Each level is the zero level minus the marker's offset below y0, so a marker above the zero
    // line reads positive.
    const double l1 = volts.value * (zeroLevel - c + y0) / 32.0;
    const double l2 = volts.value * (zeroLevel - f + y0) / 32.0;
    const QString unit = QString::fromLatin1(volts.unit.data(), static_cast<qsizetype>(volts.unit.size()));
    return QStringLiteral("dV: ") + twoDecimals(dv) + unit + QStringLiteral("  (") + twoDecimals(l1) +
           QStringLiteral(") (") + twoDecimals(l2) + QStringLiteral(")");
}

} // namespace tarvik
