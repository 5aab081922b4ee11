// The "Waveform Parameters" window in the whole program: the View menu item shows and hides
// it, and a frame fills its cells only while it is shown.

#include "analysis/gui/WaveformParametersWindow.h"
#include "DemoProgram.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace tarvik;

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
    EXPECT_TRUE(window->valueLabel(0, Parameter::DcMean)->text().isEmpty());

    item->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->valueLabel(0, Parameter::DcMean)->text().endsWith(QLatin1String("V")));
    window->valueLabel(0, Parameter::DcMean)->clear();
    QTest::mouseClick(single, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.count() == 2; }, 5000));
    EXPECT_FALSE(window->valueLabel(0, Parameter::DcMean)->text().isEmpty());

    item->trigger();
    EXPECT_FALSE(window->isVisible());
}

TEST(WaveformParametersWindow, ShowOnScreenKeepsTheRmsAndDbmReadouts) {
    test::DemoProgram demo;
    Program& program = demo.program;
    for (const char* item : {"RMS Value", "dBm Value", "Waveform Parameters..."})
        demo.menuItem(QString::fromLatin1(item))->trigger();
    auto* window = program.window().findChild<WaveformParametersWindow*>();
    ASSERT_TRUE(window && window->isVisible());
    QCheckBox* showOnScreen = window->showOnScreenBox();
    QTest::mouseClick(showOnScreen, Qt::LeftButton, {}, QPoint(6, showOnScreen->height() / 2)); // its box
    ASSERT_TRUE(showOnScreen->isChecked());
    QSignalSpy frames(&program.scope(), &ScopeController::frameDisplayed);
    QTest::mouseClick(program.window().findChild<QPushButton*>(QStringLiteral("singleButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.count() == 1; }, 5000));
    EXPECT_TRUE(program.screen().readout("rms").startsWith(QStringLiteral("Vrms: ")));
    EXPECT_TRUE(program.screen().readout("dbm").endsWith(QStringLiteral("dBm")));
    // The readout's letters are on the image, in channel 1's colour.
    const QRgb ch1 = program.screen().colors().rgb(ColorTable::Ch1) & 0xFFFFFF;
    const int L = program.screen().geometry().left, row = program.screen().geometry().textRow;
    int ink = 0;
    for (int x = L + 510; x < L + 590; ++x)
        for (int y = row; y < row + 13; ++y) ink += (program.screen().canvas().pixel(x, y) & 0xFFFFFF) == ch1;
    EXPECT_GT(ink, 20);
}
