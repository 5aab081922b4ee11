// The oscilloscope data file and the exported waveform as bytes: the writer's exact lines, what
// the reader finds in the header, the lines it refuses (naming the line), the annotation block,
// and files of other systems (LF line ends, a byte-order mark).

#include "files/ScopeDataFile.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

// Checks the data file's writer and reader against each other and against fixed bytes. Each case
// starts from one sample frame written by writeScopeData. It then edits one line, cuts the file
// short or appends an annotation block, and hands the bytes to readScopeData with a file name and
// the corner used for annotation places. A good read gives a frame that must equal the one
// written. A refused read gives no frame and an error that names the file and, for zero-level,
// point and annotation-place lines, the 1-based line where reading stopped.
const QPoint kCorner{11, 20}; // the graticule's top-left corner on the main screen

// A frame whose points tell the channels apart: channel 1 point n = n mod 256, channel 2
// point n = 255 - n mod 256.
ScopeDataFrame sampleFrame() {
    ScopeDataFrame f;
    f.timeDiv = QStringLiteral("0.5ms");
    f.ranges = {QStringLiteral("1V"), QStringLiteral("1V")};
    f.zeroLevels = std::array<int, 2>{127, 131};
    // Channel 2 fills the first 4096 entries and channel 1 the last 4096, so channel 1's point n
    // is record[4096 + n]; the writer still lists channel 1 first on each line, as "0\t0\t255"
    // below shows.
    f.record.resize(8192);
    for (int n = 0; n < 4096; ++n) {
        f.record[4096 + n] = n % 256;
        f.record[n] = 255 - n % 256;
    }
    return f;
}

// Splits on LF only, so each line keeps its CR; the empty piece after the final LF is dropped so
// the count matches the file's lines.
QList<QByteArray> lines(const QByteArray& bytes) {
    QList<QByteArray> l = bytes.split('\n');
    if (!l.isEmpty() && l.back().isEmpty()) l.removeLast();
    return l;
}

// The bytes of the sample frame with line `number` (1-based) replaced by `text`.
QByteArray withLine(int number, const QByteArray& text) {
    QList<QByteArray> l = lines(writeScopeData(sampleFrame()));
    // The CR is put back so the edited line ends like the writer's own and only its text differs.
    l[number - 1] = text + '\r';
    return l.join('\n') + '\n';
}

QByteArray withoutLinesFrom(int number) {
    QList<QByteArray> l = lines(writeScopeData(sampleFrame()));
    return l.mid(0, number - 1).join('\n') + '\n';
}

} // namespace

TEST(ScopeDataFile, WriterLinesAreExactWithCrLf) {
    const QByteArray bytes = writeScopeData(sampleFrame());
    EXPECT_TRUE(bytes.startsWith("\r\nTIME STEP:\r\n100 = 0.5ms\r\n\r\nVOLTAGE STEP:\r\n"
                                 "CH1:  32 = 1V\r\nCH2:  32 = 1V\r\nGND\t127\t131\r\nN\tCH1\tCH2\r\n\r\n"
                                 "0\t0\t255\r\n1\t1\t254\r\n"));
    const QList<QByteArray> l = lines(bytes);
    ASSERT_EQ(l.size(), 4106); // no annotation block
    // Point 4095: channel 1 is 4095 mod 256 = 255 and channel 2 is 255 - 255 = 0.
    EXPECT_EQ(l[4105], QByteArray("4095\t255\t0\r"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // Equal counts mean every LF has a CR before it.
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));

    // 5 us/div and faster steps: 50 points a division.
    ScopeDataFrame fast = sampleFrame();
    fast.timeDiv = QStringLiteral("5us");
    EXPECT_EQ(lines(writeScopeData(fast))[2], QByteArray("50 = 5us\r"));
    const auto back = readScopeData(writeScopeData(fast), QStringLiteral("fast.txt"), kCorner);
    ASSERT_TRUE(back.frame) << back.error.toStdString();
    EXPECT_EQ(back.frame->timeDiv, QStringLiteral("5us"));
}

TEST(ScopeDataFile, ReaderFindsTheHeaderTexts) {
    struct Case {
        int line;
        const char* text;
        const char* timeDiv;
        const char* ch1;
        const char* ch2;
    } cases[] = {
        {6, "CH1:  32 = 0.2V", "0.5ms", "0.2V", "1V"},  // not 2 V
        {6, "CH1:  32 = 0.5V~", "0.5ms", "0.5V", "1V"}, // not 5 V; AC coupled
        {7, "CH2:  32 = 0.1V", "0.5ms", "1V", "0.1V"},
        {3, "100 = 5ms", "5ms", "1V", "1V"},
        {3, "100 = 0.1ms", "0.1ms", "1V", "1V"}, // not 1 ms
        {3, "100 = 500ms", "500ms", "1V", "1V"},
        {3, "50 = 5us", "5us", "1V", "1V"},
        {3, "100 = 2ms and a long tail beyond thirty characters 5us", "2ms", "1V", "1V"},
    };
    // A longer caption such as 0.2V is taken over the shorter one inside it, a trailing ~ is
    // dropped, and on the long line the 2ms near the start wins over the 5us past the thirtieth
    // character.
    for (const Case& c : cases) {
        const auto r = readScopeData(withLine(c.line, c.text), QStringLiteral("x.txt"), kCorner);
        ASSERT_TRUE(r.frame) << c.text << ": " << r.error.toStdString();
        EXPECT_EQ(r.frame->timeDiv, QLatin1String(c.timeDiv)) << c.text;
        EXPECT_EQ(r.frame->ranges[0], QLatin1String(c.ch1)) << c.text;
        EXPECT_EQ(r.frame->ranges[1], QLatin1String(c.ch2)) << c.text;
    }
}

TEST(ScopeDataFile, ReaderRefusesBadFilesNamingTheLine) {
    // An unknown range or time step in the header gives this sentence alone; errors on the
    // zero-level or point lines add a CR and the line number.
    const QString invalid = QStringLiteral("x.txt  is not a valid Parvent data file.");
    struct Case {
        const char* what;
        QByteArray bytes;
        QString error;
    } cases[] = {
        {"plain text", QByteArray("Dear reader,\r\nthis is a letter.\r\n"), invalid},
        {"empty", QByteArray(), invalid},
        {"no range on line 7", withLine(7, "CH2:  32 = "), invalid},
        {"no time/div on line 3", withLine(3, "100 = 3ms"), invalid},
        {"truncated", withoutLinesFrom(4011), invalid + QStringLiteral("\rLine 4011.")},
        {"header only", withoutLinesFrom(11), invalid + QStringLiteral("\rLine 11.")},
        {"last point missing", withoutLinesFrom(4106), invalid + QStringLiteral("\rLine 4106.")},
        {"a letter in a field", withLine(500, "489\tabc\t12"), invalid + QStringLiteral("\rLine 500.")},
        {"a value of 300", withLine(12, "1\t300\t12"), invalid + QStringLiteral("\rLine 12.")},
        {"a negative value", withLine(13, "2\t12\t-1"), invalid + QStringLiteral("\rLine 13.")},
        {"a missing tab", withLine(4106, "4095\t12"), invalid + QStringLiteral("\rLine 4106.")},
        {"a fraction", withLine(20, "9\t1.5\t12"), invalid + QStringLiteral("\rLine 20.")},
        {"a bad zero level", withLine(8, "GND\tx\t127"), invalid + QStringLiteral("\rLine 8.")},
    };
    for (const Case& c : cases) {
        const auto r = readScopeData(c.bytes, QStringLiteral("x.txt"), kCorner);
        EXPECT_FALSE(r.frame) << c.what;
        EXPECT_EQ(r.error, c.error) << c.what;
    }
}

TEST(ScopeDataFile, ReaderTakesLfLinesAByteOrderMarkAndAFileWithoutGround) {
    const ScopeDataFrame f = sampleFrame();
    QByteArray lf = writeScopeData(f);
    lf.replace("\r\n", "\n");
    // The UTF-8 byte-order mark before the first line must be skipped.
    QByteArray bom = "\xEF\xBB\xBF" + writeScopeData(f);
    for (const QByteArray& bytes : {lf, bom}) {
        const auto r = readScopeData(bytes, QStringLiteral("x.txt"), kCorner);
        ASSERT_TRUE(r.frame) << r.error.toStdString();
        // Equality covers the record, captions and zero levels, so neither form changes a value.
        EXPECT_EQ(*r.frame, f);
    }
    const auto noGround = readScopeData(withLine(8, "zero levels unknown"), QStringLiteral("x.txt"), kCorner);
    ASSERT_TRUE(noGround.frame);
    EXPECT_FALSE(noGround.frame->zeroLevels);
}

TEST(ScopeDataFile, AnnotationBlockRoundTripsAndItsPlaceDefaultsToTheCorner) {
    ScopeDataFrame f = sampleFrame();
    f.annotation = DataFileAnnotation{
        {QStringLiteral("Bench 3"), QString(), QStringLiteral("DC Mean:\t1.25 V"), QStringLiteral("Straße")},
        140,
        60,
        true};
    // The block is COMMENT, the line count, x, y and the shown flag as 1 or 0, then each line with
    // tabs kept, empty ones included and non-ASCII text as UTF-8, then an empty line.
    const QByteArray once = writeScopeData(f);
    EXPECT_TRUE(once.endsWith("COMMENT\r\n4\r\n140\r\n60\r\n1\r\nBench 3\r\n\r\nDC Mean:\t1.25 V\r\n"
                              "Stra\xC3\x9F"
                              "e\r\n\r\n"));
    const auto r = readScopeData(once, QStringLiteral("x.txt"), kCorner);
    ASSERT_TRUE(r.frame) << r.error.toStdString();
    EXPECT_EQ(*r.frame, f);
    EXPECT_EQ(writeScopeData(*r.frame), once); // a second save adds no line

    // Written without lines: no block at all.
    ScopeDataFrame empty = f;
    empty.annotation->lines.clear();
    // An empty line list writes no block at all, not a block with count 0.
    EXPECT_EQ(writeScopeData(empty), writeScopeData(sampleFrame()));

    struct Case {
        const char* what;
        QByteArray block;
        std::optional<DataFileAnnotation> expected;
    } cases[] = {
        {"x and y starting with letters", "COMMENT\r\n1\r\nleft\r\n-5\r\n0\r\nhello\r\n\r\n",
         DataFileAnnotation{{QStringLiteral("hello")}, 11, 20, false}},
        {"fewer lines than counted", "COMMENT\r\n3\r\n100\r\n50\r\n0\r\nonly one\r\n",
         DataFileAnnotation{{QStringLiteral("only one")}, 100, 50, false}},
        {"no empty line at the end", "COMMENT\r\n1\r\n100\r\n50\r\n1\r\nlast",
         DataFileAnnotation{{QStringLiteral("last")}, 100, 50, true}},
        {"count not a number", "COMMENT\r\nmany\r\n100\r\n50\r\n0\r\n", std::nullopt},
        {"no COMMENT", "REMARK\r\n1\r\n100\r\n50\r\n0\r\nx\r\n", std::nullopt},
        {"Latin-1 text", "COMMENT\r\n1\r\n1\r\n2\r\n0\r\n\xB5s\r\n\r\n",
         DataFileAnnotation{{QString::fromUtf8("\xC2\xB5s")}, 1, 2, false}},
    };
    // Each block follows the last point line and these faults leave the frame readable: a count
    // that isn't a number or a first line other than COMMENT drops the annotation, too few lines
    // keep those present, and a place in letters becomes kCorner, (11, 20).
    for (const Case& c : cases) {
        const auto read =
            readScopeData(writeScopeData(sampleFrame()) + c.block, QStringLiteral("x.txt"), kCorner);
        ASSERT_TRUE(read.frame) << c.what << ": " << read.error.toStdString();
        EXPECT_EQ(read.frame->annotation, c.expected) << c.what;
    }
    const auto badX =
        readScopeData(writeScopeData(sampleFrame()) + "COMMENT\r\n1\r\n12px\r\n20\r\n0\r\nx\r\n",
                      QStringLiteral("x.txt"), kCorner);
    EXPECT_EQ(badX.error, QStringLiteral("x.txt  is not a valid Parvent data file.\rLine 4109."));
}

TEST(ScopeDataFile, ExportedWaveformIsAnEmptyLineThenOneLevelPerLine) {
    // Both ends are set apart from the 7s to see the order, and 300 shows the clamp to 255.
    std::vector<std::int32_t> channel(4096, 7);
    channel[0] = 0;
    channel[1] = 255;
    channel[4095] = 300; // never outside 0..255 in the file
    const QByteArray bytes = exportWaveform(channel);
    EXPECT_TRUE(bytes.startsWith("\r\n0\r\n255\r\n7\r\n"));
    EXPECT_TRUE(bytes.endsWith("\r\n7\r\n255\r\n"));
    // One CRLF for the leading empty line and one after each of the 4096 levels.
    EXPECT_EQ(bytes.count("\r\n"), 4097);
}
