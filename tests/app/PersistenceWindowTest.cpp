// Persistence and the trace history in the whole program, as the user reaches them: the
// "Persist" button, the View items, "Persistence Options" with Enter in its boxes, its radio
// buttons and "OK"; the "History" panel, the slider's keys and its context menu; and every
// option kept across a restart.

#include "app/gui/Program.h"
#include "display/gui/HistoryBar.h"
#include "display/gui/PersistenceControls.h"
#include "display/gui/PersistenceOptionsWindow.h"
#include "support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

// The program in demo mode on a given configuration file, so that a second run reads what the
// first wrote.
struct ProgramAt {
    explicit ProgramAt(const QString& ini) : program(options(), ini) {
        program.start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return program.controller().startupDone(); }, 5000));
    }
    static CommandLineOptions options() {
        CommandLineOptions o;
        o.device.kind = DeviceChoice::Kind::Demo;
        return o;
    }
    PersistenceControls& controls() { return *program.window().persistenceControls(); }
    PersistenceOptionsWindow& options_() { return *controls().optionsWindow(); }
    const PersistenceState& state() { return program.scope().state().persistence; }
    void enter(QLineEdit* box, const char* text) {
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(text));
        QTest::keyClick(box, Qt::Key_Return);
    }
    // A right click on a widget, as the window system reports it.
    void rightClick(QWidget* w) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, w->rect().center(),
                                w->mapToGlobal(w->rect().center()));
        QApplication::sendEvent(w, &event);
    }
    void clickItem(QMenu* menu, const QString& text) {
        for (QAction* a : menu->actions())
            if (a->text() == text)
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
    }

    Program program;
};

} // namespace

TEST(PersistenceWindow, PersistButtonViewItemsAndTheOptionsWindow) {
    test::TempDir dir;
    ProgramAt d(dir.file(QStringLiteral("Tarvik.ini")));
    auto* persist = d.program.window().findChild<QPushButton*>(QStringLiteral("persistButton"));
    ASSERT_TRUE(persist);
    EXPECT_TRUE(d.controls().modeItem(1)->isChecked()); // "Infinite Persistence" at start
    QTest::mouseClick(persist, Qt::LeftButton);
    EXPECT_TRUE(d.program.scope().state().persistDown);

    d.controls().modeItem(2)->trigger(); // "Color Graded Persistence" releases "Persist"
    EXPECT_EQ(d.state().mode, 2);
    EXPECT_FALSE(persist->isChecked());
    EXPECT_FALSE(d.controls().modeItem(1)->isChecked());

    d.controls().optionsItem()->trigger();
    PersistenceOptionsWindow& w = d.options_();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Persistence Options"));
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(w.isModal());
    EXPECT_TRUE(d.program.window().isEnabled());
    // The enable matrix of the modes; "Infinite" is never touched.
    QAbstractButton* infinite = w.gradedDurations()->button(0);
    EXPECT_TRUE(w.gradedDurations()->button(63)->isEnabled() && w.lowBox()->isEnabled());
    EXPECT_FALSE(w.variableDurations()->button(7)->isEnabled());
    d.controls().modeItem(3)->trigger();
    EXPECT_TRUE(w.variableDurations()->button(7)->isEnabled());
    EXPECT_FALSE(w.gradedDurations()->button(63)->isEnabled() || w.lowBox()->isEnabled());
    EXPECT_TRUE(infinite->isEnabled());
    d.controls().modeItem(2)->trigger();

    // Enter applies a box; the box shows what was applied, other boxes keep their edits.
    d.enter(w.lowBox(), "40");
    EXPECT_EQ(w.lowBox()->text(), QStringLiteral("31"));
    EXPECT_EQ(d.state().low, 31);
    w.highBox()->setText(QStringLiteral("20"));
    d.enter(w.acquisitionsBox(), "1,5");
    EXPECT_EQ(w.acquisitionsBox()->text(), QStringLiteral("2"));
    EXPECT_EQ(w.highBox()->text(), QStringLiteral("20"));
    EXPECT_EQ(d.state().high, 32);

    // "OK" applies all three and restarts "Persist"; the window stays open.
    QTest::mouseClick(persist, Qt::LeftButton);
    QSignalSpy changes(&d.program.scope(), &ScopeController::persistenceChanged);
    QTest::mouseClick(w.okButton(), Qt::LeftButton);
    EXPECT_EQ(d.state().high, 32);
    EXPECT_EQ(w.highBox()->text(), QStringLiteral("32"));
    EXPECT_TRUE(persist->isChecked());
    EXPECT_GE(changes.count(), 2); // released and pressed again
    EXPECT_TRUE(w.isVisible());

    QTest::mouseClick(w.gradedDurations()->button(127), Qt::LeftButton);
    EXPECT_EQ(d.state().gradedDuration, 127);
    EXPECT_TRUE(persist->isChecked());
    d.program.window().close();
}

TEST(PersistenceWindow, HistoryPanelSliderKeysAndContextMenu) {
    test::TempDir dir;
    ProgramAt d(dir.file(QStringLiteral("Tarvik.ini")));
    HistoryBar& bar = *d.program.window().historyBar();
    auto* position = d.program.window().findChild<QSlider*>(QStringLiteral("horizontalPosition"));
    auto* status = d.program.window().findChild<QLabel*>(QStringLiteral("statusLabel"));
    auto* single = d.program.window().findChild<QPushButton*>(QStringLiteral("singleButton"));
    ASSERT_TRUE(position && status && single);
    EXPECT_FALSE(bar.slider()->isVisible());
    EXPECT_EQ(position->width(), HistoryBar::kPositionWidth);
    EXPECT_EQ(bar.slider()->toolTip(), QStringLiteral("Right-Click for History Menu"));

    QSignalSpy frames(&d.program.scope(), &ScopeController::frameDisplayed);
    for (int n = 1; n <= 3; ++n) {
        QTest::mouseClick(single, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return frames.count() == n && d.program.scope().idle(); }, 5000));
    }
    d.program.window().activateWindow();
    QTest::mouseClick(bar.panel(), Qt::LeftButton);
    EXPECT_TRUE(bar.slider()->isVisible());
    EXPECT_FALSE(bar.panel()->isVisible());
    EXPECT_EQ(position->width(), HistoryBar::kNarrowPositionWidth);
    EXPECT_TRUE(bar.slider()->hasFocus());
    const int before = d.program.scope().records().display[kCh1Base + 2000];
    QTest::keyClick(bar.slider(), Qt::Key_Left);
    EXPECT_EQ(status->text(), QStringLiteral("Trace: -1"));
    QTest::keyClick(bar.slider(), Qt::Key_Home);
    EXPECT_EQ(status->text(), QStringLiteral("Trace: -1000"));
    EXPECT_EQ(d.program.scope().records().display[kCh1Base + 2000], 0); // nothing stored that long ago
    QTest::keyClick(bar.slider(), Qt::Key_End);
    EXPECT_EQ(status->text(), QStringLiteral("Trace: 0"));
    EXPECT_EQ(d.program.scope().records().display[kCh1Base + 2000], before);

    // The context menu, by a right click on the slider.
    d.rightClick(bar.slider());
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.menu()->isVisible(); }, 2000));
    // The history files behind "Save History" and "Open History" are tested with the file menus.
    EXPECT_TRUE(bar.saveAction()->isEnabled());
    EXPECT_TRUE(bar.openAction()->isEnabled());
    d.clickItem(bar.menu(), QStringLiteral("Clear History"));
    EXPECT_EQ(status->text(), QStringLiteral("Trace: 0"));
    EXPECT_EQ(d.program.history().writePosition(), 0);
    d.rightClick(bar.slider());
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.menu()->isVisible(); }, 2000));
    d.clickItem(bar.menu(), QStringLiteral("Show Hint"));
    EXPECT_FALSE(d.program.history().showHint());
    EXPECT_TRUE(bar.slider()->toolTip().isEmpty());
    d.rightClick(bar.slider());
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.menu()->isVisible(); }, 2000));
    d.clickItem(bar.menu(), QStringLiteral("Hide History Bar"));
    EXPECT_FALSE(bar.slider()->isVisible());
    EXPECT_TRUE(bar.panel()->isVisible());
    EXPECT_EQ(position->width(), HistoryBar::kPositionWidth);

    // While a capture runs the slider and its menu are out of reach.
    QTest::mouseClick(bar.panel(), Qt::LeftButton);
    auto* run = d.program.window().findChild<QPushButton*>(QStringLiteral("runButton"));
    QTest::mouseClick(run, Qt::LeftButton);
    EXPECT_FALSE(bar.slider()->isEnabled());
    d.rightClick(bar.slider());
    EXPECT_FALSE(bar.menu()->isVisible());
    QTest::mouseClick(run, Qt::LeftButton);
    EXPECT_TRUE(bar.slider()->isEnabled());
    EXPECT_EQ(bar.slider()->value(), TraceHistory::kLastSlot);
    d.program.window().close();
}

TEST(PersistenceWindow, OptionsSurviveARestart) {
    test::TempDir dir;
    const QString ini = dir.file(QStringLiteral("Tarvik.ini"));
    {
        ProgramAt d(ini);
        d.controls().modeItem(2)->trigger();
        PersistenceOptionsWindow& w = d.options_();
        d.enter(w.acquisitionsBox(), "12");
        d.enter(w.highBox(), "90");
        d.enter(w.lowBox(), "50");
        w.gradedDurations()->button(255)->click();
        d.controls().modeItem(3)->trigger();
        w.variableDurations()->button(31)->click();
        w.lowBox()->setText(QStringLiteral("7")); // not applied: not kept
        d.program.history().ShowHint1Click();
        d.program.window().close();
    }
    ProgramAt d(ini);
    EXPECT_EQ(d.state().mode, 3);
    EXPECT_TRUE(d.controls().modeItem(3)->isChecked());
    EXPECT_EQ(d.state().limit, 12u);
    EXPECT_EQ(d.state().countdown, 12u); // a live limit from the start
    EXPECT_EQ(d.state().low, 50);
    EXPECT_EQ(d.state().high, 90);
    EXPECT_EQ(d.state().gradedDuration, 255);
    EXPECT_EQ(d.state().variableDuration, 31);
    EXPECT_EQ(d.options_().lowBox()->text(), QStringLiteral("50"));
    EXPECT_TRUE(d.options_().variableDurations()->button(31)->isChecked());
    EXPECT_FALSE(d.program.history().showHint());
    d.program.window().close();
}
