/*
 * Renders the plot into an XorCanvas image and keeps the marker state that goes with it. draw
 * rebuilds everything in a fixed order. curve_0 clears the image and resets the pen, marker and
 * readout state, and tekstit writes the labels. saveBorders then snapshots the margins, the placed
 * traces are stroked, and restoreBorders paints the margins back over any stray segment before the
 * annotation and markers go on top. During a sweep drawPoint adds one point at a time with the
 * same pens and margin restore. drawMarkers toggles the markers, so every move or mode change
 * first erases them with one call and redraws them with another.
 */
#include "analyzer/BodePlot.h"

#include "analyzer/Levels.h"
#include "base/Numbers.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tarvik {

namespace {

// A voltage of a readout: 2 decimals below 10, 1 from 10.
QString volts(double v) {
    // fabs makes the choice symmetric: -3.456 gets 2 decimals, -12.3 gets 1.
    return formatFixed(v, std::fabs(v) < 10 ? 2 : 1);
}

} // namespace

// Red comes from the low byte and blue from bits 16 to 23, so stored 0xFF0000 is pure blue on
// screen; any top byte is ignored.
QRgb bgrToRgb(std::uint32_t bgr) {
    return qRgb(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// The inverse of bgrToRgb; the alpha of rgb is dropped, so the result fits in 24 bits.
std::uint32_t rgbToBgr(QRgb rgb) {
    return static_cast<std::uint32_t>(qRed(rgb)) | static_cast<std::uint32_t>(qGreen(rgb)) << 8 |
           static_cast<std::uint32_t>(qBlue(rgb)) << 16;
}

// Colour 0xFF0000 on the white background 0xFFFFFF gives back 0xFF0000, while on black 0x000000 it
// gives 0x00FFFF.
std::uint32_t markerPen(std::uint32_t colour, std::uint32_t background) {
    return (~colour ^ background) & 0xFFFFFFu;
}

std::array<std::uint32_t, kTraceColours> PlotColors::defaultTraces() {
    // The value-initialised array leaves index 0 and every index past 4 at 0x000000, black; only 1
    // to 4 are set.
    std::array<std::uint32_t, kTraceColours> t{};
    t[1] = 0xFF0000; // blue
    t[2] = 0x0000FF; // red
    t[3] = 0x00FF00; // green
    t[4] = 0xFF00FF; // magenta
    return t;
}

BodePlot::BodePlot(PlotGeometry geometry) : m_g(geometry), m_canvas(geometry.width, geometry.height) {
    // The frequency marker and level marker 1 start kMarkerInset pixels inside the top-left of the
    // plot area, and level marker 2 the same distance above its bottom edge.
    m_freqX = m_g.m() + kMarkerInset;
    m_levelY = {m_g.m() + kMarkerInset, m_g.m() + m_g.h() - kMarkerInset};
    m_canvas.fill(bgrToRgb(colors.background));
}

std::uint32_t BodePlot::maskFor(std::uint32_t colour) const {
    // The mask depends on the background as well as the colour, so drawMarkers stores it when
    // drawing and reuses that copy to erase, even if colors changed in between.
    return XorCanvas::penMask(bgrToRgb(colour), bgrToRgb(colors.background));
}

// ---- the empty plot and its labels ----

void BodePlot::curve_0(const PlotAxes& axes) {
    const int m = m_g.m(), w = m_g.w(), h = m_g.h();
    const SweepSettings& s = axes.settings;
    // The fill wipes any markers and readouts, so their drawn state and texts are reset here
    // rather than erased. The pen flags are cleared so the next drawPoint does not join to a point
    // of the old image.
    m_canvas.fill(bgrToRgb(colors.background));
    m_markersDrawn = false;
    m_freqText.clear();
    m_levelText.clear();
    m_picture = false;
    m_levelPenSet = m_phasePenSet = false;
    const QRgb grid = bgrToRgb(colors.grid);
    const QRgb border = bgrToRgb(colors.gridBorder);
    for (int i = 0; i <= 10; ++i) {
        // Eleven lines split h into 10 divisions, each rounded on its own: with h = 400, i = 5
        // gives y = m + 200. With phases plotted, that centre line takes the border colour.
        const int y = m + static_cast<int>(roundHalfEven(h * i / 10.0));
        m_canvas.line(m, y, m + w, y, s.phasePlot && i == 5 ? border : grid);
    }
    if (s.logScale) {
        const double span = double(s.span);
        // Lines at 2 to 9, 20 to 90, 200 to 900 and so on while below span, each at log10(c) /
        // log10(span) of the width; c = 1 and c = span fall on the frame. With span 1000 and w =
        // 600, c = 2 lands about 60 pixels in and c = 10 at 200.
        for (std::int64_t c = 2; c < s.span;) {
            const int x = m + static_cast<int>(roundHalfEven(std::log10(double(c)) * w / std::log10(span)));
            m_canvas.line(x, m, x, m + h, grid);
            std::int64_t decade = 1;
            // decade is 10 to the number of digits of c minus one, so c advances by 1 below 10, by
            // 10 from 10, by 100 from 100.
            for (std::int64_t k = c; k >= 10; k /= 10) decade *= 10;
            c += decade;
        }
    } else {
        for (int i = 0; i <= 10; ++i) {
            const int x = m + static_cast<int>(roundHalfEven(w * i / 10.0));
            m_canvas.line(x, m, x, m + h, grid);
        }
    }
    // The frame goes on last so it lies over the ends of the grid lines.
    m_canvas.line(m, m, m + w, m, border);
    m_canvas.line(m, m + h, m + w, m + h, border);
    m_canvas.line(m, m, m, m + h, border);
    m_canvas.line(m + w, m, m + w, m + h, border);
}

void BodePlot::tekstit(const PlotAxes& axes) {
    const int m = m_g.m(), w = m_g.w(), h = m_g.h();
    const SweepSettings& s = axes.settings;
    const QRgb text = bgrToRgb(colors.text);
    // Centres a text line in the top margin, held at 0 if the text is taller than the margin.
    const int top = std::max(0, (m - XorCanvas::textHeight()) / 2);
    const int below = m + h + 2;
    auto rightAligned = [&](int y, const QString& t) {
        m_canvas.text(m + w - XorCanvas::textWidth(t), y, t, text);
    };
    if (s.phasePlot) rightAligned(top, QStringLiteral("Phase: +/-180deg  36deg/div"));
    rightAligned(below, stopCaption(s.stopButton, s.audioRange));
    m_canvas.text(m, below, startCaption(s), text);
    const VoltageRange& r = voltageRange(axes.range);
    QString scale;
    switch (s.vertical) {
    case VerticalScale::Volts: {
        // Ten divisions of the full scale: fs = 5 reads 0.50Vrms/div, Top: 5.00Vrms.
        const double fs = r.fullScale * kProbeFactor;
        const QString unit = r.millivolts ? QStringLiteral("mVrms") : QStringLiteral("Vrms");
        scale =
            formatFixed(fs / 10, 2) + unit + QStringLiteral("/div      Top: ") + formatFixed(fs, 2) + unit;
        break;
    }
    case VerticalScale::Db10:
        scale = QStringLiteral("10dB/div     Top: ");
        break;
    case VerticalScale::Db5:
        scale = QStringLiteral("5dB/div      Top: ");
        break;
    case VerticalScale::Db1:
        scale = QStringLiteral("1dB/div      Top: ");
        break;
    }
    // The dB scales label the top line in whole dBV: dbvOffset plus kProbeDbOffset.
    if (s.vertical != VerticalScale::Volts)
        scale += formatFixed(r.dbvOffset + kProbeDbOffset, 0) + QStringLiteral("dBV      ");
    m_canvas.text(m, top, scale, text);
}

// ---- border strips ----

// The strips outside the frame: above, below, left and right of it.
static std::array<QRect, 4> borderStrips(const PlotGeometry& g) {
    // The strips stop short of the frame. Top and left end before m, and bottom and right start
    // one past the lines at m + h and m + w, so no frame line is in a strip.
    const int m = g.m(), right = m + g.w() + 1, bottom = m + g.h() + 1;
    return {QRect(0, 0, g.width, m), QRect(0, bottom, g.width, g.height - bottom), QRect(0, 0, m, g.height),
            QRect(right, 0, g.width - right, g.height)};
}

void BodePlot::saveBorders() {
    const auto strips = borderStrips(m_g);
    // Copies whatever the margins hold now, so it must follow curve_0 and tekstit, as draw does.
    for (int i = 0; i < 4; ++i) m_borders[i] = m_canvas.image().copy(strips[static_cast<std::size_t>(i)]);
}

void BodePlot::restoreBorders() {
    // Before the first saveBorders the copies are null and nothing is restored.
    if (m_borders[0].isNull()) return;
    const auto strips = borderStrips(m_g);
    QPainter p(&m_canvas.image());
    // Source mode copies the saved pixels exactly instead of blending them over the traces.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (int i = 0; i < 4; ++i) p.drawImage(strips[static_cast<std::size_t>(i)].topLeft(), m_borders[i]);
    p.end();
    m_canvas.markChanged();
}

// ---- traces ----

void BodePlot::lineTo(QPoint& pen, QPoint to, std::uint32_t colour, bool dotted) {
    if (dotted)
        m_canvas.dottedLine(pen.x(), pen.y(), to.x(), to.y(), bgrToRgb(colour));
    else
        m_canvas.line(pen.x(), pen.y(), to.x(), to.y(), bgrToRgb(colour));
    pen = to;
}

void BodePlot::drawPoint(const SweepPoint& p, std::uint32_t colour) {
    // A first point never joins to the last point of an earlier sweep.
    if (p.first) m_levelPenSet = m_phasePenSet = false;
    if (!p.drawn) { // not on this axis: the next point starts afresh
        m_levelPenSet = m_phasePenSet = false;
        return;
    }
    const QPoint level(p.x, p.yLevel);
    if (m_levelPenSet)
        lineTo(m_levelPen, level, colour, false);
    else
        m_levelPen = level;
    m_levelPenSet = true;
    // A point without phase leaves the phase pen where it was, so the next point with a phase
    // joins back to the last one that had one.
    if (p.hasPhase) {
        const QPoint phase(p.x, p.yPhase);
        if (m_phasePenSet)
            lineTo(m_phasePen, phase, colour, true);
        else
            m_phasePen = phase;
        m_phasePenSet = true;
    }
    // Restoring after each point trims any segment that reached into the margins.
    restoreBorders();
}

std::vector<PlacedTrace> placeTraces(const PlotAxes& axes, const QStringList& list, const PlotGeometry& g) {
    const SweepSettings& s = axes.settings;
    const VoltageRange& r = voltageRange(axes.range);
    const double fullScale = r.fullScale * kProbeFactor;
    std::vector<PlacedTrace> placed;
    for (const StoredTrace& trace : storedTraces(list, s.multipleTraces)) {
        PlacedTrace out{trace.colour, {}};
        bool joined = false;
        for (const StoredPoint& p : trace.points) {
            // With traceStop 20000 and traceSpan 1000, 20 Hz gives t = 1 and 2000 Hz gives t =
            // 100. t is then mapped with the current s.span.
            const double t = axes.traceSpan * p.hertz / axes.traceStop;
            // Written as !(t > 0) so a NaN t is skipped as well as 0.
            if (!(t > 0) && s.logScale) { // a DC point: log10(0); not joined across
                joined = false;
                continue;
            }
            PlacedPoint q;
            q.x = plotX(t, double(s.span), s.logScale, g);
            // -20 dBV reads 0.1, or 100 in a millivolt range; a point without a level reads 0.
            const double reading = p.level ? std::pow(10.0, p.dBV / 20) * (r.millivolts ? 1000 : 1) : 0;
            q.yLevel = levelY(reading, fullScale, s.vertical, g);
            q.joined = joined;
            q.hasPhase = s.phasePlot && p.hasPhase;
            if (q.hasPhase) q.yPhase = phaseY(p.phase, g);
            joined = true;
            out.points.push_back(q);
        }
        placed.push_back(std::move(out));
    }
    return placed;
}

void BodePlot::draw(const PlotAxes& axes, const QStringList& list, const Annotation& annotation,
                    bool markers) {
    const SweepSettings& s = axes.settings;
    curve_0(axes);
    tekstit(axes);
    saveBorders();
    for (const PlacedTrace& trace : placeTraces(axes, list, m_g)) {
        // Without multiple traces every trace uses colors.trace; otherwise the stored index picks
        // from colors.traces.
        const std::uint32_t colour =
            s.multipleTraces ? colors.traces[static_cast<std::size_t>(trace.colour)] : colors.trace;
        bool phaseSet = false;
        for (const PlacedPoint& p : trace.points) {
            const QPoint level(p.x, p.yLevel);
            if (p.joined) lineTo(m_levelPen, level, colour, false);
            m_levelPen = level;
            // phaseSet is local, so the phase line restarts at each trace and at every unjoined
            // point.
            if (!p.joined) phaseSet = false;
            if (p.hasPhase) {
                const QPoint phase(p.x, p.yPhase);
                if (phaseSet) lineTo(m_phasePen, phase, colour, true);
                m_phasePen = phase;
                phaseSet = true;
            }
        }
    }
    // Leaves the pens unset so a following drawPoint starts a new line.
    m_levelPenSet = m_phasePenSet = false;
    restoreBorders();
    // The annotation goes on after the margins are restored, so it may lie in them.
    annotate(annotation);
    // curve_0 cleared m_markersDrawn, so this draws fresh markers; only the level readout is
    // redrawn here.
    if (markers && m_mode != MarkerMode::Off) {
        drawMarkers();
        showLevelReadout(axes);
    }
}

void BodePlot::annotate(const Annotation& a) {
    if (!a.shown) return;
    const QRgb colour = bgrToRgb(colors.freqMarker);
    const QRgb background = bgrToRgb(colors.background);
    for (qsizetype i = 0; i < a.lines.size(); ++i) {
        const int y = a.y + static_cast<int>(i) * kAnnotationLinePitch;
        if (a.transparent)
            m_canvas.text(a.x, y, a.lines[i], colour);
        else
            m_canvas.text(a.x, y, a.lines[i], colour, background);
    }
}

void BodePlot::showPicture(const QImage& picture) {
    QPainter p(&m_canvas.image());
    // The picture covers any markers and readouts, so they are forgotten, not erased. m_picture
    // then keeps press, move and setMarkerMode from drawing until curve_0 clears it.
    p.drawImage(0, 0, picture);
    p.end();
    m_canvas.markChanged();
    m_picture = true;
    m_markersDrawn = false;
    m_freqText.clear();
    m_levelText.clear();
}

// ---- markers ----

void BodePlot::drawMarkers() {
    const int m = m_g.m(), w = m_g.w(), h = m_g.h();
    // Positions and masks are recorded only when drawing from the erased state. The erasing call
    // reuses them, so the same pixels are inverted back even if markers moved or colours changed
    // meanwhile.
    if (!m_markersDrawn) { // draw what is on, remembering it
        m_drawnX = m_freqX;
        m_drawnY = m_levelY;
        m_drawnFreqMask = maskFor(colors.freqMarker);
        m_drawnLevelMask = maskFor(colors.voltMarkers);
    }
    m_canvas.xorDottedLine(m_drawnX, m, m_drawnX, m + h, m_drawnFreqMask);
    for (const int y : m_drawnY)
        if (y >= 0 && y < m_g.height) m_canvas.xorDottedLine(m, y, m + w, y, m_drawnLevelMask);
    // Each call flips the state, so drawing and erasing must alternate around any change of
    // position.
    m_markersDrawn = !m_markersDrawn;
}

void BodePlot::eraseReadouts() {
    const QRgb background = bgrToRgb(colors.background);
    const int y = m_g.height - m_g.m() + 2;
    // A readout is erased by writing its last text again in the background colour on background.
    if (!m_freqText.isEmpty()) m_canvas.text(kFrequencyReadoutX, y, m_freqText, background, background);
    if (!m_levelText.isEmpty()) m_canvas.text(kLevelReadoutX, y, m_levelText, background, background);
    m_freqText.clear();
    m_levelText.clear();
}

void BodePlot::setMarkerMode(MarkerMode mode, const PlotAxes& axes) {
    eraseReadouts();
    // Erased under the old positions before m_levelY changes, so the stored state still matches
    // the pixels.
    if (m_markersDrawn) drawMarkers(); // erased
    m_mode = mode;
    m_dragging = Drag::None;
    // Level and Phase park level marker 2, so drawMarkers skips it and levelText counts one
    // marker; Difference brings it back above the bottom edge.
    if (mode == MarkerMode::Level || mode == MarkerMode::Phase)
        m_levelY[1] = kParkedMarker;
    else if (mode == MarkerMode::Difference)
        m_levelY[1] = m_g.m() + m_g.h() - kMarkerInset;
    if (mode == MarkerMode::Off || m_picture) return;
    drawMarkers();
    showLevelReadout(axes);
}

void BodePlot::press(QPoint p, const PlotAxes& axes) {
    if (m_mode == MarkerMode::Off || m_picture) return;
    // The nearest marker wins, with ties going to the frequency marker and then to level marker 1.
    // At (100, 200) with m_freqX 110 and m_levelY {190, 400}: b = 10 and d1 = 10, so the frequency
    // marker is dragged.
    const int b = std::abs(p.x() - m_freqX);
    const int d1 = std::abs(p.y() - m_levelY[0]);
    const int d2 = std::abs(p.y() - m_levelY[1]);
    if (std::min(d1, d2) < b)
        m_dragging = d1 <= d2 ? Drag::Level1 : Drag::Level2;
    else
        m_dragging = Drag::Frequency;
    move(p, axes);
}

void BodePlot::move(QPoint p, const PlotAxes& axes) {
    if (m_dragging == Drag::None || m_mode == MarkerMode::Off || m_picture) return;
    const int m = m_g.m();
    // Erase at the old position, clamp the new one into the plot area, redraw; only the dragged
    // marker's readout is updated.
    if (m_markersDrawn) drawMarkers(); // erased
    if (m_dragging == Drag::Frequency)
        m_freqX = std::clamp(p.x(), m, m + m_g.w());
    else
        m_levelY[m_dragging == Drag::Level1 ? 0 : 1] = std::clamp(p.y(), m, m + m_g.h());
    drawMarkers();
    if (m_dragging == Drag::Frequency)
        showFrequencyReadout(axes);
    else
        showLevelReadout(axes);
}

QString BodePlot::frequencyText(const PlotAxes& axes) const {
    const SweepSettings& s = axes.settings;
    const double fraction = double(m_freqX - m_g.m()) / m_g.w();
    // On a log axis start is multiplied by span raised to the fraction: start 20 Hz, span 1000 and
    // fraction 0.5 give about 632 Hz. On a linear axis it runs from 0 Hz to stop.
    double f = s.logScale ? s.startHertz() * std::pow(10.0, std::log10(double(s.span)) * fraction)
                          : s.stopHertz() * fraction;
    QString unit = QStringLiteral("Hz      ");
    if (f >= 1000) {
        f /= 1000;
        unit = QStringLiteral("kHz       ");
    }
    // 632.45 Hz reads 632, and 1500 Hz becomes 1.50 kHz.
    const int decimals = f >= 100 ? 0 : f >= 10 ? 1 : 2;
    return QStringLiteral("f: ") + formatFixed(f, decimals) + unit;
}

QString BodePlot::levelText(const PlotAxes& axes) const {
    const int m = m_g.m(), h = m_g.h();
    int inside = 0;
    for (const int y : m_levelY) inside += y >= m && y <= m + h;
    if (inside == 0) return {};
    // Each position is raised to the top line first, so with one marker parked above the image d
    // is the other's distance from the top.
    const double d = std::abs(std::max(m_levelY[0], m) - std::max(m_levelY[1], m));
    const VoltageRange& r = voltageRange(axes.range);
    // One marker reads +180 at the top, 0 in the middle and -180 at the bottom; Phase mode with
    // both markers inside falls through to the level texts.
    if (m_mode == MarkerMode::Phase && inside == 1)
        return QStringLiteral("ph: ") + formatFixed((0.5 - d / h) * 360, 1) + QStringLiteral("deg   ");
    const QString unit = QString::fromLatin1(r.markerUnit);
    const double fs = r.markerFullScale * kProbeFactor;
    if (axes.settings.vertical == VerticalScale::Volts)
        return inside == 1 ? QStringLiteral("V: ") + volts(fs * (1 - d / h)) + unit
                           : QStringLiteral("dV: ") + volts(fs * d / h) + unit;
    // The enumerator's integer value is taken as dB per division.
    const double perDivision = static_cast<int>(axes.settings.vertical);
    // With h = 400 a division is 40 pixels, so at 10 dB/div d = 80 reads 20 dB.
    const double db = d * perDivision / (h / 10.0);
    if (inside == 2) return QStringLiteral("dV: ") + formatFixed(db, 1) + QStringLiteral("dB   ");
    // One marker: the top-line level of the labels minus the dB down to it.
    return QStringLiteral("V: ") + formatFixed(r.dbvOffset + kProbeDbOffset - db, 1) +
           QStringLiteral("dBV   ");
}

void BodePlot::showLevelReadout(const PlotAxes& axes) {
    const QRgb background = bgrToRgb(colors.background);
    const int y = m_g.height - m_g.m() + 2;
    if (!m_levelText.isEmpty()) m_canvas.text(kLevelReadoutX, y, m_levelText, background, background);
    m_levelText = levelText(axes);
    if (!m_levelText.isEmpty())
        m_canvas.text(kLevelReadoutX, y, m_levelText, bgrToRgb(colors.voltMarkers), background);
}

void BodePlot::showFrequencyReadout(const PlotAxes& axes) {
    const QRgb background = bgrToRgb(colors.background);
    const int y = m_g.height - m_g.m() + 2;
    if (!m_freqText.isEmpty()) m_canvas.text(kFrequencyReadoutX, y, m_freqText, background, background);
    m_freqText = frequencyText(axes);
    m_canvas.text(kFrequencyReadoutX, y, m_freqText, bgrToRgb(colors.freqMarker), background);
}

} // namespace tarvik
