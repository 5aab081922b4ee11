#pragma once
// The recorder's data file ("Tessaly data file"): tab-separated text with CR LF line ends, a
// header of 12 lines, one line "N <tab> CH1 <tab> CH2" per sample pair (raw samples 0..255),
// an AutoSave file's stop lines, and the comment block that carries the screen's annotation.
//
//   line  "Save Data" file                 AutoSave file
//    1    START: <tab> date <tab> time      (empty)
//    2    STOP : <tab> date <tab> time      START: <tab> date <tab> time
//    3    (empty)
//    4    TIME STEP:
//    5    samples per division + label ("100 = 1s", "5 = 50ms")
//    6    (empty)
//    7    VOLTAGE STEP:
//    8    CH1:  32 = volts label ("2V", "0.5V~" when AC)
//    9    CH2:  32 = volts label
//   10    (empty)
//   11    N <tab> CH1 <tab> CH2
//   12    (empty)

#include "recorder/RecorderState.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <optional>
#include <span>

namespace tarvik::tessaly {

inline constexpr int kHeaderLines = 12;
inline constexpr int kMaxCommentLines = 10000; // a longer comment is read this far
inline constexpr std::string_view kEol = "\r\n";

enum class Kind { SaveData, AutoSave };

// The date and time of a file: the locale's short date and long time, the time zone left
// out and no tab in either.
RecorderStamp stampOf(const QDateTime& when, const QLocale& locale = QLocale());

struct HeaderFields {
    RecorderStamp start;
    RecorderStamp stop;   // "Save Data" only
    QString timeDivLabel; // labels in force at the start
    QString ch1Label;
    QString ch2Label;
};
QByteArray header(Kind kind, const HeaderFields& fields);

// One data line, appended without allocating when `out` has the room.
void appendDataLine(QByteArray& out, std::int64_t n, int ch1, int ch2);
// The end of an AutoSave file: an empty line and "STOP:  <tab> date <tab> time".
QByteArray stopLines(const RecorderStamp& stop);
// "COMMENT", the line count, x, y, the transparency flag, the lines and one empty line; the
// count leaves out trailing empty lines. Empty when the annotation is not shown or has no
// text.
QByteArray commentBlock(const RecorderAnnotation& annotation);

// A "Save Data" file: the header, 2000 lines from the store (raw samples for indexes below
// `recordLength`, "0" for the rest) and the comment block.
QByteArray saveDataFile(const HeaderFields& fields, std::span<const std::int32_t> store, int recordLength,
                        const RecorderAnnotation& annotation);

// ---- reading ----

// What the header names: a time/div row and both channels' range indexes.
struct HeaderInfo {
    int timebaseRow = -1;
    int ch1Range = -1;
    int ch2Range = -1;
    bool valid() const { return timebaseRow >= 0 && ch1Range >= 0 && ch2Range >= 0; }
};
// Line 5 names the time/div step and lines 8 and 9 the ranges: the last label of the table
// order that occurs in the line ("0.5s" wins over "5s", "0.2V" over "2V").
HeaderInfo parseHeader(std::span<const QByteArray> lines);

// A line "starts with a digit" when its first character is one of 1..9 (a leading 0 does not
// count), as the comment block and the page marks are recognised.
bool startsWithDigit(const QByteArray& line);

// The line count of a comment block (its line after "COMMENT"); 0 when it has none.
int commentCount(const QByteArray& line);

// The comment block as read: the annotation's lines (count + 1 of them) and the fields that
// could be read (a field that could not keeps the caller's value).
struct Comment {
    QStringList lines;
    std::optional<int> x;
    std::optional<int> y;
    std::optional<bool> transparent;
};
// From the lines after "COMMENT" (the count line first); none when the count does not start
// with a digit.
std::optional<Comment> parseComment(std::span<const QByteArray> after);

// One data line of a page. Sample: the line gives CH1 and CH2 (raw 0..255); Blank: it gives
// no sample; EndOfData: the data ends here (only where the page's end rule applies); Bad: it
// should be a sample but is not.
enum class LineKind { Sample, Blank, EndOfData, Bad };
struct DataLine {
    LineKind kind = LineKind::Blank;
    int ch1 = 0;
    int ch2 = 0;
};
// The rule of "Open" and ">>": a line shorter than 3 characters or holding "COM" ends the
// data. The rule of "<<": a line shorter than 4 characters or without a tab is one blank
// sample.
enum class PageRule { EndsData, BlanksOne };
DataLine parseDataLine(const QByteArray& line, PageRule rule);
// The sample number of a line holding a tab and starting with a digit ("2000<tab>..." -> 2000).
std::optional<std::int64_t> pageMark(const QByteArray& line);

} // namespace tarvik::tessaly
