// Start-up and shut-down with scripted answers: the hardware-or-demo decision table, the
// reports the instrument receives, the close query's retry, and "Hardware Setup...".

#include "app/AppController.h"
#include "base/SafeFile.h"
#include "device/sim/SimulatedTransport.h"
#include "files/IniFile.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace tarvik;

namespace {

// Expected text of the information prompt when the configuration's DemoMode flag starts the
// program in demo mode. The "\r" separators are part of the text, so the comparison only matches
// if the prompt keeps them exactly.
const QString kDemoFromConfiguration =
    QStringLiteral("Software runs now in Demo Mode.\rClick 'Run' to start the demo.\r\rChoose Options -> "
                   "Hardware Setup to enter "
                   "normal mode.");
// Expected text after "noHardwareResponse" when no instrument answers. It is the first sentence
// pair of kDemoFromConfiguration, without the hint about Hardware Setup.
const QString kDemoNoHardware =
    QStringLiteral("Software runs now in Demo Mode.\rClick 'Run' to start the demo.");
// The okCancel question of a first run. Tests avoid it by answering false or by writing HWdialog=0
// into the configuration.
const QString kCalibrationQuestion = QStringLiteral("The oscilloscope will now be calibrated.\rPlease make "
                                                    "sure that the oscilloscope inputs CH1 and CH2\rare "
                                                    "disconnected from external circuits.");
// The yesNo question asked when the configuration still says Status/Running=1. In the decision
// table, "No" makes the controller request a quit and "Yes" carries on with the normal start.
const QString kRunAnyway = QStringLiteral(
    "Other Tarvik software may be active.\rSimultaneous use will cause problems.\rIf previous session was "
    "abnormally "
    "terminated click \"No\".\rDisconnect and reconnect the USB cable and restart the program.\rRun anyway?");

// Builds the whole controller stack over a simulated transport and a virtual clock. Members are
// destroyed in reverse order of declaration, so the unique_ptr objects go before the model,
// prompts, clock and temp folder they hold references to.
class Program {
public:
    // `prepare` may put something in the configuration file's place before it is read.
    explicit Program(const QStringList& iniLines = {},
                     const std::function<void(const QString& path)>& prepare = {}) {
        // Runs before anything is written, so a test can put a folder, an oversized file or a
        // read-only file where the configuration belongs. With no iniLines, nothing overwrites it.
        if (prepare) prepare(configPath());
        // The lines are joined with CRLF and saved through IniFile. The controller then reads a
        // file in the same form it writes.
        if (!iniLines.isEmpty()) {
            // Makes the "config" folder that configPath() names, before the save.
            QDir().mkpath(dir.file(QStringLiteral("config")));
            IniFile ini(configPath());
            ini.loadFromBytes(iniLines.join(QStringLiteral("\r\n")).toLatin1());
            EXPECT_TRUE(ini.save());
        }
        model.captureTimeMs = 0;
        // The lambda makes the simulated instrument read time from the VirtualClock, so
        // clock.advance() drives it. `transport` stays a raw, non-owning pointer after ownership
        // passes to DeviceLink on the next line. It remains valid while `link` lives.
        transport = new sim::SimulatedTransport(model, [this] { return clock.nowMs(); });
        link = std::make_unique<DeviceLink>(std::unique_ptr<Transport>(transport));
        commands = std::make_unique<CommandSet>(*link);
        // Each object takes references to the ones built before it, so the construction order
        // matters.
        scope = std::make_unique<ScopeController>(clock, prompts, *commands);
        config = std::make_unique<Configuration>(configPath());
        controller = std::make_unique<AppController>(clock, prompts, *scope, *config);
        // Only records that demo signals were asked for. The decision table checks that this
        // matches demo mode.
        controller->hooks.buildDemoSignals = [this] { hookCalls << "demo"; };
        // The generator's hooks, with the number of reports sent before each.
        auto record = [this](const char* name) {
            return
                [this, name] { hookCalls << QStringLiteral("%1@%2").arg(name).arg(model.received().size()); };
        };
        controller->hooks.recallSettings = record("recall");
        controller->hooks.generatorOff = record("generatorOff");
        controller->hooks.hardwareSelected = record("hardwareSelected");
        controller->hooks.generatorClose = record("generatorClose");
        calibrator = std::make_unique<Calibrator>(clock, prompts, *scope);
        controller->setCalibrator(calibrator.get());
        // Runs only after every hook and the calibrator are in place. Options of the configuration
        // are already visible on the scope before start().
        controller->readConfiguration();
    }
    QString configPath() const { return dir.file(QStringLiteral("config/Tarvik.ini")); }
    // Reads the file from disk on each call, so tests see what was saved, not the controller's
    // memory. "<missing>" tells an absent key apart from an empty value.
    QString iniValue(const char* section, const char* key) const {
        IniFile ini(configPath());
        ini.load();
        return ini.readString(QString::fromLatin1(section), QString::fromLatin1(key),
                              QStringLiteral("<missing>"));
    }
    // Byte 0 of each payload is the command code; the codes are in the order received.
    std::vector<int> codesSent() const {
        std::vector<int> codes;
        for (const Payload& p : model.received()) codes.push_back(p[0]);
        return codes;
    }
    // Three startup-timer periods are enough for the deferred step, which runs on the third tick.
    void start() {
        controller->startStartupTimer();
        clock.advance(3 * AppController::kStartupTimerMs);
    }

    test::TempDir dir;
    VirtualClock clock;
    test::ScriptedPrompts prompts;
    sim::InstrumentModel model;
    sim::SimulatedTransport* transport;
    std::unique_ptr<DeviceLink> link;
    std::unique_ptr<CommandSet> commands;
    std::unique_ptr<ScopeController> scope;
    std::unique_ptr<Configuration> config;
    std::unique_ptr<AppController> controller;
    std::unique_ptr<Calibrator> calibrator;
    QStringList hookCalls;
};

// An unopenable file gives an empty array, the same as an empty file.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The step must not run at 2*T+199 ms but must run one millisecond later. With T = kStartupTimerMs
// = 200, that is the third tick at 600 ms.
TEST(Startup, DeferredStepRunsOnceOnTheThirdTickOfTheStartupTimer) {
    Program p({"[Menu]", "HWdialog=0"});
    p.controller->startStartupTimer();
    p.clock.advance(2 * AppController::kStartupTimerMs + 199);
    EXPECT_FALSE(p.controller->startupDone());
    p.clock.advance(1);
    EXPECT_TRUE(p.controller->startupDone());
    // A further 5 s adds no reports, so the step does not repeat.
    const auto sent = p.model.received().size();
    p.clock.advance(5000);
    EXPECT_EQ(p.model.received().size(), sent);
}

TEST(Startup, InstrumentPresentGetsDefaultsTriggerResetAndFirmwareQuery) {
    // No configuration lines, so this is a first run and the calibration question comes up.
    Program p;
    QSignalSpy caption(p.controller.get(), &AppController::firmwareCaptionChanged);
    p.prompts.answer(false); // "Cancel" to the first-run calibration
    p.start();
    EXPECT_EQ(p.prompts.calls, QStringList{"okCancel: " + kCalibrationQuestion});
    EXPECT_FALSE(p.link->demoMode());
    // Seven reports of one code, then a single different one. With the hook record below, recall
    // and generator-off both fall after the seventh report and before the last.
    EXPECT_EQ(p.codesSent(), (std::vector<int>{14, 14, 14, 14, 14, 14, 14, 15}));
    // The generator's off state after the recall, before the firmware query.
    EXPECT_EQ(p.hookCalls, (QStringList{"recall@7", "generatorOff@7"}));
    EXPECT_EQ(p.controller->firmwareCaption(), QStringLiteral("Firmware version 1.04"));
    EXPECT_EQ(caption.count(), 1);
    // Written as soon as the start completes, not only at the close.
    EXPECT_EQ(p.iniValue("Status", "Running"), QStringLiteral("1")); // written at once
    p.controller->FormClose();
    // After the close, HWdialog is 1, so the question is asked at the next start.
    EXPECT_EQ(p.iniValue("Menu", "HWdialog"), QStringLiteral("1")); // asked again at the next start
}

TEST(Startup, HardwareDecisionTable) {
    // One start-up scenario: configuration lines, whether the instrument answers, queued prompt
    // answers, the exact prompts expected, and the outcome.
    struct Case {
        const char* name;
        QStringList ini;
        bool attached;
        std::vector<bool> answers;
        QStringList expectedPrompts;
        bool demo;
        bool quits;
        bool opened;
    };
    const Case cases[] = {
        {"demo flag set",
         {"[Hardware]", "DemoMode=1"},
         true,
         {},
         {"information: " + kDemoFromConfiguration},
         true,
         false,
         false},
        {"no instrument",
         {},
         false,
         {},
         {"noHardwareResponse", "information: " + kDemoNoHardware},
         true,
         false,
         false},
        {"previous run still running, No",
         {"[Status]", "Running=1"},
         true,
         {false},
         {"yesNo: " + kRunAnyway},
         false,
         true,
         false},
        {"previous run still running, Yes",
         {"[Status]", "Running=1", "[Menu]", "HWdialog=0"},
         true,
         {true},
         {"yesNo: " + kRunAnyway},
         false,
         false,
         true},
        {"previous run, Yes, no instrument",
         {"[Status]", "Running=1"},
         false,
         {true},
         {"yesNo: " + kRunAnyway, "noHardwareResponse", "information: " + kDemoNoHardware},
         true,
         false,
         false},
        {"instrument present", {"[Menu]", "HWdialog=0"}, true, {}, {}, false, false, true},
    };
    // Each case gets a fresh Program and temp folder, so no state carries from one case to the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program p(c.ini);
        // Set after construction but before start(), which is where the instrument is looked for.
        p.transport->attached = c.attached;
        // Answers are queued and taken in order by the prompts that need them.
        for (bool a : c.answers) p.prompts.answer(a);
        QSignalSpy quit(p.controller.get(), &AppController::quitRequested);
        p.start();
        EXPECT_EQ(p.prompts.calls, c.expectedPrompts);
        EXPECT_EQ(p.link->demoMode(), c.demo);
        EXPECT_EQ(quit.count(), c.quits ? 1 : 0);
        EXPECT_EQ(p.link->deviceOpened(), c.opened);
        if (!c.opened) {
            EXPECT_TRUE(p.model.received().empty()); // demo mode and "No" send nothing
        }
        EXPECT_EQ(p.hookCalls.contains("demo"), c.demo);
        // Demo cases skip calibration. The other cases either set HWdialog=0 or quit before
        // reaching it.
        EXPECT_FALSE(
            p.prompts.calls.join('|').contains("calibrated")); // never in demo mode, and HWdialog=0 otherwise
    }
}

TEST(Startup, ForcedDemoLeavesTheConfigurationAlone) {
    Program p({"[Hardware]", "DemoMode=0", "[Menu]", "HWdialog=0"});
    // Demo for this session only: the close writes back neither DemoMode=1 nor Running=1.
    p.controller->forceDemo = true;
    p.start();
    EXPECT_TRUE(p.link->demoMode());
    EXPECT_TRUE(p.model.received().empty());
    p.controller->FormClose();
    EXPECT_EQ(p.iniValue("Hardware", "DemoMode"), QStringLiteral("0"));
    EXPECT_EQ(p.iniValue("Status", "Running"), QStringLiteral("0"));
}

TEST(Shutdown, PowerOffOnceThenTheConfigurationIsWritten) {
    Program p({"[Menu]", "HWdialog=0"});
    p.start();
    // Clears the start-up reports, so only those of the close are counted.
    p.model.clearReceived();
    ASSERT_TRUE(p.controller->FormCloseQuery());
    p.controller->FormClose();
    // A second close sends nothing more: the list holds a single code.
    p.controller->FormClose();
    EXPECT_EQ(p.codesSent(), std::vector<int>{20});
    // "@0" means the generator close hook ran before the power-off report went out.
    EXPECT_EQ(p.hookCalls.filter(QStringLiteral("generatorClose")),
              QStringList{"generatorClose@0"}); // before it
    EXPECT_EQ(p.iniValue("Status", "Running"), QStringLiteral("0"));
    EXPECT_FALSE(p.link->deviceOpened());
}

TEST(Shutdown, PowerOffStillGoesOutWhenDemoModeWasChosenAfterOpening) {
    Program p({"[Menu]", "HWdialog=0"});
    p.start();
    p.prompts.answer(true); // "None = Demo mode"
    // Switching to demo after the device was opened still leaves a power-off to send at the close.
    p.controller->hardwareSetup();
    p.model.clearReceived();
    p.controller->FormClose();
    EXPECT_EQ(p.codesSent(), std::vector<int>{20});
    EXPECT_EQ(p.iniValue("Hardware", "DemoMode"), QStringLiteral("1")); // the user's choice is kept
}

TEST(Shutdown, CloseWaitsForABusyActivityAndGivesUpAfterAFewSeconds) {
    Program p;
    bool busy = true;
    int stops = 0;
    // An activity is a busy predicate plus a stop function. The comma operator counts the stop and
    // clears busy in one expression.
    p.controller->addActivity({[&] { return busy; }, [&] { ++stops, busy = false; }});
    QSignalSpy retry(p.controller.get(), &AppController::closeRetry);
    // Stands in for the window, which asks the close query again on each retry signal.
    QObject::connect(p.controller.get(), &AppController::closeRetry, [&] { p.controller->FormCloseQuery(); });

    EXPECT_FALSE(p.controller->FormCloseQuery());
    // 550 ms at one retry per 100 ms gives 5 retries.
    p.clock.advance(550);
    EXPECT_EQ(retry.count(), 5); // every 100 ms
    busy = false;
    // Once the activity ends by itself, the query succeeds without calling stop.
    EXPECT_TRUE(p.controller->FormCloseQuery());
    EXPECT_EQ(stops, 0);

    busy = true; // this time it never ends by itself
    bool closed = false;
    // Drops the first handler, so only the one that records `closed` runs. `closed ||` stops
    // further queries once one has succeeded.
    QObject::disconnect(p.controller.get(), &AppController::closeRetry, nullptr, nullptr);
    QObject::connect(p.controller.get(), &AppController::closeRetry,
                     [&] { closed = closed || p.controller->FormCloseQuery(); });
    EXPECT_FALSE(p.controller->FormCloseQuery());
    // Advances in 10 ms steps for at most 10 s until a retry closes.
    EXPECT_TRUE(p.clock.advanceUntil([&] { return closed; }, 10000, 10));
    EXPECT_EQ(stops, 1);
    // Bounded by the start time plus kCloseRetryLimit retries of kCloseRetryMs each, with 100 ms
    // of slack. After that, stop is called exactly once and the close goes ahead.
    EXPECT_LE(p.clock.nowMs(), 550 + AppController::kCloseRetryLimit * AppController::kCloseRetryMs + 100);
}

TEST(Shutdown, ACalibrationIsStoppedAtOnceAndQuietly) {
    Program p({"[Menu]", "HWdialog=0"});
    p.model.inputsConnected = false;
    p.start();
    // Puts Calibration.log in the temp folder, where it is read at the end.
    p.calibrator->logFolder = p.dir.path();
    const CalibrationValues before = p.scope->state().calibration;
    // Covers both phases of a calibration. Each one must end inside the close query, keep the old
    // calibration values and show no failure prompt.
    for (bool measuring : {false, true}) { // still waiting for a capture to finish, or measuring
        SCOPED_TRACE(measuring);
        p.prompts.calls.clear();
        p.calibrator->Calibrate();
        if (measuring) {
            ASSERT_TRUE(p.clock.advanceUntil([&] { return p.scope->state().calibrating; }, 2000));
        }
        ASSERT_TRUE(p.calibrator->running());
        EXPECT_TRUE(p.controller->FormCloseQuery()); // no retries
        EXPECT_FALSE(p.calibrator->running());
        EXPECT_EQ(p.scope->state().calibration, before);
        EXPECT_FALSE(p.prompts.calls.join('|').contains(QStringLiteral("CALIBRATION FAILED")));
    }
    QFile log(p.dir.file(QStringLiteral("Calibration.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    // The abort is logged as a FAIL line ending in CRLF, with no prompt shown.
    EXPECT_TRUE(text.endsWith("Calibration aborted: the program was closed.\tFAIL\r\n"))
        << text.toStdString();
}

TEST(HardwareSetup, ChoosingTheInstrumentOpensItAndSendsTheStartupSettings) {
    Program p({"[Hardware]", "DemoMode=1", "[Menu]", "HWdialog=0"});
    p.start();
    ASSERT_TRUE(p.link->demoMode());
    p.prompts.calls.clear();
    // false picks the instrument rather than demo in chooseDemoMode.
    p.prompts.answer(false); // "Tarvik"
    p.controller->hardwareSetup();
    EXPECT_EQ(p.prompts.calls, QStringList{"chooseDemoMode: demo"});
    EXPECT_FALSE(p.link->demoMode());
    EXPECT_TRUE(p.link->deviceOpened());
    // The same seven start-up reports as a normal start, without the last one. hardwareSelected
    // runs before any of them ("@0").
    EXPECT_EQ(p.codesSent(), (std::vector<int>{14, 14, 14, 14, 14, 14, 14}));
    EXPECT_EQ(p.hookCalls.filter(QStringLiteral("hardwareSelected")), QStringList{"hardwareSelected@0"});
    p.controller->FormClose();
    EXPECT_EQ(p.iniValue("Hardware", "DemoMode"), QStringLiteral("0"));
}

TEST(HardwareSetup, TheLevelSetInDemoModeReachesTheInstrumentUnmirrored) {
    Program p({"[Hardware]", "DemoMode=1", "[Menu]", "HWdialog=0"});
    p.start();
    p.scope->setTriggerLevel(40);
    p.prompts.answer(false); // "Tarvik"
    p.controller->hardwareSetup();
    ASSERT_FALSE(p.model.received().empty());
    for (const Payload& report : p.model.received()) {
        if (report[0] == cmd::Settings) {
            // Payload byte 0 is the command code, so record byte 4 sits at payload index 5. A
            // level of 40 set in demo mode must arrive there as 40.
            EXPECT_EQ(report[5], 40); // byte 4 of the record
        }
    }
    EXPECT_EQ(p.model.settings()[4], 40);
}

TEST(HardwareSetup, EscapeOrTheCloseButtonChangesNothing) {
    Program p({"[Menu]", "HWdialog=0"});
    p.start();
    p.scope->SpeedButtonRunClick(true);
    p.model.clearReceived();
    // Stands in for Escape or the close button. Acquisition keeps running, no Settings or Stop
    // report goes out, and DemoMode stays 0.
    p.prompts.cancelNextChoice();
    p.controller->hardwareSetup();
    EXPECT_EQ(p.prompts.calls.last(), QStringLiteral("chooseDemoMode: hardware"));
    EXPECT_TRUE(p.scope->state().acq.runDown); // still running
    EXPECT_FALSE(p.link->demoMode());
    for (const Payload& report : p.model.received()) {
        EXPECT_NE(report[0], cmd::Settings); // no defaults sent
        EXPECT_NE(report[0], cmd::Stop);
    }
    p.controller->FormClose();
    EXPECT_EQ(p.iniValue("Hardware", "DemoMode"), QStringLiteral("0"));
}

TEST(HardwareSetup, ChoosingTheInstrumentWithoutOneFallsBackToDemo) {
    Program p({"[Hardware]", "DemoMode=1"});
    p.transport->attached = false;
    p.start();
    p.prompts.calls.clear();
    p.prompts.answer(false);
    p.controller->hardwareSetup();
    EXPECT_EQ(p.prompts.calls,
              (QStringList{"chooseDemoMode: demo", "noHardwareResponse", "information: " + kDemoNoHardware}));
    EXPECT_TRUE(p.link->demoMode());
    p.prompts.calls.clear();
    p.prompts.answer(true);
    p.controller->hardwareSetup();
    // Choosing demo directly gives a differently worded message, with a lower-case "demo mode".
    EXPECT_EQ(p.prompts.calls,
              (QStringList{"chooseDemoMode: demo",
                           "information: Software runs now in demo mode.\rClick 'Run' to start the demo."}));
    // Both ways into demo mode tell the generator.
    EXPECT_EQ(p.hookCalls.filter(QStringLiteral("hardwareSelected")).size(), 2);
}

TEST(DeviceLoss, NoHardwareResponseIsShownOnceFromTheEventLoop) {
    Program p({"[Menu]", "HWdialog=0"});
    p.start();
    p.prompts.calls.clear();
    p.scope->SpeedButtonRunClick(true);
    p.model.disconnected = true;
    Payload report{};
    // The failing read must not show the prompt itself. The prompt waits for the event loop.
    EXPECT_EQ(p.link->USBRead(report, 10), IoStatus::Error);
    EXPECT_TRUE(p.prompts.calls.isEmpty()); // not from inside the read
    QCoreApplication::processEvents();
    // A second failure before the prompt is shown does not add another prompt.
    EXPECT_EQ(p.link->USBRead(report, 10), IoStatus::Error);
    QCoreApplication::processEvents();
    EXPECT_EQ(p.prompts.calls, QStringList{"noHardwareResponse"});
    // After the loss, acquisition is stopped, the scope is idle and the device is closed.
    EXPECT_FALSE(p.scope->state().acq.runDown);
    EXPECT_TRUE(p.scope->idle());
    EXPECT_FALSE(p.link->deviceOpened());

    // After reconnecting, choosing the instrument opens it again.
    p.model.disconnected = false; // reconnected and chosen again: a later loss is reported again
    p.prompts.answer(false);
    p.controller->hardwareSetup();
    EXPECT_TRUE(p.link->deviceOpened());
}

TEST(Shutdown, AMaximisedWindowKeepsItsStoredPlaceAndRestoreDefaultsDeletesTheFile) {
    Program p({"[ScopeMainForm]", "Top=5", "Left=6", "Width=700", "Height=500", "[Menu]", "HWdialog=0"});
    p.start();
    // A maximised window keeps the stored normal geometry (Width 700) and only sets Status=1.
    p.controller->setMainWindowGeometry({0, 0, 1920, 1080}, false); // maximised
    p.controller->FormClose();
    EXPECT_EQ(p.iniValue("ScopeMainForm", "Width"), QStringLiteral("700"));
    EXPECT_EQ(p.iniValue("ScopeMainForm", "Status"), QStringLiteral("1"));

    Program q({"[Menu]", "HWdialog=0", "Dot_Join=0"});
    QSignalSpy quit(q.controller.get(), &AppController::quitRequested);
    // Emits quitRequested at once. The configuration file is deleted at the following close rather
    // than written.
    q.controller->restoreDefaultsAndExit();
    EXPECT_EQ(quit.count(), 1);
    q.controller->FormClose();
    EXPECT_FALSE(QFile::exists(q.configPath())); // the next start is a first run
}

TEST(Startup, OptionsOfTheConfigurationReachTheOscilloscopeAndBack) {
    // These options are applied while the constructor reads the configuration, before start().
    Program p({"[Menu]", "HWdialog=0", "ClearDisplay=1", "Rate_on=1", "NoNote=1"});
    EXPECT_TRUE(p.scope->state().acq.clearDisplayOnRun);
    EXPECT_TRUE(p.scope->state().sampleRateShown);
    EXPECT_TRUE(p.scope->state().etsNoticeNever);
    p.scope->setClearDisplayOnRun(false);
    p.controller->FormClose();
    EXPECT_EQ(p.iniValue("Menu", "ClearDisplay"), QStringLiteral("0"));
    EXPECT_EQ(p.iniValue("Menu", "NoNote"), QStringLiteral("1"));
}

TEST(ConfigurationFile, ProblemsAreToldOnceAndNothingInTheFileIsLost) {
    // The header plus kMaxFileSize filler bytes makes the file larger than the limit.
    const QByteArray oversized = "[Calibration]\r\noffs_1=140\r\n" + QByteArray(IniFile::kMaxFileSize, ';');
    struct Case {
        const char* name;
        std::function<void(const QString& path)> prepare;
        QString message; // the start of the one warning
        bool untouched;  // the file is exactly as it was
    };
    auto writeRaw = [](const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    std::vector<Case> cases{
        {"over 1 MiB", [&](const QString& path) { writeRaw(path, oversized); },
         QStringLiteral(
             "Cannot read the file \"%1\": the file is larger than 1048576 bytes.\rTarvik starts with "
             "the default settings and leaves the file as it is.\rThe settings of this session will "
             "not be kept."),
         true},
        {"unreadable (a folder)", [](const QString& path) { QDir().mkpath(path); },
         QStringLiteral("Cannot read the file \"%1\""), true},
        {"its folder cannot be made",
         [&](const QString& path) {
             // A regular file put where the config folder should be, so the folder cannot be made.
             writeRaw(QFileInfo(path).absolutePath(), "a file in the folder's place");
         },
         QStringLiteral("Cannot create the folder"), false},
    };
    // Root may write whatever the modes say, so the read-only case is added only for other users.
    if (::geteuid() != 0) { // root may write whatever the modes say
        cases.push_back({"read-only file",
                         [&](const QString& path) {
                             writeRaw(path, "[Menu]\r\nHWdialog=0\r\n");
                             QFile::setPermissions(path, QFile::ReadOwner);
                         },
                         QStringLiteral("The file \"%1\" could not be written: "), true});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program p({}, c.prepare);
        // Snapshot taken only when a regular file is there; otherwise there is nothing to compare.
        const QByteArray before = QFileInfo(p.configPath()).isFile() ? readAll(p.configPath()) : QByteArray();
        // With no instrument, the configuration warning is the first prompt of the start.
        p.transport->attached = false;
        p.start();
        ASSERT_FALSE(p.prompts.calls.isEmpty());
        const QString expected = QStringLiteral("warning: ") + c.message.arg(p.configPath());
        EXPECT_TRUE(p.prompts.calls.first().startsWith(expected)) << p.prompts.calls.first().toStdString();
        EXPECT_TRUE(p.prompts.calls.first().endsWith(
            QStringLiteral("The settings of this session will not be kept.")));
        // Nothing is read from the file, so the calibration values stay at their defaults.
        EXPECT_EQ(p.scope->state().calibration, CalibrationValues{}); // nothing read: the defaults
        p.prompts.calls.clear();
        p.controller->FormClose();
        // The close must not repeat the warning or add a write error.
        EXPECT_TRUE(p.prompts.calls.isEmpty()) << "told once: " << p.prompts.calls.join('|').toStdString();
        // Only cases marked untouched that have a real file are compared byte for byte.
        if (c.untouched && QFileInfo(p.configPath()).isFile()) {
            EXPECT_EQ(readAll(p.configPath()), before);
        }
    }
}

TEST(ConfigurationFile, AFullDiskAtTheCloseKeepsTheFileAndSaysSo) {
    Program p({"[Menu]", "HWdialog=0"});
    p.start();
    EXPECT_TRUE(p.prompts.calls.isEmpty());
    // This snapshot holds Running=1, written at the start.
    const QByteArray before = readAll(p.configPath()); // with Running=1
    {
        // Limits written files to ten bytes more than the current file. The full configuration
        // written at the close does not fit.
        test::FileSizeLimit limit(before.size() + 10); // the full file does not fit
        p.controller->FormClose();
    }
    // The failed write leaves the earlier file byte for byte, and a single warning names the error
    // text.
    EXPECT_EQ(readAll(p.configPath()), before);
    EXPECT_EQ(
        p.prompts.calls,
        QStringList{"warning: " + fileWriteFailedMessage(p.configPath(), QStringLiteral("File too large"))});
}

TEST(Shutdown, ClosingBeforeTheDeferredStepWritesBackWhatItWouldHaveRead) {
    Program p({"[Menu]", "HWdialog=0", "Skin=4", "[Persistence]", "LowColor=3", "Duration=31",
               "[Wave_Parameters]", "Top=1", "Left=2", "Width=300", "Height=200"});
    bool collected = false;
    // Windows never placed by the deferred step are not collected at the close.
    p.controller->hooks.collectWindows = [&] { collected = true; };
    ASSERT_FALSE(p.controller->startupDone());
    // Closing before the deferred step writes back the file's values unchanged, including ones the
    // step would have read.
    p.controller->FormClose();
    EXPECT_FALSE(collected) << "windows never placed have no place to keep";
    EXPECT_EQ(p.iniValue("Menu", "Skin"), QStringLiteral("4"));
    EXPECT_EQ(p.iniValue("Persistence", "LowColor"), QStringLiteral("3"));
    EXPECT_EQ(p.iniValue("Persistence", "Duration"), QStringLiteral("31"));
    EXPECT_EQ(p.iniValue("Wave_Parameters", "Width"), QStringLiteral("300"));
}

TEST(Shutdown, ClosingWhileRunningClosesAtOnceAndWaitsForNothing) {
    Program p({"[Menu]", "HWdialog=0"});
    p.start();
    QSignalSpy frames(p.scope.get(), &ScopeController::frameDisplayed);
    p.scope->SpeedButtonRunClick(true);
    // At least two frames, so a capture is really under way.
    ASSERT_TRUE(p.clock.advanceUntil([&] { return frames.count() >= 2; }, 2000));
    QSignalSpy retry(p.controller.get(), &AppController::closeRetry);
    p.model.clearReceived();

    // No time passes between the close query and the written file: the close neither retries
    // nor waits for a timer, a reply or the end of a capture.
    const std::int64_t closing = p.clock.nowMs();
    const qsizetype shown = frames.count();
    EXPECT_TRUE(p.controller->FormCloseQuery());
    p.controller->FormClose();
    EXPECT_EQ(p.clock.nowMs(), closing);
    EXPECT_EQ(p.iniValue("Status", "Running"), QStringLiteral("0"));
    // The first report of the close and its last, in that order, with nothing sent after the
    // power-off.
    EXPECT_EQ(p.codesSent().front(), 9) << "the capture is stopped";
    EXPECT_EQ(p.codesSent().back(), 20) << "then the power-off";
    EXPECT_FALSE(p.link->deviceOpened());
    // Ten retry periods later there are still no retries and no new frames.
    p.clock.advance(10 * AppController::kCloseRetryMs);
    EXPECT_EQ(retry.count(), 0);
    EXPECT_EQ(frames.count(), shown) << "nothing runs on after the close";
}
