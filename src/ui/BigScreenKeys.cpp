/*
 * Turns key presses into oscilloscope actions through one fixed table. findKey picks a key's row
 * and checks its modifiers; Form10KeyDown runs that row's action. Each action reads the
 * controller's current state and calls a setter, so a key toggles or steps from whatever is in
 * use. The W row has no action, and the caller is told to open "Waveform Parameters" instead.
 */
#include "ui/BigScreenKeys.h"

#include <array>

namespace tarvik {

namespace {

// How a key acts: `channel2` is true when Shift is the only modifier held.
using Action = void (*)(ScopeController& scope, bool channel2);

struct KeyRow {
    int key;
    bool arrow; // acts whatever the modifiers
    Action action;
};

void rangeStep(ScopeController& scope, bool channel2, int step) {
    const int channel = channel2 ? 1 : 0;
    // Up at range 0 gives -1 and Down at range 5 gives 6; the check below drops both, so the key
    // changes nothing.
    const int range = scope.state().channel[channel].range + step; // 0 is "5V", 5 is "0.1V"
    if (range >= 0 && range < kRanges) scope.selectRange(channel, range);
}

void timebaseStep(ScopeController& scope, int row) {
    // The step helpers answer -1 past either end, and that is dropped.
    if (row >= 0) scope.selectTimebase(row);
}

void math(ScopeController& scope, MathView view) {
    scope.selectMathView(view);
}

const std::array<KeyRow, 18>& keyTable() {
    static const std::array<KeyRow, 18> table{{
        {Qt::Key_R, false, [](ScopeController& s, bool) { s.SpeedButtonRunClick(!s.state().acq.runDown); }},
        {Qt::Key_S, false,
         [](ScopeController& s, bool) {
             // S does nothing while "Single" is disabled.
             if (s.state().acq.singleEnabled) s.SpeedButtonSingleClick(!s.state().acq.singleDown);
         }},
        {Qt::Key_Down, true, [](ScopeController& s, bool ch2) { rangeStep(s, ch2, +1); }},
        {Qt::Key_Up, true, [](ScopeController& s, bool ch2) { rangeStep(s, ch2, -1); }},
        {Qt::Key_Left, true,
         [](ScopeController& s, bool) { timebaseStep(s, slowerTimebaseRow(s.state().timebase.row)); }},
        {Qt::Key_Right, true,
         [](ScopeController& s, bool) { timebaseStep(s, fasterTimebaseRow(s.state().timebase.row)); }},
        {Qt::Key_T, false, [](ScopeController& s, bool) { s.setTriggerOn(!s.state().trigger.on); }},
        {Qt::Key_C, false,
         [](ScopeController& s, bool) {
             // Any source other than channel 1 switches to channel 1.
             s.setTriggerSource(s.state().trigger.source == trig::SourceCh1 ? trig::SourceCh2
                                                                            : trig::SourceCh1);
         }},
        {Qt::Key_E, false, [](ScopeController& s, bool) { s.setTriggerEdge(!s.state().trigger.rising); }},
        {Qt::Key_1, false, [](ScopeController& s, bool) { s.setChannelOn(0, !s.state().channel[0].on); }},
        {Qt::Key_2, false, [](ScopeController& s, bool) { s.setChannelOn(1, !s.state().channel[1].on); }},
        {Qt::Key_F1, false, [](ScopeController& s, bool) { math(s, MathView::Sum); }},
        {Qt::Key_F2, false, [](ScopeController& s, bool) { math(s, MathView::Difference); }},
        {Qt::Key_F3, false, [](ScopeController& s, bool) { math(s, MathView::Product); }},
        {Qt::Key_F4, false, [](ScopeController& s, bool) { math(s, MathView::Quotient); }},
        {Qt::Key_F5, false, [](ScopeController& s, bool) { math(s, MathView::XY); }},
        {Qt::Key_F6, false, [](ScopeController& s, bool) { math(s, MathView::InvertCh2); }},
        {Qt::Key_W, false, nullptr}, // the window opens "Waveform Parameters"
    }};
    return table;
}

} // namespace

int slowerTimebaseRow(int row) {
    // From the spectrum-only row, the steps count as if "10us" were in use.
    if (row == kSpectrumOnlyRow) row = timebaseRowIndex("10us");
    int next = row - 1;
    // The spectrum-only row is skipped: from the row just above it, a slower step goes two rows
    // down.
    if (next == kSpectrumOnlyRow) --next;
    return next >= 0 && next < kTimebaseRows ? next : -1;
}

int fasterTimebaseRow(int row) {
    if (row == kSpectrumOnlyRow) row = timebaseRowIndex("10us");
    int next = row + 1;
    if (next == kSpectrumOnlyRow) ++next;
    return next >= 0 && next < kTimebaseRows ? next : -1;
}

namespace {

const KeyRow* findKey(int key, Qt::KeyboardModifiers modifiers) {
    // The keypad flag is dropped first, so keypad arrows and digits match as the main keys do.
    modifiers &= ~Qt::KeypadModifier;
    const bool plain = modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier;
    for (const KeyRow& row : keyTable())
        if (row.key == key) return row.arrow || plain ? &row : nullptr;
    return nullptr;
}

} // namespace

bool isBigScreenKey(int key, Qt::KeyboardModifiers modifiers) {
    return findKey(key, modifiers) != nullptr;
}

KeyResult Form10KeyDown(ScopeController& scope, int key, Qt::KeyboardModifiers modifiers) {
    const KeyRow* row = findKey(key, modifiers);
    if (!row) return KeyResult::NotOurs;
    // W returns before anything touches the oscilloscope.
    if (!row->action) return KeyResult::WaveformParameters;
    // Channel 2 only with Shift alone: Ctrl+Down, allowed because it is an arrow, steps channel 1.
    row->action(scope, (modifiers & ~Qt::KeypadModifier) == Qt::ShiftModifier);
    return KeyResult::Handled;
}

} // namespace tarvik
