/*
 * Builds the main window and wires it to ScopeController and ScopeScreen: the screen and
 * horizontal slider on the left, the mode buttons and front panel on the right, the status line
 * and the menus. The constructor has AppController read the configuration before anything takes
 * values from it. The attach* methods later add optional parts into the menus and layouts the
 * constructor created, so they depend on members such as m_fileMenu, m_optionsMenu and
 * m_rightColumn; attachFiles uses the history bar only if attachHistory ran before it. Check items
 * track model signals through follow(), which sets them with their signals blocked. Closing runs
 * through closeEvent, which asks before handing over to the controller and then quits the
 * application.
 */
#include "app/gui/MainWindow.h"

#include "analysis/Autoset.h"
#include "analysis/MathChannels.h"
#include "analysis/SpectrumAnalyzer.h"
#include "analysis/gui/AutosetButtons.h"
#include "analysis/gui/MathMenu.h"
#include "analyzer/gui/CircuitAnalyzerWindow.h"
#include "app/AppController.h"
#include "app/WebAddresses.h"
#include "app/gui/Dialogs.h"
#include "app/gui/QtPrompts.h"
#include "display/ScopeScreen.h"
#include "display/gui/HistoryBar.h"
#include "display/gui/PersistenceControls.h"
#include "display/gui/ScreenWidget.h"
#include "display/gui/StatusPanel.h"
#include "files/Help.h"
#include "files/gui/PrintPreview.h"
#include "files/gui/ScopeFileMenus.h"
#include "files/gui/WindowPlace.h"
#include "generator/WaveSequence.h"
#include "generator/gui/GeneratorMenus.h"
#include "generator/gui/GeneratorPanel.h"
#include "generator/gui/GeneratorTools.h"
#include "generator/gui/GeneratorWindow.h"
#include "generator/gui/MoreWaveformsDialog.h"
#include "generator/gui/WaveEditorWindow.h"
#include "scope/Calibrator.h"
#include "scope/ScopeController.h"
#include "scope/gui/FrontPanel.h"
#include "ui/gui/BigScreenWindow.h"
#include "ui/gui/ScreenColorsDialog.h"
#include "ui/gui/Skins.h"

#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSlider>
#include <QUrl>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// A check item shows `checked()` whenever `signal` says its state may have changed (a recall,
// the remote control), without running its own action again.
template <class Sender, class Signal, class Checked>
void follow(QAction* item, const Sender* sender, Signal signal, Checked checked) {
    // The lambda ignores the signal's arguments. The QSignalBlocker keeps toggled from firing
    // while the item is set, so the model is not written back to. Using item as the context object
    // ends the connection when the item is destroyed.
    QObject::connect(sender, signal, item, [item, checked](auto&&...) {
        const QSignalBlocker block(item);
        item->setChecked(checked());
    });
}

} // namespace

MainWindow::MainWindow(AppController& controller, ScopeController& scope, ScopeScreen& screen,
                       QtPrompts& prompts, QWidget* parent)
    : QMainWindow(parent), m_controller(controller), m_scope(scope), m_screen(screen), m_prompts(prompts) {
    setWindowTitle(QStringLiteral("Tarvik"));
    m_prompts.setParent(this);
    // Creating the window reads the configuration file.
    m_controller.readConfiguration();

    auto* central = new QWidget(this);
    auto* columns = new QHBoxLayout(central);
    auto* left = new QVBoxLayout;
    auto* screenFrame = new QFrame(central);
    m_screenFrame = screenFrame;
    screenFrame->setFrameShape(QFrame::StyledPanel);
    screenFrame->setFrameShadow(QFrame::Sunken);
    auto* screenLayout = new QVBoxLayout(screenFrame);
    screenLayout->setContentsMargins(2, 2, 2, 2);
    m_screenWidget = new ScreenWidget(m_screen, screenFrame);
    screenLayout->addWidget(m_screenWidget);
    left->addWidget(screenFrame);
    m_horizontal = new QSlider(Qt::Horizontal, central);
    m_horizontal->setObjectName(QStringLiteral("horizontalPosition"));
    m_horizontal->setToolTip(QStringLiteral("Horizontal position"));
    // S/L switches linear interpolation. It starts disabled; syncHorizontalPosition enables it
    // only when the timebase's interpolationMode is non-zero. NoFocus keeps the keyboard focus
    // elsewhere when it is clicked.
    m_interpolation = new QPushButton(QStringLiteral("S/L"), central);
    m_interpolation->setCheckable(true);
    m_interpolation->setFocusPolicy(Qt::NoFocus);
    m_interpolation->setMaximumWidth(40);
    m_interpolation->setEnabled(false);
    connect(m_interpolation, &QPushButton::toggled, &m_scope, &ScopeController::setLinearInterpolation);
    auto* horizontalRow = new QHBoxLayout;
    m_horizontalRow = horizontalRow;
    horizontalRow->addWidget(m_horizontal, 1);
    horizontalRow->addWidget(m_interpolation);
    left->addLayout(horizontalRow);
    m_status = new QLabel(central);
    m_status->setObjectName(QStringLiteral("statusLabel"));
    m_status->setFrameShape(QFrame::Panel);
    m_status->setFrameShadow(QFrame::Sunken);
    m_status->setMinimumHeight(22);
    left->addWidget(m_status);
    auto* frontPanel = new FrontPanel(m_scope, central);
    m_frontPanel = frontPanel;
    left->addWidget(frontPanel->triggerPanel());
    left->addStretch(1);
    columns->addLayout(left);
    auto* right = new QVBoxLayout;
    m_rightColumn = right;
    right->addWidget(buildModeButtons());
    right->addWidget(frontPanel);
    right->addStretch(1);
    columns->addLayout(right);
    setCentralWidget(central);

    // The status text is whatever the controller sends. Its colour is recomputed on trigger
    // changes and on screen option changes, because either can change the trigger source's colour.
    connect(&m_scope, &ScopeController::statusChanged, m_status, &QLabel::setText);
    connect(&m_scope, &ScopeController::triggerChanged, this, &MainWindow::syncStatusColour);
    connect(&m_screen, &ScopeScreen::optionsChanged, this, &MainWindow::syncStatusColour); // new colours
    connect(&m_scope, &ScopeController::timebaseChanged, this, &MainWindow::syncHorizontalPosition);
    // The slider writes the position to the controller, while timebaseChanged resets the slider
    // through syncHorizontalPosition with its signals blocked, so the two never feed each other in
    // a loop.
    connect(m_horizontal, &QSlider::valueChanged, &m_scope, &ScopeController::setHorizontalPosition);
    // The caption names the mode, and the data file while its frame is shown.
    connect(&m_scope, &ScopeController::captionChanged, this, &MainWindow::updateCaption);
    // Sets the slider's range and the S/L state once for the starting timebase, before any
    // timebaseChanged arrives.
    syncHorizontalPosition();

    restoreGeometry(m_controller.configuration().windows.main);
    // The About box is built once and kept. Its firmware line is set here and then updated through
    // firmwareCaptionChanged.
    m_about = new AboutDialog(this);
    m_about->setFirmwareCaption(m_controller.firmwareCaption());
    buildMenus();

    connect(&m_controller, &AppController::firmwareCaptionChanged, m_about, &AboutDialog::setFirmwareCaption);
    // quitRequested is queued, so close() runs after the controller's current call has returned
    // rather than inside it. closeRetry calls close() when emitted, which runs closeEvent and
    // FormCloseQuery again.
    connect(&m_controller, &AppController::quitRequested, this, &QWidget::close, Qt::QueuedConnection);
    connect(&m_controller, &AppController::closeRetry, this, &QWidget::close);
}

MainWindow::~MainWindow() = default;

QWidget* MainWindow::buildModeButtons() {
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(4, 4, 4, 4);
    m_modes = new QButtonGroup(this);
    // The order of the table fixes the button indexes: 0 is Oscilloscope and 1 is Spectrum
    // Analyzer. Those two indexes are used here and in attachGenerator and attachCircuitAnalyzer,
    // and the other buttons are found later by object name.
    struct Mode {
        const char* caption;
        const char* name;
        bool visible;
        bool available;
    };
    // The generator and analyzer buttons exist but are not shown in this configuration.
    const Mode modes[] = {{"Oscilloscope", "oscilloscopeButton", true, true},
                          {"Spectrum Analyzer", "spectrumButton", true, true},
                          {"Transient Recorder", "recorderButton", true, false},
                          {"Function Generator", "generatorButton", false, false},
                          {"Circuit Analyzer", "analyzerButton", false, false}};
    for (const Mode& m : modes) {
        auto* button = new QPushButton(QString::fromLatin1(m.caption), panel);
        button->setObjectName(QString::fromLatin1(m.name));
        button->setCheckable(true);
        button->setMinimumWidth(110);
        button->setVisible(m.visible);
        button->setEnabled(m.available);
        m_modes->addButton(button);
        layout->addWidget(button);
    }
    // A QButtonGroup is exclusive by default, so this marks the starting mode and every later
    // setChecked moves the single check.
    m_modes->buttons().first()->setChecked(true);
    // Only the first two buttons get handlers here. The Transient Recorder button is shown but
    // disabled, and the last two start hidden and disabled.
    connect(m_modes->buttons()[0], &QPushButton::clicked, &m_scope, &ScopeController::SpeedButton22Click);
    connect(m_modes->buttons()[1], &QPushButton::clicked, &m_scope, &ScopeController::fft1Click);
    // Whenever the mode changes, the matching button is re-checked and the caption is rebuilt, so
    // a mode switch made elsewhere also shows.
    connect(&m_scope, &ScopeController::modeChanged, this, [this] {
        const bool spectrum = m_scope.state().spectrumOn;
        m_modes->buttons()[spectrum ? 1 : 0]->setChecked(true);
        updateCaption();
    });
    return panel;
}

void MainWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    m_fileMenu = file;
    // "&&" shows as a single "&" in the menu text.
    file->addAction(QStringLiteral("Restore Default Settings && Exit"), this,
                    [this] { m_controller.restoreDefaultsAndExit(); });
    file->addAction(QStringLiteral("E&xit"), this, &QWidget::close);
    QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
    m_optionsMenu = options;
    options->addAction(QStringLiteral("Hardware Setup..."), this, [this] { m_controller.hardwareSetup(); });
    QAction* clear = options->addAction(QStringLiteral("Clear Display on Run/Single Click"));
    clear->setCheckable(true);
    // Clear Display starts from the acquisition state; Noise Reject below gets its check only
    // through triggerChanged.
    clear->setChecked(m_scope.state().acq.clearDisplayOnRun);
    connect(clear, &QAction::toggled, &m_scope, &ScopeController::setClearDisplayOnRun);
    follow(clear, &m_scope, &ScopeController::acquisitionChanged,
           [this] { return m_scope.state().acq.clearDisplayOnRun; });
    QAction* noise = options->addAction(QStringLiteral("Noise Reject"));
    noise->setCheckable(true);
    connect(noise, &QAction::toggled, &m_scope, &ScopeController::setNoiseReject);
    follow(noise, &m_scope, &ScopeController::triggerChanged,
           [this] { return m_scope.state().trigger.noiseReject; });

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    m_viewMenu = view;
    // The initial setChecked comes before the connect, so it does not call onToggled. The view
    // menu is the connection's context object, so the connection ends with the menu.
    auto addCheck = [view](const QString& caption, bool checked, auto&& onToggled) {
        QAction* a = view->addAction(caption);
        a->setCheckable(true);
        a->setChecked(checked);
        connect(a, &QAction::toggled, view, onToggled);
        return a;
    };
    QAction* dotJoin = addCheck(QStringLiteral("Dot Join"), m_screen.dotJoin(),
                                [this](bool on) { m_screen.setDotJoin(on); });
    QAction* brightGrid = addCheck(QStringLiteral("Bright Grid"), m_screen.brightGrid(),
                                   [this](bool on) { m_screen.setBrightGrid(on); });
    follow(dotJoin, &m_screen, &ScopeScreen::optionsChanged, [this] { return m_screen.dotJoin(); });
    follow(brightGrid, &m_screen, &ScopeScreen::optionsChanged, [this] { return m_screen.brightGrid(); });
    QAction* rate = addCheck(QStringLiteral("Sample Rate"), m_scope.state().sampleRateShown,
                             [this](bool on) { m_scope.setSampleRateShown(on); });
    follow(rate, &m_scope, &ScopeController::readoutsChanged,
           [this] { return m_scope.state().sampleRateShown; });
    // The readouts are the oscilloscope's: not in spectrum mode.
    QAction* rms = addCheck(QStringLiteral("RMS Value"), m_scope.state().rmsShown,
                            [this](bool on) { m_scope.setReadoutsShown(on, m_scope.state().dBmShown); });
    QAction* dBm = addCheck(QStringLiteral("dBm Value"), m_scope.state().dBmShown,
                            [this](bool on) { m_scope.setReadoutsShown(m_scope.state().rmsShown, on); });
    follow(rms, &m_scope, &ScopeController::readoutsChanged, [this] { return m_scope.state().rmsShown; });
    follow(dBm, &m_scope, &ScopeController::readoutsChanged, [this] { return m_scope.state().dBmShown; });
    // rms and dBm are greyed in spectrum mode.
    connect(&m_scope, &ScopeController::modeChanged, view, [this, rms, dBm] {
        rms->setEnabled(!m_scope.state().spectrumOn);
        dBm->setEnabled(!m_scope.state().spectrumOn);
    });
    view->addAction(QStringLiteral("Waveform Parameters..."), this, &MainWindow::waveformParametersClicked);
    view->addSeparator();
    QAction* scopeMarkers = addCheck(QStringLiteral("Markers (DSO) "), m_screen.scopeMarkers(),
                                     [this](bool on) { m_screen.setScopeMarkers(on); });
    auto* spectrumGroup = new QActionGroup(view);
    // ExclusiveOptional allows at most one spectrum marker item to be checked and also lets the
    // checked one be unchecked, which gives Off.
    spectrumGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const std::pair<const char*, SpectrumMarkers> spectrumItems[] = {
        {"Markers (FFT)  f && V", SpectrumMarkers::Level},
        {"Markers (FFT)  f && dV", SpectrumMarkers::Difference},
        {"Markers (FFT)  f && Spectral Density  dBV/sqrt(Hz)", SpectrumMarkers::Density}};
    // The init-captures are needed because structured bindings cannot be captured directly before
    // C++20.
    for (auto [caption, kind] : spectrumItems) {
        QAction* a = view->addAction(QString::fromLatin1(caption));
        a->setCheckable(true);
        a->setEnabled(false);
        spectrumGroup->addAction(a);
        connect(a, &QAction::toggled, this, [this, kind = kind](bool on) {
            // An unchecked item sets Off only while its own kind is current. When the user picks
            // another item, whatever order the two toggles arrive in, the newly checked kind is
            // the one that remains.
            if (on)
                m_screen.setSpectrumMarkers(kind);
            else if (m_screen.spectrumMarkers() == kind)
                m_screen.setSpectrumMarkers(SpectrumMarkers::Off);
        });
        follow(a, &m_screen, &ScopeScreen::spectrumMarkersChanged,
               [this, kind = kind] { return m_screen.spectrumMarkers() == kind; });
    }
    // The spectrum items are enabled only in spectrum mode. The scope markers' enabled state comes
    // from mathControls and is also recomputed on mathChanged below.
    connect(&m_scope, &ScopeController::modeChanged, view, [this, scopeMarkers, spectrumGroup] {
        const bool spectrum = m_scope.state().spectrumOn;
        scopeMarkers->setEnabled(mathControls(m_scope.state()).scopeMarkers);
        for (QAction* a : spectrumGroup->actions()) a->setEnabled(spectrum);
    });
    // The XY plot switches the markers off and greys the item while it is shown.
    connect(&m_scope, &ScopeController::mathChanged, scopeMarkers,
            [this, scopeMarkers] { scopeMarkers->setEnabled(mathControls(m_scope.state()).scopeMarkers); });
    // The scope markers item is set with its signals blocked, so following the screen does not
    // call setScopeMarkers again.
    connect(&m_screen, &ScopeScreen::scopeMarkersChanged, scopeMarkers, [scopeMarkers](bool on) {
        const QSignalBlocker block(scopeMarkers);
        scopeMarkers->setChecked(on);
    });

    QMenu* average = menuBar()->addMenu(QStringLiteral("&Average"));
    m_averageMenu = average;
    auto* averages = new QActionGroup(this);
    // There are eight averaging counts, and 0 is shown as "Off". The items use triggered, which
    // setChecked does not emit, so re-checking them never calls setAveraging.
    for (int count : {0, 2, 4, 8, 16, 32, 64, 128}) {
        QAction* a = average->addAction(count ? QString::number(count) : QStringLiteral("Off"));
        a->setCheckable(true);
        a->setChecked(m_scope.state().acq.averaging == count);
        averages->addAction(a);
        connect(a, &QAction::triggered, this, [this, count] { m_scope.setAveraging(count); });
    }
    // After each acquisition change, the item whose text equals the current count is checked. A
    // count that is not in the list leaves every item unchecked.
    connect(&m_scope, &ScopeController::acquisitionChanged, average, [this, averages] {
        for (QAction* a : averages->actions())
            a->setChecked(a->text() == (m_scope.state().acq.averaging
                                            ? QString::number(m_scope.state().acq.averaging)
                                            : QStringLiteral("Off")));
    });
    connect(&m_scope, &ScopeController::modeChanged, average, [this, average] {
        average->setEnabled(!m_scope.state().spectrumOn); // waveform averaging only
    });
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    m_helpMenu = help;
    help->addAction(QStringLiteral("Oscilloscope Help"), this,
                    [this] { openHelpPage(QStringLiteral("oscilloscope.html"), m_prompts); });
    // A web item is added only when its address's first character is not the terminating zero, so
    // an empty address adds no item. The address is copied into the lambda as a QString.
    for (auto [caption, address] : {std::pair{web::kHomePageCaption, web::kHomePage},
                                    std::pair{web::kIssueTrackerCaption, web::kIssueTracker}})
        if (*address)
            help->addAction(QString::fromLatin1(caption), this, [this, url = QString::fromLatin1(address)] {
                // openUrl returns false when the desktop could not open the page; the user is then
                // warned.
                if (!QDesktopServices::openUrl(QUrl(url)))
                    m_prompts.warning(
                        QStringLiteral("The web page \"%1\" could not be opened: no web browser was found.")
                            .arg(url));
            });
    help->addAction(QStringLiteral("About..."), this, [this] { m_prompts.showModal(*m_about); });
}

void MainWindow::attachLooks(ScreenColorsDialog& colors, Skins& skins) {
    // "Colors..." goes at the end of Options, and the Skin menu is inserted just before Help.
    m_optionsMenu->addAction(QStringLiteral("Colors..."), &colors, &ScreenColorsDialog::openColors);
    QMenu* skin = new QMenu(QStringLiteral("Skin"), menuBar());
    skins.addItems(*skin);
    menuBar()->insertMenu(m_helpMenu->menuAction(), skin);
}

void MainWindow::attachSpectrumAnalyzer(SpectrumAnalyzer& analyzer) {
    // "FFT Window" and "FFT Options", open only in spectrum mode.
    QMenu* windows = m_optionsMenu->addMenu(QStringLiteral("FFT Window"));
    QMenu* averaging = m_optionsMenu->addMenu(QStringLiteral("FFT Options"));
    auto* windowGroup = new QActionGroup(windows);
    // The window items follow spectrumWindowTable's order. Each starts checked when it is the
    // analyzer's current window, and they sit in an exclusive group.
    for (const SpectrumWindowInfo& info : spectrumWindowTable()) {
        QAction* a =
            windows->addAction(QString::fromLatin1(info.menuCaption.data(), int(info.menuCaption.size())));
        a->setCheckable(true);
        a->setChecked(info.window == analyzer.spectrum().window());
        windowGroup->addAction(a);
        // The items use triggered, not toggled, so the setChecked calls made by follow do not
        // select a window again.
        connect(a, &QAction::triggered, this, [&analyzer, w = info.window] { analyzer.selectWindow(w); });
        follow(a, &analyzer, &SpectrumAnalyzer::changed,
               [&analyzer, w = info.window] { return analyzer.spectrum().window() == w; });
    }
    const std::pair<const char*, SpectrumAveraging> options[] = {
        {"&Maximum", SpectrumAveraging::Maximum},
        {"RMS &Average", SpectrumAveraging::RmsAverage},
        {"Vector Average", SpectrumAveraging::VectorAverage}};
    auto* averagingGroup = new QActionGroup(averaging);
    averagingGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional); // at most one
    for (auto [caption, mode] : options) {
        QAction* a = averaging->addAction(QString::fromLatin1(caption));
        a->setCheckable(true);
        averagingGroup->addAction(a);
        // Unchecking the current mode sets Off. When another mode is picked, the end state is that
        // mode whatever order the toggles come in.
        connect(a, &QAction::toggled, this, [&analyzer, mode](bool on) {
            if (on)
                analyzer.setAveraging(mode);
            else if (analyzer.spectrum().averaging() == mode)
                analyzer.setAveraging(SpectrumAveraging::Off);
        });
        follow(a, &analyzer, &SpectrumAnalyzer::changed,
               [&analyzer, mode] { return analyzer.spectrum().averaging() == mode; });
    }
    // The enabled state is refreshed each time Options opens, not on modeChanged.
    connect(m_optionsMenu, &QMenu::aboutToShow, this, [this, windows, averaging] {
        windows->setEnabled(m_scope.state().spectrumOn);
        averaging->setEnabled(m_scope.state().spectrumOn);
    });
}

void MainWindow::attachPersistence() {
    // PersistenceControls needs the front panel's acquisition row and both menus, so this has to
    // run after the constructor.
    m_persistence =
        new PersistenceControls(m_scope, this, m_frontPanel->acquisitionRow(), m_viewMenu, m_optionsMenu);
}

void MainWindow::attachHistory(TraceHistory& history) {
    m_historyBar = new HistoryBar(history, m_horizontal, centralWidget());
    // The history bar goes at index 1, between the slider at index 0 and the S/L button. With a
    // stretch of 1 each, it shares the row's spare width equally with the slider.
    m_horizontalRow->insertWidget(1, m_historyBar, 1);
}

void MainWindow::attachFiles(ScopeFiles& files) {
    // If attachHistory has not run, null is passed in place of both history actions.
    addScopeFileMenus(files, *menuBar(), *m_fileMenu, m_historyBar ? m_historyBar->saveAction() : nullptr,
                      m_historyBar ? m_historyBar->openAction() : nullptr);
}

void MainWindow::attachGenerator(GeneratorController& generator, Clock& clock, WaveLibraryFiles& library) {
    auto* panel = new GeneratorPanel(generator, centralWidget());
    panel->setVisible(false);
    // count() - 1 is the index of the stretch the constructor added last, so the panel lands just
    // above it. The panel starts hidden.
    m_rightColumn->insertWidget(m_rightColumn->count() - 1, panel); // above the stretch
    new MoreWaveformsDialog(generator, this);
    auto* engine = new GeneratorWindow(generator, this);
    const GeneratorTools tools = makeGeneratorTools(this, generator, clock, m_prompts, library);
    addGeneratorMenus(menuBar(), m_helpMenu, generator, m_prompts, tools.windows);
    m_waveEditor = tools.editor;
    // "Run" and "Single" take no press while a sequence step runs (it may ask the user).
    tools.sequence->setMainRunEnabled = [this](bool on) {
        for (const char* name : {"runButton", "singleButton"}) {
            QWidget* button = findChild<QWidget*>(QString::fromLatin1(name));
            if (!on) button->setProperty("enabledBeforeStep", button->isEnabled());
            button->setEnabled(on && button->property("enabledBeforeStep").toBool());
        }
    };
    // The hidden generator button is enabled here. A click opens the generator window, and because
    // the exclusive group has just moved the check to this button, the check is put back on the
    // current mode's button.
    QAbstractButton* button = findChild<QPushButton*>(QStringLiteral("generatorButton"));
    button->setEnabled(true);
    connect(button, &QAbstractButton::clicked, this, [this, engine] {
        engine->showGenerator();
        m_modes->buttons()[m_scope.state().spectrumOn ? 1 : 0]->setChecked(true); // the mode stays
    });
}

CircuitAnalyzerWindow* MainWindow::attachCircuitAnalyzer(AnalyzerController& analyzer) {
    auto* window = new CircuitAnalyzerWindow(analyzer, m_scope, m_prompts, this);
    QAbstractButton* button = findChild<QPushButton*>(QStringLiteral("analyzerButton"));
    button->setEnabled(true);
    connect(button, &QAbstractButton::clicked, this, [this, window] {
        window->openAnalyzer();
        m_modes->buttons()[m_scope.state().spectrumOn ? 1 : 0]->setChecked(true); // the mode stays
    });
    // The item is found by its exact caption, and every action in the menu bar with that caption
    // is enabled and opens the analyzer.
    for (QAction* item : menuBar()->findChildren<QAction*>())
        if (item->text() == QLatin1String("Bode Plotter")) {
            item->setEnabled(true);
            connect(item, &QAction::triggered, window, &CircuitAnalyzerWindow::openAnalyzer);
        }
    // "Automatic Voltage Scale" brings the oscilloscope forward.
    connect(&analyzer, &AnalyzerController::mainWindowWanted, this, [this] { showOscilloscope(true); });
    return window;
}

void MainWindow::attachCalibrator(Calibrator& calibrator) {
    // The item is inserted before whatever action is last in File at this point; the code treats
    // that action as Exit.
    auto* calibrateAndExit = new QAction(QStringLiteral("Calibrate && Exit"), m_fileMenu);
    connect(calibrateAndExit, &QAction::triggered, this, [&calibrator] { calibrator.Calibrate(true); });
    m_fileMenu->insertAction(m_fileMenu->actions().last(), calibrateAndExit); // before "Exit"
    m_optionsMenu->addAction(QStringLiteral("Calibrate"), this,
                             [&calibrator] { calibrator.Calibrate(false); });

    // While the calibration runs, its percentage is shown in the busy panel, and the window's
    // input is off.
    connect(&calibrator, &Calibrator::progressChanged, this, [this](bool shown, int percent) {
        showBusyPanel(QStringLiteral("Calibrating - Please wait...\n%1% Complete").arg(percent), shown);
    });
    // Queued, so the window closes after the calibrator's signal has returned.
    connect(&calibrator, &Calibrator::exitRequested, this, &QWidget::close, Qt::QueuedConnection);
}

void MainWindow::attachPrintPreview(PrintPreview& preview) {
    QAction* exit = m_fileMenu->actions().last();
    // The print items and a separator go before the File menu's last action, on the same
    // assumption that it is Exit.
    preview.addMenuItems(*m_fileMenu, exit, QStringLiteral("Print..."), QStringLiteral("Print Setup..."));
    m_fileMenu->insertSeparator(exit);
}

void MainWindow::attachAnalysis(Autoset& autoset) {
    auto* math = new MathMenu(m_scope, menuBar(), this);
    // The math menu is placed just before Average; the autoset buttons go onto channels 0 and 1.
    menuBar()->insertMenu(m_averageMenu->menuAction(), math->menu());
    m_frontPanel->addUnderChannels(math->viewButton());
    auto* buttons = new AutosetButtons(m_scope, autoset, this);
    m_frontPanel->addToChannel(0, buttons->button(0));
    m_frontPanel->addToChannel(1, buttons->button(1));
    connect(&autoset, &Autoset::runningChanged, this,
            [this](bool running) { showBusyPanel(QStringLiteral("AUTOSET - Please wait..."), running); });
}

void MainWindow::attachBigScreen(BigScreenWindow& big) {
    auto* button = new QPushButton(QStringLiteral("Big Screen"), this);
    button->setObjectName(QStringLiteral("bigScreenButton"));
    button->setCheckable(true);
    // The button is added to the mode buttons' panel through the first mode button's parent
    // layout. It is not in the exclusive group, so it toggles on its own.
    m_modes->buttons().first()->parentWidget()->layout()->addWidget(button);
    connect(button, &QPushButton::toggled, &big, &BigScreenWindow::setOpen);
    connect(&big, &BigScreenWindow::openChanged, button, [button](bool open) {
        const QSignalBlocker block(button);
        button->setChecked(open);
    });
    // Alt+B works while any window of the program has the focus.
    auto* hotKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_B), this);
    hotKey->setContext(Qt::ApplicationShortcut);
    connect(hotKey, &QShortcut::activated, &big, [&big] { big.setOpen(!big.isOpen()); });
    connect(hotKey, &QShortcut::activatedAmbiguously, this,
            [this] { m_prompts.warning(QStringLiteral("Unable to assign \"ALT+B\" as hotkey.")); });
    // The big screen mirrors every busy panel shown here.
    connect(this, &MainWindow::busyPanelChanged, &big, &BigScreenWindow::showBusyPanel);
}

void MainWindow::showBusyPanel(const QString& text, bool shown) {
    // While the panel is shown, the central widget and the menu bar are disabled, so the window
    // takes no input until the panel is hidden again.
    showStatusPanel(m_progress, m_screenFrame, text, shown);
    centralWidget()->setEnabled(!shown);
    menuBar()->setEnabled(!shown);
    emit busyPanelChanged(text, shown);
}

void MainWindow::showOscilloscope(bool visible) {
    if (!visible) {
        hide();
        return;
    }
    // Clears only the minimised bit and keeps a maximised state. The window is then shown, raised
    // and activated.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void MainWindow::updateCaption() {
    const ScopeState& s = m_scope.state();
    // Gives "Spectrum Analyzer" in spectrum mode; a data file name, when there is one, is appended
    // after " - ".
    QString caption = s.spectrumOn ? QStringLiteral("Spectrum Analyzer") : QStringLiteral("Tarvik");
    if (!s.dataFileName.isEmpty()) caption += QStringLiteral(" - ") + s.dataFileName;
    setWindowTitle(caption);
}

void MainWindow::syncStatusColour() {
    // While the trigger is on the status text takes the colour of the trigger source; otherwise
    // the skin's.
    QPalette palette;
    // Only WindowText is set, and only while the trigger is on. Every other role, and WindowText
    // when the trigger is off, comes from the palette the label inherits.
    if (m_scope.state().trigger.on)
        palette.setColor(QPalette::WindowText,
                         QColor(m_screen.colors().rgb(triggerStatusColour(m_scope.state()))));
    m_status->setPalette(palette);
}

void MainWindow::syncHorizontalPosition() {
    const TimebaseState& tb = m_scope.state().timebase;
    m_interpolation->setEnabled(tb.interpolationMode != 0);
    {
        // Both widgets are updated with their signals blocked, so these values are not written
        // back to the controller.
        const QSignalBlocker block(m_interpolation);
        m_interpolation->setChecked(m_scope.state().linearInterpolation);
    }
    const QSignalBlocker block(m_horizontal);
    // The range is set before the value, so that a new position outside the old range is not
    // clamped.
    m_horizontal->setRange(tb.positionRange.minimum, tb.positionRange.maximum);
    m_horizontal->setValue(tb.position);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Unsaved text in the wave editor is asked about first; Cancel keeps the program open.
    if (m_waveEditor && !m_waveEditor->queryClose()) {
        m_waveEditor->show();
        m_waveEditor->raise();
        event->ignore();
        return;
    }
    if (!m_controller.FormCloseQuery()) {
        event->ignore();
        return;
    }
    // The place is kept only for a window that is neither minimised nor maximised.
    m_controller.setMainWindowGeometry(windowPlace(*this), !(isMinimized() || isMaximized()));
    m_controller.FormClose();
    event->accept();
    emit closed();
    // A hidden window (remote command 14) is not the last visible window Qt would quit on.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void MainWindow::restoreGeometry(const WindowGeometry& g) {
    restoreWindowPlace(*this, g);
}

} // namespace tarvik
