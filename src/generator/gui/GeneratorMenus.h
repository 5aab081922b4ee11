#pragma once
// The generator's menus, present but not shown: "Options" ("Fine Tune...", "Peak Offset ...",
// "Auto Offset ..."), "Tools" ("Wave Editor", "Bode Plotter", "Wave Sequence") and the help
// item "Function Generor Help". The items whose windows the program does not have yet are
// disabled. The help item opens the help page "Ferrow.html".

#include "base/Prompts.h"
#include "generator/GeneratorController.h"

class QMenu;
class QMenuBar;

namespace tarvik {

// Adds the two menus to `bar` and the help item to `help`; all of them hidden.
void addGeneratorMenus(QMenuBar* bar, QMenu* help, GeneratorController& generator, Prompts& prompts);

} // namespace tarvik
