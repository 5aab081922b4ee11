// The big screen's keys on the oscilloscope: one row per key of the table, Shift alone for
// channel 2, the ends of the range and time/div steps where a key does nothing, and the keys
// left to the program's shortcuts.

#include "ui/BigScreenKeys.h"
#include "support/ScopeRig.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

// Drives the key handler directly against a ScopeRig's scope, with no widget involved. The
// constructor's selectDefaults() gives each test the same starting state.
class Keys : public ::testing::Test, protected test::ScopeRig {
protected:
    Keys() { scope.selectDefaults(); }
    KeyResult press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return Form10KeyDown(scope, key, modifiers);
    }
    const ScopeState& s() const { return scope.state(); }
    // Read from the table row rather than from the state's text, so the caption of the row
    // actually selected is what gets compared.
    QString timeDiv() const { return QString::fromLatin1(timebaseTable()[s().timebase.row].caption); }
};

} // namespace

TEST_F(Keys, EachKeyTogglesOrSelectsItsControl) {
    struct Row {
        int key;
        std::function<bool(const ScopeState&)> pressedOnce; // the state after one press
    };
    const Row rows[] = {
        {Qt::Key_R, [](const ScopeState& s) { return s.acq.runDown; }},
        {Qt::Key_T, [](const ScopeState& s) { return s.trigger.on; }},
        {Qt::Key_C, [](const ScopeState& s) { return s.trigger.source == trig::SourceCh2; }},
        {Qt::Key_E, [](const ScopeState& s) { return !s.trigger.rising; }},
        {Qt::Key_1, [](const ScopeState& s) { return !s.channel[0].on; }},
        {Qt::Key_2, [](const ScopeState& s) { return !s.channel[1].on; }},
        {Qt::Key_F1, [](const ScopeState& s) { return s.shownView() == MathView::Sum; }},
        {Qt::Key_F2, [](const ScopeState& s) { return s.shownView() == MathView::Difference; }},
        {Qt::Key_F3, [](const ScopeState& s) { return s.shownView() == MathView::Product; }},
        {Qt::Key_F4, [](const ScopeState& s) { return s.shownView() == MathView::Quotient; }},
        {Qt::Key_F5, [](const ScopeState& s) { return s.shownView() == MathView::XY; }},
        {Qt::Key_F6, [](const ScopeState& s) { return s.invertCh2; }},
    };
    for (const Row& row : rows) {
        // Each row must start false, which relies on every earlier row having toggled its control
        // back. ASSERT stops the test rather than check a toggle from the wrong state.
        ASSERT_FALSE(row.pressedOnce(s())) << row.key;
        EXPECT_EQ(press(row.key), KeyResult::Handled) << row.key;
        EXPECT_TRUE(row.pressedOnce(s())) << row.key;
        press(row.key, Qt::ShiftModifier); // Shift alone is still the key
        EXPECT_FALSE(row.pressedOnce(s())) << row.key;
    }
    // S is checked apart from the table, with a second plain press instead of Shift.
    EXPECT_EQ(press(Qt::Key_S), KeyResult::Handled);
    EXPECT_TRUE(s().acq.singleDown);
    press(Qt::Key_S);
    EXPECT_FALSE(s().acq.singleDown);
    // W is not toggled here: it returns its own result for the caller to act on.
    EXPECT_EQ(press(Qt::Key_W), KeyResult::WaveformParameters);
    // With Ctrl, Alt or Meta a letter is the program's shortcut, not the big screen's.
    for (Qt::KeyboardModifiers m : {Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier}) {
        // runDown is false again after the table loop, so its staying false shows that R with a
        // modifier did nothing.
        EXPECT_EQ(press(Qt::Key_R, m), KeyResult::NotOurs);
        EXPECT_FALSE(s().acq.runDown);
    }
    EXPECT_EQ(press(Qt::Key_B), KeyResult::NotOurs);
}

TEST_F(Keys, RangeKeysStepOneChannelAndStopAtTheEnds) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        int channel;  // the channel that changes
        int from, to; // range indexes: 0 is "5V", 5 is "0.1V"
    };
    // Shift alone moves channel 2, but Shift with Ctrl acts on channel 1, as no modifier does. The
    // keypad flag is ignored either way.
    for (const Case c :
         {Case{Qt::Key_Down, Qt::NoModifier, 0, 1, 2}, Case{Qt::Key_Up, Qt::NoModifier, 0, 1, 0},
          Case{Qt::Key_Down, Qt::ShiftModifier, 1, 1, 2},
          Case{Qt::Key_Up, Qt::ShiftModifier | Qt::KeypadModifier, 1, 1, 0},
          Case{Qt::Key_Down, Qt::ShiftModifier | Qt::ControlModifier, 0, 1, 2},
          Case{Qt::Key_Down, Qt::KeypadModifier, 0, 1, 2},
          Case{Qt::Key_Down, Qt::NoModifier, 0, 5, 5},     // no step past "0.1V"
          Case{Qt::Key_Up, Qt::ShiftModifier, 1, 0, 0}}) { // nor past "5V"
        // Both channels start each case at range 1, except the one under test, which starts at its
        // from index. This lets the other channel be checked to have stayed at 1.
        scope.selectRange(0, c.channel == 0 ? c.from : 1);
        scope.selectRange(1, c.channel == 1 ? c.from : 1);
        EXPECT_EQ(press(c.key, c.modifiers), KeyResult::Handled);
        EXPECT_EQ(s().channel[c.channel].range, c.to) << c.key << " " << c.modifiers;
        EXPECT_EQ(s().channel[1 - c.channel].range, 1) << c.key << " " << c.modifiers;
        // The caption follows the new index from rangeTable.
        EXPECT_EQ(s().channel[c.channel].rangeCaption, QString::fromLatin1(rangeTable()[c.to].caption));
    }
}

TEST_F(Keys, LeftAndRightWalkEveryTimeDivStepAndStopAtTheEnds) {
    // Starting at the fastest step, Left walks slower until the row stops changing. The cap of 30
    // keeps a key that never stops from looping forever.
    scope.selectTimebase(QStringLiteral("0.1us"));
    QStringList slower{timeDiv()};
    while (slower.size() < 30) {
        const int before = s().timebase.row;
        EXPECT_EQ(press(Qt::Key_Left), KeyResult::Handled);
        if (s().timebase.row == before) break;
        slower << timeDiv();
    }
    EXPECT_EQ(slower, (QStringList{"0.1us", "0.2us", "0.5us", "1us",   "2us",   "5us",   "10us",
                                   "20us",  "50us",  "0.1ms", "0.2ms", "0.5ms", "1ms",   "2ms",
                                   "5ms",   "10ms",  "20ms",  "50ms",  "100ms", "200ms", "500ms"}));
    // The walk ends on "500ms" and passes over the spectrum-only row, which is not in the list.
    EXPECT_NE(s().timebase.row, kSpectrumOnlyRow);
    QStringList faster{timeDiv()};
    while (press(Qt::Key_Right) == KeyResult::Handled && timeDiv() != faster.last()) faster << timeDiv();
    std::reverse(faster.begin(), faster.end());
    EXPECT_EQ(faster, slower);
    // The spectrum-only "10us" row steps as "10us" does.
    EXPECT_EQ(fasterTimebaseRow(kSpectrumOnlyRow), timebaseRowIndex("5us"));
    EXPECT_EQ(slowerTimebaseRow(kSpectrumOnlyRow), timebaseRowIndex("20us"));
}
