/*
 * Moves the trace history to and from a headerless file of fixed size. Writing flattens the
 * history oldest first and hands the bytes to the atomic write. Reading accepts exactly
 * kHistoryFileBytes bytes and nothing else. The size is checked up front on seekable devices and
 * again after reading, so short and long files are both refused with a message naming the file.
 */
#include "files/HistoryFile.h"

#include <QFile>

namespace tarvik {

FileWriteResult writeHistoryFile(const QString& path, const TraceHistory& history) {
    std::vector<std::uint8_t> records;
    history.recordsOldestFirst(records);
    return writeFileSafely(path, QByteArrayView(reinterpret_cast<const char*>(records.data()),
                                                static_cast<qsizetype>(records.size())));
}

namespace {

// Always returns no value, so each caller can return its result directly after the message is set.
std::optional<std::vector<std::uint8_t>> failed(const QString& name, const QString& why, QString* error) {
    if (error)
        *error = QStringLiteral("The file \"%1\" could not be opened as a history file: %2.").arg(name, why);
    return std::nullopt;
}

} // namespace

std::optional<std::vector<std::uint8_t>> readHistoryFile(QIODevice& device, const QString& name,
                                                         QString* error) {
    const auto wrongSize = [&](const QString& size) {
        return failed(name,
                      QStringLiteral("a history file holds exactly %1 bytes (1001 frames of %2), this one %3")
                          .arg(kHistoryFileBytes)
                          .arg(TraceHistory::kSlotBytes)
                          .arg(size),
                      error);
    };
    // A file of another size is refused before 8 MB are set aside for it.
    if (!device.isSequential() && device.size() - device.pos() != kHistoryFileBytes)
        return wrongSize(device.size() - device.pos() > kHistoryFileBytes
                             ? QStringLiteral("more")
                             : QString::number(device.size() - device.pos()));
    std::vector<std::uint8_t> records(static_cast<std::size_t>(kHistoryFileBytes));
    char* data = reinterpret_cast<char*>(records.data());
    qint64 got = 0;
    // A read may return fewer bytes than asked, so the loop keeps reading until the full size, an
    // error (n < 0) or the end of data (n == 0).
    while (got < kHistoryFileBytes) {
        const qint64 n = device.read(data + got, kHistoryFileBytes - got);
        if (n < 0) return failed(name, device.errorString(), error);
        if (n == 0) break;
        got += n;
    }
    char extra = 0;
    // A sequential device's size is unknown in advance, so one more byte is tried after a full
    // read; getting it means the file is longer than a history file and it is refused as "more".
    const bool longer = got == kHistoryFileBytes && device.read(&extra, 1) == 1;
    if (got != kHistoryFileBytes || longer)
        return wrongSize(longer ? QStringLiteral("more") : QString::number(got));
    return records;
}

std::optional<std::vector<std::uint8_t>> readHistoryFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return failed(path, file.errorString(), error);
    return readHistoryFile(file, path, error);
}

} // namespace tarvik
