// The recorder's data files: "Save Data", "AutoSave Data", "Open Data" and the pager.

#include "recorder/RecorderController.h"

#include "base/SafeFile.h"
#include "recorder/TessalyFile.h"

#include <QFileInfo>
#include <algorithm>

namespace tarvik {

using namespace recorder;

namespace {

// The filter shared by the Save Data, AutoSave Data and Open Data dialogs.
const QString kTextFilter = QStringLiteral("Text file (*.txt);;All files (*.*)");
// Where an opened file's comment goes when it lacks a coordinate. finishOpen applies each default
// separately, so a comment that has only x keeps its x and takes 20 for y.
constexpr int kScopeGridLeft = 11; // where a comment without its place goes
constexpr int kScopeGridTop = 20;

} // namespace

// Only the last path component is kept, for error texts and the interrupted-file notice.
QString RecorderController::fileName(const QString& path) const {
    return QFileInfo(path).fileName();
}

void RecorderController::fileError(const QString& text) {
    m_prompts.fileError(text);
}

// ---------------------------------------------------------------- writing

void RecorderController::N1Click() {
    const QString path = m_prompts.saveFileName({QStringLiteral("Save Data"), documentsFolder, kTextFilter,
                                                 QStringLiteral("txt"), QStringLiteral("*.txt")});
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) return;
    QString error;
    // saveData returns false with an empty error when saving is not enabled (recording, or at most
    // one sample), so only a real write failure is reported.
    if (!saveData(path, &error) && !error.isEmpty()) fileError(error);
}

// The file is built in memory from the header values kept in the state and the first sampleIndex -
// 1 samples of each channel, then written in one call. saveDataEnabled guarantees at least one
// sample.
bool RecorderController::saveData(const QString& path, QString* error) {
    if (!saveDataEnabled()) return false;
    const tessaly::HeaderFields fields{m_state.start, m_state.stop, m_state.startTimeDiv, m_state.startCh1,
                                       m_state.startCh2};
    const QByteArray bytes =
        tessaly::saveDataFile(fields, m_store, m_state.sampleIndex - 1, m_state.annotation);
    const FileWriteResult written = writeFileSafely(path, bytes);
    // The error text is filled only on failure, and only when the caller passed a place for it.
    if (!written && error) *error = fileWriteFailedMessage(path, written.reason);
    return written.ok;
}

void RecorderController::N2Click() {
    // AutoSave cannot be re-armed while a recording runs, so the menu item does nothing then.
    if (recording()) return;
    const QString path =
        m_prompts.saveFileName({QStringLiteral("AutoSave Data"), documentsFolder, kTextFilter, {}, {}});
    if (path.isEmpty()) return;
    QString error;
    // mustBeNew is false here, so an existing file is not refused by this call.
    if (!armAutoSave(path, false, &error))
        fileError(QStringLiteral("\"%1\" cannot be created for AutoSave: %2").arg(path, error));
}

bool RecorderController::armAutoSave(const QString& path, bool mustBeNew, QString* error) {
    if (recording()) {
        if (error) *error = QStringLiteral("a recording is running");
        return false;
    }
    // The state changes only after the stream has opened, so a failed open leaves the AutoSave
    // flags and path as they were.
    if (!m_autosave.open(path, mustBeNew, error)) return false;
    m_state.autosave = true;
    m_state.autosavePath = path;
    m_view->autosaveTexts();
    emit statusChanged();
    return true;
}

// ---------------------------------------------------------------- the index

void RecorderController::withIndex(const QString& path, std::function<void()> then) {
    // An index for the same path that reports itself current is reused, and the continuation runs
    // at once without reading the file again.
    if (m_index.path() == path && m_index.current()) {
        then();
        return;
    }
    QString error;
    // When the index cannot begin, the error is shown and `then` is dropped, so the open or page
    // action never happens.
    if (!m_index.begin(path, &error)) {
        fileError(QStringLiteral("\"%1\" cannot be opened: %2").arg(path, error));
        return;
    }
    // The continuation waits here for indexStep. While m_indexing is true, viewerIdle blocks every
    // other open or page action.
    m_afterIndex = std::move(then);
    m_indexing = true;
    m_indexStartMs = m_clock.nowMs();
    m_progressShown = false;
    // The first step runs at once, so a small file may finish and run the continuation before
    // withIndex returns.
    indexStep();
}

// Each call indexes at most indexStepBytes (8 MiB by default). While the file is unfinished, it
// restarts the 1 ms index timer so the window stays responsive between steps. Progress is emitted
// only after 500 ms of indexing; a file finished in 300 ms never shows it.
void RecorderController::indexStep() {
    // This guard covers a timer tick that arrives after cancelIndexing.
    if (!m_indexing) return;
    if (!m_index.step(indexStepBytes)) {
        if (m_clock.nowMs() - m_indexStartMs >= kProgressAfterMs) {
            m_progressShown = true;
            emit indexProgress(true, static_cast<int>(m_index.progress() * 100));
        }
        m_indexTimer->start(1); // the window runs between the steps
        return;
    }
    m_indexing = false;
    if (m_progressShown) emit indexProgress(false, 100);
    // std::exchange clears m_afterIndex before the call, so a continuation that starts another
    // indexing can store its own.
    if (auto then = std::exchange(m_afterIndex, nullptr)) then();
}

void RecorderController::cancelIndexing() {
    if (!m_indexing) return;
    m_indexing = false;
    m_indexTimer->stop();
    m_afterIndex = nullptr;
    // Beginning on an empty path discards the partial index, so a later withIndex for the same
    // path cannot take it as current.
    m_index.begin(QString(), nullptr); // forgets the half-made index
    if (m_progressShown) emit indexProgress(false, 0);
}

// ---------------------------------------------------------------- pages

bool RecorderController::parsePage(const std::vector<QByteArray>& lines, std::int64_t firstLine,
                                   tessaly::PageRule rule, bool& endReached) {
    // Every one of the kScreenSamples columns of both channels is written. Columns after the end
    // of data, or after the lines actually read, stay kBlank. A bad line returns early, before
    // showPage copies anything, so the store keeps the old record.
    endReached = false;
    for (int i = 0; i < kScreenSamples; ++i) {
        int ch1 = kBlank, ch2 = kBlank;
        if (!endReached) {
            // A line the file does not have reads as an empty line.
            const QByteArray empty;
            const QByteArray& text = i < static_cast<int>(lines.size()) ? lines[i] : empty;
            const tessaly::DataLine d = tessaly::parseDataLine(text, rule);
            switch (d.kind) {
            case tessaly::LineKind::EndOfData:
                // From here to the last column, both channels stay blank.
                endReached = true;
                break;
            case tessaly::LineKind::Blank:
                break;
            case tessaly::LineKind::Bad:
                // The line number is one-based: firstLine is a zero-based file line, so column i
                // is line firstLine + i + 1. At most 60 bytes of the line are quoted.
                fileError(QStringLiteral(
                              "%1  line %2 is not a sample line (N, CH1 and CH2, samples 0..255): \"%3\"")
                              .arg(fileName(m_index.path()))
                              .arg(firstLine + i + 1)
                              .arg(QString::fromUtf8(text.left(60))));
                return false;
            case tessaly::LineKind::Sample:
                // Samples become screen values, as in a recording. Sample 200 becomes 55, near the
                // top, because traces are drawn at kY0 plus the value.
                ch1 = 255 - d.ch1;
                ch2 = 255 - d.ch2;
                break;
            }
        }
        m_page[i] = ch1;
        m_page[kScreenSamples + i] = ch2;
    }
    return true;
}

bool RecorderController::pageFile(std::int64_t firstLine, tessaly::PageRule rule,
                                  std::vector<QByteArray>& lines, bool& endReached) {
    QString error;
    // One line more than a page is read, because the extra line holds the next page's mark or the
    // end.
    if (!m_index.readLines(firstLine, kScreenSamples + 1, lines, &error)) {
        fileError(QStringLiteral("\"%1\" cannot be read: %2").arg(m_index.path(), error));
        return false;
    }
    return parsePage(lines, firstLine, rule, endReached);
}

// A page is loaded through the same aloitus/lopetus pair a recording uses. The parsed page goes
// into both channel areas of the store, and the length is set to a full screen. loading and
// keepDisplayStep are true only across these calls.
void RecorderController::showPage(bool keepDisplayStep) {
    m_pagePath = m_index.path();
    m_state.loading = true;
    m_state.keepDisplayStep = keepDisplayStep;
    aloitus();
    std::copy_n(m_page.begin(), kScreenSamples, m_store.begin() + recorder::kCh1Base);
    std::copy_n(m_page.begin() + kScreenSamples, kScreenSamples, m_store.begin() + recorder::kCh2Base);
    m_state.recordLength = kScreenSamples;
    lopetus();
    m_state.loading = false;
    m_state.keepDisplayStep = false;
}

bool RecorderController::viewerIdle() const {
    return !recording() && !m_indexing;
}

void RecorderController::OpenDataFile() {
    if (!viewerIdle()) return;
    const QString path = m_prompts.openFileName(
        {QStringLiteral("Open Data"), documentsFolder, kTextFilter, QStringLiteral("txt"), {}});
    if (!path.isEmpty()) openDataFile(path);
}

void RecorderController::openDataFile(const QString& path) {
    // The guard is repeated because openDataFile can be called without the dialog.
    if (!viewerIdle()) return;
    withIndex(path, [this] { finishOpen(); });
}

void RecorderController::finishOpen() {
    const QString path = m_index.path(), name = fileName(path);
    const tessaly::HeaderInfo info = tessaly::parseHeader(m_index.headerLines());
    // An invalid header stops the open before any state changes, so the screen keeps what it
    // showed.
    if (!info.valid()) {
        fileError(name + QStringLiteral("  is not a valid Tessaly data file."));
        return;
    }
    std::vector<QByteArray> lines;
    bool endReached = false;
    // The first page starts right after the header. A read or parse failure still leaves the
    // recorder untouched.
    if (!pageFile(DataFileIndex::kHeaderLines, tessaly::PageRule::EndsData, lines, endReached)) return;
    std::optional<tessaly::Comment> comment;
    // A negative commentLine means the file has no comment. The first read fetches only the count
    // line; the second reads count + 5 lines. For example, a count of 3 reads 8 lines.
    if (m_index.commentLine() >= 0) {
        std::vector<QByteArray> block;
        m_index.readLines(m_index.commentLine() + 1, 1, block);
        // A missing count line gives a count of 0, and the five fixed lines are still read.
        const int count = block.empty() ? 0 : tessaly::commentCount(block[0]);
        m_index.readLines(m_index.commentLine() + 1, count + 5,
                          block); // count, x, y, flag, lines, empty line
        comment = tessaly::parseComment(block);
    }

    // The file is good: from here on the recorder shows it.
    RecorderAnnotation& a = m_state.annotation;
    if (comment) {
        a.lines = comment->lines;
        a.x = comment->x.value_or(kScopeGridLeft);
        a.y = comment->y.value_or(kScopeGridTop);
        // When the file does not say, the current transparency setting is kept.
        a.transparent = comment->transparent.value_or(a.transparent);
        a.shown = true;
        m_view->setCleanPending();
        m_view->putsataanko();
    } else if (a.shown) {
        a.shown = false;
        m_view->setCleanPending();
        m_view->putsataanko();
    }
    emit annotationChanged();
    // The header's time base and ranges go through the same selectors as the buttons, so the
    // controls and their signals follow the file.
    selectTimebase(info.timebaseRow);
    selectRange(0, info.ch1Range);
    selectRange(1, info.ch2Range);
    // Position shifts are reset so the file's page is drawn unshifted.
    for (RecorderChannel& ch : m_state.channel) ch.displayShift = 0;
    m_state.recordPresent = false;
    showPage(false);
    m_state.loadedPath = path;
    m_state.previousEnabled = m_state.nextEnabled = false;
    // 2000 is the value the time readout subtracts, so the first page starts at time zero. It is
    // kept when no page mark follows the first page.
    m_state.nextPageFirst = 2000;
    // lines[kScreenSamples] is the extra line read past the page. A page mark there enables ">>".
    if (!endReached && lines.size() > static_cast<std::size_t>(kScreenSamples)) {
        if (const auto mark = tessaly::pageMark(lines[kScreenSamples])) {
            m_state.nextPageFirst = *mark;
            m_state.nextEnabled = true;
        }
    }
    m_view->kursoriaika();
    emit statusChanged();

    // An AutoSave file without its stop line was cut short (a crash, a full disk, power lost).
    const auto& h = m_index.headerLines();
    // An AutoSave file is recognised by its header shape: an empty first line and a second line
    // beginning "START: ".
    const bool autosaveFile = h[0].isEmpty() && h[1].startsWith("START: ");
    if (autosaveFile && m_index.stopLine() < 0) {
        // Every line past the header counts as a sample line, clamped so it is never below 0.
        const std::int64_t samples = std::max<std::int64_t>(0, m_index.lines() - DataFileIndex::kHeaderLines);
        m_prompts.information(
            QStringLiteral("\"%1\" ends without its STOP line: the recording that wrote it was "
                           "interrupted.\rIts %2 complete sample lines can be read%3.")
                .arg(name)
                .arg(samples)
                .arg(m_index.lastLineComplete() ? QString()
                                                : QStringLiteral("; the cut last line is left out")));
    }
}

void RecorderController::NextPage() {
    if (!viewerIdle() || m_state.loadedPath.isEmpty()) return;
    withIndex(m_state.loadedPath, [this] {
        std::vector<QByteArray> lines;
        bool endReached = false;
        // nextPageFirst is a sample number. Adding the header lines gives the file line to read
        // from.
        if (!pageFile(m_state.nextPageFirst + DataFileIndex::kHeaderLines, tessaly::PageRule::EndsData, lines,
                      endReached))
            return;
        showPage(true);
        m_state.previousEnabled = true;
        m_state.nextEnabled = false;
        const bool ended = lines.size() <= static_cast<std::size_t>(kScreenSamples);
        // When the page ended, no extra line was read, or the extra line has no tab, the next page
        // number just advances by one screen so "<<" can step back, and ">>" stays off.
        if (endReached || ended || !lines[kScreenSamples].contains('\t')) {
            m_state.nextPageFirst += kScreenSamples;
        } else if (const auto mark = tessaly::pageMark(lines[kScreenSamples])) {
            m_state.nextPageFirst = *mark;
            m_state.nextEnabled = true;
        }
        m_view->kursoriaika();
        emit statusChanged();
    });
}

void RecorderController::PreviousPage() {
    if (!viewerIdle() || m_state.loadedPath.isEmpty()) return;
    withIndex(m_state.loadedPath, [this] {
        const std::int64_t next = m_state.nextPageFirst;
        const std::int64_t first = next >= 3989 ? next - 3988 : 0;
        std::vector<QByteArray> lines;
        bool endReached = false;
        if (!pageFile(first, tessaly::PageRule::BlanksOne, lines, endReached)) return;
        showPage(true);
        m_state.previousEnabled = m_state.nextEnabled = false;
        if (lines.size() > static_cast<std::size_t>(kScreenSamples)) {
            if (const auto mark = tessaly::pageMark(lines[kScreenSamples])) {
                m_state.nextPageFirst = *mark;
                m_state.nextEnabled = true;
                // "<<" stays on only when the mark is above 3999. A mark of 4000 keeps it; a mark
                // of 2000, the first page, turns it off.
                m_state.previousEnabled = *mark > 3999;
            }
        }
        m_view->kursoriaika();
        emit statusChanged();
    });
}

} // namespace tarvik
