// The big-screen window on the offscreen platform: the keys act whatever control has the
// focus (a focused slider does not move as well), W gives the focus back 500 ms later, the
// position control follows the time base, the mouse places the annotation and drags the big
// screen's own markers, the status panels and the recorder leave the keys acting on nothing,
// and closing the window releases "Big Screen".

#include "ui/gui/BigScreenWindow.h"
#include "display/gui/ScreenWidget.h"
#include "support/ScopeRig.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

// Builds the window over two screens, the main one and a big one with bigScreen() geometry, both
// set as the scope's view. The window takes its clock from the rig, so time can be advanced by
// hand.
class BigWindow : public ::testing::Test, protected test::ScopeRig {
protected:
    BigWindow() {
        scope.setView(&screens);
        scope.selectDefaults();
        window.setOpen(true);
    }
    QSlider* position() const { return window.positionControl(); }
    QString timeDiv() const { return scope.state().timebase.timeDivText; }

    // Members are built in declaration order: screens refers to main and big, and the window
    // refers to screens, so this order must stay.
    ScopeScreen main{scope};
    ScopeScreen big{scope, ScreenGeometry::bigScreen()};
    ScopeScreens screens{main, big};
    BigScreenWindow window{scope, screens, clock};
};

} // namespace

// With the slider focused, Left moves time/div from the default "1ms" to "2ms" and Shift+Down
// steps channel 2 to "1V". The slider value and the stored position stay where they were.
TEST_F(BigWindow, KeysActWhateverHasTheFocusAndAFocusedSliderDoesNotMove) {
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Oscilloscope"));
    const int at = scope.state().timebase.position;
    EXPECT_EQ(position()->value(), at);
    position()->setFocus();
    QTest::keyClick(position(), Qt::Key_Left);
    EXPECT_EQ(timeDiv(), QStringLiteral("2ms"));
    QTest::keyClick(position(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(scope.state().channel[1].rangeCaption, QStringLiteral("1V"));
    EXPECT_EQ(position()->value(), at);
    EXPECT_EQ(scope.state().timebase.position, at);
    // R toggles run both from the screen widget and from the window itself.
    QTest::keyClick(window.screenWidget(), Qt::Key_R);
    EXPECT_TRUE(scope.state().acq.runDown);
    QTest::keyClick(&window, Qt::Key_R);
    EXPECT_FALSE(scope.state().acq.runDown);
    QTest::keyClick(position(), Qt::Key_End); // not a key of the table: the slider's own
    EXPECT_EQ(position()->value(), position()->maximum());
    // A slider move of its own is written through to the scope's position.
    EXPECT_EQ(scope.state().timebase.position, position()->maximum());
}

TEST_F(BigWindow, WOpensWaveformParametersAndTakesTheFocusBackHalfASecondLater) {
    window.show();
    QWidget other;
    QSignalSpy opened(&window, &BigScreenWindow::waveformParametersRequested);
    QTest::keyClick(&window, Qt::Key_W);
    EXPECT_EQ(opened.count(), 1);
    other.show(); // the parameters window takes the focus
    other.activateWindow();
    // The focus must really have moved before the timing is checked, or the later return would
    // prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &other; }, 2000));
    // One millisecond short of kFocusReturnMs, the focus stays with the other window. The last
    // millisecond brings it back.
    clock.advance(BigScreenWindow::kFocusReturnMs - 1);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &other);
    clock.advance(1);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QApplication::activeWindow() == static_cast<QWidget*>(&window); }, 2000));
}

TEST_F(BigWindow, ThePositionControlIsTheMainWindowsOnceMore) {
    scope.selectTimebase(QStringLiteral("0.5us")); // another range
    // tb refers into the state, so it reflects each later change without being read again.
    const TimebaseState& tb = scope.state().timebase;
    EXPECT_EQ(position()->minimum(), tb.positionRange.minimum);
    EXPECT_EQ(position()->maximum(), tb.positionRange.maximum);
    EXPECT_EQ(position()->value(), tb.position);
    // Setting the slider writes the position into the state.
    position()->setValue(tb.positionRange.minimum + 3);
    EXPECT_EQ(tb.position, tb.positionRange.minimum + 3);
    scope.selectTimebase(QStringLiteral("1ms"));
    scope.find();
    // Find at "1ms" places the position at 24, the value whose start index is 922.
    EXPECT_EQ(position()->value(), 24);
    scope.fft1Click(); // the spectrum's own range, and the caption
    EXPECT_EQ(position()->maximum(), 2);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Spectrum Analyzer"));
    scope.SpeedButton22Click();
    // Leaving the spectrum restores the earlier position 24 and the window's caption.
    EXPECT_EQ(position()->value(), 24);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tarvik"));
}

TEST_F(BigWindow, TheRightButtonPlacesTheAnnotationAndTheLeftDragsTheBigScreensMarkers) {
    QSignalSpy placed(&window, &BigScreenWindow::annotationClicked);
    QTest::mouseClick(window.screenWidget(), Qt::RightButton, {}, QPoint(400, 301));
    ASSERT_EQ(placed.count(), 1);
    EXPECT_EQ(placed[0][0].toPoint(), QPoint(395, 145));

    main.setScopeMarkers(true);
    const auto mainMarkers = main.markers();
    // The press lands at x 16 + 934, and the drag runs far past the right edge. The marker stops
    // at 16 + 950 instead of leaving the screen.
    QTest::mousePress(window.screenWidget(), Qt::LeftButton, {}, QPoint(16 + 934, 21 + 300));
    // Built by hand so that the move carries the held left button.
    QMouseEvent move(QEvent::MouseMove, QPointF(5000, 300), QPointF(5000, 300), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(window.screenWidget(), &move);
    QTest::mouseRelease(window.screenWidget(), Qt::LeftButton, {}, QPoint(5000, 300));
    EXPECT_EQ(big.markers().time2, 16 + 950); // held on the graticule
    // Only the big screen's markers move; the main screen's markers keep their place.
    EXPECT_EQ(main.markers().time2, mainMarkers.time2);
}

TEST_F(BigWindow, StatusPanelsAndTheRecorderLeaveTheKeysActingOnNothing) {
    window.showBusyPanel(QStringLiteral("Calibrating - Please wait...\n40% Complete"), true);
    auto* panel = window.findChild<QLabel*>(QStringLiteral("progressPanel"));
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->text().contains(QStringLiteral("40% Complete")));
    // While the busy panel shows, Left and R are ignored: time/div stays "1ms", the slider does
    // not move and run stays off.
    const int at = position()->value();
    position()->setFocus();
    QTest::keyClick(position(), Qt::Key_Left);
    QTest::keyClick(&window, Qt::Key_R);
    EXPECT_EQ(timeDiv(), QStringLiteral("1ms"));
    EXPECT_EQ(position()->value(), at);
    EXPECT_FALSE(scope.state().acq.runDown);
    window.showBusyPanel(QStringLiteral("Calibrating - Please wait...\n40% Complete"), false);
    EXPECT_FALSE(panel->isVisible());

    bool recording = true;
    // The lambda reads recording by reference, so flipping the flag locks and unlocks the keys
    // without setting keysLocked again.
    window.keysLocked = [&] { return recording; };
    QTest::keyClick(&window, Qt::Key_R);
    EXPECT_FALSE(scope.state().acq.runDown);
    recording = false;
    QTest::keyClick(&window, Qt::Key_R);
    EXPECT_TRUE(scope.state().acq.runDown);
}

TEST_F(BigWindow, ClosingTheWindowReleasesBigScreen) {
    window.show();
    EXPECT_TRUE(screens.bigShown());
    // Closing emits openChanged exactly once, with false, and the big screen stops being shown.
    QSignalSpy open(&window, &BigScreenWindow::openChanged);
    window.close();
    ASSERT_EQ(open.count(), 1);
    EXPECT_FALSE(open[0][0].toBool());
    EXPECT_FALSE(window.isOpen());
    EXPECT_FALSE(screens.bigShown());
    window.setOpen(true); // and it opens drawn completely
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(screens.bigShown());
}
