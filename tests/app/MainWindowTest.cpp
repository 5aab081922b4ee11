// The real main window against the virtual instrument on its socket: pressing "Run" shows
// "Running" and frames arrive; releasing it stops the instrument; closing powers it down.

#include "DemoProgram.h"
#include "SocketProgram.h"
#include "app/gui/Program.h"
#include "device/sim/SimServer.h"
#include "files/IniFile.h"
#include "support/TempDir.h"

#include <QAction>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <mutex>

using namespace tarvik;

namespace {

// Finds a button by its visible caption rather than its object name; null if none matches.
QPushButton* button(QWidget& window, const QString& text) {
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

} // namespace

TEST(MainWindow, RunAgainstTheVirtualInstrument) {
    test::SocketProgram rig;
    sim::SimServer& server = rig.server;
    std::mutex mutex;
    std::vector<int> codes;
    // Records the first byte of every payload the server receives; it is guarded by the mutex, as
    // are both reads of `codes` below.
    server.onReceived = [&](const Payload& p) {
        std::lock_guard lock(mutex);
        codes.push_back(p[0]);
    };
    // A 20 ms capture keeps frames arriving well inside the waits below; the lambda returns the
    // assigned value.
    server.withModel([](sim::InstrumentModel& m) { return m.captureTimeMs = 20; });
    rig.start();
    Program& program = *rig.program;

    auto* run = program.window().findChild<QPushButton*>(QStringLiteral("runButton"));
    auto* status = program.window().findChild<QLabel*>(QStringLiteral("statusLabel"));
    ASSERT_TRUE(run && status);
    QSignalSpy frames(&program.scope(), &ScopeController::frameDisplayed);
    QTest::mouseClick(run, Qt::LeftButton);
    EXPECT_EQ(status->text(), QStringLiteral("Running"));
    // Run is still down while at least three frames are shown within 10 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.count() >= 3; }, 10000));
    EXPECT_TRUE(run->isChecked());
    QTest::mouseClick(run, Qt::LeftButton);
    EXPECT_EQ(status->text(), QStringLiteral("Stopped"));
    EXPECT_TRUE(program.scope().idle());

    // The instrument goes away: Run finds it gone, and pressed again it stays up.
    server.disconnectAfter = 1;
    // With `disconnectAfter` set to 1, the server drops the link after this press.
    QTest::mouseClick(run, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !program.link().deviceOpened(); }, 5000));
    // The lost device must release Run by itself, not merely close the link.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !run->isChecked(); }, 5000));
    // Pressing Run again with no device does not leave it down or "Running", and the controller
    // stays idle.
    QTest::mouseClick(run, Qt::LeftButton);
    EXPECT_FALSE(run->isChecked());
    EXPECT_NE(status->text(), QStringLiteral("Running"));
    EXPECT_TRUE(program.scope().idle());
    // Setting -1 lets the server stay connected, so the reopen succeeds and returns 0.
    server.disconnectAfter = -1;
    ASSERT_TRUE(program.link().OpenDeviceW() == 0); // plugged in again, for the close below

    // The last code received must be 20 before the reads below, so the wait polls under the lock
    // until it arrives.
    program.window().close();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::lock_guard lock(mutex);
            return !codes.empty() && codes.back() == 20;
        },
        5000));
    std::lock_guard lock(mutex);
    // Code 10 must appear at least three times, once per frame read while Run was down.
    EXPECT_GE(std::count(codes.begin(), codes.end(), 10), 3); // frames were read
}

// The stored top-left (-7000, 5000) and width 20000 lie outside any normal screen.
TEST(MainWindow, AStoredPlaceOffEveryScreenIsBroughtBack) {
    test::TempDir dir;
    IniFile ini(dir.file(QStringLiteral("Tarvik.ini")));
    for (auto [key, value] : {std::pair{"Top", 5000}, {"Left", -7000}, {"Width", 20000}, {"Height", 300}})
        ini.writeInteger(QStringLiteral("ScopeMainForm"), QString::fromLatin1(key), value);
    ASSERT_TRUE(ini.save());
    CommandLineOptions options;
    options.device.kind = DeviceChoice::Kind::Demo;
    // The program is built but not started, so placement must already happen while it is
    // constructed.
    Program program(options, ini.path());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect placed(program.window().pos(), program.window().size());
    // The top-left is brought inside the primary screen's usable area, and the 20000 width is cut
    // to at most that area's width.
    EXPECT_TRUE(area.contains(placed.topLeft())) << placed.x() << "," << placed.y();
    EXPECT_LE(placed.width(), area.width());
}

// The status line names the interpolation chosen, until a later frame puts "Running" back.
TEST(MainWindow, SLSaysWhichInterpolationAndTheNextFrameSaysRunningAgain) {
    test::DemoProgram demo;
    Program& program = demo.program;
    program.scope().selectTimebase(QStringLiteral("0.2us"));
    // A trigger level of 55 lies inside channel 1's demo signal, so frames keep coming at the
    // 0.2us timebase.
    program.scope().setTriggerLevel(55); // inside the demo's channel 1 signal: the trigger fires
    QPushButton* sl = button(program.window(), QStringLiteral("S/L"));
    auto* run = program.window().findChild<QPushButton*>(QStringLiteral("runButton"));
    auto* status = program.window().findChild<QLabel*>(QStringLiteral("statusLabel"));
    ASSERT_TRUE(sl && run && status);
    ASSERT_TRUE(sl->isEnabled());
    QSignalSpy frames(&program.scope(), &ScopeController::frameDisplayed);
    QTest::mouseClick(run, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.count() >= 1; }, 5000));
    // The press comes after a frame is shown, so the status text can be checked while Run is still
    // down.
    QTest::mouseClick(sl, Qt::LeftButton);
    EXPECT_EQ(status->text(), QStringLiteral("Linear interpolation"));
    EXPECT_TRUE(program.scope().state().linearInterpolation);
    const int seen = frames.count();
    // The interpolation text stays only until the next frame arrives.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.count() > seen; }, 5000));
    EXPECT_EQ(status->text(), QStringLiteral("Running"));
    // A second press switches back, and the status now names sine interpolation.
    QTest::mouseClick(sl, Qt::LeftButton);
    EXPECT_EQ(status->text(), QStringLiteral("Sine interpolation"));
}

// Pressing Run removes the " - file" part of the title, whether in oscilloscope or spectrum mode.
TEST(MainWindow, RunGivesBackThePlainCaptionOfItsMode) {
    test::DemoProgram demo;
    Program& program = demo.program;
    auto* run = program.window().findChild<QPushButton*>(QStringLiteral("runButton"));
    ASSERT_TRUE(run);
    const std::pair<const char*, const char*> captions[] = {
        {"Tarvik - wave.txt", "Tarvik"}, {"Spectrum Analyzer - wave.txt", "Spectrum Analyzer"}};
    for (auto [shown, plain] : captions) {
        // The second pass enters spectrum mode before the file name is set, so the title starts
        // with "Spectrum Analyzer".
        if (plain == std::string_view("Spectrum Analyzer")) program.scope().fft1Click();
        program.scope().setDataFileName(QStringLiteral("wave.txt")); // as opening a data file does
        EXPECT_EQ(program.window().windowTitle(), QString::fromLatin1(shown));
        QTest::mouseClick(run, Qt::LeftButton); // down
        EXPECT_EQ(program.window().windowTitle(), QString::fromLatin1(plain));
        // Releasing Run here means the next pass starts with Run up again.
        QTest::mouseClick(run, Qt::LeftButton); // up
    }
}

// The generator's panel, menus and mode button exist but are hidden, yet their handlers still act.
TEST(MainWindow, TheGeneratorIsThereButNotShown) {
    test::DemoProgram demo;
    Program& program = demo.program;
    MainWindow& window = program.window();
    auto* panel = window.findChild<QWidget*>(QStringLiteral("generatorPanel"));
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isHidden());
    for (const char* menu : {"generatorOptionsMenu", "generatorToolsMenu"})
        EXPECT_FALSE(window.findChild<QMenu*>(QString::fromLatin1(menu))->menuAction()->isVisible()) << menu;
    EXPECT_FALSE(window.findChild<QAction*>(QStringLiteral("generatorHelpAction"))->isVisible());

    // The hidden controls are connected: "Sine" selects it, "More.." opens the dialog.
    QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("sineButton")), Qt::LeftButton);
    EXPECT_TRUE(program.generator().state().isDown(WaveKind::Sine));
    QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("moreButton")), Qt::LeftButton);
    EXPECT_TRUE(window.findChild<QDialog*>(QStringLiteral("moreWaveformsDialog"))->isVisible());

    // The hidden "Function Generator" mode button shows the engine window; the mode stays.
    auto* button = window.findChild<QPushButton*>(QStringLiteral("generatorButton"));
    // The mode button is hidden, yet the click sent to it still opens the engine window below.
    EXPECT_TRUE(button->isHidden());
    QTest::mouseClick(button, Qt::LeftButton);
    auto* engine = window.findChild<QWidget*>(QStringLiteral("generatorWindow"));
    ASSERT_TRUE(engine);
    EXPECT_TRUE(engine->isVisible());
    EXPECT_EQ(engine->windowTitle(), QStringLiteral("Function Generator"));
    // Opening the engine window does not change the mode: the oscilloscope button stays checked.
    EXPECT_TRUE(window.findChild<QPushButton*>(QStringLiteral("oscilloscopeButton"))->isChecked());
    engine->close(); // only hides it
    EXPECT_FALSE(engine->isVisible());
    // Hiding the engine window keeps the selected Sine wave.
    EXPECT_TRUE(program.generator().state().isDown(WaveKind::Sine));
}
