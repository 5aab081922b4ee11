// The real program's function generator driven by tarvik-remote through "FerrowData", against
// the virtual instrument, which logs every upload it commits.

#include "ProgramFixture.h"

#include <QMap>
#include <gtest/gtest.h>

namespace {

using tarvik::test::lines;
using tarvik::test::waitUntil;

// One commit as tarvik-sim --generator writes it: key=value fields.
QMap<QString, QString> commit(const QByteArray& line) {
    // Splits the line on spaces. Each key is the text before the field's first '=' and the value
    // is everything after it, so a field without '=' gets an empty value and a repeated key keeps
    // its last value.
    QMap<QString, QString> fields;
    for (const QString& field : QString::fromLatin1(line).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        fields.insert(field.section(QLatin1Char('='), 0, 0), field.section(QLatin1Char('='), 1));
    return fields;
}

// Turns the bytes into lower-case hex text, the form compared with a commit's byte fields.
QString hex(std::initializer_list<int> bytes) {
    QByteArray raw;
    for (int b : bytes) raw.append(static_cast<char>(b));
    return QString::fromLatin1(raw.toHex());
}

// The simulator starts once per test with --generator and its commits file, while start() and
// stopProgram() may run the program several times against it. Commits from every run therefore
// pile up in the one file.
class GeneratorRun : public tarvik::test::ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        writeIni("[Menu]\r\nHWdialog=0\r\n");
        startSim({QStringLiteral("--generator"), commits});
    }
    void start() {
        // The log is counted before starting because it keeps the lines of earlier runs. Start-up
        // counts as done once 19 new lines have appeared.
        const auto before = lines(log).size();
        startProgram(QStringLiteral("socket:") + socket);
        // Start-up is done when the firmware query has gone out.
        ASSERT_TRUE(waitUntil([&] { return lines(log).size() >= before + 19; }))
            << programOutput().toStdString();
    }
    // Runs the remote's generator command and returns its exit code. It returns −1 if the client
    // crashes, or if it does not finish within 20 s, in which case it is killed. stderr goes to
    // err when asked, and an empty shmPrefix means the fixture's own prefix.
    int remote(const QStringList& args, QString* err = nullptr, const QString& shmPrefix = {}) {
        QProcess client;
        client.setProcessEnvironment(environment(shmPrefix.isEmpty() ? prefix : shmPrefix));
        client.start(QStringLiteral(TARVIK_REMOTE_BIN), QStringList{QStringLiteral("generator")} + args);
        if (!client.waitForFinished(20000)) {
            client.kill();
            client.waitForFinished(5000);
            return -1;
        }
        if (err) *err = QString::fromLocal8Bit(client.readAllStandardError());
        return client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -1;
    }
    // The fields of the newest commit. With no commits yet, value() gives an empty line and so an
    // empty map.
    QMap<QString, QString> last() { return commit(lines(commits).value(lines(commits).size() - 1)); }

    QString commits = dir.file(QStringLiteral("commits.txt"));
};

} // namespace

TEST_F(GeneratorRun, SineSquareAndOffAsTheInstrumentCommitsThem) {
    start();
    ASSERT_EQ(lines(commits).size(), 1); // the off state of start-up
    EXPECT_EQ(last().value(QStringLiteral("output")), QStringLiteral("off"));

    QString err;
    ASSERT_EQ(remote({QStringLiteral("sine"), QStringLiteral("1000"), QStringLiteral("4")}, &err), 0)
        << err.toStdString();
    ASSERT_EQ(lines(commits).size(), 2);
    QMap<QString, QString> c = last();
    // The first upload with the output on sends the table before the parameters.
    EXPECT_EQ(c.value(QStringLiteral("order")), QStringLiteral("table-first"));
    EXPECT_EQ(c.value(QStringLiteral("A")) + c.value(QStringLiteral("B")) + c.value(QStringLiteral("C")) +
                  c.value(QStringLiteral("D")),
              QStringLiteral("125119350"));
    EXPECT_EQ(c.value(QStringLiteral("frequency")),
              hex({0, 0, 0, 0, 0, 0, 0, 0, 17, 107, 241, 41, 0, 0, 160, 134, 1, 0, 0}));
    const QByteArray table = QByteArray::fromHex(c.value(QStringLiteral("table")).toLatin1());
    // The table holds 512 one-byte samples, and the ten pairs check the values at fixed indices.
    ASSERT_EQ(table.size(), 512);
    const std::pair<int, int> sine[] = {{0, 128},   {32, 82},   {64, 43},   {128, 7},   {192, 43},
                                        {256, 128}, {320, 213}, {384, 249}, {448, 213}, {511, 129}};
    for (auto [j, value] : sine) EXPECT_EQ(static_cast<unsigned char>(table[j]), value) << j;

    ASSERT_EQ(remote({QStringLiteral("square"), QStringLiteral("2000"), QStringLiteral("2")}), 0);
    ASSERT_EQ(lines(commits).size(), 3);
    c = last();
    // With the output already on, the next upload sends the parameters first.
    EXPECT_EQ(c.value(QStringLiteral("order")), QStringLiteral("parameters-first"));
    EXPECT_EQ(c.value(QStringLiteral("A")), QStringLiteral("61")); // round(64 − 3.4)
    EXPECT_EQ(c.value(QStringLiteral("hz")).toDouble(), 2000.0);

    ASSERT_EQ(remote({QStringLiteral("off")}), 0);
    ASSERT_EQ(lines(commits).size(), 4);
    c = last();
    EXPECT_EQ(c.value(QStringLiteral("output")), QStringLiteral("off"));
    EXPECT_EQ(c.value(QStringLiteral("A")) + c.value(QStringLiteral("B")) + c.value(QStringLiteral("C")) +
                  c.value(QStringLiteral("D")),
              QStringLiteral("128070"));
    // Switching off uploads a flat table of 512 bytes of 128.
    EXPECT_EQ(c.value(QStringLiteral("table")), QString::fromLatin1(QByteArray(512, char(128)).toHex()));

    // A fresh run: its first upload with the output on goes table first again.
    stopProgram();
    ASSERT_EQ(lines(commits).size(), 5); // the off state at close
    start();
    ASSERT_EQ(remote({QStringLiteral("square"), QStringLiteral("2000"), QStringLiteral("2")}), 0);
    EXPECT_EQ(last().value(QStringLiteral("order")), QStringLiteral("table-first"));
    stopProgram();
}

TEST_F(GeneratorRun, SweepChangeAndBadCommandLines) {
    start();
    ASSERT_EQ(remote({QStringLiteral("sweep"), QStringLiteral("1000"), QStringLiteral("10000"),
                      QStringLiteral("10"), QStringLiteral("3")}),
              0);
    QMap<QString, QString> c = last();
    EXPECT_EQ(c.value(QStringLiteral("D")), QStringLiteral("8")); // sweep running
    EXPECT_EQ(c.value(QStringLiteral("hz")).toDouble(), 1000.0);
    ASSERT_EQ(remote({QStringLiteral("change"), QStringLiteral("1000"), QStringLiteral("5")}), 0);
    EXPECT_EQ(last().value(QStringLiteral("A")), QStringLiteral("158")); // round(160 − 2.2)

    // "off" after "change" (slot 1 holds 0) switches off with one upload and nothing before
    // it; "off" again sends nothing; the same sine before and after "off" is taken both times.
    auto count = [&] { return lines(commits).size(); };
    // Each count is taken relative to the commits already in the file, which hold those of every
    // earlier step.
    qsizetype before = count();
    ASSERT_EQ(remote({QStringLiteral("off")}), 0);
    EXPECT_EQ(count(), before + 1);
    EXPECT_EQ(last().value(QStringLiteral("output")), QStringLiteral("off"));
    ASSERT_EQ(remote({QStringLiteral("off")}), 0);
    EXPECT_EQ(count(), before + 1);
    for (int pass = 0; pass < 2; ++pass) {
        before = count();
        ASSERT_EQ(remote({QStringLiteral("sine"), QStringLiteral("1000"), QStringLiteral("4")}), 0);
        EXPECT_EQ(count(), before + 1) << pass;
        EXPECT_EQ(last().value(QStringLiteral("output")), QStringLiteral("on")) << pass;
        EXPECT_EQ(last().value(QStringLiteral("A")), QStringLiteral("125")) << pass;
        ASSERT_EQ(remote({QStringLiteral("off")}), 0);
        EXPECT_EQ(count(), before + 2) << pass;
    }

    QString err;
    // Each bad line must exit with 2 and give a message on stderr: an unknown waveform, a
    // frequency that is not a number, a missing second number, and an extra word after off.
    for (const QStringList& bad :
         {QStringList{QStringLiteral("saw"), QStringLiteral("1"), QStringLiteral("1")},
          QStringList{QStringLiteral("sine"), QStringLiteral("1k"), QStringLiteral("1")},
          QStringList{QStringLiteral("sine"), QStringLiteral("1000")},
          QStringList{QStringLiteral("off"), QStringLiteral("now")}}) {
        EXPECT_EQ(remote(bad, &err), 2) << bad.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(err.isEmpty());
    }
    stopProgram();
    // Once the program is stopped, the client exits with 1 and reports that the program is not
    // running.
    EXPECT_EQ(remote({QStringLiteral("off")}, &err), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("Tarvik is not running"))) << err.toStdString();
}

TEST_F(GeneratorRun, ALibraryFileByNameFromTheShippedFolder) {
    start();
    QString err;
    // The library file is given by bare name, found in the shipped folder, and uploaded at the
    // requested frequency.
    ASSERT_EQ(remote({QStringLiteral("lib"), QStringLiteral("burst1.lib"), QStringLiteral("1000"),
                      QStringLiteral("4")},
                     &err),
              0)
        << err.toStdString();
    ASSERT_EQ(lines(commits).size(), 2);
    const QMap<QString, QString> c = last();
    EXPECT_EQ(c.value(QStringLiteral("hz")).toDouble(), 1000.0);
    const QByteArray table = QByteArray::fromHex(c.value(QStringLiteral("table")).toLatin1());
    ASSERT_EQ(table.size(), 512);
    // Three sine periods in the first three quarters, then silence.
    EXPECT_NE(static_cast<unsigned char>(table[32]), 128);
    EXPECT_NE(static_cast<unsigned char>(table[32 + 128]), 128);
    // Indices 400 to 511 lie in the silent last part of the table and must stay within 1 of 128.
    for (int j = 400; j < 512; ++j) EXPECT_NEAR(static_cast<unsigned char>(table[j]), 128, 1) << j;

    // A missing file keeps the burst and takes the new frequency; the program shows no box.
    ASSERT_EQ(remote({QStringLiteral("lib"), QStringLiteral("none.lib"), QStringLiteral("2000"),
                      QStringLiteral("4")}),
              0);
    // A missing file still ends with exit 0 and one commit. That commit keeps the old table and
    // changes only the frequency.
    ASSERT_EQ(lines(commits).size(), 3);
    EXPECT_EQ(last().value(QStringLiteral("table")), c.value(QStringLiteral("table")));
    EXPECT_EQ(last().value(QStringLiteral("hz")).toDouble(), 2000.0);
    // Leaving out the last number is a command-line error and exits with 2.
    EXPECT_EQ(remote({QStringLiteral("lib"), QStringLiteral("burst1.lib"), QStringLiteral("1000")}, &err), 2);
    stopProgram();
    // The program names the missing file in its own output.
    EXPECT_TRUE(programOutput().contains(QStringLiteral("none.lib"))) << programOutput().toStdString();
}
