/*
 * Runs autoset as a chain of single captures. start() saves channel 1's switch and the readout
 * items, sets a fixed starting state and asks for the first capture; each capture's callback
 * measures the chosen channel and hands the window to the pass for the current step. The range
 * passes move the volts/div, the time search walks the time/div ladder, and the trigger step sets
 * the level. finish() restores what start() saved and, on success, starts Run.
 */
#include "analysis/Autoset.h"

#include "analysis/MathChannels.h"

#include <algorithm>
#include <array>

namespace tarvik {

namespace {

constexpr int kFirstPoint = 4, kLastPoint = 4004;
constexpr int kFinestRange = kRanges - 1; // "0.1V"; index 0 is "5V"
// The time/div steps the search walks, fastest first.
constexpr std::array<const char*, 11> kLadder{"50us", "0.1ms", "0.2ms", "0.5ms", "1ms",  "2ms",
                                              "5ms",  "10ms",  "20ms",  "50ms",  "100ms"};

} // namespace

// Only points kFirstPoint..kLastPoint that exist are read, so a short span leaves min 255 and max
// 0. A point on one side of 128 resets the other side's run counter, so each run field holds the
// longest unbroken run on its side.
AutosetWindow autosetWindow(std::span<const std::int32_t> channel) {
    AutosetWindow w;
    int high = 0, low = 0;
    for (int k = kFirstPoint; k <= kLastPoint && k < static_cast<int>(channel.size()); ++k) {
        const int v = channel[k];
        w.min = std::min(w.min, v);
        w.max = std::max(w.max, v);
        if (v >= 128) {
            low = 0;
            w.highRun = std::max(w.highRun, ++high);
        } else {
            high = 0;
            w.lowRun = std::max(w.lowRun, ++low);
        }
    }
    return w;
}

Autoset::Autoset(ScopeController& scope, QObject* parent) : QObject(parent), m_scope(scope) {}

void Autoset::start(int channel) {
    const ScopeState& s = m_scope.state();
    // Refused while already running, for a channel other than 0 or 1, or when the shown view or
    // spectrum mode disables the autoset buttons.
    if (running() || channel < 0 || channel > 1 || !mathControls(s).autoset) return;
    if (!m_scope.demoMode() && !m_scope.commands().link().deviceOpened()) return;
    m_channel = channel;
    m_ch1WasOn = s.channel[0].on;
    m_rmsShown = s.rmsShown;
    m_dBmShown = s.dBmShown;
    m_scope.setAutosetRunning(true);
    m_step = Step::RangeFirst;
    emit runningChanged(true);

    m_scope.stopAcquisition();
    // The time base first: leaving the equivalent-time steps lets the trigger go off.
    m_scope.selectTimebase(QStringLiteral("2ms"));
    m_scope.setTriggerOn(false);
    m_scope.setCoupling(channel, Coupling::AC);
    m_scope.setChannelOn(channel, true);
    // Autoset of channel 2 switches channel 1 off; finish() puts it back from m_ch1WasOn.
    if (channel == 1) m_scope.setChannelOn(0, false);
    // The range search begins at the coarsest range and moves finer from there.
    m_scope.selectRange(channel, 0); // "5V"
    m_scope.setPosition(channel, 0);
    m_scope.setReadoutsShown(true, m_dBmShown); // the RMS readout shows what autoset measures
    m_passes = 0;
    capture(Step::RangeFirst);
}

// The step is recorded before the capture is asked for, because captured() dispatches on it when
// the frame arrives.
void Autoset::capture(Step next) {
    m_step = next;
    if (!m_scope.demoMode() && !m_scope.commands().link().deviceOpened()) {
        finish(false); // lost on the way (a settings report that failed): no capture could end
        return;
    }
    m_scope.SingleClick([this](bool frame) { captured(frame); });
}

void Autoset::captured(bool frame) {
    // A callback arriving after abort() or finish() finds the step Idle and is dropped.
    if (!running()) return;
    if (!frame) {
        finish(false);
        return;
    }
    const auto& display = m_scope.records().display;
    const AutosetWindow w = autosetWindow(
        std::span<const std::int32_t>(display.data() + (m_channel == 0 ? kCh1Base : 0), kChannelPoints));
    switch (m_step) {
    case Step::RangeFirst:
    case Step::RangeSecond:
        rangePass(w);
        break;
    case Step::TimeSearch:
        timePass(w);
        break;
    case Step::Trigger:
        // The trigger is set only for a swing over 16 levels; the level is 255 minus the midpoint,
        // so max 200 and min 100 give 105. Otherwise it stays off, as start() left it.
        if (w.max - w.min > 16) {
            m_scope.setTriggerLevel(255 - (w.max + w.min) / 2);
            m_scope.setTriggerSource(m_channel == 0 ? trig::SourceCh1 : trig::SourceCh2);
            m_scope.setTriggerOn(true);
        }
        finish(true);
        break;
    case Step::Idle:
        break;
    }
}

// Passes come in pairs: the first goes one range finer if nothing clipped, the second goes one
// coarser if it clipped. Once the signal reaches above 192 or below 64, or kRangePasses pairs are
// done, the time search begins at the fastest ladder step.
void Autoset::rangePass(const AutosetWindow& w) {
    const int range = m_scope.state().channel[m_channel].range;
    if (m_step == Step::RangeFirst) {
        if (w.max < 255 && w.min > 0 && range < kFinestRange) m_scope.selectRange(m_channel, range + 1);
        capture(Step::RangeSecond);
        return;
    }
    if ((w.max == 255 || w.min == 0) && range > 0) m_scope.selectRange(m_channel, range - 1);
    ++m_passes;
    if (w.max > 192 || w.min < 64 || m_passes >= kRangePasses) {
        m_ladder = 0;
        m_scope.selectTimebase(QString::fromLatin1(kLadder[0]));
        m_captures = 0;
        capture(Step::TimeSearch);
    } else {
        capture(Step::RangeFirst);
    }
}

// Runs over 200 points on either side mean the time/div is too fast and the ladder steps slower;
// runs under 50 points step it faster. An unchanged step, whether in band or pinned at a ladder
// end, ends the search, as does reaching kTimeCaptures.
void Autoset::timePass(const AutosetWindow& w) {
    if (++m_captures >= kTimeCaptures) {
        capture(Step::Trigger);
        return;
    }
    const int before = m_ladder;
    if (w.highRun > 200 || w.lowRun > 200)
        m_ladder = std::min(m_ladder + 1, static_cast<int>(kLadder.size()) - 1); // too few transitions
    else if (w.highRun < 50 || w.lowRun < 50)
        m_ladder = std::max(m_ladder - 1, 0); // too many
    if (m_ladder == before) {
        capture(Step::Trigger);
        return;
    }
    m_scope.selectTimebase(QString::fromLatin1(kLadder[m_ladder]));
    capture(Step::TimeSearch);
}

// The step goes Idle before anything else, so running() is already false for runningChanged
// listeners and for any late capture callback.
void Autoset::finish(bool completed) {
    m_step = Step::Idle;
    emit runningChanged(false);
    if (m_channel == 1) m_scope.setChannelOn(0, m_ch1WasOn);
    m_scope.setReadoutsShown(m_rmsShown, m_dBmShown); // the forced readout goes if its item is off
    if (completed) m_scope.SpeedButtonRunClick(true);
    m_scope.setAutosetRunning(false);
}

void Autoset::abort() {
    if (!running()) return;
    m_step = Step::Idle; // the capture abandoned below reports to nobody
    m_scope.stopAcquisition();
    finish(false);
}

} // namespace tarvik
