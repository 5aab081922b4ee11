// "Add Text" in the whole program: a right click on the screen shows the window once made, the
// typed text is written where the click was, a second right click moves it, and "Get Waveform
// Parameters" puts the measurements there.

#include "DemoProgram.h"
#include "display/gui/ScreenWidget.h"
#include "ui/gui/AddTextWindow.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

QPushButton* button(QWidget* window, const QString& caption) {
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}

// Pixels of the Time_Marker colour in a box of the screen image.
int ink(const ScopeScreen& screen, QRect box) {
    const QRgb colour = screen.colors().rgb(ColorTable::Time_Marker) & 0xFFFFFF;
    int n = 0;
    for (int x = box.left(); x <= box.right(); ++x)
        for (int y = box.top(); y <= box.bottom(); ++y)
            n += (screen.canvas().pixel(x, y) & 0xFFFFFF) == colour;
    return n;
}

} // namespace

TEST(AddText, ARightClickOnTheStoppedScreenPlacesTheTypedText) {
    test::DemoProgram demo;
    Program& program = demo.program;
    QSignalSpy frames(&program.scope(), &ScopeController::frameDisplayed);
    QTest::mouseClick(program.window().findChild<QPushButton*>(QStringLiteral("singleButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.count() == 1; }, 5000));

    ScreenWidget* widget = program.window().screenWidget();
    EXPECT_EQ(program.window().findChildren<AddTextWindow*>().size(), 1); // made once, hidden
    QTest::mouseClick(widget, Qt::RightButton, {}, QPoint(200, 100));
    auto* window = program.window().findChild<AddTextWindow*>();
    ASSERT_TRUE(window && window->isVisible());
    QTest::keyClicks(window->memo(), QStringLiteral("Test point A"));
    QTest::mouseClick(button(window, QStringLiteral("Add Text on Screen")), Qt::LeftButton);
    const ScopeScreen& screen = program.screen();
    EXPECT_TRUE(screen.annotation().shown);
    EXPECT_EQ(screen.annotation().lines, QStringList{QStringLiteral("Test point A")});
    const QRect first(200, 100, 70, 13), second(350, 180, 70, 13);
    EXPECT_GT(ink(screen, first), 30);
    EXPECT_EQ(ink(screen, second), 0);

    QTest::mouseClick(widget, Qt::RightButton, {}, second.topLeft()); // the window is open: it moves at once
    EXPECT_EQ(program.window().findChildren<AddTextWindow*>().size(), 1);
    EXPECT_EQ(ink(screen, first), 0);
    EXPECT_GT(ink(screen, second), 30);

    QTest::mouseClick(button(window, QStringLiteral("Remove")), Qt::LeftButton);
    EXPECT_FALSE(screen.annotation().shown);
    EXPECT_EQ(ink(screen, second), 0);
}

TEST(AddText, GetWaveformParametersWritesTheMeasurements) {
    test::DemoProgram demo;
    Program& program = demo.program;
    QTest::mouseClick(program.window().screenWidget(), Qt::RightButton, {}, QPoint(30, 40));
    auto* window = program.window().findChild<AddTextWindow*>();
    ASSERT_TRUE(window);
    QPushButton* get = button(window, QStringLiteral("Get Waveform Parameters"));
    ASSERT_TRUE(get);
    EXPECT_FALSE(get->isEnabled()); // only while the parameters window is open
    demo.menuItem(QStringLiteral("Waveform Parameters..."))->trigger();
    EXPECT_TRUE(get->isEnabled());
    QTest::mouseClick(get, Qt::LeftButton);
    EXPECT_TRUE(window->memo()->toPlainText().startsWith(QStringLiteral(" \tCH1")))
        << window->memo()->toPlainText().toStdString();
    EXPECT_TRUE(program.screen().annotation().shown);
    EXPECT_EQ(program.screen().annotation().lines, window->memo()->toPlainText().split(QLatin1Char('\n')));
}
