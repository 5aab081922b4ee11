// The "Math" menu, the view button and the "Autoset" buttons in the whole program, used as a
// user uses them: menu items, clicks on the buttons, the spectrum mode button, closing.

#include "DemoProgram.h"
#include "SocketProgram.h"
#include "app/gui/Program.h"
#include "device/sim/SimServer.h"
#include "files/IniFile.h"
#include "support/TempDir.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

// Looks a child up by object name; null if none has that name and type.
template <class T> T* child(QObject& parent, const char* name) {
    return parent.findChild<T*>(QString::fromLatin1(name));
}

} // namespace

// `s` refers to the live scope state, so every later read sees the effect of the clicks before it.
TEST(MathMenu, ItemsAndViewButtonAsTheUserClicksThem) {
    test::DemoProgram demo;
    Program& program = demo.program;
    MainWindow& window = program.window();
    const ScopeState& s = program.scope().state();

    QMenu* math = nullptr;
    for (QMenu* m : window.menuBar()->findChildren<QMenu*>())
        if (m->title() == QStringLiteral("&Math")) math = m;
    ASSERT_TRUE(math);
    QStringList captions;
    for (QAction* a : math->actions()) captions << a->text();
    // The six items must appear in this order, with no separators.
    EXPECT_EQ(captions, (QStringList{"CH1+CH2", "CH1-CH2", "CH1 * CH2", "CH1/CH2", "XY Plot", "Invert CH2"}));
    auto* button = child<QPushButton>(window, "mathViewButton");
    auto* ch1On = child<QPushButton>(window, "ch1OnButton");
    auto* autoset = child<QPushButton>(window, "autoset1Button");
    QAction* markers = demo.menuItem(QStringLiteral("Markers (DSO) "));
    ASSERT_TRUE(button && ch1On && autoset && markers);
    // The view button is hidden until a math item is chosen, and its caption starts as "Ch1 +
    // Ch2".
    EXPECT_FALSE(button->isVisible());
    EXPECT_EQ(button->text(), QStringLiteral("Ch1 + Ch2"));

    QSignalSpy frames(&program.scope(), &ScopeController::frameDisplayed);
    // One single capture is shown before any math item is chosen.
    QTest::mouseClick(child<QPushButton>(window, "singleButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.count() == 1; }, 5000));

    demo.menuItem(QStringLiteral("CH1 * CH2"))->trigger();
    // Choosing an item shows the button pressed with that item's caption and greys the channel 1
    // Autoset.
    EXPECT_EQ(s.mathSelection, MathView::Product);
    EXPECT_TRUE(program.screen().mathDrawn());
    EXPECT_TRUE(button->isVisible() && button->isChecked());
    EXPECT_EQ(button->text(), QStringLiteral("CH1*CH2"));
    EXPECT_FALSE(autoset->isEnabled());

    markers->trigger(); // on
    // XY Plot unchecks the previous item, turns markers off and greys them, and greys channel 1's
    // On button.
    demo.menuItem(QStringLiteral("XY Plot"))->trigger();
    EXPECT_FALSE(demo.menuItem(QStringLiteral("CH1 * CH2"))->isChecked()); // only one checked
    EXPECT_TRUE(demo.menuItem(QStringLiteral("XY Plot"))->isChecked());
    EXPECT_EQ(button->text(), QStringLiteral("XY Plot"));
    EXPECT_FALSE(markers->isChecked() || markers->isEnabled());
    EXPECT_FALSE(program.screen().scopeMarkers());
    EXPECT_FALSE(ch1On->isEnabled());

    // Releasing the view button returns the two channels and re-enables those controls, but the
    // menu keeps XY Plot checked.
    QTest::mouseClick(button, Qt::LeftButton); // released: the two channels again
    EXPECT_FALSE(s.mathView);
    EXPECT_TRUE(ch1On->isEnabled() && markers->isEnabled() && autoset->isEnabled());
    EXPECT_TRUE(demo.menuItem(QStringLiteral("XY Plot"))->isChecked());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(s.mathView && button->isChecked());
    // Triggering the item that is already checked clears the selection and hides the button.
    demo.menuItem(QStringLiteral("XY Plot"))->trigger(); // the checked item: off
    EXPECT_EQ(s.mathSelection, MathView::None);
    EXPECT_FALSE(demo.menuItem(QStringLiteral("XY Plot"))->isChecked());
    EXPECT_FALSE(button->isVisible());

    // Invert CH2 with the trigger on channel 2: the status text in the Math 2 colour.
    program.scope().setTriggerSource(trig::SourceCh2);
    program.scope().setTriggerOn(true);
    demo.menuItem(QStringLiteral("Invert CH2"))->trigger();
    auto* status = child<QLabel>(window, "statusLabel");
    EXPECT_EQ(status->palette().color(QPalette::WindowText).rgb(),
              program.screen().colors().rgb(ColorTable::Math2) | 0xFF000000u);
    // With the math view released, the status text switches to the channel 2 colour; the next
    // click presses it again.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(status->palette().color(QPalette::WindowText).rgb(),
              program.screen().colors().rgb(ColorTable::Ch2) | 0xFF000000u);
    QTest::mouseClick(button, Qt::LeftButton);

    // The spectrum releases the button and greys the items; the oscilloscope brings them back.
    QTest::mouseClick(child<QPushButton>(window, "spectrumButton"), Qt::LeftButton);
    // The spectrum mode releases and greys the view button, greys the math items and greys
    // Autoset.
    EXPECT_FALSE(button->isChecked() || button->isEnabled());
    EXPECT_FALSE(demo.menuItem(QStringLiteral("CH1+CH2"))->isEnabled());
    EXPECT_FALSE(autoset->isEnabled());
    QTest::mouseClick(child<QPushButton>(window, "oscilloscopeButton"), Qt::LeftButton);
    EXPECT_TRUE(button->isEnabled() && demo.menuItem(QStringLiteral("CH1+CH2"))->isEnabled());
    // Coming back to the oscilloscope re-enables the button but leaves it released.
    EXPECT_FALSE(button->isChecked());
    EXPECT_TRUE(autoset->isEnabled());
}

// A socket rig whose simulated instrument gives a set square wave on channel 1 with 5 ms captures,
// so Autoset has a known signal to settle on.
class AutosetInTheWindow : public ::testing::Test {
protected:
    void SetUp() override {
        rig.server.withModel([](sim::InstrumentModel& m) {
            m.captureTimeMs = 5;
            m.setSignal(*sim::parseSignalSetting(QStringLiteral("1=square,1000,1"), nullptr));
            return 0;
        });
        // A failed start ends SetUp, so no test body runs with a null `program`.
        ASSERT_NO_FATAL_FAILURE(rig.start());
        // A plain pointer into the program owned by `rig`, valid for the fixture's lifetime.
        program = rig.program.get();
    }
    // Looked up again on each call, so a test always sees the window's current child.
    QPushButton* autosetButton() { return child<QPushButton>(program->window(), "autoset1Button"); }
    QLabel* panel() { return child<QLabel>(program->window(), "progressPanel"); }

    test::SocketProgram rig;
    Program* program = nullptr;
};

// While Autoset runs, a panel says so and the central widget and menu bar are greyed; afterwards
// all are restored and Run is left down.
TEST_F(AutosetInTheWindow, ButtonShowsThePanelAndEndsRunningAtTheFoundSettings) {
    QTest::mouseClick(autosetButton(), Qt::LeftButton);
    ASSERT_TRUE(program->autoset().running());
    ASSERT_TRUE(panel());
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_EQ(panel()->text(), QStringLiteral("AUTOSET - Please wait..."));
    EXPECT_FALSE(program->window().centralWidget()->isEnabled());
    EXPECT_FALSE(program->window().menuBar()->isEnabled());
    // Autoset can take many captures, hence the 20 s limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !program->autoset().running(); }, 20000));
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_TRUE(program->window().centralWidget()->isEnabled());
    EXPECT_TRUE(child<QPushButton>(program->window(), "runButton")->isChecked());
    // For this square wave Autoset settles on 0.2V per division on channel 1 and 0.5ms per
    // division.
    EXPECT_EQ(program->scope().state().channel[0].rangeCaption, QStringLiteral("0.2V"));
    EXPECT_EQ(program->scope().state().timebase.timeDivText, QStringLiteral("0.5ms"));
    program->window().close();
}

// Closing during Autoset is allowed: it ends Autoset and leaves Run up.
TEST_F(AutosetInTheWindow, ClosingTheWindowStopsIt) {
    QTest::mouseClick(autosetButton(), Qt::LeftButton);
    ASSERT_TRUE(program->autoset().running());
    EXPECT_TRUE(program->window().close());
    EXPECT_FALSE(program->autoset().running());
    EXPECT_FALSE(program->scope().state().acq.runDown);
}
