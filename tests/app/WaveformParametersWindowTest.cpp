// The "Waveform Parameters" window in the whole program: the View menu item shows and hides
// it, and a frame fills its cells only while it is shown.

#include "analysis/gui/WaveformParametersWindow.h"
#include "DemoProgram.h"
#include "display/gui/ScreenWidget.h"
#include "files/IniFile.h"
#include "support/TempDir.h"
#include "ui/gui/AddTextWindow.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace tarvik;

// The spy is made before any click, so the waits below compare its count against 1 and then 2. The
// ASSERTs stop the test early if the menu action, the window or the Single button is missing.
TEST(WaveformParametersWindow, ViewMenuTogglesItAndFramesFillIt) {
    test::DemoProgram demo;
    Program& program = demo.program;
    QAction* item = demo.menuItem(QStringLiteral("Waveform Parameters..."));
    auto* window = program.window().findChild<WaveformParametersWindow*>();
    ASSERT_TRUE(item && window);
    auto* single = program.window().findChild<QPushButton*>(QStringLiteral("singleButton"));
    ASSERT_TRUE(single);
    QSignalSpy frames(&program.scope(), &ScopeController::frameDisplayed);

    // Hidden: a frame measures nothing.
    QTest::mouseClick(single, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.count() == 1; }, 5000));
    // Channel index 0's DC mean cell is the one checked throughout this test.
    EXPECT_TRUE(window->valueLabel(0, Parameter::DcMean)->text().isEmpty());

    item->trigger();
    EXPECT_TRUE(window->isVisible());
    // Showing the window fills the cell at once from the frame already on display, with no new
    // frame needed, and the value ends in the volt unit.
    EXPECT_TRUE(window->valueLabel(0, Parameter::DcMean)->text().endsWith(QLatin1String("V")));
    // Clearing the label by hand lets the next check tell a value written by the new frame from
    // the one written when the window was shown.
    window->valueLabel(0, Parameter::DcMean)->clear();
    QTest::mouseClick(single, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.count() == 2; }, 5000));
    EXPECT_FALSE(window->valueLabel(0, Parameter::DcMean)->text().isEmpty());

    // Triggering the same item a second time hides the window.
    item->trigger();
    EXPECT_FALSE(window->isVisible());
}

TEST(WaveformParametersWindow, ShowOnScreenKeepsTheRmsAndDbmReadouts) {
    test::DemoProgram demo;
    Program& program = demo.program;
    // Each item is triggered once, in this order: the two readouts first, then the parameters
    // window.
    for (const char* item : {"RMS Value", "dBm Value", "Waveform Parameters..."})
        demo.menuItem(QString::fromLatin1(item))->trigger();
    auto* window = program.window().findChild<WaveformParametersWindow*>();
    ASSERT_TRUE(window && window->isVisible());
    QCheckBox* showOnScreen = window->showOnScreenBox();
    // A real mouse click rather than setChecked toggles the box the way a user would, and the
    // ticked state is asserted before going on.
    QTest::mouseClick(showOnScreen, Qt::LeftButton, {}, QPoint(6, showOnScreen->height() / 2)); // its box
    ASSERT_TRUE(showOnScreen->isChecked());
    // The spy is made after the settings change, so it counts only the frame from the Single click
    // below.
    QSignalSpy frames(&program.scope(), &ScopeController::frameDisplayed);
    QTest::mouseClick(program.window().findChild<QPushButton*>(QStringLiteral("singleButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.count() == 1; }, 5000));
    // Ticking Show on screen must leave both readouts in place: each still has its text after the
    // frame.
    EXPECT_TRUE(program.screen().readout("rms").startsWith(QStringLiteral("Vrms: ")));
    EXPECT_TRUE(program.screen().readout("dbm").endsWith(QStringLiteral("dBm")));
    // The readout's letters are on the image, in channel 1's colour.
    const QRgb ch1 = program.screen().colors().rgb(ColorTable::Ch1) & 0xFFFFFF;
    const int L = program.screen().geometry().left, row = program.screen().geometry().textRow;
    int ink = 0;
    // The scanned area is 80 columns, from 510 to 589 past the screen's left edge, and 13 rows
    // down from the text row; more than 20 pixels there in the channel 1 colour count as drawn
    // letters.
    for (int x = L + 510; x < L + 590; ++x)
        for (int y = row; y < row + 13; ++y) ink += (program.screen().canvas().pixel(x, y) & 0xFFFFFF) == ch1;
    EXPECT_GT(ink, 20);
}

// Two programs run on one ini file in a temporary folder: the first moves and resizes windows and
// then closes, the file is checked, and then the second must restore them.
TEST(WaveformParametersWindow, ItsPlaceAndTheAddTextSizeComeBackAfterARestart) {
    test::TempDir dir;
    const QString ini = dir.file(QStringLiteral("Tarvik.ini"));
    // Only the top-left corner of this rectangle is used; its size stays 0 by 0.
    const QRect place(30, 40, 0, 0);
    QSize parametersSize, addTextSize;
    {
        test::DemoProgram first(ini);
        MainWindow& main = first.program.window();
        first.menuItem(QStringLiteral("Waveform Parameters..."))->trigger();
        auto* window = main.findChild<WaveformParametersWindow*>();
        ASSERT_TRUE(window && window->isVisible());
        // The user drags it and pulls its corner.
        window->move(place.topLeft());
        // Each size is grown by a fixed amount from the current one, so the saved value differs
        // from whatever the window had before.
        parametersSize = window->size() + QSize(20, 10);
        window->resize(parametersSize);
        // A right click at (100, 80) on the screen widget opens the Add Text window.
        QTest::mouseClick(main.screenWidget(), Qt::RightButton, {}, QPoint(100, 80));
        auto* addText = main.findChild<AddTextWindow*>();
        ASSERT_TRUE(addText && addText->isVisible());
        addTextSize = addText->size() + QSize(30, 15);
        addText->resize(addTextSize);
        window->hide();
        // The ini must be fully written by the end of this block, since it is loaded right after.
        main.close();
    }
    IniFile file(ini);
    ASSERT_TRUE(file.load());
    // readInteger falls back to -1 when a key is absent, so a missing key fails both the equality
    // checks and the greater-than-zero checks.
    auto value = [&](const char* section, const char* key) {
        return file.readInteger(QString::fromLatin1(section), QString::fromLatin1(key), -1);
    };
    EXPECT_EQ(value("Wave_Parameters", "Left"), place.left());
    EXPECT_EQ(value("Wave_Parameters", "Top"), place.top());
    EXPECT_EQ(value("Wave_Parameters", "Width"), parametersSize.width());
    // Only the Add Text height is checked in the file; its width is checked through the restored
    // size in the second run.
    EXPECT_EQ(value("EditForm", "Height"), addTextSize.height());
    // These sections only need a positive width, not a particular one.
    for (const char* section : {"EditForm_rec", "Big_Screen", "Big_Screen_ctrl"})
        EXPECT_GT(value(section, "Width"), 0) << section;

    test::DemoProgram second(ini);
    MainWindow& main = second.program.window();
    second.menuItem(QStringLiteral("Waveform Parameters..."))->trigger();
    auto* window = main.findChild<WaveformParametersWindow*>();
    ASSERT_TRUE(window && window->isVisible());
    // The second program, opened on the same ini, must put the window back at the saved corner and
    // size.
    EXPECT_EQ(window->pos(), place.topLeft());
    EXPECT_EQ(window->size(), parametersSize);
    QTest::mouseClick(main.screenWidget(), Qt::RightButton, {}, QPoint(100, 80));
    EXPECT_EQ(main.findChild<AddTextWindow*>()->size(), addTextSize);
}

TEST(WaveformParametersWindow, AnAddTextSizeLargerThanTheScreenIsBroughtDownToIt) {
    test::TempDir dir;
    const QString ini = dir.file(QStringLiteral("Tarvik.ini"));
    {
        IniFile file(ini);
        // Both Add Text sections get 30000 by 20000, far beyond any screen's area, before the
        // program starts.
        for (const char* section : {"EditForm", "EditForm_rec"}) {
            file.writeInteger(QString::fromLatin1(section), QStringLiteral("Width"), 30000);
            file.writeInteger(QString::fromLatin1(section), QStringLiteral("Height"), 20000);
        }
        ASSERT_TRUE(file.save());
    }
    test::DemoProgram demo(ini);
    const QSize area = QGuiApplication::primaryScreen()->availableGeometry().size();
    QTest::mouseClick(demo.program.window().screenWidget(), Qt::RightButton, {}, QPoint(100, 80));
    const QList<AddTextWindow*> windows = demo.program.window().findChildren<AddTextWindow*>();
    ASSERT_FALSE(windows.isEmpty());
    // Every Add Text window owned by the main window must fit the primary screen's available area
    // in both width and height.
    for (AddTextWindow* w : windows) {
        EXPECT_LE(w->width(), area.width());
        EXPECT_LE(w->height(), area.height());
    }
}
