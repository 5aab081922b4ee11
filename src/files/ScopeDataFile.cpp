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

bool startsWithDigit(QStringView text) {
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
std::vector<QStringView> splitLines(QStringView text) {
    std::vector<QStringView> lines;
    lines.reserve(static_cast<std::size_t>(kLastDataLine) + 8);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0) end = text.size();
        QStringView l = text.sliced(start, end - start);
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
        lines.push_back(l);
        start = end + 1;
    }
    return lines;
}

// Field `index` of a tab-separated line; none when the line has fewer fields.
std::optional<QStringView> field(QStringView line, int index) {
    qsizetype start = 0;
    for (int i = 0; i < index; ++i) {
        start = line.indexOf(QLatin1Char('\t'), start);
        if (start < 0) return std::nullopt;
        ++start;
    }
    const qsizetype end = line.indexOf(QLatin1Char('\t'), start);
    return line.sliced(start, (end < 0 ? line.size() : end) - start);
}

// An integer field within [low, high].
std::optional<int> integerField(QStringView line, int index, int low, int high) {
    const auto f = field(line, index);
    const auto v = f ? parseInteger(*f) : std::nullopt;
    if (!v || *v < low || *v > high) return std::nullopt;
    return v;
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
    const QString text = decodeText(bytes);
    std::vector<QStringView> lines = splitLines(text);
    const int lineCount = static_cast<int>(lines.size());
    for (int i = 0; i < std::min(lineCount, kLastDataLine); ++i)
        if (lines[i].size() > kCutLength) lines[i].truncate(kCutLength);
    auto at = [&](int lineNumber) { return lineNumber <= lineCount ? lines[lineNumber - 1] : QStringView(); };

    ScopeDataFrame f;
    for (const char* t : kTimeDivTexts)
        if (at(3).contains(QLatin1String(t))) {
            f.timeDiv = QString::fromLatin1(t);
            break;
        }
    for (int ch = 0; ch < 2; ++ch)
        for (const char* t : kRangeTexts)
            if (at(6 + ch).contains(QLatin1String(t))) f.ranges[ch] = QString::fromLatin1(t);
    if (f.timeDiv.isEmpty() || f.ranges[0].isEmpty() || f.ranges[1].isEmpty()) return invalid();

    if (field(at(8), 0) == QStringView(u"GND")) {
        const auto z1 = integerField(at(8), 1, -32767, 32767);
        const auto z2 = integerField(at(8), 2, -32767, 32767);
        if (!z1 || !z2) return invalid(8);
        f.zeroLevels = std::array<int, 2>{*z1, *z2};
    }

    f.record.assign(2 * kChannelPoints, 0);
    for (int n = 0; n < kChannelPoints; ++n) {
        const int lineNumber = kFirstDataLine + n;
        if (lineNumber > lineCount) return invalid(lineNumber); // the file ends too soon
        const auto ch1 = integerField(lines[lineNumber - 1], 1, 0, 255);
        const auto ch2 = integerField(lines[lineNumber - 1], 2, 0, 255);
        if (!ch1 || !ch2) return invalid(lineNumber);
        f.record[kChannelPoints + n] = *ch1;
        f.record[n] = *ch2;
    }

    // The annotation block: "COMMENT", then a count that starts with a digit.
    int next = kLastDataLine + 1;
    if (next + 1 <= lineCount && at(next).trimmed() == QLatin1String("COMMENT") &&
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
        for (int k = 0; k < *count && next <= lineCount; ++k, ++next)
            a.lines << lines[next - 1].toString().remove(QLatin1Char('\r')); // no line break within a line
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
