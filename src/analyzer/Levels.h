#pragma once
// The circuit analyzer's level arithmetic: the "V Range" table of channel 1, the reading and
// dBV texts of the result list, the unit conversions, and the vertical positions of level and
// phase in the plot.

#include "analyzer/FrequencyPlan.h"

#include <QString>
#include <array>

namespace tarvik {

// A "V Range" button: channel 1's volts/div with the full scale used by the plot and the
// autoranging, in the unit of the range's readings, and the level offset used for dBV.
struct VoltageRange {
    const char* button;     // "3V" .. "10mV"
    const char* scopeRange; // channel 1's volts/div: "5V" .. "0.1V"
    double fullScale;       // 6, 2, 0.6, 0.2 (V); 60, 20 (mV)
    bool millivolts;        // readings in mV (the two most sensitive ranges)
    double dbvOffset;       // added to 20·log10(reading/full scale)
    double markerFullScale; // the marker readout's full scale: "0.1V" reads 200 mV there
    const char* markerUnit; // "Vrms     " or "mVrms     "
};
inline constexpr int kVoltageRanges = 6;
// Indexed like the oscilloscope's ranges: 0 = "3V" ("5V" per division) .. 5 = "10mV" ("0.1V").
const std::array<VoltageRange, kVoltageRanges>& voltageRanges();
const VoltageRange& voltageRange(int index); // bad indexes read as "1V"

// The probe buttons are hidden and do nothing: factor 1 and no level offset.
inline constexpr double kProbeFactor = 1.0;
inline constexpr double kProbeDbOffset = 0.0;

QString unitText(bool millivolts); // " Vrms" or " mVrms"
// The header line that begins each sweep in the result list: "  Hz\t" + unit + "\tdBV\tdeg".
QString headerLine(bool millivolts);
bool isHeaderLine(const QString& line);

// A reading of the current range expressed in the sweep's unit.
double toSweepUnit(double reading, bool rangeMillivolts, bool sweepMillivolts);
// The reading text: 3 decimals, 4 when the value is at most 0.001.
QString readingText(double reading);
// dBV of a reading in the unit of `range`: 20·log10(reading/FS) + the range's offset.
double dBV(double reading, int range);
// Its text with 3 decimals; "-80" for a reading of 0 or less.
QString dBVText(double reading, int range);
inline const QString kNoLevelText = QStringLiteral("-80");
QString phaseText(double degrees); // 1 decimal

// The vertical position of a level reading against the full scale `fullScale` (same unit):
// Volts: m + h − round(h·reading/FS); dB per division D: the decibels below FS over 10·D
// divisions. Limited to ±30000 before rounding; a reading of 0 or less sits on the bottom edge.
int levelY(double reading, double fullScale, VerticalScale scale, const PlotGeometry& g);
// The phase's position: +180° at the top edge, 0° in the middle, −180° at the bottom.
int phaseY(double degrees, const PlotGeometry& g);

} // namespace tarvik
