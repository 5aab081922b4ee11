// Feeds arbitrary bytes to the history file reader: it must never crash, and it takes exactly
// the bytes of a whole history (1001 frames) and nothing else, unchanged.

#include "files/HistoryFile.h"

#include <QBuffer>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Inputs of every length near the one that is taken: the fuzzer's own stay short.
    if (size > 0 && data[0] == 'H') bytes.resize(tarvik::kHistoryFileBytes + (size % 3) - 1, '\x7f');
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QString error;
    const auto records = tarvik::readHistoryFile(buffer, QStringLiteral("x.hst"), &error);
    if (!records) {
        if (!error.contains(QStringLiteral("x.hst"))) std::abort();
        return 0;
    }
    if (bytes.size() != tarvik::kHistoryFileBytes) std::abort();
    if (std::memcmp(records->data(), bytes.constData(), records->size()) != 0) std::abort();
    return 0;
}
