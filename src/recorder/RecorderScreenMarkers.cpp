// The recorder screen's markers: the dotted lines, the drag with the left button and the
// readouts under the grid.

#include "recorder/RecorderReadouts.h"
#include "recorder/RecorderScreen.h"

#include <algorithm>
#include <cstdlib>

namespace tarvik {

using namespace recorder;

// A marker is in the grid once its position reaches the grid's left or top edge, so a time marker
// parked at kParked (-600) counts as outside and is not drawn; Drag::None is never in the grid.
bool RecorderScreen::markerInGrid(Drag marker) const {
    switch (marker) {
    case Drag::Time1:
        return m_positions.t1 >= kX0;
    case Drag::Time2:
        return m_positions.t2 >= kX0;
    case Drag::Voltage1:
        return m_positions.v1 >= kY0;
    case Drag::Voltage2:
        return m_positions.v2 >= kY0;
    case Drag::None:
        break;
    }
    return false;
}

// Voltage markers run across x = kX0+1 .. kX0+640 at their y, and time markers down y = kY0+1 ..
// kY0+256 at their x. Dotted, that is 320 points (x = 17, 19 .. 655) or 128 points (y = 21 ..
// 275); solid doubles both.
std::vector<QPoint> RecorderScreen::markerLine(Drag marker, bool solid) const {
    // Dotted: every other pixel from the first; solid while it is dragged.
    const int step = solid ? 1 : 2;
    std::vector<QPoint> points;
    if (marker == Drag::Voltage1 || marker == Drag::Voltage2) {
        const int y = marker == Drag::Voltage1 ? m_positions.v1 : m_positions.v2;
        for (int x = kX0 + 1; x <= kX0 + 640; x += step) points.emplace_back(x, y);
    } else {
        const int x = marker == Drag::Time1 ? m_positions.t1 : m_positions.t2;
        for (int y = kY0 + 1; y <= kY0 + 256; y += step) points.emplace_back(x, y);
    }
    return points;
}

// Brings all four marker figures in line with the mode, the positions and the drag: each is wanted
// only while markers are on and it lies in the grid, and the one being dragged is drawn solid.
void RecorderScreen::kursorit() {
    const bool on = m_markers != Markers::Off;
    const std::uint32_t voltagePen =
        m_colors.pen(referenceChannel() == 0 ? ColorTable::Ch1 : ColorTable::Ch2);
    const std::uint32_t timePen = m_colors.pen(ColorTable::Time_Marker);
    // The order must match m_marker's layout (v1, v2, t1, t2), because index i < 2 is what selects
    // the voltage pen.
    static constexpr Drag order[] = {Drag::Voltage1, Drag::Voltage2, Drag::Time1, Drag::Time2};
    for (int i = 0; i < 4; ++i) {
        const Drag marker = order[i];
        const bool voltage = i < 2;
        setFigure(m_marker[i], on && markerInGrid(marker), markerLine(marker, m_drag == marker),
                  voltage ? voltagePen : timePen, false);
    }
}

void RecorderScreen::setMarkers(Markers markers) {
    m_markers = markers;
    // In the "dV && t" mode t1 is parked off the grid, so only t2 is drawn and the time readout is
    // absolute. The difference mode puts t1 back at x = 32, half a division inside the grid.
    if (markers == Markers::Time) m_positions.t1 = kParked; // one marker gives an absolute time
    if (markers == Markers::TimeDifference) m_positions.t1 = kX0 + 16;
    // Setting the flag first makes putsataanko do its full clear, and piirrot then draws again
    // what is not drawn.
    m_cleanPending = true;
    putsataanko();
    piirrot();
}

// ---------------------------------------------------------------- readouts

void RecorderScreen::kursoriaika() {
    const RecorderState& s = m_controller.state();
    QString text;
    // The readout is built while either time marker is in the grid. An empty text handed to
    // setText takes the old readout off the screen.
    if (m_markers != Markers::Off && (m_positions.t1 >= kX0 || m_positions.t2 >= kX0)) {
        TimeReadoutInput in;
        in.t1 = m_positions.t1;
        in.t2 = m_positions.t2;
        in.x0 = kX0;
        in.timeDivLabel = s.shownTimeDiv;
        in.absolute = m_markers == Markers::Time;
        in.timeCode = s.timeCode;
        in.recordTimeCode = s.recordTimeCode;
        in.scrollOffset = s.scrollOffset;
        in.nextPageFirst = s.nextPageFirst;
        text = recorderTimeReadout(in);
    }
    setText(TimeText, text, kX0 + 190, kBottomRow, m_colors.rgb(ColorTable::Time_Marker));
    emitChanged();
}

void RecorderScreen::kursorivoltit() {
    // The reference channel turns to CH2 when CH1 is off, so the marker lines are redrawn before
    // the readout to take that channel's pen.
    kursorit(); // the voltage markers take the reference channel's colour
    const RecorderState& s = m_controller.state();
    const int ch = referenceChannel();
    QString text;
    // This test is strict, unlike markerInGrid: a voltage marker at y = kY0 is drawn but does not
    // give a readout by itself. A missing zero level reads as 0.
    if (m_markers != Markers::Off && (m_positions.v1 > kY0 || m_positions.v2 > kY0))
        text = recorderVoltageReadout(m_positions.v1, m_positions.v2, kY0, s.channel[ch].range,
                                      m_controller.zeroLevel(ch).value_or(0));
    setText(VoltageText, text, kX0, kBottomRow, m_colors.rgb(ch == 0 ? ColorTable::Ch1 : ColorTable::Ch2));
    emitChanged();
}

QString RecorderScreen::timeReadout() const {
    return m_texts[TimeText].drawn ? m_texts[TimeText].text : QString();
}

QString RecorderScreen::voltageReadout() const {
    return m_texts[VoltageText].drawn ? m_texts[VoltageText].text : QString();
}

// ---------------------------------------------------------------- drag

void RecorderScreen::dso_down(int x, int y) {
    // Presses do nothing while markers are off. Any pending full clear is done before the marker
    // lines are redrawn.
    if (m_markers == Markers::Off) return;
    putsataanko();
    const MarkerPositions& m = m_positions;
    // The nearest marker of each kind is found first. For example, with x = 100, t1 = 32 and t2 =
    // 300, a1 = 68 and a2 = 200, so Time1 is chosen. A nearest voltage marker 50 pixels away would
    // take the drag instead.
    const int a1 = std::abs(x - m.t1), a2 = std::abs(x - m.t2);
    const int b1 = std::abs(y - m.v1), b2 = std::abs(y - m.v2);
    const Drag time = a2 < a1 ? Drag::Time2 : Drag::Time1;
    const Drag voltage = b2 < b1 ? Drag::Voltage2 : Drag::Voltage1;
    m_drag = std::min(b1, b2) < std::min(a1, a2) ? voltage : time; // ties go to the time markers
    kursorit();                                                    // solid where it was dotted
    emitChanged();
}

void RecorderScreen::mouseMove(int x, int y) {
    MarkerPositions& m = m_positions;
    switch (m_drag) {
    case Drag::None:
        return;
    case Drag::Time1:
    case Drag::Time2: {
        int& t = m_drag == Drag::Time1 ? m.t1 : m.t2;
        // Positions are clamped to the grid edges, x = 16..656 and y = 20..276. An unchanged
        // position returns early, with no redraw.
        const int moved = std::clamp(x, kX0, kX0 + kGridWidth);
        if (moved == t) return;
        t = moved;
        kursorit();
        kursoriaika();
        break;
    }
    case Drag::Voltage1:
    case Drag::Voltage2: {
        int& v = m_drag == Drag::Voltage1 ? m.v1 : m.v2;
        const int moved = std::clamp(y, kY0, kY0 + kGridHeight);
        if (moved == v) return;
        v = moved;
        // kursorivoltit redraws the marker lines itself, so this case needs no kursorit call.
        kursorivoltit();
        break;
    }
    }
}

void RecorderScreen::dso_up(int x, int y) {
    if (m_drag == Drag::None) return;
    // The release point counts as a last move. Clearing the drag before kursorit turns the line
    // dotted again, and both readouts are then refreshed.
    mouseMove(x, y);
    m_drag = Drag::None;
    kursorit(); // dotted again
    kursoriaika();
    kursorivoltit();
}

} // namespace tarvik
