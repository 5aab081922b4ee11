// The real program under faults: a disk that fills during the run, a shared-memory block of
// another user, an instrument that stops reading, a hidden window told to close, remote
// commands during a calibration, and range changes while frames stream over a link with
// reports in flight.

#include "ProgramFixture.h"
#include "device/SharedMemory.h"
#include "scope/PublishedFrame.h"
#include "scope/ScopeRemoteControl.h"

#include <QElapsedTimer>
#include <QSet>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace tarvik;
using tarvik::test::lines;
using tarvik::test::readAll;
using tarvik::test::waitUntil;

class Faults : public tarvik::test::ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        writeIni("[Menu]\r\nHWdialog=0\r\n");
    }
    // Built from the same prefix that environment() hands the program as TARVIK_SHM_PREFIX, so the
    // test opens exactly the blocks this test's program creates and never those of another run.
    std::string blockName(const char* base) const { return SharedBlocks::objectName(prefix, base); }
    // The program's blocks, as a client opens them.
    void openBlocks() {
        QString error;
        ASSERT_TRUE(quorret.open(blockName(SharedBlocks::kQuorretName), SharedBlocks::kQuorretSize, &error))
            << error.toStdString();
        ASSERT_TRUE(dso.open(blockName(SharedBlocks::kDsoName), SharedBlocks::kDsoSize, &error))
            << error.toStdString();
    }
    // A command as a client writes it, not waiting for it to be taken.
    void command(int code, int argument) {
        // The argument goes in before the command, with a release fence between them, because a
        // nonzero command slot is the signal: a reader that sees the command must already see its
        // argument.
        quorret.setSlot(remote::kArgument, argument);
        std::atomic_thread_fence(std::memory_order_release);
        quorret.setSlot(remote::kCommand, code);
    }

    // quorret carries the command and argument slots; dso is where the program publishes frames,
    // read through PublishedFrameReader.
    SharedMemoryBlock quorret, dso;
};

} // namespace

TEST_F(Faults, ADiskThatFillsDuringTheRunKeepsTheConfigurationWhole) {
    // A small file system of its own, in a mount namespace of its own.
    const QStringList unshare = ::geteuid() == 0
                                    ? QStringList{QStringLiteral("--mount")}
                                    : QStringList{QStringLiteral("--user"), QStringLiteral("--map-root-user"),
                                                  QStringLiteral("--mount")};
    // A probe: where tmpfs cannot be mounted in a namespace, the test is skipped.
    if (QProcess::execute(QStringLiteral("unshare"),
                          unshare + QStringList{QStringLiteral("sh"), QStringLiteral("-c"),
                                                QStringLiteral("mount -t tmpfs -o size=64k tmpfs /tmp")}) !=
        0)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const QString cfg = dir.file(QStringLiteral("small"));
    const QString pidFile = dir.file(QStringLiteral("tarvik.pid"));
    QDir().mkpath(cfg);
    const QByteArray before = "[Menu]\r\nHWdialog=0\r\nDot_Join=0\r\n";
    // The program runs in the background; once it has ended the file is printed (in hex), since
    // the file system goes with the namespace.
    const QString script =
        QStringLiteral("mount -t tmpfs -o size=64k tmpfs \"$CFG\" && mkdir -p \"$CFG/Kandor/Tarvik\" && "
                       "printf '%s' \"$INI\" > \"$CFG/Kandor/Tarvik/Tarvik.ini\" || exit 3; "
                       "\"$TARVIK\" --device demo & echo $! > \"$PIDFILE\"; wait $!; echo \"exit=$?\"; "
                       "od -An -tx1 -v \"$CFG/Kandor/Tarvik/Tarvik.ini\" | tr -d ' \\n'");
    // XDG_CONFIG_HOME moves the program's ini onto the 64k tmpfs; the ini text is passed through
    // the environment so printf '%s' writes its bytes, \r\n included, unchanged.
    QProcessEnvironment env = environment(prefix);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), cfg);
    env.insert(QStringLiteral("CFG"), cfg);
    env.insert(QStringLiteral("INI"), QString::fromLatin1(before));
    env.insert(QStringLiteral("TARVIK"), QStringLiteral(TARVIK_BIN));
    env.insert(QStringLiteral("PIDFILE"), pidFile);
    program.setProcessEnvironment(env);
    program.start(QStringLiteral("unshare"),
                  unshare + QStringList{QStringLiteral("sh"), QStringLiteral("-c"), script});
    // The shell writes the program's pid into a folder the test can see; the tmpfs itself is
    // visible only inside the namespace.
    ASSERT_TRUE(waitUntil([&] { return !readAll(pidFile).trimmed().isEmpty(); }))
        << programOutput().toStdString();
    const QByteArray pid = readAll(pidFile).trimmed();
    // Paths under /proc/<pid>/root resolve in that process's mount namespace, so the test reads
    // and fills the private tmpfs from outside.
    const QString root = QStringLiteral("/proc/%1/root").arg(QString::fromLatin1(pid));
    const QString ini = root + cfg + QStringLiteral("/Kandor/Tarvik/Tarvik.ini");
    // Running=1 shows the program has already written its settings once; that content is the
    // snapshot taken below.
    ASSERT_TRUE(waitUntil([&] { return readAll(ini).contains("Running=1"); }))
        << programOutput().toStdString();
    ASSERT_TRUE(waitUntil([&] { return programOutput().contains(QStringLiteral("Demo Mode")); }));
    const QByteArray running = readAll(ini);

    // Another program fills the disk.
    QFile filler(root + cfg + QStringLiteral("/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'f');
    // 4 KiB blocks are written until a write or flush falls short, that is, until the 64k file
    // system is full.
    while (filler.write(block) == block.size() && filler.flush()) {}
    filler.close();

    ::kill(pid.toInt(), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(15000));
    const QByteArray out = program.readAllStandardOutput();
    EXPECT_TRUE(out.contains("exit=0\n")) << out.toStdString();
    // Skipping the 7 characters of "exit=0\n" leaves the hex dump; the failed save at exit must
    // leave the file byte for byte as it was while running, not cut short.
    EXPECT_EQ(QByteArray::fromHex(out.mid(out.indexOf("exit=0\n") + 7)), running); // whole, Running=1 and all
    EXPECT_TRUE(programOutput().contains(QStringLiteral("could not be written: No space left on device")))
        << programOutput().toStdString();
}

TEST_F(Faults, ABlockOfAnotherUserIsRefused) {
    // Made before the program starts, open to everybody: it could drive the instrument and
    // truncate the block under the program.
    const std::string name = blockName(SharedBlocks::kQuorretName);
    // O_EXCL makes sure the test creates a fresh block. The mode is widened afterwards with fchmod
    // because the creation mode is reduced by the umask.
    const int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, SharedBlocks::kQuorretSize), 0);
    ASSERT_EQ(::fchmod(fd, 0666), 0);
    // Only root can hand the block to uid 65534; otherwise the block stays the test's own and the
    // else branch runs.
    const bool foreign = ::geteuid() == 0 && ::fchown(fd, 65534, 65534) == 0;
    ::close(fd);
    startProgram(QStringLiteral("demo"));
    if (foreign) {
        ASSERT_TRUE(program.waitForFinished(15000));
        EXPECT_NE(program.exitCode(), 0);
        EXPECT_TRUE(programOutput().contains(QStringLiteral("Error creating memory mapped file")));
        EXPECT_TRUE(programOutput().contains(QStringLiteral("belongs to another user")))
            << programOutput().toStdString();
        struct stat st {};
        ASSERT_EQ(::stat(("/dev/shm" + name).c_str(), &st), 0);
        // The program must leave the mode of a block it does not own alone.
        EXPECT_EQ(st.st_mode & 0777, 0666u); // left to its owner
    } else { // this test cannot change user: our own block open to everybody is made private
        // A successful status shows the program has opened its blocks, so their mode can be
        // checked now.
        ASSERT_TRUE(waitUntil([&] { return remote({QStringLiteral("status")}).exitCode == 0; }));
        struct stat st {};
        ASSERT_EQ(::stat(("/dev/shm" + name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        stopProgram();
    }
    ::shm_unlink(name.c_str());
}

TEST_F(Faults, ASecondTarvikOnTheSameBlocksIsWarnedAndOutlivesTheFirst) {
    startProgram(QStringLiteral("demo"));
    ASSERT_TRUE(waitUntil([&] { return remote({QStringLiteral("status")}).exitCode == 0; }))
        << programOutput().toStdString();
    QProcess second;
    second.setProcessEnvironment(environment(prefix));
    second.start(QStringLiteral(TARVIK_BIN), {QStringLiteral("--device"), QStringLiteral("demo")});
    QByteArray secondOutput;
    // Standard error is gathered across polls because each readAllStandardError call takes only
    // what arrived since the last one.
    ASSERT_TRUE(waitUntil([&] {
        second.waitForReadyRead(10);
        secondOutput += second.readAllStandardError();
        return secondOutput.contains("Another Tarvik is using the shared-memory blocks");
    })) << secondOutput.toStdString();
    EXPECT_FALSE(programOutput().contains(QStringLiteral("Another Tarvik"))); // the first was alone

    // The first program leaves while the second still runs, so the blocks must stay and status is
    // then answered by the second.
    stopProgram(); // the first leaves the blocks to the second
    for (const char* base : {SharedBlocks::kQuorretName, SharedBlocks::kDsoName, SharedBlocks::kFerrowName})
        EXPECT_TRUE(QFile::exists(QStringLiteral("/dev/shm") + QString::fromStdString(blockName(base))))
            << base;
    const auto status = remote({QStringLiteral("status")});
    EXPECT_EQ(status.exitCode, 0) << status.err.toStdString();
    second.terminate();
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitCode(), 0);
}

TEST_F(Faults, AnInstrumentThatStopsReadingIsLostAndTheProgramStaysUsable) {
    // The simulator stops reading a little after start-up; the 8 logged lines wait until the
    // program has got that far.
    startSim({QStringLiteral("--stall-after"), QStringLiteral("10")}); // just after start-up
    startProgram(QStringLiteral("socket:") + socket);
    ASSERT_TRUE(waitUntil([&] { return lines(log).size() >= 8; })) << programOutput().toStdString();
    int changes = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            // Each poll sends a range change alternating between 1V and 2V, so the program keeps
            // sending commands until it notices the lost instrument.
            remote({QStringLiteral("range"), QStringLiteral("1"),
                    ++changes % 2 ? QStringLiteral("1V") : QStringLiteral("2V")});
            return programOutput().contains(QStringLiteral("No hardware response!"));
        },
        60000))
        << programOutput().toStdString();
    EXPECT_LT(changes, 50); // a few reports in flight, not hundreds
    EXPECT_TRUE(programOutput().contains(QStringLiteral("took no report")));
    // The window, the remote control and SIGTERM all still work.
    EXPECT_EQ(remote({QStringLiteral("range"), QStringLiteral("2"), QStringLiteral("0.5V")}).exitCode, 0);
    // The range is still taken and reported after the instrument is gone.
    EXPECT_TRUE(remote({QStringLiteral("status")}).out.contains(QStringLiteral("ch2_range=0.5V\n")));
    stopProgram();
    // Running=0 in the ini shows a clean exit even with the instrument lost.
    EXPECT_TRUE(readAll(iniPath()).contains("Running=0\r\n"));
}

TEST_F(Faults, AHiddenWindowEndsWithSigterm) {
    startProgram(QStringLiteral("demo"));
    ASSERT_TRUE(waitUntil([&] { return remote({QStringLiteral("status")}).exitCode == 0; }));
    ASSERT_EQ(remote({QStringLiteral("hide")}).exitCode, 0);
    QElapsedTimer timer;
    timer.start();
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(15000)) << "still running";
    // Within 2 seconds: a hidden window must not make the SIGTERM close wait.
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(readAll(iniPath()).contains("Running=0\r\n"));
}

TEST_F(Faults, RemoteCommandsDuringACalibrationAreIgnored) {
    // Replaces the ini from SetUp before the program starts, so this run begins with the first-run
    // calibration.
    writeIni("[Menu]\r\nHWdialog=1\r\n"); // the first-run calibration, answered "OK"
    // The offset error is fixed and noise is turned off, so the calibration gives the same offsets
    // on every run and they can be compared exactly below.
    startSim({QStringLiteral("--inputs-open"), QStringLiteral("--offset-error"), QStringLiteral("5,-7"),
              QStringLiteral("--no-noise")});
    startProgram(QStringLiteral("socket:") + socket);
    ASSERT_TRUE(waitUntil([&] { return programOutput().contains(QStringLiteral("will now be calibrated")); }))
        << programOutput().toStdString();
    openBlocks();
    // Run, ranges and the trigger, as fast as the program takes them, until it is done.
    const std::pair<int, int> commands[] = {{4, 1}, {1, 0}, {2, 5}, {8, 1}, {3, 0}, {5, 1}, {4, 0}};
    int sent = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            // A new command is written only once the slot is back to 0, that is, once the program
            // has taken the previous one; the list repeats in a cycle.
            if (quorret.slot(remote::kCommand) == 0) {
                const auto [code, argument] = commands[sent++ % std::size(commands)];
                command(code, argument);
            }
            return programOutput().contains(QStringLiteral("Calibration completed successfully.")) ||
                   programOutput().contains(QStringLiteral("CALIBRATION FAILED"));
        },
        60000))
        << programOutput().toStdString();
    // More than 20 commands sent shows the program kept taking commands throughout the
    // calibration.
    EXPECT_GT(sent, 20);
    EXPECT_TRUE(programOutput().contains(QStringLiteral("Calibration completed successfully.")))
        << programOutput().toStdString();
    stopProgram();
    const QByteArray ini = readAll(iniPath());
    // Exact offsets: remote commands taken during the calibration must not have disturbed what it
    // measured.
    EXPECT_TRUE(ini.contains("offs_1=133\r\n")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("offs_2=121\r\n")) << ini.toStdString();
}

TEST_F(Faults, RangeChangesWhileFramesStreamNeverSpliceAFrame) {
    const QString frames = dir.file(QStringLiteral("frames.txt"));
    // With a short latency and no capture time, frames follow one another closely, so range
    // changes keep landing while a read-out is in progress.
    startSim({QStringLiteral("--frames"), frames, QStringLiteral("--latency-ms"), QStringLiteral("3"),
              QStringLiteral("--capture-ms"), QStringLiteral("0")});
    startProgram(QStringLiteral("socket:") + socket);
    ASSERT_TRUE(waitUntil([&] { return remote({QStringLiteral("status")}).exitCode == 0; }))
        << programOutput().toStdString();
    openBlocks();
    command(remote::Run, 1);
    remote::PublishedFrameReader reader(dso);
    QList<QByteArray> published;
    const int ranges[] = {1, 3, 2, 0, 4};
    for (int i = 0; published.size() < 500 && i < 2000; ++i) {
        const auto frame = reader.next(5000);
        // An empty result means no frame arrived in time, and the test fails with the count
        // published so far.
        ASSERT_TRUE(frame) << "no frame after " << published.size() << programOutput().toStdString();
        QByteArray ch1, ch2;
        for (int k = 0; k < remote::kSamples; ++k) {
            ch1.append(static_cast<char>(frame->sample(0, k)));
            ch2.append(static_cast<char>(frame->sample(1, k)));
        }
        // Hex of CH1 followed by hex of CH2, the same form the simulator writes to its frames
        // file, so the two can be compared line for line.
        published.append(ch1.toHex() + ch2.toHex());
        // A range change every other frame lands at every point of a read-out sooner or later.
        if (i % 2 == 0 && quorret.slot(remote::kCommand) == 0) command(1 + i / 2 % 2, ranges[i / 4 % 5]);
    }
    command(remote::Run, 0);
    ASSERT_GE(published.size(), 500);
    stopProgram();
    const QList<QByteArray> sentLines = lines(frames);
    const QSet<QByteArray> sent(sentLines.begin(), sentLines.end());
    int foreign = 0;
    // A published frame spliced from two read-outs matches no line the simulator sent, so it is
    // counted as foreign.
    for (const QByteArray& f : published) foreign += sent.contains(f) ? 0 : 1;
    EXPECT_EQ(foreign, 0) << "of " << published.size() << " published frames, " << sent.size() << " sent";
}
