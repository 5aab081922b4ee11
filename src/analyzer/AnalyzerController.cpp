/*
 * Runs the Bode plotter window's logic. It holds the sweep settings, the result lines and the
 * annotation, drives an AnalyzerSweep against the oscilloscope and generator, and redraws its plot
 * when anything shown changes. A sweep reports back through started, pointMeasured and finished:
 * these open a trace with a header line, draw and append each point, then restore the borders and
 * redraw. While running, most settings, file loads and colour changes are refused. The methods
 * emit changed for the window, and plotChanged when the plot image was altered.
 */
#include "analyzer/AnalyzerController.h"

#include "analyzer/Levels.h"
#include "base/SafeFile.h"
#include "files/Images.h"
#include "generator/GeneratorController.h"
#include "scope/ScopeController.h"

#include <QFile>
#include <QFileInfo>

namespace tarvik {

namespace {

const QString kTitle = QStringLiteral("Bode Plotter");
const QString kAutoVoltageText = QStringLiteral(
    "Automatic Voltage Scale Mode is now enabled.\r\n\r\nOscilloscope automatically changes the voltage "
    "scale if the input \r\nsignal is too low or too high.  \r\nTo avoid oscilloscope's voltage scale "
    "overdrive by DC, it is good \r\nto do the following operations before the start of the "
    "measurements:\r\n\r\n1. Turn the oscilloscope's input switch to AC position.\r\n2. Adjust the scope's "
    "trace to the middle of the screen.\r\n\r\nNote: When oscilloscope's input switch is in the AC position "
    "there is \r\nattenuation at frequencies below 5Hz. \r\nFor the tests at low frequencies use DC coupling "
    "and be aware of the \r\npossible oscilloscope display overdrive at the most sensitive Volt/DIV ranges.");
const QString kAverageTitle = QStringLiteral("Average Info:");
const QString kAverageText = QStringLiteral(
    "You may now use the averaging option of the oscilloscope.\rAveraging reduces noise and increases the "
    "dynamic range of the Bode Plotter.\rPlease do following:\r1. Connect CH2 of the oscilloscope to the "
    "input of the device under test.\r2. Select the Volt/div setting of CH2 to get maximum swing of the "
    "trace on the screen.\rAvoid clipping if you are using the options \"Phase Plot\" or \"Normalize Output "
    "by Input\".\r3. Put triggering on.\r4. Select trigger source CH2.\r5. Select proper number of averages "
    "using the Options/Average menu option of the oscilloscope.\r6. Select proper wait time using "
    "Options/Wait Time menu option of the Bode Plotter.\rThe wait time must be long enough to allow the "
    "waveform stabilize on the oscilloscope screen after every frequency step.");

QString readFailedMessage(const QString& path, const QString& reason) {
    return QStringLiteral("The file \"%1\" could not be read: %2.").arg(path, reason);
}

} // namespace

AnalyzerController::AnalyzerController(Clock& clock, Prompts& prompts, ScopeController& scope,
                                       GeneratorController& generator, SweepMeter* meter, QObject* parent)
    : QObject(parent), m_clock(clock), m_prompts(prompts), m_scope(scope), m_generator(generator) {
    // Without a meter from the caller, a RecordMeter reading the scope is created and kept here
    // for the sweep to use.
    if (!meter) {
        m_ownMeter = std::make_unique<RecordMeter>(scope);
        meter = m_ownMeter.get();
    }
    m_sweep = std::make_unique<AnalyzerSweep>(clock, scope, generator, *meter);
    connect(m_sweep.get(), &AnalyzerSweep::started, this, &AnalyzerController::sweepStarted);
    connect(m_sweep.get(), &AnalyzerSweep::pointMeasured, this, &AnalyzerController::pointMeasured);
    connect(m_sweep.get(), &AnalyzerSweep::finished, this, &AnalyzerController::sweepFinished);
    connect(m_sweep.get(), &AnalyzerSweep::statusChanged, this, &AnalyzerController::setStatus);
    connect(m_sweep.get(), &AnalyzerSweep::pausedChanged, this, &AnalyzerController::changed);
    // Channel 1's range is the plot's scale: a change made on the oscilloscope redraws it.
    connect(&m_scope, &ScopeController::channelChanged, this, [this](int channel) {
        // Only channel 1's range matters, and a running sweep draws its own points. m_drawnRange
        // skips the redraw when the range is the one already on the plot.
        if (channel != 0 || running() || voltageRangeIndex() == m_drawnRange) return;
        draw();
    });
    draw();
}

AnalyzerController::~AnalyzerController() = default;

int AnalyzerController::voltageRangeIndex() const {
    return m_scope.state().channel[0].range;
}

PlotAxes AnalyzerController::axes() const {
    // Stop and span come from the last sweep start, not the current settings, so changing them
    // later leaves the drawn axes matching the stored trace.
    return {m_settings, voltageRangeIndex(), m_traceStop, m_traceSpan};
}

void AnalyzerController::setStatus(const QString& text) {
    m_status = text;
    emit statusChanged(text);
}

void AnalyzerController::setCaption(const QString& fileName) {
    // An empty name gives the bare title; otherwise the caption reads, for example, "Bode Plotter
    // - run.dat".
    m_caption = fileName.isEmpty() ? kTitle : kTitle + QStringLiteral(" - ") + fileName;
    emit changed();
}

void AnalyzerController::settingsChanged() {
    // A running sweep keeps the plot as it is, but the window is still told of the change.
    if (!running()) draw();
    emit changed();
}

void AnalyzerController::draw() {
    // Recorded so the channel-change handler can tell a new range from the one drawn.
    m_drawnRange = voltageRangeIndex();
    m_plot.draw(axes(), m_results, m_annotation, !running()); // no markers during a sweep
    emit plotChanged();
}

// ---- radio buttons and check boxes ----

void AnalyzerController::selectStop(int button) {
    if (running()) return;
    tarvik::selectStop(m_settings, button);
    settingsChanged();
}

void AnalyzerController::selectStart(int button) {
    if (running()) return;
    tarvik::selectStart(m_settings, button);
    settingsChanged();
}

void AnalyzerController::setLogScale(bool on) {
    m_settings.logScale = on;
    settingsChanged();
}

void AnalyzerController::setLogSteps(bool on) {
    tarvik::setLogSteps(m_settings, on);
    emit changed();
}

void AnalyzerController::setOctaveSteps(bool on) {
    tarvik::setOctaveSteps(m_settings, on);
    emit changed();
}

void AnalyzerController::setStartFromDc(bool on) {
    if (running()) return;
    m_settings.startFromDc = on;
    settingsChanged();
}

void AnalyzerController::setVerticalScale(VerticalScale scale) {
    // Blocked during a sweep only when the voltage scale is automatic; otherwise the scale may
    // change mid-sweep.
    if (running() && m_settings.autoVoltage) return;
    m_settings.vertical = scale;
    settingsChanged();
}

void AnalyzerController::selectVoltageRange(int index) {
    if (index < 0 || index >= kVoltageRanges) return;
    m_scope.selectRange(0, index); // the plot follows the channel (see the constructor)
    if (!running()) draw();
    emit changed();
}

// ---- dialogs and menus ----

void AnalyzerController::setStep(int index) {
    // The index is clamped to the list in use, so -1 gives the first choice; the other list's
    // index is left as it was.
    if (m_settings.octaveSteps)
        m_settings.octaveIndex = std::clamp(index, 0, kOctaveChoices - 1);
    else
        m_settings.stepIndex = std::clamp(index, 0, kStepChoices - 1);
    emit changed();
}

void AnalyzerController::setWait(int index) {
    m_settings.waitIndex = std::clamp(index, 0, kWaitChoices - 1);
    emit changed();
}

void AnalyzerController::setAutoVoltage(bool on) {
    if (running()) return;
    m_settings.autoVoltage = on;
    emit changed();
    // Turning it off only records the choice. Turning it on also readies the scope: spectrum mode
    // is left through SpeedButton22Click, triggering is turned off and channel 1 is turned on. The
    // main window is then requested before the explanation is shown.
    if (!on) return;
    if (m_scope.state().spectrumOn) m_scope.SpeedButton22Click();
    m_scope.setTriggerOn(false);
    m_scope.setChannelOn(0, true);
    emit mainWindowWanted();
    m_prompts.titledInformation(kTitle, kAutoVoltageText);
}

void AnalyzerController::setNormalize(bool on) {
    m_settings.normalize = on;
    emit changed();
}

void AnalyzerController::setMultipleTraces(bool on) {
    if (running()) return;
    m_settings.multipleTraces = on;
    settingsChanged();
}

void AnalyzerController::setAllowAveraging(bool on) {
    m_settings.allowAveraging = on;
    emit changed();
    if (on) m_prompts.titledInformation(kAverageTitle, kAverageText);
}

void AnalyzerController::setPhasePlot(bool on) {
    if (running()) return;
    m_settings.phasePlot = on;
    // The phase marker needs the phase plot (see setMarkerMode), so it is switched off with it.
    if (!on && m_plot.markerMode() == MarkerMode::Phase) m_plot.setMarkerMode(MarkerMode::Off, axes());
    settingsChanged();
}

void AnalyzerController::setAudioRange(bool on) {
    if (running()) return;
    tarvik::setAudioRange(m_settings, on);
    settingsChanged();
}

void AnalyzerController::setMarkerMode(MarkerMode mode) {
    if (!markersAvailable()) return;
    if (mode == MarkerMode::Phase && !m_settings.phasePlot) return;
    m_plot.setMarkerMode(mode, axes());
    emit plotChanged();
    emit changed();
}

void AnalyzerController::setColors(const PlotColors& colors) {
    if (running()) return;
    m_plot.colors = colors;
    draw();
}

// ---- buttons ----

void AnalyzerController::SpeedButton1Click() {
    m_sweep->start(m_settings, m_plot.geometry());
    emit changed();
}

void AnalyzerController::SpeedButton2Click() {
    m_sweep->stop();
    emit changed();
}

void AnalyzerController::setPaused(bool down) {
    m_sweep->setPaused(down);
}

void AnalyzerController::clearAll() {
    if (running()) return;
    m_results.clear();
    draw();
    emit changed();
}

void AnalyzerController::clearLast() {
    if (running()) return;
    tarvik::clearLast(m_results);
    draw();
    emit changed();
}

void AnalyzerController::sweepStarted(bool millivolts) {
    // The plot: with multiple traces the stored ones stay, otherwise the list starts afresh.
    int traces = 0;
    if (m_settings.multipleTraces) {
        // Each stored trace begins with a header line, so counting them gives the number of stored
        // traces, which picks the next trace's colour.
        for (const QString& line : m_results) traces += isHeaderLine(line);
    } else {
        m_results.clear();
    }
    // These stay fixed for the whole sweep and are read by axes().
    m_traceStop = m_settings.stopHertz();
    m_traceSpan = double(m_settings.span);
    draw(); // the borders are saved with the labels
    // Colours cycle through the table: the trace after k stored ones takes colour k %
    // kTraceColours, so the first trace takes colour 0.
    m_pen = m_settings.multipleTraces ? m_plot.colors.traces[static_cast<std::size_t>(traces % kTraceColours)]
                                      : m_plot.colors.trace;
    // The header line is appended after the draw; it marks this trace for later counting and goes
    // into the saved data.
    m_results << headerLine(millivolts);
    emit changed();
}

void AnalyzerController::pointMeasured(const SweepPoint& p) {
    // Only the new point is drawn on the image, without a full redraw.
    m_plot.drawPoint(p, m_pen);
    m_results << p.line;
    emit plotChanged();
    emit changed();
}

void AnalyzerController::sweepFinished() {
    // Puts back the borders saved at the start before the full redraw.
    m_plot.restoreBorders();
    draw();
    emit changed();
}

// ---- files ----

QString AnalyzerController::dataText() const {
    return m_results.join(QStringLiteral("\r\n"));
}

bool AnalyzerController::saveData(const QString& path) {
    // On a failed write the caption is left unchanged and the reason is shown.
    const FileWriteResult result = writeFileSafely(path, dataFileBytes(m_results, m_annotation));
    if (!result) {
        m_prompts.fileError(fileWriteFailedMessage(path, result.reason));
        return false;
    }
    setCaption(QFileInfo(path).fileName());
    return true;
}

bool AnalyzerController::openData(const QString& path) {
    if (running()) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_prompts.fileError(readFailedMessage(path, file.errorString()));
        return false;
    }
    // Reads at most one byte past kMaxDataFileBytes, so an oversized file arrives longer than the
    // limit instead of being cut to exactly it.
    const QByteArray bytes = file.read(kMaxDataFileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        m_prompts.fileError(readFailedMessage(path, file.errorString()));
        return false;
    }
    DataFileError error;
    const std::optional<DataFile> data = readDataFile(bytes, m_plot.image().size(), &error);
    if (!data) {
        const QString where = error.line > 0 ? QStringLiteral("line %1: ").arg(error.line) : QString();
        m_prompts.fileError(readFailedMessage(path, where + error.reason));
        return false;
    }
    m_results = data->list;
    // A file without an annotation hides the current annotation while keeping its text and
    // position.
    if (data->annotation) {
        m_annotation = *data->annotation;
        emit annotationLoaded();
    } else {
        m_annotation.shown = false;
    }
    // The caption is set directly rather than through setCaption, so changed is emitted once,
    // after the draw.
    m_caption = kTitle + QStringLiteral(" - ") + QFileInfo(path).fileName();
    draw();
    emit changed();
    return true;
}

bool AnalyzerController::saveImage(const QString& path) {
    QString error;
    if (!images::save(m_plot.image(), path, &error)) {
        m_prompts.fileError(error);
        return false;
    }
    setCaption(QFileInfo(path).fileName());
    return true;
}

bool AnalyzerController::openImage(const QString& path) {
    if (running()) return false;
    QString error;
    const std::optional<QImage> picture = images::open(path, &error);
    if (!picture) {
        m_prompts.fileError(error);
        return false;
    }
    showPicture(*picture, QFileInfo(path).fileName());
    return true;
}

void AnalyzerController::showPicture(const QImage& picture, const QString& name) {
    // A null picture or a running sweep leaves everything as it was; an empty name keeps the
    // caption.
    if (running() || picture.isNull()) return;
    m_plot.showPicture(picture);
    if (!name.isEmpty()) m_caption = kTitle + QStringLiteral(" - ") + name;
    emit plotChanged();
    emit changed();
}

// ---- mouse ----

void AnalyzerController::mouseDown(QPoint p) {
    if (!markersAvailable()) return;
    m_plot.press(p, axes());
    emit plotChanged();
}

void AnalyzerController::mouseMove(QPoint p) {
    if (!markersAvailable()) return;
    m_plot.move(p, axes());
    emit plotChanged();
}

void AnalyzerController::mouseUp() {
    // Release is not gated by markersAvailable, so a drag started earlier always ends.
    m_plot.release();
}

bool AnalyzerController::rightClick(QPoint p, bool annotationWindowOpen) {
    // A shown annotation is moved only while its window is open; false reports that nothing
    // changed.
    if (m_annotation.shown && !annotationWindowOpen) return false;
    m_annotation.x = p.x();
    m_annotation.y = p.y();
    if (m_annotation.shown && !running()) draw();
    return true;
}

// ---- annotation ----

void AnalyzerController::setAnnotationText(const QStringList& lines) {
    m_annotation.lines = lines;
    // Hidden annotations and a running sweep skip the redraw; the text still shows at the next
    // draw.
    if (m_annotation.shown && !running()) draw();
}

void AnalyzerController::setAnnotationTransparent(bool on) {
    m_annotation.transparent = on;
    if (m_annotation.shown && !running()) draw();
}

void AnalyzerController::showAnnotation(bool shown) {
    m_annotation.shown = shown;
    // Unlike the text setters, this redraws whenever no sweep is running, since hiding also
    // changes the plot.
    if (!running()) draw();
    emit changed();
}

} // namespace tarvik
