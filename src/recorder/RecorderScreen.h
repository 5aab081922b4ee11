#pragma once
// The recorder screen: a 20 x 8 division grid in a 672 x 299 image, the stored record of both
// channels, labels, two time and two voltage markers with their readouts, a zero glyph per
// channel and the text annotation, drawn incrementally on a persistent image. Traces, glyphs
// and markers are inverting figures, each remembered exactly as drawn and erased by drawing
// it again; texts are written on opaque cells and erased by writing them again in the
// background colour. While recording, the live traces go onto an overlay: a copy of the
// image with the live line segments drawn on it.

#include "display/Annotation.h"
#include "display/Colors.h"
#include "display/XorCanvas.h"
#include "recorder/RecorderController.h"
#include "recorder/RecorderView.h"

#include <QObject>
#include <array>
#include <vector>

namespace tarvik {

class RecorderScreen : public QObject, public RecorderView, public AnnotationTarget {
    Q_OBJECT
public:
    enum class Markers { Off, Time, TimeDifference }; // "&Markers  dV && t", "M&arkers  dV && dt"
    struct MarkerPositions {
        int t1, t2; // time markers, x pixels (t1 parked at -600 in the "dV && t" mode)
        int v1, v2; // voltage markers, y pixels
    };
    static constexpr int kParked = -600;

    explicit RecorderScreen(RecorderController& controller, QObject* parent = nullptr);

    const XorCanvas& canvas() const { return m_canvas; }
    const XorCanvas& overlay() const { return m_overlay; }
    bool overlayShown() const { return m_overlayShown; }
    const QImage& shownImage() const { return m_overlayShown ? m_overlay.image() : m_canvas.image(); }
    const ColorTable& colors() const { return m_colors; }

    // ---- view options ----
    void Colors2Click(const ColorTable& colors); // the colour table changed
    void BrightGrid1Click(bool on);              // "Bright &Grid"
    void SampleRate1Click(bool on);              // "Sample &Rate"
    bool brightGrid() const { return m_brightGrid; }
    bool sampleRateShown() const { return m_sampleRate; }
    void setMarkers(Markers markers); // Markers1Click, MarkersVdt1Click (Off: both unchecked)
    Markers markers() const { return m_markers; }
    const MarkerPositions& markerPositions() const { return m_positions; }
    // A picture put on the screen ("&Paste", "&Open Image..."): drawn at (0, 0), and the next
    // drawing step cleans the screen.
    void drawPicture(const QImage& picture);

    // ---- the text annotation ("Add Text"), kept by the controller ----
    const TextAnnotation& annotation() const override { return m_controller.state().annotation; }
    void setAnnotation(const TextAnnotation& annotation, bool redrawNow = true) override;
    void watchAnnotation(QObject* context, std::function<void()> onChange) const override;

    // ---- marker drag with the left button (image coordinates) ----
    void dso_down(int x, int y);
    void mouseMove(int x, int y);
    void dso_up(int x, int y);

    // ---- what is on the screen, for checking ----
    QString timeReadout() const;    // as drawn; empty when not drawn
    QString voltageReadout() const; // as drawn; empty when not drawn
    bool traceDrawn(int channel) const { return m_trace[channel].drawn; }
    const std::vector<QPoint>& tracePoints(int channel) const { return m_trace[channel].points; }
    // The pixels of the glyph of a channel as drawn; empty when none is.
    const std::vector<QPoint>& zeroGlyph(int channel) const;

    // ---- RecorderView ----
    void setCleanPending() override { m_cleanPending = true; }
    void putsataanko() override;
    void poisto() override;
    void piirrot() override;
    void tekstit() override;
    void y_viivat() override;
    void kursoriaika() override;
    void kursorivoltit() override;
    void autosaveTexts() override;
    void paintbox_1() override;
    void paintbox_0() override;
    void liveWipe() override;
    void liveSegment(int channel, int x0, int y0, int x1, int y1) override;

signals:
    void changed();       // the shown image changed
    void colorsChanged(); // the colour table changed (the channel swatches follow it)

private:
    using Figure = XorFigure;
    using Text = CanvasText; // written on a cell filled with the background
    enum TextSlot {
        Demo,
        Rate,
        TimeDiv,
        Ch1Label,
        Ch2Label,
        TimeText,
        VoltageText,
        AutoSaveOn,
        SavingTo,
        TextSlots
    };
    enum class Drag { None, Time1, Time2, Voltage1, Voltage2 };

    void DoGrid();
    void piirra(int channel);
    void drawAnnotation();
    void toggle(Figure& f);
    void setFigure(Figure& f, bool wanted, std::vector<QPoint> points, std::uint32_t mask, bool joined);
    void setText(TextSlot slot, const QString& text, int x, int y, QRgb colour, bool bold = false);
    void kursorit(); // the marker lines follow the positions
    std::vector<QPoint> markerLine(Drag marker, bool solid) const;
    bool markerInGrid(Drag marker) const;
    int referenceChannel() const { return m_controller.state().channel[0].on ? 0 : 1; }
    QRgb gridColour() const;
    void emitChanged();

    RecorderController& m_controller;
    XorCanvas m_canvas;
    XorCanvas m_overlay;
    bool m_overlayShown = false;
    std::uint64_t m_overlayBase = 0; // the canvas generation the overlay was made from
    std::array<std::array<QPoint, recorder::kLivePoints>, 2> m_live{}; // live line ends, per channel
    std::array<int, 2> m_liveCount{};
    ColorTable m_colors;
    bool m_brightGrid = false;
    bool m_sampleRate = false;
    bool m_cleanPending = true;
    std::array<Figure, 2> m_trace; // 0 = CH1
    std::array<Figure, 2> m_glyph;
    std::array<Figure, 4> m_marker; // v1, v2, t1, t2
    std::array<Text, TextSlots> m_texts;
    Markers m_markers = Markers::Off;
    MarkerPositions m_positions;
    Drag m_drag = Drag::None;
    std::uint64_t m_shown = 0; // generation last announced
};

} // namespace tarvik
