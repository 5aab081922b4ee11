#pragma once
// The oscilloscope screen: graticule, traces, zero and trigger markers and the label row,
// drawn incrementally on a persistent image. Traces and markers are inverting figures; each
// is remembered exactly as drawn and erased by drawing the same pixels again, whatever the
// state has become since. Texts are erased by writing them again in the background colour.
// A full clear (new background, graticule, markers, labels) happens only when a clean is
// pending. The screen reads the controller's state and records and never changes them.

#include "analysis/WaveformParameters.h"
#include "display/Annotation.h"
#include "display/Colors.h"
#include "display/Persistence.h"
#include "display/Readouts.h"
#include "display/ScreenGeometry.h"
#include "display/XorCanvas.h"
#include "scope/ScopeController.h"

#include <QObject>
#include <array>
#include <vector>

namespace tarvik {

// The colour of the trigger source: its channel's, or Math1 for Ext.
ColorTable::Slot triggerColour(const TriggerState& trigger);
// The status text's colour while the trigger is on: the source's, Math2 for an inverted
// channel 2.
ColorTable::Slot triggerStatusColour(const ScopeState& state);

class ScopeScreen : public QObject, public ScopeView, public AnnotationTarget {
    Q_OBJECT
public:
    explicit ScopeScreen(const ScopeController& controller,
                         ScreenGeometry geometry = ScreenGeometry::mainScreen(), QObject* parent = nullptr);

    const XorCanvas& canvas() const { return m_canvas; }
    const ScreenGeometry& geometry() const { return m_geometry; }
    const ColorTable& colors() const { return m_colors; }

    // ---- a second screen ----
    // Shows what `leader` shows, in this screen's geometry: its colours, drawing options,
    // marker modes, readouts, parameter texts and annotation, now and whenever they change
    // there. The markers themselves are this screen's own.
    void follow(const ScopeScreen& leader);
    // A hidden screen draws nothing; shown again, it is cleaned and drawn completely.
    void setShown(bool shown);
    bool shown() const { return m_shown; }

    // Display options; each cleans and redraws the screen.
    void setColors(const ColorTable& colors);
    void setDotJoin(bool on);    // "Dot Join": traces as lines rather than dots
    void setBrightGrid(bool on); // "Bright Grid"
    bool dotJoin() const { return m_dotJoin; }
    bool brightGrid() const { return m_brightGrid; }

    // ---- ScopeView ----
    void setCleanPending() override { m_cleanPending = true; }
    void putsataanko() override;
    void poisto() override;
    void piirrot() override;
    void redrawTraces() override;
    void updateLabels() override;
    void updateZeroMarker(int channel) override;
    void updateTriggerMarkers() override;
    void updateMarkers() override; // marker lines and readouts follow the state
    void clearPersistence() override;
    void startPersistence() override;

    const Persistence& persistence() const { return m_persistence; }
    void scopeMarkersOff() override;

    void clean(); // a full clear now
    // A picture drawn over the screen from its top-left corner ("Open Image...", "Paste"). No
    // figure or text counts as drawn any more, so no erase draws over the picture, and the next
    // drawing step starts with a full clear.
    void showPicture(const QImage& picture);

    // ---- markers ----
    // Marker positions in screen pixels; a marker left of the graticule or above it is not
    // placed.
    struct MarkerPositions {
        int time1, time2;         // oscilloscope: vertical markers
        int level1, level2;       // oscilloscope: horizontal markers
        int frequency;            // spectrum: the vertical marker
        int spectrum1, spectrum2; // spectrum: the horizontal markers
    };
    const MarkerPositions& markers() const { return m_markers; }
    void setScopeMarkers(bool on);                 // "Markers (DSO) "
    void setSpectrumMarkers(SpectrumMarkers kind); // the "Markers (FFT)" items
    bool scopeMarkers() const { return m_scopeMarkers; }
    SpectrumMarkers spectrumMarkers() const { return m_spectrumMarkers; }
    int frequencyMarkerBin() const { return m_frequencyBin; }
    // The left mouse button on the screen (image coordinates) picks the nearest marker and
    // drags it within the graticule.
    void mouseDown(int x, int y);
    void mouseMove(int x, int y);
    void mouseUp(int x, int y);
    // The text drawn in a readout slot ("level", "dt", "1/dt", "f", "rms", "dbm") or in the
    // time/div (frequency range) label ("timediv"), for checking what the user sees.
    QString readout(const char* which) const;

    // ---- annotation ("Add Text") ----
    // Its place is on the main screen; every screen draws it from there.
    using Annotation = TextAnnotation;
    const Annotation& annotation() const override { return m_annotation; }
    void setAnnotation(const Annotation& annotation, bool redrawNow = true) override;
    void watchAnnotation(QObject* context, std::function<void()> onChange) const override;
    // The RMS and dBm readouts on the row under the graticule, in a channel's colour; an
    // empty text is no readout.
    void setReadouts(const QString& rms, const QString& dBm, QRgb colour);
    // The waveform parameters shown on the screen ("Show on Screen"), placed for the main
    // screen; the screen is cleaned and redrawn with them.
    void setParameterTexts(std::vector<ScreenText> texts);
    // The points of a channel's trace as it would be drawn now (channel 0 = channel 1).
    const std::vector<QPoint>& tracePoints(int channel);
    bool traceDrawn(int channel) const { return m_trace[channel].drawn; }
    // The points of the math trace or the XY figure as it would be drawn now.
    const std::vector<QPoint>& mathPoints();
    bool mathDrawn() const { return m_math.drawn; }

signals:
    void changed();                       // the image changed
    void scopeMarkersChanged(bool shown); // "Markers (DSO) " switched on or off
    void annotationChanged();             // its text, place or options (a data file loaded one)
    void spectrumMarkersChanged(SpectrumMarkers kind);
    // Colours, drawing options, parameter texts or the annotation changed; `redraw`: the
    // screen was cleaned and drawn again with them.
    void optionsChanged(bool redraw);
    void readoutsChanged(const QString& rms, const QString& dBm, QRgb colour);

private:
    // A figure drawn with an inverting pen, remembered so that it can be erased exactly.
    using Figure = XorFigure;
    // A text drawn in a colour, remembered so that it can be written again in the background.
    using Text = CanvasText;
    enum TextSlot {
        Ch1Label,
        Ch2Label,
        TimeDivLabel,
        SampleRateLabel,
        DemoLabel,
        RmsReadout,
        DbmReadout,
        LevelText,     // "dV: ..." (oscilloscope) or "V: ..." / "dV: ...dB" (spectrum), at L
        TimeText,      // "dt: ..." at L + 185
        InverseText,   // "1/dt: ..." at L + 265
        FrequencyText, // "f: ..." at L + 125
        TextSlots
    };
    enum class Drag { None, Time1, Time2, Level1, Level2, Frequency, Spectrum1, Spectrum2 };

    void optionsSet(bool redraw); // an option changed: clean and draw again, and say so
    void DoGrid();
    void forgetDrawn();     // every figure and text as not drawn
    void xyGrid(QRgb grid); // the square of the XY plot
    void piirra(int channel);
    void piirraMath(); // the computed trace or the XY figure
    ColorTable::Slot traceColour(int channel) const;
    void toggle(Figure& figure); // draw or erase
    // A trace figure drawn or erased: inverting, or with "Persist" down in the infinite mode
    // in the copy pen of its colour, so that it stays until the next full clear.
    void toggleTrace(Figure& figure, ColorTable::Slot colour);
    bool copyPersistence() const;  // "Persist" down, infinite mode
    bool pixelPersistence() const; // "Persist" down, colour graded or variable: traces suppressed
    void persistTrace(int channel, const std::vector<QPoint>& points); // into the persistence picture
    void drawPersistenceLegend();
    void setFigure(Figure& figure, bool wanted, std::vector<QPoint> points, std::uint32_t mask, bool joined);
    // A text placed as on the main screen: `offset` pixels right of the graticule's left edge.
    void setText(TextSlot slot, const QString& text, int offset, QRgb colour,
                 ScreenGeometry::TextRow row = ScreenGeometry::TextRow::Label);
    void buildSpectrumTrace(int channel, std::vector<QPoint>& out);
    void frameLines(); // the top and bottom frame lines, over clipped trace points
    void buildTrace(int channel, std::vector<QPoint>& out);
    void buildMathTrace(std::vector<QPoint>& out);
    // Walks the shown part of a channel record as the traces do: visit(x, f) for each screen
    // column drawn, f the fractional point position within the channel.
    template <class Visit> void walkRecord(Visit&& visit) const;
    void buildInterpolatedTrace(int channel, std::vector<QPoint>& out);
    void finishTrace(int channel, std::vector<QPoint>& points) const;
    std::vector<QPoint> triggerPointMarker() const;
    std::vector<QPoint> triggerLevelMarker() const;
    std::vector<QPoint> zeroMarker(int channel) const;
    std::uint32_t triggerPen() const;
    QRgb gridColour() const;
    void emitChanged();
    void drawAnnotation();
    int levelChannel() const; // channel 1 while it is on, else channel 2
    std::vector<QPoint> horizontalMarker(int y) const;
    std::vector<QPoint> verticalMarker(int x) const;
    int frequencyMarkerX() const;
    void placeFrequencyMarker(int x); // the frequency marker at x, and the bin under it

    const ScopeController& m_controller;
    ScreenGeometry m_geometry;
    XorCanvas m_canvas;
    ColorTable m_colors;
    Persistence m_persistence;
    bool m_legendDrawn = false; // the persistence tables are built and their legend belongs on the screen
    bool m_dotJoin = true;
    bool m_brightGrid = false;
    bool m_cleanPending = true;
    bool m_shown = true;
    std::array<Figure, 2> m_trace;
    Figure m_math; // the computed trace or the XY figure
    std::array<Figure, 2> m_zero;
    Figure m_triggerLevel;
    Figure m_triggerPoint;
    std::array<Text, TextSlots> m_texts;
    std::vector<ScreenText> m_parameterTexts;
    MarkerPositions m_markers;
    bool m_scopeMarkers = false;
    SpectrumMarkers m_spectrumMarkers = SpectrumMarkers::Off;
    int m_frequencyBin = 0;               // the spectrum point under the frequency marker
    bool m_frequencyBinOnLogAxis = false; // the bin counts points of the logarithmic axis
    Drag m_drag = Drag::None;
    std::array<Figure, 4> m_markerLines;   // level 1, level 2, time 1, time 2
    std::array<Figure, 3> m_spectrumLines; // level 1, level 2, frequency
    Annotation m_annotation;
    std::vector<QPoint> m_scratch; // points of a trace being built
    std::vector<int> m_expanded;   // interpolation work arrays, allocated once
    std::vector<int> m_filtered;
    std::uint64_t m_shownGeneration = 0;
};

} // namespace tarvik
