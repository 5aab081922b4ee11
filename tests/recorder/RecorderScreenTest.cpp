// The recorder screen: the grid's pixels, inverting figures that a second drawing removes,
// traces at their display step and shift, zero glyphs, markers and their readouts, labels,
// pictures and the annotation.

#include "RecorderRig.h"
#include "recorder/RecorderReadouts.h"

#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::recorder;

namespace {

// Each test starts in the recorder with the instrument's reports counting up from 300, so every
// stored value comes from that counter.
class Screen : public ::testing::Test, protected test::RecorderRig {
protected:
    Screen() {
        enter();
        countReports(300);
    }
    QRgb pixel(int x, int y) const { return screen.canvas().pixel(x, y); }
    // The alpha byte is masked off so that a table colour compares equal to a canvas pixel, in the
    // same way the red checks below compare with qRgb(...) & 0xFFFFFF.
    QRgb colour(ColorTable::Slot slot) const { return screen.colors().rgb(slot) & 0xFFFFFF; }
    // Records a fixed number of sampling ticks and then stops by releasing Run; 700 ticks leave a
    // record length of 699.
    void record(int samples) {
        start();
        ticks(samples);
        recorder.SpeedButtonRunClick(false);
    }
    // A deep copy, so a snapshot keeps its pixels while the screen goes on drawing into the
    // canvas.
    QImage image() const { return screen.canvas().image().copy(); }
};

} // namespace

TEST_F(Screen, DoGridDrawsTheGridTicksAndFrame) {
    const QRgb grid = colour(ColorTable::Dark_Grid), frame = colour(ColorTable::Bright_Grid),
               background = colour(ColorTable::Background);
    struct Px {
        int x, y;
        QRgb expected;
    };
    // Offsets are from the grid origin (kX0, kY0). The grid lines span 0..640 by 0..256, the frame
    // lies one pixel outside them, and the short ticks sit on the centre lines and along the
    // edges.
    const Px pixels[] = {
        {kX0, kY0, grid},
        {kX0 + 640, kY0 + 256, grid},
        {kX0 + 320, kY0 + 100, grid}, // lines
        {kX0 + 100, kY0 + 224, grid},
        {kX0 + 641, kY0 + 100, frame}, // last line, frame
        {kX0 - 1, kY0 - 1, frame},
        {kX0 + 100, kY0 + 257, frame}, // frame
        {kX0 + 6, kY0 + 126, grid},
        {kX0 + 6, kY0 + 130, grid},
        {kX0 + 6, kY0 + 131, background}, // centre ticks
        {kX0 + 64 + 58, kY0 + 127, grid},
        {kX0 + 7, kY0 + 127, background},
        {kX0 + 3, kY0 + 6, grid},
        {kX0 + 4, kY0 + 6, background}, // edge ticks
        {kX0 + 637, kY0 + 64 + 45, grid},
        {kX0 + 636, kY0 + 64 + 45, background},
        {kX0 + 5, kY0 + 5, background},
        {kX0 + 642, kY0 + 5, background},
    };
    // Both channels are off so that no zero glyph or label covers a checked pixel; each failure
    // message gives the offset from the origin.
    recorder.setChannelOn(0, false); // no glyphs or labels in the way
    recorder.setChannelOn(1, false);
    for (const Px& p : pixels) EXPECT_EQ(pixel(p.x, p.y), p.expected) << p.x - kX0 << "," << p.y - kY0;
    // With the bright grid, the grid lines take the frame colour, as checked at the origin.
    screen.BrightGrid1Click(true);
    EXPECT_EQ(pixel(kX0, kY0), frame);
}

TEST_F(Screen, EveryFigureDrawnTwiceRestoresTheImage) {
    record(700);
    screen.setMarkers(RecorderScreen::Markers::TimeDifference);
    const QImage all = image();
    // Figures invert the pixels they are drawn on, so drawing a figure a second time returns what
    // lay underneath; poisto takes the traces off and piirrot puts them back.
    screen.poisto();
    const QImage withoutTraces = image();
    EXPECT_NE(withoutTraces, all);
    screen.piirrot();
    EXPECT_EQ(image(), all);
    screen.poisto();
    EXPECT_EQ(image(), withoutTraces);
    screen.piirrot();
    // A marker dragged away and back, a position moved and back.
    screen.dso_down(kX0 + 620, kY0 + 100);
    screen.mouseMove(kX0 + 300, kY0 + 100);
    screen.dso_up(kX0 + 624, kY0 + 100);
    EXPECT_EQ(image(), all);
    // A zero moved and returned, or a channel switched off and on again, each redraw to the same
    // image.
    recorder.setPosition(0, 20);
    EXPECT_NE(image(), all);
    recorder.setPosition(0, 0);
    EXPECT_EQ(image(), all);
    recorder.setChannelOn(1, false);
    recorder.setChannelOn(1, true);
    EXPECT_EQ(image(), all);
}

TEST_F(Screen, TracesFollowTheDisplayStepTheScrollAndTheirOwnShift) {
    // 699 samples give 112 points ending at column 222; point 2 reads sample 2 × 6.25 = 12.5.
    record(700); // record length 699
    const auto& points = screen.tracePoints(1);
    ASSERT_EQ(points.size(), 112u);
    EXPECT_EQ(points.front(), QPoint(kX0, stored(1, 0) + kY0));
    EXPECT_EQ(points.back().x(), kX0 + 222);
    EXPECT_EQ(points[2].y(), stored(1, 12) + kY0); // 12.5 truncated

    // Recorded at "2s", viewed at "1s": 3.125 samples per column.
    recorder.selectTimebase(recorderTimebaseRow("2s"));
    record(100);
    recorder.selectTimebase(recorderTimebaseRow("1s"));
    EXPECT_DOUBLE_EQ(recorder.state().displayStep, 3.125);
    // At 3.125 samples per column, point 3 reads sample 9.375, truncated to 9.
    EXPECT_EQ(screen.tracePoints(0)[3].y(), stored(0, 9) + kY0);

    // 20 ms per division: each sample over eight columns; the scroll bar moves along.
    recorder.selectTimebase(recorderTimebaseRow("20ms"));
    record(2001);
    // At 0.125 samples per column, point 7 still reads sample 0 (0.875 truncated) and point 8
    // reads sample 1; a scroll offset of 40 makes point 0 read sample 40.
    EXPECT_DOUBLE_EQ(recorder.state().displayStep, 0.125);
    EXPECT_EQ(screen.tracePoints(0).size(), 321u);
    EXPECT_EQ(screen.tracePoints(0)[7].y(), stored(0, 0) + kY0);
    EXPECT_EQ(screen.tracePoints(0)[8].y(), stored(0, 1) + kY0);
    recorder.setScrollOffset(40);
    EXPECT_EQ(screen.tracePoints(0)[0].y(), stored(0, 40) + kY0);

    // Same pen colour on both channels: a position move still shifts only its own channel.
    ColorTable same;
    // With both pens the same colour, shifting one channel must still leave the other channel's
    // points untouched.
    same.stored[ColorTable::Ch2] = same.stored[ColorTable::Ch1];
    screen.Colors2Click(same);
    const std::vector<QPoint> ch2Before = screen.tracePoints(1);
    const std::vector<QPoint> ch1Before = screen.tracePoints(0);
    recorder.setPosition(0, -3); // the record moves three pixels up with its zero
    EXPECT_EQ(screen.tracePoints(1), ch2Before);
    // A position of -3 moves CH1's points three rows up, held within the grid rows kY0..kY0+255.
    EXPECT_EQ(screen.tracePoints(0)[5].y(), std::clamp(ch1Before[5].y() - 3, kY0, kY0 + 255));
}

TEST_F(Screen, ZeroGlyphsFollowTheCalibrationLineAndAnUnusableTableDrawsNone) {
    recorder.setPosition(0, 10);
    // With the default identity table, the zero level equals the DAC value for that position, and
    // the glyph's first point sits 9 columns left of the grid and 2 rows above the zero.
    const std::optional<int> z = recorder.zeroLevel(0);
    ASSERT_TRUE(z);
    EXPECT_EQ(*z, commands.dacValue(0)); // the default table is the identity
    ASSERT_EQ(screen.zeroGlyph(0).size(), 3u);
    EXPECT_EQ(screen.zeroGlyph(0)[0], QPoint(kX0 - 9, kY0 + *z - 2));
    // A table with this CH1 entry yields no zero level, so the CH1 glyph vanishes while CH2 keeps
    // its seven points; a channel that is switched off draws no glyph either.
    CalibrationValues broken;
    broken.channel[0].ad = {128, 128, 224};
    scope.setCalibration(broken);
    prompts.calls.clear();
    recorder.setPosition(0, 11);
    EXPECT_FALSE(recorder.zeroLevel(0));
    EXPECT_TRUE(screen.zeroGlyph(0).empty());
    EXPECT_EQ(screen.zeroGlyph(1).size(), 7u);
    recorder.setChannelOn(1, false);
    EXPECT_TRUE(screen.zeroGlyph(1).empty());
}

TEST(RecorderReadouts, TimeAndVoltageTexts) {
    // The time readout counts 32 pixels per division at the division label. With t1 parked only t2
    // counts: 320 pixels at "1s" give 10 s.
    TimeReadoutInput t;
    t.x0 = kX0;
    t.timeDivLabel = QStringLiteral("1s");
    t.t1 = RecorderScreen::kParked;
    t.t2 = kX0 + 320;
    t.absolute = true;
    EXPECT_EQ(recorderTimeReadout(t), QStringLiteral("t: 10.00s"));
    // This page begins 2000 samples into the file, which adds 20 s.
    t.nextPageFirst = 4000; // the page 2000..3999 of a file
    EXPECT_EQ(recorderTimeReadout(t), QStringLiteral("t: 30.00s"));
    t.timeDivLabel = QStringLiteral("50ms");
    t.nextPageFirst = 2000;
    // At "50ms", 320 pixels are 500 ms, and a scroll of 10 samples adds 100 ms.
    t.scrollOffset = 10; // 100 ms later
    EXPECT_EQ(recorderTimeReadout(t), QStringLiteral("t: 600.00ms"));
    // 320 pixels at "2s" are 20 s; the remaining 1 s comes from the 100-sample scroll, with time
    // code 1000 against the record's 500.
    t.timeDivLabel = QStringLiteral("2s"); // a "1s" record seen at "2s"
    t.timeCode = 1000;
    t.recordTimeCode = 500;
    t.scrollOffset = 100;
    EXPECT_EQ(recorderTimeReadout(t), QStringLiteral("t: 21.00s"));
    TimeReadoutInput dt;
    dt.x0 = kX0;
    dt.timeDivLabel = QStringLiteral("50ms");
    // The 608 pixels between the markers, at 50 ms per 32 pixels, give 950 ms.
    dt.t1 = kX0 + 16;
    dt.t2 = kX0 + 624;
    EXPECT_EQ(recorderTimeReadout(dt), QStringLiteral("dt: 950.00ms"));
    dt.absolute = true; // no marker at or left of x0: a difference still
    EXPECT_EQ(recorderTimeReadout(dt), QStringLiteral("dt: 950.00ms"));

    // Marker rows are read against row 128. At range 1, 64 rows are 4 V, so rows 96 and 160 stand
    // 2 V above and below it.
    EXPECT_EQ(recorderVoltageReadout(kY0 + 96, kY0 + 160, kY0, 1, 128),
              QStringLiteral("dV: 4.00V  (2.00) (-2.00)"));
    // At range 4 the marker above the grid counts as row 0. 16 rows are then 100 mV, and rows 0
    // and 16 read 800 and 700 mV from row 128.
    EXPECT_EQ(recorderVoltageReadout(kY0 - 5, kY0 + 16, kY0, 4, 128),
              QStringLiteral("dV: 100.00mV  (800.00) (700.00)"));
}

TEST_F(Screen, ReadoutsOnTheScreenFollowTheMarkersAndTheReferenceChannel) {
    record(100);
    EXPECT_TRUE(screen.timeReadout().isEmpty());
    screen.setMarkers(RecorderScreen::Markers::Time);
    screen.dso_down(kX0 + 620, kY0 + 128); // time marker 2 is the nearest
    screen.mouseMove(kX0 + 320, kY0 + 128);
    EXPECT_EQ(screen.timeReadout(), QStringLiteral("t: 10.00s"));
    screen.mouseMove(kX0 + 900, kY0 + 128); // kept on the grid
    screen.dso_up(kX0 + 900, kY0 + 128);
    // A drag past the right edge stops time marker 2 at column 640, and a drag below the grid
    // stops voltage marker 2 at row 256.
    EXPECT_EQ(screen.markerPositions().t2, kX0 + 640);
    screen.dso_down(kX0 + 300, kY0 + 236); // voltage marker 2
    screen.dso_up(kX0 + 300, kY0 + 400);
    EXPECT_EQ(screen.markerPositions().v2, kY0 + 256);
    // With CH1 at range 0 and CH2 at range 4 the readout is in volts; with both channels off it
    // reads in millivolts.
    recorder.selectRange(0, 0);
    recorder.selectRange(1, 4);
    EXPECT_TRUE(screen.voltageReadout().contains(QStringLiteral("V  (")))
        << screen.voltageReadout().toStdString();
    EXPECT_FALSE(screen.voltageReadout().contains(QStringLiteral("mV")));
    recorder.setChannelOn(0, false);
    recorder.setChannelOn(1, false);
    EXPECT_TRUE(screen.voltageReadout().startsWith(QStringLiteral("dV: 1500.00mV")))
        << screen.voltageReadout().toStdString();
    // Switching the markers off clears both readouts.
    screen.setMarkers(RecorderScreen::Markers::Off);
    EXPECT_TRUE(screen.timeReadout().isEmpty());
    EXPECT_TRUE(screen.voltageReadout().isEmpty());
}

TEST_F(Screen, APictureIsDrawnIntoTheScreenAndTheNextStepCleansIt) {
    record(100);
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(qRgb(255, 0, 0));
    // The picture lands at the canvas origin without changing the canvas size; a later timebase
    // change redraws the screen, and the top-left pixel returns to the background.
    screen.drawPicture(picture);
    EXPECT_EQ(screen.canvas().image().size(), QSize(kWidth, kHeight));
    EXPECT_EQ(pixel(0, 0), qRgb(255, 0, 0) & 0xFFFFFF);
    EXPECT_EQ(pixel(39, 19), qRgb(255, 0, 0) & 0xFFFFFF);
    recorder.selectTimebase(recorderTimebaseRow("2s"));
    EXPECT_EQ(pixel(0, 0), colour(ColorTable::Background));
}

TEST_F(Screen, AnnotationLinesAreThirteenPixelsApartAndOpaqueCellsHideTheTrace) {
    // CH2 is off so that only CH1's trace can show through the cells. The annotation's top sits 28
    // rows above point 100, inside the third line (rows 26..38), and its left edge is 20 columns
    // before the point.
    recorder.setChannelOn(1, false);
    record(2001);
    const QPoint p = screen.tracePoints(0)[100];
    RecorderAnnotation a;
    a.lines = {QStringLiteral("MMMMMMMMMM"), QStringLiteral("MMMMMMMMMM"), QStringLiteral("MMMMMMMMMM")};
    a.x = p.x() - 20;
    a.y = p.y() - 26 - 2;
    a.shown = true;
    recorder.setAnnotation(a);
    const QRgb background = colour(ColorTable::Background), ch1 = colour(ColorTable::Ch1),
               marker = colour(ColorTable::Time_Marker);
    // Searches one 13-row line band, 60 columns wide from the annotation's left edge, for a given
    // colour.
    auto hasColour = [&](int y0, QRgb c) {
        for (int y = y0; y < y0 + 13; ++y)
            for (int x = a.x; x < a.x + 60; ++x)
                if (pixel(x, y) == c) return true;
        return false;
    };
    // Each of the three text lines contains the marker colour.
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(hasColour(a.y + 13 * k, marker)) << k;
    EXPECT_FALSE(hasColour(a.y + 39, marker)); // the empty line after the last
    EXPECT_NE(pixel(p.x(), p.y()), ch1);       // the cell hides the trace
    // Transparent cells let the trace through; the check looks one column to either side of the
    // point.
    a.transparent = true;
    recorder.setAnnotation(a);
    bool traceShows = false;
    for (int x = p.x() - 1; x <= p.x() + 1; ++x) traceShows = traceShows || pixel(x, p.y()) == ch1;
    EXPECT_TRUE(traceShows);
    // placeAnnotation moves the annotation to the given point and reports success.
    EXPECT_TRUE(recorder.placeAnnotation(QPoint(5, 6)));
    EXPECT_EQ(recorder.state().annotation.x, 5);
    (void)background;
}

TEST_F(Screen, LabelsAndTheLiveOverlay) {
    start();
    // While recording, the shown image carries the live traces over the canvas, so the two differ.
    EXPECT_TRUE(screen.overlayShown());
    ticks(30);
    const QImage live = screen.shownImage().copy();
    EXPECT_NE(live, screen.canvas().image());
    // A change under the live traces keeps them.
    recorder.setPosition(1, 5);
    EXPECT_EQ(screen.shownImage().pixel(kX0 + 2, stored(0, 4) + kY0),
              live.pixel(kX0 + 2, stored(0, 4) + kY0));
    // Stopping hides the overlay and leaves the traces drawn into the canvas.
    recorder.SpeedButtonRunClick(false);
    EXPECT_FALSE(screen.overlayShown());
    EXPECT_TRUE(screen.traceDrawn(0));
}
