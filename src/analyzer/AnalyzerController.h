#pragma once
// The circuit analyzer's one action surface (the "Bode Plotter" window's buttons, radio
// buttons, menus, dialogs and mouse): the sweep settings, "Start", "Stop" and "Pause", the
// result list with "Clear All" and "Clear Last", the data and image files, the markers, the
// text annotation and the colours. It owns the sweep and the plot; the window follows its
// signals.

#include "analyzer/AnalyzerSweep.h"
#include "analyzer/BodePlot.h"
#include "analyzer/FrequencyPlan.h"
#include "analyzer/ResultList.h"
#include "base/Clock.h"
#include "base/Prompts.h"

#include <QObject>
#include <QStringList>
#include <memory>

namespace tarvik {

class GeneratorController;
class ScopeController;

class AnalyzerController : public QObject {
    Q_OBJECT
public:
    // `meter`: what the sweep reads from a capture; none: the oscilloscope's display record.
    AnalyzerController(Clock& clock, Prompts& prompts, ScopeController& scope, GeneratorController& generator,
                       SweepMeter* meter = nullptr, QObject* parent = nullptr);
    ~AnalyzerController() override;

    const SweepSettings& settings() const { return m_settings; }
    const QStringList& results() const { return m_results; }
    const Annotation& annotation() const { return m_annotation; }
    const BodePlot& plot() const { return m_plot; }
    const PlotColors& colors() const { return m_plot.colors; }
    PlotAxes axes() const;
    AnalyzerSweep& sweep() { return *m_sweep; }
    bool running() const { return m_sweep->running(); }
    QString caption() const { return m_caption; }
    QString status() const { return m_status; }
    int voltageRangeIndex() const; // channel 1's "V Range"
    // "Clear All" and "Clear Last" are shown with "Show Multiple Traces", outside a sweep.
    bool clearButtonsShown() const { return m_settings.multipleTraces && !running(); }
    // The markers are unavailable while a sweep runs or a picture is shown.
    bool markersAvailable() const { return !running() && !m_plot.showsPicture(); }

    // "No_scope": the sweep takes no captures.
    void setNoScope(bool on) { m_sweep->noScope = on; }
    // The help dialogs "Bode Plot" and "Phase Plot" are shown (configuration keys "Bodehelp"
    // and "Phasehelp").
    bool bodeHelp = true;
    bool phaseHelp = true;

    // ---- radio buttons and check boxes ----
    void selectStop(int button);  // "Frequency Range"
    void selectStart(int button); // "Frequency Start"
    void setLogScale(bool on);    // "Log. Freq. Scale"
    void setLogSteps(bool on);    // "Log. Freq. Steps"
    void setOctaveSteps(bool on); // "1/3 Octave Freq. Steps" (its caption follows the choice)
    void setStartFromDc(bool on); // "Start from DC"
    void setVerticalScale(VerticalScale scale);
    void selectVoltageRange(int index); // "V Range": channel 1's volts/div; the plot is redrawn

    // ---- dialogs and menus ----
    void setStep(int index); // "Frequency Step": the percentage, or the octave fraction
    void setWait(int index); // "Wait Time"
    void setAutoVoltage(bool on);
    void setNormalize(bool on);
    void setMultipleTraces(bool on);
    void setAllowAveraging(bool on);
    void setPhasePlot(bool on);
    void setAudioRange(bool on);
    void setMarkerMode(MarkerMode mode);
    void setColors(const PlotColors& colors); // "&Colors..." and "Colors of &Multiple Traces..."

    // ---- buttons ----
    void SpeedButton1Click();  // "Start"
    void SpeedButton2Click();  // "Stop"
    void setPaused(bool down); // "Pause"
    void clearAll();           // "Clear All"
    void clearLast();          // "Clear Last"
    void draw();               // the plot again from the list

    // ---- files and the clipboard; false (after a message naming the file) on failure ----
    bool saveData(const QString& path);
    bool openData(const QString& path);
    bool saveImage(const QString& path); // PNG, or BMP for a name ending otherwise
    bool openImage(const QString& path);
    void showPicture(const QImage& picture, const QString& name); // "&Paste Image" (name empty)
    QString dataText() const;                                     // "Copy &Data"

    // ---- the mouse on the plot ----
    void mouseDown(QPoint p); // left button: picks a marker
    void mouseMove(QPoint p);
    void mouseUp();
    // Right button: where the annotation goes. Returns true when the position was taken.
    bool rightClick(QPoint p, bool annotationWindowOpen);

    // ---- the annotation ("Add Text") ----
    void setAnnotationText(const QStringList& lines);
    void setAnnotationTransparent(bool on);
    void showAnnotation(bool shown); // "Add Text on Screen" / "Remove"

signals:
    void changed();     // settings, list, running, caption: the controls follow
    void plotChanged(); // the image was drawn on
    void statusChanged(const QString& text);
    void mainWindowWanted(); // "Automatic Voltage Scale" shows the oscilloscope
    void annotationLoaded(); // a data file brought an annotation

private:
    void sweepStarted(bool millivolts);
    void pointMeasured(const SweepPoint& p);
    void sweepFinished();
    void setCaption(const QString& fileName);
    void settingsChanged(); // redraw when idle, and tell the controls
    void setStatus(const QString& text);

    Clock& m_clock;
    Prompts& m_prompts;
    ScopeController& m_scope;
    GeneratorController& m_generator;
    std::unique_ptr<SweepMeter> m_ownMeter;
    std::unique_ptr<AnalyzerSweep> m_sweep;
    SweepSettings m_settings;
    QStringList m_results;
    Annotation m_annotation;
    BodePlot m_plot;
    double m_traceStop = 10000; // the last sweep's stop (hertz) and span, for the stored traces
    double m_traceSpan = 1000;
    std::uint32_t m_pen = 0; // the running sweep's colour
    QString m_caption = QStringLiteral("Bode Plotter");
    QString m_status;
    int m_drawnRange = -1; // channel 1's range the plot was drawn for
};

} // namespace tarvik
