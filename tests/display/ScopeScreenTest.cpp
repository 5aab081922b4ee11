// The screen on fixed display records: graticule and frame at their coordinates, traces on
// the rows of their levels, clipping under the frame lines, markers, and every inverting
// figure removed exactly by drawing it again.

#include "ScreenFixture.h"

#include <gtest/gtest.h>
#include <set>

using namespace tarvik;
using test::Screen;

// The fixture's L and T (11 and 20) must equal the screen's own graticule origin, because every
// pixel probe below is an offset from them.
TEST_F(Screen, GraticuleAndFrameFromTheImageSize) {
    EXPECT_EQ(screen.geometry().left, L);
    EXPECT_EQ(screen.geometry().top, T);
    const QRgb grid = colour(ColorTable::Dark_Grid), frame = colour(ColorTable::Bright_Grid);
    const QRgb background = colour(ColorTable::Background);
    // Nine horizontal grid rows 32 pixels apart run from T to T+256. x = L+25 lies midway between
    // two vertical lines, so a grid colour there belongs to the row.
    for (int i = 0; i <= 8; ++i) EXPECT_EQ(at(L + 25, T + 32 * i), grid) << i;
    for (int i = 0; i <= 13; ++i) EXPECT_EQ(at(L + 50 * i, T + 16), grid) << i;
    EXPECT_EQ(at(L + 10, T + 126), grid); // centre-line tick
    EXPECT_EQ(at(L + 10, T + 125), background);
    EXPECT_EQ(at(L + 2, T + 6), grid); // edge tick
    EXPECT_EQ(at(L + 648, T + 45), grid);
    // The frame lies one pixel outside the graticule on every side: at x = L−1 and L+651, and at y
    // = T−1 and T+257.
    for (auto [x, y] : {std::pair{L - 1, T - 1}, {L + 651, T + 257}, {L + 300, T - 1}, {L - 1, T + 200}})
        EXPECT_EQ(at(x, y), frame) << x << "," << y;
    EXPECT_EQ(at(L + 25, T + 16), background);
    // After setBrightGrid(true) the same grid pixel takes the frame colour with no further show(),
    // so the switch repaints the grid by itself.
    screen.setBrightGrid(true);
    EXPECT_EQ(at(L + 25, T + 32), frame);
}

// Levels map to rows as y = T + 255 − level. Level 100 gives T+155 and level 127 gives T+128, the
// centre line. Channel 0 is drawn in the Ch1 colour.
TEST_F(Screen, TraceLandsOnTheRowOfItsLevelAndLevel127OnTheCentreLine) {
    fillChannel(0, [](int) { return 100; });
    fillChannel(1, [](int) { return 127; });
    show();
    const auto& ch1 = screen.tracePoints(0);
    ASSERT_EQ(ch1.size(), 651u); // one point per pixel, two record points apart, at the real-time steps
    for (const QPoint& p : ch1) EXPECT_EQ(p.y(), T + 155);
    EXPECT_EQ(ch1.front().x(), L);
    EXPECT_EQ(ch1.back().x(), L + 650);
    EXPECT_EQ(at(L + 25, T + 155), colour(ColorTable::Ch1));
    for (const QPoint& p : screen.tracePoints(1)) EXPECT_EQ(p.y(), T + 128);
}

// Levels 0 and 255 are placed on the frame rows T+257 and T−1 instead of T+255 and T, so the frame
// colour covers them. The last check makes sure no Ch1 line runs along the bottom grid row
// instead.
TEST_F(Screen, ExtremeLevelsDisappearUnderTheFrameLines) {
    fillChannel(0, [](int) { return 0; });
    fillChannel(1, [](int) { return 255; });
    show();
    EXPECT_EQ(screen.tracePoints(0).front().y(), T + 257);
    EXPECT_EQ(screen.tracePoints(1).front().y(), T - 1);
    for (int x : {L, L + 99, L + 649}) {
        EXPECT_EQ(at(x, T + 257), colour(ColorTable::Bright_Grid)) << x;
        EXPECT_EQ(at(x, T - 1), colour(ColorTable::Bright_Grid)) << x;
        EXPECT_NE(at(x, T + 255), colour(ColorTable::Ch1)) << x; // no line along the lowest grid row
    }
}

TEST_F(Screen, EveryFigureDrawnTwiceRestoresTheImage) {
    // Channel 0 gets a sine around the centre and channel 1 a square wave that switches every 50
    // points, so the traces cross many rows and overlap the markers.
    fillChannel(0, [](int k) { return 128 + static_cast<int>(100 * std::sin(k / 40.0)); });
    fillChannel(1, [](int k) { return (k / 50) % 2 ? 30 : 220; });
    scope.setHorizontalPosition(24); // brings the trigger-point marker onto the screen
    // This copy, taken before show(), is the reference that poisto() must give back pixel for
    // pixel.
    const QImage empty = screen.canvas().image().copy();
    show();
    EXPECT_TRUE(screen.traceDrawn(0) && screen.traceDrawn(1));
    EXPECT_NE(screen.canvas().image(), empty);
    screen.poisto();
    EXPECT_EQ(screen.canvas().image(), empty);

    // piirrot() draws the traces again. Each marker change below is later undone in reverse order,
    // so the image can match only if every move erases exactly what it drew before.
    screen.piirrot();
    const QImage withTraces = screen.canvas().image().copy();
    scope.setTriggerOn(true); // trigger-level marker
    scope.setTriggerLevel(40);
    scope.setPosition(1, 30); // zero marker and the stored trace move
    scope.setTriggerSource(trig::SourceCh2);
    scope.setTriggerSource(trig::SourceCh1);
    scope.setPosition(1, 0);
    scope.setTriggerLevel(127);
    scope.setTriggerOn(false);
    EXPECT_EQ(screen.canvas().image(), withTraces);
}

TEST_F(Screen, WithoutDotJoinATraceIsOneDotPerScreenStep) {
    // Channel 0 ramps through all 256 levels again and again, so the dots fall on many different
    // rows.
    fillChannel(0, [](int k) { return k % 256; });
    screen.setDotJoin(false);
    show();
    const QImage withDots = screen.canvas().image().copy();
    std::set<std::pair<int, int>> dots; // channel 2 (all 0) lies under the frame line
    // Only dots on rows T to T+256 are collected, because dots on the frame rows are covered by
    // the frame and change no pixel.
    for (const QPoint& p : screen.tracePoints(0))
        if (p.y() >= T && p.y() <= T + 256) dots.emplace(p.x(), p.y());
    EXPECT_GT(dots.size(), 600u);
    // After poisto() the changed pixels must be exactly the dot set. A missing pixel means a dot
    // stayed on screen; an extra one means something besides the dots was changed.
    screen.poisto();
    std::set<std::pair<int, int>> changed;
    for (int y = 0; y < withDots.height(); ++y)
        for (int x = 0; x < withDots.width(); ++x)
            if (screen.canvas().image().pixel(x, y) != withDots.pixel(x, y)) changed.emplace(x, y);
    std::vector<std::pair<int, int>> missing, extra;
    std::set_difference(dots.begin(), dots.end(), changed.begin(), changed.end(),
                        std::back_inserter(missing));
    std::set_difference(changed.begin(), changed.end(), dots.begin(), dots.end(), std::back_inserter(extra));
    EXPECT_TRUE(missing.empty()) << missing.size() << " first " << missing[0].first << ","
                                 << missing[0].second;
    EXPECT_TRUE(extra.empty()) << extra.size() << " first " << extra[0].first << "," << extra[0].second;
}

TEST_F(Screen, TriggerMarkers) {
    // With the trigger on at level 0, a Ch1-coloured level marker appears near the top-left
    // corner. The three probes pin where it lies and where it ends.
    scope.setTriggerOn(true);
    scope.setTriggerLevel(0);
    const QRgb ch1 = colour(ColorTable::Ch1);
    EXPECT_EQ(at(L + 2, T + 1), ch1);
    EXPECT_EQ(at(L + 5, T + 2), ch1);
    EXPECT_NE(at(L + 6, T + 1), ch1);

    show(); // start index 1024: the trigger point is at the left edge and has no marker
    for (int y = T + 250; y <= T + 256; ++y) EXPECT_NE(at(L, y), ch1);
    scope.SpeedButtonSingleClick(false);
    // After find() the trigger-point marker shows as a two-pixel-wide mark at L+48 and L+49, near
    // the bottom of the screen.
    scope.find(); // start index 922: one division to the right
    const int x = L + 48;
    EXPECT_EQ(at(x, T + 252), ch1);
    EXPECT_EQ(at(x + 1, T + 252), ch1);
}

TEST_F(Screen, InterpolatedStepsStayInsideTheRecord) {
    fillChannel(0, [](int k) { return k % 2 ? 200 : 50; });
    // For the two fastest captions, both positions and both interpolation modes, the points must
    // fit in one screen width and stay between the frame rows. The 200/50 alternation gives the
    // largest swing.
    for (const char* caption : {"0.2us", "0.1us"}) {
        scope.selectTimebase(QString::fromLatin1(caption));
        for (int position : {32, 272}) { // the far end: the record runs out before the screen
            scope.setHorizontalPosition(position);
            for (bool linear : {false, true}) {
                scope.setLinearInterpolation(linear);
                const auto& points = screen.tracePoints(0);
                ASSERT_FALSE(points.empty());
                EXPECT_LE(points.size(), 651u);
                for (const QPoint& p : points) {
                    EXPECT_GE(p.y(), T - 1);
                    EXPECT_LE(p.y(), T + 257);
                }
            }
        }
    }
}

TEST_F(Screen, RmsAndDbmReadoutsStayThroughAFullClear) {
    const QRgb ch1 = screen.colors().rgb(ColorTable::Ch1);
    screen.setReadouts(QStringLiteral("Vrms: 0.71V"), QStringLiteral("-0.8dBm"), ch1);
    // Counts pixels of exactly the Ch1 colour on rows 279 to 291, below the frame, between two x
    // bounds. The counts taken here are what the readouts must still show after the clears below.
    auto inkOnRow = [&](int from, int to) {
        int ink = 0;
        for (int x = from; x < to; ++x)
            for (int y = 279; y < 292; ++y) ink += at(x, y) == (ch1 & 0xFFFFFF);
        return ink;
    };
    const int rms = inkOnRow(L + 510, L + 590), dbm = inkOnRow(L + 595, L + 660);
    ASSERT_GT(rms, 0);
    ASSERT_GT(dbm, 0);
    screen.setParameterTexts({{QStringLiteral("Max"), 470, 22, ScreenText::Colour::TimeMarker}}); // cleans
    scope.selectRange(0, 0); // a range change cleans the screen too
    EXPECT_EQ(screen.readout("rms"), QStringLiteral("Vrms: 0.71V"));
    EXPECT_EQ(screen.readout("dbm"), QStringLiteral("-0.8dBm"));
    EXPECT_EQ(inkOnRow(L + 510, L + 590), rms);
    EXPECT_EQ(inkOnRow(L + 595, L + 660), dbm);
    // Empty texts switch both readouts off. After clean() no Ch1 ink may remain anywhere across
    // both readout areas.
    screen.setReadouts({}, {}, ch1); // switched off: gone, and they stay gone
    screen.clean();
    EXPECT_EQ(inkOnRow(L + 510, L + 660), 0);
}
