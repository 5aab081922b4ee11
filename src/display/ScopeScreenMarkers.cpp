// The screen's markers, their readouts and the text annotation.

#include "display/ScopeScreen.h"

#include "analysis/Spectrum.h"

#include <algorithm>
#include <cstdlib>

namespace tarvik {

namespace {

// A position above the graticule top: placedY rejects it, so a level marker set here is neither
// drawn, read nor picked by mouseDown.
constexpr int kParked = -300; // a spectrum level marker that is not read

} // namespace

// The level markers and their readouts follow channel 1 (index 0) while it is on, otherwise
// channel 2, whether channel 2 is on or not.
int ScopeScreen::levelChannel() const {
    return m_controller.state().channel[0].on ? 0 : 1;
}

// On the main screen (left 11, grid width 650) this gives x = 12, 14, … 660: 325 dots.
std::vector<QPoint> ScopeScreen::horizontalMarker(int y) const {
    std::vector<QPoint> dots; // dots on every other pixel; the gaps leave the picture alone
    for (int x = m_geometry.left + 1; x <= m_geometry.left + m_geometry.gridWidth(); x += 2)
        dots.emplace_back(x, y);
    return dots;
}

// The main screen's top 20 and gridBottom 276 give y = 21, 23, … 275: 128 dots.
std::vector<QPoint> ScopeScreen::verticalMarker(int x) const {
    std::vector<QPoint> dots;
    // Down to the last row inside the frame: the frame rows are redrawn over clipped traces,
    // which would take a dot there with them.
    for (int y = m_geometry.top + 1; y <= m_geometry.gridBottom; y += 2) dots.emplace_back(x, y);
    return dots;
}

// Each shown point takes two pixels. With start 1, zoom 1 and bin 10 the loop stops at n = 10, x =
// L + 18; with zoom 2 at n = 6, x = L + 10. A bin before the start gives L − 2, and on the main
// screen the cap stops n at 327, x = L + 652; updateMarkers hides both.
int ScopeScreen::frequencyMarkerX() const {
    // Walk the shown points in steps of the zoom until the marker's point is passed.
    const ScopeState& s = m_controller.state();
    const int L = m_geometry.left, first = std::max(1, s.timebase.startIndex),
              zoom = std::max(1, s.spectrumZoom);
    int n = 0;
    while (first + n * zoom < m_frequencyBin + zoom && L - 2 + 2 * n < L + m_geometry.gridWidth() + 2) ++n;
    return L - 2 + 2 * n;
}

// Keeps the pixel, used for picking and for whether the frequency readout is made, and the bin,
// from which updateMarkers redraws the marker.
void ScopeScreen::placeFrequencyMarker(int x) {
    const ScopeState& s = m_controller.state();
    m_markers.frequency = x;
    m_frequencyBin =
        tarvik::frequencyMarkerBin(x, m_geometry.left, s.spectrumZoom, std::max(1, s.timebase.startIndex));
}

// Rebuilds every marker figure and readout text from m_markers and the controller state, then
// announces the change; the marker setters and mouse handlers below all end here.
void ScopeScreen::updateMarkers() {
    const ScopeState& s = m_controller.state();
    const int L = m_geometry.left, T = m_geometry.top;
    const int channel = levelChannel();
    const std::uint32_t levelPen = m_colors.pen(channel == 0 ? ColorTable::Ch1 : ColorTable::Ch2);
    const std::uint32_t timePen = m_colors.pen(ColorTable::Time_Marker);
    const QRgb levelColour = m_colors.rgb(channel == 0 ? ColorTable::Ch1 : ColorTable::Ch2);
    const QRgb timeColour = m_colors.rgb(ColorTable::Time_Marker);
    const MarkerPositions& m = m_markers;
    // A coordinate left of or above the graticule means the marker is not placed; kParked is such
    // a value.
    auto placedX = [L](int x) { return x >= L; };
    auto placedY = [T](int y) { return y >= T; };

    // Oscilloscope markers, in the order level 1, level 2, time 1, time 2.
    const bool scope = m_scopeMarkers && !s.spectrumOn;
    setFigure(m_markerLines[0], scope && placedY(m.level1), horizontalMarker(m.level1), levelPen, false);
    setFigure(m_markerLines[1], scope && placedY(m.level2), horizontalMarker(m.level2), levelPen, false);
    setFigure(m_markerLines[2], scope && placedX(m.time1), verticalMarker(m.time1), timePen, false);
    setFigure(m_markerLines[3], scope && placedX(m.time2), verticalMarker(m.time2), timePen, false);

    // Spectrum markers: two levels and the frequency. The frequency marker keeps its bin when
    // the span or the zoom changes; the logarithmic axis moves the bin onto that axis.
    const bool spectrum = m_spectrumMarkers != SpectrumMarkers::Off && s.spectrumOn;
    const bool logAxis = s.spectrumPoints != kChannelPoints;
    // The bin is converted once, on the update that first finds the logarithmic axis; leaving that
    // axis only clears the flag, and the bin is not converted back.
    if (logAxis && !m_frequencyBinOnLogAxis) {
        m_frequencyBin = logAxisMarkerBin(m_frequencyBin);
        m_markers.frequency = frequencyMarkerX(); // where the user now sees it, for picking
    }
    m_frequencyBinOnLogAxis = logAxis;
    const int fx = frequencyMarkerX();
    setFigure(m_spectrumLines[0], spectrum && placedY(m.spectrum1), horizontalMarker(m.spectrum1), levelPen,
              false);
    setFigure(m_spectrumLines[1], spectrum && placedY(m.spectrum2), horizontalMarker(m.spectrum2), levelPen,
              false);
    // The out-of-range values L − 2 and L + gridWidth + 2 from frequencyMarkerX fail this test, so
    // the marker is hidden rather than drawn on the frame.
    setFigure(m_spectrumLines[2], spectrum && fx >= L && fx < L + m_geometry.gridWidth() + 1,
              verticalMarker(fx), timePen, false);

    // Readouts on the row under the graticule.
    const auto row = ScreenGeometry::TextRow::Readout;
    QString level, time, inverse, frequency;
    if (scope) {
        // Time readouts are made even with neither time marker placed; an unplaced one is read at
        // the left edge, as an unplaced level marker is read at the top.
        const TimeReadout t = timeReadout(std::max(m.time1, L), std::max(m.time2, L), s.timebase.timeDivText);
        time = t.dt;
        inverse = t.inverse;
        // The voltage readout needs at least one level marker placed; otherwise the level slot
        // stays empty.
        if (placedY(m.level1) || placedY(m.level2))
            level = voltageReadout(std::max(m.level1, T), std::max(m.level2, T), T, s.channel[channel].range,
                                   s.zeroPositionValue(channel), s.mathView, m_geometry.divisionHeight);
    } else if (spectrum) {
        // The spectrum level readout gets the raw positions, kParked included, while the frequency
        // readout waits for the marker's pixel to be placed.
        if (placedX(m.frequency)) frequency = frequencyReadout(m_frequencyBin, s.timebase.value, logAxis);
        level = levelReadout(m.spectrum1, m.spectrum2, T, s.channel[channel].range, m_spectrumMarkers,
                             s.timebase.value, s.spectrumDensityCorrection, m_geometry.divisionHeight);
    }
    // All four slots are set on every update, so a readout not made above goes out as an empty
    // string.
    setText(LevelText, level, 0, levelColour, row);
    setText(TimeText, time, 185, timeColour, row);
    setText(InverseText, inverse, 265, timeColour, row);
    setText(FrequencyText, frequency, 125, timeColour, row);
    emitChanged();
}

// Redraws on every call but signals only when the setting actually changes.
void ScopeScreen::setScopeMarkers(bool on) {
    const bool changed = on != m_scopeMarkers;
    m_scopeMarkers = on;
    updateMarkers();
    if (changed) emit scopeMarkersChanged(on);
}

void ScopeScreen::scopeMarkersOff() {
    setScopeMarkers(false);
}

// Re-derives the bin from the kept pixel first, so it matches the current span and zoom. Level and
// Density park marker 2; Difference puts it 16 pixels above the graticule bottom, row 260 on the
// main screen; any other kind leaves it. The signal goes out even when the kind is unchanged.
void ScopeScreen::setSpectrumMarkers(SpectrumMarkers kind) {
    m_spectrumMarkers = kind;
    placeFrequencyMarker(m_markers.frequency);
    // Only level marker 1 is read absolutely; a difference needs both on the screen.
    if (kind == SpectrumMarkers::Level || kind == SpectrumMarkers::Density)
        m_markers.spectrum2 = kParked;
    else if (kind == SpectrumMarkers::Difference)
        m_markers.spectrum2 = m_geometry.top + m_geometry.gridHeight() - 16;
    updateMarkers();
    emit spectrumMarkersChanged(kind);
}

// Unknown names fall through to the dBm readout; a slot whose text is not currently drawn reads as
// empty.
QString ScopeScreen::readout(const char* which) const {
    const std::string_view name(which);
    const TextSlot slot = name == "level"     ? LevelText
                          : name == "timediv" ? TimeDivLabel
                          : name == "dt"      ? TimeText
                          : name == "1/dt"    ? InverseText
                          : name == "f"       ? FrequencyText
                          : name == "rms"     ? RmsReadout
                                              : DbmReadout;
    return m_texts[slot].drawn ? m_texts[slot].text : QString();
}

// Vertical markers are candidates whether placed or not: the frequency marker in spectrum mode,
// otherwise the nearer time marker, time 1 on a tie. A horizontal marker wins only when strictly
// nearer in y than the vertical one is in x, so at 5 and 5 pixels the vertical one is taken. The
// chosen marker jumps to the press at once.
void ScopeScreen::mouseDown(int x, int y) {
    const ScopeState& s = m_controller.state();
    const bool spectrum = s.spectrumOn;
    if (spectrum ? m_spectrumMarkers == SpectrumMarkers::Off : !m_scopeMarkers) return;
    const int T = m_geometry.top;
    const MarkerPositions& m = m_markers;
    // The nearest vertical marker, the nearest placed horizontal one; ties go to the vertical.
    Drag vertical = Drag::Frequency;
    int dx = std::abs(x - m.frequency);
    if (!spectrum) {
        const int dx1 = std::abs(x - m.time1), dx2 = std::abs(x - m.time2);
        vertical = dx2 < dx1 ? Drag::Time2 : Drag::Time1;
        dx = std::min(dx1, dx2);
    }
    const int y1 = spectrum ? m.spectrum1 : m.level1, y2 = spectrum ? m.spectrum2 : m.level2;
    Drag horizontal = Drag::None;
    int dy = 0;
    for (auto [marker, position] : {std::pair{spectrum ? Drag::Spectrum1 : Drag::Level1, y1},
                                    std::pair{spectrum ? Drag::Spectrum2 : Drag::Level2, y2}}) {
        if (position < T) continue; // a marker that is not placed cannot be taken
        const int d = std::abs(y - position);
        // Strict less-than keeps the first level marker on a tie.
        if (horizontal == Drag::None || d < dy) {
            horizontal = marker;
            dy = d;
        }
    }
    m_drag = horizontal != Drag::None && dy < dx ? horizontal : vertical;
    mouseMove(x, y);
}

// Clamping to the graticule means a dragged marker always ends up placed; the frequency marker
// goes through placeFrequencyMarker so its bin follows the pixel.
void ScopeScreen::mouseMove(int x, int y) {
    if (m_drag == Drag::None) return;
    const int L = m_geometry.left, T = m_geometry.top;
    x = std::clamp(x, L, L + m_geometry.gridWidth());
    y = std::clamp(y, T, T + m_geometry.gridHeight());
    MarkerPositions& m = m_markers;
    switch (m_drag) {
    case Drag::Time1:
        m.time1 = x;
        break;
    case Drag::Time2:
        m.time2 = x;
        break;
    case Drag::Level1:
        m.level1 = y;
        break;
    case Drag::Level2:
        m.level2 = y;
        break;
    case Drag::Frequency:
        placeFrequencyMarker(x);
        break;
    case Drag::Spectrum1:
        m.spectrum1 = y;
        break;
    case Drag::Spectrum2:
        m.spectrum2 = y;
        break;
    case Drag::None:
        break;
    }
    updateMarkers();
}

// Applies the release point before ending the drag, so later moves change nothing.
void ScopeScreen::mouseUp(int x, int y) {
    mouseMove(x, y);
    m_drag = Drag::None;
}

// ---------------------------------------------------------------- annotation

void ScopeScreen::setAnnotation(const Annotation& annotation, bool redrawNow) {
    // Stores the annotation and notifies watchers before optionsSet, whatever redrawNow is.
    m_annotation = annotation;
    emit annotationChanged();
    optionsSet(redrawNow);
}

// Qt drops the connection when context is destroyed, so watchers need not disconnect.
void ScopeScreen::watchAnnotation(QObject* context, std::function<void()> onChange) const {
    connect(this, &ScopeScreen::annotationChanged, context, std::move(onChange));
}

// Line i goes 13 pixels below line i − 1, at the place annotationAt gives; a transparent
// annotation draws text only, otherwise each text sits on a background-coloured box.
void ScopeScreen::drawAnnotation() {
    const Annotation& a = m_annotation;
    if (!a.shown) return;
    const QRgb colour = m_colors.rgb(ColorTable::Time_Marker), cell = m_colors.rgb(ColorTable::Background);
    auto write = [&](int x, int y, const QString& text) {
        if (a.transparent)
            m_canvas.text(x, y, text, colour);
        else
            m_canvas.text(x, y, text, colour, cell);
    };
    for (int i = 0; i < a.lines.size(); ++i) {
        const QPoint at = m_geometry.annotationAt(a.x, a.y, i);
        const int x = at.x(), y = at.y();
        // Tabbed lines (waveform parameters) are set out in columns.
        const QStringList fields = a.lines[i].split(QLatin1Char('\t'));
        write(x, y, fields[0]);
        if (fields.size() > 1) write(x + 80, y, fields[1]);
        // Split always yields at least one field. Field 1 goes 80 pixels right and the rest,
        // joined by spaces, 140 right with wide columns and 80 otherwise.
        if (fields.size() > 2) write(x + (a.wideColumns ? 140 : 80), y, fields.mid(2).join(QLatin1Char(' ')));
    }
}

} // namespace tarvik
