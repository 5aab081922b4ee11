// The real program driven by another process: tarvik-remote presses Run against the virtual
// instrument and reads a frame from "ShareDSOData", which must hold exactly the samples the
// instrument sent. Also: a client without a program, and a program that cannot make its
// blocks.

#include "ProgramFixture.h"

#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using tarvik::test::lines;
using tarvik::test::waitUntil;

using Result = tarvik::test::ClientResult;

// Each test in this fixture starts from a configuration file with HWdialog=0, so start-up does not
// stop at the first-run calibration that a fresh configuration has pending.
class RemoteRun : public tarvik::test::ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        writeIni("[Menu]\r\nHWdialog=0\r\n");
    }
    // The virtual instrument gets the path of frames.txt. Each frame it sends becomes one hex line
    // there, which the first test reads back with lines(frames).
    void startSim() { ProgramFixture::startSim({QStringLiteral("--frames"), frames}); }
    // A block counts as present when /dev/shm holds a file named by the fixture's prefix followed
    // by base, for example prefix + "ShareDSOData".
    bool blockExists(const char* base) const {
        return QFile::exists(QStringLiteral("/dev/shm/") + prefix + QLatin1String(base));
    }

    // The path sits in the test's temporary folder, so each test compares only against the frames
    // that its own instrument sent.
    QString frames = dir.file(QStringLiteral("frames.txt"));
};

} // namespace

TEST_F(RemoteRun, RunAndReadAFrameExactlyAsTheInstrumentSentIt) {
    startSim();
    // The device "socket:" + socket connects the program to the virtual instrument started just
    // before.
    startProgram(QStringLiteral("socket:") + socket);
    // Start-up is done when the firmware query (the nineteenth report) has gone out.
    ASSERT_TRUE(waitUntil([&] { return lines(log).size() >= 19; })) << programOutput().toStdString();
    // All three blocks must exist once start-up is done, before any client talks to the program.
    for (const char* base : {"QuorretData", "ShareDSOData", "FerrowData"}) EXPECT_TRUE(blockExists(base));

    // Status reports the start-up defaults: "2V" on channel 1, a "1ms" time base and the trigger
    // off.
    Result status = remote({QStringLiteral("status")});
    ASSERT_EQ(status.exitCode, 0) << status.err.toStdString();
    EXPECT_TRUE(status.out.contains(QStringLiteral("ch1_range=2V\n")));
    EXPECT_TRUE(status.out.contains(QStringLiteral("timebase=1ms\n")));
    EXPECT_TRUE(status.out.contains(QStringLiteral("trigger=off\n")));

    Result run = remote({QStringLiteral("run")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // --raw makes each cell a sample value that is turned back into a byte below. The timeout
    // gives the program time to receive a frame after Run.
    Result frame = remote({QStringLiteral("frame"), QStringLiteral("--csv"), QStringLiteral("--raw"),
                           QStringLiteral("--timeout"), QStringLiteral("20000")});
    ASSERT_EQ(frame.exitCode, 0) << frame.err.toStdString() << programOutput().toStdString();
    EXPECT_EQ(remote({QStringLiteral("stop")}).exitCode, 0);

    QStringList rows = frame.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One header line, one line of column names and 1024 sample rows. SkipEmptyParts drops the
    // empty piece after the last newline.
    ASSERT_EQ(rows.size(), 2 + 1024);
    // Only the start of the header is fixed: the zero levels after "ch1_zero_level=" and
    // "ch2_zero_level=" are not checked.
    EXPECT_TRUE(
        rows[0].startsWith(QStringLiteral("# sample_rate=25000 ch1_full_scale_mv=16000 ch1_zero_level=")))
        << rows[0].toStdString();
    EXPECT_TRUE(rows[0].contains(QStringLiteral(" ch2_full_scale_mv=16000 ch2_zero_level=")))
        << rows[0].toStdString();
    EXPECT_EQ(rows[1], QStringLiteral("sample,ch1,ch2"));
    QByteArray ch1, ch2;
    // Each row is "index,ch1,ch2". The cast keeps the low byte, so a cell of 200 becomes byte
    // 0xC8, and the two arrays end up holding the frame as raw bytes.
    for (int i = 0; i < 1024; ++i) {
        const QStringList cells = rows[2 + i].split(QLatin1Char(','));
        ASSERT_EQ(cells.size(), 3) << rows[2 + i].toStdString();
        ASSERT_EQ(cells[0].toInt(), i);
        ch1.append(static_cast<char>(cells[1].toInt()));
        ch2.append(static_cast<char>(cells[2].toInt()));
    }
    // One of the frames the instrument sent, byte for byte.
    const QByteArray published = ch1.toHex() + ch2.toHex();
    // Each sent line is channel 1's 1024 bytes in hex followed by channel 2's, 4096 hex digits in
    // all, which is the layout built into published.
    const QList<QByteArray> sent = lines(frames);
    ASSERT_FALSE(sent.isEmpty());
    // The program may have published any frame that arrived after Run, so the test looks for a
    // match among all sent frames and not just the last one.
    EXPECT_TRUE(sent.contains(published)) << sent.size() << " frames sent, none equal to the published one";

    stopProgram();
    // The blocks go with the program, so a client can tell that it is gone.
    EXPECT_FALSE(blockExists("QuorretData"));
    Result after = remote({QStringLiteral("status")});
    EXPECT_EQ(after.exitCode, 1);
    EXPECT_TRUE(after.err.contains(QStringLiteral("Tarvik is not running"))) << after.err.toStdString();
}

TEST_F(RemoteRun, WindowCanBeHiddenAndShownAndBadCommandLinesAreRefused) {
    // The demo device needs no virtual instrument. Polling status stands in for the report count
    // that the first test waits on.
    startProgram(QStringLiteral("demo"));
    ASSERT_TRUE(waitUntil([&] { return remote({QStringLiteral("status")}).exitCode == 0; }))
        << programOutput().toStdString();
    EXPECT_EQ(remote({QStringLiteral("hide")}).exitCode, 0);
    EXPECT_EQ(remote({QStringLiteral("show")}).exitCode, 0);
    // The lower-case "0.5v" is accepted, and status shows it as "0.5V".
    EXPECT_EQ(remote({QStringLiteral("range"), QStringLiteral("2"), QStringLiteral("0.5v")}).exitCode, 0);
    EXPECT_TRUE(remote({QStringLiteral("status")}).out.contains(QStringLiteral("ch2_range=0.5V\n")));
    // Every line here must give exit code 2 and a message on stderr. They are a channel that does
    // not exist, a time base not offered, a level that does not parse, an unknown command, a zero
    // count, options without their values, and an option on a command that does not take it.
    for (const QStringList& bad :
         {QStringList{QStringLiteral("range"), QStringLiteral("3"), QStringLiteral("2V")},
          QStringList{QStringLiteral("timebase"), QStringLiteral("3ms")},
          QStringList{QStringLiteral("level"), QStringLiteral("12x")}, QStringList{QStringLiteral("bogus")},
          QStringList{QStringLiteral("frame"), QStringLiteral("--count"), QStringLiteral("0")},
          QStringList{QStringLiteral("frame"), QStringLiteral("--count")},
          QStringList{QStringLiteral("frame"), QStringLiteral("--output")},
          QStringList{QStringLiteral("status"), QStringLiteral("--raw")},
          QStringList{QStringLiteral("send"), QStringLiteral("0")}}) { // code 0 is no command
        const Result r = remote(bad);
        EXPECT_EQ(r.exitCode, 2) << bad.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
    stopProgram(); // hiding the window did not end the program
}

TEST_F(RemoteRun, ClientSaysSoWhenNoProgramRuns) {
    // Appending "nobody-" to the prefix names blocks that no program made, so the client finds
    // nothing even while other tests run.
    const Result r = remote({QStringLiteral("frame")}, prefix + QStringLiteral("nobody-"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Tarvik is not running"))) << r.err.toStdString();
}

TEST_F(RemoteRun, ProgramStopsWhenItCannotMakeItsBlocks) {
    // Set before startProgram so the program receives this prefix. The block path then runs
    // through folders under /dev/shm that do not exist, and making the blocks fails.
    prefix = QStringLiteral("no/such/");
    startProgram(QStringLiteral("demo"));
    // The program ends on its own with a non-zero code and prints the error.
    ASSERT_TRUE(program.waitForFinished(15000));
    EXPECT_NE(program.exitCode(), 0);
    EXPECT_TRUE(programOutput().contains(QStringLiteral("Error creating memory mapped file")))
        << programOutput().toStdString();
}
