#include "files/ScopeDataFile.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cstdlib>

namespace tarvik {

namespace {

constexpr int kChannelPoints = 4096;
constexpr int kFirstDataLine = 11; // 1-based line of point 0
constexpr int kLastDataLine = kFirstDataLine + kChannelPoints - 1;
constexpr int kCutLength = 30; // the header and data lines are read up to this many characters

// The time/div texts looked for in line 3, in this order: the first one the line contains wins
// ("0.5ms" before "5ms").
constexpr const char* kTimeDivTexts[] = {"5us", "10us", "20us", "50us", "0.1ms", "0.2ms", "0.5ms", "1ms",
                                         "2ms", "5ms",  "10ms", "20ms", "50ms",  "100ms", "200ms", "500ms"};
// The ranges looked for in lines 6 and 7: the last one the line contains wins ("0.5V" over "5V").
constexpr const char* kRangeTexts[] = {"5V", "2V", "1V", "0.5V", "0.2V", "0.1V"};

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

void line(QByteArray& out, const QString& text) {
    out += text.toUtf8();
    out += kLineEnd;
}

// A decimal integer: trimmed, an optional sign, digits only, within int's range.
std::optional<int> parseInteger(QStringView text) {
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text.front() == QLatin1Char('-') || text.front() == QLatin1Char('+'))) {
        negative = text.front() == QLatin1Char('-');
        text = text.mid(1);
    }
    if (text.isEmpty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return negative ? -value : value;
}

bool startsWithDigit(const QString& text) {
    return !text.isEmpty() && text.front().isDigit() && text.front().unicode() < 128;
}

// The file's text: UTF-8 when it is valid UTF-8 (a byte-order mark dropped), else Latin-1, as
// files written on other systems may be.
QString decodeText(const QByteArray& bytes) {
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF")) view = view.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(view);
    if (utf8.hasError()) text = QString::fromLatin1(view);
    return text;
}

// The lines of a text, with LF or CR LF ends; a last line without an end counts as a line.
QStringList splitLines(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast(); // after the last line end
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    return lines;
}

} // namespace

QString invalidDataFileText(const QString& fileName, int lineNumber) {
    QString text = fileName + QStringLiteral("  is not a valid Parvent data file.");
    if (lineNumber > 0) text += QStringLiteral("\rLine %1.").arg(lineNumber);
    return text;
}

QByteArray writeScopeData(const ScopeDataFrame& f) {
    QByteArray out;
    out.reserve(kChannelPoints * 14 + 256);
    line(out, {});
    line(out, QStringLiteral("TIME STEP:"));
    line(out, f.timeDiv == QLatin1String("5us") ? QStringLiteral("50 = 5us")
                                                : QStringLiteral("100 = ") + f.timeDiv);
    line(out, {});
    line(out, QStringLiteral("VOLTAGE STEP:"));
    line(out, QStringLiteral("CH1:  32 = ") + f.ranges[0]);
    line(out, QStringLiteral("CH2:  32 = ") + f.ranges[1]);
    const std::array<int, 2> zero = f.zeroLevels.value_or(std::array<int, 2>{0, 0});
    line(out, QStringLiteral("GND\t%1\t%2").arg(zero[0]).arg(zero[1]));
    line(out, QStringLiteral("N\tCH1\tCH2"));
    line(out, {});
    auto level = [&](int point) {
        const std::int32_t v = point < static_cast<int>(f.record.size()) ? f.record[point] : 0;
        return QByteArray::number(std::clamp<std::int32_t>(v, 0, 255));
    };
    for (int n = 0; n < kChannelPoints; ++n) {
        out += QByteArray::number(n);
        out += '\t';
        out += level(kChannelPoints + n); // channel 1
        out += '\t';
        out += level(n); // channel 2
        out += kLineEnd;
    }
    if (f.annotation && !f.annotation->lines.isEmpty()) {
        const DataFileAnnotation& a = *f.annotation;
        line(out, QStringLiteral("COMMENT"));
        line(out, QString::number(a.lines.size()));
        line(out, QString::number(a.x));
        line(out, QString::number(a.y));
        line(out, a.transparent ? QStringLiteral("1") : QStringLiteral("0"));
        for (QString text : a.lines) {
            text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')); // one file line each
            line(out, text);
        }
        line(out, {});
    }
    return out;
}

ScopeDataReadResult readScopeData(const QByteArray& bytes, const QString& fileName, QPoint defaultPosition) {
    auto invalid = [&](int lineNumber = 0) {
        return ScopeDataReadResult{std::nullopt, invalidDataFileText(fileName, lineNumber)};
    };
    if (bytes.size() > kMaxScopeDataFileBytes) return invalid();
    QStringList lines = splitLines(decodeText(bytes));
    for (int i = 0; i < std::min<qsizetype>(lines.size(), kLastDataLine); ++i) lines[i].truncate(kCutLength);
    auto at = [&](int lineNumber) { return lineNumber <= lines.size() ? lines[lineNumber - 1] : QString(); };

    ScopeDataFrame f;
    const QString timeLine = at(3);
    for (const char* text : kTimeDivTexts)
        if (timeLine.contains(QLatin1String(text))) {
            f.timeDiv = QString::fromLatin1(text);
            break;
        }
    for (int ch = 0; ch < 2; ++ch) {
        const QString rangeLine = at(6 + ch);
        for (const char* text : kRangeTexts)
            if (rangeLine.contains(QLatin1String(text))) f.ranges[ch] = QString::fromLatin1(text);
    }
    if (f.timeDiv.isEmpty() || f.ranges[0].isEmpty() || f.ranges[1].isEmpty()) return invalid();

    const QStringList gnd = at(8).split(QLatin1Char('\t'));
    if (gnd.front() == QLatin1String("GND")) {
        const auto z1 = gnd.size() > 1 ? parseInteger(gnd[1]) : std::nullopt;
        const auto z2 = gnd.size() > 2 ? parseInteger(gnd[2]) : std::nullopt;
        if (!z1 || !z2 || std::abs(*z1) > 32767 || std::abs(*z2) > 32767) return invalid(8);
        f.zeroLevels = std::array<int, 2>{*z1, *z2};
    }

    f.record.assign(2 * kChannelPoints, 0);
    for (int n = 0; n < kChannelPoints; ++n) {
        const int lineNumber = kFirstDataLine + n;
        if (lineNumber > lines.size()) return invalid(lineNumber); // the file ends too soon
        const QStringList fields = lines[lineNumber - 1].split(QLatin1Char('\t'));
        const auto ch1 = fields.size() > 1 ? parseInteger(fields[1]) : std::nullopt;
        const auto ch2 = fields.size() > 2 ? parseInteger(fields[2]) : std::nullopt;
        if (!ch1 || !ch2 || *ch1 < 0 || *ch1 > 255 || *ch2 < 0 || *ch2 > 255) return invalid(lineNumber);
        f.record[kChannelPoints + n] = *ch1;
        f.record[n] = *ch2;
    }

    // The annotation block: "COMMENT", then a count that starts with a digit.
    int next = kLastDataLine + 1;
    if (next + 1 <= lines.size() && at(next).trimmed() == QLatin1String("COMMENT") &&
        startsWithDigit(at(next + 1))) {
        const auto count = parseInteger(at(next + 1));
        if (!count) return invalid(next + 1);
        DataFileAnnotation a;
        next += 2;
        // x and y: a line that does not start with a digit leaves the default place.
        int* coordinates[] = {&a.x, &a.y};
        const int defaults[] = {defaultPosition.x(), defaultPosition.y()};
        for (int k = 0; k < 2; ++k, ++next) {
            *coordinates[k] = defaults[k];
            if (!startsWithDigit(at(next))) continue;
            const auto v = parseInteger(at(next));
            if (!v) return invalid(next);
            *coordinates[k] = *v;
        }
        a.transparent = at(next).trimmed() == QLatin1String("1");
        ++next;
        // The counted lines as far as the file has them; the empty line after them ends the block.
        for (int k = 0; k < *count && next <= lines.size(); ++k, ++next) a.lines << lines[next - 1];
        f.annotation = std::move(a);
    }
    return {std::move(f), {}};
}

QByteArray exportWaveform(std::span<const std::int32_t> channelRecord) {
    QByteArray out = kLineEnd;
    out.reserve(kChannelPoints * 5 + 2);
    for (std::int32_t v : channelRecord.first(std::min<std::size_t>(channelRecord.size(), kChannelPoints))) {
        out += QByteArray::number(std::clamp<std::int32_t>(v, 0, 255));
        out += kLineEnd;
    }
    return out;
}

std::optional<QByteArray> readFileBytes(const QString& path, qsizetype maxBytes, QString* error) {
    QFile file(path);
    auto fail = [&](const QString& why) -> std::optional<QByteArray> {
        if (error) *error = QStringLiteral("The file \"%1\" could not be read: %2.").arg(path, why);
        return std::nullopt;
    };
    if (!file.open(QIODevice::ReadOnly)) return fail(file.errorString());
    // Read at most one byte beyond the limit, so that neither a huge file nor a device that
    // never ends is taken whole.
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError) return fail(file.errorString());
    if (bytes.size() > maxBytes) return fail(QStringLiteral("it is larger than %1 bytes").arg(maxBytes));
    return bytes;
}

} // namespace tarvik
