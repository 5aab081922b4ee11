/*
 * Builds and wires the whole program. The constructor creates the device link, scope, screens,
 * calibrator, recorder, generator and their windows, then joins them through the app controller's
 * hooks and activities, Qt signals and the main window's attach calls. Several steps rely on
 * order: the big screen takes the history bar only after attachHistory, attachRecorder must run
 * before the settings items go into the recorder's File menu, and the recorder mode must exist
 * before the remote-control service connects to it. When shared-memory blocks are given, the scope
 * and generator remote controls are added last. start shows the window and begins the deferred
 * start-up, and measure and updateReadouts refresh the screen's readouts and parameter texts.
 */
#include "app/gui/Program.h"

#include "analysis/Measurements.h"
#include "analysis/gui/WaveformParametersWindow.h"
#include "analyzer/gui/CircuitAnalyzerWindow.h"
#include "app/gui/Dialogs.h"
#include "app/gui/RecorderMode.h"
#include "app/gui/SettingsFiles.h"
#include "display/gui/ScreenWidget.h"
#include "files/Folders.h"
#include "files/Help.h"
#include "files/ScopeFiles.h"
#include "files/gui/PrintPreview.h"
#include "files/gui/WindowPlace.h"
#include "recorder/gui/RecorderWindow.h"
#include "ui/gui/AddTextWindow.h"
#include "ui/gui/BigScreenWindow.h"

#include <cstdio>

#include <QDateTime>
#include <QFileInfo>

namespace tarvik {

// Members are built in the class's declaration order, not the order of this list, so each object
// handed a reference here must be declared before the one that takes it. The generator gets the
// current time in milliseconds, which differs from run to run.
Program::Program(const CommandLineOptions& options, const QString& configurationPath, SharedBlocks* blocks)
    : m_link(makeTransport(options.device)), m_commands(m_link), m_scope(m_clock, m_prompts, m_commands),
      m_demo(m_clock, m_scope), m_screen(m_scope), m_bigScreen(m_scope, ScreenGeometry::bigScreen()),
      m_screens(m_screen, m_bigScreen), m_history(m_scope), m_calibrator(m_clock, m_prompts, m_scope),
      m_analyzer(m_scope, m_prompts), m_autoset(m_scope), m_parameters(m_scope),
      m_configuration(configurationPath), m_recorder(m_clock, m_prompts, m_scope),
      m_recorderScreen(m_recorder), m_controller(m_clock, m_prompts, m_scope, m_configuration),
      m_generator(m_clock, m_prompts, m_commands,
                  static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch())),
      m_waveLibrary(m_prompts), m_recordFile(options.recordFile), m_recordTimeDiv(options.recordTimeDiv) {
    m_generator.setWaveLibrary(&m_waveLibrary);
    // Set only when the command line chose the demo device; startRecording checks it to allow
    // recording the demo signals.
    m_controller.forceDemo = options.device.kind == DeviceChoice::Kind::Demo;
    m_scope.setDemoSource(&m_demo);
    m_scope.setView(&m_screens);
    m_controller.hooks.buildDemoSignals = [this] { m_demo.tee_demo_taulut(); };
    m_controller.setCalibrator(&m_calibrator);
    m_controller.setScreen(&m_screen);
    m_controller.setHistory(&m_history);
    m_recorder.setView(&m_recorderScreen);
    m_controller.setRecorderScreen(&m_recorderScreen);
    m_controller.setColors(&m_colors);
    // A colour change reaches both the scope screen and the recorder screen.
    QObject::connect(&m_colors, &ScreenColors::changed, &m_screen, &ScopeScreen::setColors);
    QObject::connect(&m_colors, &ScreenColors::changed, &m_recorderScreen, &RecorderScreen::Colors2Click);

    // Creating the main window reads the configuration.
    m_window = std::make_unique<MainWindow>(m_controller, m_scope, m_screen, m_prompts);
    m_window->attachCalibrator(m_calibrator);
    m_window->attachSpectrumAnalyzer(m_analyzer);
    m_window->attachAnalysis(m_autoset);
    // An activity pairs a test for "running" with a way to stop it, so the controller can find and
    // end an autoset in progress.
    m_controller.addActivity({[this] { return m_autoset.running(); }, [this] { m_autoset.abort(); }});
    m_window->attachPersistence();
    m_window->attachHistory(m_history);
    m_bigWindow = new BigScreenWindow(m_scope, m_screens, m_clock, m_window.get());
    // historyBar() stays null until attachHistory has run, so this line must come after it.
    m_bigWindow->attachHistory(m_history, *m_window->historyBar());
    m_window->attachBigScreen(*m_bigWindow);
    auto* files =
        new ScopeFiles(m_scope, m_screen, m_history, m_analyzer.spectrum(), m_prompts, m_window.get());
    files->documentsFolder = folders::documentsFolder();
    m_window->attachFiles(*files);
    m_window->attachGenerator(m_generator, m_clock, m_waveLibrary);
    // These hooks read m_link.demoMode() when they run, not now, so the generator sees the device
    // choice in force at that moment.
    m_controller.hooks.generatorOff = [this] { m_generator.startupOff(m_link.demoMode()); };
    m_controller.hooks.hardwareSelected = [this] { m_generator.hardwareSelected(m_link.demoMode()); };
    m_controller.hooks.generatorClose = [this] { m_generator.closeOff(); };
    attachCircuitAnalyzer();
    auto* parametersWindow = new WaveformParametersWindow(m_parameters, m_window.get());
    QObject::connect(m_window.get(), &MainWindow::waveformParametersClicked, parametersWindow,
                     &WaveformParametersWindow::toggleShown);
    QObject::connect(parametersWindow, &WaveformParametersWindow::helpRequested, [this] {
        openHelpPage(QStringLiteral("oscilloscope.html"), m_prompts, QStringLiteral("waveform-parameters"));
    });
    // "Add Text", made once: a right click on the screen places the text and shows the window.
    auto* addText = new AddTextWindow(m_screen, &m_parameters, m_window.get());
    // A right click on the small screen and an annotation click on the big screen both go to the
    // same "Add Text" window.
    QObject::connect(m_window->screenWidget(), &ScreenWidget::rightClicked, addText, &AddTextWindow::placeAt);
    QObject::connect(m_bigWindow, &BigScreenWindow::annotationClicked, addText,
                     &AddTextWindow::placeFromBigScreen);
    QObject::connect(m_bigWindow, &BigScreenWindow::waveformParametersRequested, parametersWindow,
                     [parametersWindow] {
                         parametersWindow->show();
                         parametersWindow->raise();
                         parametersWindow->activateWindow();
                     });
    auto* printPreview = new PrintPreview(PrintKind::Oscilloscope, m_prompts, m_window.get());
    // The big image while the big screen is shown.
    printPreview->setSource(
        [this] { return (m_bigWindow->isOpen() ? m_bigScreen : m_screen).canvas().image(); });
    // The parameter list is the window's text after a pass; with the window hidden there is none.
    printPreview->setParameterText([this] {
        m_parameters.measure();
        return m_parameters.active() ? m_parameters.parameterText() : QStringList();
    });
    m_window->attachPrintPreview(*printPreview);
    // The places of the parameters window and the big screen, and the "Add Text" window's size:
    // put back at the deferred start-up step (the big screen open again unless "Hide_Scope"),
    // kept at close.
    m_controller.hooks.placeWindows = [this, parametersWindow, addText] {
        const WindowOptions& w = m_configuration.windows;
        restoreWindowPlace(*parametersWindow, w.waveParameters);
        restoreWindowSize(*addText, w.editFormWidth, w.editFormHeight);
        m_bigWindow->restorePlace(w.bigScreen);
        if (w.bigScreenVisible && !m_configuration.menu.hideScope) m_bigWindow->setOpen(true);
    };
    m_controller.hooks.collectWindows = [this, parametersWindow, addText] {
        WindowOptions& w = m_configuration.windows;
        w.waveParameters = windowPlace(*parametersWindow);
        w.editFormWidth = addText->width();
        w.editFormHeight = addText->height();
        w.bigScreen = windowPlace(*m_bigWindow);
        // Stored so that placeWindows can open the big screen again on the next start.
        w.bigScreenVisible = m_bigWindow->isOpen();
    };

    // The scope calls this after a frame; with false only the RMS and dBm readouts are refreshed.
    m_scope.consumers.measure = [this](bool parameters) { measure(parameters); };
    m_scope.consumers.extendedCalibration = [this] { m_calibrator.extendedCalibrationTick(); };
    QObject::connect(&m_scope, &ScopeController::readoutsChanged, [this] { updateReadouts(); });
    QObject::connect(&m_scope, &ScopeController::modeChanged, [this] { updateReadouts(); });
    QObject::connect(&m_parameters, &WaveformParameters::showOnScreenChanged, [this](bool on) {
        // Turning the on-screen parameters off passes an empty list, which clears them from the
        // screen.
        m_screen.setParameterTexts(on ? m_parameters.screenText() : std::vector<ScreenText>{});
    });

    // "My Tarvik" is made on a first run; the calibration log goes there.
    if (m_calibrator.firstRunPending) folders::ensureMyTarvikFolder();
    m_calibrator.logFolder = folders::documentsFolder();
    m_recorder.documentsFolder = folders::documentsFolder();
    attachRecorder(parametersWindow);
    attachAuxiliaryWindows(*addText);
    // The settings files start in the folder that holds the configuration file; absolutePath()
    // gives that folder, not the file.
    m_settingsFiles = new SettingsFiles(*this, m_prompts, QFileInfo(configurationPath).absolutePath(),
                                        folders::documentsFolder(), options.settingsFile, m_window.get());
    m_settingsFiles->addMenuItems(*m_window->fileMenu());
    // m_recorderWindow exists only after attachRecorder above.
    m_settingsFiles->addRecorderItems(*m_recorderWindow->fileMenu());
    m_controller.hooks.recallSettings = [this] { m_settingsFiles->startupRecall(); };
    m_controller.hooks.saveSettings = [this] {
        // The option is read when the hook runs, so a change made during the session decides
        // whether settings are saved.
        if (m_configuration.menu.saveRecallLastSettings) m_settingsFiles->SaveSettings();
    };

    // With no blocks there is no remote control at all and this whole section is skipped.
    if (blocks) { // the hidden I/O window comes after the main window and serves at once
        m_ioWindow = std::make_unique<RemoteControlWindow>(m_scope, blocks->quorret, blocks->dso, m_clock);
        ScopeRemoteControl& service = m_ioWindow->service();
        // m_recorderMode is made in attachRecorder, which has already run.
        QObject::connect(&service, &ScopeRemoteControl::showRequested, m_recorderMode,
                         &RecorderMode::showFront);
        m_recorder.holdRemoteControl(service);
        m_generatorRemote = std::make_unique<GeneratorRemoteControl>(m_generator, blocks->ferrow, m_clock);
        m_generatorRemote->start();
        // The queued connection posts the warning to the main window's event loop instead of
        // showing it inside the call that emitted blockLost.
        QObject::connect(
            m_generatorRemote.get(), &GeneratorRemoteControl::blockLost, m_window.get(),
            [this](const QString& message) { m_prompts.warning(message); }, Qt::QueuedConnection);
        QObject::connect(
            &service, &ScopeRemoteControl::blockLost, m_window.get(),
            [this](const QString& message) { m_prompts.warning(message); }, Qt::QueuedConnection);
        // The window takes no input during a calibration, and neither does the remote control.
        service.addExclusiveActivity([this] { return m_calibrator.running(); });
        // Any non-empty list means the blocks were already in use; with names a and b the message
        // reads "a", "b".
        if (const QStringList shared = blocks->sharedNames(); !shared.isEmpty())
            m_controller.warnAtStartup(
                QStringLiteral(
                    "Another Tarvik is using the shared-memory blocks %1.\rRemote commands and frames of "
                    "both programs now go through the same blocks.")
                    .arg(QLatin1Char('"') + shared.join(QStringLiteral("\", \"")) + QLatin1Char('"')));
    }
}

Program::~Program() = default;

// Makes the circuit analyzer on top of the scope and the generator, copies its two help flags from
// the configuration and writes them back whenever its window changes them.
void Program::attachCircuitAnalyzer() {
    m_circuitAnalyzer = std::make_unique<AnalyzerController>(m_clock, m_prompts, m_scope, m_generator);
    AnalyzerController& analyzer = *m_circuitAnalyzer;
    const MenuOptions& menu = m_configuration.menu;
    analyzer.setNoScope(menu.noScope);
    analyzer.bodeHelp = menu.bodeHelp;
    analyzer.phaseHelp = menu.phaseHelp;
    // Closing the program is the sweep's "Stop", which ends it at once.
    m_controller.addActivity({[&analyzer] {
                                  if (analyzer.running()) analyzer.SpeedButton2Click();
                                  return analyzer.running();
                              },
                              [&analyzer] { analyzer.SpeedButton2Click(); }});
    CircuitAnalyzerWindow* window = m_window->attachCircuitAnalyzer(analyzer);
    // analyzer refers to the object owned by m_circuitAnalyzer, which lives as long as Program
    // does.
    QObject::connect(window, &CircuitAnalyzerWindow::helpShownChanged, [this, &analyzer] {
        m_configuration.menu.bodeHelp = analyzer.bodeHelp;
        m_configuration.menu.phaseHelp = analyzer.phaseHelp;
    });
}

void Program::attachRecorder(QWidget* parametersWindow) {
    m_recorderWindow = std::make_unique<RecorderWindow>(m_recorder, m_recorderScreen, m_prompts);
    m_recorderWindow->setWindowIcon(m_window->windowIcon());
    QObject::connect(m_recorderWindow.get(), &RecorderWindow::aboutRequested, [this] {
        // The about dialog is looked up among the main window's children; if none is found,
        // nothing is shown.
        if (auto* about = m_window->findChild<AboutDialog*>()) m_prompts.showModal(*about);
    });
    m_recorderMode =
        new RecorderMode(*m_window, *m_recorderWindow, m_recorder, parametersWindow, m_window.get());
    // While recorder mode is active the big screen takes no keys.
    m_bigWindow->keysLocked = [this] { return m_recorderMode->active(); };
    // Closing while recording stops the recording as releasing Run does.
    m_controller.addActivity({[this] { return m_recorder.recording() || m_recorder.indexing(); },
                              [this] { m_recorder.stopRecording(); }, true});
    // After a calibration or another hardware choice the positions go to the instrument again.
    QObject::connect(&m_calibrator, &Calibrator::finished, &m_recorder,
                     &RecorderController::markReapplyPositions);
    QObject::connect(&m_link, &DeviceLink::demoModeChanged, &m_recorder,
                     &RecorderController::markReapplyPositions);
    // A record file from the command line makes the run unattended, and the recording starts only
    // once the controller's start-up has finished.
    if (!m_recordFile.isEmpty()) {
        m_controller.unattended = true;
        m_prompts.setUnattended(true);
        QObject::connect(&m_controller, &AppController::startupFinished, [this] { startRecording(); });
    }
}

void Program::startRecording() {
    // Each failure prints the reason, sets exit code 1 and closes the main window, which ends the
    // program.
    auto fail = [this](const QString& why) {
        std::fprintf(stderr, "tarvik: cannot record to \"%s\": %s\n", qPrintable(m_recordFile),
                     qPrintable(why));
        m_exitCode = 1;
        m_window->close();
    };
    // Demo mode without forceDemo means no instrument was found; with "--device demo", forceDemo
    // is set and the demo signals are recorded.
    if (m_link.demoMode() && !m_controller.forceDemo)
        return fail(QStringLiteral("no instrument (give --device demo to record the demo signals)"));
    m_recorderMode->enter();
    // The time-per-division text from the command line is turned into a timebase row of the
    // recorder.
    m_recorder.selectTimebase(recorderTimebaseRow(m_recordTimeDiv.toStdString()));
    QString error;
    // On failure armAutoSave fills error, which is printed as the reason.
    if (!m_recorder.armAutoSave(m_recordFile, true, &error)) return fail(error);
    m_recorder.SpeedButtonRunClick(true);
    // Pressing Run does not prove that recording began, so the state is checked again.
    if (!m_recorder.recording()) return fail(QStringLiteral("the recording did not start"));
    // Prompts come back only after the recording has started, so every failure above stays
    // unattended.
    m_prompts.setUnattended(false); // someone at the screen may stop, save and look around
    std::fprintf(stderr, "tarvik: recording to \"%s\" at %s per division\n", qPrintable(m_recordFile),
                 qPrintable(m_recordTimeDiv));
}

// The window is shown before the start-up timer starts, and the deferred start-up steps such as
// placeWindows and recallSettings run from that timer.
void Program::start() {
    m_window->show();
    m_controller.startStartupTimer();
}

// Readouts are refreshed on every call; the parameter pass, and the on-screen texts when they are
// shown, follow only when parameters is true.
void Program::measure(bool parameters) {
    updateReadouts();
    if (!parameters) return;
    m_parameters.measure();
    if (m_parameters.showOnScreen()) m_screen.setParameterTexts(m_parameters.screenText());
}

void Program::updateReadouts() {
    const ScopeState& s = m_scope.state();
    // The readouts are cleared when the spectrum is on, no frame is shown, or neither RMS nor dBm
    // is wanted.
    if (s.spectrumOn || !s.acq.frameShown || (!s.rmsShown && !s.dBmShown)) {
        m_screen.setReadouts({}, {}, 0);
        return;
    }
    // Channel 1 is used whenever it is on; channel 2 only when channel 1 is off, even if both are
    // on.
    const int channel = s.channel[0].on ? 0 : 1;
    const RmsReadout r =
        rms_out(channelRecord(m_scope.records().display, channel), channelScale(s.channel[channel].range));
    // A readout not asked for is an empty string, and both are drawn in the colour of the measured
    // channel.
    m_screen.setReadouts(s.rmsShown ? r.rms : QString(), s.dBmShown ? r.dbm : QString(),
                         m_screen.colors().rgb(channel == 0 ? ColorTable::Ch1 : ColorTable::Ch2));
}

} // namespace tarvik
