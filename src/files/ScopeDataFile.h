#pragma once
// The oscilloscope data file: the frame on the screen as text, exchanged with other versions
// and other programs, so its layout is fixed to the byte.
//
//   (empty)
//   TIME STEP:
//   100 = 0.5ms              ("50 = 5us" at 5 us/div and every faster step)
//   (empty)
//   VOLTAGE STEP:
//   CH1:  32 = 1V            (the range label, with "~" when AC coupled)
//   CH2:  32 = 1V
//   GND\t127\t127            (the zero levels of channel 1 and 2)
//   N\tCH1\tCH2
//   (empty)
//   n\tCH1 point n\tCH2 point n     for n = 0..4095
//   then, while a text annotation is shown: "COMMENT", the line count L, x, y, "1" for
//   transparent text else "0", the L lines and one empty line.
//
// Lines end in CR LF; the reader takes CR LF or LF and a UTF-8 byte-order mark. Reading checks
// the whole file before anything is used, so a bad file changes nothing.

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tarvik {

// The text annotation kept with a frame.
struct DataFileAnnotation {
    QStringList lines;
    int x = 0;
    int y = 0;
    bool transparent = false; // "Transparent text"

    bool operator==(const DataFileAnnotation&) const = default;
};

// One frame as the file holds it.
struct ScopeDataFrame {
    // The time/div caption ("0.5ms"); "5us" stands for 5 us/div and every faster step.
    QString timeDiv;
    // The range labels of channel 1 and 2 as written ("1V", "1V~"); the reader gives the
    // range it found ("1V").
    std::array<QString, 2> ranges;
    // The zero levels of channel 1 and 2 (255 minus the position values); none when the file's
    // line 8 is not a "GND" line.
    std::optional<std::array<int, 2>> zeroLevels;
    // 2 x 4096 points in the display record's layout: channel 2 first, then channel 1.
    std::vector<std::int32_t> record;
    // None: the file has no annotation (one that is shown is removed when it is loaded).
    std::optional<DataFileAnnotation> annotation;

    bool operator==(const ScopeDataFrame&) const = default;
};

// The file's bytes. The annotation is written only when it has at least one line. Points are
// written as levels 0..255 (a point outside is written as the nearest level).
QByteArray writeScopeData(const ScopeDataFrame& frame);

struct ScopeDataReadResult {
    std::optional<ScopeDataFrame> frame;
    QString error; // for the "File Error" window when there is no frame
};

// The largest file the reader takes: a data file with a long annotation is far smaller.
inline constexpr qsizetype kMaxScopeDataFileBytes = 4 * 1024 * 1024;

// Reads a data file's bytes. `fileName` (without its folder) names the file in the error;
// `defaultPosition` is where an annotation goes whose x or y line does not start with a digit
// (the graticule's top-left corner).
ScopeDataReadResult readScopeData(const QByteArray& bytes, const QString& fileName, QPoint defaultPosition);

// The error text for a file that is not a data file: the name, two blanks, the sentence; with a
// line number when one line is at fault.
QString invalidDataFileText(const QString& fileName, int line = 0);

// A channel as a wave library file ("Export Waveform 1" and "2"): an empty line, then the
// 4096 points of the channel record, one level 0..255 per line.
QByteArray exportWaveform(std::span<const std::int32_t> channelRecord);

// A file's bytes read whole, at most `maxBytes`; none (with a message naming the file) when it
// cannot be read or is larger.
std::optional<QByteArray> readFileBytes(const QString& path, qsizetype maxBytes, QString* error);

} // namespace tarvik
