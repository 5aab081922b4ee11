/*
 * Runs the analyzer sweep as a chain of continuations. Each step stores what follows in m_next and
 * waits in a Step state (Settle, Capture, Paused) until a timer, the oscilloscope's Single
 * callback or "Pause" resumes it through std::exchange, which clears m_next before the call so a
 * late duplicate event finds nothing. start prepares the scope and the generator. beginPoint then
 * sets the frequency, measureAc or measureDc gathers readings, autorange may repeat the point,
 * finishPoint emits the SweepPoint and nextPoint advances the multiplier. A running sweep ends
 * only through end, which stops the timers, cancels a pending capture and restores channel 1's
 * range.
 */
#include "analyzer/AnalyzerSweep.h"

#include "analyzer/Levels.h"
#include "generator/GeneratorController.h"
#include "scope/ScopeController.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace tarvik {

namespace {

// Shown while parked: the first before autoranging an accepted reading, the second after the point
// was listed.
const QString kPausedBeforeRange = QStringLiteral("        Click \"Pause\" to continue.");
const QString kPausedAfterPoint = QStringLiteral("     Click Pause to continue.");
const QString kChangingScale = QStringLiteral("Changing Voltage Scale...");
const QString kBelow = QStringLiteral("Trace is below the display area!");
const QString kAbove = QStringLiteral("Trace is above the display area!");
const QString kUpwards = QStringLiteral("Adjust oscilloscope trace Y position upwards!");
const QString kDownwards = QStringLiteral("Adjust oscilloscope trace Y position downwards!");
const QString kCh2Silent = QStringLiteral("CH2 has no signal!");

constexpr int kDcRange = 3; // "5Hz": the generator range of the DC point
constexpr double kDcValue = 1;

// Used by normalized to bring both channels to volts before dividing.
bool readsMillivolts(int range) {
    return channelScale(range).millivolts;
}

} // namespace

// Each channel is scaled by its own current range, so the levels come in that range's unit.
ChannelLevels RecordMeter::levels(int channel) {
    return channelLevels(channelRecord(m_scope.records().display, channel),
                         channelScale(m_scope.state().channel[channel].range));
}

// Both channels come from the same display record, so their timing matches.
double RecordMeter::phase() {
    const auto& record = m_scope.records().display;
    return m_phase.calculate_phase(channelRecord(record, 0), channelRecord(record, 1));
}

AnalyzerSweep::AnalyzerSweep(Clock& clock, ScopeController& scope, GeneratorController& generator,
                             SweepMeter& meter, QObject* parent)
    : QObject(parent), m_clock(clock), m_scope(scope), m_generator(generator), m_meter(meter) {
    m_settleTimer = m_clock.createTimer();
    m_settleTimer->setSingleShot(true);
    m_settleTimer->onTimeout = [this] {
        // A timeout after end or outside a settle is ignored; exchange empties m_next before the
        // continuation runs, so the continuation may store a new one.
        if (m_step != Step::Settle) return;
        m_step = Step::Busy;
        std::exchange(m_next, nullptr)();
    };
    m_waitTimer = m_clock.createTimer();
    m_waitTimer->setSingleShot(true);
    // Only a flag: readAc keeps capturing until it is set.
    m_waitTimer->onTimeout = [this] { m_waitElapsed = true; };
    m_tickTimer = m_clock.createTimer();
    m_tickTimer->setSingleShot(true);
    // In "No_scope" mode the tick stands for a frame that arrived.
    m_tickTimer->onTimeout = [this] { captured(true); };
    // Every upload during a sweep is followed by its settle.
    connect(&m_generator, &GeneratorController::uploadFinished, this, [this] {
        // Uploads outside a sweep are not counted; generatorThen zeroes m_pendingUploads before
        // its action, so the settle scales with the count: two uploads give 1400 ms.
        if (!m_running) return;
        ++m_pendingUploads;
        ++m_uploads;
    });
}

AnalyzerSweep::~AnalyzerSweep() = default;

int AnalyzerSweep::ch1Range() const {
    return m_scope.state().channel[0].range;
}

void AnalyzerSweep::setStatus(const QString& text) {
    emit statusChanged(text);
}

// ---- start, stop, pause ----

void AnalyzerSweep::start(const SweepSettings& settings, const PlotGeometry& geometry) {
    // A second "Start" while running is ignored.
    if (m_running) return;
    // Only a pointer is kept: the settings must outlive the sweep, and edits during it are seen at
    // later steps.
    m_settings = &settings;
    m_geometry = geometry;
    m_generator.analyzerSweepRunning = true; // the generator's panel takes no input
    if (!settings.allowAveraging) m_scope.setAveraging(0);
    m_scope.stopAcquisition();

    m_running = true;
    m_uploads = m_readings = 0;
    // Taken once, so toggling automatic voltage mid-sweep changes neither the autoranging nor the
    // restore in end.
    m_autoAtStart = settings.autoVoltage;
    m_startRange = ch1Range();
    const VoltageRange& range = voltageRange(m_startRange);
    m_sweepMillivolts = range.millivolts;
    // The fixed plot scale while autoranging: the start range's full scale with the probe factor,
    // in the sweep's unit.
    m_fullScale0 = range.fullScale * kProbeFactor;
    m_scope.setEtsNoticeHeld(true);
    setStatus({});
    m_paused = false;
    emit pausedChanged(false);
    // Without a wait time, readAc is never held by the wait gate.
    m_waitElapsed = true;

    if (m_scope.state().spectrumOn) m_scope.SpeedButton22Click();
    if (!settings.allowAveraging) m_scope.setTriggerOn(false);
    m_scope.setChannelOn(0, true);
    m_reading = m_previous = 0;
    m_firstPoint = true;
    m_o = 0;
    // The multiplier begins at the DC point only when the settings ask for it first.
    m_t = settings.dcFirst() ? Multiplier::dc() : Multiplier::first();
    emit started(m_sweepMillivolts);
    // beginPoint runs after the sine's settle, or at once if selecting it caused no upload.
    generatorThen([this] { m_generator.selectKind(WaveKind::Sine); }, [this] { beginPoint(); });
}

void AnalyzerSweep::stop() {
    // When idle, "Stop" only releases "Pause" and clears the status; finished is not emitted.
    if (!m_running) {
        m_paused = false;
        emit pausedChanged(false);
        setStatus({});
        return;
    }
    end();
}

void AnalyzerSweep::setPaused(bool down) {
    // Pause holds only while running; releasing it resumes a parked continuation once.
    m_paused = down && m_running;
    emit pausedChanged(m_paused);
    if (!m_paused && m_step == Step::Paused) {
        m_step = Step::Busy;
        std::exchange(m_next, nullptr)();
    }
}

void AnalyzerSweep::pauseThen(const QString& text, Next next) {
    setStatus(text);
    m_step = Step::Paused;
    m_next = std::move(next);
}

void AnalyzerSweep::end() {
    m_settleTimer->stop();
    m_waitTimer->stop();
    m_tickTimer->stop();
    m_step = Step::Idle;
    m_next = nullptr;
    m_running = false;
    // The flag is cleared first, so the Single callback, if it still arrives, returns early.
    if (m_capturePending) { // cancelled: its end is of no interest any more
        m_capturePending = false;
        m_scope.stopAcquisition();
    }
    setStatus({});
    m_paused = false;
    emit pausedChanged(false);
    // The start range is restored only when the sweep autoranged.
    if (m_autoAtStart) m_scope.selectRange(0, m_startRange);
    m_generator.analyzerSweepRunning = false;
    m_scope.setEtsNoticeHeld(false);
    emit finished();
}

// ---- waits ----

void AnalyzerSweep::generatorThen(const Next& action, Next next) {
    // If the action ended the sweep, next is dropped. With no upload, next runs synchronously
    // inside this call.
    m_pendingUploads = 0;
    action();
    if (!m_running) return;
    if (m_pendingUploads > 0) {
        m_step = Step::Settle;
        m_next = std::move(next);
        m_settleTimer->start(kSettleMs * m_pendingUploads);
        return;
    }
    next();
}

void AnalyzerSweep::capture(Next afterFrame) {
    m_step = Step::Capture;
    m_next = std::move(afterFrame);
    // Counts every attempt, including one that ends the sweep below.
    ++m_readings;
    if (!noScope && !m_scope.demoMode() && !m_scope.commands().link().deviceOpened()) {
        end(); // the instrument went away: no capture could end
        return;
    }
    if (noScope) {
        m_tickTimer->start(kNoScopeMs);
        return;
    }
    m_capturePending = true;
    // The callback checks m_capturePending, so a capture cancelled by end is ignored.
    m_scope.SingleClick([this](bool frame) {
        if (!m_capturePending) return;
        m_capturePending = false;
        captured(frame);
    });
}

void AnalyzerSweep::captured(bool frame) {
    // Stale frames arriving outside a Capture step are dropped.
    if (!m_running || m_step != Step::Capture) return;
    if (!frame) { // the instrument was lost, or the acquisition taken over
        end();
        return;
    }
    m_step = Step::Busy;
    std::exchange(m_next, nullptr)();
}

// ---- one frequency ----

void AnalyzerSweep::beginPoint() {
    const SweepSettings& s = *m_settings;
    m_dc = m_t.isDc();
    const double f = m_t.hertz(s);
    setStatus(QStringLiteral("Running ") + frequencyText(f) + QStringLiteral("Hz"));
    if (m_dc) {
        // The DC point uses a fixed 100ms timebase.
        m_scope.selectTimebase(QStringLiteral("100ms"));
        generatorThen([this] { m_generator.analyzerFrequency(kDcValue, kDcRange); }, [this] { measureDc(); });
        return;
    }
    auto setFrequency = [this, f] {
        // rangeSwitch is given the current index; when it reports a switch, the index and timebase
        // follow it. Otherwise generator range 0 is passed and only followTimeDiv may adjust the
        // timebase.
        const std::optional<RangeSwitch> range = rangeSwitch(f, m_o);
        if (range) {
            m_o = range->o;
            m_scope.selectTimebase(QString::fromLatin1(range->timeDiv));
            if (range->generatorRange == 7) m_scope.setTriggerSource(0); // "Ch2" with "50k"
        }
        const QString now = QString::fromLatin1(timebaseTable()[m_scope.state().timebase.row].caption);
        if (const QString next = followTimeDiv(f, now); next != now) m_scope.selectTimebase(next);
        const int generatorRange = range ? range->generatorRange : 0;
        generatorThen(
            [this, f, generatorRange] { m_generator.analyzerFrequency(generatorValue(f), generatorRange); },
            [this] { measureAc(); });
    };
    // After the DC point the generator still plays "-DC": the sine comes back first.
    if (!m_generator.state().isDown(WaveKind::Sine))
        generatorThen([this] { m_generator.selectKind(WaveKind::Sine); }, setFrequency);
    else
        setFrequency();
}

void AnalyzerSweep::measureAc() {
    m_count = 0;
    // Readings continue during the wait, but none is accepted until the timer sets m_waitElapsed.
    if (const int wait = m_settings->waitSeconds(); wait > 0) {
        m_waitElapsed = false;
        m_waitTimer->start(wait * 1000);
    }
    takeReading();
}

void AnalyzerSweep::takeReading() {
    capture([this] { readAc(); });
}

double AnalyzerSweep::normalized(double ch1, double ch2) {
    // The ratio is taken in volts and expressed in channel 1's unit.
    const bool ch1Millivolts = readsMillivolts(ch1Range());
    const double ch1Volts = ch1Millivolts ? ch1 / 1000 : ch1;
    const double ch2Volts = readsMillivolts(m_scope.state().channel[1].range) ? ch2 / 1000 : ch2;
    const double amplitude = m_generator.state().amplitude;
    // Example: amplitude 2, ch1 0.5 V, ch2 1 V give 2/2/1.4142*0.5/1 = 0.354. With channel 1 in
    // millivolts the result is 354.
    const double ratio = amplitude / 2 / std::numbers::sqrt2 * ch1Volts / ch2Volts;
    // A zero, negative or non-finite result marks channel 2 silent and yields 0.
    m_ch2Silent = !(ch2Volts > 0) || !std::isfinite(ratio);
    if (m_ch2Silent) return 0;
    return ch1Millivolts ? ratio * 1000 : ratio;
}

void AnalyzerSweep::readAc() {
    const SweepSettings& s = *m_settings;
    // On a point's first reading this holds the previous point's reading, so steadiness is first
    // judged against it.
    m_previous = m_reading;
    m_ch2Silent = false;
    if (noScope) {
        m_reading = 2.0;
        m_meanCode = 128;
    } else {
        const ChannelLevels ch1 = m_meter.levels(0);
        m_meanCode = ch1.meanCode;
        m_reading = s.normalize ? normalized(ch1.acRms, m_meter.levels(1).acRms) : ch1.acRms;
    }
    ++m_count;
    const double change = m_previous > 0 ? std::fabs(m_reading) / std::fabs(m_previous) : 0;
    // Steady means within 5% of the previous reading: 1.00 then 1.08 gives 1.08, so another
    // reading is taken.
    const bool steady = m_previous > 0 && change > 0.95 && change < 1.05;
    // Unsteady re-reads happen only above multiplier 1 and with a step fraction other than 1, up
    // to 20 readings.
    if (m_t.value() > 1 && !steady && m_count <= kUnsteadyReadings && s.stepFraction() != 1) {
        takeReading();
        return;
    }
    // Second gate: the wait has elapsed, and the mean code lies strictly between 64 and 192 or
    // more than 30 readings were taken. m_count is shared with the first gate.
    if (!m_waitElapsed || !((m_meanCode > 64 && m_meanCode < 192) || m_count > kLevelReadings)) {
        takeReading();
        return;
    }
    accepted();
}

void AnalyzerSweep::measureDc() {
    m_count = 0;
    // The reading comes from the difference between the "+DC" and "-DC" mean levels.
    dcPolarity(true, [this] {
        dcPolarity(false, [this] {
            m_previous = m_reading;
            m_ch2Silent = false;
            if (noScope) {
                m_reading = 2.0;
                m_meanCode = 128;
            } else {
                const double ch1 = std::fabs(m_dcPlus[0].meanLevel - m_dcMinus[0].meanLevel);
                const double ch2 = std::fabs(m_dcPlus[1].meanLevel - m_dcMinus[1].meanLevel);
                m_meanCode = m_dcMinus[0].meanCode;
                // Without normalising, +0.5 and -0.5 give 1.0/2/1.4142 = 0.354.
                m_reading = m_settings->normalize ? normalized(ch1, ch2) : ch1 / 2 / std::numbers::sqrt2;
            }
            m_count = 1;
            accepted();
        });
    });
}

void AnalyzerSweep::dcPolarity(bool positive, Next next) {
    m_dcPositive = positive;
    // Kept apart from m_next, which each capture overwrites.
    m_dcAfter = std::move(next);
    generatorThen([this] { m_generator.selectKind(WaveKind::DC, m_dcPositive); },
                  [this] {
                      m_dcCaptures = 0;
                      dcCapture();
                  });
}

void AnalyzerSweep::dcCapture() {
    // With "No_scope" no capture is made, and the stored levels are not updated.
    if (noScope) {
        dcRead();
        return;
    }
    capture([this] {
        // Levels are read only after the third capture of a polarity.
        if (++m_dcCaptures < kDcCaptures)
            dcCapture();
        else
            dcRead();
    });
}

void AnalyzerSweep::dcRead() {
    ChannelLevels* levels = m_dcPositive ? m_dcPlus : m_dcMinus;
    if (!noScope) {
        levels[0] = m_meter.levels(0);
        // Channel 2 is read only for normalising; otherwise it is zeroed.
        levels[1] = m_settings->normalize ? m_meter.levels(1) : ChannelLevels{};
    }
    std::exchange(m_dcAfter, nullptr)();
}

void AnalyzerSweep::accepted() {
    if (m_paused) {
        pauseThen(kPausedBeforeRange, [this] { autorange(); });
        return;
    }
    autorange();
}

void AnalyzerSweep::autorange() {
    if (m_autoAtStart) {
        const int range = ch1Range();
        const double fullScale = voltageRange(range).fullScale * kProbeFactor;
        int to = range;
        // Example: full scale 2 V and reading 0.15 V are below 0.2 V, so the index rises. A
        // reading of 1.5 V or more lowers it. Either way the same frequency is measured again.
        if (m_reading < 0.1 * fullScale && range < kVoltageRanges - 1)
            to = range + 1; // more sensitive
        else if (m_reading >= 0.75 * fullScale && range > 0)
            to = range - 1;
        if (to != range) {
            m_scope.selectRange(0, to);
            setStatus(kChangingScale);
            m_dc ? measureDc() : measureAc(); // the same frequency again
            return;
        }
    }
    finishPoint();
}

void AnalyzerSweep::finishPoint() {
    const SweepSettings& s = *m_settings;
    const PlotGeometry& g = m_geometry;
    const int range = ch1Range();
    const VoltageRange& r = voltageRange(range);
    // Listed and plotted in the sweep's unit; dBV from the reading in the range's own unit.
    const double shown = toSweepUnit(m_reading, r.millivolts, m_sweepMillivolts);
    // While autoranging, the start scale stays fixed, so points plotted on different ranges share
    // one vertical scale.
    const double fullScale = m_autoAtStart
                                 ? m_fullScale0
                                 : toSweepUnit(r.fullScale * kProbeFactor, r.millivolts, m_sweepMillivolts);
    SweepPoint p;
    p.dc = m_dc;
    p.t = m_t.value();
    p.hertz = m_dc ? 0 : m_t.hertz(s);
    p.first = std::exchange(m_firstPoint, false);
    p.drawn = !(m_dc && s.logScale); // log10(0): a DC point has no place on a logarithmic axis
    // A point that is not drawn sits at the left margin.
    p.x = p.drawn ? plotX(p.t, double(s.span), s.logScale, g) : g.m();
    p.yLevel = levelY(shown, fullScale, s.vertical, g);
    double phase = 0;
    p.hasPhase = s.phasePlot;
    // Phase is read only with the phase plot on, not for DC and not without a scope; otherwise 0
    // is plotted.
    if (p.hasPhase && !m_dc && !noScope) phase = m_meter.phase();
    p.yPhase = phaseY(phase, g);
    p.line = (m_dc ? QStringLiteral("  0") : frequencyText(p.hertz)) + QLatin1Char('\t') +
             readingText(shown) + QLatin1Char('\t') + dBVText(m_reading, range);
    if (p.hasPhase) p.line += QLatin1Char('\t') + phaseText(phase);
    m_lastX = p.x;
    emit pointMeasured(p);

    QString status;
    if (p.yLevel > g.m() + g.h())
        status = kBelow;
    else if (p.yLevel < g.m())
        status = kAbove;
    // Later checks override earlier ones: a silent channel 2 beats the mean-code warnings, which
    // beat the above/below ones.
    if (m_meanCode <= 50)
        status = kUpwards;
    else if (m_meanCode >= 205)
        status = kDownwards;
    if (m_ch2Silent) status = kCh2Silent;
    if (!status.isEmpty()) setStatus(status);
    if (m_paused) {
        pauseThen(kPausedAfterPoint, [this] { nextPoint(); });
        return;
    }
    nextPoint();
}

void AnalyzerSweep::nextPoint() {
    // The right edge is judged on the point just drawn, before the multiplier advances.
    const bool rightEdge = m_lastX >= m_geometry.m() + m_geometry.w();
    m_t.next(*m_settings);
    if (rightEdge || m_t.aboveMegahertz(*m_settings)) {
        end();
        return;
    }
    beginPoint();
}

} // namespace tarvik
