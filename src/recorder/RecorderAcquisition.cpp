// Run and Single: the start of a recording, one tick per sample, the end; and the demo source.

#include "recorder/RecorderController.h"

#include "base/Numbers.h"
#include "recorder/TessalyFile.h"

#include <QDateTime>
#include <QFileInfo>
#include <algorithm>

namespace tarvik {

using namespace recorder;

// ---------------------------------------------------------------- Run and Single

void RecorderController::SpeedButtonRunClick(bool down) {
    // Each press or release clears the channels' displayShift, so a new or stopped record is drawn
    // without the offset gathered by position moves on an earlier stopped record.
    for (RecorderChannel& ch : m_state.channel) ch.displayShift = 0;
    if (down) {
        // A press is ignored unless the recorder is entered, idle, not loading a file and not
        // indexing one.
        if (!m_active || recording() || m_state.loading || m_indexing) return;
        m_scope.stopAcquisition();
        aloitus();
    } else {
        // Releasing Run ends only a Run recording; a Single one ends through its own button or
        // after one screen of samples.
        if (!recording() || m_state.single) return;
        lopetus();
        m_state.recordPresent = true;
    }
}

void RecorderController::SpeedButtonSingleClick(bool down) {
    for (RecorderChannel& ch : m_state.channel) ch.displayShift = 0;
    if (down) {
        if (!m_active || recording() || m_state.loading || m_indexing) return;
        m_scope.stopAcquisition();
        // FastTimer1Timer checks single on every sample and ends the recording after one screen.
        m_state.single = true;
        aloitus();
    } else {
        if (!recording() || !m_state.single) return;
        lopetus();
        m_state.recordPresent = true;
    }
}

void RecorderController::stopRecording() {
    // Indexing is cancelled even when no recording runs.
    cancelIndexing();
    if (!recording()) return;
    for (RecorderChannel& ch : m_state.channel) ch.displayShift = 0;
    lopetus();
    m_state.recordPresent = true;
}

void RecorderController::stampStart() {
    m_state.start = tessaly::stampOf(wallClock(), QLocale());
}

void RecorderController::aloitus() {
    // With stopped false, FastTimer1Timer does not switch the timer off on its first tick.
    m_state.stopped = false;
    m_view->setCleanPending();
    m_view->putsataanko();
    setPosition(0, m_state.channel[0].position);
    setPosition(1, m_state.channel[1].position);
    // Free run at timebase code 17, sent with the settings.
    FrontEndState& fe = m_commands.frontEnd;
    // The front end fields change only while the recorder is entered; the timebase key set here is
    // replaced by 153 before the second asetus.
    if (m_active) {
        fe.triggerMode = trig::ModeOff;
        fe.timebaseKey = 0;
    }
    asetus(QString(), 0);
    m_demoPosition = 0;
    // While a file is loading, the start labels and stamp are left as they are; only a live
    // recording takes them from the current controls and the wall clock.
    if (!m_state.loading) {
        m_state.startTimeDiv = m_state.timeDivLabel;
        m_state.startCh1 = m_state.channel[0].label;
        m_state.startCh2 = m_state.channel[1].label;
        stampStart();
    }
    m_state.status = QStringLiteral("Recording");
    emit recordingChanged(true);
    m_state.sampleIndex = 0;
    m_lastColumn = 0;
    if (m_active) fe.timebaseKey = 153; // timebase code 18: the instrument's recorder sampling
    asetus(QString(), 0);
    if (m_state.timeCode == 500) m_state.shownTimeDiv = QStringLiteral("1s"); // the whole record shows
    m_view->tekstit();
    m_view->poisto();
    m_view->paintbox_1();
    // A loaded file stops here: the caption names it, and neither demo sampling nor the instrument
    // stream starts.
    if (m_state.loading) {
        m_state.caption = QStringLiteral("Transient Recorder - ") + fileName(m_pagePath);
        emit statusChanged();
        return;
    }
    m_state.caption = QStringLiteral("Transient Recorder");
    m_state.previousEnabled = m_state.nextEnabled = false;
    m_state.nextPageFirst = 2000;
    m_view->kursoriaika();
    // The AutoSave header enters the buffer ahead of any sample line, carrying the start stamp
    // just taken.
    if (m_state.autosave) {
        m_autosave.write(
            tessaly::header(tessaly::Kind::AutoSave,
                            {m_state.start, {}, m_state.startTimeDiv, m_state.startCh1, m_state.startCh2}));
        m_view->autosaveTexts();
    }
    emit statusChanged();
    // Demo mode samples at once; the instrument path checks the link and first discards reports.
    if (demoMode()) {
        startSampling();
        return;
    }
    if (!m_commands.link().canSend()) { // the instrument was lost and not opened again
        lopetus();
        m_prompts.noHardwareResponse();
        return;
    }
    // After these commands, kDiscardReports reports are read and thrown away by discardTick before
    // sampling starts.
    m_commands.Reset_500(0, 0); // stop, then stream
    m_commands.Reset_500(2, 0);
    m_phase = Phase::Discarding;
    m_discardLeft = kDiscardReports;
    // m_lastReportMs starts the silence count that discardTick compares with kMinSilenceMs.
    m_lastReportMs = m_clock.nowMs();
    m_timer.setInterval(kDiscardTickMs);
    m_timer.setEnabled(true);
}

void RecorderController::startSampling() {
    m_phase = Phase::Sampling;
    m_lastReportMs = m_clock.nowMs();
    // The tick interval comes from the selected timebase row, replacing the discard interval.
    m_timer.setInterval(recorderTimebaseTable()[m_state.timebaseRow].intervalMs);
    m_timer.setEnabled(true);
}

void RecorderController::discardTick() {
    Payload report{};
    // Reads with a zero timeout drain the reports already waiting, up to the count still to
    // discard; a timeout ends this tick's draining.
    while (m_discardLeft > 0) {
        const IoStatus status = m_commands.link().USBRead(report, 0);
        if (status == IoStatus::Error) {
            endOnLoss(QString(), false);
            return;
        }
        if (status == IoStatus::Timeout) break;
        m_lastReportMs = m_clock.nowMs();
        --m_discardLeft;
    }
    // Discarding ends when the count reaches zero, or as a lost instrument after more than
    // kMinSilenceMs without any report.
    if (m_discardLeft == 0) {
        startSampling();
    } else if (m_clock.nowMs() - m_lastReportMs > kMinSilenceMs) {
        endOnLoss(QStringLiteral("the instrument sent no samples"), true);
    }
}

// ---------------------------------------------------------------- one tick

void RecorderController::storeSample(int ch1Screen, int ch2Screen) {
    // The store holds screen values; the AutoSave line turns them back with 255 minus the value.
    m_store[recorder::kCh1Base + m_state.sampleIndex] = ch1Screen;
    m_store[recorder::kCh2Base + m_state.sampleIndex] = ch2Screen;
}

bool RecorderController::LueData() {
    Payload report{};
    const IoStatus status = m_commands.link().USBRead(report, kReadTimeoutMs);
    if (status == IoStatus::Error) {
        endOnLoss(QString(), false); // the link has closed the device and says so
        return false;
    }
    if (status == IoStatus::Timeout) {
        const int interval = recorderTimebaseTable()[m_state.timebaseRow].intervalMs;
        // The allowed silence is the larger of kMinSilenceMs and two sample intervals, so a slow
        // timebase does not end the recording between two normal reports.
        if (m_clock.nowMs() - m_lastReportMs > std::max(kMinSilenceMs, 2 * interval))
            endOnLoss(QStringLiteral("the instrument stopped sending samples"), true);
        return false;
    }
    m_lastReportMs = m_clock.nowMs();
    // Both channel bytes are inverted: an instrument value of 0 is stored as 255.
    storeSample(255 - report[16], 255 - report[15]); // byte 16 is CH1, byte 15 CH2
    return true;
}

void RecorderController::LueDemo() {
    while (m_demoPosition >= 2 * kDemoEntries) m_demoPosition -= 2 * kDemoEntries;
    const int entry = m_demoPosition / 2;
    storeSample(m_demoWave[0][entry], m_demoWave[1][entry]);
    m_demoPosition += 2 * m_state.demoStep;
}

// A lost instrument leaves the record present as a user stop does; declare is false where the link
// has already reported the loss itself.
void RecorderController::endOnLoss(const QString& reason, bool declare) {
    lopetus();
    m_state.recordPresent = true;
    if (declare) m_commands.link().declareLost(reason);
}

void RecorderController::FastTimer1Timer() {
    // lopetus sets stopped, so a tick still due after a stop only turns the timer off.
    if (m_state.stopped) {
        m_timer.setEnabled(false);
        return;
    }
    if (m_phase == Phase::Discarding) {
        discardTick();
        return;
    }
    if (demoMode())
        LueDemo();
    else if (!LueData())
        return; // no sample this tick
    int& index = m_state.sampleIndex;
    // AutoSave takes the sample before the wrap check, so the file receives every sample in order
    // while the screen store wraps.
    if (m_state.autosave && m_autosave.isOpen()) {
        m_autosave.sample(255 - m_store[recorder::kCh1Base + index],
                          255 - m_store[recorder::kCh2Base + index]);
        if (!m_autosave.tick(m_clock.nowMs())) autosaveFailed();
    }
    // On reaching kWrapIndex the last sample moves to slot 0, the live screen is wiped and drawing
    // restarts from column 0.
    if (index == kWrapIndex) {
        m_store[recorder::kCh1Base] = m_store[recorder::kCh1Base + kWrapIndex];
        m_store[recorder::kCh2Base] = m_store[recorder::kCh2Base + kWrapIndex];
        m_view->liveWipe();
        index = 0;
        m_lastColumn = 0;
    }
    // Sample 1 only sets the starting point; segments are drawn once a later sample reaches a new
    // column.
    if (index == 1) {
        m_lastX = kX0 + 1;
        m_lastY = {m_store[recorder::kCh1Base + 1] + kY0, m_store[recorder::kCh2Base + 1] + kY0};
    } else {
        // 6.25 samples share one two-pixel column: index 13 gives 13 / 6.25 = 2.08, column 2, x =
        // kX0 + 4; half-way values round to even.
        const int column = static_cast<int>(roundHalfEven(index / 6.25));
        if (column > m_lastColumn) {
            const int x = kX0 + 2 * column;
            for (int ch : {1, 0}) { // CH2 first
                if (!m_state.channel[ch].on) continue;
                const int y = m_store[channelBase(ch) + index] + kY0;
                m_view->liveSegment(ch, m_lastX, m_lastY[ch], x, y);
                m_lastY[ch] = y;
            }
            m_lastX = x;
            m_lastColumn = column;
        }
    }
    const int before = index++;
    // before is the slot this sample took, so Single ends after the sample stored at index
    // kScreenSamples.
    if (m_state.single && before == kScreenSamples) {
        lopetus();
        m_state.recordPresent = true; // a completed Single leaves a record like a released Run
    }
}

void RecorderController::lopetus() {
    m_timer.setEnabled(false);
    const bool recorded = !m_state.loading; // a shown file is not a recording
    const bool streaming = recorded && m_phase != Phase::Idle;
    m_phase = Phase::Idle;
    // The stop command is sent only for an instrument stream that had started and only while the
    // link can still send.
    if (streaming && m_commands.link().canSend()) {
        // The stream stops, and no streamed report is left behind for whatever reads next.
        m_commands.Reset_500(0, 0);
        m_commands.link().discardInput();
    }
    if (recorded) m_state.stop = tessaly::stampOf(wallClock(), QLocale());
    if (recorded && m_state.autosave) writeAutosaveEnd();
    // recordLength leaves out one slot: sampleIndex 5 gives a length of 4. Slots from sampleIndex
    // up to kWrapIndex + 1 are blanked, so nothing from an earlier, longer pass is drawn past the
    // new end.
    if (m_state.sampleIndex > 1) {
        m_state.recordLength = m_state.sampleIndex - 1;
        for (int i = m_state.sampleIndex; i <= kWrapIndex + 1; ++i)
            m_store[recorder::kCh1Base + i] = m_store[recorder::kCh2Base + i] = kBlank;
    }
    m_view->paintbox_0();
    // Without keepDisplayStep the stopped record is drawn at the step and timebase it was recorded
    // with.
    if (!m_state.keepDisplayStep) {
        m_state.displayStep = m_state.stepBase;
        m_state.recordTimeCode = m_state.timeCode;
    }
    m_state.single = false;
    m_state.stopped = true;
    m_view->piirrot();
    m_state.status = QStringLiteral("    Stopped");
    emit recordingChanged(false);
    setScrollOffset(0);
    if (m_state.timeCode == 500) m_state.shownTimeDiv = m_state.timeDivLabel;
    m_view->tekstit();
    emit statusChanged();
}

// ---------------------------------------------------------------- AutoSave while recording

void RecorderController::writeAutosaveEnd() {
    m_autosave.write(tessaly::stopLines(m_state.stop));
    m_autosave.write(tessaly::commentBlock(m_state.annotation));
    // The stop lines and comment block join the buffer before close sends it all; AutoSave is
    // switched off whether or not the close succeeds.
    const bool ok = m_autosave.close();
    m_state.autosave = false;
    m_view->autosaveTexts();
    if (!ok) autosaveFailed();
}

void RecorderController::autosaveFailed() {
    // The message takes the path, reason and last written sample number; AutoSave is then switched
    // off while the recording goes on.
    const QString path = m_autosave.path();
    const QString reason = m_autosave.error();
    const std::int64_t last = m_autosave.lastWritten();
    m_autosave.discard();
    m_state.autosave = false;
    m_view->autosaveTexts();
    emit statusChanged();
    // lastWritten of -1 means the failure came before any sample line reached the file.
    const QString written = last >= 0 ? QStringLiteral("The last sample written is N = %1.").arg(last)
                                      : QStringLiteral("No sample was written.");
    const QString text = QStringLiteral("AutoSave stopped: \"%1\" could not be written (%2).\r%3\r"
                                        "The recording goes on on the screen.")
                             .arg(path, reason, written);
    // Shown from the event loop, not from inside the tick.
    QMetaObject::invokeMethod(
        this, [this, text] { m_prompts.warning(text); }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------- demo

void RecorderController::tee_demo_taulut() {
    // m_demoBuilt lets enter skip building the tables again and lets tee_demo run.
    m_triangle = demoTriangle();
    m_harmonics = demoHarmonics();
    m_demoBuilt = true;
    // The demo's settings: "2V" on both channels and "1s".
    selectRange(0, kDefaultRange);
    selectRange(1, kDefaultRange);
    selectTimebase(kRecorderDefaultRow);
    m_view->setCleanPending();
    m_view->putsataanko();
}

void RecorderController::tee_demo() {
    if (!m_demoBuilt) return;
    m_view->tekstit(); // "DEMO"
    for (int ch = 0; ch < 2; ++ch) {
        // Each wave depends on the channel's range key and position, so tee_demo runs again after
        // range, position and timebase changes, through asetus, positionApplied and AsetaAika.
        const std::uint8_t key = rangeTable()[m_state.channel[ch].range].key;
        m_demoWave[ch] =
            demoWave(ch == 0 ? m_triangle : m_harmonics, demoDivisor(key), m_state.channel[ch].position);
    }
}

} // namespace tarvik
