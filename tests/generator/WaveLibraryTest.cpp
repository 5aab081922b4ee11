// Wave library files: the parser against values worked out by hand, the files on disk, and
// library waveforms as the instrument commits them.

#include "GeneratorRig.h"
#include "generator/GeneratorRemoteControl.h"
#include "generator/WaveLibraryFiles.h"
#include "generator/gui/MoreWaveformsDialog.h"
#include "support/TempDir.h"

#include <QFile>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// "|" stands for a line break, so an empty string gives one empty line rather than none.
QStringList split(const char* text) {
    return QString::fromUtf8(text).split(u'|');
}

// A table that shows which positions a parse wrote.
MasterTable marked() {
    // 1234 is a value that no case writes, so a position that still holds it was not touched by
    // the parse.
    MasterTable t;
    t.fill(1234);
    return t;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// An inclusive run of positions that must all hold the same value.
struct Expect {
    int from, to, value; // positions from..to hold value
};

TEST(WaveLibrary, ParserTable) {
    struct Case {
        const char* lines; // "|" separates lines
        std::int64_t points;
        bool unreadable;
        std::vector<Expect> expect;
    };
    // In integer notation, 127 gives 127·65532 = 8322564, and div 255 gives 32637, so the entry is
    // 32637 − 32766 = −129; 128 gives 32894 − 32766 = 128. In real notation a value is scaled by
    // 32766, so 0.5 gives 16383.
    const Case cases[] = {
        // a triangle: ramps of 16000 samples, 65532/16000 per sample
        {"0|255|0",
         3,
         false,
         {{0, 0, -32766}, {1, 1, -32762}, {8000, 8000, 0}, {16000, 16000, 32766}, {31999, 31999, -32762}}},
        // a ramp to 0.5, a jump to 1.0 held for a third, a ramp down; "(0)" needs P > 1
        {"0.0|(0)|0.5|(0)|1.0|0.0",
         4,
         false,
         {{10666, 10666, 16382}, {10667, 21332, 32766}, {31999, 31999, 2}}},
        {"0.5(3)|-0.5", 4, false, {{0, 21332, 16383}, {31999, 31999, -16381}}},
        // "(4)" and "x(2)y" stretch the next ramp: both give the same table
        {"0|(4)|255", 5, false, {{16000, 16000, 0}, {31999, 31999, 32764}}},
        {"|header|0|x(2)y|255", 3, false, {{16000, 16000, 0}, {31999, 31999, 32764}}},
        // one "," chooses real numbers for the whole file; out of range is limited
        {"1,5|0", 2, false, {{0, 0, 32766}}},
        {"1e-1|0.5", 2, false, {{0, 0, 3277}}},
        {"0 V|0.5 V|1.5 V", 3, false, {{0, 0, 0}, {16000, 16000, 16383}}}, // units are ignored
        // integer notation: (n·65532 div 255) − 32766
        {"127|0", 2, false, {{0, 0, -129}}},
        {"128|0", 2, false, {{0, 0, 128}}},
        {"300|-5", 2, false, {{0, 0, 32766}, {31999, 31999, -32764}}},
        // an unreadable number stands for the previous value (−32766 for the first point)
        {"abc1-2|0|255", 3, true, {{0, 16000, -32766}, {31999, 31999, 32762}}},
        {"0|1-2|255", 3, true, {{0, 16000, -32766}}},
        // an unreadable count counts as 1
        {"5(x)|255", 2, true, {{0, 0, -31482}, {31999, 31999, 32764}}},
    };
    // For each case the parse must report the point count and whether anything was unreadable.
    // Every listed run must match, and position 32000 must keep the marker: the parse fills
    // positions 0 to 31999 however many points the file has.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        MasterTable t = marked();
        const LibraryParse r = parseWaveLibrary(split(c.lines), t);
        EXPECT_EQ(r.points, c.points);
        EXPECT_EQ(r.unreadable, c.unreadable);
        // The listed values are checked only when the parse reports that it wrote the table.
        ASSERT_TRUE(r.written());
        for (const Expect& e : c.expect)
            for (int i = e.from; i <= e.to; ++i) ASSERT_EQ(t[i], e.value) << i;
        EXPECT_EQ(t[32000], 1234); // one period only
    }
}

TEST(WaveLibrary, FilesThatLeaveTheTableUnchanged) {
    // A single point, no lines, a header with only a count, and counts whose total exceeds the
    // limit: 600000 + 400001 is one more than the 500000 + 500000 read below.
    const char* cases[] = {"1,5", "", "header only|(3)", "0.5(999999999)|0", "0(600000)|1(400001)"};
    for (const char* lines : cases) {
        SCOPED_TRACE(lines);
        MasterTable t = marked();
        const LibraryParse r = parseWaveLibrary(split(lines), t);
        EXPECT_FALSE(r.written());
        EXPECT_TRUE(r.warn());
        // Nothing was written, so the table must still equal a fresh marker table.
        EXPECT_EQ(t, marked());
    }
    // The limit itself is still read.
    MasterTable t = marked();
    EXPECT_TRUE(parseWaveLibrary(split("0(500000)|255(500000)"), t).written());
    EXPECT_EQ(t[0], -32766);
    // With two equal counts the table splits in half, and position 16001 already holds the top
    // value.
    EXPECT_EQ(t[16001], 32766);
}

TEST(WaveLibrary, TheOscilloscopesExportReadsBackAsItsPoints) {
    // The leading empty line takes the place of a header and is not counted among the 4096 points.
    QStringList lines{QString()};
    for (int i = 0; i < 4096; ++i) lines << QString::number((i * 7) % 256);
    MasterTable t = marked();
    const LibraryParse r = parseWaveLibrary(lines, t);
    EXPECT_EQ(r.points, 4096);
    EXPECT_FALSE(r.floatNotation);
    EXPECT_FALSE(r.warn());
    // The first point is 0, which integer notation maps to the bottom of the table.
    EXPECT_EQ(t[0], -32766);
}

TEST(WaveLibrary, TextLinesAndTheDisplayTable) {
    // Lines may end in CR LF, LF or a lone CR. The text is read as UTF-8, and when it is not valid
    // UTF-8 it is read as Latin-1, so µ arrives either as two bytes or as the single byte 0xB5.
    EXPECT_EQ(libraryLines("0,5 \xc2\xb5V\r\n1\n2\r3"),
              (QStringList{QStringLiteral("0,5 µV"), "1", "2", "3"}));
    EXPECT_EQ(libraryLines("0,5 \xb5V"), QStringList{QStringLiteral("0,5 µV")}); // Latin-1

    MasterTable t{};
    t[0] = 32766;
    t[1] = -32766;
    t[31999] = 258;
    LibraryDisplayTable d;
    // The display table is inverted: the largest entry gives the smallest value. It runs past
    // position 31999 by repeating from position 0.
    laske_1(t, d);
    EXPECT_EQ(d[0], 0);   // round(0.5), halves to even
    EXPECT_EQ(d[1], 254); // round(254.5)
    EXPECT_EQ(d[2], 128); // round(127.5)
    EXPECT_EQ(d[31999], 126);
    EXPECT_EQ(d[32000], 0); // wraps to position 0
    EXPECT_EQ(d[32001], 254);
}

// ---- the files on disk ----

struct LibraryFolders {
    LibraryFolders() : files(prompts, user.path() + QStringLiteral("/lib"), shipped.path()) {}
    TempDir user, shipped;
    ScriptedPrompts prompts;
    WaveLibraryFiles files;
};

// resolve looks in the user folder first and then in the shipped one, matching names without
// regard to case. A name found nowhere resolves into the user folder, and a name with backslashes
// comes back with forward slashes instead of being looked up.
TEST(WaveLibraryFiles, NamesAreLookedUpInTheUsersFolderThenTheShippedOne) {
    LibraryFolders f;
    const QString user = f.files.userFolder();
    writeFile(f.shipped.file(QStringLiteral("a.lib")), "0\r\n255\r\n");
    writeFile(f.shipped.file(QStringLiteral("Mixed.LIB")), "0\r\n255\r\n");
    writeFile(user + QStringLiteral("/b.lib"), "0\r\n255\r\n");
    writeFile(f.shipped.file(QStringLiteral("b.lib")), "0\r\n255\r\n");
    EXPECT_EQ(f.files.resolve(QStringLiteral("a.lib")), f.shipped.file(QStringLiteral("a.lib")));
    EXPECT_EQ(f.files.resolve(QStringLiteral("b.lib")), user + QStringLiteral("/b.lib"));
    EXPECT_EQ(f.files.resolve(QStringLiteral("mixed.lib")), f.shipped.file(QStringLiteral("Mixed.LIB")));
    EXPECT_EQ(f.files.resolve(QStringLiteral("c.lib")), user + QStringLiteral("/c.lib"));
    EXPECT_EQ(f.files.resolve(QStringLiteral("x\\y\\c.lib")), QStringLiteral("x/y/c.lib"));
}

// Each shipped file must parse without a warning and end within 100 of where it starts.
TEST(WaveLibraryFiles, TheShippedFilesParseCleanly) {
    for (const char* name : {"burst1.lib", "sawtooth.lib", "staircase.lib"}) {
        SCOPED_TRACE(name);
        QString error;
        const auto lines = WaveLibraryFiles::readLines(
            QStringLiteral(TARVIK_SOURCE_DIR "/share/tarvik/lib/") + name, &error);
        ASSERT_TRUE(lines) << error.toStdString();
        MasterTable t{};
        const LibraryParse r = parseWaveLibrary(*lines, t);
        EXPECT_FALSE(r.warn());
        EXPECT_NEAR(t[31999], t[0], 100) << "seamless: it ends where it starts";
    }
}

// file3_count shows its messages only when its last argument is true. It returns false, and leaves
// the table as it was, for a missing file or a file with one point. A file with an unreadable
// number gives the warning, is still written and returns true.
TEST(WaveLibraryFiles, WhatTheUserIsTold) {
    LibraryFolders f;
    writeFile(f.shipped.file(QStringLiteral("one.lib")), "0.5\r\n");
    writeFile(f.shipped.file(QStringLiteral("bad.lib")), "0\r\n2-3\r\n255\r\n");
    MasterTable t = marked();
    // A missing file names itself; a one-point file gives the warning; neither writes.
    EXPECT_FALSE(f.files.file3_count(QStringLiteral("none.lib"), t, true));
    EXPECT_FALSE(f.files.file3_count(QStringLiteral("one.lib"), t, true));
    EXPECT_EQ(t, marked());
    ASSERT_EQ(f.prompts.calls.size(), 2);
    EXPECT_TRUE(f.prompts.calls[0].startsWith(QStringLiteral("warning: The file \"")));
    EXPECT_TRUE(f.prompts.calls[0].contains(QStringLiteral("none.lib")));
    EXPECT_EQ(f.prompts.calls[1], QStringLiteral("warning: Error found in data file"));
    // An unreadable number warns and the table is used.
    EXPECT_TRUE(f.files.file3_count(QStringLiteral("bad.lib"), t, true));
    EXPECT_EQ(f.prompts.calls.last(), QStringLiteral("warning: Error found in data file"));
    EXPECT_EQ(t[31999], 32762);
    // Without telling (another program asked) nothing is shown.
    f.prompts.calls.clear();
    EXPECT_FALSE(f.files.file3_count(QStringLiteral("none.lib"), t, false));
    EXPECT_TRUE(f.files.file3_count(QStringLiteral("bad.lib"), t, false));
    EXPECT_TRUE(f.prompts.calls.isEmpty());
}

// ---- library waveforms as the instrument commits them ----

struct LibraryRig : GeneratorRig {
    // The same temporary folder serves as both the user folder and the shipped folder, so files
    // written by file() are found by name, and the file dialog starts there.
    LibraryRig() : files(prompts, user.path(), user.path()) {
        generator.setWaveLibrary(&files);
        generator.startupOff(false);
        take();
    }
    // Returns the full path, which answerFile queues as the next answer of the file dialog.
    QString file(const char* name, const QByteArray& bytes) {
        const QString path = user.file(QString::fromLatin1(name));
        writeFile(path, bytes);
        return path;
    }
    int commits() const { return model.generatorCommit() ? model.generatorCommit()->count : 0; }
    TempDir user;
    WaveLibraryFiles files;
};

TEST(LibraryWaveform, TheDialogsFileIsCommitted) {
    LibraryRig rig;
    // The file has three points, a triangle. The committed table starts at 7, passes 128 at a
    // quarter of the period, reaches 249 at the half and is back at 128 at three quarters.
    rig.prompts.answerFile(rig.file("tri.lib", "0\r\n255\r\n0\r\n"));
    rig.generator.libraryButtonClick();
    ASSERT_TRUE(rig.generator.state().isDown(WaveKind::Library));
    EXPECT_EQ(rig.generator.state().caption, QStringLiteral("Function Generator tri.lib"));
    ASSERT_EQ(rig.prompts.fileQuestions.size(), 1);
    // The dialog offers .lib files in both cases, with a fallback to all files, and opens in the
    // user folder.
    EXPECT_EQ(rig.prompts.fileQuestions[0].filter,
              QStringLiteral("Library File (*.lib *.LIB);;All Files (*)"));
    EXPECT_EQ(rig.prompts.fileQuestions[0].folder, rig.user.path());
    const auto& table = rig.model.generatorCommit()->table;
    EXPECT_EQ(table[0], 7);
    EXPECT_EQ(table[128], 128);
    EXPECT_EQ(table[256], 249);
    EXPECT_EQ(table[384], 128);
}

TEST(LibraryWaveform, TheMoreWaveformsButtonLoadsTheChosenFile) {
    LibraryRig rig;
    MoreWaveformsDialog dialog(rig.generator);
    auto* button = dialog.findChild<QPushButton*>(QStringLiteral("libraryButton"));
    const int before = rig.commits();
    rig.prompts.answerFile(rig.file("one.lib", "1\r\n"));
    // A file with one point is refused, so the button unchecks itself and nothing is committed.
    QTest::mouseClick(button, Qt::LeftButton); // a file with one point: released again
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(rig.commits(), before);
    EXPECT_EQ(rig.prompts.calls.last(), QStringLiteral("warning: Error found in data file"));
    rig.prompts.answerFile(rig.file("tri.lib", "0\r\n255\r\n0\r\n"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(rig.model.generatorCommit()->table[256], 249);
}

TEST(LibraryWaveform, AFailedDialogLoadSendsNothingAndReleasesTheButton) {
    LibraryRig rig;
    // Sine is pressed first, so the failed Library loads have a state to fall back to.
    rig.generator.waveformButtonClick(WaveKind::Sine);
    const int before = rig.commits();
    for (const QString& path : {rig.file("one.lib", "0.5\r\n"), rig.user.file(QStringLiteral("gone.lib"))}) {
        rig.prompts.answerFile(path);
        rig.generator.libraryButtonClick();
        EXPECT_EQ(rig.commits(), before);
        EXPECT_TRUE(rig.generator.state().isDown(WaveKind::Sine)); // the Library button is up
        EXPECT_EQ(rig.generator.state().caption, QStringLiteral("Function Generator"));
    }
    EXPECT_EQ(rig.prompts.calls.filter(QStringLiteral("warning")).size(), 2);
    // With no answer queued the file dialog counts as cancelled, which adds no warning.
    rig.generator.libraryButtonClick(); // cancelled: no message
    EXPECT_EQ(rig.prompts.calls.filter(QStringLiteral("warning")).size(), 2);
}

TEST(LibraryWaveform, RemoteLoadsBySlotFiveAndFallsBackSilently) {
    LibraryRig rig;
    rig.file("tri.lib", "0\r\n255\r\n0\r\n");
    rig.file("one.lib", "0.5\r\n");
    SharedMemoryBlock block;
    // The block name carries the process id, so test runs at the same time use separate blocks.
    ASSERT_TRUE(block.create("/tarvik-test-ferrow-lib-" + std::to_string(::getpid()),
                             SharedBlocks::kFerrowSize, nullptr));
    GeneratorRemoteControl remote(rig.generator, block, rig.clock);
    remote.start();
    // send writes the name's length and characters, the frequency in millihertz, the amplitude and
    // the Library waveform into their slots. It then advances one poll interval, so the remote
    // control reads them.
    auto send = [&](const char* name, int millihertz) {
        const QString n = QString::fromLatin1(name);
        block.setSlot(ferrow::kNameLength, static_cast<int>(n.size()));
        for (int i = 0; i < n.size(); ++i) block.setSlot(ferrow::kName + i, n.at(i).unicode());
        block.setSlot(ferrow::kFrequency, millihertz);
        block.setSlot(ferrow::kAmplitude, 4000);
        block.setSlot(ferrow::kWaveform, ferrow::Library);
        rig.clock.advance(GeneratorRemoteControl::kPollMs);
    };
    send("tri.lib", 1000000);
    ASSERT_TRUE(rig.generator.state().isDown(WaveKind::Library));
    const auto triangle = rig.model.generatorCommit()->table;
    EXPECT_EQ(triangle[256], 249);
    // A one-point file and a missing one: one upload each, the previous table at the new frequency.
    for (const char* name : {"one.lib", "gone.lib"}) {
        const int before = rig.commits();
        // The frequency follows the commit count. With before = 3 the slot gets 3000000 mHz, so
        // the new commit must be at 3000 Hz, which shows the new frequency was applied while the
        // triangle table was kept.
        send(name, before * 1000000);
        EXPECT_EQ(rig.commits(), before + 1);
        EXPECT_EQ(rig.model.generatorCommit()->table, triangle);
        EXPECT_NEAR(rig.model.generatorCommit()->hertz(), before * 1000.0, 1e-3);
    }
    // Loads asked for by the remote control show no message, even when they fail.
    EXPECT_TRUE(rig.prompts.calls.isEmpty());
}

} // namespace
