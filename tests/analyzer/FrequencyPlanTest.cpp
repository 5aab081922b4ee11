// The frequency plan: the points of a sweep, their texts, the generator ranges and time/div
// they need, and the start buttons with the audio range.

#include "analyzer/FrequencyPlan.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <map>

using namespace tarvik;

namespace {

// Every frequency of a sweep, with its range switch and time/div, as the sweep walks them.
struct PlannedPoint {
    double hertz;
    QString text;
    int generatorRange; // the range the generator plays in (0: not switched yet)
    QString timeDiv;
};

std::vector<PlannedPoint> walk(const SweepSettings& s, const PlotGeometry& g = {}) {
    std::vector<PlannedPoint> points;
    Multiplier t = s.dcFirst() ? Multiplier::dc() : Multiplier::first();
    int o = 0, range = 0;
    QString timeDiv = QStringLiteral("1ms");
    for (int guard = 0; guard < 100000; ++guard) {
        const double f = t.hertz(s);
        if (const auto r = rangeSwitch(f, o)) {
            o = r->o;
            range = r->generatorRange;
            timeDiv = QString::fromLatin1(r->timeDiv);
        }
        timeDiv = followTimeDiv(f, timeDiv);
        points.push_back({f, frequencyText(f), range, timeDiv});
        const int x = plotX(t.value(), double(s.span), s.logScale, g);
        t.next(s);
        if (x >= g.m() + g.w() || t.aboveMegahertz(s)) break;
    }
    return points;
}

const PlannedPoint& at(const std::vector<PlannedPoint>& points, double hertz) {
    for (const PlannedPoint& p : points)
        if (std::abs(p.hertz - hertz) < 1e-9) return p;
    static const PlannedPoint none{-1, {}, 0, {}};
    ADD_FAILURE() << "no point at " << hertz << " Hz";
    return none;
}

QStringList texts(const std::vector<PlannedPoint>& points, int count) {
    QStringList t;
    for (int i = 0; i < count && i < int(points.size()); ++i) t << points[static_cast<std::size_t>(i)].text;
    return t;
}

} // namespace

TEST(FrequencyPlan, DefaultsSweepTwentyEightPointsFromTenHertzToTenKilohertz) {
    const SweepSettings s;
    EXPECT_EQ(s.storedStop(), 100000);
    EXPECT_EQ(s.startHertz(), 10);
    const auto points = walk(s);
    ASSERT_EQ(points.size(), 28u);
    EXPECT_EQ(points.front().text, "10.00");
    EXPECT_EQ(points[9].text, "100.0");
    EXPECT_EQ(points[26].text, "9000.0");
    EXPECT_EQ(points.back().text, "10000");

    // The generator's ranges and the time/div as the frequency rises.
    const std::map<double, std::pair<int, const char*>> expected{
        {10, {4, "100ms"}},  {20, {4, "50ms"}},    {50, {5, "5ms"}},    {200, {5, "2ms"}},
        {500, {6, "0.5ms"}}, {2000, {6, "0.2ms"}}, {5000, {7, "50us"}}, {10000, {7, "50us"}}};
    for (const auto& [hertz, want] : expected) {
        const PlannedPoint& p = at(points, hertz);
        EXPECT_EQ(p.generatorRange, want.first) << hertz;
        EXPECT_EQ(p.timeDiv, want.second) << hertz;
    }
}

TEST(FrequencyPlan, LogStepsAreCountedExactlyInTheDecade) {
    SweepSettings s;
    s.stepIndex = 3; // 10 %
    const auto tenPercent = walk(s);
    EXPECT_EQ(texts(tenPercent, 3), (QStringList{"10.00", "11.00", "12.00"}));
    EXPECT_EQ(tenPercent.size(), 271u); // 90 points per decade and the stop
    for (double f : {99.0, 100.0, 110.0}) EXPECT_EQ(at(tenPercent, f).hertz, f);

    s.stepIndex = 2; // 20 %: 98, 100, 120 Hz, not the 102 and 122 Hz of summed doubles
    const auto twentyPercent = walk(s);
    EXPECT_EQ(at(twentyPercent, 98).text, "98.00");
    EXPECT_EQ(at(twentyPercent, 100).text, "100.0");
    EXPECT_EQ(at(twentyPercent, 120).text, "120.0");
}

TEST(FrequencyPlan, OctaveAndLinearSteps) {
    SweepSettings s;
    setOctaveSteps(s, true);
    EXPECT_FALSE(s.logSteps);
    EXPECT_EQ(octaveCheckCaption(s.octaveIndex), "1/3 Octave Freq. Steps");
    EXPECT_EQ(texts(walk(s), 4), (QStringList{"10.00", "12.59", "15.85", "19.95"}));
    setLogSteps(s, true);
    EXPECT_FALSE(s.octaveSteps);

    // Linear steps with a DC point first: 0, then the start frequency and its multiples.
    SweepSettings linear;
    linear.logScale = false;
    linear.logSteps = false;
    linear.startFromDc = true;
    linear.span = 10; // 1 kHz to 10 kHz
    const auto points = walk(linear);
    EXPECT_EQ(texts(points, 4), (QStringList{"0.000", "1000.0", "2000.0", "3000.0"}));
    EXPECT_EQ(points.back().text, "10000");
}

TEST(FrequencyPlan, StartButtonsFollowTheStopFrequencyAndTheAudioRange) {
    auto captions = [](int stop, bool audio) {
        QStringList c;
        for (const StartButton& b : startButtons(stop, audio))
            c << (b.visible ? b.caption : QStringLiteral("-"));
        return c;
    };
    EXPECT_EQ(captions(1, false), (QStringList{"1Hz", "10Hz", "100Hz", "1kHz"}));
    EXPECT_EQ(captions(2, false), (QStringList{"10Hz", "100Hz", "1kHz", "10kHz"}));
    EXPECT_EQ(captions(3, false), (QStringList{"100Hz", "1kHz", "10kHz", "100kHz"}));
    EXPECT_EQ(captions(0, false), (QStringList{"-", "1Hz", "10Hz", "100Hz"}));
    EXPECT_EQ(captions(2, true), (QStringList{"10Hz", "100Hz", "1kHz", "10kHz"}));
    EXPECT_EQ(stopCaption(2, true), "30kHz");

    // The start button stays when the audio range is entered and left.
    SweepSettings s;
    selectStart(s, 2); // 100 Hz at 10 kHz: span 100
    setAudioRange(s, true);
    selectStop(s, 2); // 30 kHz
    EXPECT_EQ(s.span, 30);
    EXPECT_EQ(s.storedStop(), 300000);
    selectStart(s, 1);
    EXPECT_EQ(s.span, 300);
    EXPECT_EQ(s.startHertz(), 100); // a 30 kHz audio range with span 300 starts at 100 Hz
    selectStop(s, 2);               // the same button again changes nothing
    EXPECT_EQ(s.span, 300);
    selectStop(s, 1);
    EXPECT_EQ(s.span, 1000);
    EXPECT_EQ(startButtonIndex(s), 1);
}

TEST(FrequencyPlan, AMegahertzSweepPlaysSixtyKilohertzInTheFiftyKilohertzRange) {
    SweepSettings s;
    selectStop(s, 3); // 1 MHz from 1 kHz
    const auto points = walk(s);
    const PlannedPoint& p = at(points, 60000);
    EXPECT_EQ(p.generatorRange, 7); // "50k": 60 kHz is set as it is
    EXPECT_EQ(generatorValue(60000), 60);
    EXPECT_EQ(at(points, 100000).generatorRange, 8);
    EXPECT_EQ(at(points, 1e6).timeDiv, "1us");
    EXPECT_EQ(points.back().hertz, 1e6);
}
