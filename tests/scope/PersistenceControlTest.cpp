// "Persist", the persistence modes and options on the oscilloscope controller: the boxes'
// clamping (rounded before they are compared, the ramp never longer than the colour table),
// stored options, which places release "Persist", and the acquisition limit against the
// instrument model.

#include "device/sim/SimulatedTransport.h"
#include "scope/ScopeController.h"
#include "support/ScopeRig.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

// Counts each call the controller makes to three view hooks, so the tests can check how often
// persistence is cleared, started and erased without any drawing.
class CountingView : public ScopeView {
public:
    void poisto() override { ++erases; }
    void clearPersistence() override { ++clears; }
    void startPersistence() override { ++starts; }
    int erases = 0, clears = 0, starts = 0;
};

// Each test starts with the counting view attached, the simulated device open and the start-up
// defaults selected. The scope, link, clock and model come from the rig.
class Persist : public ::testing::Test, protected test::ScopeRig {
protected:
    Persist() {
        scope.setView(&view);
        // EXPECT rather than ASSERT, because googletest allows fatal assertions only in functions
        // that return void, and a constructor is not one.
        EXPECT_EQ(link.OpenDeviceW(), 0);
        scope.selectDefaults();
    }
    // Low and High go in through the stored-options path, which applies them as a pair. This is
    // how each clamping case sets up its "pair before" even when the new Low lies above the old
    // High.
    void setColourBoxes(const char* low, const char* high) {
        PersistenceSettings s = scope.persistenceSettings();
        s.low = QString::fromLatin1(low);
        s.high = QString::fromLatin1(high);
        scope.restorePersistenceOptions(s);
    }
    const PersistenceState& p() const { return scope.state().persistence; }
    // One tick is one controller loop period of virtual time, so ticks(9) advances the clock by 9
    // * kLoopMs.
    void ticks(int n) { clock.advance(n * ScopeController::kLoopMs); }

    CountingView view;
};

} // namespace

// Half values go to the even neighbour in these cases: "1,5" gives 2, "10.5" gives 10, and "12.5"
// gives 12. Unreadable acquisition text ("nan", "inf", "12 frames", "1,5,0") gives 0. "5e9" is
// held at 4000000000.
TEST_F(Persist, BoxesClampWhatTheyApply) {
    struct Case {
        char box; // 'a' acquisitions, 'l' Low, 'h' High
        const char* low;
        const char* high; // the pair before
        const char* text;
        std::int64_t expected;
    };
    // Low is clamped to at least 1 and at most High - 1, and also to at least High - 767. For
    // example, with High 1267, "1" becomes 500. High is clamped to at least Low + 1 and at most
    // Low + 767, so with Low 1, "1e12" becomes 768 and "nan" becomes 2.
    const Case cases[] = {
        {'a', "1", "32", "0.6", 0},     {'a', "1", "32", "1,5", 2},
        {'a', "1", "32", "10.5", 10},   {'a', "1", "32", "5e9", 4000000000},
        {'a', "1", "32", "7", 7},       {'a', "1", "32", "nan", 0},
        {'a', "1", "32", "inf", 0},     {'a', "1", "32", "12 frames", 0},
        {'a', "1", "32", "1,5,0", 0}, // only the first "," is a decimal point
        {'l', "1", "32", "40", 31},     {'l', "1", "32", "abc", 1},
        {'l', "1", "32", "31.6", 31}, // rounded to 32 first, so it stays below High
        {'l', "1", "32", "-1e300", 1},  {'l', "1", "32", "12.5", 12},
        {'l', "500", "1267", "1", 500}, // the ramp stays within the table
        {'h', "31", "32", "20", 32},    {'h', "31", "32", "31.4", 32},
        {'h', "1", "32", "1e12", 768},  {'h', "1", "32", "nan", 2},
        {'h', "5", "32", "100", 100},
    };
    for (const Case& c : cases) {
        setColourBoxes(c.low, c.high);
        const QString text = QString::fromLatin1(c.text);
        QSignalSpy boxes(&scope, &ScopeController::persistenceTextsChanged);
        if (c.box == 'a') {
            scope.Read_acquisitions(text);
            EXPECT_EQ(p().limit, c.expected) << c.text;
            // Entering a limit also arms the countdown with the same value.
            EXPECT_EQ(p().countdown, p().limit) << c.text;
            EXPECT_EQ(scope.persistenceSettings().acquisitions, QString::number(c.expected)) << c.text;
        } else if (c.box == 'l') {
            scope.Read_color_increment(text);
            EXPECT_EQ(p().low, c.expected) << c.text;
        } else {
            scope.Read_color_increment2(text);
            EXPECT_EQ(p().high, c.expected) << c.text;
        }
        // Both invariants hold after every entry, whichever box was typed into.
        EXPECT_LT(p().low, p().high) << c.text;
        EXPECT_LE(p().high - p().low, 767) << c.text;
        // Exactly one notice is sent per entry, even when the text was rejected or clamped. Its
        // argument names the box, so the dialog can rewrite just that box with the applied value.
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes[0][0].toInt(), c.box == 'a' ? AcquisitionsBox : c.box == 'l' ? LowBox : HighBox);
    }
}

TEST_F(Persist, StoredOptionsApplyAsAPairAndIgnoreUnknownDurations) {
    PersistenceSettings s;
    s.acquisitions = QStringLiteral("25");
    // The stored pair is checked against itself, not against the current High. If Low were clamped
    // first, it would end at the old High - 1.
    s.low = QStringLiteral("40"); // above the current High: kept, since High comes with it
    s.high = QStringLiteral("60");
    s.variableDuration = 7;
    s.gradedDuration = 0;
    scope.restorePersistenceOptions(s);
    // The limit is unsigned, hence 25u.
    EXPECT_EQ(p().limit, 25u);
    EXPECT_EQ(p().countdown, 25u); // a live limit at once
    EXPECT_EQ(p().low, 40);
    EXPECT_EQ(p().high, 60);
    EXPECT_EQ(p().variableDuration, 7);
    EXPECT_EQ(p().gradedDuration, 0);
    // Unknown durations are dropped one by one: both stay at their earlier values while Low and
    // High still apply.
    s.variableDuration = 9; // would index past the ring
    s.gradedDuration = 30;
    s.low = QStringLiteral("70");
    s.high = QStringLiteral("junk");
    scope.restorePersistenceOptions(s);
    EXPECT_EQ(p().variableDuration, 7);
    EXPECT_EQ(p().gradedDuration, 0);
    EXPECT_EQ(p().low, 70);
    // An unreadable High becomes Low + 1, here 71.
    EXPECT_EQ(p().high, 71);
    // Settings written back are the applied values.
    const PersistenceSettings out = scope.persistenceSettings();
    EXPECT_EQ(out.low, QStringLiteral("70"));
    EXPECT_EQ(out.high, QStringLiteral("71"));
}

// Mode numbers are 1 for normal, 2 for graded and 3 for variable. When several boxes are set, the
// last of them wins; when none is set, the mode stays as it was, for example 2 stays 2 and 3 stays
// 3.
TEST_F(Persist, StoredModeIsTheLastCheckedItemAndSelectsIt) {
    struct Case {
        bool normal, graded, variable;
        int before, expected;
    };
    const Case cases[] = {{true, false, false, 3, 1},  {false, true, false, 1, 2},
                          {true, true, true, 1, 3},    {true, true, false, 3, 2},
                          {false, false, false, 2, 2}, {false, false, false, 3, 3}};
    for (const Case& c : cases) {
        PersistenceSettings s;
        // The first restore sets up a known mode to change from.
        s.normal = c.before == 1;
        s.graded = c.before == 2;
        s.variable = c.before == 3;
        scope.restorePersistenceMode(s);
        ASSERT_EQ(p().mode, c.before);
        // Persist is pressed before the second restore, so the check below can see whether
        // choosing a mode releases it.
        scope.SpeedButton23Click(true);
        s.normal = c.normal;
        s.graded = c.graded;
        s.variable = c.variable;
        scope.restorePersistenceMode(s);
        EXPECT_EQ(p().mode, c.expected);
        // A mode chosen releases "Persist", as its item does; none chosen leaves it down.
        EXPECT_EQ(scope.state().persistDown, !(c.normal || c.graded || c.variable));
        // Persist is released so the next case starts from the same state.
        scope.releasePersist();
    }
}

// Pressing Persist in infinite mode neither clears nor starts the view; in the graded mode it does
// both once.
TEST_F(Persist, PixelModesClearOnEveryPressAndReleaseAndRestartOnOptions) {
    scope.SpeedButton23Click(true); // infinite: nothing to clear
    EXPECT_EQ(view.clears + view.starts, 0);
    scope.PersistencewithIntensityGrading1Click();
    // Choosing the graded item released Persist, which is why it is pressed again below.
    EXPECT_FALSE(scope.state().persistDown);
    scope.SpeedButton23Click(true);
    EXPECT_EQ(view.clears, 1);
    EXPECT_EQ(view.starts, 1);
    scope.Read_color_increment(QStringLiteral("4")); // applies only
    EXPECT_EQ(view.starts, 1);
    // Confirming the dialog applies the boxes and restarts persistence. That costs two more clears
    // and one more start, and it leaves Persist down.
    scope.persistenceOk(QStringLiteral("0"), QStringLiteral("4"),
                        QStringLiteral("40")); // applies and restarts
    EXPECT_TRUE(scope.state().persistDown);
    EXPECT_EQ(view.clears, 3);
    EXPECT_EQ(view.starts, 2);
    // A listed duration restarts persistence at once. 12 is not listed, so it is dropped and
    // neither the value nor the start count changes.
    scope.setVariableDuration(31);
    EXPECT_EQ(view.starts, 3);
    scope.setVariableDuration(12); // not a choice
    EXPECT_EQ(p().variableDuration, 31);
    EXPECT_EQ(view.starts, 3);
}

TEST_F(Persist, ReleasedByTheTimeBaseThePositionHandlerAndTheSpectrum) {
    // Each action runs after a fresh press of Persist. Setting the horizontal position to its
    // current value still counts, and the oscilloscope button releases Persist both when it leaves
    // the spectrum and when it is pressed again.
    const std::vector<std::pair<const char*, std::function<void()>>> releasers = {
        {"time/div", [&] { scope.selectTimebase(QStringLiteral("2ms")); }},
        {"position unchanged", [&] { scope.setHorizontalPosition(scope.state().timebase.position); }},
        {"spectrum entry", [&] { scope.fft1Click(); }},
        {"spectrum exit", [&] { scope.SpeedButton22Click(); }},
        {"Oscilloscope pressed again", [&] { scope.SpeedButton22Click(); }},
        {"Infinite Persistence", [&] { scope.NormalPersistence1Click(); }},
    };
    for (const auto& [what, action] : releasers) {
        scope.SpeedButton23Click(true);
        action();
        EXPECT_FALSE(scope.state().persistDown) << what;
    }
}

// With a limit of 10, the run stops itself after the tenth frame. It releases Run, sends stop code
// 9 and shows "Stopped". Further ticks bring no more frames.
TEST_F(Persist, AcquisitionLimitStopsOneRunOnly) {
    scope.Read_acquisitions(QStringLiteral("10"));
    scope.SpeedButton23Click(true);
    QSignalSpy frames(&scope, &ScopeController::frameDisplayed);
    scope.SpeedButtonRunClick(true);
    // The model's record is cleared so that the last code checked below comes from this run only.
    model.clearReceived();
    ticks(9);
    EXPECT_TRUE(scope.state().acq.runDown);
    ticks(1);
    EXPECT_EQ(frames.count(), 10);
    EXPECT_FALSE(scope.state().acq.runDown);
    EXPECT_EQ(codes().back(), 9); // the instrument was stopped
    EXPECT_EQ(scope.state().acq.status, QStringLiteral("Stopped"));
    ticks(5);
    EXPECT_EQ(frames.count(), 10);

    // The count has run out: the next Run is not limited.
    scope.SpeedButtonRunClick(true);
    // The countdown is spent at 0, so this run goes on past 10 frames.
    ticks(25);
    EXPECT_TRUE(scope.state().acq.runDown);
    scope.SpeedButtonRunClick(false);
    // Releasing "Persist" sets the count again.
    scope.releasePersist();
    scope.SpeedButton23Click(true);
    frames.clear();
    scope.SpeedButtonRunClick(true);
    ticks(12);
    EXPECT_EQ(frames.count(), 10);
    EXPECT_FALSE(scope.state().acq.runDown);
}

// Releasing Run erases the view one extra time in the graded mode, but not in the variable mode.
TEST_F(Persist, ReleasingRunInColourGradedModeErasesOnceMore) {
    scope.PersistencewithIntensityGrading1Click();
    scope.SpeedButton23Click(true);
    scope.SpeedButtonRunClick(true);
    ticks(2);
    int before = view.erases;
    scope.SpeedButtonRunClick(false);
    EXPECT_EQ(view.erases, before + 1);
    scope.VariablePersistence1Click();
    // Choosing the variable item released Persist, so it is pressed again before the second run.
    scope.SpeedButton23Click(true);
    scope.SpeedButtonRunClick(true);
    ticks(2);
    before = view.erases;
    scope.SpeedButtonRunClick(false);
    EXPECT_EQ(view.erases, before);
}

TEST_F(Persist, MathViewsMayDisablePersistAndThePixelItems) {
    scope.PersistencewithIntensityGrading1Click();
    // While the controls are disabled, pressing Persist has no effect, and the variable item
    // leaves the graded mode (2) in place.
    scope.setPersistenceControlsEnabled(false, false);
    scope.SpeedButton23Click(true);
    EXPECT_FALSE(scope.state().persistDown);
    scope.VariablePersistence1Click();
    EXPECT_EQ(p().mode, 2);
    // Choosing infinite persistence re-enables Persist even after the disable call, so the next
    // press holds.
    scope.NormalPersistence1Click(); // "Infinite Persistence" enables "Persist" again
    EXPECT_TRUE(p().persistEnabled);
    scope.SpeedButton23Click(true);
    EXPECT_TRUE(scope.state().persistDown);
}
