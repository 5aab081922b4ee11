#pragma once
// Loading a library waveform (a wave library file, one period as a list of values) into the
// master wave table. The generator asks through this interface; without a loader every load
// fails, and the generator then behaves as when the user cancels the file dialog.

#include "generator/Synthesis.h"

#include <QString>

namespace tarvik {

class WaveLibraryLoader {
public:
    virtual ~WaveLibraryLoader() = default;
    // "Library Waveform": asks the user for a file and reads it into `master`. True when a
    // file was read; `name` then holds its name for the engine window's caption.
    virtual bool file1_count(MasterTable& master, QString& name) = 0;
    // A file named by another program or a sequence (a bare name is looked up in the
    // program's wave library folder). False when it could not be read; `master` is then
    // unchanged.
    virtual bool file3_count(const QString& path, MasterTable& master) = 0;
};

} // namespace tarvik
