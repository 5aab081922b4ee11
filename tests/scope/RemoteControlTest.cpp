// Remote control through the real shared-memory blocks: every command against the click it
// stands for on a twin oscilloscope, the clamps, the state slots, the frame published in
// "ShareDSOData", demo mode and the hidden I/O window.

#include "device/sim/SimulatedTransport.h"
#include "scope/Calibrator.h"
#include "scope/Demo.h"
#include "scope/ScopeRemoteControl.h"
#include "scope/gui/RemoteControlWindow.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

#include <QSignalSpy>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <sys/mman.h>
#include <unistd.h>

using namespace tarvik;

namespace {

// One oscilloscope on the instrument model and virtual time, after the start-up defaults.
struct Rig {
    // Capture time 0 and no noise make two rigs produce the same frames. The transport reads this
    // rig's clock through a lambda that captures this, so a Rig must stay where it was built.
    explicit Rig(bool demo = false) {
        model.captureTimeMs = 0;
        model.noise = false;
        // The raw transport is owned by the DeviceLink from the next line on. The link, command
        // set and controller are built in that order because each holds a reference to the one
        // before it.
        auto* transport = new sim::SimulatedTransport(model, [this] { return clock.nowMs(); });
        link = std::make_unique<DeviceLink>(std::unique_ptr<Transport>(transport));
        commands = std::make_unique<CommandSet>(*link);
        scope = std::make_unique<ScopeController>(clock, prompts, *commands);
        EXPECT_EQ(link->OpenDeviceW(), 0);
        link->setDemoMode(demo);
        scope->selectDefaults();
        commands->sendTriggerReset();
        scope->showTriggerResetState();
        // The start-up traffic is cleared, so received() holds only what a test sends.
        model.clearReceived();
    }
    VirtualClock clock;
    test::ScriptedPrompts prompts;
    sim::InstrumentModel model;
    std::unique_ptr<DeviceLink> link;
    std::unique_ptr<CommandSet> commands;
    std::unique_ptr<ScopeController> scope;
};

// The controls a command can change, as one comparable text.
std::string controls(const ScopeState& s) {
    // The controls are put into one string so that a mismatch between two states shows up as a
    // readable diff.
    std::string text;
    for (const ChannelState& c : s.channel)
        text += "range " + std::to_string(c.range) + " pos " + std::to_string(c.position) + " coupling " +
                std::to_string(static_cast<int>(c.coupling)) + "; ";
    text += "row " + std::to_string(s.timebase.row) + "; trigger " + std::to_string(s.trigger.on) + " " +
            std::to_string(s.trigger.source) + " " + std::to_string(s.trigger.rising) + " " +
            std::to_string(s.trigger.level) + "; run " + std::to_string(s.acq.runDown) + " single " +
            std::to_string(s.acq.singleDown) + " " + s.acq.status.toStdString();
    return text;
}

// The process id and a call counter keep block names apart across processes running at the same
// time and across the tests in one process, since shared-memory names are global.
QString uniquePrefix() {
    static int counter = 0;
    return QStringLiteral("tarvik-test-%1-%2-").arg(::getpid()).arg(++counter);
}

class Remote : public ::testing::Test {
protected:
    // The program creates the blocks and the client opens them by name, so both sides go through
    // real shared memory.
    explicit Remote(bool demo = false) : rig(demo) {
        QString error;
        EXPECT_TRUE(blocks.create(uniquePrefix(), &error)) << error.toStdString();
        EXPECT_TRUE(quorret.open(blocks.quorret.name(), SharedBlocks::kQuorretSize, &error));
        EXPECT_TRUE(dso.open(blocks.dso.name(), SharedBlocks::kDsoSize, &error));
        service = std::make_unique<ScopeRemoteControl>(*rig.scope, blocks.quorret, blocks.dso, rig.clock);
        EXPECT_TRUE(service->start());
    }
    // What a client does: argument first, then the code; then one tick of the program.
    void send(int code, int argument) {
        quorret.setSlot(remote::kArgument, argument);
        quorret.setSlot(remote::kCommand, code);
        // One service tick passes inside send, so each command has been taken and acted on when
        // send returns.
        rig.clock.advance(ScopeRemoteControl::kTickMs);
    }

    Rig rig;
    SharedBlocks blocks;            // the program's side
    SharedMemoryBlock quorret, dso; // a client's view of the same blocks
    std::unique_ptr<ScopeRemoteControl> service;
};

using Click = std::function<void(ScopeController&)>;
struct Step {
    int code;
    int argument;
    // A step with code 0 and no click simply lets one tick pass, for example so that a frame can
    // arrive.
    Click click; // what the user does instead; empty: nothing
};
struct Case {
    const char* name;
    std::vector<Step> steps;
};

} // namespace

// Two identical rigs are used: one gets each command through the blocks, the other gets the
// equivalent click. They must then agree on the controls, the traffic to the instrument and the
// prompts. The clamp cases show the limits: positions are held to -128..127, the trigger level to
// 0..254, the source to the two channels, and coupling 9 and -1 to the end values.
TEST(RemoteCommands, EveryCommandActsAsItsClickDoes) {
    const Case cases[] = {
        {"ch1 range 5V", {{1, 0, [](ScopeController& s) { s.selectRange(0, 0); }}}},
        {"ch1 range 7 does nothing", {{1, 7, {}}}},
        {"ch2 range -1 does nothing", {{2, -1, {}}}},
        {"ch2 range 0.1V", {{2, 5, [](ScopeController& s) { s.selectRange(1, 5); }}}},
        {"timebase 500ms", {{3, 0, [](ScopeController& s) { s.selectTimebase(0); }}}},
        {"timebase 5us", {{3, 15, [](ScopeController& s) { s.selectTimebase(15); }}}},
        {"timebase 2us", {{3, 16, [](ScopeController& s) { s.selectTimebase(timebaseRowIndex("2us")); }}}},
        {"timebase 17 does nothing", {{3, 17, {}}}},
        {"run, a frame, release with 2",
         {{4, 1, [](ScopeController& s) { s.SpeedButtonRunClick(true); }},
          {0, 0, {}},
          {4, 2, [](ScopeController& s) { s.SpeedButtonRunClick(false); }}}},
        {"single and its frame",
         {{5, 1, [](ScopeController& s) { s.SpeedButtonSingleClick(true); }}, {0, 0, {}}}},
        {"single released",
         {{5, 1, [](ScopeController& s) { s.SpeedButtonSingleClick(true); }},
          {5, 0, [](ScopeController& s) { s.SpeedButtonSingleClick(false); }}}},
        {"positions clamped",
         {{6, 300, [](ScopeController& s) { s.setPosition(0, 127); }},
          {7, -300, [](ScopeController& s) { s.setPosition(1, -128); }},
          {6, -5, [](ScopeController& s) { s.setPosition(0, -5); }}}},
        {"trigger on and off",
         {{8, 5, [](ScopeController& s) { s.setTriggerOn(true); }},
          {8, 0, [](ScopeController& s) { s.setTriggerOn(false); }}}},
        {"trigger level clamped",
         {{9, 255, [](ScopeController& s) { s.setTriggerLevel(254); }},
          {9, -3, [](ScopeController& s) { s.setTriggerLevel(0); }},
          {9, 100, [](ScopeController& s) { s.setTriggerLevel(100); }}}},
        {"trigger source clamped",
         {{10, 7, [](ScopeController& s) { s.setTriggerSource(trig::SourceCh2); }},
          {10, -2, [](ScopeController& s) { s.setTriggerSource(trig::SourceCh1); }}}},
        {"edge",
         {{11, 0, [](ScopeController& s) { s.setTriggerEdge(false); }},
          {11, 3, [](ScopeController& s) { s.setTriggerEdge(true); }}}},
        {"coupling clamped",
         {{12, 9, [](ScopeController& s) { s.setCoupling(0, Coupling::GND); }},
          {13, -1, [](ScopeController& s) { s.setCoupling(1, Coupling::AC); }},
          {12, 1, [](ScopeController& s) { s.setCoupling(0, Coupling::DC); }}}},
        {"unknown codes", {{99, 1, {}}, {-1, 0, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig remoteRig, direct;
        SharedBlocks shared;
        ASSERT_TRUE(shared.create(uniquePrefix(), nullptr));
        ScopeRemoteControl control(*remoteRig.scope, shared.quorret, shared.dso, remoteRig.clock);
        ASSERT_TRUE(control.start());
        for (const Step& step : c.steps) {
            shared.quorret.setSlot(remote::kArgument, step.argument);
            shared.quorret.setSlot(remote::kCommand, step.code);
            remoteRig.clock.advance(ScopeRemoteControl::kTickMs);
            // Every code is taken and its slot reset to 0, including codes that are out of range
            // or unknown.
            EXPECT_EQ(shared.quorret.slot(remote::kCommand), 0);
            direct.clock.advance(ScopeRemoteControl::kTickMs);
            if (step.click) step.click(*direct.scope);
        }
        // One more tick on both rigs lets any effect that follows within a tick show up before the
        // comparison.
        remoteRig.clock.advance(ScopeRemoteControl::kTickMs); // what follows within a tick, too
        direct.clock.advance(ScopeRemoteControl::kTickMs);
        EXPECT_EQ(controls(remoteRig.scope->state()), controls(direct.scope->state()));
        EXPECT_EQ(remoteRig.model.received(), direct.model.received());
        EXPECT_EQ(remoteRig.prompts.calls, direct.prompts.calls);
    }
}

TEST_F(Remote, OutOfRangeArgumentsAreClampedOrIgnored) {
    const std::string before = controls(rig.scope->state());
    send(1, 7);
    EXPECT_EQ(quorret.slot(remote::kCommand), 0);
    EXPECT_EQ(controls(rig.scope->state()), before);
    // An ignored range is not even sent to the instrument.
    EXPECT_TRUE(rig.model.received().empty());

    send(9, 255);
    EXPECT_EQ(rig.scope->state().trigger.level, 254);
    send(9, -1000);
    EXPECT_EQ(rig.scope->state().trigger.level, 0);

    QSignalSpy shows(service.get(), &ScopeRemoteControl::showRequested);
    // Code 14 asks for the window: argument 1 shows it and 2 hides it, each as one signal.
    send(14, 1);
    send(14, 2);
    ASSERT_EQ(shows.count(), 2);
    EXPECT_TRUE(shows[0][0].toBool());
    EXPECT_FALSE(shows[1][0].toBool());
}

TEST_F(Remote, StateSlotsShowTheControlsBeforeTheCommand) {
    ScopeController& s = *rig.scope;
    s.selectRange(0, 3);
    s.setPosition(1, -20);
    s.setCoupling(0, Coupling::AC);
    s.setCoupling(1, Coupling::GND);
    s.setTriggerOn(true);
    s.setTriggerSource(trig::SourceCh2);
    s.setTriggerEdge(false);
    s.setTriggerLevel(200);
    // The slots are written at the start of the tick, before the command acts. Only the next tick
    // shows channel 2 at range 0.
    send(2, 0); // channel 2 to 5 V: the slots still show 2 V after this tick
    const std::vector<int> expected{3, 1, 8, 0, -20, 0, 2, 1, 1, 0, 200};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(quorret.slot(10 + i), expected[i]) << "slot " << 10 + i;
    rig.clock.advance(ScopeRemoteControl::kTickMs);
    EXPECT_EQ(quorret.slot(remote::kCh2Range), 0);

    s.setTriggerSource(trig::SourceExt);
    rig.clock.advance(ScopeRemoteControl::kTickMs);
    // An external source is reported as 2.
    EXPECT_EQ(quorret.slot(remote::kTriggerSource), 2); // neither channel
}

// The reported index is capped at 16, so "5us" (row 15) already reads 16. The spectrum-only 10 us
// row reads 14, like "10us".
TEST_F(Remote, TimebaseSlotReportsSixteenForFiveMicrosecondsAndFaster) {
    const struct {
        const char* caption;
        int index;
    } rows[] = {{"500ms", 0}, {"1ms", 8},  {"20us", 13}, {"10us", 14},
                {"5us", 16},  {"2us", 16}, {"0.1us", 16}};
    for (const auto& r : rows) {
        rig.scope->selectTimebase(QString::fromLatin1(r.caption));
        rig.clock.advance(ScopeRemoteControl::kTickMs);
        EXPECT_EQ(quorret.slot(remote::kTimebase), r.index) << r.caption;
    }
    rig.scope->selectTimebase(kSpectrumOnlyRow); // the spectrum's 10 us row
    rig.clock.advance(ScopeRemoteControl::kTickMs);
    EXPECT_EQ(quorret.slot(remote::kTimebase), 14);
}

TEST_F(Remote, EveryFrameIsPublishedWithItsScaleAndTheSamplesAsReceived) {
    // Slots from 1027 on are filled with a marker value, so that the zeros checked below prove the
    // publisher rewrites the gaps between samples.
    for (int i = 1027; i < 8198; ++i) dso.setSlot(i, 0x55); // a full rewrite clears the gaps
    rig.scope->selectRange(0, 0);
    rig.scope->setPosition(1, 10);
    send(4, 1);
    EXPECT_EQ(dso.slot(remote::kFrameWritten), 0); // Run pressed; no frame yet
    rig.clock.advance(ScopeRemoteControl::kTickMs);
    ASSERT_EQ(dso.slot(remote::kFrameWritten), 1);

    const ScopeState& st = rig.scope->state();
    const struct {
        int base;
        int channel;
        int fullScale;
    } records[] = {{0, 1, 16000}, {4099, 0, 40000}};
    for (const auto& r : records) {
        SCOPED_TRACE(r.channel);
        EXPECT_EQ(dso.slot(r.base), 25000);
        EXPECT_EQ(dso.slot(r.base + 1), r.fullScale);
        // The zero level is stored as 255 minus the channel's position value.
        EXPECT_EQ(dso.slot(r.base + 2), 255 - st.channel[r.channel].positionValue);
        for (int i = 0; i < 1024; ++i)
            ASSERT_EQ(dso.slot(r.base + 3 + i), rig.model.lastFrame(r.channel)[i]) << "sample " << i;
        for (int i = r.base + 1027; i < r.base + 4099; ++i) ASSERT_EQ(dso.slot(i), 0) << "slot " << i;
    }
    // Channel 2 was moved to position 10, so its zero level cannot equal channel 1's.
    EXPECT_NE(dso.slot(2), dso.slot(4101)); // the zero levels are each channel's own

    send(4, 0);
    // After Run is released, no further frame sets the flag back to 1.
    dso.setSlot(remote::kFrameWritten, 0); // a reader waits for the next frame: none comes
    rig.clock.advance(100);
    EXPECT_EQ(dso.slot(remote::kFrameWritten), 0);
}

// The rate follows the time base up to 2500000 samples per second, which 10us and every faster row
// share; for example "500ms" gives 50.
TEST_F(Remote, SampleRateFollowsTheTimeBase) {
    const struct {
        const char* caption;
        int rate;
    } rows[] = {{"500ms", 50},     {"20ms", 1250},   {"0.2ms", 125000}, {"20us", 1250000},
                {"10us", 2500000}, {"5us", 2500000}, {"0.1us", 2500000}};
    for (const auto& r : rows) {
        rig.scope->selectTimebase(QString::fromLatin1(r.caption));
        service->SaveShareData();
        EXPECT_EQ(dso.slot(0), r.rate) << r.caption;
        EXPECT_EQ(dso.slot(4099), r.rate) << r.caption;
    }
}

namespace {
class DemoRemote : public Remote {
protected:
    // The link runs in demo mode, so nothing reaches the instrument model.
    DemoRemote() : Remote(true) {}
};
} // namespace

TEST_F(DemoRemote, CommandsActOnTheControlsAndNothingIsSent) {
    send(1, 0);
    send(3, 5);
    send(6, 40);
    send(8, 1);
    send(9, 255);
    send(13, 0);
    const ScopeState& s = rig.scope->state();
    EXPECT_EQ(s.channel[0].range, 0);
    EXPECT_EQ(s.timebase.row, 5);
    EXPECT_EQ(s.channel[0].position, 40);
    EXPECT_TRUE(s.trigger.on);
    EXPECT_EQ(s.trigger.level, 254);
    EXPECT_EQ(s.channel[1].coupling, Coupling::AC);
    EXPECT_TRUE(rig.model.received().empty());
    rig.clock.advance(ScopeRemoteControl::kTickMs);
    // The state slots still follow the controls in demo mode.
    EXPECT_EQ(quorret.slot(remote::kCh1Range), 0);
}

TEST_F(DemoRemote, TheDemoFrameIsPublishedAsTheScreenShowsIt) {
    DemoSignals demo(rig.clock, *rig.scope);
    rig.scope->setDemoSource(&demo);
    demo.tee_demo_taulut();
    rig.scope->SpeedButtonSingleClick(true);
    ASSERT_TRUE(rig.clock.advanceUntil([&] { return rig.scope->state().acq.frameShown; }, 5000, 10));
    ASSERT_EQ(dso.slot(remote::kFrameWritten), 1);
    const auto& display = rig.scope->records().display;
    std::set<int> levels;
    for (int i = 0; i < remote::kSamples; ++i) {
        // Every fourth display point is published: channel 2 from the start of the display record,
        // and channel 1 from kCh1Base.
        EXPECT_EQ(dso.slot(remote::kCh2Record + remote::kRecordSamples + i), display[4 * i]) << i;
        EXPECT_EQ(dso.slot(remote::kCh1Record + remote::kRecordSamples + i), display[kCh1Base + 4 * i]) << i;
        levels.insert(dso.slot(remote::kCh1Record + remote::kRecordSamples + i));
    }
    // More than 20 distinct levels rule out a flat or empty record.
    EXPECT_GT(levels.size(), 20u); // the demo's sine, not a silent record
}

TEST_F(Remote, HiddenIoWindowServesUntilItIsClosed) {
    // The window starts a service of its own on the same blocks, so the fixture's service is
    // dropped first to leave only one serving them.
    service.reset(); // the window brings its own
    RemoteControlWindow window(*rig.scope, blocks.quorret, blocks.dso, rig.clock);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quor-I/O"));
    EXPECT_FALSE(window.isVisible());
    // The window exists but stays hidden and minimised while it serves commands.
    EXPECT_TRUE(window.windowState() & Qt::WindowMinimized);
    send(1, 0);
    EXPECT_EQ(rig.scope->state().channel[0].range, 0);
    window.close();
    EXPECT_FALSE(window.service().serving());
    send(1, 5);
    EXPECT_EQ(rig.scope->state().channel[0].range, 0);
    // Once the window is closed, the range stays at 0 and the code is left untaken in its slot.
    EXPECT_EQ(quorret.slot(remote::kCommand), 1); // nobody takes it any more
}

TEST_F(Remote, CommandsDuringACalibrationAreClearedAndIgnored) {
    // The program's wiring: the calibration holds the oscilloscope.
    rig.model.inputsConnected = false;
    rig.model.offsetError[0][5] = 5;
    rig.model.offsetError[1][5] = -7;
    Calibrator calibrator(rig.clock, rig.prompts, *rig.scope);
    test::TempDir dir;
    calibrator.logFolder = dir.path();
    // While the predicate is true, commands are taken and dropped, but the state slots are still
    // written each tick. That is why the -99 put in the trigger-level slot is overwritten every
    // time.
    service->addExclusiveActivity([&] { return calibrator.running(); });
    calibrator.Calibrate();
    ASSERT_TRUE(rig.clock.advanceUntil([&] { return rig.scope->state().calibrating; }, 5000, 5));
    // Run, ranges and the trigger, as a client would send them in the middle of it.
    for (auto [code, argument] : {std::pair{4, 1}, {1, 0}, {2, 5}, {8, 1}, {3, 0}, {5, 1}}) {
        quorret.setSlot(remote::kTriggerLevel, -99);
        send(code, argument);
        EXPECT_EQ(quorret.slot(remote::kCommand), 0); // taken all the same
        EXPECT_EQ(quorret.slot(remote::kTriggerLevel), rig.scope->state().trigger.level); // state published
    }
    ASSERT_TRUE(rig.clock.advanceUntil([&] { return !calibrator.running(); }, 60000, 5));
    // The calibration ends normally despite the commands sent during it, and Run is not left
    // pressed.
    EXPECT_EQ(rig.prompts.calls.last(), QStringLiteral("information: Calibration completed successfully."));
    EXPECT_EQ(rig.scope->state().calibration.offs_1, 133);
    EXPECT_EQ(rig.scope->state().calibration.offs_2, 121);
    EXPECT_FALSE(rig.scope->state().acq.runDown);

    send(1, 0); // and afterwards the commands act again
    EXPECT_EQ(rig.scope->state().channel[0].range, 0);
}

// Both truncated blocks are given up without touching their mappings again, and each loss is
// reported once. The dso message names the block, the quorret one says the remote control stopped,
// and the oscilloscope keeps running.
TEST_F(Remote, ABlockMadeSmallerFromOutsideIsGivenUpAndSaidOnce) {
    QSignalSpy lost(service.get(), &ScopeRemoteControl::blockLost);
    send(4, 1); // Run: frames are published
    rig.clock.advance(ScopeRemoteControl::kTickMs);
    ASSERT_EQ(dso.slot(remote::kFrameWritten), 1);
    // Another program of this user truncates both blocks.
    for (const SharedMemoryBlock* block : {&blocks.dso, &blocks.quorret}) {
        const int fd = ::shm_open(block->name().c_str(), O_RDWR, 0);
        ASSERT_GE(fd, 0);
        // Truncating to 8 bytes leaves the mappings longer than the objects behind them. Touching
        // those pages would raise SIGBUS.
        ASSERT_EQ(::ftruncate(fd, 8), 0);
        ::close(fd);
    }
    rig.clock.advance(10 * ScopeRemoteControl::kTickMs); // frames and ticks go on: no SIGBUS
    EXPECT_FALSE(service->serving());
    ASSERT_EQ(lost.count(), 2);
    EXPECT_EQ(
        lost[0][0].toString(),
        QStringLiteral("The shared-memory block \"%1\" was made smaller by another program.\rFrames are no "
                       "longer published for other programs.")
            .arg(QString::fromStdString(blocks.dso.name())));
    EXPECT_TRUE(lost[1][0].toString().endsWith(QStringLiteral("The remote control is stopped.")));
    EXPECT_TRUE(rig.scope->state().acq.runDown); // the oscilloscope itself works on
}
