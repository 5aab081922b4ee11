#pragma once
// One pass over a recorder data file that notes what paging needs: the 12 header lines, the
// byte offset of every 2000th data line, the place of the comment block and of the stop line,
// and whether the last line is complete. The pass runs in steps of a byte budget, so a large
// file can be indexed while the window stays alive. Pages are then read by seeking.

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace tarvik {

class DataFileIndex {
public:
    static constexpr int kHeaderLines = 12;
    static constexpr int kBlockLines = 2000; // data lines between two noted offsets

    // Opens `path` and starts a pass; false, with the reason, when it cannot be read.
    bool begin(const QString& path, QString* error = nullptr);
    // Indexes at most `budgetBytes` more; true once the whole file has been seen.
    bool step(std::int64_t budgetBytes);
    bool done() const { return m_done; }
    double progress() const; // 0..1
    // The file is still what was indexed (same size and modification time).
    bool current() const;

    QString path() const { return m_path; }
    const std::vector<QByteArray>& headerLines() const { return m_header; }
    std::int64_t lines() const { return m_lines; } // complete lines
    bool lastLineComplete() const { return m_partialBytes == 0; }
    std::int64_t commentLine() const { return m_commentLine; } // -1: no "COMMENT" line
    std::int64_t stopLine() const { return m_stopLine; }       // -1: no "STOP:" line after the header

    // Reads up to `count` complete lines from line `first` (0 = the first line of the file),
    // without their line ends; fewer at the end of the file. False when the file cannot be
    // read any more.
    bool readLines(std::int64_t first, int count, std::vector<QByteArray>& out, QString* error = nullptr);

private:
    void takeLine(const char* begin, qsizetype length, std::int64_t offset);

    QString m_path;
    QFile m_file;
    std::int64_t m_size = 0;
    QDateTime m_modified;
    std::int64_t m_position = 0; // bytes seen
    bool m_done = false;
    std::vector<QByteArray> m_header;
    std::vector<std::int64_t> m_blockOffsets; // byte offset of line 12 + 2000 k
    std::int64_t m_lines = 0;
    std::int64_t m_lineStart = 0; // byte offset of the line being read
    QByteArray m_partial;         // the start of a line that continues in the next chunk
    std::int64_t m_partialBytes = 0;
    std::int64_t m_commentLine = -1;
    std::int64_t m_stopLine = -1;
    QByteArray m_chunk;
};

} // namespace tarvik
