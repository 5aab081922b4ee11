// The front panel: time base, channels and trigger.

#include "scope/ScopeController.h"

#include "base/Numbers.h"

#include <algorithm>

namespace tarvik {

// The reader is built over m_records, the same buffers that the decoder and the display use. All
// three timers come from the injected clock.
ScopeController::ScopeController(Clock& clock, Prompts& prompts, CommandSet& commands, QObject* parent)
    : QObject(parent), m_clock(clock), m_prompts(prompts), m_commands(commands),
      m_reader(commands, m_records, clock), m_runTimer(clock.createTimer()),
      m_singleTimer(clock.createTimer()), m_watchdog(clock.createTimer()) {
    // Run and Single are single-shot: each tick restarts its own timer at its end, so two ticks
    // never overlap.
    m_runTimer->setSingleShot(true);
    m_runTimer->onTimeout = [this] { runTick(); };
    m_singleTimer->setSingleShot(true);
    m_singleTimer->onTimeout = [this] { singleTick(); };
    // The watchdog is not made single-shot here. Each timeout adds one to the seconds without
    // trigger while the trigger is on.
    m_watchdog->onTimeout = [this] { watchdogTick(); };
    // Reports arriving on the device link run the pending Run or Single pass at once instead of at
    // the next tick.
    connect(&commands.link(), &DeviceLink::reportsArrived, this, &ScopeController::reportsArrived);
    // Labels start as the bare range captions; AC coupling later appends a '~'.
    for (ChannelState& ch : m_state.channel) ch.label = ch.rangeCaption;
}

ScopeController::~ScopeController() = default;

// The new offsets go into the DAC command values and are sent before the zero positions are
// recomputed from the DAC values. Clearing m_calibrationWarned lets a bad new table warn once
// again.
void ScopeController::setCalibration(const CalibrationValues& values) {
    m_state.calibration = values;
    m_commands.dac.zeroOffset = {values.offs_1, values.offs_2};
    m_commands.dac.rangeOffsetCal = {values.v5_offs1, values.v5_offs2};
    m_calibrationWarned = false;
    m_commands.Set_DACs();
    updatePositionValue(0);
    updatePositionValue(1);
}

// Comparing first keeps repeated clears from redrawing the markers and signalling the level
// display.
void ScopeController::setStoredZeroLevels(std::optional<std::array<int, 2>> levels) {
    if (levels == m_state.storedZeroLevels) return;
    m_state.storedZeroLevels = levels;
    m_view->updateMarkers();
    emit triggerChanged(); // the level display
}

void ScopeController::setDataFileName(const QString& name) {
    if (name == m_state.dataFileName) return;
    m_state.dataFileName = name;
    emit captionChanged();
}

// Suppression only accumulates: passing false here does not lift a suppression already in place.
void ScopeController::setEtsNoticeNever(bool never) {
    m_state.etsNoticeNever = never;
    m_state.etsNoticeSuppressed = m_state.etsNoticeSuppressed || never;
}

void ScopeController::setSampleRateShown(bool shown) {
    m_state.sampleRateShown = shown;
    m_view->updateLabels();
    emit readoutsChanged();
}

void ScopeController::setReadoutsShown(bool rms, bool dBm) {
    m_state.rmsShown = rms;
    m_state.dBmShown = dBm;
    emit readoutsChanged();
}

// ---------------------------------------------------------------- time base

void ScopeController::ms500off() {
    if (ms500offHook) ms500offHook();
}

// For a caption that is not in the time-base table, this returns false and changes nothing.
bool ScopeController::selectTimebase(const QString& caption) {
    const int row = timebaseRowIndex(caption.toStdString());
    if (row < 0) return false;
    selectTimebase(row);
    return true;
}

void ScopeController::selectTimebase(int row) {
    if (row < 0 || row >= kTimebaseRows) return;
    const TimebaseRow& r = timebaseTable()[row];
    ms500off();
    TimebaseState& tb = m_state.timebase;
    // A row with an empty sample-rate text keeps the text of the previous row.
    if (!r.sampleRateText.empty()) tb.sampleRateText = QString::fromLatin1(r.sampleRateText);
    tb.row = row;
    tb.value = r.value;
    tb.density = r.density;
    m_commands.frontEnd.timebaseKey = r.key;
    restartNoiseReject();
    emit timebaseChanged(); // the button shows its step before anything else happens
    // An empty caption with channel 0 makes asetus only resend the DACs and restart the spectrum;
    // no channel label is touched.
    asetus(QString(), 0);
    AsetaAika(r.zoom, QString::fromLatin1(r.caption));
    emit timebaseChanged();
}

void ScopeController::AsetaAika(int zoom, const QString& caption) {
    TimebaseState& tb = m_state.timebase;
    const PositionRange before = tb.positionRange;
    // The horizontal position is kept as a fraction of its old range, so it lands at the same
    // relative place in the new range. Example: 50 in 0..200 is 0.25, and in a new range of 0..400
    // it becomes 100. A zero-width old range gives 0, which means the new minimum.
    const double fraction =
        before.maximum > before.minimum
            ? static_cast<double>(tb.position - before.minimum) / (before.maximum - before.minimum)
            : 0.0;
    m_view->poisto();
    // In spectrum mode only the labels and markers follow. The traces are redrawn only when the
    // shown frame was captured at this same time base.
    if (m_state.spectrumOn) {
        // The frequency range label and the marker readouts follow the new span at once.
        m_view->updateLabels();
        m_view->updateMarkers();
        if (tb.capturedValue == tb.value) m_view->piirrot();
    } else {
        tb.timeDivText = caption.left(50);
        m_view->updateLabels();
        tb.zoom = zoom;
        // The recomputed point step also decides the redraw: it happens only when the step lies
        // strictly between 0.4 and 80.
        tb.pointStep = pointStepFor(tb.value, tb.capturedValue, tb.density);
        const double p = positionFactor(tb.density, tb.zoom);
        tb.startIndex = startIndexFor(tb.position, p);
        if (tb.pointStep > 0.4 && tb.pointStep < 80) m_view->piirrot();
        tb.positionRange = positionRangeFor(p);
        // The first set pulls the position into the new range; the second moves it to the saved
        // fraction. Each call also ends persistence.
        const int clamped = std::clamp(tb.position, tb.positionRange.minimum, tb.positionRange.maximum);
        if (clamped != tb.position) setHorizontalPosition(clamped);
        setHorizontalPosition(tb.positionRange.minimum +
                              static_cast<int>(roundHalfEven(
                                  (tb.positionRange.maximum - tb.positionRange.minimum) * fraction)));
        m_view->updateMarkers();
    }
    // In demo mode the simulated signal is rebuilt for the new time base, except while a file is
    // replayed.
    if (demoMode() && !m_state.acq.fileReplay) rebuildDemo();
    updateInterpolationMode();

    const std::uint8_t key = m_commands.frontEnd.timebaseKey;
    const bool etsKey = key == kKey20us || key == kKey10us || key == kKeyFast;
    // At the 20 us and 10 us keys this block runs on every call, even when already in
    // equivalent-time mode, so the notice may come again. The fast key runs it only on entry.
    // Entering forces the trigger on and stops it from being switched off.
    if (key == kKey20us || key == kKey10us || (key == kKeyFast && !tb.ets)) {
        tb.ets = true;
        m_view->setCleanPending();
        m_view->putsataanko();
        if (!m_state.trigger.on) setTriggerOn(true);
        m_state.trigger.offEnabled = false;
        emit triggerChanged();
        if (!m_state.etsNoticeSuppressed && !m_state.etsNoticeHeld) etsNotice();
    } else if (!etsKey && tb.ets) {
        tb.ets = false;
        m_view->setCleanPending();
        m_view->putsataanko();
        m_state.trigger.offEnabled = true;
        emit triggerChanged();
    }
    emit timebaseChanged();
}

// Either answer suppresses the notice for the session; only "never" also sets the lasting flag.
void ScopeController::etsNotice() {
    const EtsNoticeAnswer answer = m_prompts.etsNotice();
    if (answer.duringSession || answer.never) m_state.etsNoticeSuppressed = true;
    if (answer.never) m_state.etsNoticeNever = true;
}

void ScopeController::updateInterpolationMode() {
    const std::string_view caption = timebaseTable()[m_state.timebase.row].caption;
    // Mode 1 for the 0.2us row, 2 for the 0.1us row and 0 for every other row. Each processed
    // frame recomputes it too.
    m_state.timebase.interpolationMode = caption == "0.2us" ? 1 : caption == "0.1us" ? 2 : 0;
}

void ScopeController::setHorizontalPosition(int position) {
    // Every run of the handler ends persistence, also when the position stays where it was.
    releasePersist();
    TimebaseState& tb = m_state.timebase;
    // The clamp comes before the comparison, so a value beyond the range that clamps to the
    // current position changes nothing.
    position = std::clamp(position, tb.positionRange.minimum, tb.positionRange.maximum);
    if (position == tb.position) return; // the control did not move
    tb.position = position;
    m_view->poisto();
    // Spectrum mode moves by whole points (factor 1); the oscilloscope scales by density and zoom.
    const double x = m_state.spectrumOn ? 1.0 : positionFactor(tb.density, tb.zoom);
    tb.startIndex = startIndexFor(position, x);
    m_view->piirrot();
    emit timebaseChanged();
}

// ---------------------------------------------------------------- channels

void ScopeController::asetus(const QString& caption, int channelNumber) {
    m_view->putsataanko();
    // Channel numbers are 1-based here. Any other number, such as 0, leaves the labels alone.
    if (channelNumber == 1 || channelNumber == 2) {
        ChannelState& ch = m_state.channel[channelNumber - 1];
        ch.rangeCaption = caption.left(50);
        ch.label = ch.acFlag ? ch.rangeCaption + QLatin1Char('~') : ch.rangeCaption;
        m_view->updateLabels();
    }
    m_commands.Set_DACs();
    restartSpectrum();
    if (demoMode()) rebuildDemo();
}

void ScopeController::selectRange(int channel, int rangeIndex) {
    // An invalid channel or range index is ignored without effect.
    if (channel < 0 || channel > 1 || rangeIndex < 0 || rangeIndex >= kRanges) return;
    const RangeRow& row = rangeTable()[rangeIndex];
    m_state.channel[channel].range = rangeIndex;
    m_commands.frontEnd.rangeKey[channel] = row.key;
    if (channel == triggerChannel(m_state.trigger)) restartNoiseReject();
    m_view->setCleanPending();
    asetus(QString::fromLatin1(row.caption), channel + 1);
    updatePositionValue(channel);
    m_view->updateMarkers();
    // While Run is held on real hardware, the receive start is cleared and the reader re-armed, so
    // the next frame is captured after the change.
    if (m_state.acq.runDown && !demoMode()) {
        clearReceiveStart();
        m_reader.arm();
    }
    emit channelChanged(channel);
}

void ScopeController::setCoupling(int channel, Coupling coupling) {
    if (channel < 0 || channel > 1) return;
    ChannelState& ch = m_state.channel[channel];
    ch.coupling = coupling;
    // GND leaves acFlag as it was, so the AC/DC choice and the label's '~' survive grounding.
    if (coupling == Coupling::GND) {
        ch.notGround = false; // the relay keeps its coupling; the trace is grounded in software
    } else {
        ch.acFlag = coupling == Coupling::AC;
        ch.notGround = true;
    }
    m_commands.frontEnd.acFlag[channel] = ch.acFlag ? 1 : 0;
    // A grounded trigger channel cannot trigger: switch the trigger off until it is back.
    TriggerState& t = m_state.trigger;
    // Going to GND switches the trigger off but keeps rememberedOn. Leaving GND switches it back
    // on only if it was remembered on and is off now.
    if (triggerChannel(t) == channel) {
        if (coupling == Coupling::GND && t.on)
            applyTriggerMode(false, true);
        else if (coupling != Coupling::GND && t.rememberedOn && !t.on)
            applyTriggerMode(true, false);
    }
    m_view->setCleanPending();
    m_commands.Set500();
    // The channel's own caption is passed so that asetus rebuilds the label with the new AC flag.
    asetus(ch.rangeCaption, channel + 1);
    emit channelChanged(channel);
}

void ScopeController::setChannelOn(int channel, bool on) {
    // When the state would not change, this returns before any redraw or command.
    if (channel < 0 || channel > 1 || m_state.channel[channel].on == on) return;
    m_view->poisto();
    m_state.channel[channel].on = on;
    // The spectrum analyses one channel at a time: the other channel takes the opposite state,
    // and the spectrum of the channel now shown is computed from the last frame.
    const int other = 1 - channel;
    // Example in spectrum mode: turning channel 1 on while channel 2 is on turns channel 2 off.
    // Turning channel 1 off while channel 2 is off turns channel 2 on.
    const bool exclusive = m_state.spectrumOn && m_state.channel[other].on == on;
    if (exclusive) m_state.channel[other].on = !on;
    restartSpectrum();
    m_view->updateZeroMarker(channel);
    m_view->updateZeroMarker(other);
    m_view->updateLabels();
    if (exclusive && m_state.acq.frameShown && consumers.spectrum) consumers.spectrum(true);
    m_view->piirrot();
    m_commands.Set500();
    m_view->updateMarkers(); // the level markers read the channel that is on
    emit channelChanged(channel);
    if (exclusive) emit channelChanged(other);
    emit readoutsChanged(); // the readout follows the channel that is on
}

void ScopeController::setPosition(int channel, int position) {
    if (channel < 0 || channel > 1) return;
    ChannelState& ch = m_state.channel[channel];
    // The position is limited to -128..127.
    position = std::clamp(position, -128, 127);
    const AcquisitionState& acq = m_state.acq;
    // While stopped with a frame shown, the stored trace moves with the control: traceShift
    // gathers the opposite of each move. Example: moving from 10 to 4 adds 6.
    const bool followStored =
        acq.frameShown && !m_state.persistDown && !m_state.mathView && acq.idle && !m_state.autosetRunning;
    if (followStored) {
        m_view->poisto();
        ch.traceShift += ch.previousPosition - position;
    }
    // The previous position is updated on every call, so the next shift is measured from here even
    // when the trace did not follow.
    ch.previousPosition = position;
    ch.position = position;
    if (channel == triggerChannel(m_state.trigger)) restartNoiseReject();
    m_commands.dac.position[channel] = position;
    m_commands.Set_DACs();
    if (demoMode()) rebuildDemo();
    updatePositionValue(channel);
    if (followStored) m_view->piirrot();
    m_view->updateMarkers();
    emit channelChanged(channel);
}

void ScopeController::updatePositionValue(int channel) {
    ChannelState& ch = m_state.channel[channel];
    int value = 0;
    if (demoMode()) {
        // Demo mode maps the position linearly: 0 gives 128 and 10 gives 148.
        value = 2 * ch.position + 128;
    } else if (const auto v =
                   positionValueFor(m_state.calibration.channel[channel], m_commands.dacValue(channel))) {
        value = *v;
    } else if (channel == 0 && !m_calibrationWarned) {
        m_calibrationWarned = true; // once, not at every redraw of the markers
        m_prompts.warning(QStringLiteral("Calibration error. Calibration failed."));
    }
    // Example: with channel 2 inverted, a value of 100 becomes 155.
    if (channel == 1 && m_state.invertCh2) value = 255 - value; // 0 V mirrored with the trace
    ch.positionValue = value;
    m_view->updateZeroMarker(channel);
}

void ScopeController::selectDefaults() {
    selectRange(0, kDefaultRange);
    selectRange(1, kDefaultRange);
    selectTimebase(kDefaultTimebaseRow);
}

// Copies the front-end record into the panel state without sending anything. Couplings become AC
// or DC from each channel's flag, so a GND setting is dropped. The watchdog is stopped when the
// trigger is off but is not started when it is on.
void ScopeController::showTriggerResetState() {
    const FrontEndState& fe = m_commands.frontEnd;
    TriggerState& t = m_state.trigger;
    t.on = fe.triggerMode == trig::ModeOn;
    t.rememberedOn = t.on;
    t.source = fe.triggerSource;
    t.rising = fe.triggerEdge == trig::EdgeRising;
    if (!t.on) m_watchdog->stop();
    for (int ch = 0; ch < 2; ++ch) {
        ChannelState& c = m_state.channel[ch];
        c.acFlag = fe.acFlag[ch] != 0;
        c.coupling = c.acFlag ? Coupling::AC : Coupling::DC;
        c.notGround = true;
        c.label = c.acFlag ? c.rangeCaption + QLatin1Char('~') : c.rangeCaption;
    }
    m_view->updateLabels();
    m_view->updateTriggerMarkers();
    emit channelChanged(0);
    emit channelChanged(1);
    emit triggerChanged();
}

void ScopeController::prepareForCalibration() {
    stopAcquisition();
    // Leaving spectrum mode restores the saved channel states. Both channels are switched on only
    // afterwards, so that restore cannot undo it.
    SpeedButton22Click();
    applyTriggerMode(false, false);
    setTriggerSource(trig::SourceCh1);
    setTriggerEdge(true);
    setChannelOn(0, true);
    setChannelOn(1, true);
}

void ScopeController::restoreAfterCalibration() {
    setTriggerEdge(true);
    // Setting the stored level again makes the command set resend it.
    setTriggerLevel(m_state.trigger.level);
    setCoupling(0, Coupling::DC);
    setCoupling(1, Coupling::DC);
    applyTriggerMode(false, false);
}

// ---------------------------------------------------------------- hand-over

ScopeController::HandOver ScopeController::handOver() {
    m_view->setCleanPending();
    m_view->putsataanko();
    // Reapplying the current row first makes the returned key and trigger mode those that the row
    // itself sets.
    selectTimebase(m_state.timebase.row);
    stopAcquisition();
    return {m_commands.frontEnd.timebaseKey, m_commands.frontEnd.triggerMode};
}

// Ranges, couplings and the time base are reapplied from the panel state. The saved key and
// trigger mode then overwrite what those calls wrote, and Set500 sends them.
void ScopeController::takeBack(const HandOver& saved) {
    for (int ch = 0; ch < 2; ++ch) {
        selectRange(ch, m_state.channel[ch].range);
        setCoupling(ch, m_state.channel[ch].coupling);
    }
    selectTimebase(m_state.timebase.row);
    m_commands.frontEnd.timebaseKey = saved.timebaseKey;
    m_commands.frontEnd.triggerMode = saved.triggerMode;
    m_commands.Set500();
}

// ---------------------------------------------------------------- spectrum mode

void ScopeController::fft1Click() {
    // Entering twice would overwrite the saved display, position and channel states, so a second
    // call returns at once.
    if (m_state.spectrumOn) return;
    setMathButton(false); // a spectrum of one channel: no math view
    TimebaseState& tb = m_state.timebase;
    if (historyControl.disable) historyControl.disable(false);
    m_view->poisto();
    // Both channels' display points are saved so that leaving spectrum mode can put the time
    // traces back.
    m_savedDisplay.assign(m_records.display.begin(), m_records.display.begin() + 2 * kChannelPoints);
    m_state.spectrumOn = true;
    restartSpectrum();
    if (consumers.spectrum) consumers.spectrum(true);
    // The horizontal control moves along the spectrum in its own range and place.
    m_savedPosition = tb.position;
    m_savedRange = tb.positionRange;
    tb.positionRange = {0, m_spectrumPositionMaximum};
    // The place remembered from the last spectrum visit is clamped to the current maximum.
    tb.position = std::clamp(m_spectrumPosition, 0, m_spectrumPositionMaximum);
    tb.startIndex = startIndexFor(tb.position, 1.0);
    // Only one channel is analysed: channel 2 is switched off while channel 1 is on.
    m_savedChannelOn = {m_state.channel[0].on, m_state.channel[1].on};
    // Example: if both channels are on, channel 2 goes off; if only channel 2 is on, nothing
    // changes.
    if (m_state.channel[0].on && m_state.channel[1].on) setChannelOn(1, false);
    m_view->setCleanPending();
    m_view->putsataanko();
    // selectTimebase reruns AsetaAika in its spectrum branch, which updates the labels and markers
    // for the span.
    selectTimebase(tb.row);
    m_view->piirrot();
    releasePersist();
    emit modeChanged();
    emit timebaseChanged();
}

void ScopeController::SpeedButton22Click() {
    if (!m_state.spectrumOn) {
        releasePersist(); // "Oscilloscope" ends persistence in every case
        return;
    }
    TimebaseState& tb = m_state.timebase;
    m_view->poisto();
    // The saved points go back over the spectrum's display data.
    std::copy(m_savedDisplay.begin(), m_savedDisplay.end(), m_records.display.begin());
    m_state.spectrumOn = false;
    // This place is kept for the next fft1Click.
    m_spectrumPosition = tb.position;
    tb.positionRange = m_savedRange;
    tb.position = m_savedPosition;
    // spectrumOn is already cleared here, so restoring one channel does not flip the other.
    for (int ch = 0; ch < 2; ++ch)
        if (m_state.channel[ch].on != m_savedChannelOn[ch]) setChannelOn(ch, m_savedChannelOn[ch]);
    m_view->setCleanPending();
    m_view->putsataanko();
    selectTimebase(tb.row); // the time base again, with its position range
    m_view->piirrot();
    // The history control is re-enabled only when no acquisition runs.
    if (m_state.acq.idle && historyControl.enable) historyControl.enable();
    releasePersist();
    emit modeChanged();
    emit timebaseChanged();
}

void ScopeController::setSpectrumView(int zoom, int points, double densityCorrection) {
    m_state.spectrumDensityCorrection = densityCorrection;
    // Zoom is at least 1; points are clamped to 0..kChannelPoints.
    m_state.spectrumZoom = std::max(1, zoom);
    m_state.spectrumPoints = std::clamp(points, 0, kChannelPoints);
}

void ScopeController::showStoredFrame(const std::function<void(FrameRecords&)>& write,
                                      const QString& status) {
    m_view->poisto();
    for (ChannelState& ch : m_state.channel) ch.traceShift = 0;
    setStoredZeroLevels(std::nullopt); // a stored frame was captured with the live positions
    // The write callback fills the records directly; the frame then counts as shown and is
    // measured.
    write(m_records);
    m_state.acq.frameShown = true;
    setStatus(status);
    m_view->piirrot();
    if (consumers.measure) consumers.measure(true);
    // This mainly ends persistence. It moves the position only if it lies outside the current
    // range.
    setHorizontalPosition(m_state.timebase.position);
    emit frameDisplayed();
}

void ScopeController::redraw() {
    m_view->poisto();
    m_view->piirrot();
    m_view->updateMarkers(); // the frequency marker follows the spectrum's zoom and axis
}

void ScopeController::setSpectrumPositionMaximum(int maximum) {
    // Negative maxima become 0. Outside spectrum mode only the stored maximum changes, for
    // fft1Click to use.
    m_spectrumPositionMaximum = std::max(0, maximum);
    if (!m_state.spectrumOn) return;
    m_state.timebase.positionRange = {0, m_spectrumPositionMaximum};
    emit timebaseChanged();
}

void ScopeController::setLinearInterpolation(bool linear) {
    m_state.linearInterpolation = linear;
    m_view->redrawTraces();
    setStatus(linear ? QStringLiteral("Linear interpolation") : QStringLiteral("Sine interpolation"));
    emit timebaseChanged(); // "S/L" follows
}

void ScopeController::rebuildDemo() {
    if (m_demo) m_demo->rebuild();
}

// ---------------------------------------------------------------- trigger

void ScopeController::applyTriggerMode(bool on, bool keepRemembered) {
    TriggerState& t = m_state.trigger;
    t.on = on;
    if (!keepRemembered) t.rememberedOn = on;
    restartNoiseReject();
    m_commands.frontEnd.triggerMode = on ? trig::ModeOn : trig::ModeOff;
    asetus(QString(), 0);
    setStatus(on ? QStringLiteral("Trigger on") : QStringLiteral("Trigger off"));
    m_view->updateTriggerMarkers();
    t.secondsWithoutTrigger = 0;
    if (on)
        m_watchdog->start(kWatchdogMs);
    else
        m_watchdog->stop();
    emit triggerChanged();
}

void ScopeController::setTriggerOn(bool on) {
    if (!on && !m_state.trigger.offEnabled) return; // forced on at the equivalent-time steps
    applyTriggerMode(on, false);
}

void ScopeController::setTriggerSource(std::uint8_t source) {
    // Unknown sources and the current source are ignored.
    if (source != trig::SourceCh1 && source != trig::SourceCh2 && source != trig::SourceExt) return;
    if (source == m_state.trigger.source) return;
    m_view->putsataanko();
    m_state.trigger.source = source;
    m_commands.frontEnd.triggerSource = source;
    restartNoiseReject();
    m_view->updateTriggerMarkers();
    asetus(QString(), 0);
    // Setting the level again resends it and updates the level display for the new source channel.
    setTriggerLevel(m_state.trigger.level);
}

void ScopeController::setTriggerEdge(bool rising) {
    m_state.trigger.rising = rising;
    restartNoiseReject();
    m_commands.frontEnd.triggerEdge = rising ? trig::EdgeRising : trig::EdgeFalling;
    asetus(QString(), 0);
    emit triggerChanged();
}

void ScopeController::setTriggerLevel(int level) {
    // The level is clamped to 0..255, the range of the byte stored for the command.
    level = std::clamp(level, 0, 255);
    restartNoiseReject();
    m_view->putsataanko();
    m_state.trigger.level = level;
    m_view->updateTriggerMarkers();
    m_commands.frontEnd.triggerLevel = static_cast<std::uint8_t>(level);
    m_commands.Set500();
    emit triggerChanged();
}

// A negative trigger channel gives an empty text. Example: at 0.2 V/div, which is 200 mV, with
// zero position 128 and level 96, the result is 200 × 32 ÷ 32, shown as 200.00mV.
QString triggerLevelText(const ScopeState& s) {
    const int channel = triggerChannel(s.trigger);
    if (channel < 0) return {};
    const ChannelState& ch = s.channel[channel];
    const double volts = rangeTable()[ch.range].voltsPerDivision;
    const bool millivolts = volts < 0.5;
    const double perDivision = millivolts ? volts * 1000 : volts;
    // From the channel's zero level (a loaded frame's own while it is shown); the level of an
    // inverted channel 2 is not mirrored.
    const int position = s.zeroPositionValue(channel);
    // 32 sample levels make one division, as 256 levels span 8 divisions.
    const double level = perDivision * (position - s.trigger.level) / 32.0;
    return formatFixed(level, 2) + (millivolts ? QStringLiteral("mV") : QStringLiteral("V"));
}

void ScopeController::find() {
    TimebaseState& tb = m_state.timebase;
    const std::uint8_t key = m_commands.frontEnd.timebaseKey;
    const bool fastStep = key == kKey20us || key == kKey10us || timebaseTable()[tb.row].caption == "5us";
    // Spectrum mode goes to 0, and the 20 us, 10 us and 5us steps go to the range minimum. Every
    // other step goes to 24, clamped to the range by setHorizontalPosition.
    int target = 24;
    if (m_state.spectrumOn)
        target = 0;
    else if (fastStep)
        target = tb.positionRange.minimum;
    setHorizontalPosition(target);
}

void ScopeController::setNoiseReject(bool on) {
    m_state.trigger.noiseReject = on;
    restartNoiseReject();
    emit triggerChanged();
}

} // namespace tarvik
