#include "base/SafeFile.h"

#include <QIODevice>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik {

namespace {

QString systemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// The content's way into the temporary file: straight to its descriptor, through a buffer
// of our own, so that a write the disk refuses reports its own error ("No space left on
// device") instead of the "Unknown error" Qt gives for a write that stopped half-way.
class ContentDevice final : public QIODevice {
public:
    explicit ContentDevice(int fd) : m_fd(fd) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

    // Writes what is buffered; false (with error()) when the disk refused some of it.
    bool flushBuffer() {
        const char* data = m_buffer.constData();
        qsizetype left = m_buffer.size();
        while (left > 0 && m_error == 0) {
            const ssize_t n = ::write(m_fd, data, static_cast<std::size_t>(left));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                m_error = n < 0 ? errno : EIO;
                setErrorString(systemError(m_error));
                break;
            }
            data += n;
            left -= n;
            m_written += n;
        }
        m_buffer.clear();
        return m_error == 0;
    }
    int error() const { return m_error; }
    qint64 written() const { return m_written; } // bytes the disk has taken

    bool isSequential() const override { return true; } // no going back over written bytes

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override {
        if (m_error != 0) return -1;
        m_buffer.append(data, length);
        if (m_buffer.size() >= kBufferBytes && !flushBuffer()) return -1;
        return length;
    }

private:
    static constexpr qsizetype kBufferBytes = 64 * 1024;
    int m_fd;
    int m_error = 0;
    qint64 m_written = 0;
    QByteArray m_buffer;
};

FileWriteResult failed(QString reason) {
    if (reason.isEmpty()) reason = QStringLiteral("unknown error");
    return {false, reason};
}

// Gives up: the temporary file is removed and the old file stays.
FileWriteResult abandon(QSaveFile& file, QString reason) {
    file.cancelWriting();
    return failed(std::move(reason));
}

} // namespace

FileWriteResult writeFileSafely(const QString& path, QByteArrayView bytes) {
    return writeFileSafely(path, [bytes](QIODevice& file, QString*) {
        return file.write(bytes.data(), bytes.size()) == bytes.size();
    });
}

FileWriteResult writeFileSafely(const QString& path, const FileContentWriter& write) {
    if (path.isEmpty()) return failed(QStringLiteral("no file name"));
    QSaveFile file(path); // the temporary file, its permissions and the final rename
    if (!file.open(QIODevice::WriteOnly)) return failed(file.errorString());
    ContentDevice content(file.handle());
    QString reason;
    const bool complete = write(content, &reason);
    const bool flushed = content.flushBuffer();
    if (!flushed) return abandon(file, content.errorString()); // the disk's reason first
    if (!complete)
        return abandon(file, reason.isEmpty() ? QStringLiteral("the content is incomplete") : reason);
    // Some file systems report a full disk or a failing device only when the data is synced;
    // a descriptor that cannot be synced at all has nothing more to report.
    if (::fsync(file.handle()) != 0 && errno != EINVAL && errno != ENOTSUP)
        return abandon(file, systemError(errno));
    struct stat st {};
    if (::fstat(file.handle(), &st) != 0) return abandon(file, systemError(errno));
    if (st.st_size != content.written())
        return abandon(
            file,
            QStringLiteral("only %1 of %2 bytes reached the disk").arg(st.st_size).arg(content.written()));
    if (!file.commit()) return failed(file.errorString());
    return {true, {}};
}

QString fileWriteFailedMessage(const QString& path, const QString& reason) {
    return QStringLiteral(
               "The file \"%1\" could not be written: %2.\rAny earlier version of the file is kept "
               "unchanged.")
        .arg(path, reason);
}

} // namespace tarvik
