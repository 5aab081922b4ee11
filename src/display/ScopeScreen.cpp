/*
 * Draws the oscilloscope screen onto a canvas. A full clear repaints the background, graticule,
 * frame, texts and markers. Traces, markers and labels are Figures and Texts toggled with
 * inverting pens, so drawing one a second time removes it. piirrot draws whatever is on but not
 * yet drawn, and poisto erases whatever is drawn, so a new frame is poisto followed by piirrot. In
 * colour-graded and variable persistence, erased traces are handed to Persistence instead of
 * toggled. In copy persistence they are drawn in solid colour, so erasing paints them again and
 * removes nothing.
 */
#include "display/ScopeScreen.h"

#include <QPainter>

#include "analysis/MathChannels.h"
#include "analysis/Spectrum.h"
#include "base/Numbers.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

namespace {

// The sine interpolation filter of the equivalent-time steps: 95 symmetric taps summing to 1007.
constexpr std::array<int, 48> kHalfFilter{
    -6,  -2,  3,  7, 7,  3,  -3, -7, -8,  -4,  2,   7, 9,  6,  -1, -8, -10, -7,  0,   8, 12, 9,   1,   -8,
    -14, -12, -3, 8, 16, 16, 6,  -8, -20, -21, -10, 9, 26, 31, 18, -9, -38, -52, -38, 9, 81, 159, 219, 241};
// There are 95 taps: the 48 table entries and 47 mirrored back, so tap 47 is the centre.
constexpr int kTaps = 95;
constexpr int kFilterSum = 1007;
constexpr int kLeadCopies = 101; // copies of the first point before the expanded points

constexpr int filterTap(int k) {
    return k < 48 ? kHalfFilter[k] : kHalfFilter[kTaps - 1 - k];
}

int channelBase(int channel) {
    // Channel 1's record starts at kCh1Base in the display record, and channel 2's starts at 0.
    return channel == 0 ? kCh1Base : 0;
}

// Tick offsets within two divisions of 32 pixels, alternately 6 and 7 pixels apart.
constexpr int kTicks[] = {0, 6, 13, 19, 26, 32, 39, 45, 52, 58};

} // namespace

ScopeScreen::ScopeScreen(const ScopeController& controller, ScreenGeometry geometry, QObject* parent)
    : QObject(parent), m_controller(controller), m_geometry(geometry),
      m_canvas(geometry.width, geometry.height), m_persistence(geometry) {
    const int L = m_geometry.left, T = m_geometry.top, R = m_geometry.right(),
              B = T + m_geometry.gridHeight();
    // All markers start 16 pixels inside the graticule's edges.
    m_markers = {L + 16, R - 16, T + 16, B - 16, L + 16, T + 16, B - 16};
    m_scratch.reserve(1400);
    // These are sized for the largest interpolated trace (the lead-in plus four copies of every
    // point), so building a trace does not reallocate.
    m_expanded.reserve(kLeadCopies + 4 * kChannelPoints);
    m_filtered.reserve(kLeadCopies + 4 * kChannelPoints);
    clean();
}

QRgb ScopeScreen::gridColour() const {
    return m_colors.rgb(ColorTable::grid(m_brightGrid));
}

// Any trigger channel other than 0 or 1 takes the Math1 colour.
ColorTable::Slot triggerColour(const TriggerState& t) {
    switch (triggerChannel(t)) {
    case 0:
        return ColorTable::Ch1;
    case 1:
        return ColorTable::Ch2;
    default:
        return ColorTable::Math1; // Ext
    }
}

ColorTable::Slot triggerStatusColour(const ScopeState& s) {
    // An inverted channel 2 source takes Math2, the colour its trace is drawn in.
    return triggerChannel(s.trigger) == 1 && s.invertCh2 ? ColorTable::Math2 : triggerColour(s.trigger);
}

std::uint32_t ScopeScreen::triggerPen() const {
    return m_colors.pen(triggerColour(m_controller.state().trigger));
}

void ScopeScreen::emitChanged() {
    // Many steps of one update call this, but changed is emitted only when the canvas has changed
    // since the last signal.
    if (m_canvas.generation() == m_shownGeneration) return;
    m_shownGeneration = m_canvas.generation();
    emit changed();
}

// ---------------------------------------------------------------- options

void ScopeScreen::setColors(const ColorTable& colors) {
    m_colors = colors;
    optionsSet(true);
}

void ScopeScreen::setDotJoin(bool on) {
    m_dotJoin = on;
    optionsSet(true);
}

void ScopeScreen::setBrightGrid(bool on) {
    m_brightGrid = on;
    optionsSet(true);
}

// Every option change clears and redraws the screen, then tells following screens through
// optionsChanged.
void ScopeScreen::optionsSet(bool redraw) {
    if (redraw) {
        clean();
        piirrot();
    }
    emit optionsChanged(redraw);
}

// ---------------------------------------------------------------- a second screen

void ScopeScreen::follow(const ScopeScreen& leader) {
    // A follower copies the leader's options, annotation and texts, and repeats the copy on each
    // optionsChanged; markers and readouts arrive through their own signals.
    auto copy = [this, &leader](bool redraw) {
        m_colors = leader.m_colors;
        m_dotJoin = leader.m_dotJoin;
        m_brightGrid = leader.m_brightGrid;
        m_annotation = leader.m_annotation;
        m_parameterTexts = leader.m_parameterTexts;
        if (redraw) {
            clean();
            piirrot();
        }
    };
    copy(true);
    setScopeMarkers(leader.m_scopeMarkers);
    setSpectrumMarkers(leader.m_spectrumMarkers);
    // With this as the context object, Qt drops the connection when the follower is destroyed.
    connect(&leader, &ScopeScreen::optionsChanged, this, copy);
    connect(&leader, &ScopeScreen::scopeMarkersChanged, this, &ScopeScreen::setScopeMarkers);
    connect(&leader, &ScopeScreen::spectrumMarkersChanged, this, &ScopeScreen::setSpectrumMarkers);
    connect(&leader, &ScopeScreen::readoutsChanged, this, &ScopeScreen::setReadouts);
}

void ScopeScreen::setShown(bool shown) {
    m_shown = shown;
    // Hiding only clears the flag; putsataanko and piirrot then draw nothing until the screen is
    // shown again.
    if (!shown) return;
    clean();
    // A persistence picture under way starts here too, from its colour legend.
    if (pixelPersistence()) startPersistence();
    piirrot();
}

// ---------------------------------------------------------------- full clear

void ScopeScreen::clean() {
    m_cleanPending = true;
    // While the screen is hidden the clear waits: the pending flag survives until putsataanko runs
    // on a shown screen.
    putsataanko();
}

void ScopeScreen::forgetDrawn() {
    // After the canvas is wiped no figure or text is on it any more. Clearing the flags makes the
    // next update draw each one, where a toggle would otherwise paint a stray copy.
    for (Figure* f :
         {&m_trace[0], &m_trace[1], &m_math, &m_zero[0], &m_zero[1], &m_triggerLevel, &m_triggerPoint})
        f->drawn = false;
    for (Figure& f : m_markerLines) f.drawn = false;
    for (Figure& f : m_spectrumLines) f.drawn = false;
    for (Text& t : m_texts) t.drawn = false;
}

void ScopeScreen::showPicture(const QImage& picture) {
    // The picture replaces the canvas contents, so every figure counts as undrawn afterwards, as
    // after a full clear.
    QPainter(&m_canvas.image()).drawImage(0, 0, picture);
    m_canvas.markChanged();
    forgetDrawn();
    m_cleanPending = true;
    emitChanged();
}

void ScopeScreen::putsataanko() {
    if (!m_cleanPending || !m_shown) return;
    forgetDrawn();
    DoGrid();
    m_cleanPending = false;
    emitChanged();
}

void ScopeScreen::DoGrid() {
    const ScreenGeometry& g = m_geometry;
    const int L = g.left, T = g.top, W = g.gridWidth(), H = g.gridHeight();
    // The whole canvas is filled with the background, outside the graticule too, before anything
    // else is drawn.
    m_canvas.fill(m_colors.rgb(ColorTable::Background));
    const QRgb grid = gridColour();
    if (m_controller.state().shownView() == MathView::XY) {
        xyGrid(grid);
    } else {
        for (int i = 0; i <= 8; ++i)
            m_canvas.line(L, T + g.divisionHeight * i, L + W, T + g.divisionHeight * i, grid);
        // The bottom line is drawn separately when the geometry's grid bottom is not at the eighth
        // division.
        if (g.gridBottom != T + H) m_canvas.line(L, g.gridBottom, L + W, g.gridBottom, grid);
        // Vertical lines come every 50 pixels and run down to gridBottom.
        for (int i = 0; i <= g.divisionsX; ++i) m_canvas.line(L + 50 * i, T, L + 50 * i, g.gridBottom, grid);
        const int centre = T + H / 2;
        // Centre-line ticks come every 10 pixels across and are 5 pixels high.
        for (int j = 0; j < W / 10; ++j) m_canvas.line(L + 10 * j, centre - 2, L + 10 * j, centre + 2, grid);
        for (int group = 0; group < g.edgeTickGroups; ++group) {
            for (int k : kTicks) {
                // Edge ticks are 3-pixel lines just inside the left and right grid edges, at the
                // kTicks offsets within groups spaced edgeTickPitch apart.
                const int y = T + g.edgeTickPitch() * group + k;
                m_canvas.line(L + 1, y, L + 3, y, grid);
                m_canvas.line(L + W - 3, y, L + W - 1, y, grid);
            }
        }
    }
    // The frame is always Bright_Grid, one pixel outside the graticule, whatever the grid setting.
    const QRgb frame = m_colors.rgb(ColorTable::Bright_Grid);
    m_canvas.line(L - 1, T - 1, L + W + 1, T - 1, frame);
    m_canvas.line(L - 1, g.frameBottom, L + W + 1, g.frameBottom, frame);
    m_canvas.line(L - 1, T - 1, L - 1, g.frameBottom, frame);
    m_canvas.line(L + W + 1, T - 1, L + W + 1, g.frameBottom, frame);
    for (const ScreenText& t : m_parameterTexts) {
        const ColorTable::Slot slot = t.colour == ScreenText::Colour::Ch1   ? ColorTable::Ch1
                                      : t.colour == ScreenText::Colour::Ch2 ? ColorTable::Ch2
                                                                            : ColorTable::Time_Marker;
        // Parameter texts carry main-screen coordinates, so their x is shifted by the difference
        // between this geometry's label column and the main screen's.
        m_canvas.text(t.x - ScreenGeometry::mainScreen().parameterLabelX + m_geometry.parameterLabelX, t.y,
                      t.text, m_colors.rgb(slot));
    }
    drawAnnotation();
    // The legend is drawn again only after startPersistence has run, since the fill above wiped
    // it.
    if (pixelPersistence() && m_legendDrawn) drawPersistenceLegend();
    // The RMS and dBm readouts stay through a full clear, as every label does.
    for (TextSlot slot : {RmsReadout, DbmReadout}) {
        Text& t = m_texts[slot];
        // These are drawn directly rather than toggled, with the drawn flag set only when there is
        // text.
        t.drawn = !t.text.isEmpty();
        if (t.drawn) m_canvas.text(t.x, t.y, t.text, t.colour);
    }
    // With every flag reset by forgetDrawn, each update below draws its figure afresh on the new
    // grid.
    updateTriggerMarkers();
    updateZeroMarker(0);
    updateZeroMarker(1);
    updateLabels();
    updateMarkers();
}

void ScopeScreen::xyGrid(QRgb grid) {
    // Eight by eight divisions as high as they are wide, in the middle of the plotting area,
    // with ticks along both centre lines.
    const ScreenGeometry& g = m_geometry;
    const int T = g.top, H = g.gridHeight(), division = g.divisionHeight;
    // The square is gridHeight pixels wide and centred on the grid's middle column; left is its
    // left edge.
    const int centreX = g.left + g.gridWidth() / 2, left = centreX - H / 2, centreY = T + H / 2;
    for (int i = 0; i <= 8; ++i) {
        m_canvas.line(left, T + division * i, left + H, T + division * i, grid);
        m_canvas.line(left + division * i, T, left + division * i, T + H, grid);
    }
    for (int group = 0; group < 4; ++group) {
        for (int k : kTicks) {
            // Four groups, two divisions apart, place the kTicks offsets scaled by yScale along
            // both centre lines.
            const int offset = (2 * division) * group + k * g.yScale;
            m_canvas.line(left + offset, centreY - 2, left + offset, centreY + 2, grid);
            m_canvas.line(centreX - 2, T + offset, centreX + 2, T + offset, grid);
        }
    }
}

// ---------------------------------------------------------------- figures and texts

void ScopeScreen::toggle(Figure& f) {
    f.toggle(m_canvas);
}

void ScopeScreen::setFigure(Figure& f, bool wanted, std::vector<QPoint> points, std::uint32_t mask,
                            bool joined) {
    f.set(m_canvas, wanted, std::move(points), mask, joined);
}

void ScopeScreen::setText(TextSlot slot, const QString& text, int offset, QRgb colour,
                          ScreenGeometry::TextRow row) {
    const QPoint at = m_geometry.textAt(offset, row);
    m_texts[slot].set(m_canvas, m_colors.rgb(ColorTable::Background), false, text, at.x(), at.y(), colour);
}

void ScopeScreen::updateLabels() {
    const ScopeState& s = m_controller.state();
    // A channel that is off is given an empty label.
    setText(Ch1Label, s.channel[0].on ? s.channel[0].label : QString(), 10, m_colors.rgb(ColorTable::Ch1));
    // An inverted channel 2 is labelled in the colour of its trace.
    setText(Ch2Label, s.channel[1].on ? s.channel[1].label : QString(), 70,
            m_colors.rgb(s.invertCh2 ? ColorTable::Math2 : ColorTable::Ch2));
    // In spectrum mode the time/div label gives way to the frequency range.
    setText(TimeDivLabel, s.spectrumOn ? f_alue(s.timebase.value) : s.timebase.timeDivText, 592,
            m_colors.rgb(ColorTable::Time_Marker));
    // The sample rate shows only when it is enabled and spectrum mode is off.
    setText(SampleRateLabel, s.sampleRateShown && !s.spectrumOn ? s.timebase.sampleRateText : QString(), 492,
            m_colors.rgb(ColorTable::Time_Marker));
    setText(DemoLabel, m_controller.demoMode() ? s.demoCaption : QString(), 307,
            m_colors.rgb(ColorTable::Bright_Grid));
    emitChanged();
}

std::vector<QPoint> ScopeScreen::zeroMarker(int channel) const {
    const int L = m_geometry.left;
    const int y = m_geometry.row(m_controller.state().channel[channel].positionValue);
    // These are small shapes left of the graticule at the channel's position row: channel 1 in
    // columns L-9..L-8, channel 2 in L-6..L-2.
    if (channel == 0) return {{L - 9, y - 2}, {L - 8, y - 3}, {L - 8, y + 4}};
    return {{L - 6, y - 2}, {L - 5, y - 3}, {L - 4, y - 3}, {L - 3, y - 2},
            {L - 3, y},     {L - 6, y + 3}, {L - 2, y + 3}};
}

void ScopeScreen::setReadouts(const QString& rms, const QString& dBm, QRgb colour) {
    setText(RmsReadout, rms, 510, colour, ScreenGeometry::TextRow::Readout);
    setText(DbmReadout, dBm, 595, colour, ScreenGeometry::TextRow::Readout);
    emitChanged();
    // Follower screens repeat the readouts through readoutsChanged.
    emit readoutsChanged(rms, dBm, colour);
}

void ScopeScreen::setParameterTexts(std::vector<ScreenText> texts) {
    // Two empty lists skip the full redraw; any other call clears and redraws the screen.
    if (texts.empty() && m_parameterTexts.empty()) return;
    m_parameterTexts = std::move(texts);
    optionsSet(true);
}

void ScopeScreen::updateZeroMarker(int channel) {
    // Zero markers are hidden in spectrum mode.
    const bool on = m_controller.state().channel[channel].on && !m_controller.state().spectrumOn;
    setFigure(m_zero[channel], on, zeroMarker(channel),
              m_colors.pen(channel == 0 ? ColorTable::Ch1 : ColorTable::Ch2), true);
    emitChanged();
}

std::vector<QPoint> ScopeScreen::triggerLevelMarker() const {
    const ScopeState& s = m_controller.state();
    const int L = m_geometry.left;
    // The marker sits at the row of level + 1. An inverted channel 2 source uses 256 - level
    // instead, following the mirrored trace.
    int first = m_geometry.row(s.trigger.level + 1);
    if (s.trigger.source == trig::SourceCh2 && s.invertCh2) first = m_geometry.row(256 - s.trigger.level);
    std::vector<QPoint> points;
    // A block 6 pixels wide and 2 rows high at the graticule's left edge.
    for (int row = 0; row < 2; ++row)
        for (int x = L; x <= L + 5; ++x) points.emplace_back(x, first + row);
    return points;
}

std::vector<QPoint> ScopeScreen::triggerPointMarker() const {
    const ScopeState& s = m_controller.state();
    const TimebaseState& tb = s.timebase;
    const std::uint8_t key = timebaseTable()[tb.row].key;
    // No point is marked for the kKey20us, kKey10us and kKeyFast timebases, in spectrum mode, or
    // without a positive zoom.
    if (key == kKey20us || key == kKey10us || key == kKeyFast || s.spectrumOn || tb.zoom <= 0) return {};
    // Walk the screen as the trace does until the record reaches the trigger point.
    double f = tb.startIndex;
    int offset = 0;
    // Each step moves zoom pixels and pointStep record points. With startIndex 1000, pointStep 1
    // and zoom 2, the walk stops after 15 steps at offset 30.
    while (f < 1015 && offset <= m_geometry.gridWidth()) {
        offset += tb.zoom;
        f += tb.pointStep;
    }
    // An offset of 0, when the record is already past that point, or one beyond the grid width
    // gives no marker.
    if (offset < 1 || offset > m_geometry.gridWidth()) return {};
    std::vector<QPoint> points;
    const int x = m_geometry.left + offset;
    // A 2-pixel-wide bar from the row of level 250 to the row of level 256.
    for (int y = m_geometry.row(250); y <= m_geometry.row(256); ++y) {
        points.emplace_back(x, y);
        points.emplace_back(x + 1, y);
    }
    return points;
}

void ScopeScreen::updateTriggerMarkers() {
    const ScopeState& s = m_controller.state();
    setFigure(m_triggerLevel, s.trigger.on, triggerLevelMarker(), triggerPen(), false);
    // The trigger point is recoloured only when it is already shown; its points are reused, and an
    // empty list passes wanted as false.
    if (m_triggerPoint.drawn) {
        auto points = m_triggerPoint.points;
        setFigure(m_triggerPoint, !points.empty(), points, triggerPen(), false);
    }
    emitChanged();
}

// ---------------------------------------------------------------- traces

void ScopeScreen::frameLines() {
    const int L = m_geometry.left, T = m_geometry.top, R = m_geometry.right();
    const QRgb frame = m_colors.rgb(ColorTable::Bright_Grid);
    // The whole frame line: a point clipped at the last column stays hidden too.
    m_canvas.line(L - 1, T - 1, R + 1, T - 1, frame);
    m_canvas.line(L - 1, m_geometry.frameBottom, R + 1, m_geometry.frameBottom, frame);
}

void ScopeScreen::poisto() {
    // The trigger point is erased with the traces so that piirrot can draw it at its new place.
    if (m_triggerPoint.drawn) toggle(m_triggerPoint);
    bool erased = false;
    for (int ch = 0; ch < 2; ++ch) {
        Figure& trace = m_trace[ch];
        if (!trace.drawn) continue;
        if (pixelPersistence()) {
            // The frame that leaves the screen enters the persistence picture.
            persistTrace(ch, trace.points);
            // Only the flag changes; the canvas is left as it is, since the persistence picture
            // now holds the frame.
            trace.drawn = false;
        } else {
            toggleTrace(trace, traceColour(ch));
        }
        erased = true;
    }
    if (m_math.drawn) { // the math trace never enters the persistence picture
        toggleTrace(m_math, ColorTable::Math1);
        erased = true;
    }
    // finishTrace moves trace points onto the bottom frame row, so the frame lines are painted
    // again over them.
    if (erased) frameLines();
    emitChanged();
}

void ScopeScreen::piirrot() {
    const ScopeState& s = m_controller.state();
    // Nothing is drawn while the screen is hidden or no frame is shown, and figures already drawn
    // are skipped.
    if (s.acq.frameShown && m_shown) {
        const MathView shown = s.shownView();
        for (int ch = 0; ch < 2; ++ch) // the XY figure takes the place of the channel traces
            if (s.channel[ch].on && !m_trace[ch].drawn && shown != MathView::XY) piirra(ch);
        // The math figure also carries the XY figure.
        if ((computedView(shown) || shown == MathView::XY) && !m_math.drawn) piirraMath();
        if (!s.spectrumOn && !m_triggerPoint.drawn)
            setFigure(m_triggerPoint, true, triggerPointMarker(), triggerPen(), false);
    }
    emitChanged();
}

void ScopeScreen::redrawTraces() {
    // A suppressed trace is not on the screen: erasing and drawing it again would enter the
    // same frame into the persistence picture twice.
    if (pixelPersistence()) return;
    // Erases every drawn figure, then draws them all again from the current state.
    poisto();
    piirrot();
}

void ScopeScreen::piirra(int channel) {
    Figure& trace = m_trace[channel];
    buildTrace(channel, trace.points);
    const ColorTable::Slot colour = traceColour(channel);
    trace.mask = m_colors.pen(colour);
    // Spectrum traces are always joined.
    trace.joined = m_dotJoin || m_controller.state().spectrumOn;
    if (pixelPersistence()) {
        trace.drawn = true; // not shown: the erase pass hands it to the persistence picture
    } else {
        trace.drawn = false;
        toggleTrace(trace, colour);
    }
    frameLines();
}

void ScopeScreen::toggleTrace(Figure& f, ColorTable::Slot colour) {
    // Outside copy persistence this is an inverting toggle, so a second call erases the figure.
    if (!copyPersistence()) {
        toggle(f);
        return;
    }
    // Copy persistence paints the plain colour every time and only flips the flag, so earlier
    // frames stay under the new one.
    m_canvas.polyline(f.points, m_colors.rgb(colour), f.joined, f.width);
    f.drawn = !f.drawn;
}

// ---------------------------------------------------------------- persistence

bool ScopeScreen::copyPersistence() const {
    const ScopeState& s = m_controller.state();
    return s.persistDown && s.persistence.mode == 1;
}

bool ScopeScreen::pixelPersistence() const {
    const ScopeState& s = m_controller.state();
    return s.persistDown && (s.persistence.mode == 2 || s.persistence.mode == 3);
}

void ScopeScreen::clearPersistence() {
    m_persistence.clear();
}

void ScopeScreen::startPersistence() {
    const PersistenceState& p = m_controller.state().persistence;
    // The tables depend on the colours and the ramp, so they are rebuilt each time persistence
    // starts or the screen is shown in a pixel persistence mode.
    m_persistence.buildTables(p.mode, p.rampLength(), m_colors);
    m_legendDrawn = true;
    drawPersistenceLegend();
    emitChanged();
}

void ScopeScreen::drawPersistenceLegend() {
    m_persistence.drawLegend(m_canvas.image(), m_controller.state().persistence.rampLength());
    m_canvas.markChanged();
}

// The paint settings are rebuilt from the persistence state on every call, so changed colours or
// limits apply from the next frame.
void ScopeScreen::persistTrace(int channel, const std::vector<QPoint>& points) {
    const PersistenceState& p = m_controller.state().persistence;
    Persistence::Paint paint;
    paint.background = m_colors.rgb(ColorTable::Background);
    paint.grid = gridColour();
    paint.low = p.low;
    paint.high = p.high;
    paint.ramp = p.rampLength();
    paint.joined = m_dotJoin;
    if (p.mode == 2) {
        // Mode 2 uses the graded duration, where 0 means infinite; the other mode that reaches
        // here uses the variable duration.
        paint.duration = p.gradedDuration;
        m_persistence.graded(channel, points, paint, m_canvas.image());
    } else {
        paint.duration = p.variableDuration;
        m_persistence.variable(channel, points, paint, m_canvas.image());
    }
    m_canvas.markChanged();
}

ColorTable::Slot ScopeScreen::traceColour(int channel) const {
    if (channel == 0) return ColorTable::Ch1;
    return m_controller.state().invertCh2 ? ColorTable::Math2 : ColorTable::Ch2; // inverted: a math colour
}

void ScopeScreen::piirraMath() {
    buildMathTrace(m_math.points);
    m_math.mask = m_colors.pen(ColorTable::Math1);
    m_math.joined = m_dotJoin;
    // The XY figure is drawn one pixel wide and the math trace two.
    m_math.width = m_controller.state().shownView() == MathView::XY ? 1 : 2;
    m_math.drawn = false;
    toggleTrace(m_math, ColorTable::Math1);
    frameLines();
}

const std::vector<QPoint>& ScopeScreen::tracePoints(int channel) {
    // The scratch buffer is shared, so the returned reference is overwritten by the next
    // tracePoints or mathPoints call.
    buildTrace(channel, m_scratch);
    return m_scratch;
}

const std::vector<QPoint>& ScopeScreen::mathPoints() {
    buildMathTrace(m_scratch);
    return m_scratch;
}

template <class Visit> void ScopeScreen::walkRecord(Visit&& visit) const {
    const TimebaseState& tb = m_controller.state().timebase;
    const int limit = m_geometry.left + m_geometry.gridWidth() + 1;
    // Whole steps take one point every zoom pixels. Otherwise the points are halved: with zoom 4
    // and pointStep 2, each 2 pixels advance one record point.
    const bool wholeSteps = tb.zoom < 2 || (tb.pointStep <= 1.001 && m_dotJoin);
    const double step = wholeSteps ? tb.pointStep : tb.pointStep / 2;
    const int dx = wholeSteps ? tb.zoom : tb.zoom / 2;
    // Bounded by the record's end and the screen's right edge; a step of at least one pixel
    // and a positive point step keep the walk finite.
    double f = tb.startIndex;
    // A fractional index is truncated for the bound, so the last whole point still passes.
    for (int x = m_geometry.left; static_cast<int>(f) < kChannelPoints && x < limit && dx > 0 && step > 0;
         x += dx, f += step)
        visit(x, f);
}

void ScopeScreen::buildMathTrace(std::vector<QPoint>& out) {
    out.clear();
    const ScopeState& s = m_controller.state();
    const MathView view = s.shownView();
    const auto& p = m_controller.records().display;
    // Channel 1 lies at kCh1Base and channel 2 at 0 in the display record.
    const std::span<const std::int32_t> ch1(p.data() + kCh1Base, kChannelPoints),
        ch2(p.data(), kChannelPoints);
    if (view == MathView::XY) {
        // Channel 2 across the square, channel 1 upwards, level 128 at its centre.
        const ScreenGeometry& g = m_geometry;
        // x0 puts level 127 of channel 2 on the middle column, and each level moves yScale pixels.
        const int x0 = g.left + g.gridWidth() / 2 - 127 * g.yScale;
        walkRecord([&](int, double f) {
            out.emplace_back(x0 + interpolatedLevel(ch2, f) * g.yScale, g.levelY(interpolatedLevel(ch1, f)));
        });
        return;
    }
    // Zero levels are taken from the position controls: position value 128 puts zero at level 127.
    const int zero1 = 255 - s.channel[0].positionValue, zero2 = 255 - s.channel[1].positionValue;
    const int r1 = rangeMillivolts(s.channel[0].range), r2 = rangeMillivolts(s.channel[1].range);
    walkRecord([&](int x, double f) {
        const int u1 = interpolatedLevel(ch1, f) - zero1, u2 = interpolatedLevel(ch2, f) - zero2;
        out.emplace_back(x, m_geometry.levelY(mathLevel(view, u1, u2, r1, r2)));
    });
    finishTrace(-1, out);
}

void ScopeScreen::buildTrace(int channel, std::vector<QPoint>& out) {
    out.clear();
    const ScopeState& s = m_controller.state();
    if (s.spectrumOn) {
        buildSpectrumTrace(channel, out);
    } else if (s.timebase.interpolationMode != 0) {
        buildInterpolatedTrace(channel, out);
    } else {
        const std::span<const std::int32_t> record(
            m_controller.records().display.data() + channelBase(channel), kChannelPoints);
        walkRecord(
            [&](int x, double f) { out.emplace_back(x, m_geometry.levelY(interpolatedLevel(record, f))); });
    }
    finishTrace(channel, out);
}

void ScopeScreen::buildSpectrumTrace(int channel, std::vector<QPoint>& out) {
    // Each 2-pixel column shows the largest of the Z + 1 points from its first on. The walk
    // ends where the spectrum ends (2560 points on the logarithmic axis), never in stale points.
    const ScopeState& s = m_controller.state();
    const auto& p = m_controller.records().display;
    // A spectrum zoom below 1 is treated as 1.
    const int base = channelBase(channel), zoom = std::max(1, s.spectrumZoom);
    const int end = base + std::clamp(s.spectrumPoints, 0, kChannelPoints);
    const int limit = m_geometry.left + m_geometry.gridWidth() + 1;
    // The walk starts at point 1 or later; each column needs points d..d+zoom to lie before end.
    for (int d = std::max(1, s.timebase.startIndex) + base, x = m_geometry.left; d + zoom < end && x < limit;
         d += zoom, x += 2) {
        int v = 0;
        for (int k = d; k <= d + zoom; ++k) v = std::max(v, static_cast<int>(p[k]));
        // Values above 255 are capped before they are mapped to a row.
        const int y = m_geometry.levelY(std::min(v, 255));
        out.emplace_back(x, y);
        out.emplace_back(x + 1, y);
    }
}

void ScopeScreen::buildInterpolatedTrace(int channel, std::vector<QPoint>& out) {
    const ScopeState& s = m_controller.state();
    const auto& p = m_controller.records().display;
    const int base = channelBase(channel);
    const int start = std::clamp(s.timebase.startIndex, 0, kChannelPoints - 1);
    const int step = s.timebase.interpolationMode == 1 ? 2 : 1; // values per pixel at "0.2us" / "0.1us"
    const int maxPixels = m_geometry.gridWidth() + 1;
    auto level = [&](int k) { return static_cast<int>(p[base + k]); };
    auto pixel = [&](int x, int v) {
        out.emplace_back(m_geometry.left + x, m_geometry.levelY(std::clamp(v, 0, 255)));
    };

    if (s.linearInterpolation) {
        // Each point lasts 20 values; a pixel is the mean of 20 values from its own on.
        const int values = (kChannelPoints - start) * 20;
        for (int x = 0; x < maxPixels && x * step + 20 <= values; ++x) {
            int sum = 0;
            // With step 2, pixel 3 averages values 6..25: 14 copies of the start point and 6 of
            // the next point.
            for (int q = 0; q < 20; ++q) sum += level(start + (x * step + q) / 20);
            pixel(x, sum / 20);
        }
        return;
    }
    // Each point four times, after a run-in of the first point; ends pushed past the limits so
    // that the filter rings over them.
    m_expanded.assign(kLeadCopies, level(start));
    for (int k = start; k < kChannelPoints; ++k) m_expanded.insert(m_expanded.end(), 4, level(k));
    for (int& v : m_expanded) v = v == 255 ? 258 : v == 0 ? -3 : v;
    // A full convolution: results counts the positions where all 95 taps fit.
    const int results = static_cast<int>(m_expanded.size()) - kTaps + 1;
    m_filtered.assign(std::max(0, results), 0);
    for (int n = 0; n < results; ++n) {
        int sum = 0;
        for (int k = 0; k < kTaps; ++k) sum += filterTap(k) * m_expanded[n + k];
        // The sum is divided by the tap sum in integers, then clamped to 0..255 because the
        // ringing can overshoot.
        m_filtered[n] = std::clamp(sum / kFilterSum, 0, 255);
    }
    // Each result lasts 5 values; the first shown is the one centred on the start point.
    const int first = (kLeadCopies - kTaps / 2) * 5;
    const int values = results * 5;
    for (int x = 0; x < maxPixels && first + x * step + 5 <= values; ++x) {
        int sum = 0;
        // Each result is worth 5 values and 4 results make one point, so step 2 spreads a point
        // over 10 pixels and step 1 over 20.
        for (int q = 0; q < 5; ++q) sum += m_filtered[(first + x * step + q) / 5];
        pixel(x, sum / 5);
    }
}

void ScopeScreen::finishTrace(int channel, std::vector<QPoint>& points) const {
    // channel -1: the math trace, which no position control moves.
    const ScopeState& s = m_controller.state();
    const int T = m_geometry.top, bottom = m_geometry.row(255);
    // The position shift applies only while acquisition is idle and spectrum mode is off, never to
    // the math trace; demo mode doubles it.
    const bool follow = s.acq.idle && !s.spectrumOn && channel >= 0;
    const int shift = follow ? s.channel[channel].traceShift * (m_controller.demoMode() ? 2 : 1) : 0;
    const bool mirrored = channel == 1 && s.invertCh2 && !s.spectrumOn;
    for (QPoint& pt : points) {
        int y = pt.y();
        // With T 20 and yScale 1, y 30 becomes 2·20 + 255 - 30 = 265.
        if (mirrored) y = 2 * T + 255 * m_geometry.yScale - y; // level v drawn as 255 - v
        // The shift is in levels, converted to pixels and clamped to the graticule rows.
        if (shift) y = std::clamp(y - shift * m_geometry.yScale, T, bottom);
        // A point on the last level row goes onto the bottom frame row, where frameLines paints
        // over it.
        if (y == bottom)
            y = m_geometry.frameBottom; // onto the bottom frame line
        else if (y == T && !s.spectrumOn)
            y = m_geometry.topClipRow; // over the top frame line
        pt.setY(y);
    }
}

} // namespace tarvik
