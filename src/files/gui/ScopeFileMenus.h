#pragma once
// The oscilloscope's file items in the main window: "Open DSO Data...", "Save DSO Data...",
// "Save FFT Data...", "Open Image...", "Save Image..." and the hidden "Export Waveform 1" and
// "Export Waveform 2" at the top of the File menu; an Edit menu with "Copy" and "Paste" after
// it; and the history bar's "Save History" and "Open History". What is enabled is decided each
// time a menu opens.

#include "files/ScopeFiles.h"

class QAction;
class QMenu;
class QMenuBar;

namespace tarvik {

// `historySave` and `historyOpen`: the history bar's items (enabled from now on).
void addScopeFileMenus(ScopeFiles& files, QMenuBar& bar, QMenu& fileMenu, QAction* historySave,
                       QAction* historyOpen);

} // namespace tarvik
