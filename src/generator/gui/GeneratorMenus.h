#pragma once
// The generator's menus, present but not shown: "Options" ("Fine Tune...", "Peak Offset ...",
// "Auto Offset ..."), "Tools" ("Wave Editor", "Bode Plotter", "Wave Sequence") and the help
// item "Function Generor Help". An item whose window is not given is disabled. The help item
// opens the help page "Ferrow.html".

#include "base/Prompts.h"
#include "generator/GeneratorController.h"

class QMenu;
class QMenuBar;
class QWidget;

namespace tarvik {

// The windows the menu items show.
struct GeneratorToolWindows {
    QWidget* fineTune = nullptr;     // "Fine Tune..."
    QWidget* waveEditor = nullptr;   // "Wave Editor"
    QWidget* waveSequence = nullptr; // "Wave Sequence"
};

// Adds the two menus to `bar` and the help item to `help`; all of them hidden.
void addGeneratorMenus(QMenuBar* bar, QMenu* help, GeneratorController& generator, Prompts& prompts,
                       const GeneratorToolWindows& windows = {});

// Opens the generator's help file (at `section`, an anchor of the page, when given), or tells
// the user that it cannot be opened.
void openGeneratorHelp(Prompts& prompts, const QString& section = {});

} // namespace tarvik
