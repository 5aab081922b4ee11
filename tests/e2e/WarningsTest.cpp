// The "Warnings" window greets a start after the main window is up, without holding it: a run
// without a screen says it and goes on, and a start with the warning switched off says nothing.

#include "ProgramFixture.h"

#include <gtest/gtest.h>

namespace {

using tarvik::test::waitUntil;

class WarningsRun : public tarvik::test::ProgramFixture {};

const QString kReady = QStringLiteral("Choose Options -> Hardware Setup to enter normal mode.");
const QString kWarnings = QStringLiteral("tarvik: window: Warnings | The ground clips of both inputs");

} // namespace

TEST_F(WarningsRun, ShownAtEachStartUntilSwitchedOff) {
    for (const char* noPhase : {"0", "1"}) {
        stderrText.clear();
        writeIni(QByteArray("[Menu]\r\nHWdialog=0\r\n[Hardware]\r\nNoPhase=") + noPhase + "\r\n");
        startProgram(QStringLiteral("demo"));
        ASSERT_TRUE(waitUntil([&] { return programOutput().contains(kReady); }))
            << programOutput().toStdString();
        if (*noPhase == '0')
            ASSERT_TRUE(waitUntil([&] { return programOutput().contains(kWarnings); }))
                << programOutput().toStdString();
        stopProgram();
        EXPECT_EQ(programOutput().contains(kWarnings), *noPhase == '0') << noPhase;
        EXPECT_TRUE(tarvik::test::readAll(iniPath()).contains(QByteArray("NoPhase=") + noPhase + "\r\n"));
    }
}
