// The transient recorder from the main window: "Transient Recorder" puts the recorder window in
// the main window's place, its mode buttons bring the oscilloscope (or the spectrum analyzer)
// back, and closing it while recording stops the recording and ends the program.

#include "app/gui/RecorderMode.h"
#include "DemoProgram.h"
#include "recorder/gui/RecorderWindow.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

QPushButton* modeButton(QWidget& window, const char* name) {
    auto* b = window.findChild<QPushButton*>(QString::fromLatin1(name));
    EXPECT_TRUE(b) << name;
    return b;
}

} // namespace

TEST(RecorderMode, TheRecorderTakesTheMainWindowsPlaceAndGivesItBack) {
    test::DemoProgram demo;
    Program& program = demo.program;
    MainWindow& main = program.window();
    RecorderWindow& recorder = program.recorderWindow();

    QPushButton* enter = modeButton(main, "recorderButton");
    ASSERT_TRUE(enter->isEnabled());
    main.move(40, 30);
    QTest::mouseClick(enter, Qt::LeftButton);
    EXPECT_TRUE(recorder.isVisible());
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(program.recorder().active());
    EXPECT_EQ(recorder.pos(), main.pos());

    // The demo records its waves.
    QTest::mouseClick(recorder.findChild<QPushButton*>(QStringLiteral("recorderRun")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.recorder().state().sampleIndex > 5; }, 5000));
    QTest::mouseClick(recorder.findChild<QPushButton*>(QStringLiteral("recorderRun")), Qt::LeftButton);
    EXPECT_FALSE(program.recorder().recording());

    QTest::mouseClick(modeButton(recorder, "spectrumButton"), Qt::LeftButton);
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(recorder.isVisible());
    EXPECT_TRUE(program.scope().state().spectrumOn);
    EXPECT_TRUE(modeButton(main, "spectrumButton")->isChecked());
    EXPECT_FALSE(program.recorder().active());

    QTest::mouseClick(enter, Qt::LeftButton);
    QTest::mouseClick(modeButton(recorder, "oscilloscopeButton"), Qt::LeftButton);
    EXPECT_FALSE(program.scope().state().spectrumOn);
    EXPECT_TRUE(modeButton(main, "oscilloscopeButton")->isChecked());

    // Remote command 14 acts on the window in front.
    QTest::mouseClick(enter, Qt::LeftButton);
    program.recorderMode().showFront(false);
    EXPECT_FALSE(recorder.isVisible());
    program.recorderMode().showFront(true);
    EXPECT_TRUE(recorder.isVisible());
    EXPECT_FALSE(main.isVisible());

    // Closing the recorder's window while it records ends the program.
    QSignalSpy closed(&main, &MainWindow::closed);
    QTest::mouseClick(recorder.findChild<QPushButton*>(QStringLiteral("recorderRun")), Qt::LeftButton);
    EXPECT_TRUE(program.recorder().recording());
    recorder.close();
    EXPECT_FALSE(program.recorder().recording());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(recorder.isVisible());
}
