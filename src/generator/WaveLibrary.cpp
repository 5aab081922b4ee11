/*
 * Reads wave library text into a master wave table, and makes the editor's display table and
 * preview image from it. parseWaveLibrary works in two passes. The first decides the notation,
 * counts the points P and turns each line into a value, ramp or jump item, keeping repeats as
 * counts. The second walks those items and fills the table with straight lines between points
 * spaced kPeriod/(P−1) samples apart. libraryLines supplies the lines from a file's bytes, laske_1
 * maps a filled table to 8-bit display entries, and drawWavePreview draws those entries.
 */
#include "generator/WaveLibrary.h"

#include "base/Numbers.h"

#include <QByteArray>
#include <QPainter>
#include <QPainterPath>
#include <QStringDecoder>
#include <algorithm>
#include <vector>

namespace tarvik {

namespace {

// Kept far below the int64 limit, so the cap plus one more digit step (×10 + 9) can never
// overflow.
constexpr std::int64_t kCountCeiling = std::int64_t{1} << 50; // far above any point limit

// One normalised item of the first pass.
struct Item {
    enum Kind { Value, Ramp, Jump } kind;
    QString text;       // the value's text (Value)
    std::int64_t count; // repeats of the value, or added ramp intervals
};

bool hasDigit(QStringView s) {
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The digits of `s` as a count; none when it has no digit.
std::optional<std::int64_t> countOf(QStringView s) {
    std::optional<std::int64_t> n;
    for (QChar c : s) {
        if (c < u'0' || c > u'9') continue;
        // Non-digits are skipped, so "1a2" counts as 12. Capping at every step lets any number of
        // digits be read without overflow.
        n = std::min(n.value_or(0) * 10 + (c.unicode() - u'0'), kCountCeiling);
    }
    return n;
}

// A value in the notation of the file: master units −32766..32766; none when unreadable.
std::optional<int> valueOf(QStringView s, bool floatNotation) {
    QString kept;
    if (floatNotation) {
        bool separator = false, exponent = false, minusBefore = false, minusAfter = false;
        for (QChar c : s) {
            if (c >= u'0' && c <= u'9') {
                kept += c;
            } else if ((c == u',' || c == u'.') && !separator) {
                kept += u'.';
                separator = true;
            } else if ((c == u'e' || c == u'E') && !exponent) {
                kept += u'e';
                exponent = true;
            } else if (c == u'-' && !exponent && !minusBefore && !separator) {
                kept += u'-';
                minusBefore = true;
            } else if (c == u'-' && exponent && !minusAfter) {
                kept += u'-';
                minusAfter = true;
            }
        }
        bool ok = false;
        const double v = kept.toDouble(&ok);
        if (!ok || !std::isfinite(v)) return std::nullopt;
        // Values beyond ±1 are limited before scaling, and the result is rounded half-even.
        return static_cast<int>(roundHalfEven(std::clamp(v, -1.0, 1.0) * synth::kFullScale));
    }
    // Integer notation: digits and every "-"; only "-digits" or "digits" reads.
    for (QChar c : s)
        if ((c >= u'0' && c <= u'9') || c == u'-') kept += c;
    const bool negative = kept.startsWith(u'-');
    const QStringView digits = QStringView(kept).mid(negative ? 1 : 0);
    if (digits.isEmpty() || digits.contains(u'-')) return std::nullopt;
    // A negative number reads as 0, the bottom, and anything above 255 reads as 255. The scale
    // maps 0 to −32766 and 255 to +32766; with integer division 127 gives −129 and 128 gives 128.
    const std::int64_t n = negative ? 0 : std::min<std::int64_t>(*countOf(digits), 255);
    return static_cast<int>(n * 65532 / 255) - synth::kFullScale;
}

} // namespace

LibraryParse parseWaveLibrary(const QStringList& lines, MasterTable& table) {
    LibraryParse r;
    // Pass 1: the notation, the point count and the normalised items.
    std::vector<Item> items;
    for (const QString& line : lines) {
        if (!hasDigit(line)) continue;
        // Values are only read in pass 2, so once any line turns on float notation, every value in
        // the file is read that way, including those on earlier lines.
        if (!r.floatNotation && (line.contains(u',') || line.contains(u'.'))) r.floatNotation = true;
        const qsizetype a = line.indexOf(u'('), b = line.indexOf(u')');
        // Needs a pair of brackets with something between them. A line with digits but a lone
        // bracket, the brackets in the wrong order, or "()" adds nothing.
        if (a >= 0 && b >= 0 && a + 1 < b) {
            const std::optional<std::int64_t> count = countOf(QStringView(line).mid(a + 1, b - a - 1));
            if (!count) r.unreadable = true;
            const std::int64_t n = count.value_or(1);
            if (hasDigit(QStringView(line).left(a))) {
                QString rest = line;
                // The value's text is the line without its bracketed count, so "0.5(3)" reads
                // "0.5" three times. A count of 0 adds no point.
                rest.remove(a, b - a + 1);
                if (n > 0) items.push_back({Item::Value, rest, n});
                r.points += n;
            } else if (n == 0 && count && r.points > 1) {
                items.push_back({Item::Jump, {}, 0});
            } else if (n > 1 && r.points > 0) {
                // A bare "(n)" adds n−1 points for its extra intervals, so "0", "(4)", "255" gives
                // P = 5. Before the first point it is ignored.
                items.push_back({Item::Ramp, {}, n - 1});
                r.points += n - 1;
            }
        } else if (a < 0 && b < 0) {
            items.push_back({Item::Value, line, 1});
            r.points += 1;
        }
        // Returns before the table is touched, so written() is false and the table stays as it
        // was.
        if (r.points > kMaxLibraryPoints) return r; // refused: nothing more needs reading
    }
    // Fewer than two points leave the table unchanged.
    if (!r.written()) return r;

    // Pass 2: ramps between the points, slot spacing d.
    const double d = static_cast<double>(synth::kPeriod) / static_cast<double>(r.points - 1);
    std::int64_t j = 1, m = 1; // slot index of the next point, intervals of the pending ramp
    bool jump = false;
    // The first value only sets previous, because nothing lies before slot 0. This start value is
    // also what an unreadable first value takes.
    int previous = -synth::kFullScale;
    // The next table position to write. It only grows, so each position is written once.
    int i = 0;
    for (const Item& item : items) {
        if (item.kind == Item::Ramp) {
            // A ramp moves the next point's slot further on and widens the pending segment, so the
            // next value is reached by one straight line over m·d samples.
            j += item.count;
            m += item.count;
            continue;
        }
        if (item.kind == Item::Jump) {
            jump = true;
            continue;
        }
        const std::optional<int> read = valueOf(item.text, r.floatNotation);
        if (!read) r.unreadable = true;
        // An unreadable value repeats the previous one, so the point count stays as pass 1 found
        // it.
        const int value = read.value_or(previous);
        for (std::int64_t rep = 0; rep < item.count; ++rep) {
            if (j > 1) {
                // After a jump the segment is flat at the new value, so the change happens right
                // at the previous point's slot.
                if (jump) previous = value;
                // In the "0", "(4)", "255" example the value at j = 5 has m = 4, so slope =
                // 65532/8000/4 and positions 0..31999 rise in one line from −32766. Repeats of a
                // value get slope 0 and stay flat.
                const double slope = (value - previous) / d / static_cast<double>(m);
                // The point's slot, rounded half-even and never past kPeriod, so the last point
                // fills up to position kPeriod − 1.
                const auto end = static_cast<int>(
                    std::min<std::int64_t>(roundHalfEven(static_cast<double>(j - 1) * d), synth::kPeriod));
                for (std::int64_t k = 0; i < end; ++i, ++k)
                    table[i] = static_cast<std::int16_t>(
                        std::clamp<std::int64_t>(previous + roundHalfEven(static_cast<double>(k) * slope),
                                                 -synth::kFullScale, synth::kFullScale));
            }
            previous = value;
            ++j;
            m = 1;
            jump = false;
        }
    }
    return r;
}

QStringList libraryLines(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // On any invalid UTF-8, the whole file is decoded again as Latin-1, which maps every byte to a
    // character.
    if (utf8.hasError()) text = QString::fromLatin1(bytes);
    // CR LF is replaced first, so that it counts as one line end and not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text.split(u'\n');
}

void laske_1(const MasterTable& table, LibraryDisplayTable& display) {
    for (int e = 0; e < synth::kTableSize; ++e)
        display[e] = static_cast<std::uint8_t>(
            std::clamp<std::int64_t>(roundHalfEven(127.5 - table[e % synth::kPeriod] / 258.0), 0, 255));
}

QImage drawWavePreview(const LibraryDisplayTable& display, int width, int height) {
    // At least 2 × 2 pixels, so w − 1 and h − 1 are always at least 1.
    QImage image(std::max(width, 2), std::max(height, 2), QImage::Format_RGB32);
    const int w = image.width(), h = image.height();
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(QColor(192, 192, 192), 1));
    for (int i = 1; i < 10; ++i) p.drawLine(i * w / 10, 0, i * w / 10, h - 1);
    for (int i = 1; i < 8; ++i) p.drawLine(0, i * h / 8, w - 1, i * h / 8);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(0, 0, w - 1, h - 1);
    p.drawLine(0, h / 2, w - 1, h / 2);
    QPainterPath curve;
    // With width 640 the step is 100. Column 320 shows entry 32000; then r passes kPeriod, and
    // column 321 starts again at entry 0, giving two periods.
    const double step = 64000.0 / w;
    double r = 0;
    for (int x = 0; x < w; ++x) {
        const auto entry =
            static_cast<int>(std::clamp<std::int64_t>(roundHalfEven(r), 0, synth::kTableSize - 1));
        // Entry 127 is the centre line. Entries 0 and 255 land about 0.75 × h/2 above and below
        // it, inside the frame.
        const double y = h / 2.0 + (display[entry] - 127) * 1.5 / 255.0 * h / 2.0;
        x == 0 ? curve.moveTo(x, y) : curve.lineTo(x, y);
        r += step;
        if (r > synth::kPeriod) r = 0;
    }
    p.setPen(QPen(Qt::blue, 2));
    p.drawPath(curve);
    return image;
}

} // namespace tarvik
