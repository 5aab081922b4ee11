#pragma once
// The circuit analyzer's frequency plan: the sweep settings of the "Bode Plotter" window, the
// captions of its radio buttons and step lists, the frequency multiplier t and the frequency
// it stands for, the generator range and the oscilloscope time/div each frequency needs, and
// the plot's horizontal axis. Everything here is a pure function of its arguments.
//
// The stop frequency is kept as 10 × hertz (10000 for 1 kHz ... 10000000 for 1 MHz), as the
// sweep's integer arithmetic uses it: f = ((10·stop) div span)·t/10. The plot's redraw and the
// marker readout work in hertz (stopHertz()).

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace tarvik {

// ---- the settings ----

inline constexpr int kStopButtons = 4;     // "Frequency Range": "1kHz", "10kHz", "100kHz" ("30kHz"), "1MHz"
inline constexpr int kStartButtons = 4;    // "Frequency Start": relabelled with the start frequencies
inline constexpr int kAudioStopButton = 2; // reads "30kHz" with "Audio Range 30kHz"

// The "Frequency Step" list: "100%" .. "0.01%", or with octave steps "1/3 octave" .. "1/48 octave".
inline constexpr int kStepChoices = 9;
inline constexpr int kOctaveChoices = 5;
// The "Wait Time" list: "0s" .. "100s".
inline constexpr int kWaitChoices = 8;

// The vertical scale: volts, or decibels per division.
enum class VerticalScale { Volts = 0, Db10 = 10, Db5 = 5, Db1 = 1 };

struct SweepSettings {
    int stopButton = 1;       // "10kHz"
    bool audioRange = false;  // "Audio Range 30kHz": the third stop button reads "30kHz"
    std::int64_t span = 1000; // stop/start: the "10Hz" start button
    bool logScale = true;     // "Log. Freq. Scale"
    bool logSteps = true;     // "Log. Freq. Steps": the step is relative to the decade
    bool octaveSteps = false; // "1/3 Octave Freq. Steps": multiplicative steps
    bool startFromDc = false; // "Start from DC": a DC point first (linear scale only)
    int stepIndex = 0;        // "100%"
    int octaveIndex = 0;      // "1/3 octave"
    int waitIndex = 0;        // "0s"
    VerticalScale vertical = VerticalScale::Volts;
    bool autoVoltage = false;    // "Automatic Voltage Scale": autoranges CH1
    bool normalize = false;      // "Normalize Output by Input": CH1 divided by CH2
    bool multipleTraces = false; // "Show Multiple Traces"
    bool allowAveraging = false; // "Allow Averaging": the scope's averaging and trigger left alone
    bool phasePlot = false;      // "Phase Plot"

    std::int64_t storedStop() const; // 10 × the stop frequency in hertz
    double stopHertz() const { return storedStop() / 10.0; }
    double startHertz() const { return stopHertz() / span; }
    bool dcFirst() const { return startFromDc && !logScale; } // the sweep begins with the DC point
    int waitSeconds() const;
    double stepFraction() const; // of the percentage list (kept while octave steps are used)
    double octaveRatio() const;
};

// ---- the radio buttons and lists ----

std::int64_t storedStopFor(int stopButton, bool audioRange); // 10000 .. 10000000, 300000 for "30kHz"
QString stopCaption(int stopButton, bool audioRange);        // "1kHz" .. "1MHz"
// The spans of the four start buttons: 10000, 1000, 100, 10; 3000, 300, 30, 3 for "30kHz".
std::array<std::int64_t, kStartButtons> spansFor(int stopButton, bool audioRange);
int startButtonIndex(const SweepSettings& s); // the start button of the span, -1 if none

struct StartButton {
    QString caption; // the start frequency it gives: "1Hz", "10Hz", ... "100kHz"
    bool visible;    // the first is hidden for 1 kHz (it would start at 0.1 Hz)
};
std::array<StartButton, kStartButtons> startButtons(int stopButton, bool audioRange);
// The start frequency of the plot's label: the selected start button's caption, or "0Hz" when
// the sweep starts from DC.
QString startCaption(const SweepSettings& s);

// Selects a stop button keeping the start button: a span of the audio range converts back by
// ×10/3, and entering it converts a span by ×3/10.
void selectStop(SweepSettings& s, int stopButton);
void setAudioRange(SweepSettings& s, bool on);
void selectStart(SweepSettings& s, int startButton);
// Log steps and octave steps exclude each other.
void setLogSteps(SweepSettings& s, bool on);
void setOctaveSteps(SweepSettings& s, bool on);

QString stepCaption(int index);        // "100%", ... "0.01%"
QString octaveCaption(int index);      // "1/3 octave", ... "1/48 octave"
QString octaveCheckCaption(int index); // "1/3 Octave Freq. Steps", ...
QString waitCaption(int index);        // "0s", ... "100s"

// ---- the frequency multiplier ----

// t, the frequency as a multiple of the start frequency: 0 for the DC point, then 1, growing
// by the chosen step. Linear and log steps are counted exactly (in ten-thousandths of the
// decade), so 20 % steps reach 100 and 120 Hz, not 102 and 122 Hz.
class Multiplier {
public:
    static Multiplier dc();
    static Multiplier first() { return Multiplier(); }

    double value() const;
    bool isDc() const { return m_dc; }
    void next(const SweepSettings& s);
    // f = ((10·stop) div span)·t/10 hertz.
    double hertz(const SweepSettings& s) const;
    // The end test: 10·f ≥ 10000001 (above 1 MHz).
    bool aboveMegahertz(const SweepSettings& s) const;

private:
    bool m_dc = false;
    bool m_octave = false; // once an octave step was taken, t is m_octaveValue
    int m_decade = 0;      // t = m_units · 10^m_decade / 10000
    std::int64_t m_units = 10000;
    double m_octaveValue = 1;
};

// The frequency text of the result list and the status: at least 3 characters; 3 decimals
// below 10 Hz, 2 below 100 Hz, 1 below 10000 Hz, none from there.
QString frequencyText(double hertz);

// ---- generator range and time/div ----

// The generator's frequency value for f: hertz, or kilohertz from 5000 Hz (ranges "50k", "500k").
double generatorValue(double hertz);

struct RangeSwitch {
    int generatorRange;  // the generator range button (8 "500k" .. 3 "5Hz")
    const char* timeDiv; // the time/div it selects
    int o;               // the analyzer's range index after the switch
};
// The range switch for frequency f when the analyzer stands at range index o (o only rises);
// none when no row applies.
std::optional<RangeSwitch> rangeSwitch(double hertz, int o);
// The time/div within a range: the rules that apply at `timeDiv`, one after the other; the
// same caption when none does.
QString followTimeDiv(double hertz, const QString& timeDiv);

// ---- the plot's horizontal axis ----

// The plot image: margin m = height/20 on every side, plot area w × h.
struct PlotGeometry {
    int width = 720;
    int height = 500;
    int m() const { return height / 20; }
    int w() const { return width - 2 * m(); }
    int h() const { return height - 2 * m(); }
};

// x of multiplier t: m + round(log10(t)·w/log10(span)) on a logarithmic scale, m + round(w·t/span)
// on a linear one.
int plotX(double t, double span, bool logScale, const PlotGeometry& g);

} // namespace tarvik
