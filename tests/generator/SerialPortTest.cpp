// The wave sequence reading a real serial port: a pseudo-terminal pair made by socat, the
// test writing to one end while the sequence reads the other through QSerialPort.

#include "GeneratorRig.h"
#include "generator/WaveSequence.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// Each test gets its own socat pseudo-terminal pair, linked at two paths in a temporary folder.
// The test writes to "theirs" through m_writer while the sequence opens "ours" through a real
// QSerialPort link; the test is skipped when no socat executable is found on the path.
class SerialPair : public ::testing::Test {
protected:
    void SetUp() override {
        const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
        if (socat.isEmpty())
            GTEST_SKIP() << "socat is not installed (./test installs it): no pseudo-terminal pair";
        // Both ends are raw with echo off, so the bytes pass through unchanged and nothing written
        // comes back to the writer.
        m_socat.start(socat, {QStringLiteral("pty,raw,echo=0,link=") + m_ours,
                              QStringLiteral("pty,raw,echo=0,link=") + m_theirs});
        ASSERT_TRUE(m_socat.waitForStarted(5000));
        // The links appear some time after socat has started, so the fixture waits for both before
        // opening the writer.
        ASSERT_TRUE(until([&] { return QFileInfo::exists(m_ours) && QFileInfo::exists(m_theirs); }))
            << "socat made no pseudo-terminals";
        m_writer.setFileName(m_theirs);
        // Unbuffered, so each send() reaches the pseudo-terminal at once rather than when the file
        // is closed.
        ASSERT_TRUE(m_writer.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    }
    void TearDown() override {
        m_writer.close();
        // A test may already have terminated socat; only a process still running is stopped, and
        // it is killed if it has not finished within five seconds.
        if (m_socat.state() != QProcess::NotRunning) {
            m_socat.terminate();
            if (!m_socat.waitForFinished(5000)) m_socat.kill();
        }
    }
    // Runs the event loop and the virtual clock until `done` holds (at most ten seconds).
    bool until(const std::function<bool()>& done) {
        // Real time bounds the loop while the virtual clock moves one sequence tick per pass, so
        // the step timer keeps firing while the serial bytes arrive.
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            rig.clock.advance(WaveSequence::kTickMs);
        }
        // done() is asked once more, so a condition that became true on the last pass still
        // counts.
        return done();
    }
    void send(const QByteArray& bytes) { ASSERT_EQ(m_writer.write(bytes), bytes.size()); }
    // Zero before the first commit, so start + 1 is the first commit after the empty run.
    int commits() const { return rig.model.generatorCommit() ? rig.model.generatorCommit()->count : 0; }

    TempDir dir;
    // dir is declared before these members, so its folder exists when they are initialised.
    QString m_ours = dir.file(QStringLiteral("ours")), m_theirs = dir.file(QStringLiteral("theirs"));
    QProcess m_socat;
    QFile m_writer;
    GeneratorRig rig;
};

TEST_F(SerialPair, LinesRunAsTheyArriveAndClosingThePairEndsTheRun) {
    QtSerialPortLink port;
    WaveSequence sequence(rig.generator, rig.clock, rig.prompts);
    sequence.setSerialLink(&port);
    sequence.askSettings = [&](const SerialSettings& s) {
        SerialSettings chosen = s;
        chosen.port = m_ours;
        return std::optional<SerialSettings>(chosen);
    };
    rig.generator.startupOff(false);
    // askSettings replaces the settings question and points the sequence at our end; on failure
    // the prompts are printed.
    ASSERT_TRUE(sequence.selectSerialPort()) << rig.prompts.calls.join(u'\n').toStdString();
    // Switching to the port starts a run of the still empty list; commits are counted only once
    // its step timer has stopped.
    ASSERT_TRUE(until([&] { return !sequence.stepTimerActive(); })); // the empty list ran out
    const int start = commits();

    send("1\t1000\t5\t0\r\n");
    ASSERT_TRUE(until([&] { return commits() == start + 1; }));
    EXPECT_TRUE(rig.generator.state().isDown(WaveKind::Sine));
    // One hundred bytes are more than a line may hold, so they are thrown away until the next CR.
    // The lone "\r" then ends that line, and the list still holds two lines afterwards.
    send(QByteArray(100, '2')); // too long: dropped up to its CR
    send("\r");
    // A line ended by CR alone is accepted as well as CR LF.
    send("2\t2000\t4\t0\r");
    ASSERT_TRUE(until([&] { return commits() == start + 2; }));
    EXPECT_TRUE(rig.generator.state().isDown(WaveKind::Square));
    EXPECT_EQ(sequence.lines().size(), 2);
    send("1234567\r12345678\r");
    ASSERT_TRUE(until([&] { return sequence.lines().size() == 3; }));
    EXPECT_EQ(sequence.lines().last(), QStringLiteral("12345678"));

    // The other end goes away: a message, and the run ends.
    m_writer.close();
    // Closing the writer alone would leave the pair in place; ending socat removes the other side,
    // which the sequence has to notice as a failing port.
    m_socat.terminate();
    ASSERT_TRUE(until([&] { return sequence.source() == WaveSequence::Source::File; }))
        << rig.prompts.calls.join(u'\n').toStdString();
    EXPECT_TRUE(rig.prompts.calls.last().startsWith(QStringLiteral("warning: The serial port ")));
    EXPECT_FALSE(sequence.running());
    EXPECT_FALSE(rig.generator.state().on());
}

TEST_F(SerialPair, APortThatDoesNotOpen) {
    QtSerialPortLink port;
    WaveSequence sequence(rig.generator, rig.clock, rig.prompts);
    sequence.setSerialLink(&port);
    sequence.askSettings = [&](const SerialSettings& s) {
        SerialSettings chosen = s;
        // A path in the temporary folder that nothing creates, so opening it must fail.
        chosen.port = dir.file(QStringLiteral("none"));
        return std::optional<SerialSettings>(chosen);
    };
    // The failure is reported as a warning that names the path and the reason, and the source
    // stays File.
    EXPECT_FALSE(sequence.selectSerialPort());
    EXPECT_TRUE(rig.prompts.calls.last().startsWith(QStringLiteral("warning: Cannot open ") +
                                                    dir.file("none") + QStringLiteral(": ")));
    EXPECT_EQ(sequence.source(), WaveSequence::Source::File);
}

} // namespace
