/*
 * Writes and reads the recorder's tab-separated data files. A header of date stamps, time step and
 * voltage step lines comes first. It is followed by one "N, CH1, CH2" line per sample and then by
 * a stop block or a COMMENT block carrying the annotation. The reading side takes the time/div row
 * and the ranges from fixed header lines and sorts data lines under a page rule. It also finds
 * page marks and reads the comment block after a COMMENT line, using the same layout the writer
 * produces.
 */
#include "recorder/TessalyFile.h"

#include "scope/FrontEnd.h"

#include <algorithm>
#include <charconv>

namespace tarvik::tessaly {

namespace {

void line(QByteArray& out, const QString& text = {}) {
    // Text goes out as UTF-8 followed by kEol; the default empty text writes a blank line.
    out += text.toUtf8();
    out.append(kEol.data(), static_cast<qsizetype>(kEol.size()));
}

QString stampLine(const char* label, const RecorderStamp& s) {
    return QString::fromLatin1(label) + QLatin1Char('\t') + s.date + QLatin1Char('\t') + s.time;
}

// The locale's long time format without its time-zone fields.
QString timeFormatWithoutZone(const QLocale& locale) {
    // Each unquoted 't' (Qt's time-zone letter) is dropped while quoted literal text is kept, and
    // simplified() closes the gap left behind, so "h:mm:ss AP t" becomes "h:mm:ss AP".
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (!quoted && c == QLatin1Char('t')) continue;
        out += c;
    }
    return out.simplified();
}

QString noTabs(QString text) {
    // A tab inside a date or time would split the field in a tab-separated line.
    return text.replace(QLatin1Char('\t'), QLatin1Char(' ')).trimmed();
}

// The last label of `labels` (in their order) that occurs in `text`; -1 when none does.
template <class Labels> int lastLabelIn(const QByteArray& text, const Labels& labels) {
    // Later labels override earlier ones. So in a line holding "0.5s", the "5s" it contains is
    // found first and then replaced by "0.5s".
    int found = -1;
    for (int i = 0; i < static_cast<int>(labels.size()); ++i)
        if (text.contains(
                QByteArray::fromRawData(labels[i].data(), static_cast<qsizetype>(labels[i].size()))))
            found = i;
    return found;
}

// A sample field: digits only (blanks around them allowed), 0..255.
std::optional<int> sampleValue(QByteArrayView field) {
    // from_chars accepts no blanks or '+', hence the trim. The whole field must be consumed, so
    // "12a" and "256" both give nothing.
    field = field.trimmed();
    if (field.isEmpty()) return std::nullopt;
    int value = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (ec != std::errc() || end != field.data() + field.size() || value < 0 || value > 255)
        return std::nullopt;
    return value;
}

// A whole number at the start of a line that starts with a digit.
std::optional<std::int64_t> leadingNumber(const QByteArray& text) {
    if (!startsWithDigit(text)) return std::nullopt;
    std::int64_t value = 0;
    // from_chars stops at the first non-digit, so "2001\t0\t0" gives 2001; a value too large for
    // int64 gives nothing.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc()) return std::nullopt;
    return value;
}

} // namespace

RecorderStamp stampOf(const QDateTime& when, const QLocale& locale) {
    return {noTabs(locale.toString(when.date(), QLocale::ShortFormat)),
            noTabs(locale.toString(when.time(), timeFormatWithoutZone(locale)))};
}

QByteArray header(Kind kind, const HeaderFields& f) {
    QByteArray out;
    if (kind == Kind::SaveData) {
        line(out, stampLine("START: ", f.start));
        line(out, stampLine("STOP : ", f.stop));
    } else {
        line(out);
        line(out, stampLine("START: ", f.start));
    }
    line(out);
    line(out, QStringLiteral("TIME STEP:"));
    const int row = recorderTimebaseRow(f.timeDivLabel.toStdString());
    // A label missing from the table falls back to "100 = ".
    const std::string_view prefix = row >= 0 ? recorderTimebaseTable()[row].filePrefix : "100 = ";
    line(out, QString::fromLatin1(prefix.data(), static_cast<qsizetype>(prefix.size())) + f.timeDivLabel);
    line(out);
    line(out, QStringLiteral("VOLTAGE STEP:"));
    line(out, QStringLiteral("CH1:  32 = ") + f.ch1Label);
    line(out, QStringLiteral("CH2:  32 = ") + f.ch2Label);
    line(out);
    line(out, QStringLiteral("N\tCH1\tCH2"));
    line(out);
    return out;
}

void appendDataLine(QByteArray& out, std::int64_t n, int ch1, int ch2) {
    // At most 20 + 1 + 11 + 1 + 11 + 2 characters.
    char buffer[64];
    char* p = std::to_chars(buffer, buffer + 20, n).ptr;
    *p++ = '\t';
    p = std::to_chars(p, p + 11, ch1).ptr;
    *p++ = '\t';
    p = std::to_chars(p, p + 11, ch2).ptr;
    *p++ = '\r';
    *p++ = '\n';
    out.append(buffer, p - buffer);
}

QByteArray stopLines(const RecorderStamp& stop) {
    QByteArray out;
    line(out);
    line(out, stampLine("STOP:  ", stop));
    return out;
}

QByteArray commentBlock(const RecorderAnnotation& a) {
    qsizetype count = a.lines.size();
    while (count > 0 && a.lines[count - 1].isEmpty()) --count; // trailing empty lines are not counted
    // A hidden annotation, or one whose lines are all empty, writes nothing at all.
    if (!a.shown || count == 0) return {};
    QByteArray out;
    line(out, QStringLiteral("COMMENT"));
    line(out, QString::number(count));
    line(out, QString::number(a.x));
    line(out, QString::number(a.y));
    line(out, a.transparent ? QStringLiteral("1") : QStringLiteral("0"));
    for (qsizetype i = 0; i < count; ++i) line(out, a.lines[i]);
    line(out);
    return out;
}

QByteArray saveDataFile(const HeaderFields& fields, std::span<const std::int32_t> store, int recordLength,
                        const RecorderAnnotation& annotation) {
    QByteArray out = header(Kind::SaveData, fields);
    out.reserve(out.size() + recorder::kScreenSamples * 16 + 1024);
    // Exactly 2000 lines, numbered 1..2000, are always written. Stored values are inverted (a
    // stored 55 is written as 200), and entries past recordLength are written as 0, 0.
    for (int n = 1; n <= recorder::kScreenSamples; ++n) {
        const int i = n - 1;
        if (i < recordLength)
            appendDataLine(out, n, 255 - store[recorder::kCh1Base + i], 255 - store[recorder::kCh2Base + i]);
        else
            appendDataLine(out, n, 0, 0);
    }
    out += commentBlock(annotation);
    return out;
}

HeaderInfo parseHeader(std::span<const QByteArray> lines) {
    HeaderInfo info;
    // With too few lines, every field keeps its default.
    if (lines.size() < static_cast<std::size_t>(kHeaderLines)) return info;
    std::array<std::string_view, kRecorderTimebaseRows> steps;
    for (int i = 0; i < kRecorderTimebaseRows; ++i) steps[i] = recorderTimebaseTable()[i].label;
    info.timebaseRow = lastLabelIn(lines[4], steps);
    std::array<std::string_view, kRanges> ranges;
    for (int i = 0; i < kRanges; ++i) ranges[i] = rangeTable()[i].caption;
    info.ch1Range = lastLabelIn(lines[7], ranges);
    info.ch2Range = lastLabelIn(lines[8], ranges);
    return info;
}

bool startsWithDigit(const QByteArray& line) {
    // '0' is not accepted, so a line starting with a zero is not a number line here.
    return !line.isEmpty() && line[0] >= '1' && line[0] <= '9';
}

int commentCount(const QByteArray& line) {
    const auto count = leadingNumber(line);
    // The count is capped at kMaxCommentLines. A missing, zero or negative count gives 0, which
    // parseComment takes as no comment.
    return count && *count > 0 ? static_cast<int>(std::min<std::int64_t>(*count, kMaxCommentLines)) : 0;
}

std::optional<Comment> parseComment(std::span<const QByteArray> after) {
    if (after.empty()) return std::nullopt;
    const int count = commentCount(after[0]);
    if (count == 0) return std::nullopt;
    Comment c;
    // Lines beyond the end of the file read as empty, which leaves x, y and the flag at their
    // defaults.
    auto field = [&](std::size_t i) { return i < after.size() ? after[i] : QByteArray(); };
    if (const auto x = leadingNumber(field(1)); x && *x <= 100000) c.x = static_cast<int>(*x);
    if (const auto y = leadingNumber(field(2)); y && *y <= 100000) c.y = static_cast<int>(*y);
    // "1" sets transparency and any other all-digit value clears it; anything else keeps the
    // default.
    const QByteArray flag = field(3).trimmed();
    if (flag == "1")
        c.transparent = true;
    else if (!flag.isEmpty() &&
             std::all_of(flag.begin(), flag.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
        c.transparent = false;
    // The count's lines and the empty line after them, as far as the file has them.
    for (std::size_t i = 0; i <= static_cast<std::size_t>(count) && 4 + i < after.size(); ++i)
        c.lines << QString::fromUtf8(after[4 + i]);
    return c;
}

DataLine parseDataLine(const QByteArray& line, PageRule rule) {
    DataLine d;
    const qsizetype tab = line.indexOf('\t');
    // Under EndsData a line shorter than 3 or containing "COM" ends the data; under the other rule
    // a short or tab-less line counts as blank. Any line still left needs two tabs and two valid
    // samples, or it is Bad.
    if (rule == PageRule::EndsData) {
        if (line.size() < 3 || line.contains("COM")) {
            d.kind = LineKind::EndOfData;
            return d;
        }
    } else if (line.size() < 4 || tab < 0) {
        d.kind = LineKind::Blank;
        return d;
    }
    d.kind = LineKind::Bad;
    if (tab < 0) return d;
    const qsizetype second = line.indexOf('\t', tab + 1);
    if (second < 0) return d;
    // The number field before the first tab is not checked.
    const auto ch1 = sampleValue(QByteArrayView(line).sliced(tab + 1, second - tab - 1));
    const auto ch2 = sampleValue(QByteArrayView(line).sliced(second + 1));
    if (!ch1 || !ch2) return d;
    d = {LineKind::Sample, *ch1, *ch2};
    return d;
}

std::optional<std::int64_t> pageMark(const QByteArray& line) {
    // A page mark is a line holding a tab and starting with a nonzero digit.
    if (!line.contains('\t')) return std::nullopt;
    return leadingNumber(line);
}

} // namespace tarvik::tessaly
