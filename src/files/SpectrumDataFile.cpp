/*
 * Turns the spectrum screen's level array into the text of the spectrum data file, one line per
 * screen column. spectrumDataText walks the shown points from the first one in steps of the zoom
 * and keeps the largest level of each column's points. It turns the column's point into a
 * frequency through the scale of the spectrum's timebase, after mapping it on the logarithmic
 * axis, and turns the level into dBV through spectrumLevelDbV.
 */
#include "files/SpectrumDataFile.h"

#include "analysis/Spectrum.h"
#include "base/Numbers.h"
#include "scope/FrontEnd.h"

#include <QString>
#include <algorithm>

namespace tarvik {

namespace {

// Fixed notation at least three characters wide, blanks in front.
QByteArray padded(double value, int decimals) {
    return formatFixed(value, decimals).rightJustified(3, QLatin1Char(' ')).toLatin1();
}

} // namespace

double spectrumLevelDbV(int level, int rangeIndex) {
    // An index outside 0..kRanges-1 falls back to kDefaultRange, so the table lookup stays in
    // bounds. Example: a level 63.75 above the display offset is 20 dB up, that is -60 dB against
    // the range's reference.
    const int range = rangeIndex >= 0 && rangeIndex < kRanges ? rangeIndex : kDefaultRange;
    return (level - kSpectrumDisplayOffset) / 3.1875 - 80 + rangeTable()[range].spectrumReference;
}

QByteArray spectrumDataText(const SpectrumFileView& v) {
    const FrequencyScale scale = frequencyScale(v.timebaseValue);
    QByteArray out = "N\t";
    out += scale.megahertz ? "f/[MHz]" : "f/[kHz]";
    out += "\tV/[dBV]\r\n";
    // A zoom below 1 counts as 1 and a negative first point as 0, so the loop always moves forward
    // and each span starts inside the array.
    const int zoom = std::max(1, v.zoom);
    const int first = std::max(0, v.firstPoint);
    // The columns of the screen: a column's points run from e to e + Z, both included.
    const int end = std::min<int>(v.pointsDrawn, static_cast<int>(v.levels.size())) - zoom;
    int k = 0;
    // At most 325 columns; k numbers the lines from 0 whatever the first point is.
    for (int e = first; e < first + 325 * zoom && e < end; e += zoom, ++k) {
        // On the logarithmic axis only the frequency uses the mapped point; the levels are still
        // read at e.
        const int p = v.logAxis ? logPointToRecordPoint(e) : e;
        const auto group = v.levels.subspan(static_cast<std::size_t>(e), static_cast<std::size_t>(zoom) + 1);
        const int level = *std::max_element(group.begin(), group.end());
        out += QByteArray::number(k);
        out += '\t';
        out += padded(scale.frequency(p), 4);
        out += '\t';
        out += padded(spectrumLevelDbV(level, v.rangeIndex), 1);
        out += "\r\n";
    }
    return out;
}

} // namespace tarvik
