// The recorder's acquisition against the instrument model on virtual time: the reports it
// sends, one streamed report per tick, Single and Run with the wrap, the stop, the live
// drawing, a silent or lost instrument, the demo source, and the way in and out.

#include "RecorderRig.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <map>

using namespace tarvik;
using namespace tarvik::recorder;

namespace {

using Codes = std::vector<int>;

class Recorder : public ::testing::Test, protected test::RecorderRig {
protected:
    Recorder() {
        enter();
        countReports();
    }
    // The values report `number` leaves in the store: 255 - its bytes 16 (CH1) and 15 (CH2).
    static int ch1Of(int number) { return 255 - (number & 0xFF); }
    static int ch2Of(int number) { return 255 - ((number >> 8) & 0xFF); }
    void stopRun() { recorder.SpeedButtonRunClick(false); }
};

// Records the live line segments with the sample index of the tick that drew them.
class LiveSpy : public RecorderView {
public:
    explicit LiveSpy(const RecorderController& r) : m_recorder(r) {}
    struct Segment {
        int channel, x0, y0, x1, y1, index;
    };
    void liveSegment(int channel, int x0, int y0, int x1, int y1) override {
        segments.push_back({channel, x0, y0, x1, y1, m_recorder.state().sampleIndex});
    }
    void liveWipe() override { ++wipes; }
    std::vector<Segment> segments;
    int wipes = 0;

private:
    const RecorderController& m_recorder;
};

} // namespace

TEST_F(Recorder, StartSendsTheSettingsThenStreamsAndReadsOneReportPerTick) {
    recorder.SpeedButtonRunClick(true);
    // Both positions, free run at timebase code 17, the recorder's code 18, stop, stream.
    ASSERT_EQ(codes(), (Codes{14, 14, 14, 14, 9, 12}));
    const auto& sent = model.received();
    EXPECT_EQ(sent[2][6], 17);
    EXPECT_EQ(sent[2][8], 0); // trigger off
    EXPECT_EQ(sent[3][6], 18);
    EXPECT_EQ(sent[3][8], 0);
    clock.advance(RecorderController::kDiscardTickMs);
    EXPECT_EQ(model.streamCounter, RecorderController::kDiscardReports); // dropped at once
    ticks(5);
    EXPECT_EQ(model.streamCounter, RecorderController::kDiscardReports + 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(stored(0, i), ch1Of(32 + i)) << i;
        EXPECT_EQ(stored(1, i), ch2Of(32 + i)) << i;
    }
    EXPECT_EQ(recorder.state().status, QStringLiteral("Recording"));
}

TEST_F(Recorder, SingleTakes2001TicksAndLeavesAFullScreen) {
    countReports(300); // numbers above 255 give both channels something to show
    start(true);
    ticks(2000);
    EXPECT_TRUE(recorder.recording());
    ticks(1);
    EXPECT_FALSE(recorder.recording());
    EXPECT_EQ(model.streamCounter, 300 + 32 + 2001);
    const RecorderState& s = recorder.state();
    EXPECT_EQ(s.recordLength, 2000);
    EXPECT_TRUE(s.recordPresent); // as after a released Run
    EXPECT_EQ(s.status, QStringLiteral("    Stopped"));
    for (int i : {0, 1234, 1999}) EXPECT_EQ(stored(1, i), ch2Of(332 + i)) << i;
    // The stream is stopped and nothing it sent is left for whoever reads next.
    EXPECT_EQ(codes().back(), 9);
    EXPECT_EQ(transport->discards, 1);
}

TEST_F(Recorder, StoppingRunKeepsWhatWasRecorded) {
    struct Case {
        int before; // a first Run stopped after this many ticks
        int at;     // then a second one
        int length; // the record length afterwards
    };
    for (const Case c : {Case{500, 700, 699}, Case{500, 0, 499}, Case{500, 1, 499}}) {
        start();
        ticks(c.before);
        stopRun();
        start();
        ticks(c.at);
        stopRun();
        EXPECT_EQ(recorder.state().recordLength, c.length) << c.at;
        if (c.at > 1) {
            EXPECT_NE(stored(0, c.at - 1), kBlank);
            for (int i : {c.at, 1500, 2002}) EXPECT_EQ(stored(0, i), kBlank) << i;
        }
    }
}

TEST_F(Recorder, RunWrapsEvery2001TicksKeepingTheLastSampleAsTheFirst) {
    LiveSpy spy(recorder);
    recorder.setView(&spy);
    start();
    ticks(2001);
    EXPECT_EQ(recorder.state().sampleIndex, 2001);
    ticks(1); // report 32 + 2001 is stored at 2001, then becomes sample 0
    EXPECT_EQ(spy.wipes, 1);
    EXPECT_EQ(stored(0, 0), ch1Of(32 + 2001));
    EXPECT_EQ(recorder.state().sampleIndex, 1);
    spy.segments.clear();
    ticks(4); // index 1 starts the live trace at x0 + 1; index 4 reaches column 1
    ASSERT_EQ(spy.segments.size(), 2u);
    EXPECT_EQ(spy.segments[0].x0, kX0 + 1);
    EXPECT_EQ(spy.segments[0].y0, stored(1, 1) + kY0);
    EXPECT_EQ(spy.segments[0].x1, kX0 + 2);
    EXPECT_TRUE(recorder.recording());
}

TEST_F(Recorder, LiveTraceDrawsOneSegmentPerTwoPixelColumnChannel2First) {
    LiveSpy spy(recorder);
    recorder.setView(&spy);
    start();
    ticks(2001);
    std::map<int, int> columnAt; // sample index -> column drawn by its tick
    for (const auto& s : spy.segments) columnAt[s.index] = (s.x1 - kX0) / 2;
    EXPECT_FALSE(columnAt.contains(3));  // round(0.48) = 0: nothing
    EXPECT_EQ(columnAt.at(16), 3);       // round(2.56)
    EXPECT_FALSE(columnAt.contains(25)); // exactly 4, already reached at index 22
    EXPECT_EQ(columnAt.at(22), 4);
    EXPECT_EQ(columnAt.rbegin()->second, 320); // the full screen: x0 + 640
    for (std::size_t i = 0; i + 1 < spy.segments.size(); i += 2) {
        ASSERT_EQ(spy.segments[i].channel, 1);
        ASSERT_EQ(spy.segments[i + 1].channel, 0);
        ASSERT_EQ(spy.segments[i].x1, spy.segments[i + 1].x1);
    }
    EXPECT_EQ(spy.segments.size(), 2u * 320);
}

TEST_F(Recorder, ASilentInstrumentEndsTheRecordingOnce) {
    QSignalSpy lost(&link, &DeviceLink::deviceLost);
    start();
    ticks(10);
    model.silent = true;
    clock.advance(900);
    EXPECT_TRUE(recorder.recording()); // a second of silence is tolerated
    clock.advance(200);
    EXPECT_FALSE(recorder.recording());
    EXPECT_EQ(lost.count(), 1);
    EXPECT_FALSE(link.deviceOpened());
    EXPECT_EQ(recorder.state().recordLength, 9);
    // Run again without an instrument: stopped at once, and the user is told.
    prompts.calls.clear();
    recorder.SpeedButtonRunClick(true);
    EXPECT_FALSE(recorder.recording());
    EXPECT_EQ(prompts.calls, QStringList{QStringLiteral("noHardwareResponse")});
}

TEST_F(Recorder, ASlowStepToleratesTwoPeriodsOfSilence) {
    recorder.selectTimebase(recorderTimebaseRow("2000s"));
    start();
    ticks(2);
    model.silent = true;
    ticks(1);
    EXPECT_TRUE(recorder.recording()); // one period without a report
    ticks(1);
    EXPECT_TRUE(recorder.recording());
    ticks(1);
    EXPECT_FALSE(recorder.recording());
    EXPECT_EQ(recorder.state().sampleIndex, 2);
}

TEST_F(Recorder, AFailedReadEndsTheRecording) {
    QSignalSpy lost(&link, &DeviceLink::deviceLost);
    start();
    ticks(3);
    model.disconnected = true;
    ticks(1);
    EXPECT_FALSE(recorder.recording());
    EXPECT_EQ(lost.count(), 1);
}

TEST_F(Recorder, LeftoverStreamReportsAreDroppedWhenTheRecordingStops) {
    model.captureTimeMs = 1000;
    start();
    ticks(5);
    // Reports already on their way to the host, one of them beginning 100, 200.
    Payload leftover{};
    leftover[0] = 100;
    leftover[1] = 200;
    transport->pending.assign(3, leftover);
    stopRun();
    EXPECT_TRUE(transport->pending.empty());
    recorder.leave(false);
    model.clearReceived();
    scope.SpeedButtonRunClick(true);
    clock.advance(100);
    // Armed and waiting: no leftover was taken for a completed capture.
    const Codes sent = codes();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 10), 0) << ::testing::PrintToString(sent);
}

TEST_F(Recorder, LeavingGivesTheOscilloscopeItsSettingsBackByteForByte) {
    recorder.leave(false);
    scope.selectRange(0, 4);
    scope.setCoupling(1, Coupling::AC);
    scope.selectTimebase(3);
    scope.setTriggerOn(true);
    const SettingsRecord before = commands.settingsRecord();
    recorder.enter();
    recorder.selectRange(0, 0);
    recorder.setCoupling(0, Coupling::AC);
    start();
    ticks(20);
    EXPECT_NE(commands.settingsRecord(), before);
    recorder.leave(false);
    EXPECT_EQ(commands.settingsRecord(), before);
    EXPECT_FALSE(recorder.recording()); // leaving stopped it
    EXPECT_EQ(model.received().back()[0], 14);
    EXPECT_EQ(
        std::vector<std::uint8_t>(model.received().back().begin() + 1, model.received().back().begin() + 12),
        std::vector<std::uint8_t>(before.begin(), before.end()));
}

TEST_F(Recorder, PositionsAreOnePairWithTheOscilloscopes) {
    scope.setPosition(0, 10);
    EXPECT_EQ(recorder.state().channel[0].position, 10);
    model.clearReceived();
    recorder.setPosition(1, -5);
    EXPECT_EQ(scope.state().channel[1].position, -5);
    EXPECT_EQ(codes(), (Codes{14})); // the oscilloscope's handler sends once
    // A stopped record follows the control: the shift is the difference.
    start();
    ticks(50);
    stopRun();
    recorder.setPosition(0, 4);
    scope.setPosition(0, 1);
    EXPECT_EQ(recorder.state().channel[0].displayShift, 9);
    recorder.SpeedButtonRunClick(true); // a new recording sits where the controls are
    EXPECT_EQ(recorder.state().channel[0].displayShift, 0);
}

TEST(RecorderDemo, PlaysTheDemoWavesWithoutAnyReport) {
    test::RecorderRig rig(true);
    rig.enter();
    rig.recorder.selectTimebase(recorderTimebaseRow("5s"));
    rig.start();
    rig.ticks(3);
    EXPECT_TRUE(rig.model.received().empty());
    // 2 V per division: triangle / 100 + 128 on CH1, harmonics / 100 + 128 on CH2; 5 s per
    // division steps 4 entries per tick.
    const DemoTable t = demoTriangle(), h = demoHarmonics();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rig.stored(0, i), t[4 * i] / 100 + 128) << i;
        EXPECT_EQ(rig.stored(1, i), h[4 * i] / 100 + 128) << i;
    }
    rig.recorder.SpeedButtonRunClick(false);
    // 500 s per division: 400 entries per tick, wrapping every 300.
    rig.recorder.selectTimebase(recorderTimebaseRow("500s"));
    rig.start();
    rig.ticks(2);
    EXPECT_EQ(rig.stored(0, 1), t[100] / 100 + 128);
}

TEST(RecorderTables, DemoSourceTablesAndSteps) {
    const DemoTable t = demoTriangle();
    EXPECT_EQ(t[0], -50);
    EXPECT_EQ(t[149], -7500);
    EXPECT_EQ(t[150], -7450);
    EXPECT_EQ(t[299], 0);
    const DemoTable h = demoHarmonics();
    EXPECT_EQ(h[0], 1500);  // sin(pi/2) only
    EXPECT_EQ(h[75], 2500); // x = pi/2: 3000 - 1500 + 1000
    const std::pair<int, int> steps[] = {{500, 1},    {1000, 2},     {2500, 4},      {5000, 10},
                                         {25000, 40}, {250000, 400}, {1000000, 2000}};
    for (auto [timeCode, step] : steps) EXPECT_EQ(demoStepForTimeCode(timeCode), step) << timeCode;
    EXPECT_FALSE(demoStepForTimeCode(1500).has_value());
    // Clamped to the screen, integer division towards zero.
    const auto wave = demoWave(t, 5, 127);
    EXPECT_EQ(wave[0], 255);
    EXPECT_EQ(demoWave(t, 1, -128)[149], 0);
    EXPECT_EQ(demoWave(t, 100, 0)[0], 128); // -50 / 100 = 0
}
