#pragma once
// The oscilloscope's state as its controls set it: channels, time base, trigger and
// acquisition. The controller owns it; screens and analyses read it.

#include "scope/Calibration.h"
#include "scope/FrontEnd.h"
#include "scope/Timebase.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace tarvik {

struct ChannelState {
    int range = kDefaultRange; // index into rangeTable()
    Coupling coupling = Coupling::DC;
    bool acFlag = false;   // AC relay as sent (GND keeps the previous coupling)
    bool notGround = true; // false while "GND": the decoder flattens the channel
    bool on = true;
    int position = 0;                            // vertical position control, -128..127
    int previousPosition = 0;                    // position at the last change, for shifting a stored trace
    int positionValue = 127;                     // pixels below the graticule top where 0 V appears
    int traceShift = 0;                          // vertical shift of a stored trace, pixels
    QString rangeCaption = QStringLiteral("2V"); // the range's caption
    QString label;                               // the label as drawn: caption, "~" when AC
};

struct TimebaseState {
    int row = kDefaultTimebaseRow; // the selected row of timebaseTable()
    int value = 100000;            // time per division, 10 ns units
    int capturedValue = 0;         // value when the shown frame was captured (0: none yet)
    int density = 4;
    int zoom = 2;
    double pointStep = 4;  // record points per two pixels when drawing
    int startIndex = 1024; // first record point at the left edge
    int position = 32;     // horizontal position control
    PositionRange positionRange{0, 127};
    QString timeDivText = QStringLiteral("1ms");
    QString sampleRateText = QStringLiteral("25kS/s");
    bool ets = false;          // equivalent-time steps active
    int interpolationMode = 0; // 0 normal, 1 at "0.2us", 2 at "0.1us"
};

struct TriggerState {
    bool on = false;
    bool rememberedOn = false; // switched on by the user (kept while GND forces it off)
    std::uint8_t source = 16;  // 16 Ch1, 0 Ch2, 1 Ext
    bool rising = true;        // "Up"
    int level = 127;           // level control, 0 = top of the screen
    bool offEnabled = true;    // "Off" is disabled at the equivalent-time steps
    bool noiseReject = false;
    int secondsWithoutTrigger = 0;
};

// The channel the trigger watches: 0 for channel 1, 1 for channel 2, -1 for Ext.
inline int triggerChannel(const TriggerState& t) {
    return t.source == 16 ? 0 : t.source == 0 ? 1 : -1;
}

struct AcquisitionState {
    bool runDown = false;    // the "Run" button
    bool singleDown = false; // the "Single" button
    bool singleEnabled = true;
    int runPhase = 5;    // 0..2 while Run is active, 5 when released
    int singlePhase = 5; // 0..1 while Single waits, 5 when done
    bool stopRun = true;
    bool stopSingle = true;
    bool idle = true; // no capture in progress: the window may close
    int framesSinceMeasure = 0;
    int averaging = 0;              // frames averaged: 0 (off), 2..128
    bool clearDisplayOnRun = false; // "Clear Display on Run/Single Click"
    bool fileReplay = false;        // a stored frame is replayed: the device is not read
    bool frameShown = false;        // a frame has been displayed
    QString status;                 // the status label
};

// Persistence: how earlier traces stay on the screen while "Persist" is down.
struct PersistenceState {
    static constexpr int kTableEntries = 768; // entries of a colour table: the longest ramp + 1

    int mode = 1;                 // 1 infinite, 2 colour graded, 3 variable
    std::uint32_t limit = 0;      // "Number of acquisitions:"; 0: no limit
    std::uint32_t countdown = 0;  // frames left before a continuous capture stops by itself
    int low = 1;                  // "Low color": the hit count where the colour ramp starts
    int high = 32;                // "High color": the hit count where it ends
    int gradedDuration = 31;      // colour-graded duration minus one: 31, 63, 127, 255; 0 infinite
    int variableDuration = 15;    // variable duration minus one: 7, 15, 31
    bool persistEnabled = true;   // the "Persist" button can be pressed (a math view may disable it)
    bool modeItemsEnabled = true; // "Color Graded Persistence" and "Variable Persistence"

    // The ramp length N: the last index of the colour tables in use.
    int rampLength() const { return mode == 2 ? high - low : variableDuration; }
};

// The persistence options as a file keeps them: the three mode checks, the box texts and the
// two durations.
struct PersistenceSettings {
    bool normal = true;                         // "Infinite Persistence"
    bool graded = false;                        // "Color Graded Persistence"
    bool variable = false;                      // "Variable Persistence"
    QString acquisitions = QStringLiteral("0"); // "Number of acquisitions:"
    QString low = QStringLiteral("1");          // "Low color"
    QString high = QStringLiteral("32");        // "High color"
    int variableDuration = 15;                  // 7, 15, 31
    int gradedDuration = 31;                    // 0, 31, 63, 127, 255
};

// The views of the "Math" menu: the computed traces, channel 1 against channel 2, and channel
// 2 drawn upside down.
enum class MathView { None, Sum, Difference, Product, Quotient, XY, InvertCh2 };

// The sum, difference, product and quotient: a trace computed from both channels.
inline bool computedView(MathView v) {
    return v == MathView::Sum || v == MathView::Difference || v == MathView::Product ||
           v == MathView::Quotient;
}

// The captions kept with each frame, for saving it.
struct FrameCaptions {
    QString timeDiv;
    QString ch1;
    QString ch2;
};

struct ScopeState {
    std::array<ChannelState, 2> channel{};
    TimebaseState timebase;
    TriggerState trigger;
    AcquisitionState acq;
    FrameCaptions frameCaptions;
    CalibrationValues calibration;
    bool spectrumOn = false;                // spectrum analyzer mode
    int spectrumZoom = 3;                   // spectrum: display points per 2-pixel column
    int spectrumPoints = 4096;              // spectrum: points of a channel record that hold the spectrum
    double spectrumDensityCorrection = 1.0; // dB of the spectrum window's noise bandwidth
    bool rmsShown = false;                  // "RMS Value": the RMS readout under the graticule
    bool dBmShown = false;                  // "dBm Value": the dBm readout
    bool calibrating = false;
    bool autosetRunning = false;
    bool persistDown = false;                // "Persist"
    PersistenceState persistence;            // its mode and options
    MathView mathSelection = MathView::None; // the checked item of the "Math" menu
    bool mathButtonDown = false;             // the view button beside the channel controls
    bool mathView = false;                   // math shown: a view is selected and its button is down
    bool invertCh2 = false;                  // channel 2 shown inverted (math shown with "Invert CH2")
    bool linearInterpolation = false;        // "S/L" down: linear rather than sine interpolation
    bool sampleRateShown = false;            // "Sample Rate" (menu View)
    bool etsNoticeSuppressed = false;        // "During this session" or "Never"
    bool etsNoticeNever = false;             // "Never": kept in the configuration
    bool etsNoticeHeld = false;              // not shown while the circuit analyzer sweeps
    QString demoCaption;                     // "DEMO 1" or "DEMO 2" on the screen in demo mode
    // The zero levels of channel 1 and 2 kept with a frame loaded from a data file: while it is
    // shown they stand for 255 minus the position values in every voltage (trigger level,
    // markers, measurements). None: the live positions.
    std::optional<std::array<int, 2>> storedZeroLevels;
    QString dataFileName; // the loaded data file, without its folder, for the window captions

    // The view shown: the selection while its button is down, else none.
    MathView shownView() const { return mathView ? mathSelection : MathView::None; }
    // The position value a channel's voltages are measured from: 255 minus a loaded frame's
    // zero level, else the channel's own (not mirrored with an inverted channel 2).
    int zeroPositionValue(int ch) const {
        if (storedZeroLevels) return 255 - (*storedZeroLevels)[ch];
        const int value = channel[ch].positionValue;
        return ch == 1 && invertCh2 ? 255 - value : value;
    }
};

} // namespace tarvik
