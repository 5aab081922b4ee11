// The big screen in the whole program: "Big Screen" and Alt+B from the main window and from
// the big window itself, its place and open state across a restart ("Hide_Scope" keeps it
// closed, a place off every screen comes back onto one), W and the right click reaching the
// program's windows, the autoset panel on both windows, printing the big image, and the twin
// history controls.

#include "DemoProgram.h"
#include "app/gui/RecorderMode.h"
#include "display/gui/HistoryBar.h"
#include "display/gui/ScreenWidget.h"
#include "files/IniFile.h"
#include "files/gui/PrintPreview.h"
#include "ui/gui/AddTextWindow.h"
#include "ui/gui/BigScreenWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

QPushButton* bigScreenButton(Program& program) {
    return program.window().findChild<QPushButton*>(QStringLiteral("bigScreenButton"));
}

// A program started on a configuration file written beforehand.
struct ConfiguredProgram {
    explicit ConfiguredProgram(const std::function<void(IniFile&)>& write) {
        IniFile ini(dir.file(QStringLiteral("Tarvik.ini")));
        write(ini);
        EXPECT_TRUE(ini.save());
        program = std::make_unique<Program>(test::DemoProgram::demo(), ini.path());
        program->start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return program->controller().startupDone(); }, 5000));
    }
    ~ConfiguredProgram() { program->window().close(); }
    test::TempDir dir;
    std::unique_ptr<Program> program;
};

} // namespace

TEST(BigScreenProgram, BigScreenAndAltBFromEitherWindow) {
    test::DemoProgram demo;
    Program& program = demo.program;
    BigScreenWindow& big = program.bigScreenWindow();
    QPushButton* button = bigScreenButton(program);
    ASSERT_TRUE(button);
    EXPECT_FALSE(big.isVisible());

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(big.isVisible());
    EXPECT_EQ(big.windowTitle(), QStringLiteral("Oscilloscope"));
    big.activateWindow();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QApplication::activeWindow() == static_cast<QWidget*>(&big); }, 2000));
    QTest::keyClick(&big, Qt::Key_B, Qt::AltModifier); // from the big window: closes it
    EXPECT_FALSE(big.isVisible());
    EXPECT_FALSE(button->isChecked());
    program.window().activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &program.window(); }, 2000));
    QTest::keyClick(&program.window(), Qt::Key_B, Qt::AltModifier); // from the main window
    EXPECT_TRUE(big.isVisible());
    EXPECT_TRUE(button->isChecked());
    big.close(); // closing the window releases the button
    EXPECT_FALSE(button->isChecked());
}

TEST(BigScreenProgram, PlaceAndOpenStateSurviveARestartUnlessHideScope) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QString path;
    {
        ConfiguredProgram run([](IniFile& ini) {
            ini.writeBool(QStringLiteral("Big_Screen"), QStringLiteral("Visible"), true);
            for (auto [key, value] :
                 {std::pair{"Top", 9000}, {"Left", -9000}, {"Width", 1009}, {"Height", 637}})
                ini.writeInteger(QStringLiteral("Big_Screen"), QString::fromLatin1(key), value);
        });
        BigScreenWindow& big = run.program->bigScreenWindow();
        EXPECT_TRUE(big.isVisible()); // reopened at start-up, on a screen
        EXPECT_TRUE(area.contains(big.pos())) << big.pos().x() << "," << big.pos().y();
        EXPECT_TRUE(bigScreenButton(*run.program)->isChecked());
        big.move(area.topLeft() + QPoint(30, 40));
        run.program->window().close();
        IniFile written(run.dir.file(QStringLiteral("Tarvik.ini")));
        ASSERT_TRUE(written.load());
        EXPECT_TRUE(written.readBool(QStringLiteral("Big_Screen"), QStringLiteral("Visible"), false));
        EXPECT_EQ(written.readInteger(QStringLiteral("Big_Screen"), QStringLiteral("Left"), 0),
                  area.left() + 30);
        EXPECT_EQ(written.readInteger(QStringLiteral("Big_Screen"), QStringLiteral("Top"), 0),
                  area.top() + 40);
    }
    ConfiguredProgram hidden([](IniFile& ini) {
        ini.writeBool(QStringLiteral("Big_Screen"), QStringLiteral("Visible"), true);
        ini.writeBool(QStringLiteral("Menu"), QStringLiteral("Hide_Scope"), true);
    });
    EXPECT_FALSE(hidden.program->bigScreenWindow().isVisible());
}

TEST(BigScreenProgram, KeysMouseAndPanelsReachTheProgramsWindows) {
    test::DemoProgram demo;
    Program& program = demo.program;
    BigScreenWindow& big = program.bigScreenWindow();
    big.setOpen(true);

    QTest::keyClick(&big, Qt::Key_W);
    auto* parameters = program.window().findChild<QDialog*>();
    QWidget* parametersWindow = nullptr;
    for (QDialog* d : program.window().findChildren<QDialog*>())
        if (d->windowTitle() == QStringLiteral("Waveform Parameters")) parametersWindow = d;
    ASSERT_TRUE(parameters && parametersWindow);
    EXPECT_TRUE(parametersWindow->isVisible());

    auto* addText = program.window().findChild<AddTextWindow*>();
    ASSERT_TRUE(addText);
    QTest::mouseClick(big.screenWidget(), Qt::RightButton, {}, QPoint(400, 301));
    EXPECT_TRUE(addText->isVisible());
    EXPECT_EQ(program.screen().annotation().x, 395);
    EXPECT_EQ(program.screen().annotation().y, 145);
    // A shown annotation keeps its place while "Add Text" is closed.
    ScopeScreen::Annotation shown = program.screen().annotation();
    shown.shown = true;
    program.screen().setAnnotation(shown);
    addText->hide();
    QTest::mouseClick(big.screenWidget(), Qt::RightButton, {}, QPoint(100, 101));
    EXPECT_TRUE(addText->isVisible());
    EXPECT_EQ(program.screen().annotation().x, 395);

    // Autoset's panel shows on both windows, and goes with it.
    program.scope().SpeedButtonRunClick(true);
    program.autoset().Autoset1Click();
    auto* panel = big.findChild<QLabel*>(QStringLiteral("progressPanel"));
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->text(), QStringLiteral("AUTOSET - Please wait..."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !program.autoset().running(); }, 20000));
    EXPECT_FALSE(panel->isVisible());
}

TEST(BigScreenProgram, TheKeysActOnNothingWhileTheRecorderIsActive) {
    test::DemoProgram demo;
    Program& program = demo.program;
    BigScreenWindow& big = program.bigScreenWindow();
    big.setOpen(true);
    QWidget* parametersWindow = nullptr;
    for (QDialog* d : program.window().findChildren<QDialog*>())
        if (d->windowTitle() == QStringLiteral("Waveform Parameters")) parametersWindow = d;
    ASSERT_TRUE(parametersWindow);
    QTest::mouseClick(program.window().findChild<QPushButton*>(QStringLiteral("recorderButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(program.recorderMode().active());
    QTest::keyClick(&big, Qt::Key_W);
    EXPECT_FALSE(parametersWindow->isVisible());
}

TEST(BigScreenProgram, PrintingTakesTheBigImageWhileItIsShown) {
    test::DemoProgram demo;
    Program& program = demo.program;
    auto* preview = program.window().findChild<PrintPreview*>();
    ASSERT_TRUE(preview);
    // The printed image has the proportions of the screen it came from.
    auto proportions = [&] {
        demo.menuItem(QStringLiteral("Print..."))->trigger();
        const ImageRect r = preview->previewPageLayout()->image;
        return static_cast<double>(r.width()) / r.height();
    };
    program.bigScreenWindow().setOpen(true);
    EXPECT_NEAR(proportions(), 982.0 / 555, 0.02);
    program.bigScreenWindow().setOpen(false);
    EXPECT_NEAR(proportions(), 672.0 / 299, 0.02);
}

TEST(BigScreenProgram, TheTwinHistoryControlsActThroughTheMainWindows) {
    test::DemoProgram demo;
    Program& program = demo.program;
    BigScreenWindow& big = program.bigScreenWindow();
    big.setOpen(true);
    HistoryBar& mainBar = *program.window().historyBar();
    HistoryBar& bigBar = *big.historyBar();
    auto* mainPosition = program.window().findChild<QSlider*>(QStringLiteral("horizontalPosition"));
    auto* status = program.window().findChild<QLabel*>(QStringLiteral("statusLabel"));
    ASSERT_TRUE(mainPosition && status);
    EXPECT_EQ(big.positionControl()->width(), BigScreenWindow::kPositionWidths.wide);
    for (int n = 0; n < 2; ++n) { // two frames stored
        program.scope().SpeedButtonSingleClick(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return program.scope().idle(); }, 5000));
    }

    // The big window's "History" panel opens both sliders and narrows both position controls.
    big.activateWindow();
    QTest::mouseClick(bigBar.panel(), Qt::LeftButton);
    for (HistoryBar* bar : {&mainBar, &bigBar}) {
        EXPECT_TRUE(bar->slider()->isVisible());
        EXPECT_FALSE(bar->panel()->isVisible());
    }
    EXPECT_EQ(mainPosition->width(), HistoryBar::kNarrowPositionWidth);
    EXPECT_EQ(big.positionControl()->width(), 729);
    EXPECT_TRUE(bigBar.slider()->hasFocus());
    EXPECT_EQ(bigBar.slider()->toolTip(), QStringLiteral("Right-Click for History Menu"));

    // Its slider shows a stored frame through the main window's handler, and both follow; an
    // arrow key is still the big screen's (the time base), not the slider's.
    bigBar.slider()->setValue(999);
    EXPECT_EQ(status->text(), QStringLiteral("Trace: -1"));
    EXPECT_EQ(mainBar.slider()->value(), 999);
    QTest::keyClick(bigBar.slider(), Qt::Key_Left);
    EXPECT_EQ(bigBar.slider()->value(), 999);
    EXPECT_EQ(program.scope().state().timebase.timeDivText, QStringLiteral("2ms"));

    // Its menu is the main window's: "Hide History Bar" hides the main window's slider alone.
    EXPECT_EQ(bigBar.menu(), mainBar.menu());
    for (QAction* a : bigBar.menu()->actions())
        if (a->text() == QStringLiteral("Hide History Bar")) a->trigger();
    EXPECT_FALSE(mainBar.slider()->isVisible());
    EXPECT_TRUE(bigBar.slider()->isVisible());
}
