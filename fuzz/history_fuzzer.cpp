// Feeds arbitrary bytes to the history file reader: it must never crash, and it takes exactly
// the bytes of a whole history (1001 frames) and nothing else, unchanged.

#include "files/HistoryFile.h"

#include <QBuffer>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Inputs of every length near the one that is taken: the fuzzer's own stay short, so an
    // input starting with 'H' is laid over a whole file's worth of bytes kept between runs.
    static QByteArray whole(tarvik::kHistoryFileBytes + 1, '\x7f');
    QByteArray bytes;
    if (size > 0 && data[0] == 'H') {
        const std::size_t n = std::min<std::size_t>(size, static_cast<std::size_t>(whole.size()));
        std::memcpy(whole.data(), data, n);
        bytes = QByteArray::fromRawData(whole.constData(), tarvik::kHistoryFileBytes + (size % 3) - 1);
    } else {
        bytes = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    }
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
