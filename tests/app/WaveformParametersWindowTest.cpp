// The "Waveform Parameters" window in the whole program: the View menu item shows and hides
// it, and a frame fills its cells only while it is shown.

#include "analysis/gui/WaveformParametersWindow.h"
#include "DemoProgram.h"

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
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() == 1, 5000);
    EXPECT_TRUE(window->valueLabel(0, Parameter::DcMean)->text().isEmpty());

    item->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->valueLabel(0, Parameter::DcMean)->text().endsWith(QLatin1String("V")));
    window->valueLabel(0, Parameter::DcMean)->clear();
    QTest::mouseClick(single, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() == 2, 5000);
    EXPECT_FALSE(window->valueLabel(0, Parameter::DcMean)->text().isEmpty());

    item->trigger();
    EXPECT_FALSE(window->isVisible());
}
