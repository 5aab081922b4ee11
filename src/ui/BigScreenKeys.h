#pragma once
// The keys of the big-screen window: a key pressed there drives the oscilloscope as its
// front-panel control would, so that the instrument can be worked from across the bench
// without the mouse. R and S toggle "Run" and "Single"; the arrows step the ranges (Shift
// alone: channel 2) and the time base; T, C and E toggle the trigger's switch, source and
// edge; 1 and 2 the channels; F1..F6 select the math views; W asks for "Waveform Parameters".
// Letters, digits and function keys act with no modifier or Shift alone (with Ctrl, Alt or
// Meta they are left to the program's shortcuts); the arrows act with any modifiers, and the
// keypad modifier never counts.

#include "scope/ScopeController.h"

#include <Qt>

namespace tarvik {

enum class KeyResult {
    NotOurs,            // not a key of the table: the control with the focus gets it
    Handled,            // a key of the table, also when it changed nothing ("Down" at "0.1V")
    WaveformParameters, // W: the caller opens "Waveform Parameters" and takes the focus back
};

// `Form10KeyDown`: the key applied to the oscilloscope.
KeyResult Form10KeyDown(ScopeController& scope, int key, Qt::KeyboardModifiers modifiers);
// The key is one of the table's (Form10KeyDown would not answer NotOurs).
bool isBigScreenKey(int key, Qt::KeyboardModifiers modifiers);

// The time/div step one slower or one faster than the row in use, along "0.1us" .. "500ms"
// (the spectrum-only row is not a step of its own); -1 past either end.
int slowerTimebaseRow(int row);
int fasterTimebaseRow(int row);

} // namespace tarvik
