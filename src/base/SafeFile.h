#pragma once
// Every file the program writes in full (configuration, calibration log, settings, data,
// history, library, image and recorder files) goes through writeFileSafely: the content goes
// to a temporary file in the same folder, which replaces the old file only once every byte
// is known to be on the disk. On any failure the old file stays exactly as it was and the
// caller gets the reason, to tell the user with fileWriteFailedMessage().
//
// QSaveFile alone is not enough: on Qt 6.4 its commit() returns true when flushing its own
// buffer fails, and files under 16 KB go through that buffer, so on a full disk a small file
// became empty while success was reported. Here every write is checked, the buffer is
// flushed and checked before the commit, the data is synced (some file systems report a full
// disk only then) and the size on disk is compared with what was written.

#include <QByteArrayView>
#include <QString>
#include <functional>

class QIODevice;

namespace tarvik {

struct FileWriteResult {
    bool ok = false;
    QString reason; // why the file was not written ("No space left on device"); empty when ok
    explicit operator bool() const { return ok; }
};

// Writes `bytes` as the whole new content of `path`.
FileWriteResult writeFileSafely(const QString& path, QByteArrayView bytes);

// Content written piece by piece: `write` writes to `file` and returns false to give up (when
// one of its writes failed, or for a reason of its own, given in *reason if it has one).
// Writes it does not check are checked afterwards all the same.
using FileContentWriter = std::function<bool(QIODevice& file, QString* reason)>;
FileWriteResult writeFileSafely(const QString& path, const FileContentWriter& write);

// The user's message: "The file "PATH" could not be written: REASON.\rThe previous file is
// kept unchanged."
QString fileWriteFailedMessage(const QString& path, const QString& reason);

} // namespace tarvik
