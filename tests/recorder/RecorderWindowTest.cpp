// The recorder window as a user works it: the buttons, sliders, menu items, the mouse on the
// screen and the pager, each checked by its effect.

#include "recorder/gui/RecorderWindow.h"
#include "RecorderRig.h"
#include "files/Help.h"
#include "files/Images.h"
#include "files/gui/PrintPreview.h"
#include "recorder/gui/RecorderPanel.h"
#include "recorder/gui/RecorderScreenWidget.h"
#include "support/Browser.h"
#include "support/TempDir.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

using namespace tarvik;
using tarvik::test::Browser;
using namespace tarvik::recorder;

namespace {

// Each test has a shown window over the rig's recorder, screen and prompts, already entered, with
// reports counting from 300, and a temporary folder for files.
class Window : public ::testing::Test, protected test::RecorderRig {
protected:
    Window() : window(recorder, screen, prompts) {
        enter();
        countReports(300);
        window.show();
    }
    // Finds a widget by its object name; if there is none, it records a failure naming it.
    template <class T> T* child(const char* name) const {
        T* w = window.findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    // Finds the first button with exactly this text, inside the given widget if one is passed,
    // else anywhere in the window; if none is found, it records a failure and returns null.
    QPushButton* button(const QString& text, QWidget* in = nullptr) const {
        for (QPushButton* b : (in ? in : static_cast<const QWidget*>(&window))->findChildren<QPushButton*>())
            if (b->text() == text) return b;
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }
    // Matches an action's text including its mnemonic ampersand, across every action in the
    // window.
    QAction* action(const QString& text) const {
        for (QAction* a : window.findChildren<QAction*>())
            if (a->text() == text) return a;
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }
    // Looks only at the top-level menu bar entries, so a title such as "&Edit" matches the menu
    // itself.
    QAction* menu(const QString& title) const {
        for (QAction* a : window.menuBar()->actions())
            if (a->text() == title) return a;
        ADD_FAILURE() << title.toStdString();
        return nullptr;
    }
    void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    QLabel* status() const { return child<QLabel>("recorderStatus"); }

    RecorderWindow window;
    test::TempDir dir;
};

} // namespace

TEST_F(Window, RunLocksTheWindowUntilItIsReleased) {
    QPushButton* run = child<QPushButton>("recorderRun");
    QPushButton* single = child<QPushButton>("recorderSingle");
    click(run);
    // The recording begins only after the discard period, so recording() is checked once that
    // period has passed.
    clock.advance(RecorderController::kDiscardTickMs);
    EXPECT_TRUE(recorder.recording());
    EXPECT_TRUE(run->isChecked());
    EXPECT_EQ(status()->text(), QStringLiteral("Recording"));
    EXPECT_TRUE(status()->font().bold());
    EXPECT_EQ(status()->palette().color(QPalette::Window), QColor(255, 0, 0));
    // While recording, the time base, the channel switches, the scroll bar and the mode buttons
    // are disabled, as are four whole menus and the file items that open or save.
    for (const char* locked : {"recorderTimeDiv", "recorderCh1On", "recorderCh2On", "recorderScroll",
                               "oscilloscopeButton", "spectrumButton"})
        EXPECT_FALSE(child<QWidget>(locked)->isEnabled()) << locked;
    for (const char* title : {"&Edit", "&View", "&Options", "&Help"})
        EXPECT_FALSE(menu(QString::fromLatin1(title))->isEnabled());
    for (const char* item :
         {"&Open Image...", "Open Da&ta...", "&Save Image...", "Save &Data...", "&AutoSave Data..."})
        EXPECT_FALSE(action(QString::fromLatin1(item))->isEnabled()) << item;
    EXPECT_FALSE(single->isEnabled());
    EXPECT_TRUE(child<QSlider>("recorderCh1Position")->isEnabled()); // positions stay live
    // Twenty ticks and then a stop leave a record length of 19.
    ticks(20);
    click(run);
    EXPECT_FALSE(recorder.recording());
    EXPECT_EQ(status()->text(), QStringLiteral("    Stopped"));
    EXPECT_FALSE(status()->font().bold());
    EXPECT_TRUE(child<QWidget>("recorderTimeDiv")->isEnabled());
    EXPECT_TRUE(single->isEnabled());
    EXPECT_TRUE(action(QStringLiteral("Save &Data..."))->isEnabled());
    EXPECT_EQ(recorder.state().recordLength, 19);

    // Single locks Run in the same way; after 2001 ticks it has ended on its own, unchecking its
    // button and enabling Run again.
    click(single);
    clock.advance(RecorderController::kDiscardTickMs);
    EXPECT_FALSE(run->isEnabled());
    ticks(2001);
    EXPECT_FALSE(single->isChecked()); // a completed Single springs back
    EXPECT_TRUE(run->isEnabled());
}

TEST_F(Window, FrontPanelControlsReachTheRecorder) {
    auto* ch1 = child<QGroupBox>("recorderCh1");
    // Looked up inside CH1's group box: 0.5V is range 3 and sends the V05 key to the front end,
    // and AC adds "~" to the label.
    click(button(QStringLiteral("0.5V"), ch1));
    EXPECT_EQ(recorder.state().channel[0].range, 3);
    EXPECT_EQ(commands.frontEnd.rangeKey[0], range::V05);
    click(button(QStringLiteral("AC"), ch1));
    EXPECT_EQ(recorder.state().channel[0].label, QStringLiteral("0.5V~"));
    // Switching CH2 off turns its colour swatch grey.
    click(child<QPushButton>("recorderCh2On"));
    EXPECT_FALSE(recorder.state().channel[1].on);
    EXPECT_EQ(child<QFrame>("recorderCh2Swatch")->palette().color(QPalette::Window), QColor(128, 128, 128));
    // The position slider and the scope's position follow each other in both directions.
    child<QSlider>("recorderCh1Position")->setValue(12);
    EXPECT_EQ(scope.state().channel[0].position, 12);
    scope.setPosition(0, -7); // and the other way round
    EXPECT_EQ(child<QSlider>("recorderCh1Position")->value(), -7);
    // The time base is set by its division button, and the scroll offset by the scroll bar's
    // value.
    click(button(QStringLiteral("20ms"), child<QGroupBox>("recorderTimeDiv")));
    EXPECT_EQ(recorder.state().timeDivLabel, QStringLiteral("20ms"));
    child<QScrollBar>("recorderScroll")->setValue(300);
    EXPECT_EQ(recorder.state().scrollOffset, 300);
}

TEST_F(Window, ViewItemsAndTheMouseOnTheScreen) {
    start();
    ticks(100);
    recorder.SpeedButtonRunClick(false);
    // The two marker items act as a choice: picking one unchecks the other, and triggering the
    // active one again turns markers off.
    action(QStringLiteral("&Markers  dV && t"))->trigger();
    EXPECT_EQ(screen.markers(), RecorderScreen::Markers::Time);
    action(QStringLiteral("M&arkers  dV && dt"))->trigger();
    EXPECT_EQ(screen.markers(), RecorderScreen::Markers::TimeDifference);
    EXPECT_FALSE(action(QStringLiteral("&Markers  dV && t"))->isChecked());
    RecorderScreenWidget* w = window.screenWidget();
    // A drag on the widget reaches the screen: marker 2, picked up near 620, ends at 300. Against
    // marker 1 at 16, the 284 pixels at 32 per second read 8.875 s, shown as 8.88.
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(kX0 + 620, kY0 + 128));
    QTest::mouseMove(w, QPoint(kX0 + 300, kY0 + 128));
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(kX0 + 300, kY0 + 128));
    EXPECT_EQ(screen.markerPositions().t2, kX0 + 300);
    EXPECT_EQ(screen.timeReadout(), QStringLiteral("dt: 8.88s")); // 284 pixels at 1 s per 32
    action(QStringLiteral("M&arkers  dV && dt"))->trigger();
    EXPECT_EQ(screen.markers(), RecorderScreen::Markers::Off);
    // Bright Grid and Sample Rate each turn their screen setting on.
    action(QStringLiteral("Bright &Grid"))->trigger();
    EXPECT_TRUE(screen.brightGrid());
    action(QStringLiteral("Sample &Rate"))->trigger();
    EXPECT_TRUE(screen.sampleRateShown());
    // A right click emits annotationPlaced and moves the annotation to the clicked point.
    QSignalSpy placed(w, &RecorderScreenWidget::annotationPlaced);
    QTest::mouseClick(w, Qt::RightButton, {}, QPoint(200, 150));
    EXPECT_EQ(placed.count(), 1);
    EXPECT_EQ(recorder.state().annotation.x, 200);
    EXPECT_EQ(recorder.state().annotation.y, 150);
}

TEST_F(Window, DataFilesThroughTheMenusAndThePager) {
    // AutoSave asks for a file and turns autosave on; the 4500 ticks that follow are logged to it,
    // and Save Data writes the screen's record to a second file.
    const QString autoPath = dir.file(QStringLiteral("logged.txt"));
    prompts.answerFile(autoPath);
    action(QStringLiteral("&AutoSave Data..."))->trigger();
    EXPECT_TRUE(recorder.state().autosave);
    start();
    ticks(4500);
    recorder.SpeedButtonRunClick(false);
    const QString saved = dir.file(QStringLiteral("screen.txt"));
    prompts.answerFile(saved);
    action(QStringLiteral("Save &Data..."))->trigger();
    EXPECT_TRUE(QFile::exists(saved));

    prompts.answerFile(autoPath);
    // Opening the logged file puts its name in the title and pages through it 2000 samples at a
    // time. The second Next reaches the last page and disables itself, and Save Data stays off for
    // a file being viewed.
    action(QStringLiteral("Open Da&ta..."))->trigger();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Transient Recorder - logged.txt"));
    QPushButton* next = child<QPushButton>("nextPage");
    QPushButton* previous = child<QPushButton>("previousPage");
    EXPECT_TRUE(next->isEnabled());
    EXPECT_FALSE(previous->isEnabled());
    EXPECT_FALSE(action(QStringLiteral("Save &Data..."))->isEnabled());
    click(next);
    EXPECT_EQ(recorder.state().nextPageFirst, 4000);
    EXPECT_TRUE(previous->isEnabled());
    click(next);
    EXPECT_FALSE(next->isEnabled());
    click(previous);
    EXPECT_EQ(recorder.state().nextPageFirst, 4000);
    EXPECT_TRUE(next->isEnabled());
    // The shown page starts at sample 2000. Counting began at 300 and 32 reports were discarded,
    // so sample 0 was 332; here CH1's byte is 2332 & 0xFF = 28, stored as 255 - 28 = 227.
    EXPECT_EQ(stored(0, 0), 255 - ((332 + 2000) & 0xFF));
    // A recording starts a fresh screen: the pager is off again.
    click(child<QPushButton>("recorderRun"));
    EXPECT_FALSE(next->isEnabled());
    EXPECT_FALSE(previous->isEnabled());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Transient Recorder"));
}

TEST_F(Window, ImagesThroughTheClipboardAndFiles) {
    // Copy puts the whole canvas on the clipboard; Paste draws the clipboard image at the canvas
    // origin.
    action(QStringLiteral("&Copy"))->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(kWidth, kHeight));
    QImage red(30, 30, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    QGuiApplication::clipboard()->setImage(red);
    EXPECT_TRUE(action(QStringLiteral("&Paste"))->isEnabled());
    action(QStringLiteral("&Paste"))->trigger();
    EXPECT_EQ(screen.canvas().pixel(5, 5), qRgb(255, 0, 0) & 0xFFFFFF);

    // The upper-case ".PNG" extension still yields a PNG file, as its first four bytes show. The
    // next timebase change cleans the pasted picture, and Open Image draws it again.
    const QString png = dir.file(QStringLiteral("shot.PNG"));
    prompts.answerFile(png);
    action(QStringLiteral("&Save Image..."))->trigger();
    QFile f(png);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(4), QByteArray("\x89PNG", 4));
    recorder.selectTimebase(recorderTimebaseRow("2s")); // the next step cleans the screen
    EXPECT_NE(screen.canvas().pixel(5, 5), qRgb(255, 0, 0) & 0xFFFFFF);
    prompts.answerFile(png);
    action(QStringLiteral("&Open Image..."))->trigger();
    EXPECT_EQ(screen.canvas().pixel(5, 5), qRgb(255, 0, 0) & 0xFFFFFF);
    EXPECT_EQ(prompts.fileQuestions.back().filter, QStringLiteral("PNG (*.PNG);;Bitmap file (*.bmp)"));
    // Opening a file that does not exist ends in a fileError prompt.
    prompts.answerFile(dir.file(QStringLiteral("missing.png")));
    action(QStringLiteral("&Open Image..."))->trigger();
    EXPECT_TRUE(prompts.calls.back().startsWith(QStringLiteral("fileError: ")));
}

TEST_F(Window, PrintItemsPreviewTheScreenAndRestWhileRecording) {
    // Lists the File menu items in order, with each separator shown as "-".
    QStringList items;
    for (QAction* a : window.fileMenu()->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items, (QStringList{QStringLiteral("&Open Image..."), QStringLiteral("Open Da&ta..."),
                                  QStringLiteral("-"), QStringLiteral("&Save Image..."),
                                  QStringLiteral("&Print..."), QStringLiteral("P&rint Setup..."),
                                  QStringLiteral("Save &Data..."), QStringLiteral("&AutoSave Data..."),
                                  QStringLiteral("-"), QStringLiteral("E&xit")}));
    // The window's preview is built for the recorder; portrait orientation is set before printing.
    PrintPreview* preview = window.printPreview();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->kind(), PrintKind::Recorder);
    preview->printer().setPageOrientation(QPageLayout::Portrait);

    // Print Setup goes through the prompts, and Print shows the preview modally; the preview's
    // image area starts with the canvas's top-left pixel.
    action(QStringLiteral("P&rint Setup..."))->trigger();
    EXPECT_EQ(prompts.calls.back(), QStringLiteral("printSetup"));
    action(QStringLiteral("&Print..."))->trigger();
    EXPECT_EQ(prompts.calls.back(), QStringLiteral("showModal: Print Preview"));
    ASSERT_TRUE(preview->previewPageLayout());
    const ImageRect r = preview->previewPageLayout()->image;
    EXPECT_EQ(preview->previewImage().pixel(r.l, r.t), screen.canvas().image().pixel(0, 0));
    EXPECT_TRUE(preview->previewPageLayout()->list.empty()); // the recorder prints no parameter list
    preview->close();

    // While recording, both print items are disabled, and stopping enables them again.
    start();
    for (const char* item : {"&Print...", "P&rint Setup..."})
        EXPECT_FALSE(action(QString::fromLatin1(item))->isEnabled()) << item;
    recorder.SpeedButtonRunClick(false);
    for (const char* item : {"&Print...", "P&rint Setup..."})
        EXPECT_TRUE(action(QString::fromLatin1(item))->isEnabled()) << item;
}

TEST_F(Window, ModesHelpAboutAndExit) {
    QSignalSpy leave(&window, &RecorderWindow::leaveRequested);
    // Spectrum emits leaveRequested with true and Oscilloscope with false; the analyzer button is
    // hidden in this window.
    click(child<QPushButton>("spectrumButton"));
    click(child<QPushButton>("oscilloscopeButton"));
    ASSERT_EQ(leave.count(), 2);
    EXPECT_TRUE(leave[0][0].toBool());
    EXPECT_FALSE(leave[1][0].toBool());
    EXPECT_FALSE(child<QPushButton>("analyzerButton")->isVisible());

    // The browser records each URL it is asked to open; the help item opens recorder.html in the
    // help folder, and that file must exist.
    Browser browser;
    action(QStringLiteral("Transient Recorder Help"))->trigger();
    ASSERT_EQ(browser.opened.size(), 1) << prompts.calls.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(browser.opened[0].toLocalFile(), helpFolder() + QStringLiteral("/recorder.html"));
    EXPECT_TRUE(QFile::exists(browser.opened[0].toLocalFile()));
    QSignalSpy about(&window, &RecorderWindow::aboutRequested);
    action(QStringLiteral("&About..."))->trigger();
    EXPECT_EQ(about.count(), 1);

    QSignalSpy closing(&window, &RecorderWindow::programCloseRequested);
    // Exit during a recording requests the program to close, stops the recording and hides the
    // window.
    start();
    action(QStringLiteral("E&xit"))->trigger();
    EXPECT_EQ(closing.count(), 1);
    EXPECT_FALSE(recorder.recording()); // closing stopped the recording
    EXPECT_FALSE(window.isVisible());
}
