/*
 * Turns panel, menu, remote and analyzer requests into changes of the generator state, then
 * computes the tables, the preview picture and the report bytes and uploads them. Slider and entry
 * handlers go through changed(), which records the change and restarts a single-shot timer whose
 * timeout runs Timer8Timer. Buttons call selectKind or Disable, which apply at once. Every apply
 * ends in laske, which computes tables only while the output is on, rebuilds the parameter bytes,
 * redraws the preview, then sends the full upload or the off state when sending is allowed. Across
 * calls, m_pendingChange and m_state.offsetChanged decide whether an apply sends everything or
 * only the parameter report, and m_firstUploadSent fixes the order of the first upload.
 */
#include "generator/GeneratorController.h"

#include "base/Numbers.h"
#include "generator/Curve.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvik {

namespace {

// Shown by read_edit34 when the start box exceeds the stop box; the stop is then set equal to the
// start.
const QString kStopBelowStart = QStringLiteral("Stop frequency must be higher than Start frequency.");
// maySend requires present > 0, so the demo value 0 keeps every report from being sent.
constexpr int kPresent = 10; // "generator present" with an instrument

// A sweep box's value, written back the way it is read.
QString boxText(double value) {
    // Twelve significant digits in 'g' form, so a clamped value such as 0.0001 or 1000000 is shown
    // without trailing zeros.
    return QString::number(value, 'g', 12);
}

// A number from a sweep box: "," is taken as "."; none when it cannot be read.
std::optional<double> boxValue(const QString& text) {
    return parseNumber(text, true);
}

} // namespace

// The timers must exist before setRange and Timer8Timer run, because Timer8Timer stops
// m_applyTimer first thing.
GeneratorController::GeneratorController(Clock& clock, Prompts& prompts, CommandSet& commands,
                                         std::uint64_t noiseSeed, QObject* parent)
    : QObject(parent), m_clock(clock), m_prompts(prompts), m_commands(commands),
      m_tables(std::make_unique<WaveTables>(noiseSeed)), m_preview(std::make_unique<CodeTable>()),
      m_device(std::make_unique<CodeTable>()), m_curve(kCurveWidth, kCurveHeight) {
    // The preview starts at 127 and the device table at 128, the same flat level sendOffState
    // uploads.
    m_preview->fill(127);
    m_device->fill(128);
    m_applyTimer = m_clock.createTimer();
    // Single-shot, so each burst of slider moves ends in exactly one apply; the progress timer
    // below repeats.
    m_applyTimer->setSingleShot(true);
    m_applyTimer->onTimeout = [this] { Timer8Timer(); };
    m_progressTimer = m_clock.createTimer();
    m_progressTimer->onTimeout = [this] { progressTick(); };
    // The initial range limits are those for a kind other than Sine.
    setRange(m_state.range, false);
    // One apply fills the displays (nothing is sent before the instrument is open).
    Timer8Timer();
}

GeneratorController::~GeneratorController() = default;

// ---- displays ----

GeneratorDisplays GeneratorController::displays() const {
    const GeneratorState& s = m_state;
    GeneratorDisplays d;
    const FrequencyRange& r = s.rangeInfo();
    // The edit box always shows four decimals, while the read-out below uses the range's own
    // decimals.
    d.frequencyEdit = formatFixed(s.frequency, 4);
    d.frequencyUnit = QString::fromLatin1(unitText(r.unit)).trimmed();
    d.frequencyEditable = s.kind != WaveKind::Noise && s.kind != WaveKind::Sweep;
    switch (s.kind) {
    case WaveKind::Noise:
        // The fixed texts are padded with spaces to the read-out's width.
        d.frequency = QStringLiteral("NOISE             ");
        break;
    case WaveKind::Sweep:
        d.frequency = QStringLiteral("SWEEP            ");
        break;
    case WaveKind::DC:
        d.frequency =
            s.positiveDc ? QStringLiteral("+DC               ") : QStringLiteral("-DC               ");
        break;
    default:
        d.frequency = formatFixed(s.frequency, r.decimals) + QString::fromLatin1(unitText(r.unit));
        break;
    }
    const bool dc = s.kind == WaveKind::DC;
    // DC and peak offset show half the peak-to-peak value in volts peak, e.g. amplitude 4 shows
    // "2.00" with "Vp".
    d.amplitude = formatFixed(dc || s.peakOffset ? s.amplitude / 2 : s.amplitude, 2);
    d.amplitudeUnit = dc ? QStringLiteral("Vp") : QStringLiteral("Vpp");
    d.amplitudeEditable = !dc && !s.peakOffset;
    // The sine's RMS is Vpp / (2√2), e.g. 4 Vpp gives "1.414".
    d.rms = formatFixed(s.amplitude / (2 * std::numbers::sqrt2), 3);
    // Offset volts from the code: code 127 gives 0, code 0 gives −5, and code 255 gives 640/127 ≈
    // 5.04, which is capped at 5. Auto offset shows half the amplitude instead.
    const double offset = s.autoOffset ? s.amplitude / 2 : std::min((s.offsetCode * 5 - 635) / 127.0, 5.0);
    d.offset = formatFixed(offset, 2);
    d.rmsShown = s.kind == WaveKind::Sine;
    d.frequencySliderShown = s.kind != WaveKind::Noise && s.kind != WaveKind::Sweep && !dc;
    d.dutyShown = s.kind == WaveKind::Square;
    d.sweepPanelShown = s.kind == WaveKind::Sweep;
    d.noisePanelShown = s.kind == WaveKind::Noise;
    d.offsetEditable = !s.autoOffset;
    d.range8Caption =
        QString::fromLatin1(s.kind == WaveKind::Sine ? kSineRange8Caption : frequencyRange(8).caption);
    return d;
}

// ---- buttons ----

void GeneratorController::waveformButtonClick(WaveKind kind) {
    // A click on the button that is already down switches the output off instead of selecting
    // again.
    if (m_state.isDown(kind)) {
        Disable(); // pressing the down button up
        return;
    }
    selectKind(kind);
}

void GeneratorController::moreButtonClick() {
    if (m_state.moreDown()) {
        Disable();
        return;
    }
    // The redraw shows the "More.." button up again; it stays up until the dialog picks a kind
    // through selectKind.
    emit stateChanged(); // the button stays up until a kind is chosen
    emit moreWaveformsRequested();
}

void GeneratorController::selectKind(WaveKind kind, bool positiveDc) {
    // None selects nothing and changes no state.
    if (kind == WaveKind::None) return;
    m_state.stopSweepDown = false;
    // The progress bar stops for every kind; only a Sweep restarts it through read_edit34.
    m_progressTimer->stop();
    switch (kind) {
    case WaveKind::Sine:
    case WaveKind::Triangle:
        // The sine table is reused when still valid; the square table below is always recomputed
        // with the current duty.
        if (!m_tables->sineValid()) m_tables->sine_count();
        break;
    case WaveKind::Square:
        m_tables->skew_count(m_state.duty);
        break;
    case WaveKind::SineXX:
        m_tables->sinxx_count();
        break;
    case WaveKind::Noise:
        m_tables->noise_count();
        break;
    case WaveKind::DC:
        // positiveDc chooses which of the two DC tables is computed and is kept in the state for
        // the displays and for applyToPlaying.
        positiveDc ? m_tables->dcn_count() : m_tables->dcp_count();
        m_state.positiveDc = positiveDc;
        break;
    case WaveKind::Sweep:
    case WaveKind::Library: // loaded by the caller
    case WaveKind::None:
        break;
    }
    m_state.offsetChanged = false;
    // previousKind is recorded only when entering Sweep from another kind, so choosing Sweep again
    // keeps the kind computeTables may sweep.
    if (kind == WaveKind::Sweep && m_state.kind != WaveKind::Sweep) m_state.previousKind = m_state.kind;
    m_state.kind = kind;
    // Selecting any kind switches the output on.
    m_state.outputOff = false;
    // Range 8's high limit follows the kind (1000 kHz for Sine, else 500 kHz).
    if (m_state.range == 8) setRange(8, kind == WaveKind::Sine);
    // A sweep applies through read_edit34, which reads the boxes and then calls Timer8Timer
    // itself.
    if (kind == WaveKind::Sweep)
        read_edit34();
    else
        Timer8Timer();
}

void GeneratorController::libraryButtonClick() {
    QString name;
    // With no loader, or when the loader writes no table, nothing is selected and only the button
    // is redrawn.
    if (!m_library || !m_library->file1_count(m_tables->masterForLibrary(), name)) {
        emit stateChanged(); // the button is released again
        return;
    }
    // Recorded before selectKind, whose Library case computes no table of its own.
    m_tables->libraryWritten();
    m_state.caption = QStringLiteral("Function Generator ") + name;
    selectKind(WaveKind::Library);
}

bool GeneratorController::loadLibrary(const QString& path, bool tell) {
    // Only writes the table; the caller selects the Library kind.
    if (!m_library || !m_library->file3_count(path, m_tables->masterForLibrary(), tell)) return false;
    m_tables->libraryWritten();
    return true;
}

void GeneratorController::selectRange(int index) {
    // Indices outside 1..kFrequencyRanges are ignored.
    if (index < 1 || index > kFrequencyRanges) return;
    setRange(index, m_state.kind == WaveKind::Sine);
    // Cleared so the apply sends the full upload, not just the parameter report.
    m_state.offsetChanged = false;
    if (m_state.kind == WaveKind::Sweep && m_state.on())
        read_edit34();
    else
        Timer8Timer();
}

// Sets the limits, then moves the frequency into them by whole decades, clamps it and may snap it
// to an end the slider sits at.
void GeneratorController::setRange(int index, bool sine) {
    GeneratorState& s = m_state;
    const FrequencyRange& r = frequencyRange(index);
    s.range = r.index;
    s.rangeLow = r.low;
    // Range 8's high limit depends on whether the kind is Sine.
    s.rangeHigh = rangeHigh(r.index, sine);
    // Bring the value into the range by decades. A value that no decade brings there (0,
    // negative, infinite, NaN) becomes the low limit.
    double v = s.frequency;
    if (!std::isfinite(v) || v <= 0) v = s.rangeLow;
    // Each loop is capped at 400 steps; e.g. with limits 1 and 10, 0.05 becomes 5 and 250 becomes
    // 2.5.
    for (int i = 0; i < 400 && v < s.rangeLow; ++i) v *= 10;
    for (int i = 0; i < 400 && v > s.rangeHigh; ++i) v /= 10;
    v = std::clamp(v, s.rangeLow, s.rangeHigh);
    // A slider at either end stays there when the value is a whole multiple of the low limit.
    const double ratio = v / s.rangeLow;
    // The value counts as a whole multiple of the low limit within 1e-6, or 2e-6 in range 8; then
    // a slider at 90 snaps it to the high limit and a slider at 0 to the low one.
    if (std::fabs(ratio - static_cast<double>(roundHalfEven(ratio))) <= (index == 8 ? 2e-6 : 1e-6)) {
        if (s.frequencySlider == 90) v = s.rangeHigh;
        if (s.frequencySlider == 0) v = s.rangeLow;
    }
    s.frequency = v;
    s.frequencySlider = sliderFor(v);
}

int GeneratorController::sliderFor(double value) const {
    // Scaled by the high limit, not the span: with limits 1 and 10, a value of 5.5 gives (5.5 − 1)
    // × 100 / 10 = 45. The result is clamped to 0..90, and a non-finite result gives 0.
    const double p = (value - m_state.rangeLow) * 100 / m_state.rangeHigh;
    return std::isfinite(p) ? static_cast<int>(std::clamp<std::int64_t>(roundHalfEven(p), 0, 90)) : 0;
}

// ---- sliders and entries ----

void GeneratorController::changed(bool offsetOnly) {
    // An offset-only change is marked only when no other change is waiting, so a pending full
    // change still gets the full upload.
    if (offsetOnly) {
        if (!m_pendingChange) m_state.offsetChanged = true;
    } else {
        m_state.offsetChanged = false;
        m_pendingChange = true;
    }
    // Stopping and restarting moves the apply to one second after the last change.
    m_applyTimer->stop();
    emit stateChanged();
    m_applyTimer->start(kApplyDelayMs);
}

void GeneratorController::setFrequencySlider(int position) {
    // Ignored while the circuit analyzer sweeps, so its frequencies are not overwritten.
    if (analyzerSweepRunning) return;
    GeneratorState& s = m_state;
    s.frequencySlider = std::clamp(position, 0, 90);
    // Range 8 with Sine steps by a fifth of the low limit, every other case by a tenth; e.g. low
    // limit 1 and position 45 give 1 + 45 × 0.1 = 5.5, and 90 always gives the high limit.
    const double step = s.range == 8 && s.kind == WaveKind::Sine ? s.rangeLow / 5 : s.rangeLow / 10;
    const double v = s.frequencySlider == 90 ? s.rangeHigh : s.rangeLow + s.frequencySlider * step;
    s.frequency = std::clamp(v, s.rangeLow, s.rangeHigh);
    changed(false);
}

void GeneratorController::setDutySlider(int position) {
    m_state.dutySlider = std::clamp(position, 10, 90);
    // A new duty makes computeTables recompute the square table at the next apply.
    m_state.duty = m_state.dutySlider;
    changed(false);
}

void GeneratorController::setAmplitudeSlider(int position) {
    m_state.amplitudeSlider = std::clamp(position, 6, 256);
    // Position 6 gives 0.1875, raised to 0.2 V; position 256 gives 8 V.
    m_state.amplitude = std::max(m_state.amplitudeSlider / 32.0, 0.2);
    changed(false);
}

void GeneratorController::placeAmplitudeSlider(int position) {
    // Only the slider and the panel change; the amplitude and the instrument stay as they are.
    m_state.amplitudeSlider = std::clamp(position, 6, 256);
    emit stateChanged();
}

void GeneratorController::setOffsetSlider(int position) {
    m_state.offsetSlider = std::clamp(position, 0, 255);
    // Position 128 gives code 127, which displays shows as 0 V.
    m_state.offsetCode = 255 - m_state.offsetSlider;
    changed(true);
}

bool GeneratorController::enterFrequency(const QString& text) {
    GeneratorState& s = m_state;
    const auto v = parseNumber(text, true);
    // Rejected for Noise and Sweep, unreadable text, or a value outside the range; 1e-9 below the
    // low limit is still accepted.
    if (s.kind == WaveKind::Noise || s.kind == WaveKind::Sweep || !v || *v < s.rangeLow - 1e-9 ||
        *v > s.rangeHigh) {
        emit stateChanged(); // the display is shown again
        return false;
    }
    // The typed value stays, not the one the moved slider stands for.
    s.frequencySlider = sliderFor(*v);
    // The typed value is kept, so it may lie between two slider steps.
    s.frequency = *v;
    s.offsetChanged = false;
    // Applied at once, with no delay.
    Timer8Timer();
    return true;
}

bool GeneratorController::applyAmplitude(double vpp) {
    // A non-finite value is how enterAmplitude and enterRms pass unreadable text.
    if (m_state.peakOffset || m_state.kind == WaveKind::DC || !std::isfinite(vpp)) {
        emit stateChanged(); // the display is shown again
        return false;
    }
    m_state.amplitude = std::clamp(vpp, 0.2, 8.0);
    // The slider follows the clamped value, e.g. 3 V gives position 96.
    m_state.amplitudeSlider = static_cast<int>(roundHalfEven(m_state.amplitude * 32));
    changed(false);
    return true;
}

bool GeneratorController::enterAmplitude(const QString& text) {
    const auto v = parseNumber(text, true);
    return applyAmplitude(v ? *v : NAN);
}

bool GeneratorController::enterRms(const QString& text) {
    const auto v = parseNumber(text, true);
    // RMS to peak-to-peak for the sine: 1 V RMS gives 2.83 Vpp.
    return applyAmplitude(v ? *v * 2 * std::numbers::sqrt2 : NAN);
}

bool GeneratorController::enterOffset(const QString& text) {
    const auto v = parseNumber(text, true);
    if (!v || m_state.autoOffset) {
        emit stateChanged();
        return false;
    }
    // E.g. 2.5 V gives 63.5, rounded half-even to 64, so code 191 and slider 64; displays then
    // shows 320/127 ≈ 2.52. The ends −5 V and 5 V give codes 0 and 254.
    m_state.offsetCode = static_cast<int>(roundHalfEven(std::clamp(*v, -5.0, 5.0) * 127 / 5)) + 127;
    m_state.offsetSlider = 255 - m_state.offsetCode;
    changed(true);
    return true;
}

// ---- sweep ----

void GeneratorController::setSweepTexts(const QString& start, const QString& stop, const QString& time) {
    // Only stores the texts; nothing is read or applied until read_edit34.
    m_state.sweepStartText = start;
    m_state.sweepStopText = stop;
    m_state.sweepTimeText = time;
}

void GeneratorController::read_edit34() {
    GeneratorState& s = m_state;
    s.sweepRunning = true;
    s.stopSweepDown = false;
    s.sweepProgress = 0;
    // Empty, unreadable or zero text gives 1; a negative value becomes 1e-4 and anything above 1e6
    // becomes 1e6.
    auto frequency = [](const QString& text) {
        const auto v = boxValue(text);
        if (!v || *v == 0) return 1.0;
        return std::clamp(*v, 1e-4, 1e6);
    };
    double start = frequency(s.sweepStartText);
    double stop = frequency(s.sweepStopText);
    const auto t = boxValue(s.sweepTimeText);
    // Unreadable time gives 1; zero or negative becomes 0.001.
    const double time = !t ? 1.0 : std::clamp(*t, 0.001, 200000.0);
    // The boxes get the values actually used.
    s.sweepStartText = boxText(start);
    s.sweepStopText = boxText(stop);
    s.sweepTimeText = boxText(time);
    // The boxes are redrawn before the message below can appear.
    emit stateChanged();
    if (start > stop) {
        m_prompts.information(kStopBelowStart);
        // The sweep then runs from start to start; the corrected stop box appears with the next
        // stateChanged from Timer8Timer.
        stop = start;
        s.sweepStopText = boxText(stop);
    }
    s.sweepStart = start;
    s.sweepStop = stop;
    s.sweepTime = time;
    s.offsetChanged = false;
    Timer8Timer();
    m_progressTimer->start(kProgressMs);
    emit sweepProgressChanged(s.sweepProgress);
}

void GeneratorController::setStopSweep(bool down) {
    m_state.stopSweepDown = down;
    // Byte D of the parameter report follows sweepRunning, 8 while running and 0 when stopped.
    m_state.sweepRunning = !down;
    if (down)
        m_progressTimer->stop();
    else
        m_progressTimer->start(kProgressMs);
    // Only the parameter report is sent, and only while the output is on.
    asetus(); // byte D stops or resumes the instrument's sweep
    emit stateChanged();
}

void GeneratorController::setLogSweep(bool log) {
    m_state.logSweep = log;
    read_edit34();
}

void GeneratorController::setSweepSelectedWaveform(bool on) {
    m_state.sweepSelectedWaveform = on;
    emit stateChanged();
}

void GeneratorController::progressTick() {
    // Counts 0..14 and wraps to 0.
    m_state.sweepProgress = (m_state.sweepProgress + 1) % 15;
    emit sweepProgressChanged(m_state.sweepProgress);
}

// ---- options ----

void GeneratorController::setPeakOffset(bool on) {
    m_state.peakOffset = on;
    // The two offset modes exclude each other; switching one on clears the other.
    if (on) m_state.autoOffset = false;
    // The offset returns to code 127 (0 V) and slider 128, and Disable then uploads the off state.
    m_state.offsetSlider = 128;
    m_state.offsetCode = 127;
    Disable();
}

void GeneratorController::setAutoOffset(bool on) {
    m_state.autoOffset = on;
    if (on) m_state.peakOffset = false;
    m_state.offsetSlider = 128;
    m_state.offsetCode = 127;
    Disable();
}

void GeneratorController::clearOffsetModes() {
    // When neither mode is on, nothing changes and no redraw is emitted.
    if (!m_state.peakOffset && !m_state.autoOffset) return;
    m_state.peakOffset = false;
    m_state.autoOffset = false;
    m_state.offsetSlider = 128;
    m_state.offsetCode = 127;
    emit stateChanged();
}

void GeneratorController::setTrim(int trim) {
    // computeParameters caps byte C at trim 7, so trims 7 and 8 send the same byte.
    m_state.trim = std::clamp(trim, 0, 8);
    laske();
    emit stateChanged();
}

void GeneratorController::setSquareOffsetTrim(int trim) {
    m_state.squareOffsetTrim = std::clamp(trim, -3, 3);
    laske();
    emit stateChanged();
}

// ---- start-up and close ----

void GeneratorController::startupOff(bool demo) {
    // Disable runs before present is set, so whether its off state is sent depends on the present
    // value held before.
    Disable();
    m_state.present = demo ? 0 : kPresent;
}

void GeneratorController::hardwareSelected(bool demo) {
    m_state.present = demo ? 0 : kPresent;
    // Only with the instrument present is the off state uploaded; demo mode changes nothing else.
    if (m_state.present == kPresent) Disable();
}

// ---- entry points ----

void GeneratorController::set_fg(double amplitude, double offsetVolts, double frequencyValue) {
    GeneratorState& s = m_state;
    // A non-finite amplitude or offset keeps the current one.
    if (std::isfinite(amplitude)) s.amplitude = amplitude;
    if (std::isfinite(offsetVolts))
        s.offsetCode =
            static_cast<int>(std::clamp<std::int64_t>(roundHalfEven(offsetVolts * 127 / 5) + 127, 0, 255));
    // The amplitude itself is not clamped here; only its slider is held to 6..256.
    s.amplitudeSlider = static_cast<int>(std::clamp<std::int64_t>(roundHalfEven(s.amplitude * 32), 6, 256));
    s.offsetSlider = 255 - s.offsetCode;
    s.frequency =
        std::isfinite(frequencyValue) ? std::clamp(frequencyValue, s.rangeLow, s.rangeHigh) : s.rangeLow;
    // The slider follows without its handler, so a later range selection keeps the value.
    s.frequencySlider = sliderFor(s.frequency);
    s.offsetChanged = false;
    // Marked as a full change, so an offset-only change before the next apply still leads to a
    // full upload; no timer is started, and the caller applies.
    m_pendingChange = true;
    emit stateChanged();
}

double GeneratorController::chooseRangeFor(double hertz, WaveKind upcoming) {
    const int index = rangeForHertz(hertz);
    setRange(index, upcoming == WaveKind::Sine);
    // Above 1e6 Hz the returned value is capped at 1e6 Hz, converted to the chosen range's unit.
    return fromHertz(std::min(hertz, 1e6), frequencyRange(index).unit);
}

void GeneratorController::analyzerFrequency(double value, int range) {
    GeneratorState& s = m_state;
    if (range >= 1 && range <= kFrequencyRanges) {
        m_tables->sine_count();
        // Setting the slider to 10 before setRange keeps its snap, which acts only at positions 0
        // and 90, from moving the value to an end.
        s.frequencySlider = 10;
        setRange(range, s.kind == WaveKind::Sine);
    }
    // Zero, negative or non-finite values keep the frequency that setRange left.
    if (std::isfinite(value) && value > 0) s.frequency = value;
    s.frequencySlider = sliderFor(s.frequency);
    s.offsetChanged = false;
    Timer8Timer();
}

void GeneratorController::Timer8Timer() {
    // A direct apply cancels a delayed one that is still waiting.
    m_applyTimer->stop();
    // DC needs at least 0.4 V, which displays shows as 0.20 Vp.
    if (m_state.kind == WaveKind::DC) m_state.amplitude = std::max(m_state.amplitude, 0.4);
    computeParameters();
    // The displays are redrawn before the computation, then again after it.
    emit stateChanged();
    if (m_state.offsetChanged) {
        // Offset-only change: asetus sends the parameter report, and laske runs while
        // offsetChanged is still set, so laske skips its upload; clearing the flag first would
        // send everything.
        asetus();
        laske(); // the tables and the preview, without the upload
        m_state.offsetChanged = false;
    } else {
        laske();
    }
    m_pendingChange = false;
    emit stateChanged();
}

void GeneratorController::asetus() {
    computeParameters();
    // busy is set only for the duration of the send.
    m_state.busy = true;
    if (m_state.on() && maySend()) {
        m_commands.sendGeneratorParameters(m_state.parameters);
        m_commands.sendGeneratorUpdate();
    }
    m_state.busy = false;
}

void GeneratorController::laske() {
    // With the output off the tables are left as they are, and Curve draws the grid only.
    if (m_state.on()) computeTables();
    computeParameters();
    drawCurve();
    m_state.busy = true;
    // Skipped while offsetChanged is set, because asetus has already sent the parameter report.
    if (maySend() && !m_state.offsetChanged) {
        if (m_state.on())
            sendUpload();
        else
            sendOffState();
    }
    m_state.busy = false;
    // Emitted after every computation, whether or not anything was sent.
    emit uploadFinished();
}

void GeneratorController::applyToPlaying() {
    // With no kind chosen yet there is nothing to switch on, so the current state is applied.
    if (m_state.kind == WaveKind::None)
        Timer8Timer(); // nothing to play: the off state
    else
        selectKind(m_state.kind, m_state.positiveDc);
}

void GeneratorController::Disable() {
    // Cancels a waiting apply and clears both change flags, so laske sends the full off state.
    m_applyTimer->stop();
    m_state.outputOff = true;
    m_state.offsetChanged = false;
    m_pendingChange = false;
    laske();
    emit stateChanged();
}

// ---- computation and upload ----

void GeneratorController::computeTables() {
    GeneratorState& s = m_state;
    WaveKind kind = s.kind;
    bool sweepPasses = false;
    if (kind == WaveKind::Sweep) {
        // A sweep with "selected waveform" uses the kind chosen before Sweep; otherwise it takes
        // the two passes below.
        if (s.sweepSelectedWaveform && s.previousKind != WaveKind::None)
            kind = s.previousKind;
        else
            sweepPasses = true;
    }
    // The correction is computed from the range, the frequency and the previous k.
    s.k = levelCorrection(s.range, s.frequency, s.k);
    ConversionInput in{kind, s.amplitude, s.k, s.range, s.frequency};
    if (sweepPasses) {
        // Pass 1 draws the chirp; pass 2 converts the sine, which is uploaded.
        m_tables->sweep_count(std::max(s.sweepStart, 1e-4), std::max(s.sweepStop, 1e-4));
        // The chirp fills only the preview, and the sine table fills only the device table.
        convert(m_tables->chirp(), Reading::Linear, in, m_preview.get(), nullptr);
        convert(WaveTables::sineTable(), Reading::Periodic, in, nullptr, m_device.get());
    } else {
        // The square table is recomputed only when the duty changed since it was last computed.
        if (kind == WaveKind::Square && m_tables->squareDuty() != s.duty) m_tables->skew_count(s.duty);
        const Reading reading =
            kind == WaveKind::Noise || kind == WaveKind::DC ? Reading::Linear : Reading::Periodic;
        convert(m_tables->master().data(), reading, in, m_preview.get(), m_device.get());
    }
    m_curveKind = kind;
    extractDeviceWaveform(*m_device, m_waveform);
    // The frequency bytes use the selected kind, so a sweep sends sweep bytes even when it draws
    // the kind chosen before.
    m_frequency = frequencyBytes({s.kind, s.hertz(), s.sweepStart, s.sweepStop, s.sweepTime, s.logSweep});
}

void GeneratorController::computeParameters() {
    GeneratorState& s = m_state;
    // Byte D is 8 while the sweep runs, else 0, in both the on and the off form.
    const std::uint8_t running = s.sweepRunning ? 8 : 0;
    if (s.on())
        s.parameters = {static_cast<std::uint8_t>(amplitudeCode(s.amplitude)),
                        static_cast<std::uint8_t>(64 + 8 * s.rangeInfo().filterCode + 7),
                        static_cast<std::uint8_t>(32 + std::min(s.trim, 7)), running};
    else
        s.parameters = {synth::kOffAmplitudeCode, 0, static_cast<std::uint8_t>(7 + running), running};
}

void GeneratorController::drawCurve() {
    CurveInput in;
    in.kind = m_curveKind;
    in.preview = m_preview.get();
    in.k = m_state.k;
    in.offsetCode = m_state.offsetCode;
    in.duty = m_state.duty;
    in.peakOffset = m_state.peakOffset;
    // With the output off, Curve draws only the grid.
    in.outputOff = !m_state.on();
    Curve(m_curve, in);
    emit previewChanged();
}

bool GeneratorController::maySend() const {
    // Needs the instrument present (non-demo) and a link that can send now.
    return m_state.present > 0 && m_commands.link().canSend();
}

void GeneratorController::sendUpload() {
    if (!m_firstUploadSent) m_commands.sendGeneratorTable(m_waveform);
    m_commands.sendGeneratorParameters(m_state.parameters);
    if (m_firstUploadSent) m_commands.sendGeneratorTable(m_waveform);
    m_commands.sendGeneratorFrequency(m_frequency);
    m_commands.sendGeneratorUpdate();
    // Never cleared in this class, so the table-first order happens once per controller.
    m_firstUploadSent = true;
}

void GeneratorController::sendOffState() {
    DeviceWaveform flat;
    // 128 is the flat level of the off state.
    flat.fill(128);
    m_commands.sendGeneratorTable(flat);
    m_commands.sendGeneratorParameters(m_state.parameters);
    m_commands.sendGeneratorUpdate();
}

} // namespace tarvik
