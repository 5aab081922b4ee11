// The recorder's controls: time base, channels, annotation, and entering and leaving.

#include "recorder/RecorderController.h"

#include <algorithm>

namespace tarvik {

RecorderController::RecorderController(Clock& clock, Prompts& prompts, ScopeController& scope,
                                       QObject* parent)
    : QObject(parent), m_clock(clock), m_prompts(prompts), m_scope(scope), m_commands(scope.commands()),
      m_timer(clock), m_indexTimer(clock.createTimer()) {
    // Every slot starts blank, so the store holds no sample before a first recording.
    m_store.fill(recorder::kBlank);
    m_timer.setResolution(1);
    // m_timer drives the sampling ticks; m_indexTimer is single-shot, so indexStep runs once per
    // start of that timer.
    m_timer.OnTimer = [this] { FastTimer1Timer(); };
    m_indexTimer->setSingleShot(true);
    m_indexTimer->onTimeout = [this] { indexStep(); };
    // The default row sets the timebase fields and the tick interval before any recording.
    selectTimebase(kRecorderDefaultRow);
    // The oscilloscope's position controls and the recorder's are one pair: a move of either
    // moves the other.
    connect(&m_scope, &ScopeController::channelChanged, this, [this](int ch) {
        // m_mirroring is true while setPosition forwards its own move to the oscilloscope, so that
        // echo is not taken as a second move.
        if (m_mirroring) return;
        const int position = m_scope.state().channel[ch].position;
        // A position equal to the recorder's own is ignored.
        if (position == m_state.channel[ch].position) return;
        positionMoved(ch, position);
        positionApplied(ch);
    });
}

RecorderController::~RecorderController() {
    // The timer is switched off so no further tick calls into this controller.
    m_timer.setEnabled(false);
}

std::optional<int> RecorderController::zeroLevel(int channel) const {
    // In demo mode the zero level follows the position directly: position -10 gives 2 * -10 + 128
    // = 108.
    if (demoMode()) return 2 * m_state.channel[channel].position + 128;
    return positionValueFor(m_scope.state().calibration.channel[channel], m_commands.dacValue(channel));
}

// ---------------------------------------------------------------- time base

void RecorderController::selectTimebase(int row) {
    // Invalid rows and any change during a recording are refused, so one record keeps one
    // timebase.
    if (row < 0 || row >= kRecorderTimebaseRows || recording()) return;
    const RecorderTimebaseRow& r = recorderTimebaseTable()[row];
    m_state.timebaseRow = row;
    m_state.rateLabel = QString::fromLatin1(r.rateLabel.data(), static_cast<qsizetype>(r.rateLabel.size()));
    m_state.timeCode = r.timeCode;
    m_timer.setInterval(r.intervalMs);
    m_state.stepBase = r.stepBase;
    AsetaAika(QString::fromLatin1(r.label.data(), static_cast<qsizetype>(r.label.size())));
}

void RecorderController::AsetaAika(const QString& label) {
    m_view->putsataanko();
    m_view->poisto();
    // displayStep scales stepBase by the selected timeCode over the one the record was taken at:
    // timeCode 1000 over recordTimeCode 500 doubles the step.
    m_state.displayStep = double(m_state.timeCode) / m_state.recordTimeCode * m_state.stepBase;
    m_state.timeDivLabel = label;
    // Only a stopped display shows the new label at once.
    if (m_state.stopped) m_state.shownTimeDiv = label;
    m_view->tekstit();
    m_view->kursoriaika();
    m_view->piirrot();
    if (demoMode()) {
        // A timeCode without a demo step keeps the previous demoStep.
        if (const auto step = demoStepForTimeCode(m_state.timeCode)) m_state.demoStep = *step;
        tee_demo();
    }
    emit controlsChanged();
}

// ---------------------------------------------------------------- channels

void RecorderController::asetus(const QString& label, int channelNumber) {
    m_view->putsataanko();
    if (channelNumber == 1 || channelNumber == 2) {
        RecorderChannel& ch = m_state.channel[channelNumber - 1];
        ch.caption = label;
        // AC coupling adds a '~' to the label; caption keeps the plain text, which setCoupling
        // passes back here.
        ch.label = ch.acFlag ? label + QLatin1Char('~') : label;
        m_view->tekstit();
    }
    if (m_active) m_commands.Set_DACs(); // the front end is the oscilloscope's until the recorder is entered
    if (demoMode()) tee_demo();
}

void RecorderController::selectRange(int channel, int rangeIndex) {
    // An invalid channel or range index changes nothing.
    if (channel < 0 || channel > 1 || rangeIndex < 0 || rangeIndex >= kRanges) return;
    const RangeRow& row = rangeTable()[rangeIndex];
    m_state.channel[channel].range = rangeIndex;
    if (m_active) m_commands.frontEnd.rangeKey[channel] = row.key;
    asetus(QString::fromLatin1(row.caption.data(), static_cast<qsizetype>(row.caption.size())), channel + 1);
    m_view->kursorivoltit();
    emit controlsChanged();
}

void RecorderController::setCoupling(int channel, Coupling coupling) {
    if (channel < 0 || channel > 1) return;
    RecorderChannel& ch = m_state.channel[channel];
    ch.coupling = coupling;
    // GND leaves acFlag as it was, so the front end keeps its AC or DC setting; only AC or DC sets
    // acFlag.
    if (coupling == Coupling::GND) {
        ch.notGround = false; // the relay keeps its coupling
    } else {
        ch.acFlag = coupling == Coupling::AC;
        ch.notGround = true;
    }
    if (m_active) {
        m_commands.frontEnd.acFlag[channel] = ch.acFlag ? 1 : 0;
        m_commands.Set500();
    }
    asetus(ch.caption, channel + 1);
    emit controlsChanged();
}

void RecorderController::setPosition(int channel, int position) {
    if (channel < 0 || channel > 1) return;
    // Positions are held to -128..127: 200 becomes 127.
    position = std::clamp(position, -128, 127);
    positionMoved(channel, position);
    m_mirroring = true;
    m_scope.setPosition(channel, position); // the oscilloscope's control follows and sends the DACs
    m_mirroring = false;
    positionApplied(channel);
}

void RecorderController::positionMoved(int channel, int position) {
    RecorderChannel& ch = m_state.channel[channel];
    // On a stopped record the old trace is erased and the move goes into displayShift, so the
    // record is drawn against the new position: moving from 10 to 4 adds 6.
    if (m_state.stopped && m_state.recordPresent) {
        m_view->poisto();
        ch.displayShift += ch.position - position;
    }
    ch.position = position;
    m_view->putsataanko();
}

void RecorderController::positionApplied(int /*channel*/) {
    if (demoMode()) tee_demo();
    m_view->piirrot();
    m_view->y_viivat();
    m_view->kursorivoltit();
    emit controlsChanged();
}

void RecorderController::setChannelOn(int channel, bool on) {
    if (channel < 0 || channel > 1 || m_state.channel[channel].on == on) return;
    m_view->putsataanko();
    m_view->poisto();
    m_state.channel[channel].on = on;
    m_view->piirrot();
    m_view->tekstit();
    m_view->y_viivat();
    if (m_active) m_commands.Set500();
    m_view->kursorivoltit();
    emit controlsChanged();
}

void RecorderController::setScrollOffset(int offset) {
    // Offsets are held to 0..kScreenSamples.
    offset = std::clamp(offset, 0, recorder::kScreenSamples);
    m_view->putsataanko();
    m_view->poisto();
    m_state.scrollOffset = offset;
    m_view->piirrot();
    m_view->kursoriaika();
    emit controlsChanged();
}

// ---------------------------------------------------------------- annotation

void RecorderController::setAnnotation(const RecorderAnnotation& annotation, bool redraw) {
    m_state.annotation = annotation;
    emit annotationChanged();
    if (redraw) {
        m_view->setCleanPending();
        m_view->putsataanko();
        m_view->piirrot();
    }
    emit statusChanged();
}

bool RecorderController::placeAnnotation(QPoint position) {
    // Placing is allowed only on a stopped display; false tells the caller nothing moved.
    if (!m_state.stopped) return false;
    m_state.annotation.x = position.x();
    m_state.annotation.y = position.y();
    // A hidden annotation only takes the new coordinates; the screen is redrawn only while it is
    // shown.
    if (m_state.annotation.shown) {
        m_view->setCleanPending();
        m_view->putsataanko();
        m_view->piirrot();
    }
    emit annotationChanged();
    emit statusChanged();
    return true;
}

// ---------------------------------------------------------------- entering and leaving

void RecorderController::enter() {
    if (m_active) return;
    // The oscilloscope's hand-over state is kept so leave can give it back.
    m_handOver = m_scope.handOver();
    m_active = true;
    // Both stored positions go through setPosition once, which also moves the oscilloscope's
    // controls to match.
    if (m_reapplyPositions) {
        m_reapplyPositions = false;
        setPosition(0, m_state.channel[0].position);
        setPosition(1, m_state.channel[1].position);
        m_view->setCleanPending();
        m_view->putsataanko();
    }
    // The recorder's pressed controls reach the instrument.
    for (int ch = 0; ch < 2; ++ch) {
        // With m_active now set, selectRange and setCoupling write the stored range key and AC
        // flag into the front end, which they skip while not entered.
        selectRange(ch, m_state.channel[ch].range);
        setCoupling(ch, m_state.channel[ch].coupling);
    }
    // The demo tables are built on the first entry in demo mode; later entries only rebuild the
    // waves.
    if (demoMode() && !m_demoBuilt) tee_demo_taulut();
    if (demoMode()) tee_demo();
    m_commands.Set500();
    m_view->setCleanPending();
    m_view->putsataanko();
    m_view->piirrot();
    emit statusChanged();
}

void RecorderController::leave(bool spectrum) {
    if (!m_active) return;
    // Any recording is stopped and indexing cancelled before the front end is handed back.
    stopRecording();
    m_active = false;
    m_scope.takeBack(m_handOver);
    if (spectrum)
        m_scope.fft1Click();
    else
        m_scope.SpeedButton22Click();
    m_commands.Set500();
    emit statusChanged();
}

void RecorderController::holdRemoteControl(ScopeRemoteControl& service) {
    // The first lambda reads m_active on each call, so the claim follows entering and leaving; the
    // second picks the codes concerned: both channel positions and ShowWindow.
    service.addExclusiveActivity([this] { return m_active; },
                                 [](int code) {
                                     return code == remote::Ch1Position || code == remote::Ch2Position ||
                                            code == remote::ShowWindow;
                                 });
}

} // namespace tarvik
