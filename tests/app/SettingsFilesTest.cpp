// Settings files in the whole program: the bytes a save writes, a recall that comes back
// byte for byte, the modes and options a recall leaves, the controls that show the recalled
// state, the File menu's items, the last settings kept from one run to the next, the file
// named on the command line, and the reports a recall sends to the instrument.

#include "app/gui/SettingsFiles.h"
#include "DemoProgram.h"
#include "SocketProgram.h"
#include "app/gui/RecorderMode.h"
#include "display/gui/PersistenceControls.h"
#include "recorder/gui/RecorderWindow.h"
#include "support/CrLf.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>
#include <mutex>

using namespace tarvik;

using tarvik::test::crlf;

namespace {

// Pastes the build-time source folder macro and the relative folder into one string literal, so
// the golden files are read from the source tree and not from the build folder.
QString golden(const char* name) {
    return QStringLiteral(TARVIK_SOURCE_DIR "/tests/app/settings/") + QLatin1String(name);
}

// A file that cannot be opened does not fail here. It yields the marker text instead, so the
// comparison fails and the marker shows up in the difference message.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// ASSERT_TRUE can be used here only because the helper returns void. On failure it returns from
// this helper, records a fatal failure for the running test, and leaves the file unwritten.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The first few lines where two files differ, for the failure message.
std::string difference(const QByteArray& got, const QByteArray& expected) {
    // Splits on '\n' alone, so a CRLF file keeps its '\r' on each line; the trimmed() calls below
    // remove it, so the message shows it on neither side.
    const QList<QByteArray> a = got.split('\n'), b = expected.split('\n');
    std::string out;
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QByteArray x = a.value(i), y = b.value(i);
        if (x != y)
            out += "line " + std::to_string(i + 1) + ": got \"" + x.trimmed().toStdString() +
                   "\", expected \"" + y.trimmed().toStdString() + "\"\n";
        // Stops once the message passes 600 characters, so a wholly different file still gives a
        // readable failure.
        if (out.size() > 600) break;
    }
    return out;
}

// Matches the caption exactly, including any '&' mnemonic, and looks only in the main window's
// File menu; returns nullptr when no item has that text.
QAction* fileItem(test::DemoProgram& demo, const QString& caption) {
    for (QAction* a : demo.program.window().fileMenu()->actions())
        if (a->text() == caption) return a;
    return nullptr;
}

} // namespace

// Saves the state right after start-up and compares it byte for byte with the stored file, so any
// change in key order, spelling or line ends shows as a difference.
TEST(SettingsFiles, AFreshSaveOfTheStartUpStateMatchesTheGoldenFile) {
    test::DemoProgram demo;
    const QString path = demo.dir.file(QStringLiteral("startup.set"));
    ASSERT_TRUE(demo.program.settingsFiles().file().save(path));
    const QByteArray expected = readAll(golden("startup.set"));
    const QByteArray got = readAll(path);
    EXPECT_EQ(got, expected) << difference(got, expected);
}

// The fixture is written out and recalled from a temporary folder, then saved to a second name, so
// the save cannot just copy back the file it read.
TEST(SettingsFiles, ACompleteFileRecalledAndSavedAgainGivesTheSameBytes) {
    test::DemoProgram demo;
    const QString in = demo.dir.file(QStringLiteral("in.set"));
    const QString out = demo.dir.file(QStringLiteral("out.set"));
    const QByteArray canonical = readAll(golden("canonical.set"));
    writeAll(in, canonical);
    SettingsFiles& files = demo.program.settingsFiles();
    ASSERT_TRUE(files.file().recall(in));
    ASSERT_TRUE(files.file().save(out));
    const QByteArray got = readAll(out);
    EXPECT_EQ(got, canonical) << difference(got, canonical);

    // What the fixture sets is what the program shows.
    const ScopeState& s = demo.program.scope().state();
    EXPECT_EQ(s.channel[0].rangeCaption, QStringLiteral("0.5V"));
    EXPECT_EQ(s.channel[1].position, -20);
    EXPECT_EQ(s.timebase.timeDivText, QStringLiteral("0.2ms"));
    EXPECT_EQ(s.persistence.low, 40);
    EXPECT_EQ(s.persistence.high, 64);
    // The recorder's positions and the oscilloscope's are one pair.
    EXPECT_EQ(demo.program.recorder().state().channel[1].position, -20);
    // The recall leaves the spectrum on and channel 1 off, and it sets the analyzer's zoom and log
    // axis and the generator's frequency and amplitude, all from the one file.
    EXPECT_TRUE(s.spectrumOn);
    EXPECT_FALSE(s.channel[1].on); // the spectrum of channel 1 alone, as the file was saved
    EXPECT_EQ(s.mathSelection, MathView::Difference);
    EXPECT_EQ(demo.program.analyzer().zoomButtonDown(), 4);
    EXPECT_TRUE(demo.program.analyzer().spectrum().logAxis());
    EXPECT_EQ(demo.program.generator().state().frequency, 2500.5);
    EXPECT_EQ(demo.program.generator().state().amplitude, 3);
}

TEST(SettingsFiles, TheDeviceKeysChooseTheModeAndAMissingFileLeavesModeAndOptionsAlone) {
    // Each case is the lines of a settings file and whether the spectrum must be on after
    // recalling it.
    struct Case {
        std::initializer_list<const char*> lines;
        bool spectrum;
    };
    // Scope=0 with FFT=0 still expects the spectrum on, Scope=1 alone expects it off, and Scope=1
    // with FFT=1 expects it on again.
    const Case cases[] = {{{"[Device]", "Scope=0", "FFT=0", "Recorder=0"}, true},
                          {{"[Device]", "Scope=1"}, false},
                          {{"[Device]", "Scope=1", "FFT=1"}, true}};
    test::DemoProgram demo;
    const QString path = demo.dir.file(QStringLiteral("mode.set"));
    // One program recalls all three files in turn, so each case starts from the state the case
    // before it left.
    for (const Case& c : cases) {
        writeAll(path, crlf(c.lines));
        ASSERT_TRUE(demo.program.settingsFiles().file().recall(path));
        // begin()[1] is the first key after "[Device]", which tells the cases apart in the failure
        // message.
        EXPECT_EQ(demo.program.scope().state().spectrumOn, c.spectrum) << c.lines.begin()[1];
        // No recall here turns on the recorder's mode.
        EXPECT_FALSE(demo.program.recorderMode().active());
    }

    // The command line names a file that is not there: the message, and nothing changes.
    CommandLineOptions options = test::DemoProgram::demo();
    options.settingsFile = demo.dir.file(QStringLiteral("missing.set"));
    test::TempDir other;
    // A second program, with its own ini file in another temporary folder, so the command-line
    // file is read at its start and the demo's configuration is not shared.
    Program program(options, other.file(QStringLiteral("Tarvik.ini")));
    // A copy taken before start(), so the options can be compared with what the program had before
    // it tried the missing file.
    const ScopeState start = program.scope().state();
    testing::internal::CaptureStderr();
    program.start();
    // The start-up work finishes asynchronously, so the stderr capture stays open until
    // startupDone reports it, for at most 5 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.controller().startupDone(); }, 5000));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Cannot open settings file " + options.settingsFile.toStdString()), std::string::npos)
        << said;
    EXPECT_FALSE(program.scope().state().spectrumOn);
    EXPECT_EQ(program.scope().state().dBmShown, start.dBmShown);
    EXPECT_EQ(program.scope().state().sampleRateShown, start.sampleRateShown);
    // Closes the window while the local program and its temporary folder still exist.
    program.window().close();
}

TEST(SettingsFiles, AbsentViewKeysToggleTheirOptionsAndTheMenuShowsIt) {
    test::DemoProgram demo;
    QAction* dBm = demo.menuItem(QStringLiteral("dBm Value"));
    QAction* rate = demo.menuItem(QStringLiteral("Sample Rate"));
    ASSERT_TRUE(dBm && rate);
    const QString path = demo.dir.file(QStringLiteral("view.set"));
    // This file has no dBm_Value key, and Sample_Rate=0 leaves the sample rate off.
    writeAll(path, crlf({"[View]", "Sample_Rate=0", "ClearDisplay=0", "[Device]", "Scope=1"}));
    ASSERT_TRUE(demo.program.settingsFiles().file().recall(path));
    EXPECT_TRUE(demo.program.scope().state().dBmShown); // toggled: older files rely on it
    EXPECT_TRUE(dBm->isChecked());
    EXPECT_FALSE(rate->isChecked());

    // With the key present, dBm stays on even though it was already on.
    writeAll(path, crlf({"[View]", "dBm_Value=1", "Sample_Rate=1", "ClearDisplay=0", "[Device]", "Scope=1"}));
    ASSERT_TRUE(demo.program.settingsFiles().file().recall(path));
    EXPECT_TRUE(demo.program.scope().state().dBmShown); // set, not toggled
    EXPECT_TRUE(dBm->isChecked());
    EXPECT_TRUE(rate->isChecked());
    EXPECT_TRUE(demo.program.scope().state().sampleRateShown);
}

TEST(SettingsFiles, EveryControlShowsTheRecalledState) {
    test::DemoProgram demo;
    MainWindow& window = demo.program.window();
    const QString path = demo.dir.file(QStringLiteral("controls.set"));
    writeAll(path, crlf({"[Interpolation]",
                         "Linear=1",
                         "[CH1]",
                         "0.1V=1",
                         "[Time]",
                         "0.2us=1",
                         "[Trigger]",
                         "HF_Reject=1",
                         "[View]",
                         "dBm_Value=0",
                         "Sample_Rate=0",
                         "DotJoin=0",
                         "ClearDisplay=1",
                         "[DSO_Markers]",
                         "Markers_1=1",
                         "[FFT_Window]",
                         "Hamming=1",
                         "[FFT_Options]",
                         "Maximum=1",
                         "[FFT_Markers]",
                         "Markers_2=1",
                         "[Persistence]",
                         "VariablePersistence=1",
                         "Duration=31",
                         "[Device]",
                         "Scope=1"}));
    ASSERT_TRUE(demo.program.settingsFiles().file().recall(path));
    // The "S/L" button is found by its caption anywhere in the window. The range button must sit
    // in the group box titled "CH1", because other channels have buttons with the same captions.
    QPushButton* sl = nullptr;
    // Range key names are not the button captions. As later tests show, "30mV" stands for "0.2V"
    // and "3V" for "5V".
    QPushButton* range = nullptr; // channel 1's "0.5V"
    for (QPushButton* b : window.findChildren<QPushButton*>()) {
        if (b->text() == QLatin1String("S/L")) sl = b;
        auto* box = qobject_cast<QGroupBox*>(b->parentWidget());
        if (b->text() == QLatin1String("0.5V") && box && box->title() == QLatin1String("CH1")) range = b;
    }
    ASSERT_TRUE(sl && range);
    EXPECT_TRUE(sl->isChecked());
    EXPECT_TRUE(range->isChecked());
    // Captions must match the menu text exactly, including '&' mnemonics and trailing spaces; "&&"
    // is one literal ampersand. Each item must exist and be checked.
    for (const char* caption : {"Noise Reject", "Clear Display on Run/Single Click", "Markers (DSO) ",
                                "Ha&mming", "&Maximum", "Markers (FFT)  f && dV", "Variable Persistence"})
        EXPECT_TRUE(demo.menuItem(QLatin1String(caption)) &&
                    demo.menuItem(QLatin1String(caption))->isChecked())
            << caption;
    // These items must read unchecked after the recall.
    for (const char* caption : {"Dot Join", "Infinite Persistence", "&Rectangle"})
        EXPECT_FALSE(demo.menuItem(QLatin1String(caption))->isChecked()) << caption;
    EXPECT_EQ(demo.program.scope().state().persistence.variableDuration, 31);
}

TEST(SettingsFiles, PersistenceOptionsAreAppliedAsOkDoesAndAnUnknownDurationIsIgnored) {
    test::DemoProgram demo;
    const QString path = demo.dir.file(QStringLiteral("persist.set"));
    // A Low above the High in force comes with its High: 40 and 64, not 31.
    writeAll(path, crlf({"[Persistence]", "NormalPersistence=0", "Persistence_with_Intensity_Grading=1",
                         "Number_of_Acquisitions=200", "LowColor=40", "HighColor=64", "Duration=9",
                         "Duration2=100", "[Device]", "Scope=1"}));
    ASSERT_TRUE(demo.program.settingsFiles().file().recall(path));
    const PersistenceState& p = demo.program.scope().state().persistence;
    // Persistence_with_Intensity_Grading=1 with NormalPersistence=0 is expected to give mode 2.
    EXPECT_EQ(p.mode, 2);
    EXPECT_EQ(p.low, 40);
    EXPECT_EQ(p.high, 64);
    EXPECT_EQ(p.limit, 200u);
    EXPECT_EQ(p.variableDuration, 15); // 9 and 100 are not among the choices
    // Duration2=100 is also ignored and leaves 31.
    EXPECT_EQ(p.gradedDuration, 31);
    // The options window shows the values in force.
    PersistenceControls* controls = demo.program.window().persistenceControls();
    ASSERT_TRUE(controls);
    // Gathers the text of the line edits in the controls and in every top-level window, because
    // the options window may be shown as a window of its own. Duplicates do no harm, since only
    // contains() is checked.
    QStringList boxes;
    for (QLineEdit* e : controls->findChildren<QLineEdit*>()) boxes << e->text();
    for (QWidget* w : QApplication::topLevelWidgets())
        for (QLineEdit* e : w->findChildren<QLineEdit*>()) boxes << e->text();
    EXPECT_TRUE(boxes.contains(QStringLiteral("40")) && boxes.contains(QStringLiteral("64")))
        << boxes.join(',').toStdString();
}

TEST(SettingsFiles, TheFileMenuHasTheItemsAndTheLastSettingsComeBackAtTheNextStart) {
    test::TempDir dir;
    const QString ini = dir.file(QStringLiteral("Tarvik.ini"));
    // The last-settings file sits beside the ini file in the same temporary folder, so the second
    // run finds what the first one wrote.
    const QString last = dir.file(QStringLiteral("settingsova.ini"));
    {
        // Each block is one run of the program, and leaving the block destroys it before the next
        // run starts.
        test::DemoProgram demo(ini);
        QAction* save = fileItem(demo, QStringLiteral("Save Oscilloscope Settings..."));
        QAction* recall = fileItem(demo, QStringLiteral("Recall Oscilloscope Settings..."));
        QAction* option = fileItem(demo, QStringLiteral("Save/Recall Last Oscilloscope Settings"));
        ASSERT_TRUE(save && recall && option);
        EXPECT_FALSE(save->isVisible());
        EXPECT_FALSE(recall->isVisible());
        EXPECT_TRUE(option->isVisible());
        EXPECT_FALSE(option->isChecked());
        // Headless the dialogs are cancelled: nothing is written, nothing changes. The
        // recorder's hidden items ask the same questions.
        QMenu* recorderFile = demo.program.recorderWindow().fileMenu();
        QAction* recorderSave = nullptr;
        QAction* recorderRecall = nullptr;
        for (QAction* a : recorderFile->actions()) {
            if (a->text() == QLatin1String("Save Settings...")) recorderSave = a;
            if (a->text() == QLatin1String("Recall Settings...")) recorderRecall = a;
        }
        ASSERT_TRUE(recorderSave && recorderRecall);
        EXPECT_FALSE(recorderSave->isVisible());
        testing::internal::CaptureStderr();
        // Headless, each dialog is cancelled and its question is written to stderr. The main
        // window's two items and the recorder's two hidden items are triggered together.
        for (QAction* item : {save, recall, recorderSave, recorderRecall}) item->trigger();
        const std::string asked = testing::internal::GetCapturedStderr();
        for (const char* question : {"save file (cancelled): Save Oscilloscope Settings",
                                     "open file (cancelled): Recall Oscilloscope Settings"}) {
            const std::string q = question;
            const auto first = asked.find(q);
            EXPECT_NE(first, std::string::npos) << asked;
            // Searching again past the first match needs a second occurrence: one from the main
            // window's item and one from the recorder's.
            EXPECT_NE(asked.find(q, first + 1), std::string::npos) << asked; // twice
        }
        EXPECT_FALSE(demo.program.scope().state().spectrumOn);
        // Only the ini file is in the folder, so none of the cancelled dialogs wrote a file.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Tarvik.ini")});

        option->trigger();
        EXPECT_TRUE(demo.program.configuration().menu.saveRecallLastSettings);
        // Range 4 of channel 0 is "0.2V"; the check after this block finds it saved as the CH1 key
        // "30mV".
        demo.program.scope().selectRange(0, 4); // "0.2V"
        demo.program.scope().selectTimebase(QStringLiteral("20us"));
        demo.program.scope().fft1Click();
        // The window's close saves the last settings because the option was just turned on.
        demo.program.window().close(); // the close query saves
        EXPECT_TRUE(QFile::exists(last));
    }
    // Read after the first run's program is destroyed, so the file on disk is what the close
    // wrote.
    IniFile saved(last);
    ASSERT_TRUE(saved.load());
    EXPECT_TRUE(saved.readBool(QStringLiteral("CH1"), QStringLiteral("30mV"), false));
    EXPECT_TRUE(saved.readBool(QStringLiteral("Device"), QStringLiteral("FFT"), false));
    {
        // A second run on the same ini file recalls the last settings at start-up and has the
        // option checked.
        test::DemoProgram demo(ini);
        const ScopeState& s = demo.program.scope().state();
        EXPECT_EQ(s.channel[0].rangeCaption, QStringLiteral("0.2V"));
        EXPECT_EQ(s.timebase.timeDivText, QStringLiteral("20us"));
        EXPECT_TRUE(s.spectrumOn);
        EXPECT_TRUE(fileItem(demo, QStringLiteral("Save/Recall Last Oscilloscope Settings"))->isChecked());
        // Unchecked: the file stays as it is at the next close.
        fileItem(demo, QStringLiteral("Save/Recall Last Oscilloscope Settings"))->trigger();
        demo.program.scope().SpeedButton22Click();
    }
    IniFile kept(last);
    ASSERT_TRUE(kept.load());
    EXPECT_TRUE(kept.readBool(QStringLiteral("Device"), QStringLiteral("FFT"), false));
}

TEST(SettingsFiles, ALastSettingsFileThatCannotBeWrittenIsReportedOnStandardError) {
    test::TempDir dir;
    // A folder in place of the last-settings file makes the save at close fail.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("settingsova.ini"))); // a folder in its place
    test::DemoProgram demo(dir.file(QStringLiteral("Tarvik.ini")));
    // The option is set in the configuration directly, not through the menu, so the close tries to
    // save.
    demo.program.configuration().menu.saveRecallLastSettings = true;
    testing::internal::CaptureStderr();
    demo.program.window().close();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("tarvik: the last settings were not saved"), std::string::npos) << said;
    EXPECT_NE(said.find("settingsova.ini"), std::string::npos) << said;
}

TEST(SettingsFiles, ARelativeCommandLineNameIsTakenFromTheCurrentFolder) {
    test::TempDir dir;
    writeAll(dir.file(QStringLiteral("bench.set")), crlf({"[CH2]", "3V=1", "[Device]", "Scope=1"}));
    const QString cwd = QDir::currentPath();
    // The relative name on the command line is resolved against the current folder at start-up.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    CommandLineOptions options = test::DemoProgram::demo();
    options.settingsFile = QStringLiteral("bench.set");
    Program program(options, dir.file(QStringLiteral("Tarvik.ini")));
    program.start();
    const bool started = QTest::qWaitFor([&] { return program.controller().startupDone(); }, 5000);
    // The folder is restored before the ASSERT below, because a failed ASSERT returns from the
    // test and would leave the process in the temporary folder.
    QDir::setCurrent(cwd);
    ASSERT_TRUE(started);
    // The CH2 key "3V" selects channel 2's "5V" range.
    EXPECT_EQ(program.scope().state().channel[1].rangeCaption, QStringLiteral("5V"));
    EXPECT_FALSE(program.scope().state().spectrumOn);
    program.window().close();
}

// The reports a recall sends, as the instrument receives them.
class SettingsReports : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before the rig starts so no payload is missed. The callback runs on the
        // instrument's thread, so every access to received is under the mutex.
        rig.server.onReceived = [this](const Payload& p) {
            std::lock_guard lock(mutex);
            received.push_back(p);
        };
        // Passes a fatal failure inside rig.start() on as a failure of SetUp, so the test body
        // does not run with no program.
        ASSERT_NO_FATAL_FAILURE(rig.start());
        program = rig.program.get();
    }
    // Recalls the lines and returns the settings reports (code 14 with a gain code) sent for it.
    std::vector<Payload> recall(std::initializer_list<const char*> lines) {
        // Clearing received before the recall keeps only the payloads that this recall causes.
        const QString path = rig.dir.file(QStringLiteral("r.set"));
        writeAll(path, crlf(lines));
        {
            std::lock_guard lock(mutex);
            received.clear();
        }
        EXPECT_TRUE(program->settingsFiles().file().recall(path));
        // Every report written has reached the instrument once the last one has.
        const Payload last = program->link().commandBuffer;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                std::lock_guard lock(mutex);
                return !received.empty() && received.back() == last;
            },
            5000));
        std::lock_guard lock(mutex);
        std::vector<Payload> settings;
        for (const Payload& p : received)
            if (p[0] == 14 && p[1] >= 1 && p[1] <= 6) settings.push_back(p);
        return settings;
    }
    // Takes byte 1+channel of each report and drops consecutive repeats, so the values 6, 6, 5
    // give {6, 5}: the sequence of gains the channel went through.
    static std::vector<int> gains(const std::vector<Payload>& reports, int channel) {
        std::vector<int> g;
        for (const Payload& p : reports)
            if (g.empty() || g.back() != p[1 + channel]) g.push_back(p[1 + channel]);
        return g;
    }

    // Members are destroyed in reverse order, so the mutex and received outlive rig, whose
    // destruction stops the instrument thread that calls the callback.
    std::mutex mutex; // before the instrument, whose thread records until the program has closed
    std::vector<Payload> received;
    test::SocketProgram rig;
    Program* program = nullptr;
};

TEST_F(SettingsReports, EachRangeKeyThatReadsTrueIsSentAsAClickWould) {
    const ScopeState& s = program->scope().state();
    // Both CH1 keys read true: "3V" is applied first, then "1V".
    std::vector<Payload> reports = recall({"[CH1]", "3V=1", "1V=1", "[View]", "dBm_Value=0", "Sample_Rate=0",
                                           "ClearDisplay=0", "[Device]", "Scope=1"});
    ASSERT_FALSE(reports.empty());
    std::vector<int> ch1 = gains(reports, 0);
    ASSERT_GE(ch1.size(), 2u);
    // "5V" (gain code 6) went out, then "2V" (5); the last key wins.
    EXPECT_NE(std::find(ch1.begin(), ch1.end(), 6), ch1.end());
    EXPECT_EQ(ch1.back(), 5);
    EXPECT_EQ(s.channel[0].rangeCaption, QStringLiteral("2V"));

    // All range keys 0: the current range is applied again, and still stands.
    program->scope().selectRange(1, 3); // "0.5V"
    reports = recall({"[CH2]", "3V=0", "1V=0", "0.3V=0", "0.1V=0", "30mV=0", "10mV=0", "[View]",
                      "dBm_Value=0", "Sample_Rate=0", "ClearDisplay=0", "[Device]", "Scope=1"});
    EXPECT_EQ(s.channel[1].rangeCaption, QStringLiteral("0.5V"));
    // Even with no range key true, reports are still sent for the recall.
    EXPECT_FALSE(reports.empty());

    // "Linear" equal to the state runs nothing; "Ext" is not restored; the horizontal position
    // is the last key applied.
    // (400 is beyond the range of "1ms", within that of "5us", which the file selects first.)
    program->scope().selectTimebase(QStringLiteral("0.2us")); // where "S/L" acts
    recall({"[Interpolation]", "Linear=0", "[Time]", "5us=1", "[Trigger]", "Ext=1", "CH2=1", "Position_x=400",
            "[View]", "dBm_Value=0", "Sample_Rate=0", "ClearDisplay=0", "[Device]", "Scope=1"});
    // With Linear=0 the status does not show sine interpolation after "S/L" was set up to act at
    // "0.2us".
    EXPECT_NE(s.acq.status, QStringLiteral("Sine interpolation"));
    // "Ext=1" comes before "CH2=1", yet the source ends as channel 2.
    EXPECT_EQ(s.trigger.source, trig::SourceCh2);
    EXPECT_EQ(s.timebase.timeDivText, QStringLiteral("5us"));
    // Position 400 stands because "5us" is applied before it.
    EXPECT_EQ(s.timebase.position, 400);
}
