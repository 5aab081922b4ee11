/*
 * Draws the recorder screen into a canvas: the grid and frame, the zero-level glyphs, the texts,
 * the stored traces and the annotation. While recording, an overlay copies the canvas and adds
 * live line segments. Cleaning runs only when a clean is pending. It marks every figure and text
 * undrawn and redraws the grid, which also redraws the glyphs, markers and texts; stored traces
 * come back through piirrot. Each drawing path ends in emitChanged, which signals only when the
 * shown image actually differs from the last one signalled.
 */
#include "recorder/RecorderScreen.h"

#include <algorithm>

namespace tarvik {

using namespace recorder;

namespace {

// The spacing alternates 6 and 7 pixels, so ten ticks fill 64 pixels evenly.
constexpr int kTicks[] = {0, 6, 13, 19, 26, 32, 39, 45, 52, 58}; // ten ticks per 64 pixels

} // namespace

RecorderScreen::RecorderScreen(RecorderController& controller, QObject* parent)
    : QObject(parent), m_controller(controller), m_canvas(kWidth, kHeight),
      m_overlay(kWidth, kHeight), m_positions{kX0 + 16, kX0 + 624, kY0 + 16, kY0 + 240} {
    // One point is needed per 2 pixels across the grid, plus two.
    for (Figure& f : m_trace) f.points.reserve(kGridWidth / 2 + 2);
    putsataanko();
}

QRgb RecorderScreen::gridColour() const {
    return m_colors.rgb(ColorTable::grid(m_brightGrid));
}

void RecorderScreen::emitChanged() {
    // The overlay is rebuilt only when the canvas has changed since the last copy. The kept live
    // points are replayed, CH2 first, so CH1 lies on top.
    if (m_overlayShown && m_canvas.generation() != m_overlayBase) {
        // Something changed under the live traces: a fresh copy, and the live traces again.
        m_overlay.copyFrom(m_canvas);
        m_overlayBase = m_canvas.generation();
        for (int ch : {1, 0}) {
            const QRgb colour = m_colors.rgb(ch == 0 ? ColorTable::Ch1 : ColorTable::Ch2);
            for (int i = 1; i < m_liveCount[ch]; ++i)
                m_overlay.line(m_live[ch][i - 1].x(), m_live[ch][i - 1].y(), m_live[ch][i].x(),
                               m_live[ch][i].y(), colour);
        }
    }
    const std::uint64_t generation = m_overlayShown ? m_overlay.generation() : m_canvas.generation();
    // The key joins the generation with the overlay flag. Generation 7 gives 15 with the overlay
    // and 14 without, so switching the overlay is signalled even when the generations match.
    const std::uint64_t key = generation * 2 + (m_overlayShown ? 1 : 0);
    if (key == m_shown) return;
    m_shown = key;
    emit changed();
}

// ---------------------------------------------------------------- options

void RecorderScreen::Colors2Click(const ColorTable& colors) {
    m_colors = colors;
    emit colorsChanged();
    // A colour change needs a full clean followed by the traces redrawn in the new pens.
    m_cleanPending = true;
    putsataanko();
    piirrot();
}

void RecorderScreen::BrightGrid1Click(bool on) {
    m_brightGrid = on;
    m_cleanPending = true;
    putsataanko();
    piirrot();
}

void RecorderScreen::SampleRate1Click(bool on) {
    m_sampleRate = on;
    tekstit();
}

void RecorderScreen::drawPicture(const QImage& picture) {
    m_canvas.drawImage(0, 0, picture);
    // The picture lands on the canvas at once, and the next putsataanko wipes it.
    m_cleanPending = true;
    emitChanged();
}

// ---------------------------------------------------------------- the grid

void RecorderScreen::putsataanko() {
    if (!m_cleanPending) return;
    // Filling the grid erases everything, so every figure and text is marked undrawn before DoGrid
    // redraws them.
    for (Figure* f : {&m_trace[0], &m_trace[1], &m_glyph[0], &m_glyph[1]}) f->drawn = false;
    for (Figure& f : m_marker) f.drawn = false;
    for (Text& t : m_texts) t.drawn = false;
    DoGrid();
    m_cleanPending = false;
    emitChanged();
}

void RecorderScreen::DoGrid() {
    m_canvas.fill(m_colors.rgb(ColorTable::Background));
    const QRgb grid = gridColour();
    // Lines and ticks end one pixel before their end point.
    for (int i = 0; i <= 8; ++i) m_canvas.line(kX0, kY0 + 32 * i, kX0 + 640, kY0 + 32 * i, grid);
    for (int i = 0; i <= 21; ++i) m_canvas.line(kX0 + 32 * i, kY0, kX0 + 32 * i, kY0 + 256, grid);
    // These are the centre-row ticks, y0+126 to y0+129, across ten groups of 64 pixels.
    for (int group = 0; group < 10; ++group)
        for (int k : kTicks)
            m_canvas.line(kX0 + 64 * group + k, kY0 + 126, kX0 + 64 * group + k, kY0 + 130, grid);
    for (int group = 0; group < 4; ++group) {
        for (int k : kTicks) {
            const int y = kY0 + 64 * group + k;
            // These are the edge ticks inside the left and right borders, four groups of 64 pixels
            // down.
            m_canvas.line(kX0 + 1, y, kX0 + 3, y, grid);
            m_canvas.line(kX0 + 637, y, kX0 + 639, y, grid);
        }
    }
    // The frame just outside the grid.
    const QRgb frame = m_colors.rgb(ColorTable::Bright_Grid);
    // The frame lies one pixel outside the grid on every side.
    m_canvas.line(kX0 - 1, kY0 - 1, kX0 + 641, kY0 - 1, frame);
    m_canvas.line(kX0 - 1, kY0 + 257, kX0 + 641, kY0 + 257, frame);
    m_canvas.line(kX0 - 1, kY0 - 1, kX0 - 1, kY0 + 257, frame);
    m_canvas.line(kX0 + 641, kY0 - 1, kX0 + 641, kY0 + 257, frame);
    // The glyphs, markers and texts are redrawn after the fill, which erased them.
    y_viivat();
    kursorit();
    tekstit();
}

// ---------------------------------------------------------------- figures and texts

void RecorderScreen::toggle(Figure& f) {
    f.toggle(m_canvas);
}

void RecorderScreen::setFigure(Figure& f, bool wanted, std::vector<QPoint> points, std::uint32_t mask,
                               bool joined) {
    f.set(m_canvas, wanted, std::move(points), mask, joined);
}

void RecorderScreen::setText(TextSlot slot, const QString& text, int x, int y, QRgb colour, bool bold) {
    m_texts[slot].set(m_canvas, m_colors.rgb(ColorTable::Background), true, text, x, y, colour, bold);
}

void RecorderScreen::tekstit() {
    const RecorderState& s = m_controller.state();
    setText(Demo, m_controller.demoMode() ? QStringLiteral("DEMO") : QString(), kX0 + 240, kTopRow,
            m_colors.rgb(ColorTable::Bright_Grid));
    setText(Rate, m_sampleRate ? s.rateLabel : QString(), kX0 + 352, kTopRow,
            m_colors.rgb(ColorTable::Time_Marker));
    setText(TimeDiv, s.shownTimeDiv, kX0 + 151, kTopRow, m_colors.rgb(ColorTable::Time_Marker));
    setText(Ch1Label, s.channel[0].on ? s.channel[0].label : QString(), kX0 + 10, kTopRow,
            m_colors.rgb(ColorTable::Ch1));
    setText(Ch2Label, s.channel[1].on ? s.channel[1].label : QString(), kX0 + 70, kTopRow,
            m_colors.rgb(ColorTable::Ch2));
    autosaveTexts();
    kursoriaika();
    kursorivoltit();
    emitChanged();
}

void RecorderScreen::autosaveTexts() {
    const RecorderState& s = m_controller.state();
    const QRgb ch1 = m_colors.rgb(ColorTable::Ch1);
    setText(AutoSaveOn, s.autosave ? QStringLiteral("AUTOSAVE ON") : QString(), kX0 + 450, kTopRow, ch1,
            true);
    const bool saving = s.autosave && !s.stopped;
    setText(SavingTo, saving ? QStringLiteral("SAVING DATA TO FILE: ") + s.autosavePath : QString(), kX0,
            kBottomRow, ch1);
    emitChanged();
}

// ---------------------------------------------------------------- traces

void RecorderScreen::piirra(int channel) {
    const RecorderState& s = m_controller.state();
    const auto& store = m_controller.store();
    Figure& trace = m_trace[channel];
    trace.points.clear();
    const int base = channelBase(channel), last = base + s.recordLength;
    double index = base + s.scrollOffset;
    // A stored record moves with its own channel's position control, twice as far in demo mode.
    const int shift = s.channel[channel].displayShift * (m_controller.demoMode() ? 2 : 1);
    // One sample is taken per 2 pixels, advancing displayStep through the store. With a step of
    // 1.5 and no scroll, the offsets read are 0, 1, 3, 4 and 6. Drawing stops at the record's end
    // or the right edge, and a step of 0 draws nothing.
    for (int x = kX0; static_cast<int>(index) < last && x < kX0 + 641 && s.displayStep > 0; x += 2) {
        // The shifted value is clamped to the grid's 256 rows.
        const int y = std::clamp(store[static_cast<int>(index)] + kY0 - shift, kY0, kY0 + 255);
        trace.points.emplace_back(x, y);
        index += s.displayStep;
    }
    trace.mask = m_colors.pen(channel == 0 ? ColorTable::Ch1 : ColorTable::Ch2);
    trace.joined = true;
    // The trace is marked undrawn, so the toggle below draws it.
    trace.drawn = false;
    toggle(trace);
}

void RecorderScreen::poisto() {
    for (Figure& trace : m_trace)
        if (trace.drawn) toggle(trace);
    emitChanged();
}

void RecorderScreen::piirrot() {
    const RecorderState& s = m_controller.state();
    if (!s.stopped) return; // while recording the live overlay shows the record
    for (int ch = 0; ch < 2; ++ch)
        if (s.channel[ch].on && !m_trace[ch].drawn) piirra(ch);
    drawAnnotation();
    emitChanged();
}

void RecorderScreen::setAnnotation(const TextAnnotation& annotation, bool redrawNow) {
    m_controller.setAnnotation(annotation, redrawNow);
}

void RecorderScreen::watchAnnotation(QObject* context, std::function<void()> onChange) const {
    connect(&m_controller, &RecorderController::annotationChanged, context, std::move(onChange));
}

void RecorderScreen::drawAnnotation() {
    const RecorderAnnotation& a = m_controller.state().annotation;
    if (!a.shown) return;
    const QRgb colour = m_colors.rgb(ColorTable::Time_Marker), cell = m_colors.rgb(ColorTable::Background);
    // Line k at (x, y + 13 k); the empty line after the last shows nothing.
    for (qsizetype k = 0; k < a.lines.size(); ++k) {
        if (a.transparent)
            m_canvas.text(a.x, a.y + 13 * static_cast<int>(k), a.lines[k], colour);
        else
            m_canvas.text(a.x, a.y + 13 * static_cast<int>(k), a.lines[k], colour, cell);
    }
}

// ---------------------------------------------------------------- zero glyphs

void RecorderScreen::y_viivat() {
    const RecorderState& s = m_controller.state();
    for (int ch = 0; ch < 2; ++ch) {
        const std::optional<int> z = m_controller.zeroLevel(ch);
        std::vector<QPoint> points;
        if (z) {
            // Each glyph sits just left of the grid at its channel's zero level. A channel that is
            // off, or has no zero level, gets none.
            const int y = kY0 + *z, x = kX0;
            if (ch == 0)
                points = {{x - 9, y - 2}, {x - 8, y - 3}, {x - 8, y + 4}}; // a figure "1"
            else
                points = {{x - 6, y - 2}, {x - 5, y - 3}, {x - 4, y - 3}, {x - 3, y - 2},
                          {x - 3, y},     {x - 6, y + 3}, {x - 2, y + 3}}; // a figure "2"
        }
        setFigure(m_glyph[ch], s.channel[ch].on && z.has_value(), std::move(points),
                  m_colors.pen(ch == 0 ? ColorTable::Ch1 : ColorTable::Ch2), true);
    }
    emitChanged();
}

const std::vector<QPoint>& RecorderScreen::zeroGlyph(int channel) const {
    static const std::vector<QPoint> none;
    // An empty list is returned while the glyph is not on the canvas.
    return m_glyph[channel].drawn ? m_glyph[channel].points : none;
}

// ---------------------------------------------------------------- the live overlay

void RecorderScreen::paintbox_1() {
    // The annotation goes onto the canvas before the copy, so the overlay shows it too.
    drawAnnotation();
    m_overlay.copyFrom(m_canvas);
    m_overlayBase = m_canvas.generation();
    m_overlayShown = true;
    m_liveCount = {0, 0};
    emitChanged();
}

void RecorderScreen::paintbox_0() {
    m_overlayShown = false;
    emitChanged();
}

void RecorderScreen::liveWipe() {
    m_overlay.copyFrom(m_canvas);
    m_overlayBase = m_canvas.generation();
    m_liveCount = {0, 0};
    emitChanged();
}

void RecorderScreen::liveSegment(int channel, int x0, int y0, int x1, int y1) {
    m_overlay.line(x0, y0, x1, y1, m_colors.rgb(channel == 0 ? ColorTable::Ch1 : ColorTable::Ch2));
    int& count = m_liveCount[channel];
    // The first segment stores its start point; later ones add only their end point. Segments past
    // kLivePoints are drawn but not kept, so a rebuild in emitChanged does not replay them.
    if (count == 0) m_live[channel][count++] = QPoint(x0, y0);
    if (count < kLivePoints) m_live[channel][count++] = QPoint(x1, y1);
    emitChanged();
}

} // namespace tarvik
