#pragma once
// Wave library files: one period of an arbitrary waveform as a list of values in plain text,
// one item per line, read into a master wave table.
//
//   a line without a digit   ignored (comments, headers, empty lines)
//   value                    one point
//   value(n)                 the point n times
//   (n), n > 1               the next value is reached by a ramp over n intervals instead of one
//   (0)                      the next value is reached by a jump (from the second point on)
//
// Values are real numbers −1..+1 when any line with a digit holds "," or ".", else integers
// 0..255 (127.5 the centre); out-of-range values are limited. P points (repeats and ramp
// intervals included) are spread over one period of 32000 master samples, the first at its
// start and the last at its end.
//
// The generator asks for library waveforms through WaveLibraryLoader; without a loader every
// load fails, and the generator then behaves as when the user cancels the file dialog.

#include "generator/Synthesis.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>

class QByteArray;

namespace tarvik {

inline constexpr std::int64_t kMaxLibraryPoints = 1'000'000; // longer files are refused
inline constexpr const char* kLibraryErrorText = "Error found in data file";

// What a parse found.
struct LibraryParse {
    std::int64_t points = 0;    // P, counted in 64 bits
    bool unreadable = false;    // an unreadable number or count (its line contributed a stand-in)
    bool floatNotation = false; // the values were read as −1..+1
    // The table was written: at least two points and no more than kMaxLibraryPoints.
    bool written() const { return points > 1 && points <= kMaxLibraryPoints; }
    // The user is warned ("Error found in data file"): an unreadable item, or a file that
    // leaves the table unchanged.
    bool warn() const { return unreadable || !written(); }
};

// Parses `lines` into `table` (positions 0..31999), leaving it unchanged unless written().
// An unreadable number stands for the value before it (−32766 for the first point), so that
// P is as the file says; an unreadable count counts as 1. Costs O(lines + 32000): repeats are
// kept as counts until the table is filled.
LibraryParse parseWaveLibrary(const QStringList& lines, MasterTable& table);

// A file's text as lines: UTF-8 when the bytes are valid UTF-8, else Latin-1; lines end with
// CR LF, LF or CR.
QStringList libraryLines(const QByteArray& bytes);

// The editor's 8-bit display table: entry e shows master position e mod 32000 as
// round(127.5 − sample/258).
using LibraryDisplayTable = std::array<std::uint8_t, synth::kTableSize>;
void laske_1(const MasterTable& table, LibraryDisplayTable& display);

// The editor's preview of two periods: white, a grey 10 × 8 grid, a black frame and centre
// line, the curve in blue two pixels wide (positive samples upwards). Column x shows display
// entry round(r), r advancing by 64000/width and starting again from 0 past 32000.
QImage drawWavePreview(const LibraryDisplayTable& display, int width, int height);

class WaveLibraryLoader {
public:
    virtual ~WaveLibraryLoader() = default;
    // "Library Waveform": asks the user for a file and reads it into `master`. True when the
    // table was written; `name` then holds the file's name for the engine window's caption.
    // False when the user cancelled or the file could not be used (the user was told why).
    virtual bool file1_count(MasterTable& master, QString& name) = 0;
    // A file named by another program or a sequence (a bare name is looked up in the wave
    // library folders). False when the table was not written; `master` is then unchanged.
    // With `tell` the user is told what was wrong; without it (another program asked, and no
    // box may stall it) the reason goes to standard error only.
    virtual bool file3_count(const QString& path, MasterTable& master, bool tell) = 0;
};

} // namespace tarvik
