// The windows that serve the whole program, worked as a user works them: the "Color" dialog
// from the main window and from the recorder, the skin menu, the recorder's "Add Text", the
// Help menu's web items and "About", and the "Warnings" window's check box.

#include "DemoProgram.h"
#include "app/WebAddresses.h"
#include "app/gui/Dialogs.h"
#include "display/gui/ScreenWidget.h"
#include "files/IniFile.h"
#include "recorder/gui/RecorderScreenWidget.h"
#include "recorder/gui/RecorderWindow.h"
#include "support/Browser.h"
#include "support/Contrast.h"
#include "support/TempDir.h"
#include "ui/gui/AddTextWindow.h"
#include "ui/gui/BigScreenWindow.h"
#include "ui/gui/ScreenColorsDialog.h"
#include "ui/gui/Skins.h"
#include "ui/gui/WarningsDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::recorder;

namespace {

// Searches every descendant of type T under in for an exact text match, so a mnemonic ampersand is
// part of the text; returns the first match, or records a non-fatal failure naming the text and
// returns null, so the test goes on to report further checks.
template <class T = QPushButton> T* byText(QWidget* in, const QString& text) {
    for (T* w : in->findChildren<T*>())
        if (w->text() == text) return w;
    ADD_FAILURE() << text.toStdString();
    return nullptr;
}

// A check box is clicked on its box.
void tick(QCheckBox* box) {
    // The click lands 6 pixels from the left edge at half the height, on the indicator rather than
    // the label; a box 20 pixels high is clicked at (6, 10).
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// Converts the caption from Latin-1 and left-clicks the first QPushButton under in whose text
// equals it.
void click(QWidget* in, const char* caption) {
    QTest::mouseClick(byText(in, QString::fromLatin1(caption)), Qt::LeftButton);
}

// Matches any QAction owned anywhere under window by its exact text, which is why the recorder's
// item is asked for as "&Colors..." with its ampersand.
QAction* item(QWidget& window, const char* caption) {
    for (QAction* a : window.findChildren<QAction*>())
        if (a->text() == QLatin1String(caption)) return a;
    ADD_FAILURE() << caption;
    return nullptr;
}

// "Colors..." (or the recorder's "&Colors..."), then a button of the dialog. Without a screen
// the dialog is not shown by itself; the test shows it and clicks as the user would.
void chooseColors(Program& program, QWidget& window, const char* menuItem, const char* button) {
    item(window, menuItem)->trigger();
    // The dialog is looked up under the main window even when the item was triggered from the
    // recorder window, since one dialog serves both; the recorder test checks that only one
    // exists.
    auto* dialog = program.window().findChild<ScreenColorsDialog*>();
    ASSERT_TRUE(dialog);
    dialog->show();
    click(dialog, button);
    // Clicking any preset button is expected to close the dialog again.
    EXPECT_FALSE(dialog->isVisible());
}

QString iniValue(const QString& path, const char* section, const char* key) {
    IniFile ini(path);
    EXPECT_TRUE(ini.load());
    return ini.readString(QString::fromLatin1(section), QString::fromLatin1(key), QStringLiteral("<none>"));
}

// The run button toggles recording; waiting for more than 5 samples, for up to 5000 ms, makes sure
// something was recorded before the second click stops it. A failed ASSERT here returns from this
// helper only, not from the calling test.
void recordAndStop(Program& program) {
    RecorderWindow& recorder = program.recorderWindow();
    auto* run = recorder.findChild<QPushButton*>(QStringLiteral("recorderRun"));
    QTest::mouseClick(run, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.recorder().state().sampleIndex > 5; }, 5000));
    QTest::mouseClick(run, Qt::LeftButton);
    ASSERT_FALSE(program.recorder().recording());
}

} // namespace

// The program lives in the inner block so that its destruction writes the configuration file
// before the checks after the block read it and start a second program from it.
TEST(Colors, BlackScreenReachesEveryScreenReleasesPersistAndSurvivesARestart) {
    test::TempDir dir;
    const QString ini = dir.file(QStringLiteral("Tarvik.ini"));
    {
        test::DemoProgram demo(ini);
        Program& program = demo.program;
        QSignalSpy frames(&program.scope(), &ScopeController::frameDisplayed);
        QTest::mouseClick(program.window().findChild<QPushButton*>(QStringLiteral("singleButton")),
                          Qt::LeftButton);
        // One displayed frame is needed so that channel 1 has a trace whose colour can be checked
        // on both screens.
        ASSERT_TRUE(QTest::qWaitFor([&] { return frames.count() == 1; }, 5000));
        QTest::mouseClick(program.window().findChild<QPushButton*>(QStringLiteral("bigScreenButton")),
                          Qt::LeftButton);
        ASSERT_TRUE(program.bigScreenWindow().isOpen());
        QTest::mouseClick(program.window().findChild<QPushButton*>(QStringLiteral("persistButton")),
                          Qt::LeftButton);
        // Persist is switched on so that the check after choosing colours shows that a colour
        // change releases it.
        ASSERT_TRUE(program.scope().state().persistDown);

        chooseColors(program, program.window(), "Colors...", "Black Screen");
        const ColorTable black = ColorTable::blackScreen();
        EXPECT_FALSE(program.scope().state().persistDown);
        // The mask drops the alpha byte of a QRgb, so only red, green and blue are compared.
        auto colour = [&](ColorTable::Slot slot) { return black.rgb(slot) & 0xFFFFFF; };
        for (ScopeScreen* screen : {&program.screen(), &program.bigScreen()}) {
            const XorCanvas& c = screen->canvas();
            EXPECT_EQ(c.pixel(0, 0) & 0xFFFFFF, colour(ColorTable::Background));
            const ScreenGeometry& g = screen->geometry();
            // The test expects a dark grid pixel 50 pixels right of and 3 pixels below the
            // top-left corner of the screen's geometry.
            EXPECT_EQ(c.pixel(g.left + 50, g.top + 3) & 0xFFFFFF, colour(ColorTable::Dark_Grid));
            ASSERT_TRUE(screen->traceDrawn(0));
            // Most of the trace shows its colour (where it crosses a grid line it does not).
            const std::vector<QPoint> trace = screen->tracePoints(0);
            int shown = 0;
            for (const QPoint& p : trace)
                shown += (c.pixel(p.x(), p.y()) & 0xFFFFFF) == colour(ColorTable::Ch1);
            // At least three quarters of the trace points must show the Ch1 colour; with 400
            // points, more than 300 must match.
            EXPECT_GT(shown, int(trace.size()) * 3 / 4);
            // Every inverting figure drawn twice gives the picture back.
            const QImage before = c.image().copy();
            // After poisto no trace point may still show the Ch1 colour, and after piirrot the
            // whole image must equal the saved one pixel for pixel.
            screen->poisto();
            for (const QPoint& q : trace)
                ASSERT_NE(c.pixel(q.x(), q.y()) & 0xFFFFFF, colour(ColorTable::Ch1));
            screen->piirrot();
            EXPECT_EQ(c.image(), before);
        }
        const XorCanvas& rec = program.recorderScreen().canvas();
        EXPECT_EQ(rec.pixel(0, 0) & 0xFFFFFF, colour(ColorTable::Background));
        // The recorder screen is checked against its own origin constants kX0 and kY0 rather than
        // a ScreenGeometry.
        EXPECT_EQ(rec.pixel(kX0 + 5, kY0 + 32) & 0xFFFFFF, colour(ColorTable::Dark_Grid));
        // The recorder's channel 1 swatch shows the preset's Ch1 colour; QColor built from a QRgb
        // is opaque, so no mask is needed here.
        EXPECT_EQ(program.recorderWindow()
                      .findChild<QFrame*>(QStringLiteral("recorderCh1Swatch"))
                      ->palette()
                      .color(QPalette::Window),
                  QColor(black.rgb(ColorTable::Ch1)));
    }
    // The preset is stored as the DefaultColors flag beside the colour values; Time_Marker is
    // written as the decimal number, 16776960 for 0xFFFF00.
    EXPECT_EQ(iniValue(ini, "Colors", "DefaultColors"), QStringLiteral("1"));
    EXPECT_EQ(iniValue(ini, "Colors", "Time_Marker"), QString::number(0xFFFF00));
    test::DemoProgram again(ini);
    // A restart from the same file must give back both the whole table and the preset it came
    // from.
    EXPECT_EQ(again.program.colors().table(), ColorTable::blackScreen());
    EXPECT_EQ(again.program.colors().preset(), ColorPreset::BlackScreen);
    // A background of 0 after masking is black on both the oscilloscope and the recorder canvases.
    EXPECT_EQ(again.program.screen().canvas().pixel(0, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(again.program.recorderScreen().canvas().pixel(0, 0) & 0xFFFFFF, 0u);
}

TEST(Colors, TheColorsSectionIsWrittenBackAsItWasRead) {
    // These integers hold red in the low byte: the check below expects Ch1=255 to read as
    // qRgb(255, 0, 0) and Ch1=220 as qRgb(220, 0, 0).
    const QByteArray black = "Background=0\r\nCh1=255\r\nCh2=65280\r\nMath1=16777215\r\nMath2=16711935\r\n"
                             "Dark_Grid=8388608\r\nBright_Grid=16711680\r\nTime_Marker=16776960\r\n";
    const QByteArray own = "Background=0\r\nCh1=220\r\nCh2=65280\r\nMath1=16777215\r\nMath2=16711935\r\n"
                           "Dark_Grid=8388608\r\nBright_Grid=16711680\r\nTime_Marker=16776960\r\n";
    struct Case {
        QByteArray section;
        ColorPreset preset;
        QByteArray written; // the flag of a preset that is not there reads as none
    };
    // Three cases: the black preset flagged and matching, own colours without the flag, and the
    // flag set over colours that are not the preset, which loads as none and is written back as
    // DefaultColors=0.
    const Case cases[] = {
        {"DefaultColors=1\r\n" + black, ColorPreset::BlackScreen, "DefaultColors=1\r\n" + black},
        {"DefaultColors=0\r\n" + own, ColorPreset::None, "DefaultColors=0\r\n" + own},
        {"DefaultColors=1\r\n" + own, ColorPreset::None, "DefaultColors=0\r\n" + own},
    };
    for (const Case& c : cases) {
        // Each case gets its own directory, so no case reads a file left by another.
        test::TempDir dir;
        const QString ini = dir.file(QStringLiteral("Tarvik.ini"));
        {
            QFile f(ini);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // The file is closed at the end of this block, before the program opens it.
            f.write("[Colors]\r\n" + c.section);
        }
        {
            test::DemoProgram demo(ini);
            EXPECT_EQ(demo.program.colors().preset(), c.preset) << c.section.toStdString();
            EXPECT_EQ(demo.program.screen().colors().rgb(ColorTable::Ch1),
                      qRgb(c.section.contains("Ch1=220") ? 220 : 255, 0, 0));
        }
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        // The section must come first, hold exactly the expected keys in their order, and be
        // followed directly by the next section's header, so nothing is added, dropped or moved.
        EXPECT_TRUE(text.startsWith("[Colors]\r\n" + c.written + "[")) << text.toStdString(); // in its place
    }
}

TEST(Colors, TheRecordersColorsItemOpensTheSameDialogForEveryScreen) {
    test::DemoProgram demo;
    Program& program = demo.program;
    // Black is chosen from the main window first, so that the bright background seen afterwards
    // can only come from the recorder's item.
    chooseColors(program, program.window(), "Colors...", "Black Screen");
    QTest::mouseClick(program.window().findChild<QPushButton*>(QStringLiteral("recorderButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(program.recorder().active());
    chooseColors(program, program.recorderWindow(), "&Colors...", "Bright Screen");
    const QRgb bright = ColorTable::brightScreen().rgb(ColorTable::Background) & 0xFFFFFF;
    EXPECT_EQ(program.recorderScreen().canvas().pixel(0, 0) & 0xFFFFFF, bright);
    // The choice made in the recorder reaches the main screen too.
    EXPECT_EQ(program.screen().canvas().pixel(0, 0) & 0xFFFFFF, bright);
    // Opening the dialog from both windows must not create a second dialog.
    EXPECT_EQ(program.window().findChildren<ScreenColorsDialog*>().size(), 1);
}

TEST(RecorderAddText, ARightClickPlacesTheTextAndADataFileBringsItBack) {
    test::DemoProgram demo;
    Program& program = demo.program;
    RecorderWindow& recorder = program.recorderWindow();
    QTest::mouseClick(program.window().findChild<QPushButton*>(QStringLiteral("recorderButton")),
                      Qt::LeftButton);
    recordAndStop(program);
    auto* window = recorder.findChild<AddTextWindow*>(QStringLiteral("recorderAddText"));
    ASSERT_TRUE(window);
    // The recorder's "Add Text" window exists from the start but stays hidden and empty until the
    // screen is right-clicked.
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->memo()->toPlainText().isEmpty());
    // This variant of the window has no "Get Waveform Parameters" button.
    for (QPushButton* b : window->findChildren<QPushButton*>())
        EXPECT_NE(b->text(), QStringLiteral("Get Waveform Parameters"));
    QLabel* hint =
        byText<QLabel>(window, QStringLiteral("Right click the screen to change the text position"));
    QPushButton* remove = byText(window, QStringLiteral("Remove"));

    // A right click on the recorder screen opens the window and hides the hint, which shows only
    // while a text is on the screen.
    QTest::mouseClick(recorder.screenWidget(), Qt::RightButton, {}, QPoint(120, 60));
    ASSERT_TRUE(window->isVisible());
    EXPECT_FALSE(hint->isVisible());
    QTest::keyClicks(window->memo(), QStringLiteral("Probe A"));
    QTest::keyClick(window->memo(), Qt::Key_Return);
    QTest::keyClicks(window->memo(), QStringLiteral("Probe B"));
    // The hidden Edit menu's keys: Select All, Copy, and Paste only while the clipboard holds text.
    QTest::keyClick(window->memo(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window->memo(), Qt::Key_C, Qt::ControlModifier);
    // Select All followed by Copy puts both lines on the clipboard, joined by a single newline.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Probe A\nProbe B"));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // With only an image on the clipboard, Ctrl+V must leave the text unchanged.
    QGuiApplication::clipboard()->setImage(picture);
    QTest::keyClick(window->memo(), Qt::Key_V, Qt::ControlModifier); // a picture is not pasted
    EXPECT_EQ(window->memo()->toPlainText(), QStringLiteral("Probe A\nProbe B"));
    QGuiApplication::clipboard()->setText(QStringLiteral("Probe A\nProbe B"));
    // Pasting the same text over the whole selection leaves the memo as it was, which shows the
    // paste worked.
    QTest::keyClick(window->memo(), Qt::Key_V, Qt::ControlModifier); // over the selection
    EXPECT_EQ(window->memo()->toPlainText(), QStringLiteral("Probe A\nProbe B"));
    // Moving the place keeps what is typed and not yet on the screen.
    QTest::mouseClick(recorder.screenWidget(), Qt::RightButton, {}, QPoint(100, 50));
    EXPECT_EQ(window->memo()->toPlainText(), QStringLiteral("Probe A\nProbe B"));
    tick(byText<QCheckBox>(window, QStringLiteral("Transparent text")));
    test::TempDir dir;
    // This file is saved before any text is added, for the later check that loading a file without
    // a text removes one.
    const QString plain = dir.file(QStringLiteral("plain.txt")); // saved without a text
    ASSERT_TRUE(program.recorder().saveData(plain));
    click(window, "Add Text on Screen");
    const RecorderAnnotation& a = program.recorder().state().annotation;
    EXPECT_TRUE(a.shown);
    EXPECT_EQ(a.lines, (QStringList{QStringLiteral("Probe A"), QStringLiteral("Probe B")}));
    // The text goes to the last right-click position, (100, 50), not the first one at (120, 60).
    EXPECT_EQ(QPoint(a.x, a.y), QPoint(100, 50));
    EXPECT_TRUE(hint->isVisible());
    EXPECT_TRUE(remove->isEnabled());
    const QRgb ink = program.recorderScreen().colors().rgb(ColorTable::Time_Marker) & 0xFFFFFF;
    // Counts pixels in the Time_Marker colour in a box 60 wide and 13 high starting at x = 100;
    // the first line is sought at y = 50 and the second at y = 63, one line height below it.
    auto inkIn = [&](int y0) {
        int n = 0;
        for (int y = y0; y < y0 + 13; ++y)
            for (int x = 100; x < 160; ++x)
                n += (program.recorderScreen().canvas().pixel(x, y) & 0xFFFFFF) == ink;
        return n;
    };
    // More than 20 of the 780 pixels in each box must carry the ink.
    EXPECT_GT(inkIn(50), 20);
    EXPECT_GT(inkIn(63), 20);

    const QString path = dir.file(QStringLiteral("probe.txt"));
    ASSERT_TRUE(program.recorder().saveData(path));
    click(window, "Remove");
    // a is a reference into the recorder's state, so it reflects Remove without being read again.
    EXPECT_FALSE(a.shown);
    EXPECT_FALSE(hint->isVisible());
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_EQ(inkIn(50), 0);
    // The memo is cleared and the check box unticked, so loading the file must bring both back
    // from the file.
    window->memo()->clear();
    tick(byText<QCheckBox>(window, QStringLiteral("Transparent text")));

    program.recorder().openDataFile(path);
    // Loading is asynchronous; the wait ends once the loaded path equals the file opened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.recorder().state().loadedPath == path; }, 5000));
    EXPECT_TRUE(a.shown);
    EXPECT_EQ(QPoint(a.x, a.y), QPoint(100, 50));
    EXPECT_TRUE(a.transparent);
    EXPECT_TRUE(window->memo()->toPlainText().startsWith(QStringLiteral("Probe A\nProbe B")));
    EXPECT_TRUE(byText<QCheckBox>(window, QStringLiteral("Transparent text"))->isChecked());
    // isVisibleTo is used because the window itself is hidden by then, as the check below shows;
    // only the hint's own state is compared.
    EXPECT_TRUE(hint->isVisibleTo(window));
    EXPECT_TRUE(remove->isEnabled());
    EXPECT_GT(inkIn(50), 20);
    EXPECT_FALSE(window->isVisible()); // a file is shown as a recording starts: the window hides

    // A file without a text takes the shown one away.
    program.recorder().openDataFile(plain);
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.recorder().state().loadedPath == plain; }, 5000));
    EXPECT_FALSE(a.shown);
    EXPECT_FALSE(hint->isVisibleTo(window));
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_EQ(inkIn(50), 0);

    // A recording hides the window, and so does leaving the recorder.
    QTest::mouseClick(recorder.screenWidget(), Qt::RightButton, {}, QPoint(100, 50));
    // A right click with no recording running opens the window again.
    EXPECT_TRUE(window->isVisible());
    QTest::mouseClick(recorder.findChild<QPushButton*>(QStringLiteral("recorderRun")), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    QTest::mouseClick(recorder.screenWidget(), Qt::RightButton, {}, QPoint(300, 200)); // not while recording
    EXPECT_FALSE(window->isVisible());
    // After recording stops, a right click opens the window once more.
    QTest::mouseClick(recorder.findChild<QPushButton*>(QStringLiteral("recorderRun")), Qt::LeftButton);
    QTest::mouseClick(recorder.screenWidget(), Qt::RightButton, {}, QPoint(300, 200));
    EXPECT_TRUE(window->isVisible());
    // Switching back to the oscilloscope hides the recorder's text window.
    QTest::mouseClick(recorder.findChild<QPushButton*>(QStringLiteral("oscilloscopeButton")), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
}

TEST(Skin, TheStoredSkinIsCheckedAppliedAndWrittenBack) {
    Skins().apply(kNoSkin); // whatever an earlier program in this process left
    // The starting look is taken after the reset above, so that "No Skin" is compared with the
    // program's unskinned style and palette.
    const QPalette startPalette = QApplication::palette();
    const QString startStyle = QApplication::style()->name();
    test::TempDir dir;
    const QString ini = dir.file(QStringLiteral("Tarvik.ini"));
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The stored number 5 must check the "5: Gray white" item and apply skinPalette(5) at
        // start-up.
        f.write("[Menu]\r\nSkin=5\r\n");
    }
    {
        test::DemoProgram demo(ini);
        EXPECT_TRUE(item(demo.program.window(), "5: Gray white")->isChecked());
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), skinPalette(5).color(QPalette::Window));
        item(demo.program.window(), "No Skin")->trigger();
        EXPECT_EQ(QApplication::style()->name(), startStyle);
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), startPalette.color(QPalette::Window));
        EXPECT_FALSE(item(demo.program.window(), "5: Gray white")->isChecked());
    }
    // "No Skin" is stored as 8.
    EXPECT_EQ(iniValue(ini, "Menu", "Skin"), QStringLiteral("8"));
    {
        test::DemoProgram demo(ini); // "No Skin": the look the program started with
        EXPECT_TRUE(item(demo.program.window(), "No Skin")->isChecked());
        EXPECT_EQ(QApplication::style()->name(), startStyle);
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), startPalette.color(QPalette::Window));
        item(demo.program.window(), "2: Dark brown")->trigger();
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), skinPalette(2).color(QPalette::Window));
        // The channel titles keep their colours, lightened enough to read on the dark skin.
        QCoreApplication::processEvents();
        for (const char* title : {"CH1", "CH2"}) {
            QGroupBox* box = nullptr;
            for (QGroupBox* b : demo.program.window().findChildren<QGroupBox*>())
                if (b->title() == QLatin1String(title)) box = b;
            ASSERT_TRUE(box) << title;
            const QString sheet = box->styleSheet();
            // Takes the first '#' and the six hex digits after it as a #RRGGBB colour.
            const QColor colour(sheet.mid(sheet.indexOf(QLatin1Char('#')), 7));
            ASSERT_TRUE(colour.isValid()) << sheet.toStdString();
            // The title colour must contrast with the box's window colour by a ratio of at least
            // 4.5.
            EXPECT_GE(test::contrast(colour, box->palette().color(QPalette::Window)), 4.5) << title;
        }
    }
    EXPECT_EQ(iniValue(ini, "Menu", "Skin"), QStringLiteral("2"));
    // The skin is reset again so that later tests in the same process start from the plain look.
    Skins().apply(kNoSkin);
}

TEST(Warnings, TheCheckBoxStartsFromNoPhaseAndIsWrittenAtClose) {
    test::TempDir dir;
    const QString ini = dir.file(QStringLiteral("Tarvik.ini"));
    {
        test::DemoProgram demo(ini);
        auto* warnings = demo.program.window().findChild<WarningsDialog*>();
        ASSERT_TRUE(warnings);
        EXPECT_EQ(warnings->windowTitle(), QStringLiteral("Warnings"));
        // The "Warnings" window must stay on top of the other windows.
        EXPECT_TRUE(warnings->windowFlags() & Qt::WindowStaysOnTopHint);
        auto* box = byText<QCheckBox>(warnings, QStringLiteral("Don`t show this warning at startup."));
        // With a new configuration file the box starts unticked.
        EXPECT_FALSE(box->isChecked());
        warnings->show();
        tick(box);
        click(warnings, "OK");
        EXPECT_FALSE(warnings->isVisible());
    }
    // Ticking the box and closing the program writes NoPhase=1 to the Hardware section.
    EXPECT_EQ(iniValue(ini, "Hardware", "NoPhase"), QStringLiteral("1"));
    test::DemoProgram again(ini);
    // A restart reads the stored value back into the check box.
    EXPECT_TRUE(byText<QCheckBox>(again.program.window().findChild<WarningsDialog*>(),
                                  QStringLiteral("Don`t show this warning at startup."))
                    ->isChecked());
}

TEST(HelpMenu, TheWebItemsOpenTheProjectsPagesAndAboutShowsTheLink) {
    test::Browser browser;
    // QDesktopServices sends every https link to the browser object's "open" method, so that it
    // records the URL instead of launching a browser.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    test::DemoProgram demo;
    item(demo.program.window(), web::kHomePageCaption)->trigger();
    item(demo.program.window(), web::kIssueTrackerCaption)->trigger();
    // The handler is removed before the assertions, so a failed ASSERT cannot leave it installed
    // for later tests.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(browser.opened.size(), 2);
    EXPECT_EQ(browser.opened[0], QUrl(QString::fromLatin1(web::kHomePage)));
    EXPECT_EQ(browser.opened[1], QUrl(QString::fromLatin1(web::kIssueTracker)));

    item(demo.program.window(), "About...")->trigger(); // without a screen: said, not shown
    auto* about = demo.program.window().findChild<AboutDialog*>();
    ASSERT_TRUE(about);
    EXPECT_FALSE(about->isVisible());
    // The About dialog is built even though it is not shown, so its labels can be read: the link
    // label carries the home page address and the version label starts with "Firmware version".
    EXPECT_TRUE(about->findChild<QLabel*>(QStringLiteral("homePageLink"))->text().contains(web::kHomePage));
    EXPECT_TRUE(
        about->findChild<QLabel*>(QStringLiteral("firmwareVersion"))->text().startsWith("Firmware version"));
}

TEST(AddTextWindows, OpeningTheCircuitAnalyzerPutsTheOscilloscopesAway) {
    test::DemoProgram demo;
    MainWindow& main = demo.program.window();
    // A right click on the main screen opens the oscilloscope's own "Add Text" window.
    QTest::mouseClick(main.screenWidget(), Qt::RightButton, {}, QPoint(60, 60));
    AddTextWindow* scopeText = nullptr;
    // There can be more than one AddTextWindow under the main window, so the one made visible by
    // the right click is picked.
    for (AddTextWindow* w : main.findChildren<AddTextWindow*>())
        if (w->isVisible()) scopeText = w;
    ASSERT_TRUE(scopeText);
    main.findChild<QPushButton*>(QStringLiteral("analyzerButton"))->click(); // its hidden entry
    EXPECT_FALSE(scopeText->isVisible());
}
