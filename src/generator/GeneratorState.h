#pragma once
// The function generator's state: what the panel shows and what the next upload carries.

#include "generator/Synthesis.h"

#include <QString>
#include <array>
#include <cstdint>

namespace tarvik {

struct GeneratorState {
    static constexpr int kInitialPresence = 8016; // "generator present" before start-up has decided

    WaveKind kind = WaveKind::None;
    WaveKind previousKind = WaveKind::None; // selected before Sweep ("Sweep selected waveform")
    bool positiveDc = true;                 // DC: "+DC" or "-DC"
    bool outputOff = true;                  // no waveform button is down; uploads send the off state
    double amplitude = 4.0;                 // volts peak-to-peak, 0.2..8.0
    int offsetCode = 127;                   // 127 = 0 V; volts = (code·5 − 635)/127
    int duty = 50;                          // Square: percent of the period high, 10..90

    // The frequency value in the unit of the current range, and the range's limits and its
    // filter code as they were set when the range was selected.
    double frequency = 500;
    int range = 5;
    double rangeLow = 50;
    double rangeHigh = 500;

    // Sweep: the three boxes as typed, the values they were cleaned into, and the options.
    QString sweepStartText = QStringLiteral("1000");
    QString sweepStopText = QStringLiteral("10000");
    QString sweepTimeText = QStringLiteral("10");
    double sweepStart = 0;      // hertz
    double sweepStop = 0;       // hertz
    double sweepTime = 0;       // seconds
    bool sweepRunning = false;  // set by starting a sweep, cleared only while "Stop Sweep" is down
    bool stopSweepDown = false; // the "Stop Sweep" toggle
    bool logSweep = false;      // "Log" (else "Lin")
    bool sweepSelectedWaveform = false;
    int sweepProgress = 0; // the progress bar, 0..14, shows activity only

    bool peakOffset = false;                  // "Peak Offset": negative peak at the offset voltage
    bool autoOffset = false;                  // "Auto Offset": negative peak at 0 V
    int trim = 3;                             // fine-tune amplitude trim 0..8 (8 is sent as 7)
    int squareOffsetTrim = 0;                 // fine-tune square offset −3..3: kept, no report carries it
    bool busy = false;                        // a computation and upload is in progress
    bool offsetChanged = false;               // every change since the last apply was to the offset
    int present = kInitialPresence;           // uploads happen only while above 0
    double k = synth::kDefaultCorrection;     // level correction factor of the last computation
    std::array<std::uint8_t, 4> parameters{}; // bytes A, B, C, D of the parameter report

    // Slider positions: frequency 0..90, duty 10..90, amplitude 6..256, offset 0..255.
    int frequencySlider = 90;
    int dutySlider = 50;
    int amplitudeSlider = 131;
    int offsetSlider = 127;

    QString caption = QStringLiteral("Function Generator"); // the engine window's caption

    // Derived
    bool on() const { return !outputOff && kind != WaveKind::None; }
    bool isDown(WaveKind k) const { return !outputOff && kind == k; }
    bool moreDown() const {
        return on() && kind != WaveKind::Sine && kind != WaveKind::Square && kind != WaveKind::Triangle;
    }
    const FrequencyRange& rangeInfo() const { return frequencyRange(range); }
    double hertz() const { return toHertz(frequency, rangeInfo().unit); }
};

// The texts and visibility of the panel's displays, derived from the state.
struct GeneratorDisplays {
    QString frequency;         // value and unit text, or "NOISE             " ...
    QString frequencyEdit;     // the value to 4 decimals, for the edit box
    QString frequencyUnit;     // the unit text, for the read-only box beside it
    bool frequencyEditable;    // not for Noise and Sweep
    QString amplitude;         // volts
    QString amplitudeUnit;     // "Vpp", or "Vp" for DC
    bool amplitudeEditable;    // not for DC nor in Peak Offset mode
    QString rms;               // volts
    QString offset;            // volts
    bool rmsShown;             // only for Sine
    bool frequencySliderShown; // not for Noise, Sweep and DC
    bool dutyShown;            // only for Square
    bool sweepPanelShown;
    bool noisePanelShown;
    bool offsetEditable;   // not in Auto Offset mode
    QString range8Caption; // "1M" while Sine is selected, else "500k"
};

} // namespace tarvik
