// Autoset against the instrument model on virtual time: the range, time/div and trigger it
// finds for known signals, channel 1 put back after channel 2's autoset, an instrument that
// falls silent, no instrument at all, and demo mode.

#include "analysis/Autoset.h"
#include "device/sim/SimulatedTransport.h"
#include "scope/Demo.h"
#include "support/ScopeRig.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

// The link, model, scope, commands and clock used below come from test::ScopeRig. Each test starts
// with the simulated device open, default settings selected and a trigger reset sent and shown.
class AutosetRun : public ::testing::Test, protected test::ScopeRig {
protected:
    AutosetRun() {
        // The test expects 0 from opening the simulated device.
        EXPECT_EQ(link.OpenDeviceW(), 0);
        scope.selectDefaults();
        commands.sendTriggerReset();
        scope.showTriggerResetState();
    }
    void signal(const char* setting) {
        // The parse result is dereferenced directly, so each setting string in these tests must
        // parse.
        model.setSignal(*sim::parseSignalSetting(QString::fromLatin1(setting), nullptr));
    }
    // Runs autoset on a channel to its end; false if it never ends.
    bool run(int channel) {
        // Channel 0 presses the first autoset button; any other value presses the second.
        channel == 0 ? autoset.Autoset1Click() : autoset.Autoset2Click();
        // Advances virtual time in steps of the controller's loop period until autoset stops
        // running, and returns false once the 120000 limit is reached.
        return clock.advanceUntil([&] { return !autoset.running(); }, 120000, ScopeController::kLoopMs);
    }
    QString range(int channel) const { return scope.state().channel[channel].rangeCaption; }
    QString timeDiv() const { return scope.state().timebase.timeDivText; }

    // Members are built after base classes, so the rig's scope already exists when Autoset takes
    // it.
    Autoset autoset{scope};
};

} // namespace

// Points 3 and 4005 lie outside the window, so min is 7 rather than 0 and max is 200 rather than
// 255. The longest low run is points 400..2999 (point 2000 counts as low), which is 2600. After
// the split at 3000, points 3001..4004 give only 1004.
TEST(AutosetWindow, ExtremesAndLongestRunsOverPoints4To4004) {
    std::vector<std::int32_t> channel(kChannelPoints, 100);
    channel[3] = 0;                                               // before the window
    channel[4005] = 255;                                          // after it
    std::fill(channel.begin() + 10, channel.begin() + 60, 128);   // a high run of 50
    std::fill(channel.begin() + 100, channel.begin() + 400, 200); // and one of 300
    channel[2000] = 7;
    channel[3000] = 130; // splits the low points after the high run
    const AutosetWindow w = autosetWindow(channel);
    EXPECT_EQ(w.min, 7);
    EXPECT_EQ(w.max, 200);
    EXPECT_EQ(w.highRun, 300);
    EXPECT_EQ(w.lowRun, 3000 - 400);
}

// Each case starts from stopped acquisition with the trigger off, so the trigger state checked
// afterwards is the one autoset set.
TEST_F(AutosetRun, FindsRangeTimeDivAndTrigger) {
    struct Case {
        const char* signal;
        const char* range;
        const char* timeDiv;
        bool triggerOn;
    };
    for (const Case c :
         {Case{"1=square,1000,1", "0.2V", "0.5ms", true}, Case{"1=sine,100,3", "0.5V", "5ms", true},
          Case{"1=sine,10000,0.3", "0.1V", "50us", true}, Case{"1=sine,50,6", "1V", "10ms", true},
          Case{"1=dc,0,0,0.5", "0.1V", "100ms", false}, Case{"1=square,50,60", "5V", "10ms", true}}) {
        SCOPED_TRACE(c.signal);
        signal(c.signal);
        scope.stopAcquisition();
        scope.setTriggerOn(false);
        QSignalSpy panel(&autoset, &Autoset::runningChanged);
        ASSERT_TRUE(run(0));
        // runningChanged fires twice per run: once at the start and once at the end.
        EXPECT_EQ(panel.count(), 2); // shown, then hidden
        EXPECT_EQ(range(0), QString::fromLatin1(c.range));
        EXPECT_EQ(timeDiv(), QString::fromLatin1(c.timeDiv));
        const TriggerState& t = scope.state().trigger;
        EXPECT_EQ(t.on, c.triggerOn);
        if (c.triggerOn) {
            EXPECT_EQ(t.source, trig::SourceCh1);
            // The trigger level is checked only for cases whose expected range is not "5V".
            if (std::string_view(c.range) != "5V") EXPECT_EQ(t.level, 128);
        }
        // Every case ends with channel 1 on AC coupling, acquisition running and autoset no longer
        // running.
        EXPECT_EQ(scope.state().channel[0].coupling, Coupling::AC);
        EXPECT_TRUE(scope.state().acq.runDown);
        EXPECT_FALSE(scope.state().autosetRunning);
    }
}

TEST_F(AutosetRun, ChannelTwoPutsChannelOneBackAndTheReadoutItemsStayAsTheyWere) {
    signal("2=square,1000,1");
    QSignalSpy channels(&scope, &ScopeController::channelChanged);
    bool ch1OffDuring = false;
    // Records whether any frame was displayed with channel 1 switched off during channel 2's
    // autoset.
    QObject::connect(&scope, &ScopeController::frameDisplayed,
                     [&] { ch1OffDuring |= !scope.state().channel[0].on; });
    ASSERT_TRUE(run(1));
    EXPECT_TRUE(ch1OffDuring);
    EXPECT_TRUE(scope.state().channel[0].on);
    EXPECT_EQ(range(1), QStringLiteral("0.2V"));
    EXPECT_EQ(scope.state().trigger.source, trig::SourceCh2);
    EXPECT_FALSE(scope.state().rmsShown); // forced on while measuring only
}

TEST_F(AutosetRun, ASilentInstrumentAbortsWithoutRun) {
    // The model stops answering after 40 reports, part way through autoset.
    model.reportsUntilSilence = 40; // a frame or so, then nothing
    QSignalSpy lost(&link, &DeviceLink::deviceLost);
    ASSERT_TRUE(run(1));
    EXPECT_FALSE(scope.state().acq.runDown);
    EXPECT_FALSE(scope.state().autosetRunning);
    EXPECT_TRUE(scope.state().channel[0].on); // restored
    // Losing the device is reported exactly once.
    EXPECT_EQ(lost.count(), 1);
}

TEST_F(AutosetRun, AnInstrumentGoneBetweenCapturesAbortsWithoutRun) {
    // The model disconnects after the first displayed frame.
    QObject::connect(&scope, &ScopeController::frameDisplayed, [&] { model.disconnected = true; });
    ASSERT_TRUE(run(0)); // the next settings report fails: no capture can end
    EXPECT_FALSE(link.deviceOpened());
    EXPECT_FALSE(scope.state().acq.runDown);
    EXPECT_FALSE(scope.state().autosetRunning);
}

// With a 50 capture time, advancing 20 stops autoset in the middle of a capture, both for the
// Single release and for abort().
TEST_F(AutosetRun, SingleReleasedFromOutsideOrCloseAborts) {
    model.captureTimeMs = 50;
    autoset.Autoset1Click();
    clock.advance(20);
    scope.SpeedButtonSingleClick(false); // as the remote control does
    EXPECT_FALSE(autoset.running());
    EXPECT_FALSE(scope.state().acq.runDown);
    autoset.Autoset1Click();
    clock.advance(20);
    autoset.abort(); // the close query's stop
    EXPECT_FALSE(autoset.running());
    EXPECT_FALSE(scope.state().acq.runDown);
}

// FFT view and the Sum math view both keep autoset from starting, while InvertCh2 lets it run.
// With the link closed, autoset starts nothing and sends no command to the model.
TEST_F(AutosetRun, NothingHappensWithoutAnInstrumentOrOutsideTheNormalDisplay) {
    scope.fft1Click();
    autoset.Autoset1Click();
    EXPECT_FALSE(autoset.running());
    scope.SpeedButton22Click();
    scope.selectMathView(MathView::Sum);
    autoset.Autoset1Click();
    EXPECT_FALSE(autoset.running());
    scope.selectMathView(MathView::InvertCh2); // still two channels
    autoset.Autoset1Click();
    EXPECT_TRUE(autoset.running());
    autoset.abort();
    scope.selectMathView(MathView::InvertCh2);

    link.USBClose();
    model.clearReceived();
    autoset.Autoset1Click();
    EXPECT_FALSE(autoset.running());
    EXPECT_TRUE(model.received().empty());
}

// There is no instrument model here: DemoSignals feeds the scope in demo mode, and autoset still
// ends with acquisition running.
TEST(AutosetDemo, EndsWithRun) {
    VirtualClock clock;
    test::ScriptedPrompts prompts;
    DeviceLink link(nullptr);
    CommandSet commands(link);
    ScopeController scope(clock, prompts, commands);
    DemoSignals demo(clock, scope);
    link.setDemoMode(true);
    scope.setDemoSource(&demo);
    demo.tee_demo_taulut();
    scope.selectDefaults();
    Autoset autoset(scope);
    autoset.Autoset1Click();
    ASSERT_TRUE(clock.advanceUntil([&] { return !autoset.running(); }, 120000, ScopeController::kLoopMs));
    EXPECT_TRUE(scope.state().acq.runDown);
}
