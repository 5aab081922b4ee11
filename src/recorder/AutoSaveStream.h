#pragma once
// The AutoSave file: opened (and emptied) when it is armed, then fed one line per sample for
// as long as the recording runs. Lines collect in a buffer allocated once, which goes to the
// file at least once a second and at the end; every write is checked, and the first failure
// closes the file and is reported with the last sample number that reached it.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>

namespace tarvik {

class AutoSaveStream {
public:
    static constexpr int kFlushMs = 1000;        // longest time a line waits in the buffer
    static constexpr int kBufferBytes = 1 << 16; // the buffer goes out when it holds this much

    AutoSaveStream();
    ~AutoSaveStream();

    // Creates the file, emptying an existing one; with `mustBeNew` an existing file is
    // refused. False, with the reason, when it cannot be created.
    bool open(const QString& path, bool mustBeNew, QString* error = nullptr);
    bool isOpen() const { return m_file.isOpen(); }
    QString path() const { return m_file.fileName(); }

    void write(const QByteArray& text); // header, stop lines, comment block
    // One data line: the line counter, a tab, CH1, a tab, CH2; the counter then advances.
    void sample(int ch1, int ch2);
    std::int64_t lines() const { return m_counter; } // data lines so far (the next N)
    // Goes on counting from `n` (a benchmark starts far into a recording).
    void setNextLine(std::int64_t n) { m_counter = n; }
    // Sends the buffer to the file when it is a second old (or full). False once a write
    // has failed.
    bool tick(std::int64_t nowMs);
    // Sends what is left and closes. False when a write failed.
    bool close();
    // After a failure: the reason, and the last N that reached the file (-1: none).
    QString error() const { return m_error; }
    std::int64_t lastWritten() const { return m_lastWritten; }
    bool failed() const { return !m_error.isEmpty(); }
    void discard(); // closes without writing anything more

private:
    bool flush();

    QFile m_file;
    QByteArray m_buffer;
    std::int64_t m_counter = 0;
    std::int64_t m_bufferedLast = -1; // the last N in the buffer
    std::int64_t m_lastWritten = -1;
    std::int64_t m_lastFlushMs = 0;
    QString m_error;
};

} // namespace tarvik
