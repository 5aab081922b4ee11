// The plot and the window's data: data files with their annotation, "Clear Last", the stored
// traces as the redraw places them, the markers and their readouts.

#include "AnalyzerRig.h"
#include "analyzer/Levels.h"
#include "base/Numbers.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// Every trace in a results list or data file starts with this header; the columns are separated by
// tabs.
const QString kHeader = QStringLiteral("  Hz\t Vrms\tdBV\tdeg");

// Lines are joined with CRLF and one more CRLF is added at the end, the byte form that saveData is
// compared against.
QByteArray crlf(const QStringList& lines) {
    return (lines.join("\r\n") + "\r\n").toUtf8();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // If this ASSERT fails, it returns only from writeFile, so the test then fails on the missing
    // data.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // An unreadable file gives an empty array, so a comparison fails instead of the test stopping.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A list of `traces` sweeps of two points each, the n-th at reading n/10 V.
QStringList traceList(int traces) {
    QStringList list;
    for (int n = 1; n <= traces; ++n) {
        // Trace n reads n/10 V at both points (10 Hz and 1 kHz), with a phase of -10.0. A list of
        // k traces therefore has 3k lines.
        const double v = n / 10.0;
        list << kHeader;
        for (const char* f : {"10.00", "1000.0"})
            list << QString::fromLatin1(f) + '\t' + readingText(v) + '\t' + dBVText(v, 1) + "\t-10.0";
    }
    return list;
}

} // namespace

TEST(DataFile, ARoundTripKeepsTheBytesOfTwoTracesAndAThreeLineAnnotation) {
    TempDir dir;
    AnalyzerRig rig;
    const QStringList list = traceList(2);
    writeFile(dir.file("in.txt"), crlf(list));
    ASSERT_TRUE(rig.analyzer.openData(dir.file("in.txt")));
    EXPECT_EQ(rig.analyzer.results(), list);
    EXPECT_EQ(rig.analyzer.caption(), "Bode Plotter - in.txt");

    rig.analyzer.setAnnotationText({"line one", "line two", "line three"});
    // The right-click puts the annotation at (120, 40); that position is what the file records.
    EXPECT_TRUE(rig.analyzer.rightClick({120, 40}, false));
    rig.analyzer.setAnnotationTransparent(true);
    rig.analyzer.showAnnotation(true);
    ASSERT_TRUE(rig.analyzer.saveData(dir.file("out.txt")));
    const QByteArray bytes = readFile(dir.file("out.txt"));
    // After the list come a blank line, COMMENT, the line count 3, x 120, y 40, the transparent
    // flag 1 and the three lines. A closing empty line ends the file with two CRLFs.
    EXPECT_EQ(bytes, crlf(list + QStringList{"", "COMMENT", "3", "120", "40", "1", "line one", "line two",
                                             "line three", ""}));

    // A second rig reads the file back and saves it again, and the bytes must match exactly.
    AnalyzerRig other;
    ASSERT_TRUE(other.analyzer.openData(dir.file("out.txt")));
    EXPECT_EQ(other.analyzer.results(), list);
    const Annotation& a = other.analyzer.annotation();
    EXPECT_EQ(a.lines, (QStringList{"line one", "line two", "line three"}));
    EXPECT_EQ(a.x, 120);
    EXPECT_EQ(a.y, 40);
    EXPECT_TRUE(a.transparent);
    EXPECT_TRUE(a.shown);
    ASSERT_TRUE(other.analyzer.saveData(dir.file("again.txt")));
    EXPECT_EQ(readFile(dir.file("again.txt")), bytes);

    // Without an annotation on the plot the file is the list alone.
    other.analyzer.showAnnotation(false);
    // With the annotation hidden, no COMMENT block is written.
    ASSERT_TRUE(other.analyzer.saveData(dir.file("plain.txt")));
    EXPECT_EQ(readFile(dir.file("plain.txt")), crlf(list));
}

TEST(DataFile, AFileThatDoesNotParseLeavesTheListAsItWasAndNamesTheLine) {
    TempDir dir;
    const QStringList list = traceList(1); // lines 1..3
    const struct {
        const char* name;
        QByteArray bytes;
        const char* where;
    } cases[] = {
        {"count.txt", crlf(list + QStringList{"", "COMMENT", "three", "1", "2", "0", "x"}), "line 6"},
        {"x.txt", crlf(list + QStringList{"", "COMMENT", "1", "left", "2", "0", "x"}), "line 7"},
        {"y.txt", crlf(list + QStringList{"", "COMMENT", "1", "1", "", "0", "x"}), "line 8"},
        {"short.txt", crlf(list + QStringList{"", "COMMENT", "1"}), "line 7"},
        {"binary.txt", QByteArray("10.00\t1.0\t0\r\n\0\x01\x02", 16), "line 2"},
    };
    // Each case first loads a good three-trace file. A failed open must leave that list and its
    // caption untouched, and the prompt must name both the path and the failing line.
    for (const auto& c : cases) {
        AnalyzerRig rig;
        writeFile(dir.file("good.txt"), crlf(traceList(3)));
        ASSERT_TRUE(rig.analyzer.openData(dir.file("good.txt")));
        const QString path = dir.file(c.name);
        writeFile(path, c.bytes);
        EXPECT_FALSE(rig.analyzer.openData(path)) << c.name;
        EXPECT_EQ(rig.analyzer.results(), traceList(3)) << c.name;
        EXPECT_EQ(rig.analyzer.caption(), "Bode Plotter - good.txt");
        ASSERT_FALSE(rig.prompts.calls.isEmpty());
        EXPECT_TRUE(rig.prompts.calls.last().contains(path)) << rig.prompts.calls.last().toStdString();
        EXPECT_TRUE(rig.prompts.calls.last().contains(c.where)) << rig.prompts.calls.last().toStdString();
    }
    AnalyzerRig rig;
    // A file that does not exist also fails, and the prompt names it.
    EXPECT_FALSE(rig.analyzer.openData(dir.file("missing.txt")));
    EXPECT_TRUE(rig.prompts.calls.last().contains("missing.txt"));
}

TEST(DataFile, TheAnnotationIsKeptWithinTheFileAndTheImage) {
    TempDir dir;
    const QStringList list = traceList(1);
    struct Case {
        QStringList tail;
        QStringList lines;
        int x, y;
        int listLines; // result lines kept
    };
    const Case cases[] = {
        // n larger than the lines present; positions outside the image.
        {{"", "COMMENT", "5", "9999", "-4", "0", "only"}, {"only"}, 719, 0, 3},
        // "COMMENT" right after a result line: the result line stays.
        {{"COMMENT", "1", "10", "20", "0", "text"}, {"text"}, 10, 20, 3},
    };
    for (const Case& c : cases) {
        AnalyzerRig rig;
        writeFile(dir.file("a.txt"), crlf(list + c.tail));
        ASSERT_TRUE(rig.analyzer.openData(dir.file("a.txt")));
        // In both cases the three result lines are all kept.
        EXPECT_EQ(rig.analyzer.results(), list.mid(0, c.listLines));
        EXPECT_EQ(rig.analyzer.annotation().lines, c.lines);
        EXPECT_EQ(rig.analyzer.annotation().x, c.x);
        EXPECT_EQ(rig.analyzer.annotation().y, c.y);
        EXPECT_FALSE(rig.analyzer.annotation().transparent);
    }
}

TEST(Plot, ClearLastRemovesTheLastTraceAndTheSixthTraceIsBlack) {
    TempDir dir;
    AnalyzerRig rig;
    AnalyzerController& a = rig.analyzer;
    a.setMultipleTraces(true);
    writeFile(dir.file("six.txt"), crlf(traceList(6)));
    ASSERT_TRUE(a.openData(dir.file("six.txt")));
    const std::vector<PlacedTrace> placed = placeTraces(a.axes(), a.results(), a.plot().geometry());
    ASSERT_EQ(placed.size(), 6u);
    // The sixth trace reuses black. The table is given in the form that bgrToRgb converts from.
    const std::uint32_t colours[] = {0x000000, 0xFF0000, 0x0000FF, 0x00FF00, 0xFF00FF, 0x000000};
    for (std::size_t i = 0; i < 6; ++i) {
        const PlacedPoint& p = placed[i].points[0];
        // The points must be joined, so a pixel 5 to the right of the first point lies on the
        // drawn level line.
        ASSERT_TRUE(placed[i].points[1].joined);
        // A pixel on the level line between the trace's two points.
        const int x = p.x + 5;
        EXPECT_EQ(a.plot().image().pixel(x, p.yLevel) & 0xFFFFFF, bgrToRgb(colours[i]) & 0xFFFFFF) << i;
    }

    // clearLast removes the last trace, header included, and leaves the first five exactly as they
    // were.
    a.clearLast();
    EXPECT_EQ(a.results(), traceList(5));
    a.clearAll();
    EXPECT_TRUE(a.results().isEmpty());
}

TEST(Plot, TheRedrawRescalesToTheRangeAndSkipsADcPointOnALogarithmicAxis) {
    TempDir dir;
    AnalyzerRig rig;
    AnalyzerController& a = rig.analyzer;
    const PlotGeometry& g = a.plot().geometry();
    writeFile(dir.file("dc.txt"), crlf({kHeader, "  0\t1.000\t-0.021\t0.0", "10.00\t1.000\t-0.021\t0.0",
                                        "100.0\t1.000\t-0.021\t0.0"}));
    ASSERT_TRUE(a.openData(dir.file("dc.txt")));
    auto points = [&] { return placeTraces(a.axes(), a.results(), g)[0].points; };
    auto log = points();
    // The 0 Hz line has no x on a logarithmic axis, so only 10 Hz and 100 Hz are placed, and the
    // first of them is not joined to anything.
    ASSERT_EQ(log.size(), 2u); // the DC point has no place on the logarithmic axis
    EXPECT_FALSE(log[0].joined);
    EXPECT_EQ(log[0].x, g.m());
    // The reading is 1 V on the "1V" range, whose full scale is 2 V, so the point is half the
    // height above the bottom, m + h.
    EXPECT_NEAR(log[0].yLevel, g.m() + g.h() - g.h() / 2, 1); // 1 V of the "1V" range's 2 V

    a.selectVoltageRange(0); // "3V": 6 V full scale
    // Selecting a range only rescales the redraw: 1 V out of 6 V sits h/6 above the bottom.
    EXPECT_NEAR(points()[0].yLevel, g.m() + g.h() - g.h() / 6, 1);

    a.setLogScale(false);
    auto linear = points();
    // On a linear axis the DC point is placed at the left edge, and the 10 Hz point is joined to
    // it.
    ASSERT_EQ(linear.size(), 3u);
    EXPECT_EQ(linear[0].x, g.m());
    EXPECT_TRUE(linear[1].joined);
}

TEST(Markers, ReadoutsOfFrequencyLevelAndPhase) {
    AnalyzerRig rig;
    AnalyzerController& a = rig.analyzer;
    const PlotGeometry& g = a.plot().geometry();
    const int m = g.m(), h = g.h();
    a.setMarkerMode(MarkerMode::Level);
    // The frequency marker to the left edge: 10 Hz.
    a.mouseDown({m + 13, m + h / 2});
    a.mouseMove({m, m + h / 2});
    a.mouseUp();
    EXPECT_EQ(a.plot().frequencyReadout(), "f: 10.0Hz      ");
    a.mouseDown({m + 200, m + 13}); // nearer to level marker 1 than to the frequency marker
    // A drag to y 0, above the plot, stops level marker 0 at the top edge m.
    a.mouseMove({m + 200, 0});      // to the top edge
    a.mouseUp();
    EXPECT_EQ(a.plot().levelMarker(0), m);
    EXPECT_EQ(a.plot().levelReadout(), "V: 2.00Vrms     ");
    a.selectVoltageRange(3); // "0.1V": the readout gives millivolts
    a.setMarkerMode(MarkerMode::Level);
    // The same top position reads 2.00 V on the "1V" range and 200.0 mV on "0.1V".
    EXPECT_EQ(a.plot().levelReadout(), "V: 200.0mVrms     ");

    a.setPhasePlot(true);
    a.setMarkerMode(MarkerMode::Phase);
    for (const auto& [y, text] : {std::pair{m, "ph: 180.0deg   "}, std::pair{m + h / 2, "ph: 0.0deg   "},
                                  std::pair{m + h, "ph: -180.0deg   "}}) {
        // Each drag starts at level marker 0's current position. In phase mode, top, middle and
        // bottom read 180, 0 and -180 degrees.
        a.mouseDown({m + 300, a.plot().levelMarker(0)});
        a.mouseMove({m + 300, y});
        a.mouseUp();
        EXPECT_EQ(a.plot().levelReadout(), text);
    }

    // Two level markers: the difference.
    a.setMarkerMode(MarkerMode::Difference);
    // Level marker 0 was left at the bottom edge m + h by the last drag. Marker 1 sits 13 pixels
    // above it, so the difference is 200 mV × 13 / h.
    EXPECT_EQ(a.plot().levelMarker(1), m + h - 13);
    EXPECT_EQ(a.plot().levelReadout(),
              "dV: " + formatFixed(200.0 * (m + h - 13 - m - h) / -h, 2) + "mVrms     ");
}

TEST(Markers, OnBlackTheMarkerPenIsYellowAndTheMarkerStillShowsBlue) {
    AnalyzerRig rig;
    AnalyzerController& a = rig.analyzer;
    PlotColors colors = a.colors();
    colors.background = 0x000000;
    a.setColors(colors);
    // On a black background, markerPen gives 0x00FFFF for the frequency marker's colour, yet the
    // pixel read from the marker line is 0x0000FF.
    EXPECT_EQ(markerPen(colors.freqMarker, colors.background), 0x00FFFFu);
    a.setMarkerMode(MarkerMode::Level);
    const int m = a.plot().geometry().m();
    const int x = a.plot().frequencyMarker();
    EXPECT_EQ(a.plot().image().pixel(x, m + 2) & 0xFFFFFF, 0x0000FFu); // a dot of the line: blue
}

TEST(Markers, DrawingAMarkerAgainRestoresTheImage) {
    AnalyzerRig rig;
    AnalyzerController& a = rig.analyzer;
    const int m = a.plot().geometry().m();
    const QImage before = a.plot().image().copy();
    a.setMarkerMode(MarkerMode::Difference);
    const QImage withMarkers = a.plot().image().copy();
    EXPECT_NE(withMarkers, before);
    // A level marker dragged away and back.
    a.mouseDown({m + 300, m + 13});
    a.mouseMove({m + 300, m + 100});
    a.mouseMove({m + 300, m + 13});
    a.mouseUp();
    EXPECT_EQ(a.plot().image(), withMarkers);
    // Turning the markers off must give back the image from before any marker was drawn.
    a.setMarkerMode(MarkerMode::Off);
    EXPECT_EQ(a.plot().image(), before);
}
