/*
 * Writes the result list, with an optional annotation block after it, as data file bytes and
 * parses such bytes back. It also breaks the list into the traces that the redraw uses. The reader
 * splits on LF, strips the CR, and finds the first line beginning "COMMENT". It reads the four
 * fields after that line and takes up to n lines after them as the annotation; the lines before it
 * become the list. clearLast and storedTraces both use header lines as the start of each sweep.
 */
#include "analyzer/ResultList.h"

#include "analyzer/Levels.h"
#include "base/Numbers.h"

#include <algorithm>

namespace tarvik {

namespace {

const QString kComment = QStringLiteral("COMMENT");
constexpr int kCommentFields = 4; // n, x, y and the transparency flag

// The text is trimmed first, so padded numbers still parse; anything that is not an integer gives
// nullopt.
std::optional<int> integerField(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

} // namespace

QByteArray dataFileBytes(const QStringList& list, const Annotation& annotation) {
    QStringList lines = list;
    // The block is written only when onPlot holds; a hidden or empty annotation leaves the file as
    // the bare list, and reading it back gives no annotation.
    if (annotation.onPlot()) {
        lines << QString() << kComment << QString::number(annotation.lines.size())
              << QString::number(annotation.x) << QString::number(annotation.y)
              << (annotation.transparent ? QStringLiteral("1") : QStringLiteral("0"));
        lines += annotation.lines;
        lines << QString();
    }
    // An empty list with no annotation gives no bytes rather than a lone CR LF.
    if (lines.isEmpty()) return {};
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

std::optional<DataFile> readDataFile(const QByteArray& bytes, QSize image, DataFileError* error) {
    // The lambda returns std::nullopt, which converts to an empty optional<DataFile>; a null error
    // pointer just drops the details.
    auto fail = [error](int line, const QString& reason) {
        if (error) *error = {line, reason};
        return std::nullopt;
    };
    if (bytes.size() > kMaxDataFileBytes) return fail(0, QStringLiteral("the file is too large"));
    // The error names the 1-based line holding the first NUL: the number of LFs before it plus
    // one.
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0)
        return fail(static_cast<int>(bytes.left(nul).count('\n')) + 1,
                    QStringLiteral("this is not a text file"));
    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    // The final CR LF leaves one empty element after the split; only that one is removed, so
    // earlier blank lines stay.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast(); // after the last line's end

    DataFile file;
    // A line matches when its first seven characters are "COMMENT", so a longer word such as
    // "COMMENTS" also starts the block.
    const auto comment = std::find_if(lines.begin(), lines.end(),
                                      [](const QString& line) { return line.left(7) == kComment; });
    if (comment == lines.end()) {
        file.list = lines;
        return file;
    }
    const int c = static_cast<int>(comment - lines.begin()); // 0-based index of "COMMENT"
    if (lines.size() < c + 1 + kCommentFields)
        return fail(static_cast<int>(lines.size()) + 1,
                    QStringLiteral("the annotation block ends too early"));
    const std::optional<int> n = integerField(lines[c + 1]);
    // Error lines are 1-based: c + 2 is the line just after "COMMENT". A negative count is
    // rejected.
    if (!n || *n < 0) return fail(c + 2, QStringLiteral("the number of annotation lines is not valid"));
    const std::optional<int> x = integerField(lines[c + 2]);
    if (!x) return fail(c + 3, QStringLiteral("the annotation's x position is not a number"));
    const std::optional<int> y = integerField(lines[c + 3]);
    if (!y) return fail(c + 4, QStringLiteral("the annotation's y position is not a number"));

    Annotation a;
    // std::max(0, …) keeps the upper bound from dropping below the lower one when the image is
    // empty.
    a.x = std::clamp(*x, 0, std::max(0, image.width() - 1));
    a.y = std::clamp(*y, 0, std::max(0, image.height() - 1));
    // Any text other than "1", after trimming, means opaque.
    a.transparent = lines[c + 4].trimmed() == QLatin1String("1");
    a.shown = true;
    const int first = c + 1 + kCommentFields;
    // Example: n = 5 with only 3 lines after the fields takes those 3. Lines beyond the n taken
    // are ignored.
    const int count = std::min<qsizetype>(*n, lines.size() - first);
    a.lines = lines.mid(first, count);
    file.annotation = a;
    // The separator before "COMMENT" is dropped; a result line there stays.
    const int end = c > 0 && lines[c - 1].isEmpty() ? c - 1 : c;
    file.list = lines.mid(0, end);
    return file;
}

// Stops right after removing a header line; a list with no header line is emptied.
void clearLast(QStringList& list) {
    while (!list.isEmpty()) {
        const bool header = isHeaderLine(list.last());
        list.removeLast();
        if (header) return;
    }
}

std::vector<StoredTrace> storedTraces(const QStringList& list, bool multipleTraces) {
    // One trace with colour 0 is there from the start, so points before any header, or all points
    // without multiple traces, land in it.
    std::vector<StoredTrace> traces(1);
    int colour = 0;
    // Index 0 is skipped; in a saved list it is the first sweep's header line.
    for (qsizetype i = 1; i < list.size(); ++i) {
        const QString& line = list[i];
        // Lines without a tab, such as empty lines, are passed over and do not end the walk.
        if (!line.contains(QLatin1Char('\t'))) continue;
        if (multipleTraces && isHeaderLine(line)) {
            // Colours wrap at kTraceColours, so the 101st header after the first one reuses colour
            // 0.
            colour = (colour + 1) % kTraceColours;
            traces.push_back({colour, {}});
            continue;
        }
        const QStringList fields = line.split(QLatin1Char('\t'));
        const std::optional<double> hertz = parseNumber(fields[0]);
        // Without multiple traces a later header line is read like a point line, so the walk stops
        // there when its "  Hz" field does not parse.
        if (!hertz) break;
        StoredPoint p;
        p.hertz = *hertz;
        // A "-80" dBV field leaves level false, so that point draws no level but can still carry a
        // phase.
        if (fields.size() > 2 && fields[2].trimmed() != kNoLevelText) {
            if (const std::optional<double> dbv = parseNumber(fields[2])) {
                p.level = true;
                p.dBV = *dbv;
            }
        }
        if (fields.size() > 3) {
            if (const std::optional<double> phase = parseNumber(fields[3])) {
                p.hasPhase = true;
                p.phase = *phase;
            }
        }
        traces.back().points.push_back(p);
    }
    return traces;
}

} // namespace tarvik
