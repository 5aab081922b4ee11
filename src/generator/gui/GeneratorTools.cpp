/*
 * Builds the generator's three tool windows and the wave sequence engine. All of them are children
 * of the caller's widget, and the returned pointers let the menus open them.
 */
#include "generator/gui/GeneratorTools.h"

#include "generator/WaveSequence.h"
#include "generator/gui/FineTuneWindow.h"
#include "generator/gui/WaveEditorWindow.h"
#include "generator/gui/WaveSequenceWindow.h"

namespace tarvik {

GeneratorTools makeGeneratorTools(QWidget* parent, GeneratorController& generator, Clock& clock,
                                  Prompts& prompts, WaveLibraryFiles& library) {
    GeneratorTools t;
    auto* fineTune = new FineTuneWindow(generator, parent);
    // The folder is asked for each time a file dialog opens, not once here, so a changed user
    // folder takes effect.
    t.editor = new WaveEditorWindow(
        prompts, [&library] { return library.userFolder(); }, parent);
    t.sequence = new WaveSequence(generator, clock, prompts, parent);
    t.sequence->setSerialLink(new QtSerialPortLink(t.sequence));
    t.sequenceWindow = new WaveSequenceWindow(*t.sequence, prompts, parent);
    t.windows = {fineTune, t.editor, t.sequenceWindow};
    return t;
}

} // namespace tarvik
