/*
 * Builds the paging index of a data file in bounded steps and reads pages back with it. begin
 * resets every field and opens the file; step reads chunks, splits them at '\n' and hands each
 * complete line with its start offset to takeLine; the final step closes the file and marks the
 * pass done. readLines opens its own QFile, seeks to the nearest noted block offset and skips
 * forward line by line. current compares the size and time saved by begin with the file now.
 */
#include "recorder/DataFileIndex.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>

namespace tarvik {

namespace {

constexpr std::int64_t kChunkBytes = 1 << 20;

bool sameFile(const QFileInfo& info, std::int64_t size, const QDateTime& modified) {
    return info.exists() && info.size() == size && info.lastModified() == modified;
}

} // namespace

bool DataFileIndex::begin(const QString& path, QString* error) {
    m_file.close();
    m_path = path;
    m_position = m_lines = m_lineStart = m_partialBytes = 0;
    m_commentLine = m_stopLine = -1;
    m_done = false;
    m_header.clear();
    m_blockOffsets.clear();
    m_partial.clear();
    m_file.setFileName(path);
    const QFileInfo info(path);
    if (info.isDir() || !m_file.open(QIODevice::ReadOnly)) {
        if (error) *error = info.isDir() ? QStringLiteral("it is a folder") : m_file.errorString();
        return false;
    }
    m_size = info.size();
    m_modified = info.lastModified();
    m_chunk.reserve(kChunkBytes);
    return true;
}

double DataFileIndex::progress() const {
    // An empty file counts as complete, so the division never sees a zero size.
    return m_done || m_size <= 0 ? 1.0 : std::min(1.0, double(m_position) / double(m_size));
}

bool DataFileIndex::current() const {
    return m_done && sameFile(QFileInfo(m_path), m_size, m_modified);
}

void DataFileIndex::takeLine(const char* begin, qsizetype length, std::int64_t offset) {
    // A trailing carriage return is dropped, so CRLF and LF files give the same lines.
    if (length > 0 && begin[length - 1] == '\r') --length;
    if (m_lines < kHeaderLines) {
        m_header.emplace_back(begin, length);
    } else {
        if ((m_lines - kHeaderLines) % kBlockLines == 0) m_blockOffsets.push_back(offset);
        if (m_commentLine < 0 && length == 7 && std::memcmp(begin, "COMMENT", 7) == 0)
            m_commentLine = m_lines;
        if (m_stopLine < 0 && length >= 5 && std::memcmp(begin, "STOP:", 5) == 0) m_stopLine = m_lines;
    }
    ++m_lines;
}

bool DataFileIndex::step(std::int64_t budgetBytes) {
    if (m_done) return true;
    // A budget of zero or less still reads one byte, so every call makes progress.
    std::int64_t left = std::max<std::int64_t>(budgetBytes, 1);
    while (left > 0) {
        m_chunk.resize(static_cast<qsizetype>(std::min(left, kChunkBytes)));
        const qint64 n = m_file.read(m_chunk.data(), m_chunk.size());
        if (n <= 0) break; // the end (or an error: what was read stands)
        left -= n;
        const char* data = m_chunk.constData();
        qsizetype from = 0;
        while (from < n) {
            const void* found = std::memchr(data + from, '\n', static_cast<std::size_t>(n - from));
            if (!found) {
                // No line end is left in this chunk: the rest waits in m_partial, and m_lineStart
                // still holds where that line began.
                m_partial.append(data + from, n - from);
                break;
            }
            const qsizetype end = static_cast<const char*>(found) - data;
            if (m_partial.isEmpty()) {
                takeLine(data + from, end - from, m_lineStart);
            } else {
                m_partial.append(data + from, end - from);
                takeLine(m_partial.constData(), m_partial.size(), m_lineStart);
                m_partial.clear();
            }
            // m_position is still the chunk's start in the file here, so end + 1 past it is where
            // the next line begins.
            m_lineStart = m_position + end + 1;
            from = end + 1;
        }
        m_position += n;
    }
    // Only an exhausted budget short of m_size pauses the pass; a short or failed read finishes
    // it.
    if (left <= 0 && m_position < m_size) return false;
    // The end of the file: a last line without its line end is noted, not counted.
    m_partialBytes = m_partial.size();
    if (m_partialBytes > 0 && m_lines < kHeaderLines) m_header.emplace_back(m_partial);
    m_partial.clear();
    while (m_header.size() < static_cast<std::size_t>(kHeaderLines)) m_header.emplace_back();
    m_done = true;
    m_file.close();
    m_chunk = QByteArray();
    return true;
}

bool DataFileIndex::readLines(std::int64_t first, int count, std::vector<QByteArray>& out, QString* error) {
    out.clear();
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    std::int64_t offset = 0, skip = first;
    if (first >= kHeaderLines && !m_blockOffsets.empty()) {
        const std::size_t block = std::min<std::size_t>(
            static_cast<std::size_t>((first - kHeaderLines) / kBlockLines), m_blockOffsets.size() - 1);
        offset = m_blockOffsets[block];
        skip = first - kHeaderLines - static_cast<std::int64_t>(block) * kBlockLines;
    }
    if (!file.seek(offset)) {
        if (error) *error = file.errorString();
        return false;
    }
    QByteArray pending;
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    while (static_cast<int>(out.size()) < count) {
        const qint64 n = file.read(chunk.data(), chunk.size());
        if (n <= 0) break; // a last line without its line end is not a complete line
        qsizetype from = 0;
        while (from < n && static_cast<int>(out.size()) < count) {
            const void* found =
                std::memchr(chunk.constData() + from, '\n', static_cast<std::size_t>(n - from));
            if (!found) {
                pending.append(chunk.constData() + from, n - from);
                break;
            }
            const qsizetype end = static_cast<const char*>(found) - chunk.constData();
            pending.append(chunk.constData() + from, end - from);
            // The same carriage return stripping as takeLine, so page lines match the indexed
            // ones.
            if (pending.endsWith('\r')) pending.chop(1);
            if (skip > 0)
                --skip;
            else
                out.push_back(pending);
            pending.clear();
            from = end + 1;
        }
    }
    return true;
}

} // namespace tarvik
