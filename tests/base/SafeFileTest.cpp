// Whole files written safely: the new content replaces the old only when all of it is on
// the disk. A device that refuses bytes half-way must leave the old file as it was and
// report the reason, for small files that Qt buffers as well as for large ones.

#include "base/SafeFile.h"

#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

// Writes the old content with a plain QFile, without going through writeFileSafely. An ASSERT
// inside this void helper returns from the helper only, so the calling test goes on.
void writePlain(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readPlain(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as a marker text, so a comparison with the expected
    // content fails rather than matching an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

TEST(SafeFile, WritesNewFilesAndReplacesOldOnesLeavingNothingElse) {
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("Tarvik.ini"));
    // No file exists yet, so this first write creates it.
    ASSERT_TRUE(writeFileSafely(path, QByteArrayView("first\r\n")));
    EXPECT_EQ(readPlain(path), QByteArray("first\r\n"));
    const QByteArray big(100000, 'b'); // beyond the save file's buffer
    ASSERT_TRUE(writeFileSafely(path, big));
    EXPECT_EQ(readPlain(path), big);
    // The writer overload is handed the open device and a reason pointer; this writer returns true
    // only when both pieces are fully written.
    const auto pieces = writeFileSafely(
        path, [](QIODevice& file, QString*) { return file.write("one,") == 4 && file.write("two") == 3; });
    ASSERT_TRUE(pieces) << pieces.reason.toStdString();
    EXPECT_EQ(readPlain(path), QByteArray("one,two"));
    // Listing with Hidden included shows that no temporary file remains beside the target after
    // the three writes.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Tarvik.ini")});
}

TEST(SafeFile, DeviceThatRefusesBytesHalfWayLeavesTheOldFile) {
    // The small cases fit the save file's buffer: there QSaveFile::commit() alone says true.
    struct Case {
        const char* what;
        int bytes;
        bool piecewise;
    };
    // Three cases: the large one goes past the buffer; of the two small ones, one is written whole
    // and the other in 10-byte pieces whose results are ignored.
    for (const Case& c : {Case{"small, at once", 1000, false}, Case{"large, at once", 200000, false},
                          Case{"small, in pieces", 1000, true}}) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const QString path = dir.file(QStringLiteral("Calibration.log"));
        const QByteArray old("Calibration results:\r\n");
        writePlain(path, old);
        const QByteArray content(c.bytes, 'x');
        FileWriteResult result;
        {
            // The limit object lives only inside this block, so the reading and listing below run
            // after it is gone.
            test::FileSizeLimit limit(100);
            result = c.piecewise
                         ? writeFileSafely(path,
                                           [&](QIODevice& file, QString*) {
                                               // Pieces are 10 bytes each, so 100 calls for 1000
                                               // bytes, and the writer returns true no matter how
                                               // they went.
                                               for (int i = 0; i < c.bytes; i += 10)
                                                   file.write(content.constData() + i, 10); // unchecked
                                               return true;
                                           })
                         : writeFileSafely(path, content);
        }
        EXPECT_FALSE(result);
        // The reason must be exactly this text in all three cases.
        EXPECT_EQ(result.reason, QStringLiteral("File too large"));
        EXPECT_EQ(readPlain(path), old);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("Calibration.log")}); // no temporary file left
    }
}

TEST(SafeFile, FailuresBeforeAnyByteAndAWriterThatGivesUp) {
    test::TempDir dir;
    writePlain(dir.file(QStringLiteral("file")), "x");
    const QString keep = dir.file(QStringLiteral("keep.set"));
    writePlain(keep, "old");
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    struct Case {
        QString path;
        FileContentWriter writer;
        QString reason; // empty: any reason
    };
    const FileContentWriter ok = [](QIODevice& f, QString*) { return f.write("new") == 3; };
    // Every case must fail: an empty name, a parent that is a file, a missing folder, a folder as
    // the target, and a writer that returns false after a partial write with its own reason.
    const std::vector<Case> cases{
        {QString(), ok, QStringLiteral("no file name")},
        {dir.file(QStringLiteral("file/inside")), ok, {}},        // the folder is a file
        {dir.file(QStringLiteral("missing/Tarvik.ini")), ok, {}}, // no such folder
        {dir.file(QStringLiteral("folder")), ok, {}},             // the target is a folder
        {keep,
         [](QIODevice& f, QString* reason) {
             f.write("half");
             *reason = QStringLiteral("the record is incomplete");
             // Returning false after writing four bytes must leave keep.set with its old content
             // and pass this reason out unchanged.
             return false;
         },
         QStringLiteral("the record is incomplete")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const FileWriteResult r = writeFileSafely(c.path, c.writer);
        EXPECT_FALSE(r);
        EXPECT_FALSE(r.reason.isEmpty());
        // An empty expected reason only requires the result's reason to be non-empty.
        if (!c.reason.isEmpty()) {
            EXPECT_EQ(r.reason, c.reason);
        }
    }
    EXPECT_EQ(readPlain(keep), QByteArray("old"));
    // The folder that was targeted as a file must still be a folder afterwards.
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("folder"))).isDir());
    // The message joins the path and the reason and ends the sentence with a period; a carriage
    // return, not a newline, separates it from the note about the earlier version.
    EXPECT_EQ(
        fileWriteFailedMessage(QStringLiteral("/x/Tarvik.ini"), QStringLiteral("No space left on device")),
        QStringLiteral("The file \"/x/Tarvik.ini\" could not be written: No space left on device.\rAny "
                       "earlier version of the file is kept unchanged."));
}
