// The sweep's state machine on scripted readings: when a reading is accepted, autoranging,
// normalising, the DC point, Pause and Stop, and an instrument that goes away.

#include "AnalyzerRig.h"
#include "analyzer/Levels.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// Every status text shown.
struct StatusLog {
    explicit StatusLog(AnalyzerController& a) {
        QObject::connect(&a, &AnalyzerController::statusChanged, [this](const QString& t) { texts << t; });
    }
    bool saw(const QString& text) const { return texts.contains(text); }
    QStringList texts;
};

// The readings taken for each point, in the order of the points.
struct PointLog {
    explicit PointLog(AnalyzerRig& rig) {
        QObject::connect(&rig.analyzer.sweep(), &AnalyzerSweep::pointMeasured,
                         [this, &rig](const SweepPoint& p) {
                             const int readings = rig.analyzer.sweep().readings();
                             perPoint.push_back(readings - last);
                             last = readings;
                             lines << p.line;
                             points.push_back(p);
                         });
    }
    std::vector<int> perPoint;
    QStringList lines;
    std::vector<SweepPoint> points;
    int last = 0;
};

} // namespace

TEST(Sweep, ADriftingReadingIsAcceptedAtTheTwentyFirstReadingAndAtOnceWithTheHundredPercentStep) {
    for (const auto& [step, expected] : {std::pair{3, 21}, std::pair{0, 1}}) {
        AnalyzerRig rig;
        PointLog log(rig);
        double reading = 0.5;
        rig.meter.levels_ = [&](int) { return ChannelLevels{128, reading *= 1.1, 0}; }; // 10 % more each time
        rig.analyzer.setStep(step);
        rig.analyzer.SpeedButton1Click();
        ASSERT_TRUE(rig.clock.advanceUntil([&] { return log.perPoint.size() >= 2; }, 600'000, 10));
        rig.analyzer.SpeedButton2Click();
        EXPECT_EQ(log.perPoint[0], 1) << "the first point is not tested for steadiness";
        EXPECT_EQ(log.perPoint[1], expected) << "step " << stepCaption(step).toStdString();
    }
}

TEST(Sweep, AMeanCodeNearTheLimitTakesThirtyOneReadingsAndAsksToMoveTheTrace) {
    AnalyzerRig rig;
    PointLog log(rig);
    rig.meter.levels_ = [](int) { return ChannelLevels{50, 1.0, 0}; };
    StatusLog status(rig.analyzer);
    rig.analyzer.SpeedButton1Click();
    ASSERT_TRUE(rig.clock.advanceUntil([&] { return !log.perPoint.empty(); }, 600'000, 10));
    EXPECT_EQ(log.perPoint[0], 31);
    EXPECT_TRUE(status.saw("Adjust oscilloscope trace Y position upwards!"));
    rig.analyzer.SpeedButton2Click();
}

TEST(Sweep, TenMillivoltsAutorangeFromFiveVoltsToPointTwoAndTheStartRangeComesBack) {
    AnalyzerRig rig;
    PointLog log(rig);
    rig.scope.selectRange(0, 0); // "5V": the sweep lists volts
    // 10 mVrms in the unit of channel 1's range.
    rig.meter.levels_ = [&](int) {
        return ChannelLevels{128, channelScale(rig.scope.state().channel[0].range).millivolts ? 10.0 : 0.010,
                             0};
    };
    std::vector<int> ranges; // channel 1's ranges as they change
    QObject::connect(&rig.scope, &ScopeController::channelChanged, [&](int ch) {
        const int r = rig.scope.state().channel[0].range;
        if (ch == 0 && (ranges.empty() ? r != 0 : ranges.back() != r)) ranges.push_back(r);
    });
    StatusLog status(rig.analyzer);
    rig.analyzer.setAutoVoltage(true);
    rig.analyzer.SpeedButton1Click();
    ASSERT_TRUE(rig.clock.advanceUntil([&] { return !log.points.empty(); }, 600'000, 10));
    EXPECT_EQ(rig.scope.state().channel[0].range, 4); // "0.2V", the analyzer's "30mV"
    // The reading is listed in the sweep's volts, its dBV taken on the range it was read on.
    EXPECT_EQ(log.lines[0], "10.00\t0.010\t-40.003");
    EXPECT_EQ(rig.analyzer.results()[0], headerLine(false));
    EXPECT_TRUE(status.saw("Changing Voltage Scale..."));
    rig.analyzer.SpeedButton2Click();
    EXPECT_EQ(rig.scope.state().channel[0].range, 0) << "the start range is restored";
    EXPECT_EQ(ranges, (std::vector<int>{1, 2, 3, 4, 0}));
}

TEST(Sweep, NormalisingTakesTheRatioInVoltsAndAFlatChannelTwoReadsZero) {
    struct Case {
        int ch1Range, ch2Range;
        double ch1, ch2; // readings in each channel's unit
        const char* line;
    };
    // The generator's 4 Vpp are 1.414 Vrms: channel 1 equal to channel 2 reads 1.414 V.
    const Case cases[] = {
        {1, 4, 1.0, 1414.2136, "10.00\t1.000\t-0.021"},      // CH2 in mV, CH1 in V
        {4, 5, 100.0, 141.42136, "10.00\t1000.000\t-0.003"}, // both in mV: listed in mV
        {1, 1, 1.0, 0.0, "10.00\t0.0000\t-80"},              // a flat channel 2
    };
    for (const Case& c : cases) {
        AnalyzerRig rig;
        PointLog log(rig);
        rig.scope.selectRange(0, c.ch1Range);
        rig.scope.selectRange(1, c.ch2Range);
        rig.meter.levels_ = [&](int ch) { return ChannelLevels{128, ch == 0 ? c.ch1 : c.ch2, 0}; };
        rig.analyzer.setNormalize(true);
        StatusLog status(rig.analyzer);
        rig.analyzer.SpeedButton1Click();
        ASSERT_TRUE(rig.clock.advanceUntil([&] { return !log.points.empty(); }, 600'000, 10));
        EXPECT_EQ(log.lines[0], c.line);
        if (c.ch2 == 0) {
            EXPECT_TRUE(status.saw("CH2 has no signal!"));
            EXPECT_EQ(log.points[0].yLevel,
                      rig.analyzer.plot().geometry().m() + rig.analyzer.plot().geometry().h());
        }
        rig.analyzer.SpeedButton2Click();
    }
}

TEST(Sweep, TheDcPointPlaysPlusThenMinusDcWithThreeCapturesEachThenTheSine) {
    AnalyzerRig rig;
    PointLog log(rig);
    rig.analyzer.setLogScale(false);
    rig.analyzer.setStartFromDc(true);
    QStringList played; // what the generator played at each capture
    QObject::connect(&rig.scope, &ScopeController::frameDisplayed, [&] {
        const GeneratorState& g = rig.generator.state();
        played << (g.isDown(WaveKind::DC)     ? (g.positiveDc ? "+DC" : "-DC")
                   : g.isDown(WaveKind::Sine) ? "Sine"
                                              : "?");
    });
    bool plus = true;
    rig.meter.levels_ = [&](int) {
        plus = rig.generator.state().positiveDc;
        return ChannelLevels{128, 1.0, plus ? 2.0 : -2.0};
    };
    rig.analyzer.SpeedButton1Click();
    ASSERT_TRUE(rig.clock.advanceUntil([&] { return log.points.size() >= 2; }, 600'000, 10));
    rig.analyzer.SpeedButton2Click();
    EXPECT_EQ(played.mid(0, 7), (QStringList{"+DC", "+DC", "+DC", "-DC", "-DC", "-DC", "Sine"}));
    // |2 − (−2)|/2/√2 = 1.414
    EXPECT_EQ(log.lines[0], "  0\t1.414\t2.990");
    EXPECT_EQ(log.points[0].x, rig.analyzer.plot().geometry().m());
    EXPECT_TRUE(log.lines[1].startsWith("10.00\t"));
}

TEST(Sweep, PauseHoldsTheSweepAndStopEndsItAtOnceInTheSettleAndTheWait) {
    AnalyzerRig rig;
    PointLog log(rig);
    QSignalSpy finished(&rig.analyzer.sweep(), &AnalyzerSweep::finished);
    rig.analyzer.SpeedButton1Click();
    rig.analyzer.setPaused(true);
    // Held before the autoranging of the first point.
    ASSERT_TRUE(rig.clock.advanceUntil(
        [&] { return rig.analyzer.status() == "        Click \"Pause\" to continue."; }, 600'000, 10));
    int readings = rig.analyzer.sweep().readings();
    rig.clock.advance(10'000);
    EXPECT_EQ(rig.analyzer.sweep().readings(), readings) << "nothing is measured while paused";
    EXPECT_TRUE(log.points.empty());
    // Pressed again while the point is drawn: held after it.
    QMetaObject::Connection again = QObject::connect(&rig.analyzer.sweep(), &AnalyzerSweep::pointMeasured,
                                                     [&] { rig.analyzer.setPaused(true); });
    rig.analyzer.setPaused(false);
    QObject::disconnect(again);
    EXPECT_EQ(log.points.size(), 1u);
    EXPECT_EQ(rig.analyzer.status(), "     Click Pause to continue.");
    rig.clock.advance(10'000);
    EXPECT_EQ(log.points.size(), 1u);

    // Released, the next point's upload settles: Stop there ends the sweep at once.
    rig.analyzer.setPaused(false);
    ASSERT_TRUE(rig.analyzer.running());
    rig.clock.advance(100);
    readings = rig.analyzer.sweep().readings();
    rig.analyzer.SpeedButton2Click();
    EXPECT_FALSE(rig.analyzer.running());
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(rig.analyzer.status(), "");
    rig.clock.advance(10'000);
    EXPECT_EQ(rig.analyzer.sweep().readings(), readings);

    // Stop in the wait time: the captures of the wait end with it.
    rig.analyzer.setWait(2); // "2s"
    rig.analyzer.SpeedButton1Click();
    ASSERT_TRUE(rig.clock.advanceUntil([&] { return rig.analyzer.sweep().readings() >= 3; }, 600'000, 1));
    rig.analyzer.SpeedButton2Click();
    EXPECT_FALSE(rig.analyzer.running());
    EXPECT_TRUE(rig.scope.idle());
    const int stopped = rig.analyzer.sweep().readings();
    rig.clock.advance(10'000);
    EXPECT_EQ(rig.analyzer.sweep().readings(), stopped);
}

TEST(Sweep, TheBordersHoldOnlyTheLabelsAfterATraceAboveThePlot) {
    AnalyzerRig rig;
    // Just above "2V"'s full scale: the trace runs in the top margin.
    rig.meter.levels_ = [](int) { return ChannelLevels{128, 2.06, 0}; };
    PointLog log(rig);
    StatusLog status(rig.analyzer);
    rig.analyzer.SpeedButton1Click();
    ASSERT_TRUE(rig.clock.advanceUntil([&] { return log.points.size() >= 3; }, 600'000, 10));
    EXPECT_TRUE(status.saw("Trace is above the display area!"));
    rig.analyzer.SpeedButton2Click();
    BodePlot labelsOnly;
    labelsOnly.curve_0(rig.analyzer.axes());
    labelsOnly.tekstit(rig.analyzer.axes());
    const int m = labelsOnly.geometry().m();
    EXPECT_EQ(rig.analyzer.plot().image().copy(0, 0, labelsOnly.geometry().width, m),
              labelsOnly.image().copy(0, 0, labelsOnly.geometry().width, m));
}

TEST(Sweep, AnInstrumentThatFallsSilentEndsTheSweepAndKeepsItsPoints) {
    AnalyzerRig rig;
    PointLog log(rig);
    rig.analyzer.SpeedButton1Click();
    ASSERT_TRUE(rig.clock.advanceUntil([&] { return log.points.size() >= 2; }, 600'000, 10));
    rig.model.silent = true;
    ASSERT_TRUE(rig.runSweep(60'000)) << "the sweep ends when the frame reader gives up";
    EXPECT_EQ(rig.analyzer.results().mid(1, 2), log.lines.mid(0, 2));
    EXPECT_GE(rig.analyzer.results().size(), 3);
}

TEST(Sweep, NoScopeReadsTwoVoltsWithoutCapturing) {
    AnalyzerRig rig;
    rig.analyzer.setNoScope(true);
    rig.analyzer.selectStart(3); // 1 kHz to 10 kHz
    int frames = 0;
    QObject::connect(&rig.scope, &ScopeController::frameDisplayed, [&] { ++frames; });
    rig.analyzer.SpeedButton1Click();
    ASSERT_TRUE(rig.runSweep());
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(rig.analyzer.results().size(), 11); // the header and 1, 2, ... 10 kHz
    EXPECT_EQ(rig.analyzer.results()[1], "1000.0\t2.000\t6.000");
}

TEST(Sweep, TheEquivalentTimeStepsComeWithoutTheirNoticeAndChannelTwoTriggers) {
    AnalyzerRig rig;
    rig.analyzer.setNoScope(true);
    rig.analyzer.selectStop(2);  // 100 kHz
    rig.analyzer.selectStart(3); // from 10 kHz
    rig.analyzer.SpeedButton1Click();
    ASSERT_TRUE(rig.runSweep());
    const ScopeState& s = rig.scope.state();
    EXPECT_EQ(timebaseTable()[s.timebase.row].caption, "5us"); // 100 kHz in "500k"
    EXPECT_TRUE(s.timebase.ets);
    EXPECT_TRUE(s.trigger.on);
    EXPECT_EQ(s.trigger.source, 0); // "Ch2", pressed with the "50k" range
    EXPECT_FALSE(rig.prompts.calls.contains("etsNotice"));
    rig.scope.selectTimebase(QStringLiteral("20us")); // outside a sweep the notice is shown
    EXPECT_TRUE(rig.prompts.calls.contains("etsNotice"));
}
