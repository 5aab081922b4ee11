#pragma once
// The recorder as the tests drive it: the oscilloscope rig (the instrument model in-process,
// virtual time, scripted prompts) with the recorder controller and its screen, entered as
// the "Transient Recorder" button enters it.

#include "device/sim/SimulatedTransport.h"
#include "recorder/RecorderController.h"
#include "recorder/RecorderScreen.h"
#include "support/ScopeRig.h"

#include <gtest/gtest.h>

namespace tarvik::test {

struct RecorderRig : ScopeRig {
    explicit RecorderRig(bool demo = false) : recorder(clock, prompts, scope), screen(recorder) {
        recorder.setView(&screen);
        if (demo)
            link.setDemoMode(true);
        else
            EXPECT_EQ(link.OpenDeviceW(), 0);
        scope.selectDefaults();
        commands.sendTriggerReset();
        scope.showTriggerResetState();
    }
    void enter() {
        recorder.enter();
        model.clearReceived();
    }
    // Counter reports: report k carries CH1 = low byte of k (byte 16), CH2 = high byte (byte 15).
    void countReports(std::uint16_t first = 0) {
        model.streamPattern = sim::InstrumentModel::StreamPattern::Counter;
        model.streamCounter = first;
    }
    // Run (or Single), past the 32 discarded reports: the first sampling tick is one period away.
    void start(bool single = false) {
        if (single)
            recorder.SpeedButtonSingleClick(true);
        else
            recorder.SpeedButtonRunClick(true);
        clock.advance(RecorderController::kDiscardTickMs);
    }
    void ticks(int n) { clock.advance(std::int64_t(n) * interval()); }
    int interval() const { return recorderTimebaseTable()[recorder.state().timebaseRow].intervalMs; }
    // A stored screen value of a channel (0 = CH1).
    int stored(int channel, int index) const {
        return recorder.store()[recorder::channelBase(channel) + index];
    }

    RecorderController recorder;
    RecorderScreen screen;
};

} // namespace tarvik::test
