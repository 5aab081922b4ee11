/*
 * Runs the program's start-up, hardware choice and shutdown around the scope, the device link and
 * the configuration. readConfiguration loads and applies the configuration. startStartupTimer
 * counts timer ticks until deferredStartup, which shows queued warnings, finishes the deferred
 * read, chooses between hardware and demo mode and applies defaults. Closing takes two steps:
 * FormCloseQuery stops registered activities and refuses with a retry timer while any is busy,
 * then FormClose powers off and writes the configuration once. Optional hooks let other parts join
 * these steps.
 */
#include "app/AppController.h"

#include <QDebug>

namespace tarvik {

namespace {

// This variant says how to leave demo mode, since it is shown when forceDemo or the configuration
// asked for demo mode.
const QString kDemoFromConfiguration =
    QStringLiteral("Software runs now in Demo Mode.\rClick 'Run' to start the demo.\r\rChoose Options -> "
                   "Hardware Setup to enter "
                   "normal mode.");
const QString kDemoNoHardware =
    QStringLiteral("Software runs now in Demo Mode.\rClick 'Run' to start the demo.");
const QString kDemoChosen = QStringLiteral("Software runs now in demo mode.\rClick 'Run' to start the demo.");
const QString kRunAnyway = QStringLiteral(
    "Other Tarvik software may be active.\rSimultaneous use will cause problems.\rIf previous session was "
    "abnormally "
    "terminated click \"No\".\rDisconnect and reconnect the USB cable and restart the program.\rRun anyway?");

// Runs a hook only when one is set, so unset hooks are skipped.
void call(const std::function<void()>& hook) {
    if (hook) hook();
}

QString sentence(const QString& text) {
    // Adds a full stop unless the text already ends with one: "File locked" becomes "File
    // locked.", while "Done." stays as it is.
    return text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.');
}

const QString kSessionNotKept = QStringLiteral("The settings of this session will not be kept.");

} // namespace

AppController::AppController(Clock& clock, Prompts& prompts, ScopeController& scope,
                             Configuration& configuration, QObject* parent)
    : QObject(parent), m_clock(clock), m_prompts(prompts), m_scope(scope), m_commands(scope.commands()),
      m_link(m_commands.link()), m_config(configuration),
      m_firmwareCaption(QStringLiteral("Firmware version unknown")) {
    // Shown from the event loop, never from inside the read that found the device gone.
    connect(&m_link, &DeviceLink::deviceLost, this, &AppController::onDeviceLost, Qt::QueuedConnection);
    // Registers the scope as an activity: it is busy while not idle and is stopped by
    // stopAcquisition. FormCloseQuery walks these activities.
    addActivity({[this] { return !m_scope.idle(); }, [this] { m_scope.stopAcquisition(); }});
}

AppController::~AppController() = default;

void AppController::readConfiguration() {
    QString error;
    // A failed open does not stop start-up: the message is queued for deferredStartup, and reading
    // goes on.
    if (!m_config.open(&error)) {
        const QString kept =
            m_config.leftUntouched()
                ? QStringLiteral("Tarvik starts with the default settings and leaves the file as it is.\r")
                : QString();
        configurationProblem(sentence(error) + QLatin1Char('\r') + kept + kSessionNotKept);
    }
    m_config.readAtCreation();
    // The result is kept here and reported in deferredStartup, after the windows have been placed.
    m_calibrationFailed = !checkCalibration(m_config.calibration);
    applyConfiguration();
    if (!m_config.markRunning(&error)) configurationProblem(error + QLatin1Char('\r') + kSessionNotKept);
}

void AppController::configurationProblem(const QString& message) {
    if (m_configurationMessage.isEmpty()) m_configurationMessage = message; // the first says it all
}

void AppController::showConfigurationProblem() {
    // The message is shown at most once, even when FormClose reports a write failure later.
    if (m_configurationMessage.isEmpty() || m_configurationWarned) return;
    m_configurationWarned = true;
    m_prompts.warning(m_configurationMessage);
}

void AppController::startStartupTimer() {
    m_startupTicks = 0;
    m_startupTimer = m_clock.createTimer();
    m_startupTimer->onTimeout = [this] {
        // With a kStartupTick of 3, the first two timeouts only count, and the third stops the
        // timer and runs deferredStartup.
        if (++m_startupTicks < kStartupTick) return;
        m_startupTimer->stop();
        deferredStartup();
    };
    m_startupTimer->start(kStartupTimerMs);
}

void AppController::deferredStartup() {
    // Runs once, and not at all after FormClose.
    if (m_startupDone || m_closed) return;
    m_startupDone = true;
    showConfigurationProblem();
    // std::exchange moves the queued warnings out and leaves the list empty, so each warning is
    // shown once.
    for (const QString& text : std::exchange(m_startupWarnings, {})) m_prompts.warning(text);
    m_config.readDeferred();
    applyDeferredConfiguration();
    call(hooks.placeWindows);
    if (m_calibrationFailed)
        m_prompts.warning(
            QStringLiteral("Previous calibration failed.\rSelect File|Calibrate && Exit and restart the "
                           "program."));
    // Declining to run beside a session still marked running asks the program to quit, and
    // defaults and recall are skipped.
    if (!decideHardware()) {
        emit quitRequested();
        return;
    }
    applyDefaults();
    call(hooks.recallSettings);
    call(hooks.generatorOff);
    // The caption changes only when the device answers; otherwise the "unknown" text set in the
    // constructor stays.
    if (const auto firmware = m_commands.queryFirmware()) {
        m_firmwareCaption = QStringLiteral("Firmware version ") + *firmware;
        emit firmwareCaptionChanged(m_firmwareCaption);
    }
    if (!unattended) calibrationPrompt();
    emit startupFinished();
}

bool AppController::decideHardware() {
    if (forceDemo || m_config.hardware.demoMode) {
        m_link.setDemoMode(true);
        call(hooks.buildDemoSignals);
        m_prompts.information(kDemoFromConfiguration);
        return true;
    }
    // The question is asked only when the configuration says a previous run is still marked
    // running; "No" ends start-up.
    if (m_config.previousRunStillRunning && !m_prompts.yesNo(kRunAnyway)) return false;
    m_link.test0();
    // With no hardware answer the program falls back to demo mode, and start-up still succeeds.
    if (m_link.noHardwareResponse()) {
        m_prompts.noHardwareResponse();
        enterDemoMode(kDemoNoHardware);
    }
    return true;
}

void AppController::enterDemoMode(const QString& message) {
    m_prompts.information(message);
    m_link.setDemoMode(true);
    call(hooks.buildDemoSignals);
}

void AppController::applyDefaults() {
    m_scope.selectDefaults();
    m_commands.sendTriggerReset();
    m_scope.showTriggerResetState();
}

void AppController::stopAcquisition() {
    m_scope.stopAcquisition();
}

void AppController::setCalibrator(Calibrator* calibrator) {
    m_calibrator = calibrator;
    if (calibrator)
        addActivity({[calibrator] { return calibrator->running(); },
                     [calibrator] { calibrator->abort(QStringLiteral("the program was closed"), true); },
                     true});
}

void AppController::calibrationPrompt() {
    if (m_calibrator && !m_link.demoMode()) m_calibrator->firstRunPrompt();
}

void AppController::hardwareSetup() {
    const std::optional<bool> choice = m_prompts.chooseDemoMode(m_link.demoMode());
    if (!choice) return; // left with Escape or the close button: nothing changes
    stopAcquisition();
    const bool demo = *choice;
    m_link.setDemoMode(demo);
    m_config.hardware.demoMode = demo; // the user's choice is kept for the next start
    if (demo) {
        call(hooks.buildDemoSignals);
        call(hooks.hardwareSelected);
        m_prompts.information(kDemoChosen);
        return;
    }
    // With no answer to the test, the program falls back to demo mode and still reports
    // hardwareSelected, but skips calibration and defaults.
    m_link.test2();
    if (m_link.noHardwareResponse()) {
        m_prompts.noHardwareResponse();
        enterDemoMode(kDemoNoHardware);
        call(hooks.hardwareSelected);
        return;
    }
    // A newly working device may report a loss again.
    m_lossReported = false;
    call(hooks.hardwareSelected);
    calibrationPrompt();
    applyDefaults();
}

// Stops the activities flagged stopAtOnce, then checks whether any activity is still busy. If none
// is, it saves and allows the close. Otherwise it refuses and starts a single-shot timer that
// emits closeRetry. After kCloseRetryLimit refusals it stops every busy activity and closes
// anyway.
bool AppController::FormCloseQuery() {
    stopAcquisition();
    for (const Activity& a : m_activities)
        if (a.stopAtOnce && a.busy && a.busy() && a.stop) a.stop();
    bool busy = false;
    for (const Activity& a : m_activities) busy = busy || (a.busy && a.busy());
    if (!busy) {
        m_closeRetries = 0;
        saveSettingsOnce();
        return true;
    }
    if (m_closeRetries >= kCloseRetryLimit) {
        qWarning() << "tarvik: an activity did not stop in time; stopping it to close";
        for (const Activity& a : m_activities)
            if (a.busy && a.busy() && a.stop) a.stop();
        m_closeRetries = 0;
        saveSettingsOnce();
        return true;
    }
    ++m_closeRetries;
    // The retry timer is created on the first refusal and reused after that.
    if (!m_closeRetryTimer) {
        m_closeRetryTimer = m_clock.createTimer();
        m_closeRetryTimer->setSingleShot(true);
        m_closeRetryTimer->onTimeout = [this] { emit closeRetry(); };
    }
    m_closeRetryTimer->start(kCloseRetryMs);
    return false;
}

void AppController::saveSettingsOnce() {
    // Not before the start-up recall: the settings kept from the last run would be lost.
    if (m_settingsSaved || !m_startupDone) return;
    m_settingsSaved = true;
    call(hooks.saveSettings);
}

void AppController::FormClose() {
    // Runs once; later calls return at once.
    if (m_closed) return;
    m_closed = true;
    if (m_startupTimer) m_startupTimer->stop();
    if (m_closeRetryTimer) m_closeRetryTimer->stop();
    call(hooks.generatorClose);
    // beforePowerOff runs only if the device was opened, but powerOff is sent either way.
    if (m_link.deviceOpened()) call(hooks.beforePowerOff);
    m_commands.powerOff();
    if (m_startupDone) {
        call(hooks.collectWindows);
    } else { // closed before the deferred step: what it reads is written back as read
        m_config.readDeferred();
        applyDeferredConfiguration();
    }
    collectConfiguration();
    QString error;
    // If an earlier problem is still queued, that message is shown instead of this error; if one
    // was already shown, this error goes only to the log.
    if (!m_config.writeAtClose(&error, m_mainGeometryKnown)) {
        configurationProblem(error);
        if (m_configurationWarned) qWarning().noquote() << "tarvik:" << error; // the user knows already
        showConfigurationProblem();
    }
    // With restoreDefaultsAndExit, the configuration file is removed after it is written, so it is
    // gone at the next start.
    if (m_restoreDefaults && !m_config.removeFile(&error)) m_prompts.warning(error);
    m_link.USBClose();
}

void AppController::restoreDefaultsAndExit() {
    m_restoreDefaults = true;
    emit quitRequested();
}

void AppController::setMainWindowGeometry(const WindowGeometry& geometry, bool known) {
    // Geometry is stored only when it is known, and the flag is also passed on to writeAtClose.
    if (known) m_config.windows.main = geometry;
    m_mainGeometryKnown = known;
}

void AppController::onDeviceLost() {
    // Reported once per connection; hardwareSetup clears m_lossReported after a successful test.
    if (m_lossReported || m_closed) return;
    m_lossReported = true;
    stopAcquisition();
    m_prompts.noHardwareResponse();
}

} // namespace tarvik
