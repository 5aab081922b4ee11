// A whole sweep through the real oscilloscope and generator controllers, transport code,
// frame reader, decoder, measurements and plot, against the instrument model with an RC
// low-pass between the generator's output and channel 1, on virtual time.

#include "AnalyzerRig.h"
#include "analyzer/Levels.h"
#include "scope/Timebase.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace tarvik;
using namespace tarvik::test;

namespace {

constexpr double kCorner = 1000; // Hz

struct Measured {
    SweepPoint point;
    double divisions; // channel 1's peak-to-peak on the screen, in divisions
};

} // namespace

TEST(AnalyzerEndToEnd, AnRcLowPassShowsItsGainAndPhase) {
    AnalyzerRig rig(false);
    rig.model.captureTimeMs = -1; // captures take their real time
    rig.model.noise = true;
    sim::attachGeneratorOutput(rig.model, sim::Circuit{sim::Circuit::Kind::RcLowPass, kCorner}, true);
    AnalyzerController& a = rig.analyzer;
    a.selectStart(2); // 100 Hz to 10 kHz
    a.setStep(3);     // 10 %
    a.setAutoVoltage(true);
    a.setNormalize(true);
    a.setPhasePlot(true);
    ASSERT_EQ(rig.generator.state().amplitude, 4.0);

    std::vector<Measured> measured;
    QObject::connect(&a.sweep(), &AnalyzerSweep::pointMeasured, [&](const SweepPoint& p) {
        const double f = p.hertz;
        const double vpp = 4.0 / std::sqrt(1 + (f / kCorner) * (f / kCorner));
        measured.push_back({p, vpp / rangeTable()[rig.scope.state().channel[0].range].voltsPerDivision});
    });
    // The time the captures may take: 1024 samples at the rate of each and the tick that sees
    // it. A frame whose first report begins with 0 or 100 reads as a leftover status report:
    // the reader discards it after its gap limit and captures again.
    std::int64_t captureBudgetMs = 0;
    QObject::connect(&rig.scope, &ScopeController::frameDisplayed, [&] {
        const int rate = timebaseTable()[rig.scope.state().timebase.row].samplesPerSecond;
        const std::int64_t capture =
            static_cast<std::int64_t>(std::ceil(1024 * 1000.0 / rate)) + ScopeController::kLoopMs;
        int arms = 0;
        for (const Payload& p : rig.model.received()) arms += p[0] == cmd::Arm;
        rig.model.clearReceived();
        captureBudgetMs +=
            arms * capture + (arms - 1) * (FrameReader::kFrameGapLimitMs + 2 * ScopeController::kLoopMs);
    });
    const std::int64_t start = rig.clock.nowMs();
    a.SpeedButton1Click();
    ASSERT_TRUE(rig.runSweep(600'000));
    const std::int64_t elapsed = rig.clock.nowMs() - start;
    EXPECT_LE(elapsed, captureBudgetMs + AnalyzerSweep::kSettleMs * a.sweep().uploads());

    ASSERT_EQ(measured.size(), 181u);
    const QStringList& list = a.results();
    ASSERT_EQ(list.size(), 182);
    EXPECT_EQ(list[0], "  Hz\t Vrms\tdBV\tdeg");
    for (std::size_t i = 0; i < measured.size(); ++i) {
        const QStringList fields = list[static_cast<qsizetype>(i) + 1].split('\t');
        ASSERT_EQ(fields.size(), 4);
        const double f = fields[0].toDouble();
        const double gain = fields[2].toDouble() - 20 * std::log10(std::numbers::sqrt2);
        const double phase = fields[3].toDouble();
        const double wantGain = 20 * std::log10(1 / std::sqrt(1 + (f / kCorner) * (f / kCorner)));
        const double wantPhase = -std::atan(f / kCorner) * 180 / std::numbers::pi;
        const bool fullDivision = measured[i].divisions >= 1;
        EXPECT_NEAR(gain, wantGain, fullDivision ? 0.2 : 1.0)
            << list[static_cast<qsizetype>(i) + 1].toStdString();
        EXPECT_NEAR(phase, wantPhase, fullDivision ? 1.5 : 4.0)
            << list[static_cast<qsizetype>(i) + 1].toStdString();
        if (f == kCorner) {
            EXPECT_NEAR(gain, -3.01, 0.2);
            EXPECT_NEAR(phase, -45, 1.5);
        }
    }

    // The redraw from the list puts every point where the sweep drew it.
    const std::vector<PlacedTrace> placed = placeTraces(a.axes(), list, a.plot().geometry());
    ASSERT_EQ(placed.size(), 1u);
    ASSERT_EQ(placed[0].points.size(), measured.size());
    for (std::size_t i = 0; i < measured.size(); ++i) {
        const PlacedPoint& q = placed[0].points[i];
        const SweepPoint& p = measured[i].point;
        EXPECT_EQ(q.x, p.x) << i;
        EXPECT_NEAR(q.yLevel, p.yLevel, 1) << i;
        EXPECT_NEAR(q.yPhase, p.yPhase, 1) << i;
    }
}
