// Unattended logging with the real programs: tarvik --record against the virtual instrument
// sending numbered reports, ended by SIGTERM. The file must hold every tick's sample as the
// instrument sent it, in order, end with its stop line, and read back through the recorder's
// own reader; the instrument must have been stopped and powered down.

#include "ProgramFixture.h"
#include "recorder/RecorderRig.h"
#include "recorder/TessalyFile.h"

#include <QRegularExpression>
#include <QStandardPaths>

using namespace tarvik;
using namespace tarvik::test;

namespace {

class Record : public ProgramFixture {
protected:
    void startRecording(const QString& file, const QStringList& extra = {}) {
        program.setProcessEnvironment(environment(prefix));
        program.start(QStringLiteral(TARVIK_BIN),
                      QStringList{QStringLiteral("--device"), QStringLiteral("socket:") + socket,
                                  QStringLiteral("--record"), file} +
                          extra);
        ASSERT_TRUE(program.waitForStarted(5000));
    }
    // The data lines written so far.
    static int dataLines(const QString& path) {
        return std::max<qsizetype>(0, readAll(path).count("\r\n") - 12);
    }
};

} // namespace

TEST_F(Record, SigtermEndsARecordingWithEverySampleInOrder) {
    startSim({QStringLiteral("--stream-pattern"), QStringLiteral("counter")});
    const QString file = dir.file(QStringLiteral("home/log.txt"));
    startRecording(file, {QStringLiteral("--record-timediv"), QStringLiteral("1s")});
    ASSERT_TRUE(waitUntil([&] { return dataLines(file) >= 150; }, 20000)) << programOutput().toStdString();
    stopProgram();

    const QByteArray text = readAll(file);
    QList<QByteArray> rows = text.split('\n');
    ASSERT_TRUE(rows.takeLast().isEmpty()); // the file ends with a line end
    for (QByteArray& l : rows) {
        ASSERT_TRUE(l.endsWith('\r'));
        l.chop(1);
    }
    ASSERT_GT(rows.size(), 12 + 150 + 2);
    EXPECT_TRUE(rows[0].isEmpty());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^START: \t[^\t]+\t[^\t]+$"))
                    .match(QString::fromUtf8(rows[1]))
                    .hasMatch())
        << rows[1].toStdString();
    const QList<QByteArray> rest{
        "", "TIME STEP:",  "100 = 1s", "", "VOLTAGE STEP:", "CH1:  32 = 2V", "CH2:  32 = 2V",
        "", "N\tCH1\tCH2", ""};
    EXPECT_EQ(rows.mid(2, 10), rest);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^STOP:  \t[^\t]+\t[^\t]+$"))
                    .match(QString::fromUtf8(rows.last()))
                    .hasMatch())
        << rows.last().toStdString();
    EXPECT_TRUE(rows[rows.size() - 2].isEmpty());
    const QList<QByteArray> data = rows.mid(12, rows.size() - 14);
    int previous = -1;
    for (int n = 0; n < data.size(); ++n) {
        const QList<QByteArray> fields = data[n].split('\t');
        ASSERT_EQ(fields.size(), 3) << n;
        ASSERT_EQ(fields[0].toInt(), n);
        const int report = fields[2].toInt() * 256 + fields[1].toInt(); // CH2 the high byte
        ASSERT_GT(report, previous) << "line N = " << n;                // one new report per tick
        previous = report;
    }

    // The instrument: streaming started, stopped after the last read, then powered down.
    const QList<QByteArray> sent = lines(log);
    QList<int> codes;
    for (const QByteArray& l : sent) codes << l.left(2).toInt(nullptr, 16);
    ASSERT_FALSE(codes.isEmpty());
    EXPECT_EQ(codes.last(), 20);
    const qsizetype stream = codes.lastIndexOf(12);
    ASSERT_GE(stream, 0);
    EXPECT_GE(codes.indexOf(9, stream), 0);
    EXPECT_EQ(codes.count(12), 1); // no calibration or other streaming

    // The file reads back through the recorder's own reader to the same samples.
    RecorderRig rig;
    rig.enter();
    rig.recorder.openDataFile(file);
    EXPECT_EQ(rig.recorder.state().loadedPath, file);
    EXPECT_TRUE(rig.prompts.calls.isEmpty()) << rig.prompts.calls.join(QLatin1Char('\n')).toStdString();
    for (int n = 0; n < std::min<int>(static_cast<int>(data.size()), 2000); ++n) {
        const QList<QByteArray> fields = data[n].split('\t');
        ASSERT_EQ(rig.stored(0, n), 255 - fields[1].toInt()) << n;
        ASSERT_EQ(rig.stored(1, n), 255 - fields[2].toInt()) << n;
    }
}

TEST_F(Record, AnExistingFileIsRefusedAndKept) {
    const QString file = dir.file(QStringLiteral("home/exists.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep me");
    f.close();
    QProcess p;
    p.setProcessEnvironment(environment(prefix));
    p.start(QStringLiteral(TARVIK_BIN),
            {QStringLiteral("--device"), QStringLiteral("demo"), QStringLiteral("--record"), file});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAllStandardError().contains("exists"));
    EXPECT_EQ(readAll(file), QByteArray("keep me"));
}

// On a screen (an X server of its own) in demo mode: the demo notice and the first-run questions
// would each wait for a click; an unattended logger must record all the same.
TEST_F(Record, OnAScreenNoWindowHoldsUpTheRecording) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
    QProcess server;
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
    ASSERT_TRUE(server.waitForStarted(5000));
    ASSERT_TRUE(waitUntil([&] { return server.canReadLine(); }, 10000)) << "Xvfb gave no display";
    const QString display = QStringLiteral(":") + QString::fromLatin1(server.readLine()).trimmed();

    const QString file = dir.file(QStringLiteral("home/screen.txt"));
    QProcessEnvironment env = environment(prefix);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display);
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(TARVIK_BIN),
                  {QStringLiteral("--device"), QStringLiteral("demo"), QStringLiteral("--record"), file});
    ASSERT_TRUE(program.waitForStarted(5000));
    const bool recorded = waitUntil([&] { return dataLines(file) >= 20; }, 20000);
    stopProgram();
    server.terminate();
    server.waitForFinished(5000);
    ASSERT_TRUE(recorded) << programOutput().toStdString();
    EXPECT_TRUE(programOutput().contains(QStringLiteral("Demo Mode"))) << "the notice went to standard error";
}
