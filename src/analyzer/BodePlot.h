#pragma once
// The Bode and phase plot: a persistent image with its grid, frame and scale labels, the
// traces drawn point by point during a sweep or redrawn from the result list, the text
// annotation, and the frequency and level markers with their readouts.
//
// The plot has a margin m = height/20 on every side; the plot area is w × h. Levels are
// solid lines, phases dotted. The markers are dotted lines drawn with an inverting pen, so
// that drawing one again removes it and a marker moves without a redraw.
//
// Colours are kept as stored, in blue-green-red order (red in the low byte).

#include "analyzer/AnalyzerSweep.h"
#include "analyzer/FrequencyPlan.h"
#include "analyzer/ResultList.h"
#include "display/XorCanvas.h"

#include <QImage>
#include <QPoint>
#include <array>
#include <cstdint>

namespace tarvik {

// A stored colour (blue-green-red) as a screen colour, and back.
QRgb bgrToRgb(std::uint32_t bgr);
std::uint32_t rgbToBgr(QRgb rgb);
// The pen kept for a marker colour c drawn with a not-XOR pen on background b: (NOT c) XOR b,
// 24 bits. (On the canvas the marker is drawn with the mask c XOR b, which shows c exactly.)
std::uint32_t markerPen(std::uint32_t colour, std::uint32_t background);

struct PlotColors {
    std::uint32_t trace = 0x000000;
    std::uint32_t background = 0xFFFFFF;
    std::uint32_t voltMarkers = 0xFF0000; // blue
    std::uint32_t freqMarker = 0xFF0000;
    std::uint32_t text = 0x000000;
    std::uint32_t grid = 0xC0C0C0;
    std::uint32_t gridBorder = 0x404040;
    // The colours of multiple traces: black, blue, red, green, magenta, then black.
    std::array<std::uint32_t, kTraceColours> traces = defaultTraces();
    static std::array<std::uint32_t, kTraceColours> defaultTraces();
};

enum class MarkerMode {
    Off,
    Level,      // "&Markers  f && V": one level marker
    Difference, // "M&arkers  f && dV": two level markers
    Phase,      // "Ma&rkers  f && ph": one level marker read as a phase
};

// What the plot needs to know of the window's settings for labels, traces and readouts.
struct PlotAxes {
    SweepSettings settings;
    int range = 1;        // channel 1's "V Range"
    double traceStop = 0; // hertz and span of the sweep that made the stored traces
    double traceSpan = 1000;
};

// The stored traces of a list placed on the plot: each point's x, level and phase positions.
// A point that starts a new line (the first, or the first after a DC point skipped on a
// logarithmic axis) is not joined to the one before.
struct PlacedPoint {
    int x = 0;
    int yLevel = 0;
    bool hasPhase = false;
    int yPhase = 0;
    bool joined = false;
};
struct PlacedTrace {
    int colour = 0; // index into the colours of multiple traces
    std::vector<PlacedPoint> points;
};
std::vector<PlacedTrace> placeTraces(const PlotAxes& axes, const QStringList& list, const PlotGeometry& g);

class BodePlot {
public:
    static constexpr int kMarkerInset = 13;    // markers start 13 pixels inside the plot
    static constexpr int kParkedMarker = -300; // level marker 2 parked above the image
    static constexpr int kFrequencyReadoutX = 250;
    static constexpr int kLevelReadoutX = 150;

    explicit BodePlot(PlotGeometry geometry = {});

    const PlotGeometry& geometry() const { return m_g; }
    XorCanvas& canvas() { return m_canvas; }
    const QImage& image() const { return m_canvas.image(); }
    PlotColors colors;

    // `curve_0`: the empty plot (background, grid, frame).
    void curve_0(const PlotAxes& axes);
    // `tekstit`: the scale labels.
    void tekstit(const PlotAxes& axes);
    // `draw`: the empty plot, the labels, the traces of the list, the annotation and the
    // markers when they are on (and `markers`; a sweep draws without them).
    void draw(const PlotAxes& axes, const QStringList& list, const Annotation& annotation,
              bool markers = true);

    // The border strips (the margins) are kept while traces are drawn, so that no trace paints
    // over the labels.
    void saveBorders();
    void restoreBorders();

    // A point of a running sweep in `colour` (stored order): the level joined to the previous
    // point, the phase dotted; the first point only moves the pens.
    void drawPoint(const SweepPoint& p, std::uint32_t colour);

    // A picture opened or pasted: drawn into the plot, the markers off until the next redraw.
    void showPicture(const QImage& picture);
    bool showsPicture() const { return m_picture; }

    // ---- markers ----
    MarkerMode markerMode() const { return m_mode; }
    void setMarkerMode(MarkerMode mode, const PlotAxes& axes);
    int frequencyMarker() const { return m_freqX; }
    int levelMarker(int i) const { return m_levelY[i]; }
    // The mouse: the left button selects the nearer marker and drags it within the plot.
    void press(QPoint p, const PlotAxes& axes);
    void move(QPoint p, const PlotAxes& axes);
    void release() { m_dragging = Drag::None; }
    QString frequencyReadout() const { return m_freqText; }
    QString levelReadout() const { return m_levelText; }
    // The texts the readouts would show now.
    QString frequencyText(const PlotAxes& axes) const;
    QString levelText(const PlotAxes& axes) const;

private:
    enum class Drag { None, Frequency, Level1, Level2 };
    std::uint32_t maskFor(std::uint32_t colour) const; // inverting mask of a stored colour
    void drawMarkers();                                // draws (or, again, erases) what is on
    void eraseReadouts();
    void showLevelReadout(const PlotAxes& axes);
    void showFrequencyReadout(const PlotAxes& axes);
    void annotate(const Annotation& a);
    void lineTo(QPoint& pen, QPoint to, std::uint32_t colour, bool dotted);

    PlotGeometry m_g;
    XorCanvas m_canvas;
    QImage m_borders[4]; // top, bottom, left, right
    QPoint m_levelPen, m_phasePen;
    bool m_levelPenSet = false, m_phasePenSet = false;
    bool m_picture = false;

    MarkerMode m_mode = MarkerMode::Off;
    int m_freqX = 0;
    std::array<int, 2> m_levelY{};
    bool m_markersDrawn = false; // the markers as drawn, to erase them again
    int m_drawnX = 0;
    std::array<int, 2> m_drawnY{};
    std::uint32_t m_drawnFreqMask = 0, m_drawnLevelMask = 0;
    Drag m_dragging = Drag::None;
    QString m_freqText, m_levelText; // the readouts as drawn
};

} // namespace tarvik
