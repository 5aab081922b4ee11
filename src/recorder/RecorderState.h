#pragma once
// The recorder's state as its controls and its acquisition set it. The controller owns it;
// the screen, the window and the data files read it.

#include "display/Annotation.h"
#include "recorder/RecorderTables.h"
#include "scope/FrontEnd.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace tarvik {

struct RecorderChannel {
    int range = 1; // index into rangeTable(): "2V"
    Coupling coupling = Coupling::DC;
    bool acFlag = false;   // AC relay as sent ("GND" keeps the previous coupling)
    bool notGround = true; // false while "GND"
    bool on = true;
    int position = 0;                       // the position slider, -128..127
    int displayShift = 0;                   // position steps a stored record is drawn shifted by
    QString caption = QStringLiteral("2V"); // the range's plain label
    QString label = QStringLiteral("5V");   // the label as drawn: caption, "~" when AC
};

// The text annotation of the recorder screen ("Add Text"), its place in recorder screen pixels.
using RecorderAnnotation = TextAnnotation;

// Date and time as the data files carry them: the locale's short date and its long time
// without the time zone.
struct RecorderStamp {
    QString date;
    QString time;
};

struct RecorderState {
    std::array<RecorderChannel, 2> channel{}; // 0 = CH1

    // ---- time base ----
    int timebaseRow = kRecorderDefaultRow;
    int timeCode = 500;       // of the selected step
    int recordTimeCode = 500; // in force when the record on screen was made
    double stepBase = 6.25;   // samples per 2-pixel column of the selected step
    double displayStep = 6.25;
    QString timeDivLabel = QStringLiteral("1s");  // the selected step's label
    QString shownTimeDiv = QStringLiteral("1s");  // the label on the screen ("1s" while recording)
    QString rateLabel = QStringLiteral("100S/s"); // the sample-rate label
    int demoStep = 1;

    // ---- the recording ----
    bool stopped = true;
    bool single = false;  // a Single recording is running
    bool loading = false; // a data file is being shown
    bool keepDisplayStep = false;
    bool recordPresent = false;                  // a recording was stopped (cleared when a file is loaded)
    int sampleIndex = 0;                         // where the next sample goes, 0..2001
    int recordLength = 2000;                     // valid samples of the record on screen
    int scrollOffset = 0;                        // samples, 0..2000
    QString startTimeDiv = QStringLiteral("1s"); // labels in force at the start, for the file header
    QString startCh1 = QStringLiteral("2V");
    QString startCh2 = QStringLiteral("2V");
    RecorderStamp start;
    RecorderStamp stop;

    // ---- AutoSave and the viewer ----
    bool autosave = false;             // a file is armed or being written
    QString autosavePath;              // full path
    QString loadedPath;                // the data file shown, for paging
    std::int64_t nextPageFirst = 2000; // the first-sample number of the page after the one shown
    bool previousEnabled = false;      // "<<"
    bool nextEnabled = false;          // ">>"
    QString caption = QStringLiteral("Transient Recorder");

    QString status = QStringLiteral("      Ready");
    RecorderAnnotation annotation;
};

} // namespace tarvik
