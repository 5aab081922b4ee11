// The big screen: its graticule at its own coordinates, one state drawn on both screens with
// every vertical quantity doubled on the big one, texts placed for the main screen spread over
// the wider graticule, and the two screens driven together through ScopeScreens: the big one
// draws nothing while hidden, takes its options from the main screen and keeps its own markers.

#include "ScreenFixture.h"
#include "base/Numbers.h"
#include "device/sim/SimulatedTransport.h"
#include "display/ScopeScreens.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

// What differs between the screens, as the tests expect it.
struct Rows {
    const char* name;
    ScreenGeometry geometry;
    int scale;      // pixels per level
    int right;      // last grid column, from the left edge
    int gridHeight; // the drag limit below the top
    int frame;      // the bottom frame row below the top: level 0 is hidden there
    int topClip;    // level 255's row, above the top
    int centreTick; // first row of the centre-line ticks
    QPoint legend1; // the persistence legend's first pixel: channel 1, channel 2
    QPoint legend2;
};

const Rows kMain{"Main", ScreenGeometry::mainScreen(), 1, 650, 256, 257, -1, 126, {11, 14}, {11, 292}};
const Rows kBig{"Big", ScreenGeometry::bigScreen(), 2, 950, 512, 512, -2, 254, {341, 14}, {341, 548}};

class Screens : public ::testing::TestWithParam<Rows>, protected test::ScreenRig {
protected:
    Screens() : ScreenRig(GetParam().geometry) {}
    QRgb at(int x, int y) const { return screen.canvas().pixel(x0 + x, y0 + y); }
    void drag(QPoint from, QPoint to) {
        screen.mouseDown(x0 + from.x(), y0 + from.y());
        screen.mouseMove(x0 + to.x(), y0 + to.y());
        screen.mouseUp(x0 + to.x(), y0 + to.y());
    }

    const Rows& r = GetParam();
    const int s = r.scale, x0 = r.geometry.left, y0 = r.geometry.top;
};

INSTANTIATE_TEST_SUITE_P(, Screens, ::testing::Values(kMain, kBig),
                         [](const ::testing::TestParamInfo<Rows>& info) { return info.param.name; });

} // namespace

TEST(BigScreen, GraticuleAtItsCoordinates) {
    test::ScopeRig rig;
    ScopeScreen screen(rig.scope, ScreenGeometry::bigScreen());
    const int x0 = 16, y0 = 21;
    EXPECT_EQ(screen.geometry().left, x0);
    EXPECT_EQ(screen.geometry().top, y0);
    EXPECT_EQ(screen.canvas().image().size(), QSize(982, 555));
    auto at = [&](int x, int y) { return screen.canvas().pixel(x0 + x, y0 + y); };
    const QRgb grid = screen.colors().rgb(ColorTable::Dark_Grid) & 0xFFFFFF;
    const QRgb frame = screen.colors().rgb(ColorTable::Bright_Grid) & 0xFFFFFF;
    const QRgb background = screen.colors().rgb(ColorTable::Background) & 0xFFFFFF;

    for (int i = 0; i < 8; ++i) EXPECT_EQ(at(25, 64 * i), grid) << i; // 64-pixel divisions
    EXPECT_EQ(at(25, 511), grid);                                     // and one more line
    EXPECT_EQ(at(25, 32), background);
    for (int i = 0; i <= 19; ++i) EXPECT_EQ(at(50 * i, 20), grid) << i; // 19 divisions across
    for (int y = 254; y <= 258; ++y) EXPECT_EQ(at(10, y), grid) << y;   // centre-line ticks
    EXPECT_EQ(at(940, 256), grid);                                      // the 95th
    EXPECT_EQ(at(10, 253), background);
    EXPECT_EQ(at(10, 259), background);
    // Edge ticks: eight groups, 64 rows apart, at the main screen's offsets; right edge 947..949.
    for (int y : {6, 70, 454, 506}) {
        for (int x : {1, 2, 3, 947, 948, 949}) EXPECT_EQ(at(x, y), grid) << x << "," << y;
        EXPECT_EQ(at(4, y), background) << y;
        EXPECT_EQ(at(946, y), background) << y;
    }
    EXPECT_EQ(at(2, 12), background); // the main screen's k doubled is not a tick
    for (auto [x, y] :
         {std::pair{-1, -1}, {951, 512}, {951, -1}, {-1, 512}, {500, 512}, {951, 300}, {50, 512}})
        EXPECT_EQ(at(x, y), frame) << x << "," << y;
    EXPECT_EQ(at(952, 300), background);
    EXPECT_EQ(at(500, 513), background);
}

TEST_P(Screens, EveryRowOfTheGeometryTable) {
    // Levels: k pixels below the top on the main screen are k·scale on this one; level 0 goes
    // onto the bottom frame row and 255 to the top clip row.
    fillChannel(0, [](int) { return 100; });
    fillChannel(1, [](int) { return 0; });
    show();
    const auto& ch1 = screen.tracePoints(0);
    ASSERT_EQ(static_cast<int>(ch1.size()), r.right + 1); // one point per column
    EXPECT_EQ(ch1.back().x(), x0 + r.right);
    for (const QPoint& p : ch1) ASSERT_EQ(p.y(), y0 + 155 * s);
    EXPECT_EQ(at(25, 155 * s), colour(ColorTable::Ch1));
    EXPECT_EQ(screen.tracePoints(1).front().y(), y0 + r.frame);
    EXPECT_EQ(at(99, r.frame), colour(ColorTable::Bright_Grid));
    fillChannel(1, [](int) { return 255; });
    EXPECT_EQ(screen.tracePoints(1).front().y(), y0 + r.topClip);

    // Zero marker, trigger-level marker and trigger-point marker.
    const int P = scope.state().channel[0].positionValue;
    EXPECT_EQ(at(-8, P * s), colour(ColorTable::Ch1));
    scope.SpeedButtonSingleClick(false);
    scope.setTriggerOn(true);
    scope.setTriggerLevel(40);
    EXPECT_EQ(at(4, 41 * s), colour(ColorTable::Ch1));
    EXPECT_EQ(at(4, 41 * s + 1), colour(ColorTable::Ch1));
    EXPECT_NE(at(4, 41 * s - 1), colour(ColorTable::Ch1));
    scope.find(); // the trigger point one division from the left edge
    EXPECT_EQ(at(48, 250 * s), colour(ColorTable::Ch1));
    EXPECT_EQ(at(49, 253 * s), colour(ColorTable::Ch1));
    EXPECT_NE(at(48, 250 * s - 1), colour(ColorTable::Ch1));

    // Markers start 16 pixels inside the graticule and are dragged within it; the voltage
    // readout counts 32 levels per division.
    screen.setScopeMarkers(true);
    const ScopeScreen::MarkerPositions& m = screen.markers();
    EXPECT_EQ(m.time2, x0 + r.right - 16);
    EXPECT_EQ(m.level2, y0 + r.gridHeight - 16);
    drag({16, 100}, {-50, 100});
    EXPECT_EQ(m.time1, x0);
    drag({r.right - 16, 100}, {5000, 100});
    EXPECT_EQ(m.time2, x0 + r.right);
    drag({300, r.gridHeight - 16}, {300, 5000});
    EXPECT_EQ(m.level2, y0 + r.gridHeight);
    drag({300, 16}, {300, 64 * s});
    drag({300, r.gridHeight}, {300, 128 * s});
    EXPECT_EQ(screen.readout("level"), QStringLiteral("dV: 4.00V  (%1) (%2)")
                                           .arg(formatFixed(2.0 * (P - 64) / 32, 2))
                                           .arg(formatFixed(2.0 * (P - 128) / 32, 2)));

    // The interpolated steps fill the width, and end where the record ends on both screens.
    scope.selectTimebase(QStringLiteral("0.1us"));
    EXPECT_EQ(static_cast<int>(screen.tracePoints(0).size()), r.right + 1);
    scope.setHorizontalPosition(scope.state().timebase.positionRange.maximum);
    EXPECT_EQ(scope.state().timebase.startIndex, 4066);
    EXPECT_EQ(screen.tracePoints(0).size(), 361u);

    // The XY plot: its square graticule and its points scaled both ways, in the middle.
    scope.selectTimebase(QStringLiteral("1ms"));
    fillChannel(1, [](int) { return 200; });
    scope.selectMathView(MathView::XY);
    const int square = x0 + r.right / 2 - 128 * s; // its left edge
    EXPECT_EQ(at(square - x0, 10 * s), colour(ColorTable::Dark_Grid));
    EXPECT_EQ(at(square - x0 - 1, 10 * s), colour(ColorTable::Background));
    for (const QPoint& p : screen.mathPoints()) ASSERT_EQ(p, QPoint(square + 1 * s + 200 * s, y0 + 155 * s));
    scope.selectMathView(MathView::XY);

    // Persistence: the legend's rows and the graticule of the hit counts.
    scope.SpeedButton23Click(false);
    scope.PersistencewithIntensityGrading1Click();
    scope.SpeedButton23Click(true);
    const Persistence& persistence = screen.persistence();
    for (int dy = 0; dy < 4; ++dy) {
        EXPECT_EQ(screen.canvas().pixel(r.legend1.x() + 1, r.legend1.y() + dy),
                  persistence.table(0)[0] & 0xFFFFFF)
            << dy;
        EXPECT_EQ(screen.canvas().pixel(r.legend2.x() + 1, r.legend2.y() + dy),
                  persistence.table(1)[0] & 0xFFFFFF)
            << dy;
    }
    EXPECT_EQ(persistence.onGraticule(x0 + 7, y0 + 32), s == 1); // a line only on 32-pixel divisions
    EXPECT_TRUE(persistence.onGraticule(x0 + 7, y0 + 64));
    EXPECT_TRUE(persistence.onGraticule(x0 + 10, y0 + r.centreTick + 4));
    EXPECT_FALSE(persistence.onGraticule(x0 + 10, y0 + r.centreTick + 5));
}

TEST_P(Screens, EveryFigureDrawnTwiceRestoresTheImage) {
    fillChannel(0, [](int k) { return 128 + static_cast<int>(100 * std::sin(k / 40.0)); });
    fillChannel(1, [](int k) { return (k / 50) % 2 ? 30 : 220; });
    scope.setHorizontalPosition(24); // brings the trigger-point marker onto the screen
    screen.setScopeMarkers(true);
    const QImage empty = screen.canvas().image().copy();
    show();
    EXPECT_NE(screen.canvas().image(), empty);
    screen.poisto();
    EXPECT_EQ(screen.canvas().image(), empty);

    screen.piirrot();
    const QImage withTraces = screen.canvas().image().copy();
    scope.setTriggerOn(true);
    scope.setTriggerLevel(40);
    scope.setPosition(1, 30); // zero marker and the stored trace move
    scope.setTriggerSource(trig::SourceCh2);
    scope.setTriggerSource(trig::SourceCh1);
    drag({100, 16}, {100, 200}); // a level marker there and back
    drag({100, 200}, {100, 16});
    drag({r.right - 16, 300}, {400, 300}); // a time marker
    drag({400, 300}, {r.right - 16, 300});
    scope.setPosition(1, 0);
    scope.setTriggerLevel(127);
    scope.setTriggerOn(false);
    EXPECT_EQ(screen.canvas().image(), withTraces);
}

TEST(BigScreen, TextsPlacedForTheMainScreenSpreadOverTheWiderGraticule) {
    const ScreenGeometry main = ScreenGeometry::mainScreen(), big = ScreenGeometry::bigScreen();
    using Row = ScreenGeometry::TextRow;
    struct Case {
        int offset;
        Row row;
        QPoint onBig; // from the big graticule's corner
    };
    for (const Case c : {Case{592, Row::Label, {892, 3}},     // time/div
                         Case{492, Row::Label, {792, 3}},     // sample rate
                         Case{510, Row::Readout, {810, 535}}, // RMS
                         Case{595, Row::Readout, {895, 535}}, // dBm
                         Case{320, Row::Label, {470, 3}}, Case{10, Row::Label, {10, 3}},
                         Case{185, Row::Readout, {185, 535}}}) {
        EXPECT_EQ(main.textAt(c.offset, c.row), QPoint(11 + c.offset, c.row == Row::Label ? 3 : 279))
            << c.offset;
        EXPECT_EQ(big.textAt(c.offset, c.row), QPoint(16 + c.onBig.x(), c.onBig.y())) << c.offset;
    }
    // The annotation is kept in main-screen coordinates; a right click on the big screen does
    // not scale x.
    EXPECT_EQ(main.annotationAt(400, 150, 2), QPoint(400, 176));
    EXPECT_EQ(big.annotationAt(400, 150, 2), QPoint(405, 316));
    EXPECT_EQ(main.annotationFromClick({400, 301}), QPoint(400, 301));
    EXPECT_EQ(big.annotationFromClick({400, 301}), QPoint(395, 145));
    EXPECT_EQ(big.annotationAt(395, 145, 0), QPoint(400, 280));
}

namespace {

// Both screens on one oscilloscope, as the program has them.
class TwoScreens : public ::testing::Test, protected test::ScopeRig {
protected:
    TwoScreens() {
        scope.setView(&screens);
        scope.selectDefaults();
        scope.setHorizontalPosition(32);
        for (int k = 0; k < kChannelPoints; ++k) {
            scope.records().display[kCh1Base + k] = 100;
            scope.records().display[k] = 60;
        }
    }
    void frame() {
        scope.setFileReplay(true);
        scope.SpeedButtonSingleClick(true);
        clock.advance(ScopeController::kLoopMs);
    }
    QRgb bigAt(int x, int y) const { return big.canvas().pixel(16 + x, 21 + y); }
    QRgb mainAt(int x, int y) const { return main.canvas().pixel(11 + x, 20 + y); }
    QRgb colour(ColorTable::Slot slot) const { return main.colors().rgb(slot) & 0xFFFFFF; }
    // The leftmost pixel of a colour in a band of rows, from column `from` on; -1 if none.
    static int leftmost(const ScopeScreen& screen, QRgb colour, int top, int bottom, int from) {
        for (int x = from; x < screen.canvas().width(); ++x)
            for (int y = top; y <= bottom; ++y)
                if ((screen.canvas().pixel(x, y) & 0xFFFFFF) == colour) return x;
        return -1;
    }

    ScopeScreen main{scope};
    ScopeScreen big{scope, ScreenGeometry::bigScreen()};
    ScopeScreens screens{main, big};
};

} // namespace

TEST_F(TwoScreens, HiddenTheBigScreenDrawsNothingShownItIsDrawnWithEveryFrame) {
    EXPECT_FALSE(screens.bigShown());
    const std::uint64_t before = big.canvas().generation();
    frame();
    EXPECT_EQ(big.canvas().generation(), before);
    EXPECT_TRUE(main.traceDrawn(0));

    screens.showBig(true); // cleaned, with the traces and labels
    EXPECT_TRUE(big.traceDrawn(0) && big.traceDrawn(1));
    EXPECT_EQ(bigAt(25, 2 * 155), colour(ColorTable::Ch1));
    for (int k = 0; k < kChannelPoints; ++k) scope.records().display[kCh1Base + k] = 200;
    scope.SpeedButtonSingleClick(false);
    frame();
    EXPECT_EQ(bigAt(25, 2 * 55), colour(ColorTable::Ch1)); // the next frame on both
    EXPECT_EQ(mainAt(25, 55), colour(ColorTable::Ch1));
    EXPECT_NE(bigAt(25, 2 * 155), colour(ColorTable::Ch1));

    screens.showBig(false);
    const std::uint64_t hidden = big.canvas().generation();
    scope.selectRange(0, 2);
    EXPECT_EQ(big.canvas().generation(), hidden);
}

TEST_F(TwoScreens, OptionsSetOnTheMainScreenReachTheBigOne) {
    screens.showBig(true);
    frame();
    main.setDotJoin(false);
    EXPECT_FALSE(big.dotJoin());
    main.setBrightGrid(true);
    EXPECT_TRUE(big.brightGrid());
    EXPECT_EQ(bigAt(25, 64), colour(ColorTable::Bright_Grid));
    ColorTable colors = main.colors();
    colors.stored[ColorTable::Ch1] = 0xFF0000; // blue
    main.setColors(colors);
    EXPECT_EQ(big.colors().stored, colors.stored);
    EXPECT_EQ(bigAt(25, 2 * 155), qRgb(0, 0, 255) & 0xFFFFFF);

    main.setScopeMarkers(true);
    EXPECT_TRUE(big.scopeMarkers());
    EXPECT_EQ(big.readout("dt"), QStringLiteral("dt: 18.36ms")); // its own markers, 918 pixels apart
    EXPECT_EQ(main.readout("dt"), QStringLiteral("dt: 12.36ms"));

    // RMS and dBm at the big screen's places; the parameter labels at x = 775.
    main.setReadouts(QStringLiteral("Vrms: 1.00V"), QStringLiteral("2.2dBm"), colour(ColorTable::Ch1));
    EXPECT_EQ(big.readout("rms"), QStringLiteral("Vrms: 1.00V"));
    const int rms = leftmost(big, colour(ColorTable::Ch1), 535, 547, 600);
    EXPECT_GE(rms, 16 + 810);
    EXPECT_LE(rms, 16 + 812);
    const int timeDiv = leftmost(big, colour(ColorTable::Time_Marker), 3, 15, 600);
    EXPECT_GE(timeDiv, 16 + 892);
    EXPECT_LE(timeDiv, 16 + 894);
    main.setParameterTexts({{QStringLiteral("Max"), 470, 22, ScreenText::Colour::TimeMarker}});
    const int label = leftmost(big, colour(ColorTable::Time_Marker), 22, 34, 700);
    EXPECT_GE(label, 775);
    EXPECT_LE(label, 777);

    // The annotation, kept in main-screen coordinates.
    ScopeScreen::Annotation a;
    a.lines = {QStringLiteral("Hello")};
    a.x = 400;
    a.y = 150;
    a.shown = true;
    main.setAnnotation(a);
    EXPECT_GE(leftmost(main, colour(ColorTable::Time_Marker), 150, 162, 390), 400);
    EXPECT_LE(leftmost(main, colour(ColorTable::Time_Marker), 150, 162, 390), 402);
    EXPECT_GE(leftmost(big, colour(ColorTable::Time_Marker), 290, 302, 395), 405);
    EXPECT_LE(leftmost(big, colour(ColorTable::Time_Marker), 290, 302, 395), 407);
    EXPECT_GT(leftmost(big, colour(ColorTable::Time_Marker), 150, 162, 395), 900); // only the time marker
}

TEST_F(TwoScreens, EachScreenHasItsOwnMarkers) {
    screens.showBig(true);
    main.setScopeMarkers(true);
    frame();
    const QImage mainImage = main.canvas().image().copy();
    const auto mainMarkers = main.markers();
    big.mouseDown(16 + 20, 21 + 300);
    big.mouseMove(16 + 200, 21 + 300);
    big.mouseUp(16 + 200, 21 + 300);
    EXPECT_EQ(big.markers().time1, 16 + 200);
    EXPECT_EQ(main.markers().time1, mainMarkers.time1);
    EXPECT_EQ(main.canvas().image(), mainImage);

    const QImage bigImage = big.canvas().image().copy();
    main.mouseDown(11 + 100, 20 + 20);
    main.mouseMove(11 + 100, 20 + 100);
    main.mouseUp(11 + 100, 20 + 100);
    EXPECT_EQ(main.markers().level1, 20 + 100);
    EXPECT_EQ(big.markers().level1, 21 + 16);
    EXPECT_EQ(big.canvas().image(), bigImage);
}

TEST_F(TwoScreens, PersistenceIsClearedOnBothScreensShownOrNot) {
    screens.showBig(true);
    frame();
    scope.PersistencewithIntensityGrading1Click();
    scope.SpeedButton23Click(true);
    for (int i = 0; i < 3; ++i) { // frames enter both pictures as the next one replaces them
        scope.SpeedButtonSingleClick(false);
        frame();
    }
    EXPECT_GT(big.persistence().hits(0, 16 + 25, 21 + 310), 0);
    EXPECT_GT(main.persistence().hits(0, 11 + 25, 20 + 155), 0);
    screens.showBig(false);
    scope.SpeedButton23Click(false);
    EXPECT_EQ(big.persistence().hits(0, 16 + 25, 21 + 310), 0);
    EXPECT_EQ(main.persistence().hits(0, 11 + 25, 20 + 155), 0);
}
