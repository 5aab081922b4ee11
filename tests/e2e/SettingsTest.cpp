// The real program and a settings file: the file named on the command line reaches the
// instrument as the recalled ranges and time base, and with the last-settings option checked
// the setup at close comes back at the next start.

#include "ProgramFixture.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using tarvik::test::lines;
using tarvik::test::readAll;
using tarvik::test::waitUntil;

class SettingsRun : public tarvik::test::ProgramFixture {
protected:
    // A settings record (code 14) with these gain codes and a time base other than "1ms"'s,
    // among the reports after the first `from`.
    bool recalledSetupSent(qsizetype from) const {
        const QList<QByteArray> all = lines(log);
        for (qsizetype i = from; i < all.size(); ++i) {
            const QByteArray raw = QByteArray::fromHex(all[i]);
            if (raw.size() > 6 && raw[0] == 14 && raw[1] == 6 && raw[2] == 3 && raw[6] != 9) return true;
        }
        return false;
    }
};

} // namespace

TEST_F(SettingsRun, TheCommandLineFileReachesTheInstrumentAndTheLastSettingsComeBack) {
    writeIni("[Menu]\r\nHWdialog=0\r\nSaveRecallLastSettings=1\r\n");
    QFile setup(dir.file(QStringLiteral("setup.set")));
    ASSERT_TRUE(setup.open(QIODevice::WriteOnly));
    setup.write("[CH1]\r\n3V=1\r\n[CH2]\r\n0.1V=1\r\n[Time]\r\n0.5ms=1\r\n[Device]\r\nScope=1\r\n");
    setup.close();
    startSim();

    // "5V" (gain code 6), "0.5V" (3) and "0.5ms" from a name relative to the current folder.
    program.setProcessEnvironment(environment(prefix));
    program.setWorkingDirectory(dir.path());
    program.start(QStringLiteral(TARVIK_BIN), {QStringLiteral("setup.set"), QStringLiteral("--device"),
                                               QStringLiteral("socket:") + socket});
    ASSERT_TRUE(program.waitForStarted(5000));
    ASSERT_TRUE(waitUntil([&] { return recalledSetupSent(0); })) << programOutput().toStdString();
    stopProgram();
    const QString last = dir.file(QStringLiteral("config/Kandor/Tarvik/settingsova.ini"));
    const QByteArray saved = readAll(last);
    EXPECT_TRUE(saved.contains("[CH1]\r\nOn=1\r\nx1=1\r\nx10=0\r\nAC=0\r\nDC=1\r\nGND=0\r\n3V=1\r\n"))
        << saved.toStdString();

    // The next start, without a file named: the last settings, silently.
    const qsizetype before = lines(log).size();
    program.setWorkingDirectory(QString());
    startProgram(QStringLiteral("socket:") + socket);
    ASSERT_TRUE(waitUntil([&] { return recalledSetupSent(before); })) << programOutput().toStdString();
    stopProgram();
    EXPECT_FALSE(programOutput().contains(QStringLiteral("Cannot open settings file")));
}
