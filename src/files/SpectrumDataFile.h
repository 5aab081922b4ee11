#pragma once
// The spectrum data file ("Save FFT Data..."): the spectrum on the screen as text, one line
// per 2-pixel screen column, each with its frequency and the largest level the column shows:
//
//   N\tf/[kHz]\tV/[dBV]          (f/[MHz] at 0.2 ms/div and faster)
//   k\tfrequency\tlevel            frequency with 4 decimals, level in dBV with 1
//
// Lines end in CR LF; numbers are written with "." whatever the locale.

#include <QByteArray>
#include <cstdint>
#include <span>

namespace tarvik {

// What the spectrum screen shows.
struct SpectrumFileView {
    std::span<const std::int16_t> levels; // the shown channel's level array (4096 points)
    int timebaseValue = 0;                // time/div of the spectrum, 10 ns units
    int rangeIndex = 0;                   // the shown channel's range: the reference level
    bool logAxis = false;                 // the logarithmic frequency axis
    int firstPoint = 1;                   // S: the first point shown
    int zoom = 3;                         // Z: points per 2-pixel column
    int pointsDrawn = 4096;               // 4096, or 2560 on the logarithmic axis
};

// A level of the level array in dBV: 3.1875 levels per dB, the level 210 at the bottom of
// the screen, 80 dB below the range's reference.
double spectrumLevelDbV(int level, int rangeIndex);

QByteArray spectrumDataText(const SpectrumFileView& view);

} // namespace tarvik
