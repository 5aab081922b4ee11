/*
 * Builds the analyzer's window and keeps its controls in step with the AnalyzerController.
 * AnalyzerPlotWidget draws the controller's plot image at its own size and repaints on
 * plotChanged. It passes left-button presses, drags and releases to the controller and raises
 * right clicks as a signal. The side panel and the menus turn each user action into one controller
 * call. The controller's changed signal, and a scope change on channel 0, run follow(), which
 * rewrites every control from the controller with signals blocked so that the rewrite never feeds
 * back into the controller.
 */
#include "analyzer/gui/CircuitAnalyzerWindow.h"

#include "analyzer/Levels.h"
#include "analyzer/gui/AnalyzerDialogs.h"
#include "files/Folders.h"
#include "files/Help.h"
#include "files/Images.h"
#include "scope/ScopeController.h"

#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// Text of the "Bode Plot" help dialog, which openAnalyzer shows while the controller's bodeHelp
// flag is set; lines are broken with \r\n inside the text itself.
const QString kBodeHelp = QStringLiteral(
    "To get the ampltude plot:\r\n- Connect the output of the Function Generator to the input of the device "
    "under "
    "test.\r\n- Connect the output of the device under test to CH1 of the Oscilloscope.\r\n\r\nTo get the "
    "phase "
    "plot: \r\n- Connect the output of the Function Generator also to CH2 of the Oscilloscope.  \r\n- From "
    "the "
    "View menu select Phase Plot.\r\n\r\nTo use the option \"Normalize Output by Input\": \r\n- Connect the "
    "output of the Function Generator also to CH2 of the Oscilloscope.  \r\n- From the Options menu select "
    "Normalize Output by Input.\r\n- See Help for more information.");
// Text of the "Phase Plot" help dialog, shown by phasePlotToggled when the phase plot is switched
// on and phaseHelp is set.
const QString kPhaseHelp = QStringLiteral(
    "To get the Phase Plot:\r\nConnect the Function Generator output to both the input of the device under "
    "test "
    "and \r\nto CH2 of the oscilloscope.\r\nConnect the output of the device under test to CH1 of the "
    "oscilloscope.\r\nThe signal level at CH2 must be appropriate. Signal levels too small will result in "
    "noisy "
    "\r\nmeasurements. Signal levels too large will result in clipping and yield incorrect results.");

// Shared by the data open and save prompts, which both pass txt as the default suffix.
const QString kDataFilter = QStringLiteral("Text file (*.txt);;All files (*.*)");
// Lists PNG first, and saveImage passes png as the default suffix; the open filter below is passed
// with no default suffix.
const QString kSaveImageFilter = QStringLiteral("PNG (*.png);;Bitmap file (*.bmp)");
const QString kOpenImageFilter = QStringLiteral("PNG (*.png);;Bitmap (*.bmp)");

// Maps a vertical-scale button id to its scale: id 0 is Volts, 1 is 10 dB, 2 is 5 dB and 3 is 1
// dB, in the same order as the captions set in buildPanel. follow() compares against the same
// table to check the matching button.
constexpr VerticalScale kVerticalScales[] = {VerticalScale::Volts, VerticalScale::Db10, VerticalScale::Db5,
                                             VerticalScale::Db1};

// Sets a check state with the control's signals blocked, so follow() can mirror the controller
// without toggled firing and calling back into it; the blocker lifts at the end of the function.
template <class T> void setQuietly(T* control, bool checked) {
    const QSignalBlocker block(control);
    control->setChecked(checked);
}

} // namespace

// ---- the plot ----

AnalyzerPlotWidget::AnalyzerPlotWidget(AnalyzerController& analyzer, QWidget* parent)
    : QWidget(parent), m_analyzer(analyzer) {
    setObjectName(QStringLiteral("plot"));
    // Fixed at the size the plot image has at construction, so the image is drawn 1:1 with no
    // scaling or layout resizing.
    setFixedSize(sizeHint());
    // The background is not erased first, because paintEvent covers the whole widget with an image
    // of the same size.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Each plotChanged schedules a repaint; qOverload picks the no-argument update() among its
    // overloads.
    connect(&m_analyzer, &AnalyzerController::plotChanged, this, qOverload<>(&QWidget::update));
}

QSize AnalyzerPlotWidget::sizeHint() const {
    return m_analyzer.plot().image().size();
}

// Draws the whole image at the top-left corner and ignores the event's rectangle.
void AnalyzerPlotWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, m_analyzer.plot().image());
}

// A left press starts a marker action in the controller at the widget point, and a right press
// goes to the window as rightClicked; other buttons do nothing.
void AnalyzerPlotWidget::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        m_analyzer.mouseDown(p);
    else if (event->button() == Qt::RightButton)
        emit rightClicked(p);
}

void AnalyzerPlotWidget::mouseMoveEvent(QMouseEvent* event) {
    // buttons() holds the buttons pressed during the move, while button() is empty for move
    // events; moves without the left button held are ignored.
    if (event->buttons() & Qt::LeftButton) m_analyzer.mouseMove(event->position().toPoint());
}

void AnalyzerPlotWidget::mouseReleaseEvent(QMouseEvent* event) {
    // Only a left release ends the drag, so releasing after a right click sends nothing.
    if (event->button() == Qt::LeftButton) m_analyzer.mouseUp();
}

// ---- the window ----

CircuitAnalyzerWindow::CircuitAnalyzerWindow(AnalyzerController& analyzer, ScopeController& scope,
                                             Prompts& prompts, QWidget* parent)
    : QMainWindow(parent, Qt::Window), m_analyzer(analyzer), m_scope(scope), m_prompts(prompts) {
    setObjectName(QStringLiteral("circuitAnalyzerWindow"));
    // central holds two columns: the plot with its status line below on the left, and the settings
    // panel on the right.
    auto* central = new QWidget(this);
    auto* columns = new QHBoxLayout(central);
    auto* left = new QVBoxLayout;
    m_plot = new AnalyzerPlotWidget(analyzer, central);
    left->addWidget(m_plot);
    m_status = new QLabel(central);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setFrameShape(QFrame::Panel);
    m_status->setFrameShadow(QFrame::Sunken);
    m_status->setMinimumHeight(22);
    left->addWidget(m_status);
    // The stretch keeps the plot and the status line at the top when the panel column is taller.
    left->addStretch(1);
    columns->addLayout(left);
    // buildPanel fills the radio-button arrays and buttons that follow() reads at the end of the
    // constructor.
    columns->addWidget(buildPanel());
    setCentralWidget(central);

    // The dialogs are made once and reused; each menu action loads them from the controller before
    // showing them.
    m_stepDialog = new ChoiceDialog(QStringLiteral("Frequency Step"), this);
    m_waitDialog = new ChoiceDialog(QStringLiteral("Wait Time"), this);
    m_colorDialog = new ColorDialog(prompts, this);
    m_traceColors = new TraceColorsDialog(prompts, this);
    m_bodeHelp = new HelpDialog(QStringLiteral("Bode Plot"), kBodeHelp, this);
    m_phaseHelp = new HelpDialog(QStringLiteral("Phase Plot"), kPhaseHelp, this);
    m_addText = new AnalyzerAddTextWindow(analyzer, this);
    // Only an accepted dialog changes the controller; a cancelled one leaves the step or wait as
    // it was.
    connect(m_stepDialog, &QDialog::accepted, this, [this] { m_analyzer.setStep(m_stepDialog->choice()); });
    connect(m_waitDialog, &QDialog::accepted, this, [this] { m_analyzer.setWait(m_waitDialog->choice()); });
    // Both colour dialogs write back through the same setColors, and each is loaded with the
    // controller's colors just before it is shown.
    connect(m_colorDialog, &QDialog::accepted, this,
            [this] { m_analyzer.setColors(m_colorDialog->colors()); });
    connect(m_traceColors, &QDialog::accepted, this,
            [this] { m_analyzer.setColors(m_traceColors->colors()); });
    // finished fires on accept and reject alike, so however the help is closed, its check box
    // decides whether it shows next time.
    connect(m_bodeHelp, &QDialog::finished, this, [this] {
        m_analyzer.bodeHelp = !m_bodeHelp->doNotShowAgain();
        emit helpShownChanged();
    });
    connect(m_phaseHelp, &QDialog::finished, this, [this] {
        m_analyzer.phaseHelp = !m_phaseHelp->doNotShowAgain();
        emit helpShownChanged();
    });
    // A right click opens "Add Text"; the point becomes the text's place unless the text is on
    // the plot and its window closed.
    connect(m_plot, &AnalyzerPlotWidget::rightClicked, this, [this](QPoint p) {
        // isVisible is read before show(), so the controller learns whether Add Text was already
        // open when the click came.
        m_analyzer.rightClick(p, m_addText->isVisible());
        m_addText->show();
        m_addText->raise();
    });
    // The menus must exist before the first follow(), which sets the menu actions' checks and
    // enabled state.
    buildMenus();
    connect(&m_analyzer, &AnalyzerController::changed, this, &CircuitAnalyzerWindow::follow);
    connect(&m_analyzer, &AnalyzerController::statusChanged, m_status, &QLabel::setText);
    connect(&m_scope, &ScopeController::channelChanged, this, [this](int channel) {
        // Scope channel changes run follow() only for channel 0; other channels are ignored.
        if (channel == 0) follow();
    });
    // The first follow() brings every control to the controller's current settings.
    follow();
}

CircuitAnalyzerWindow::~CircuitAnalyzerWindow() = default;

QWidget* CircuitAnalyzerWindow::buildPanel() {
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    // Builds a titled box of count radio buttons in a two-column grid: button i goes to row i/2
    // and column i%2, so 6 buttons fill 3 rows. The group id is i, the index that the connected
    // controller slot receives. Buttons are stored in the given array, and object names are the
    // name plus the index, e.g. stop0.
    auto radios = [this](const QString& title, int count, QButtonGroup*& group, auto& buttons,
                         const char* name) {
        auto* box = new QGroupBox(title, this);
        auto* grid = new QGridLayout(box);
        // The group is parented to the box and is exclusive by default, so only one button per box
        // stays checked.
        group = new QButtonGroup(box);
        for (int i = 0; i < count; ++i) {
            auto* r = new QRadioButton(box);
            r->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(name)).arg(i));
            group->addButton(r, i);
            grid->addWidget(r, i / 2, i % 2);
            buttons[static_cast<std::size_t>(i)] = r;
        }
        return box;
    };
    // The stop buttons are created without text; follow() sets their captions, which depend on the
    // audio range.
    layout->addWidget(radios(QStringLiteral("Frequency Range"), kStopButtons, m_stopGroup, m_stop, "stop"));
    // The start buttons' captions and visibility are also left to follow(), which takes them from
    // startButtons().
    layout->addWidget(
        radios(QStringLiteral("Frequency Start"), kStartButtons, m_startGroup, m_start, "start"));
    // idClicked fires only on a user click and not on setChecked, so follow()'s updates never call
    // selectStop or selectStart.
    connect(m_stopGroup, &QButtonGroup::idClicked, &m_analyzer, &AnalyzerController::selectStop);
    connect(m_startGroup, &QButtonGroup::idClicked, &m_analyzer, &AnalyzerController::selectStart);

    auto check = [this, layout](const QString& caption, const char* name) {
        auto* c = new QCheckBox(caption, this);
        c->setObjectName(QString::fromLatin1(name));
        layout->addWidget(c);
        return c;
    };
    m_logScale = check(QStringLiteral("Log. Freq. Scale"), "logScale");
    m_logSteps = check(QStringLiteral("Log. Freq. Steps"), "logSteps");
    // This caption is a placeholder; follow() replaces it with the caption for the current
    // octaveIndex.
    m_octave = check(octaveCheckCaption(0), "octaveSteps");
    m_fromDc = check(QStringLiteral("Start from DC"), "startFromDc");
    // toggled fires on programmatic changes too, which is why follow() sets these boxes through
    // setQuietly.
    connect(m_logScale, &QCheckBox::toggled, &m_analyzer, &AnalyzerController::setLogScale);
    connect(m_logSteps, &QCheckBox::toggled, &m_analyzer, &AnalyzerController::setLogSteps);
    connect(m_octave, &QCheckBox::toggled, &m_analyzer, &AnalyzerController::setOctaveSteps);
    connect(m_fromDc, &QCheckBox::toggled, &m_analyzer, &AnalyzerController::setStartFromDc);

    // The vertical box has no title, and its captions are set right after in the order of
    // kVerticalScales.
    QGroupBox* vertical = radios(QString(), 4, m_verticalGroup, m_vertical, "vertical");
    const char* scales[] = {"Volts", "10dB/div", "5dB/div", "1dB/div"};
    for (int i = 0; i < 4; ++i)
        m_vertical[static_cast<std::size_t>(i)]->setText(QString::fromLatin1(scales[i]));
    layout->addWidget(vertical);
    connect(m_verticalGroup, &QButtonGroup::idClicked, this,
            [this](int i) { m_analyzer.setVerticalScale(kVerticalScales[i]); });

    layout->addWidget(radios(QStringLiteral("V Range"), kVoltageRanges, m_rangeGroup, m_ranges, "range"));
    // Range captions come from voltageRange(i).button, and the clicked id goes straight to
    // selectVoltageRange.
    for (int i = 0; i < kVoltageRanges; ++i)
        m_ranges[static_cast<std::size_t>(i)]->setText(QString::fromLatin1(voltageRange(i).button));
    connect(m_rangeGroup, &QButtonGroup::idClicked, &m_analyzer, &AnalyzerController::selectVoltageRange);

    auto button = [this](const QString& caption, const char* name, bool checkable) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setCheckable(checkable);
        return b;
    };
    // Start, Stop and Pause are checkable so that their pressed look can show the sweep state; the
    // two clear buttons are plain.
    m_startButton = button(QStringLiteral("Start"), "startButton", true);
    m_stopButton = button(QStringLiteral("Stop"), "stopButton", true);
    m_pause = button(QStringLiteral("Pause"), "pauseButton", true);
    m_clearAll = button(QStringLiteral("Clear All"), "clearAllButton", false);
    m_clearLast = button(QStringLiteral("Clear Last"), "clearLastButton", false);
    auto* row = new QHBoxLayout;
    for (QPushButton* b : {m_startButton, m_stopButton, m_pause}) row->addWidget(b);
    layout->addLayout(row);
    auto* clearRow = new QHBoxLayout;
    for (QPushButton* b : {m_clearAll, m_clearLast}) clearRow->addWidget(b);
    layout->addLayout(clearRow);
    layout->addStretch(1);
    // Start and Stop show the sweep's state, whatever a click on them toggled.
    connect(m_startButton, &QPushButton::clicked, this, [this] {
        m_analyzer.SpeedButton1Click();
        follow();
    });
    connect(m_stopButton, &QPushButton::clicked, this, [this] {
        m_analyzer.SpeedButton2Click();
        follow();
    });
    // Pause uses toggled, so its check state itself carries the paused flag; follow() sets it
    // quietly from sweep().paused() so the update does not loop back.
    connect(m_pause, &QPushButton::toggled, &m_analyzer, &AnalyzerController::setPaused);
    connect(m_clearAll, &QPushButton::clicked, &m_analyzer, &AnalyzerController::clearAll);
    connect(m_clearLast, &QPushButton::clicked, &m_analyzer, &AnalyzerController::clearLast);
    return panel;
}

void CircuitAnalyzerWindow::buildMenus() {
    // Adds a plain menu action and connects triggered to the callable. With idleOnly set, the
    // action is listed in m_idleOnly so that follow() disables it while a sweep runs.
    auto item = [this](QMenu* menu, const QString& caption, const char* name, auto&& action, bool idleOnly) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, action);
        if (idleOnly) m_idleOnly << a;
        return a;
    };
    // Same as item, but the action is checkable and wired to toggled, so the callable receives the
    // new check state.
    auto toggle = [this](QMenu* menu, const QString& caption, const char* name, auto&& action,
                         bool idleOnly) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(true);
        connect(a, &QAction::toggled, this, action);
        if (idleOnly) m_idleOnly << a;
        return a;
    };
    // Every File action except Exit is idle-only, so opening and saving are unavailable during a
    // sweep.
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    item(
        file, QStringLiteral("&Open Image..."), "openImageAction", [this] { openImage(); }, true);
    item(
        file, QStringLiteral("Open &Data..."), "openDataAction", [this] { openData(); }, true);
    item(
        file, QStringLiteral("&Save Image..."), "saveImageAction", [this] { saveImage(); }, true);
    item(
        file, QStringLiteral("Save &Data..."), "saveDataAction", [this] { saveData(); }, true);
    file->addSeparator();
    item(
        file, QStringLiteral("E&xit"), "exitAction", [this] { close(); }, false);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    // Copying the image or the data stays enabled during a sweep; pasting an image does not.
    item(
        edit, QStringLiteral("&Copy Image"), "copyImageAction",
        [this] { images::copyToClipboard(m_analyzer.plot().image()); }, false);
    item(
        edit, QStringLiteral("&Paste Image"), "pasteImageAction",
        [this] { m_analyzer.showPicture(images::clipboardImage(), QString()); }, true);
    item(
        edit, QStringLiteral("Copy &Data"), "copyDataAction",
        [this] { QApplication::clipboard()->setText(m_analyzer.dataText()); }, false);

    QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
    // Automatic voltage and multiple traces are idle-only, while normalize and averaging can be
    // changed during a sweep.
    m_autoVoltage = toggle(
        options, QStringLiteral("&Automatic Voltage Scale"), "autoVoltageAction",
        [this](bool on) { m_analyzer.setAutoVoltage(on); }, true);
    m_normalize = toggle(
        options, QStringLiteral("&Normalize Output by Input"), "normalizeAction",
        [this](bool on) { m_analyzer.setNormalize(on); }, false);
    m_multiple = toggle(
        options, QStringLiteral("&Show Multiple Traces"), "multipleTracesAction",
        [this](bool on) { m_analyzer.setMultipleTraces(on); }, true);
    m_averaging = toggle(
        options, QStringLiteral("Allow Averaging"), "allowAveragingAction",
        [this](bool on) { m_analyzer.setAllowAveraging(on); }, false);
    options->addSeparator();
    // The step and wait dialogs can be opened during a sweep; the two colour dialogs cannot.
    item(
        options, QStringLiteral("&Frequency Step Size..."), "stepAction", [this] { chooseStep(); }, false);
    item(
        options, QStringLiteral("&Wait Time..."), "waitAction", [this] { chooseWait(); }, false);
    item(
        options, QStringLiteral("&Colors..."), "colorsAction",
        [this] {
            // The dialog is reloaded from the controller on every opening, so an edit that was
            // cancelled earlier does not carry over.
            m_colorDialog->setColors(m_analyzer.colors());
            m_prompts.showModal(*m_colorDialog);
        },
        true);
    item(
        options, QStringLiteral("Colors of &Multiple Traces..."), "traceColorsAction",
        [this] {
            m_traceColors->setColors(m_analyzer.colors());
            m_prompts.showModal(*m_traceColors);
        },
        true);

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    auto* markers = new QActionGroup(view);
    // At most one marker action can be checked, but unchecking the current one leaves none
    // checked, which matches MarkerMode::Off.
    markers->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    // Captures toggle, view and markers by reference; it is called only within buildMenus, while
    // they exist.
    auto marker = [&](const QString& caption, const char* name, MarkerMode mode) {
        QAction* a = toggle(
            view, caption, name,
            [this, mode](bool on) {
                // Checking sets the mode. Unchecking turns markers off only if this action's mode
                // is still the current one, so switching from one marker to another ends on the
                // new mode whichever of the two toggled signals arrives first.
                if (on)
                    m_analyzer.setMarkerMode(mode);
                else if (m_analyzer.plot().markerMode() == mode)
                    m_analyzer.setMarkerMode(MarkerMode::Off);
            },
            true);
        markers->addAction(a);
        return a;
    };
    // m_markers holds Level, Difference and Phase in that order, which is the order follow()
    // compares against.
    m_markers[0] = marker(QStringLiteral("&Markers  f && V"), "markersLevelAction", MarkerMode::Level);
    m_markers[1] =
        marker(QStringLiteral("M&arkers  f && dV"), "markersDifferenceAction", MarkerMode::Difference);
    view->addSeparator();
    // Goes through phasePlotToggled, which may also show the phase help.
    m_phasePlot = toggle(
        view, QStringLiteral("&Phase Plot"), "phasePlotAction", [this](bool on) { phasePlotToggled(on); },
        true);
    // The phase marker sits after Phase Plot, and follow() enables it only while the phase plot is
    // on.
    m_markers[2] = marker(QStringLiteral("Ma&rkers  f && ph"), "markersPhaseAction", MarkerMode::Phase);
    view->addSeparator();
    m_audio = toggle(
        view, QStringLiteral("Audio Range 30kHz"), "audioRangeAction",
        [this](bool on) { m_analyzer.setAudioRange(on); }, true);

    // Help is an action placed directly on the menu bar, with no menu under it.
    QAction* helpItem = menuBar()->addAction(QStringLiteral("&Help"));
    helpItem->setObjectName(QStringLiteral("helpAction"));
    connect(helpItem, &QAction::triggered, this, &CircuitAnalyzerWindow::help);
}

// Rewrites captions, checks, visibility and enabled state of every control from the controller;
// every check goes through setQuietly.
void CircuitAnalyzerWindow::follow() {
    const AnalyzerController& a = m_analyzer;
    const SweepSettings& s = a.settings();
    const bool running = a.running();
    setWindowTitle(a.caption());
    m_status->setText(a.status());
    // Start captions and visibility depend on the chosen stop button and on the audio range.
    const auto starts = startButtons(s.stopButton, s.audioRange);
    // One loop serves both rows, updating stop button i and start button i together; all of them
    // are disabled while running.
    for (int i = 0; i < kStopButtons; ++i) {
        QRadioButton* r = m_stop[static_cast<std::size_t>(i)];
        r->setText(stopCaption(i, s.audioRange));
        setQuietly(r, i == s.stopButton);
        r->setEnabled(!running);
        QRadioButton* b = m_start[static_cast<std::size_t>(i)];
        b->setText(starts[static_cast<std::size_t>(i)].caption);
        b->setVisible(starts[static_cast<std::size_t>(i)].visible);
        // startButtonIndex(s) picks the one start button to check, and all the others are
        // unchecked.
        setQuietly(b, i == startButtonIndex(s));
        b->setEnabled(!running);
    }
    setQuietly(m_logScale, s.logScale);
    setQuietly(m_logSteps, s.logSteps);
    setQuietly(m_octave, s.octaveSteps);
    m_octave->setText(octaveCheckCaption(s.octaveIndex));
    setQuietly(m_fromDc, s.startFromDc);
    // Start from DC is disabled while running, and also whenever the log frequency scale is on.
    m_fromDc->setEnabled(!running && !s.logScale);
    for (int i = 0; i < 4; ++i) {
        setQuietly(m_vertical[static_cast<std::size_t>(i)], kVerticalScales[i] == s.vertical);
        // The vertical buttons are locked only when a sweep runs with automatic voltage on;
        // otherwise they stay usable, even during a sweep.
        m_vertical[static_cast<std::size_t>(i)]->setEnabled(!(running && s.autoVoltage));
    }
    for (int i = 0; i < kVoltageRanges; ++i)
        setQuietly(m_ranges[static_cast<std::size_t>(i)], i == a.voltageRangeIndex());
    // Start is checked while running and Stop while not, so exactly one of the two shows pressed.
    setQuietly(m_startButton, running);
    setQuietly(m_stopButton, !running);
    setQuietly(m_pause, m_analyzer.sweep().paused());
    // Both clear buttons show or hide together.
    m_clearAll->setVisible(a.clearButtonsShown());
    m_clearLast->setVisible(a.clearButtonsShown());

    // Every idle-only menu action is disabled while a sweep runs and enabled when it stops.
    for (QAction* item : m_idleOnly) item->setEnabled(!running);
    setQuietly(m_autoVoltage, s.autoVoltage);
    setQuietly(m_normalize, s.normalize);
    setQuietly(m_multiple, s.multipleTraces);
    setQuietly(m_averaging, s.allowAveraging);
    setQuietly(m_phasePlot, s.phasePlot);
    setQuietly(m_audio, s.audioRange);
    const MarkerMode mode = a.plot().markerMode();
    const MarkerMode modes[] = {MarkerMode::Level, MarkerMode::Difference, MarkerMode::Phase};
    for (int i = 0; i < 3; ++i) {
        setQuietly(m_markers[static_cast<std::size_t>(i)], mode == modes[i]);
        // Markers need markersAvailable(), and the phase marker (i == 2) also needs the phase
        // plot. For example, with markers available and the phase plot off, items 0 and 1 are
        // enabled and item 2 is not.
        m_markers[static_cast<std::size_t>(i)]->setEnabled(a.markersAvailable() && (i < 2 || s.phasePlot));
    }
}

void CircuitAnalyzerWindow::phasePlotToggled(bool on) {
    m_analyzer.setPhasePlot(on);
    // The help appears only when the phase plot is switched on while phaseHelp is set. The first
    // check box found in the dialog is cleared first, so each showing starts unchecked.
    if (on && m_analyzer.phaseHelp) {
        m_phaseHelp->findChild<QCheckBox*>()->setChecked(false);
        m_prompts.showModal(*m_phaseHelp);
    }
}

void CircuitAnalyzerWindow::chooseStep() {
    QStringList choices;
    const SweepSettings& s = m_analyzer.settings();
    // With octave steps on, the list holds kOctaveChoices octave captions and starts at
    // octaveIndex; otherwise it holds kStepChoices step captions and starts at stepIndex. Either
    // way the accepted choice goes to setStep.
    const int count = s.octaveSteps ? kOctaveChoices : kStepChoices;
    for (int i = 0; i < count; ++i) choices << (s.octaveSteps ? octaveCaption(i) : stepCaption(i));
    m_stepDialog->setChoices(choices, s.octaveSteps ? s.octaveIndex : s.stepIndex);
    m_prompts.showModal(*m_stepDialog);
}

void CircuitAnalyzerWindow::chooseWait() {
    QStringList choices;
    for (int i = 0; i < kWaitChoices; ++i) choices << waitCaption(i);
    // Lists kWaitChoices captions, with the current waitIndex preselected.
    m_waitDialog->setChoices(choices, m_analyzer.settings().waitIndex);
    m_prompts.showModal(*m_waitDialog);
}

void CircuitAnalyzerWindow::openData() {
    const QString path = m_prompts.openFileName(
        {QStringLiteral("Open Data"), folders::documentsFolder(), kDataFilter, QStringLiteral("txt"), {}});
    // An empty path means the prompt was cancelled, and nothing is opened.
    if (!path.isEmpty()) m_analyzer.openData(path);
}

void CircuitAnalyzerWindow::saveData() {
    const QString path = m_prompts.saveFileName(
        {QStringLiteral("Save Data"), folders::documentsFolder(), kDataFilter, QStringLiteral("txt"), {}});
    // An empty path means the prompt was cancelled, and nothing is written.
    if (!path.isEmpty()) m_analyzer.saveData(path);
}

void CircuitAnalyzerWindow::openImage() {
    const QString path = m_prompts.openFileName(
        {QStringLiteral("Open Image"), folders::documentsFolder(), kOpenImageFilter, {}, {}});
    if (!path.isEmpty()) m_analyzer.openImage(path);
}

void CircuitAnalyzerWindow::saveImage() {
    const QString path = m_prompts.saveFileName({QStringLiteral("Save Image"),
                                                 folders::documentsFolder(),
                                                 kSaveImageFilter,
                                                 QStringLiteral("png"),
                                                 {}});
    if (!path.isEmpty()) m_analyzer.saveImage(path);
}

void CircuitAnalyzerWindow::help() {
    openHelpPage(QStringLiteral("analyzer.html"), m_prompts);
}

void CircuitAnalyzerWindow::openAnalyzer() {
    m_scope.stopAcquisition();
    // Clears only the minimized bit, so a maximized window stays maximized.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    // opened is emitted before Add Text is placed and before the modal help can block.
    emit opened();
    // The annotation window waits at the window's top-right corner.
    m_addText->adjustSize();
    // adjustSize runs first so the width used is the window's fitted width; the move lines Add
    // Text's right edge up with the frame's right edge.
    m_addText->move(frameGeometry().topRight() - QPoint(m_addText->frameGeometry().width(), 0));
    if (m_analyzer.bodeHelp) {
        // Like the phase help, the dialog's first check box is cleared before each showing.
        m_bodeHelp->findChild<QCheckBox*>()->setChecked(false);
        m_prompts.showModal(*m_bodeHelp);
    }
}

void CircuitAnalyzerWindow::closeEvent(QCloseEvent* event) {
    m_analyzer.SpeedButton2Click(); // closing the window stops the sweep
    // Add Text is hidden together with the analyzer, and the close is always accepted.
    m_addText->hide();
    event->accept();
}

} // namespace tarvik
