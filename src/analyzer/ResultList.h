#pragma once
// The circuit analyzer's result list and its data file. The list is the window's data: one
// line per point (frequency, reading, dBV and, with the phase plot, the phase, separated by
// tabs), each sweep preceded by its header line; the DC point's line begins "  0\t". The
// plot is redrawn from it, "Save &Data..." writes it and "Open &Data..." reads it back.
//
// The data file is the list line for line, each line ended by CR LF. With a text annotation
// on the plot it is followed by an empty line, "COMMENT", the number of annotation lines n,
// the annotation's x and y, "1" (transparent) or "0", the n lines, and one empty line.

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tarvik {

// A block of text on the plot.
struct Annotation {
    QStringList lines;
    int x = 0; // image pixels
    int y = 0;
    bool transparent = false; // "Transparent text"
    bool shown = false;       // on the plot ("Add Text on Screen")
    bool onPlot() const { return shown && !(lines.isEmpty() || (lines.size() == 1 && lines[0].isEmpty())); }
};

inline constexpr int kAnnotationLinePitch = 13; // pixels from one annotation line to the next

// The data file's bytes.
QByteArray dataFileBytes(const QStringList& list, const Annotation& annotation);

struct DataFile {
    QStringList list;
    std::optional<Annotation> annotation; // with a "COMMENT" block; shown
};
struct DataFileError {
    int line = 0; // 1-based; 0 for the file as a whole
    QString reason;
};
inline constexpr qsizetype kMaxDataFileBytes = 16 * 1024 * 1024;
// Reads a data file. Nothing is taken from a file that does not parse: the error names the
// line. The annotation's line count is limited to the lines present, and its position to
// the image.
std::optional<DataFile> readDataFile(const QByteArray& bytes, QSize image, DataFileError* error);

// "Clear Last": deletes the lines from the end up to and including the last header line.
void clearLast(QStringList& list);

// ---- the stored traces, as the redraw reads them ----

struct StoredPoint {
    double hertz = 0;   // 0: the DC point
    bool level = false; // a level to draw; false for "-80" (a reading of 0 or less)
    double dBV = 0;
    bool hasPhase = false;
    double phase = 0;
};
struct StoredTrace {
    int colour = 0; // index into the colours of multiple traces (0 without them)
    std::vector<StoredPoint> points;
};
inline constexpr int kTraceColours = 101;
// Walks the list from its second line. A line whose first field is not a number ends the
// walk; with multiple traces a header line starts the next trace instead.
std::vector<StoredTrace> storedTraces(const QStringList& list, bool multipleTraces);

} // namespace tarvik
