// Screen images as files: the format follows the name's suffix whatever its letter case,
// opening looks at the content, and what is not a picture (or too large for one) is refused.

#include "files/Images.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

// Reads the first n bytes of the file. A file that cannot be opened gives an empty array, so the
// magic comparison below fails instead of the test stopping.
QByteArray head(const QString& path, int n) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(n) : QByteArray();
}

} // namespace

TEST(Images, SavedByTheSuffixOpenedByTheContent) {
    test::TempDir dir;
    QImage image(32, 16, QImage::Format_RGB32);
    image.fill(qRgb(10, 200, 30));
    struct Case {
        const char* name;
        QByteArray magic;
    };
    for (const Case& c :
         {Case{"shot.PNG", QByteArray("\x89PNG", 4)}, Case{"shot.png", QByteArray("\x89PNG", 4)},
          Case{"shot.bmp", QByteArray("BM")}, Case{"shot.jpg", QByteArray("BM")}}) {
        // Each case gets its own file in the temporary folder, so the upper-case and lower-case
        // PNG names do not overwrite one another.
        const QString path = dir.file(QString::fromLatin1(c.name));
        QString error;
        ASSERT_TRUE(images::save(image, path, &error)) << error.toStdString();
        // The first bytes of the written file show which format save chose. The case name is
        // printed so a failure tells which suffix went wrong.
        EXPECT_EQ(head(path, c.magic.size()), c.magic) << c.name;
        const auto back = images::open(path, &error);
        ASSERT_TRUE(back) << c.name << error.toStdString();
        // The reader may hand back another pixel format. Converting back to the source's RGB32
        // makes the comparison about the pixels alone.
        EXPECT_EQ(back->convertToFormat(QImage::Format_RGB32), image) << c.name;
    }
}

TEST(Images, WhatIsNotAPictureOrTooLargeIsRefused) {
    test::TempDir dir;
    const QString text = dir.file(QStringLiteral("notes.png"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("just text\n");
    f.close();
    QString error;
    // The name ends in .png but the content is text, so open must judge the bytes, refuse them and
    // name the file in the error.
    EXPECT_FALSE(images::open(text, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("notes.png")));
    EXPECT_FALSE(images::open(dir.file(QStringLiteral("missing.png")), &error));
    const QString huge = dir.file(QStringLiteral("huge.bmp"));
    // Save applies no size limit, so a picture one pixel wider than kMaxSide can be written and
    // then shown to be refused by open.
    ASSERT_TRUE(images::save(QImage(images::kMaxSide + 1, 1, QImage::Format_RGB32), huge));
    EXPECT_FALSE(images::open(huge, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("larger")));
    // A top-down bitmap 3 pixels wide and 458 750 high: its header gives no size to check first.
    const QString tall = dir.file(QStringLiteral("tall.bmp"));
    QFile t(tall);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write(QByteArray::fromBase64(
        "Qk1OAAAAAAAAADYAAAAoAAAAAwAAAAIA+f8BABgAAAAAABgAAAAAAAAAAAAAAAAAAAAAAAAA////////////"
        "AAAAAIAAAIAAAIAAAAAA"));
    t.close();
    // Cleared so that the checks below see only the message from this open.
    error.clear();
    EXPECT_FALSE(images::open(tall, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("tall.bmp"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("larger"))) << error.toStdString();
    // The folder does not exist, so save must fail and name the file in its error.
    EXPECT_FALSE(images::save(QImage(8, 8, QImage::Format_RGB32),
                              dir.file(QStringLiteral("no/such/folder.png")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("folder.png")));
}
