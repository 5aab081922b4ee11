#pragma once
// `tarvik-remote frame`: takes the next frames Tarvik publishes and writes them in volts with
// a time axis (or in the instrument's codes), as CSV or as name=value lines, to the terminal
// or atomically to a file.

#include "device/SharedMemory.h"
#include "scope/PublishedFrame.h"

#include <QString>
#include <QStringList>
#include <string>

namespace tarvik::remote {

struct FrameOptions {
    bool csv = false; // --csv: a header line and one row per sample
    bool raw = false; // --raw: the codes 0..255 with the scales, instead of volts
    int count = 1;    // --count N: N consecutive frames, each with its number
    bool counted = false;
    QString output;     // --output FILE: written when every frame is in; else standard output
    bool given = false; // any of the options was on the command line
};

// Takes the frame options out of `args`, wherever they stand. Empty when they were fine,
// else what is wrong with them.
std::string takeFrameOptions(QStringList& args, FrameOptions& options);

// The text of one frame; `number` counts from 1 and the header comes with the first.
std::string formatFrame(const PublishedFrame& frame, const FrameOptions& options, int number);

struct FrameResult {
    int exitCode = 0; // 0 done, 1 no frame in time or the file could not be written
    std::string message;
};

// Takes options.count frames in a row, each waited for up to timeoutMs, and writes them.
FrameResult runFrameCommand(SharedMemoryBlock& dso, const FrameOptions& options, int timeoutMs);

} // namespace tarvik::remote
