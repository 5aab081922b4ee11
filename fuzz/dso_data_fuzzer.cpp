// Feeds arbitrary bytes to the oscilloscope data file reader: it must never crash or hang, a
// file it refuses must say why, and a frame it accepts must write back to bytes that read back
// to the same frame, which write back to the same bytes.

#include "files/ScopeDataFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QPoint corner(11, 20);
    const tarvik::ScopeDataReadResult read = tarvik::readScopeData(bytes, QStringLiteral("x.txt"), corner);
    if (!read.frame) {
        if (!read.error.startsWith(QStringLiteral("x.txt  is not a valid Parvent data file."))) std::abort();
        return 0;
    }
    if (read.frame->record.size() != 8192) std::abort();
    const QByteArray written = tarvik::writeScopeData(*read.frame);
    const tarvik::ScopeDataReadResult again = tarvik::readScopeData(written, QStringLiteral("x.txt"), corner);
    if (!again.frame) std::abort();
    tarvik::ScopeDataFrame expected = *read.frame;
    // What the writer leaves out or normalises: a frame without a GND line gets one, and an
    // annotation without lines is not written.
    if (!expected.zeroLevels) expected.zeroLevels = std::array<int, 2>{0, 0};
    if (expected.annotation && expected.annotation->lines.isEmpty()) expected.annotation.reset();
    if (!(*again.frame == expected)) std::abort();
    if (tarvik::writeScopeData(*again.frame) != written) std::abort();
    return 0;
}
