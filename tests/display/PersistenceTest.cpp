// Persistence on the screen: the colour tables and their legend, the pixel walk, the
// colour-graded and variable pictures frame by frame, and the infinite mode's copy pen.

#include "display/ScopeScreen.h"
#include "support/ScopeRig.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

QRgb rgb(int r, int g, int b) {
    return qRgb(r, g, b) & 0xFFFFFF;
}

class Persisting : public ::testing::Test, protected test::ScopeRig {
protected:
    Persisting() {
        scope.setView(&screen);
        scope.selectDefaults();
        scope.setHorizontalPosition(32);
        scope.setFileReplay(true);
    }
    // One frame with channel 1 flat at `level` (channel 2 at 0). "Single" redraws the frame on
    // the screen before it captures; that must not enter the frame a second time.
    void frame(int level) {
        std::fill_n(scope.records().display.begin() + kCh1Base, kChannelPoints, level);
        std::fill_n(scope.records().display.begin(), kChannelPoints, 0);
        scope.SpeedButtonSingleClick(true);
        clock.advance(ScopeController::kLoopMs);
    }
    QRgb at(int x, int y) const { return screen.canvas().pixel(x, y); }
    QRgb entry(int channel, int k) const { return screen.persistence().table(channel)[k] & 0xFFFFFF; }
    QRgb colour(ColorTable::Slot slot) const { return screen.colors().rgb(slot) & 0xFFFFFF; }
    const PersistenceState& p() const { return scope.state().persistence; }
    int row(int level) const { return T + 255 - level; }

    ScopeScreen screen{scope};
    const int L = 11, T = 20;
};

} // namespace

TEST_F(Persisting, ColourTablesFromTheChannelColours) {
    scope.PersistencewithIntensityGrading1Click();
    scope.SpeedButton23Click(true);
    EXPECT_EQ(entry(0, 0), rgb(220, 0, 1)); // 545 steps: blue, then red, then green
    EXPECT_EQ(entry(0, 1), rgb(220, 0, 18));
    EXPECT_EQ(entry(0, 31), rgb(255, 255, 255));
    EXPECT_EQ(entry(0, 32), colour(ColorTable::Background)); // past the ramp
    EXPECT_EQ(entry(1, 0), rgb(1, 128, 0));                  // red, then green, then blue
    EXPECT_EQ(entry(1, 1), rgb(21, 128, 0));
    // The legend: two columns per entry, channel 1 above the graticule, channel 2 at the bottom.
    EXPECT_EQ(at(L, T - 6), entry(0, 0));
    EXPECT_EQ(at(L + 4, T - 3), entry(0, 1));
    EXPECT_EQ(at(L + 2, T - 6), colour(ColorTable::Background));
    EXPECT_EQ(at(L + 93, 299 - 7), entry(1, 31));

    scope.VariablePersistence1Click(); // "16" on the light background: all three components rise
    scope.SpeedButton23Click(true);
    EXPECT_EQ(entry(0, 0), rgb(221, 1, 1));
    EXPECT_EQ(entry(0, 7), rgb(255, 119, 119));
    EXPECT_EQ(entry(0, 15), rgb(255, 255, 255));

    ColorTable dark = ColorTable::brightScreen();
    dark.stored[ColorTable::Background] = 0x000000;
    dark.stored[ColorTable::Ch2] = 0xFFFFFF; // already the stop colour of mode 2
    screen.setColors(dark);
    scope.setVariableDuration(7); // restarts with the new colours: towards black
    EXPECT_EQ(entry(0, 0), rgb(219, 0, 0));
    EXPECT_EQ(entry(0, 7), rgb(0, 0, 0));
    scope.PersistencewithIntensityGrading1Click();
    scope.SpeedButton23Click(true);
    for (int k : {0, 15, 31}) EXPECT_EQ(entry(1, k), rgb(0, 0, 0)) << k; // white: the background stays
}

TEST_F(Persisting, GraticuleTestFollowsTheGeometry) {
    const Persistence& p = screen.persistence();
    struct Case {
        int x, y;
        bool on;
    } cases[] = {{L + 10, 146, true},  {L + 10, 150, true}, {L + 10, 145, false},   {L + 10, 151, false},
                 {L + 15, 147, false}, {L + 50, 100, true}, {L + 25, T + 64, true}, {L + 25, T + 65, false},
                 {-1, 10, false},      {L + 650, 200, true}};
    for (const Case& c : cases) EXPECT_EQ(p.onGraticule(c.x, c.y), c.on) << c.x << "," << c.y;
}

TEST_F(Persisting, WalkOfATrace) {
    const Persistence& p = screen.persistence();
    auto padded = [](std::vector<QPoint> middle) {
        std::vector<QPoint> points(5, QPoint(100, 100));
        points.insert(points.end(), middle.begin(), middle.end());
        points.insert(points.end(), 4, QPoint(200, 200));
        return points;
    };
    using Points = std::vector<QPoint>;
    struct Case {
        const char* what;
        Points points;
        bool joined;
        Points expected;
    };
    const Case cases[] = {
        // A tie steps x first: (1, 0), not the (1, 1) of the inverting canvas's lines.
        {"tie", padded({{0, 0}, {2, 1}, {2, 1}}), true, {{0, 0}, {1, 0}, {2, 1}}},
        {"steep", padded({{5, 5}, {6, 8}, {6, 8}}), true, {{5, 5}, {5, 6}, {6, 7}, {6, 8}}},
        {"backwards", padded({{3, 3}, {0, 3}, {0, 3}}), true, {{3, 3}, {2, 3}, {1, 3}, {0, 3}}},
        {"dots", padded({{1, 1}, {9, 9}, {4, 4}}), false, {{1, 1}, {9, 9}}},
        {"ten points", Points(10, QPoint(50, 50)), true, {}},
        {"eleven points", Points(11, QPoint(50, 50)), true, {{50, 50}}},
    };
    for (const Case& c : cases) EXPECT_EQ(p.walked(c.points, c.joined), c.expected) << c.what;
}

TEST_F(Persisting, ColourGradedCountsHitsAndForgetsAfterTheDuration) {
    scope.PersistencewithIntensityGrading1Click();
    scope.SpeedButton23Click(true);
    const int x = L + 25, grid = L + 100;
    // A frame enters the picture when the next one replaces it.
    frame(100); // hit once
    std::vector<QRgb> steady;
    for (int n = 1; n <= 40; ++n) {
        frame(200);
        steady.push_back(at(x, row(200)));
        if (n == 32) {
            EXPECT_EQ(at(x, row(100)), entry(0, 0));
            EXPECT_EQ(at(grid, row(100)), entry(0, 0));
        }
        if (n == 33) { // it entered with frame 1: 32 frames later it has gone
            EXPECT_EQ(at(x, row(100)), colour(ColorTable::Background));
            EXPECT_EQ(at(grid, row(100)), colour(ColorTable::Dark_Grid));
            EXPECT_EQ(screen.persistence().hits(0, x, row(100)), 0);
        }
    }
    // steady[n - 1]: the pixel after n frames, hit n - 1 times.
    EXPECT_EQ(steady[1], entry(0, 0));
    EXPECT_EQ(steady[2], entry(0, 0));
    EXPECT_EQ(steady[3], entry(0, 1));
    EXPECT_EQ(steady[32], entry(0, 30));
    EXPECT_EQ(steady[33], entry(0, 31));
    EXPECT_EQ(steady[39], entry(0, 31));
    EXPECT_EQ(screen.persistence().hits(0, x, row(200)), 32);
    // Releasing "Run" would enter the last frame; releasing "Persist" shows the plain traces.
    scope.releasePersist();
    EXPECT_EQ(at(x, row(200)), colour(ColorTable::Ch1));
    EXPECT_EQ(at(x, row(100)), colour(ColorTable::Background));
}

TEST_F(Persisting, InfiniteGradedDurationNeverForgets) {
    scope.PersistencewithIntensityGrading1Click();
    scope.setGradedDuration(0);
    scope.SpeedButton23Click(true);
    frame(100);
    for (int n = 0; n < 70; ++n) frame(50 + n % 2);
    EXPECT_EQ(screen.persistence().hits(0, L + 25, row(100)), 1);
    EXPECT_EQ(at(L + 25, row(100)), entry(0, 0));
    EXPECT_EQ(screen.persistence().hits(0, L + 25, row(50)), 35);
}

TEST_F(Persisting, ExpiringAShortTraceLeavesTheLongerOneBeforeItAlone) {
    // "Dot Join" at "1us" turns 651 dots into 326 joined points without releasing "Persist":
    // the expiring walk must end where the shorter trace ended, not in the stale tail.
    Persistence p(ScreenGeometry::mainScreen());
    p.buildTables(2, 31, ColorTable::brightScreen());
    QImage image(672, 299, QImage::Format_RGB32);
    Persistence::Paint paint;
    paint.joined = false;
    auto dots = [](int n) {
        std::vector<QPoint> points;
        for (int i = 0; i < n; ++i) points.emplace_back(11 + i, 100);
        return points;
    };
    const std::vector<QPoint> none;
    p.graded(0, dots(651), paint, image); // slot 0
    for (int n = 2; n <= 32; ++n) p.graded(0, none, paint, image);
    p.graded(0, dots(326), paint, image); // slot 0 again, after the long one expired
    p.graded(0, dots(651), paint, image);
    for (int n = 35; n <= 64; ++n) p.graded(0, none, paint, image);
    EXPECT_EQ(p.hits(0, 500, 100), 1);
    p.graded(0, none, paint, image); // the short one expires
    EXPECT_EQ(p.hits(0, 200, 100), 1);
    EXPECT_EQ(p.hits(0, 500, 100), 1);
    EXPECT_EQ(image.pixel(500, 100) & 0xFFFFFF, p.table(0)[0] & 0xFFFFFF);
}

TEST_F(Persisting, VariableShowsTheNewestInARampAndPaintsTheOldestOver) {
    scope.VariablePersistence1Click();
    scope.setVariableDuration(7);
    scope.SpeedButton23Click(true);
    for (int n = 1; n <= 10; ++n) frame(10 * n); // frame n enters with frame n + 1
    const int x = L + 25;
    EXPECT_EQ(at(x, row(80)), entry(0, 0)); // the newest in the picture
    EXPECT_EQ(at(x, row(20)), entry(0, 6)); // the seventh newest
    EXPECT_EQ(at(x, row(10)), entry(0, 7)); // the eighth: the stop colour (white)
    EXPECT_EQ(entry(0, 7), rgb(255, 255, 255));
    EXPECT_EQ(at(L + 100, row(10)), colour(ColorTable::Dark_Grid)); // its grid pixels restored
    EXPECT_EQ(at(L + 100, row(20)), entry(0, 6));
    EXPECT_EQ(at(x, row(100)), colour(ColorTable::Background)); // the frame on show is suppressed
}

TEST_F(Persisting, InfiniteModeKeepsEveryTraceUntilReleased) {
    frame(100);
    scope.SpeedButton23Click(true); // persistence starts from the picture on the screen
    frame(50);
    frame(150);
    for (int level : {100, 50, 150}) EXPECT_EQ(at(L + 25, row(level)), colour(ColorTable::Ch1)) << level;
    scope.SpeedButton23Click(false); // a full clear and the current traces
    EXPECT_EQ(at(L + 25, row(100)), colour(ColorTable::Background));
    EXPECT_EQ(at(L + 25, row(50)), colour(ColorTable::Background));
    EXPECT_EQ(at(L + 25, row(150)), colour(ColorTable::Ch1));
    frame(60); // inverting again: the old trace goes
    EXPECT_EQ(at(L + 25, row(150)), colour(ColorTable::Background));
}

TEST_F(Persisting, InfiniteModeKeepsTheXyFigureInItsColourAndThePixelModesAreOffForIt) {
    auto slope = [&](int offset) {
        for (int k = 0; k < kChannelPoints; ++k) {
            scope.records().display[kCh1Base + k] = (k / 16 + offset) % 256;
            scope.records().display[k] = 255 - (k / 16 + offset) % 256;
        }
        scope.SpeedButtonSingleClick(true);
        clock.advance(ScopeController::kLoopMs);
    };
    scope.selectMathView(MathView::XY);
    slope(0);
    const std::vector<QPoint> first = screen.mathPoints();
    ASSERT_FALSE(first.empty());
    scope.SpeedButton23Click(true);
    slope(40);
    int kept = 0;
    for (const QPoint& p : first) kept += at(p.x(), p.y()) == colour(ColorTable::Math1);
    EXPECT_EQ(kept, int(first.size()));
    // The counting modes are not offered while the figure is shown.
    scope.PersistencewithIntensityGrading1Click();
    EXPECT_EQ(p().mode, 1);
}
