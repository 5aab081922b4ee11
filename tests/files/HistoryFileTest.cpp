// The history file: 1001 records oldest first, and only a file of exactly that size replaces
// the history.

#include "files/HistoryFile.h"

#include "support/ScopeRig.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

// ScopeRig supplies scope, and history is built on it. The base class is constructed first, so
// scope already exists.
class HistoryFile : public ::testing::Test, protected test::ScopeRig {
protected:
    // Frame n as the decoder leaves it: channel 2 at n, channel 1 at n + 100, then stored.
    void decoded(int n) {
        // For n = 1 the first 4096 bytes become 1 and the rest 101, and consumers.history() then
        // stores the frame as a record. The modulo keeps values within a byte.
        auto& d = scope.records().display;
        std::fill(d.begin(), d.begin() + 4096, n % 256);
        std::fill(d.begin() + 4096, d.end(), (n + 100) % 256);
        scope.consumers.history();
    }
    std::vector<std::uint8_t> records() const {
        std::vector<std::uint8_t> r;
        history.recordsOldestFirst(r);
        return r;
    }
    void writeBytes(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    TraceHistory history{scope};
    test::TempDir dir;
};

} // namespace

TEST_F(HistoryFile, WritesOldestFirstAndReadsBackOnlyExactFiles) {
    for (int n = 1; n <= 3; ++n) decoded(n);
    const QString path = dir.file(QStringLiteral("h.hst"));
    ASSERT_TRUE(writeHistoryFile(path, history));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // 8201193 is 1001 records of 8193 bytes.
    ASSERT_EQ(bytes.size(), 8201193);
    // The 998 empty slots come first, then frames 1, 2, 3.
    EXPECT_EQ(bytes.count('\0'), 998 * 8193);
    // Offset 998 * 8193 is the start of frame 1, 4096 bytes on is its channel 1 part, and the last
    // check falls in frame 3's channel 1 part.
    EXPECT_EQ(bytes[998 * 8193], 1);
    EXPECT_EQ(bytes[998 * 8193 + 4096], 101);
    EXPECT_EQ(bytes[1000 * 8193 + 8191], 103);

    QString error;
    const auto read = readHistoryFile(path, &error);
    ASSERT_TRUE(read) << error.toStdString();
    // A file read back gives the same records as the live history.
    EXPECT_EQ(*read, records());

    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {{"one record short", bytes.left(1000 * 8193)},
                 {"one byte short", bytes.left(bytes.size() - 1)},
                 {"one byte too long", bytes + 'x'},
                 {"empty", QByteArray()}};
    for (const Case& c : cases) {
        const QString bad = dir.file(QStringLiteral("bad.hst"));
        writeBytes(bad, c.bytes);
        error.clear();
        EXPECT_FALSE(readHistoryFile(bad, &error)) << c.what;
        EXPECT_TRUE(error.contains(bad)) << c.what << ": " << error.toStdString();
    }
    // A missing file also fails, and the error names it.
    EXPECT_FALSE(readHistoryFile(dir.file(QStringLiteral("missing.hst")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("missing.hst")));
}
