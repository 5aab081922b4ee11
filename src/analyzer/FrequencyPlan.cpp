/*
 * Turns the sweep buttons and choices into numbers and captions, and steps the sweep frequency.
 * Stop frequencies are kept in tenths of a hertz. A span is the ratio stop/start, so each start
 * button is a span from spansFor. Multiplier walks t upwards in ten-thousandths, in linear,
 * per-decade or octave steps, and hertz scales t by the stored stop over the span. The selection
 * functions keep span and buttons consistent as the audio range, stop or start changes.
 */
#include "analyzer/FrequencyPlan.h"

#include "base/Numbers.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

namespace {

// The percentage list in ten-thousandths: "100%" is 10000, "0.01%" is 1.
constexpr std::array<std::int64_t, kStepChoices> kStepUnits{10000, 5000, 2000, 1000, 500, 200, 100, 10, 1};
// Same order as kStepUnits.
constexpr std::array<const char*, kStepChoices> kStepCaptions{"100%", "50%", "20%",  "10%",  "5%",
                                                              "2%",   "1%",  "0.1%", "0.01%"};
constexpr std::array<const char*, kOctaveChoices> kOctaveFractions{"1/3", "1/6", "1/12", "1/24", "1/48"};
constexpr std::array<int, kWaitChoices> kWaitSeconds{0, 1, 2, 5, 10, 20, 50, 100};
// 15000 units is t = 1.5.
constexpr std::int64_t kUnitsPerOne = 10000; // t = units / 10000

// A start or stop frequency as its button reads: "10Hz", "1kHz", "30kHz", "1MHz".
QString buttonCaption(double hertz) {
    // 'g' with 6 significant digits drops trailing zeros: 30000 gives 30kHz, 0.5 gives 0.5Hz.
    if (hertz >= 1e6) return QString::number(hertz / 1e6, 'g', 6) + QStringLiteral("MHz");
    if (hertz >= 1000) return QString::number(hertz / 1000, 'g', 6) + QStringLiteral("kHz");
    return QString::number(hertz, 'g', 6) + QStringLiteral("Hz");
}

// 10^(digits of the integer part of t − 1): the decade step of the log steps, for t ≥ 1.
std::int64_t decadeOf(std::int64_t units) {
    std::int64_t d = 1;
    // Units 250000 is t = 25, giving 10; any t below 10 gives 1.
    for (std::int64_t whole = units / kUnitsPerOne; whole >= 10; whole /= 10) d *= 10;
    return d;
}

} // namespace

// ---- settings ----

std::int64_t SweepSettings::storedStop() const {
    return storedStopFor(stopButton, audioRange);
}

int SweepSettings::waitSeconds() const {
    return kWaitSeconds[static_cast<std::size_t>(std::clamp(waitIndex, 0, kWaitChoices - 1))];
}

double SweepSettings::stepFraction() const {
    return kStepUnits[static_cast<std::size_t>(std::clamp(stepIndex, 0, kStepChoices - 1))] /
           double(kUnitsPerOne);
}

double SweepSettings::octaveRatio() const {
    // 10 << i is 10, 20, 40, 80 or 160, so each choice halves the exponent: index 0 gives about
    // 1.259.
    return std::pow(10.0, 1.0 / (10 << std::clamp(octaveIndex, 0, kOctaveChoices - 1)));
}

std::int64_t storedStopFor(int stopButton, bool audioRange) {
    // In tenths of a hertz, 1kHz to 1MHz; in the audio range the audio stop button is 30kHz
    // instead.
    static constexpr std::array<std::int64_t, kStopButtons> stops{10000, 100000, 1000000, 10000000};
    if (audioRange && stopButton == kAudioStopButton) return 300000;
    return stops[static_cast<std::size_t>(std::clamp(stopButton, 0, kStopButtons - 1))];
}

QString stopCaption(int stopButton, bool audioRange) {
    return buttonCaption(storedStopFor(stopButton, audioRange) / 10.0);
}

std::array<std::int64_t, kStartButtons> spansFor(int stopButton, bool audioRange) {
    // Audio: 30kHz over span 3000 starts at 10 Hz.
    if (audioRange && stopButton == kAudioStopButton) return {3000, 300, 30, 3};
    return {10000, 1000, 100, 10};
}

int startButtonIndex(const SweepSettings& s) {
    const auto spans = spansFor(s.stopButton, s.audioRange);
    const auto it = std::find(spans.begin(), spans.end(), s.span);
    // -1 when s.span matches no current button; startCaption then computes its caption.
    return it == spans.end() ? -1 : static_cast<int>(it - spans.begin());
}

std::array<StartButton, kStartButtons> startButtons(int stopButton, bool audioRange) {
    const auto spans = spansFor(stopButton, audioRange);
    const double stop = storedStopFor(stopButton, audioRange) / 10.0;
    std::array<StartButton, kStartButtons> buttons;
    for (int i = 0; i < kStartButtons; ++i) {
        const double start = stop / spans[static_cast<std::size_t>(i)];
        // Visible only from 1 Hz: stop 1kHz over span 10000 would start at 0.1 Hz and is hidden.
        buttons[static_cast<std::size_t>(i)] = {buttonCaption(start), start >= 1};
    }
    return buttons;
}

QString startCaption(const SweepSettings& s) {
    if (s.dcFirst()) return QStringLiteral("0Hz");
    const int index = startButtonIndex(s);
    return index < 0 ? buttonCaption(s.startHertz())
                     : startButtons(s.stopButton, s.audioRange)[static_cast<std::size_t>(index)].caption;
}

namespace {

// The span after the audio range was entered or left, keeping the start button.
void convertSpan(SweepSettings& s, bool wasAudio) {
    const bool audio = s.audioRange && s.stopButton == kAudioStopButton;
    // Entering the audio range turns 1000 into 300, and leaving turns 300 back into 1000, so the
    // same button stays selected; spans that don't divide stay as they are.
    if (audio && !wasAudio && s.span % 10 == 0)
        s.span = s.span * 3 / 10;
    else if (!audio && wasAudio && s.span % 3 == 0)
        s.span = s.span * 10 / 3;
    // The hidden first button of "1kHz" is not left selected.
    if (!startButtons(s.stopButton, s.audioRange)[0].visible && s.span == spansFor(s.stopButton, false)[0])
        s.span = spansFor(s.stopButton, false)[1];
}

} // namespace

void selectStop(SweepSettings& s, int stopButton) {
    // Taken before the button changes, so convertSpan compares old and new.
    const bool wasAudio = s.audioRange && s.stopButton == kAudioStopButton;
    s.stopButton = std::clamp(stopButton, 0, kStopButtons - 1);
    convertSpan(s, wasAudio);
}

void setAudioRange(SweepSettings& s, bool on) {
    const bool wasAudio = s.audioRange && s.stopButton == kAudioStopButton;
    s.audioRange = on;
    convertSpan(s, wasAudio);
}

void selectStart(SweepSettings& s, int startButton) {
    const auto buttons = startButtons(s.stopButton, s.audioRange);
    const int index = std::clamp(startButton, 0, kStartButtons - 1);
    if (!buttons[static_cast<std::size_t>(index)].visible) return;
    s.span = spansFor(s.stopButton, s.audioRange)[static_cast<std::size_t>(index)];
}

void setLogSteps(SweepSettings& s, bool on) {
    s.logSteps = on;
    // The two modes exclude each other; switching one off leaves the other unchanged.
    if (on) s.octaveSteps = false;
}

void setOctaveSteps(SweepSettings& s, bool on) {
    s.octaveSteps = on;
    if (on) s.logSteps = false;
}

QString stepCaption(int index) {
    return QString::fromLatin1(
        kStepCaptions[static_cast<std::size_t>(std::clamp(index, 0, kStepChoices - 1))]);
}

QString octaveCaption(int index) {
    return QString::fromLatin1(
               kOctaveFractions[static_cast<std::size_t>(std::clamp(index, 0, kOctaveChoices - 1))]) +
           QStringLiteral(" octave");
}

QString octaveCheckCaption(int index) {
    return QString::fromLatin1(
               kOctaveFractions[static_cast<std::size_t>(std::clamp(index, 0, kOctaveChoices - 1))]) +
           QStringLiteral(" Octave Freq. Steps");
}

QString waitCaption(int index) {
    return QString::number(kWaitSeconds[static_cast<std::size_t>(std::clamp(index, 0, kWaitChoices - 1))]) +
           QStringLiteral("s");
}

// ---- the multiplier ----

Multiplier Multiplier::dc() {
    Multiplier m;
    m.m_dc = true;
    m.m_units = 0;
    return m;
}

double Multiplier::value() const {
    if (m_dc) return 0;
    return m_octave ? m_octaveValue : m_units / double(kUnitsPerOne);
}

void Multiplier::next(const SweepSettings& s) {
    if (m_dc) { // after the DC point, the start frequency
        *this = first();
        return;
    }
    if (s.octaveSteps) {
        // Entering octave steps seeds the ratio chain from the current linear value.
        if (!m_octave) m_octaveValue = value();
        m_octave = true;
        m_octaveValue *= s.octaveRatio();
        return;
    }
    if (m_octave) { // octave steps were switched off during the sweep
        // Back to linear steps, the octave value is rounded to whole units.
        m_units = roundHalfEven(m_octaveValue * kUnitsPerOne);
        m_octave = false;
    }
    const std::int64_t step =
        kStepUnits[static_cast<std::size_t>(std::clamp(s.stepIndex, 0, kStepChoices - 1))];
    // At t = 25 with the 10% step, log steps scale it by the decade to give t = 26, while a linear
    // step gives 25.1.
    m_units += s.logSteps ? decadeOf(m_units) * step : step;
}

double Multiplier::hertz(const SweepSettings& s) const {
    // Stored stop 300000 over span 3000 gives q = 100; at units 10000 that is 100 · 10000 / 100000
    // = 10 Hz.
    const std::int64_t q = s.storedStop() / s.span; // (10·stop) div span
    if (m_dc) return 0;
    if (m_octave) return q * m_octaveValue / 10;
    return static_cast<double>(q * m_units) / (10 * kUnitsPerOne);
}

bool Multiplier::aboveMegahertz(const SweepSettings& s) const {
    const std::int64_t q = s.storedStop() / s.span;
    if (m_octave) return q * m_octaveValue >= 10000001.0;
    // Compares tenths of a hertz times kUnitsPerOne, so it is true from 1000000.1 Hz; a DC
    // multiplier has 0 units and gives false.
    return q * m_units >= 10000001 * kUnitsPerOne;
}

QString frequencyText(double hertz) {
    // 5 Hz reads 5.000, 250 Hz 250.0 and 12000 Hz 12000; rightJustified pads short texts to 3
    // characters and never cuts longer ones.
    const int decimals = hertz < 10 ? 3 : hertz < 100 ? 2 : hertz < 10000 ? 1 : 0;
    return formatFixed(hertz, decimals).rightJustified(3, QLatin1Char(' '));
}

// ---- generator range and time/div ----

double generatorValue(double hertz) {
    // From 5000 Hz the value is in kilohertz: 12000 gives 12.
    return hertz >= 5000 ? hertz / 1000 : hertz;
}

std::optional<RangeSwitch> rangeSwitch(double hertz, int o) {
    static constexpr struct {
        double from;
        RangeSwitch to;
    } rows[] = {{100000, {8, "5us", 6}}, {5000, {7, "50us", 5}}, {500, {6, "0.5ms", 4}},
                {50, {5, "5ms", 3}},     {5, {4, "100ms", 2}},   {0.5, {3, "100ms", 1}}};
    // Rows run from the highest threshold down, and the first row whose threshold hertz reaches
    // and whose to.o exceeds o is returned; otherwise nothing.
    for (const auto& row : rows)
        if (hertz >= row.from && o < row.to.o) return row.to;
    return std::nullopt;
}

QString followTimeDiv(double hertz, const QString& timeDiv) {
    static constexpr struct {
        double from;
        const char* before;
        const char* after;
    } rules[] = {{20, "100ms", "50ms"},   {50, "50ms", "20ms"},     {200, "5ms", "2ms"},
                 {500, "2ms", "1ms"},     {2000, "0.5ms", "0.2ms"}, {5000, "0.2ms", "0.1ms"},
                 {20000, "50us", "20us"}, {50000, "20us", "10us"},  {200000, "5us", "2us"},
                 {500000, "2us", "1us"}};
    QString caption = timeDiv;
    // Rules apply in order to the running caption, so they chain: at 60 Hz, 100ms becomes 50ms and
    // then 20ms; other captions pass through.
    for (const auto& rule : rules)
        if (hertz >= rule.from && caption == QLatin1String(rule.before))
            caption = QString::fromLatin1(rule.after);
    return caption;
}

// ---- the horizontal axis ----

int plotX(double t, double span, bool logScale, const PlotGeometry& g) {
    // On a log axis t = 1 lands on the left frame and t = span on the right. t = 0 gives minus
    // infinity, which the clamp turns into -30000 so the int conversion stays in range.
    const double x = logScale ? std::log10(t) * g.w() / std::log10(span) : g.w() * t / span;
    return g.m() + static_cast<int>(roundHalfEven(std::clamp(x, -30000.0, 30000.0)));
}

} // namespace tarvik
