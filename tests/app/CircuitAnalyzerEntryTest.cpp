// The "Bode Plotter" has no visible entry: the hidden "Circuit Analyzer" button and the
// generator's hidden "Bode Plotter" item open it, and closing the program stops its sweep.

#include "DemoProgram.h"
#include "analyzer/gui/CircuitAnalyzerWindow.h"

#include <QPushButton>
#include <gtest/gtest.h>

using namespace tarvik;

TEST(CircuitAnalyzerEntry, TheHiddenButtonAndItemOpenTheWindowAndClosingTheProgramStopsTheSweep) {
    test::DemoProgram demo;
    MainWindow& main = demo.program.window();
    auto* window = main.findChild<CircuitAnalyzerWindow*>();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible());

    auto* button = main.findChild<QPushButton*>(QStringLiteral("analyzerButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isHidden()) << "no visible entry";
    button->click();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(button->isChecked()) << "the oscilloscope's mode stays";
    EXPECT_FALSE(demo.program.scope().state().acq.runDown) << "opening the analyzer stops the acquisition";
    window->close();

    QAction* item = demo.menuItem(QStringLiteral("Bode Plotter"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_TRUE(window->isVisible());

    AnalyzerController& analyzer = demo.program.circuitAnalyzer();
    window->findChild<QPushButton*>(QStringLiteral("startButton"))->click();
    ASSERT_TRUE(analyzer.running());
    main.close();
    EXPECT_FALSE(analyzer.running()) << "closing the program is the sweep's Stop";
}
