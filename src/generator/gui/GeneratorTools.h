#pragma once
// The generator's tool windows, which its hidden menus open: "Fine Tune", "Wave Editor" and
// "Wave Sequence" (with the sequence engine and its serial port).

#include "base/Clock.h"
#include "base/Prompts.h"
#include "generator/GeneratorController.h"
#include "generator/WaveLibraryFiles.h"
#include "generator/gui/GeneratorMenus.h"

class QWidget;

namespace tarvik {

class WaveEditorWindow;
class WaveSequence;
class WaveSequenceWindow;

struct GeneratorTools {
    GeneratorToolWindows windows;
    WaveEditorWindow* editor = nullptr;
    WaveSequence* sequence = nullptr;
    WaveSequenceWindow* sequenceWindow = nullptr;
};

// Makes the windows as children of `parent` (hidden).
GeneratorTools makeGeneratorTools(QWidget* parent, GeneratorController& generator, Clock& clock,
                                  Prompts& prompts, WaveLibraryFiles& library);

} // namespace tarvik
