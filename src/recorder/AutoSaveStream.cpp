/*
 * Collects AutoSave text and sample lines in a memory buffer and writes them to an unbuffered file
 * in large blocks. open resets the counters and opens the file, write and sample append only while
 * it is open, and tick hands the buffer to flush once it is full or a flush interval has passed. A
 * short write saves the reason, drops the buffer and closes the file, after which tick and close
 * return false through failed().
 */
#include "recorder/AutoSaveStream.h"

#include "recorder/TessalyFile.h"

namespace tarvik {

AutoSaveStream::AutoSaveStream() {
    // The room past kBufferBytes holds what is appended before the next tick sends a full buffer,
    // so appends need not reallocate.
    m_buffer.reserve(kBufferBytes + 4096);
}

AutoSaveStream::~AutoSaveStream() {
    discard();
}

bool AutoSaveStream::open(const QString& path, bool mustBeNew, QString* error) {
    discard();
    m_error.clear();
    m_counter = 0;
    m_bufferedLast = m_lastWritten = -1;
    m_file.setFileName(path);
    const QIODevice::OpenMode mode =
        QIODevice::WriteOnly | QIODevice::Unbuffered | (mustBeNew ? QIODevice::NewOnly : QIODevice::Truncate);
    if (!m_file.open(mode)) {
        if (error) *error = m_file.errorString();
        return false;
    }
    return true;
}

void AutoSaveStream::write(const QByteArray& text) {
    if (isOpen()) m_buffer += text;
}

void AutoSaveStream::sample(int ch1, int ch2) {
    if (!isOpen()) return;
    tessaly::appendDataLine(m_buffer, m_counter, ch1, ch2);
    m_bufferedLast = m_counter++;
}

bool AutoSaveStream::flush() {
    if (!isOpen()) return !failed();
    if (!m_buffer.isEmpty()) {
        const qint64 written = m_file.write(m_buffer);
        if (written != m_buffer.size()) {
            m_error = m_file.errorString();
            if (m_error.isEmpty()) m_error = QStringLiteral("the disk took only part of the data");
            discard();
            return false;
        }
        m_buffer.resize(0); // keeps its capacity
    }
    // m_lastWritten moves only after a complete write, so after a failure it names the last sample
    // known to be in the file.
    m_lastWritten = m_bufferedLast;
    return true;
}

bool AutoSaveStream::tick(std::int64_t nowMs) {
    if (!isOpen()) return !failed();
    if (m_buffer.size() < kBufferBytes && nowMs - m_lastFlushMs < kFlushMs) return true;
    m_lastFlushMs = nowMs;
    return flush();
}

bool AutoSaveStream::close() {
    if (!isOpen()) return !failed();
    if (!flush()) return false;
    m_file.close();
    return true;
}

void AutoSaveStream::discard() {
    m_buffer.resize(0);
    if (m_file.isOpen()) m_file.close();
}

} // namespace tarvik
