// The "Bode Plotter" window as the user works it: the buttons, radio buttons and check boxes,
// every menu item, the dialogs, the mouse on the plot, the files and the clipboard, and the
// sweep's lifecycle (Pause holds, Stop and closing end it at once).

#include "AnalyzerRig.h"
#include "analyzer/Levels.h"
#include "analyzer/gui/AnalyzerDialogs.h"
#include "analyzer/gui/CircuitAnalyzerWindow.h"
#include "support/Browser.h"
#include "support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// A click where the user clicks: on the box of a check box or radio button (whose widget may be
// wider than its caption), in the middle of a push button.
void clickButton(QAbstractButton* button) {
    // qobject_cast gives nullptr for any other button type, so push buttons and every other button
    // take the centre of their rectangle.
    const bool box = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
    // For a box, the click goes 8 pixels in from the left edge at half the height; a button 24
    // pixels high is clicked at (8, 12). This assumes the indicator sits at the left edge.
    QTest::mouseClick(button, Qt::LeftButton, {},
                      box ? QPoint(8, button->height() / 2) : button->rect().center());
}

// Extends the analyzer rig with a shown Bode Plotter window built on the rig's analyzer, scope and
// prompts. Its helpers look up widgets, actions and dialogs by object name or title. On a miss
// they record a non-fatal test failure and return nullptr, so the test goes on and the failure
// message names what was not found.
struct WindowRig : AnalyzerRig {
    // `scripted`: the sweep reads the scripted meter instead of the records.
    explicit WindowRig(bool scripted = true) : AnalyzerRig(scripted), window(analyzer, scope, prompts) {
        // Showing the window matters because isVisible on a child is false while its parent is
        // hidden. The visibility checks in the tests and the filter in shownDialog rely on it.
        window.show();
    }

    // findChild searches all descendants. It needs both the object name and the type to match, so
    // a widget of the wrong type also yields nullptr here.
    template <class T = QAbstractButton> T* control(const char* name) {
        auto* w = window.findChild<T*>(QString::fromLatin1(name));
        // A non-fatal EXPECT is used because this function returns a value. The control's name is
        // streamed into the failure message.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The same lookup for menu and toolbar actions, which are QAction children of the window
    // rather than buttons.
    QAction* item(const char* name) {
        auto* a = window.findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    // This goes through a real mouse click rather than setChecked or click(), so the widget's own
    // toggling and signal path run.
    void click(const char* name) { clickButton(control(name)); }
    // The dialog with this title that is showing now.
    template <class T = QDialog> T* shownDialog(const QString& title) {
        // Only a dialog that is visible now and has this exact title is taken. A dialog of the
        // same title that was opened earlier and is hidden is skipped, so reopening the step or
        // wait list finds the current one.
        for (T* d : window.findChildren<T*>())
            if (d->isVisible() && d->windowTitle() == title) return d;
        // A non-fatal failure; callers that need the dialog follow with ASSERT_NE on the nullptr
        // result.
        ADD_FAILURE() << "no dialog " << title.toStdString();
        return nullptr;
    }
    static void pressOk(QDialog* dialog) {
        // Removing '&' strips a mnemonic marker, so "&OK" and "OK" both match. Returning the void
        // mouseClick call ends the search at the first match.
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text().remove('&') == QLatin1String("OK")) return QTest::mouseClick(b, Qt::LeftButton);
        // This is reached only when no push button reads OK.
        ADD_FAILURE() << "no OK in " << dialog->windowTitle().toStdString();
    }
    static void pressCancel(QDialog* dialog) {
        // This clicks the button box's Cancel button directly rather than with a mouse event. It
        // requires the dialog to hold a QDialogButtonBox that has a Cancel button.
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    }
    // This matches a part of any recorded prompt call, unlike prompts.calls.contains, which needs
    // a whole entry to be equal.
    bool callsContain(const QString& part) const {
        return std::any_of(prompts.calls.begin(), prompts.calls.end(),
                           [&](const QString& c) { return c.contains(part); });
    }

    // This is declared in the derived class, so it is constructed after, and destroyed before, the
    // rig objects it refers to.
    CircuitAnalyzerWindow window;
};

// An unopenable or missing file gives an empty array. A comparison with expected non-empty
// contents then fails instead of throwing.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(AnalyzerWindow, StartSweepsPauseHoldsAndStopEndsAtOnce) {
    WindowRig rig;
    AnalyzerController& a = rig.analyzer;
    rig.click("startButton");
    ASSERT_TRUE(a.running());
    EXPECT_TRUE(rig.control("startButton")->isChecked());
    // While a sweep runs, the frequency buttons and opening data are disabled. Both come back
    // after Stop.
    EXPECT_FALSE(rig.control("stop0")->isEnabled()) << "the settings wait for the end of the sweep";
    EXPECT_FALSE(rig.item("openDataAction")->isEnabled());
    // This waits until the header plus at least two measured lines are listed, polling the
    // condition as the rig's clock advances.
    ASSERT_TRUE(rig.clock.advanceUntil([&] { return a.results().size() >= 3; }, 600'000, 10));

    rig.click("pauseButton");
    EXPECT_TRUE(a.sweep().paused());
    rig.clock.advance(2000); // the point under way is finished, then the sweep holds
    // This snapshot is taken after the point under way has been allowed to finish. Any growth
    // after it would mean the pause did not hold.
    const qsizetype held = a.results().size();
    rig.clock.advance(20'000);
    EXPECT_EQ(a.results().size(), held);
    rig.click("pauseButton");
    // Releasing Pause must let the sweep add lines again.
    ASSERT_TRUE(rig.clock.advanceUntil([&] { return a.results().size() > held; }, 600'000, 10));

    rig.click("stopButton");
    EXPECT_FALSE(a.running()) << "Stop ends the sweep without waiting";
    // Stop also releases the Pause button.
    EXPECT_FALSE(rig.control("pauseButton")->isChecked());
    EXPECT_TRUE(rig.control("stop0")->isEnabled());
    EXPECT_TRUE(rig.item("openDataAction")->isEnabled());
    const QStringList kept = a.results();
    rig.clock.advance(20'000);
    EXPECT_EQ(a.results(), kept) << "the results stay and nothing more is measured";
    EXPECT_EQ(kept.first(), headerLine(false));
}

TEST(AnalyzerWindow, ClosingTheWindowOrExitStopsTheSweep) {
    // Each way of closing gets a fresh rig and window, so the second case does not start from a
    // closed window.
    for (const char* how : {"close", "exitAction"}) {
        WindowRig rig;
        rig.click("startButton");
        ASSERT_TRUE(rig.analyzer.running());
        rig.clock.advance(1000); // in the settle or a capture
        // "close" goes through the window's close(); any other entry is the name of a menu action
        // that is triggered.
        if (QLatin1String(how) == QLatin1String("close"))
            rig.window.close();
        else
            rig.item(how)->trigger();
        EXPECT_FALSE(rig.analyzer.running()) << how;
        EXPECT_FALSE(rig.window.isVisible()) << how;
    }
}

TEST(AnalyzerWindow, TheRadioButtonsAndCheckBoxesSetTheSweep) {
    WindowRig rig;
    const SweepSettings& s = rig.analyzer.settings();
    // The results are read through a const reference to the live settings, so each check sees the
    // state after the click.
    rig.click("stop3"); // "1MHz"
    EXPECT_EQ(s.stopButton, 3);
    // With a 1 MHz stop, the first start button shows 100 Hz.
    EXPECT_EQ(rig.control("start0")->text(), "100Hz") << "the start buttons read the start frequencies";
    rig.click("start2");
    EXPECT_EQ(s.span, 100);
    // With a 1 kHz stop, start0 is hidden and the captions shift, so start3 now reads 100 Hz.
    rig.click("stop0"); // "1kHz": the first start button is hidden
    EXPECT_FALSE(rig.control("start0")->isVisible());
    EXPECT_EQ(rig.control("start3")->text(), "100Hz");

    rig.click("octaveSteps");
    EXPECT_TRUE(s.octaveSteps);
    EXPECT_FALSE(s.logSteps);
    // Checking octave steps clears log steps in both the settings and the check box.
    EXPECT_FALSE(rig.control("logSteps")->isChecked()) << "log and octave steps exclude each other";
    rig.click("logScale");
    // The click leaves logScale false.
    EXPECT_FALSE(s.logScale);
    // DC start is only enabled on the linear scale. It is asserted before the click so a disabled
    // box does not fail silently.
    ASSERT_TRUE(rig.control("startFromDc")->isEnabled()) << "a DC point needs the linear scale";
    rig.click("startFromDc");
    EXPECT_TRUE(s.startFromDc);

    rig.click("vertical2");
    EXPECT_EQ(s.vertical, VerticalScale::Db5);
    // The image is copied now, so the comparison after the range change sees whether the labels
    // were redrawn.
    const QImage before = rig.analyzer.plot().image();
    rig.click("range4"); // "30mV"
    EXPECT_EQ(rig.scope.state().channel[0].range, 4) << "V Range is channel 1's volts/div";
    EXPECT_NE(rig.analyzer.plot().image(), before) << "the labels follow the range";
    // The opposite direction: a range chosen on the oscilloscope side checks the matching radio
    // button here.
    rig.scope.selectRange(0, 1);
    EXPECT_TRUE(rig.control("range1")->isChecked()) << "a range set on the oscilloscope shows here";
}

TEST(AnalyzerWindow, TheStepAndWaitListsTakeTheChosenEntryOnOkOnly) {
    WindowRig rig;
    rig.item("stepAction")->trigger();
    ChoiceDialog* step = rig.shownDialog<ChoiceDialog>("Frequency Step");
    ASSERT_NE(step, nullptr);
    // The list must hold every step choice; row 3 is "10%", the one chosen below.
    ASSERT_EQ(step->list()->count(), kStepChoices);
    EXPECT_EQ(step->list()->item(3)->text(), "10%");
    step->list()->setCurrentRow(3);
    WindowRig::pressOk(step);
    EXPECT_EQ(rig.analyzer.settings().stepIndex, 3);

    // With octave steps on, the same dialog lists octave fractions instead. Row 1 is "1/6 octave",
    // and choosing it renames the check box.
    rig.click("octaveSteps");
    rig.item("stepAction")->trigger();
    step = rig.shownDialog<ChoiceDialog>("Frequency Step");
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->list()->item(1)->text(), "1/6 octave");
    step->list()->setCurrentRow(1);
    WindowRig::pressOk(step);
    EXPECT_EQ(rig.control("octaveSteps")->text(), "1/6 Octave Freq. Steps");

    rig.item("waitAction")->trigger();
    ChoiceDialog* wait = rig.shownDialog<ChoiceDialog>("Wait Time");
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->list()->item(3)->text(), "5s");
    wait->list()->setCurrentRow(3);
    // Row 3 ("5s") is selected, but Cancel leaves waitIndex at 0.
    WindowRig::pressCancel(wait);
    EXPECT_EQ(rig.analyzer.settings().waitIndex, 0) << "Cancel keeps the wait time";
    // The dialog is opened again, and the same row is confirmed with OK.
    rig.item("waitAction")->trigger();
    wait = rig.shownDialog<ChoiceDialog>("Wait Time");
    wait->list()->setCurrentRow(3);
    WindowRig::pressOk(wait);
    EXPECT_EQ(rig.analyzer.settings().waitSeconds(), 5);
}

TEST(AnalyzerWindow, TheOptionsMenuSetsTheSweepAndShowsItsNotes) {
    WindowRig rig;
    const SweepSettings& s = rig.analyzer.settings();
    rig.item("autoVoltageAction")->trigger();
    EXPECT_TRUE(s.autoVoltage);
    // Turning auto voltage on shows an explanatory note through the prompts.
    EXPECT_TRUE(rig.callsContain("Automatic Voltage Scale Mode is now enabled."));
    rig.item("allowAveragingAction")->trigger();
    EXPECT_TRUE(s.allowAveraging);
    // Exactly two prompt calls so far: the auto-voltage note and one for averaging.
    EXPECT_EQ(rig.prompts.calls.size(), 2) << "the averaging note is shown";
    rig.item("normalizeAction")->trigger();
    EXPECT_TRUE(s.normalize);
    rig.item("audioRangeAction")->trigger();
    EXPECT_TRUE(s.audioRange);
    // The audio range relabels the stop buttons; stop2 becomes 30 kHz.
    EXPECT_EQ(rig.control("stop2")->text(), "30kHz");

    // The clear buttons stay hidden until multiple traces are turned on.
    EXPECT_FALSE(rig.control("clearAllButton")->isVisible());
    rig.item("multipleTracesAction")->trigger();
    EXPECT_TRUE(s.multipleTraces);
    EXPECT_TRUE(rig.control("clearAllButton")->isVisible());
    EXPECT_TRUE(rig.control("clearLastButton")->isVisible());
}

TEST(AnalyzerWindow, ClearLastAndClearAllWorkOnTheStoredTraces) {
    TempDir dir;
    WindowRig rig;
    const QString header = headerLine(false);
    // Two traces, each starting with its own header line, as the list holds them.
    const QStringList list{header, "10.00\t1.000\t-0.021", header, "10.00\t0.500\t-6.041"};
    QFile f(dir.file("two.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Lines are written with CRLF endings and a final CRLF, the same form that Save Data writes.
    f.write((list.join("\r\n") + "\r\n").toUtf8());
    f.close();
    // Multiple traces are turned on before opening, and the list must then come back exactly as
    // written.
    rig.item("multipleTracesAction")->trigger();
    rig.prompts.answerFile(f.fileName());
    rig.item("openDataAction")->trigger();
    ASSERT_EQ(rig.analyzer.results(), list);
    // Clear Last drops the last trace from its header on, leaving the first header and its line.
    rig.click("clearLastButton");
    EXPECT_EQ(rig.analyzer.results(), list.mid(0, 2));
    rig.click("clearAllButton");
    EXPECT_TRUE(rig.analyzer.results().isEmpty());
}

TEST(AnalyzerWindow, DataAndImagesGoThroughTheFileQuestionsAndABadFileKeepsTheList) {
    TempDir dir;
    WindowRig rig;
    rig.click("startButton");
    ASSERT_TRUE(rig.runSweep());
    const QStringList measured = rig.analyzer.results();
    ASSERT_GT(measured.size(), 3);

    // answerFile sets the path that the next file question returns.
    rig.prompts.answerFile(dir.file("sweep.txt"));
    rig.item("saveDataAction")->trigger();
    ASSERT_EQ(rig.prompts.fileQuestions.size(), 1);
    EXPECT_EQ(rig.prompts.fileQuestions[0].caption, "Save Data");
    EXPECT_EQ(rig.prompts.fileQuestions[0].defaultSuffix, "txt");
    // The saved file is the result list joined with CRLF plus a final CRLF, byte for byte.
    EXPECT_EQ(readFile(dir.file("sweep.txt")), (measured.join("\r\n") + "\r\n").toUtf8());
    EXPECT_EQ(rig.window.windowTitle(), "Bode Plotter - sweep.txt");

    // This changes the plot but not the list. The later checks compare lists, so only the data
    // round trip is tested.
    rig.click("range0"); // the plot changes; the list does not
    QFile bad(dir.file("bad.txt"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("  Hz\t Vrms\tdBV\r\n10.00\t1.000\t-0.021\r\n\r\nCOMMENT\r\nthree\r\n");
    bad.close();
    rig.prompts.answerFile(bad.fileName());
    rig.item("openDataAction")->trigger();
    // A file that fails to load leaves the list as it was.
    EXPECT_EQ(rig.analyzer.results(), measured) << "a file that does not read leaves the list alone";
    // The failure is reported through the prompts as a fileError call that names the file.
    ASSERT_TRUE(rig.prompts.calls.last().startsWith("fileError: ")) << rig.prompts.calls.last().toStdString();
    EXPECT_TRUE(rig.prompts.calls.last().contains("bad.txt"));

    // Opening the file saved above yields the same list: a save and load round trip.
    rig.prompts.answerFile(dir.file("sweep.txt"));
    rig.item("openDataAction")->trigger();
    EXPECT_EQ(rig.analyzer.results(), measured);

    rig.prompts.answerFile(dir.file("plot.png"));
    rig.item("saveImageAction")->trigger();
    QImage saved(dir.file("plot.png"));
    ASSERT_FALSE(saved.isNull());
    // Both images are converted to RGB32, so a format difference from the PNG round trip does not
    // fail the comparison.
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32),
              rig.analyzer.plot().image().convertToFormat(QImage::Format_RGB32));

    // An empty answer stands for a cancelled question: no picture is loaded.
    rig.prompts.answerFile({}); // cancelled: nothing happens
    rig.item("openImageAction")->trigger();
    EXPECT_FALSE(rig.analyzer.plot().showsPicture());
    rig.prompts.answerFile(dir.file("plot.png"));
    rig.item("openImageAction")->trigger();
    EXPECT_TRUE(rig.analyzer.plot().showsPicture());
    EXPECT_EQ(rig.window.windowTitle(), "Bode Plotter - plot.png");
    // While a picture is shown, the marker actions are disabled.
    EXPECT_FALSE(rig.item("markersLevelAction")->isEnabled()) << "no markers on a picture";
}

TEST(AnalyzerWindow, TheClipboardTakesTheImageAndTheDataAndGivesAPictureBack) {
    WindowRig rig;
    rig.click("startButton");
    ASSERT_TRUE(rig.runSweep());
    QClipboard* clipboard = QApplication::clipboard();
    rig.item("copyDataAction")->trigger();
    // Copy Data puts the same text on the clipboard that dataText() returns, header first.
    EXPECT_EQ(clipboard->text(), rig.analyzer.dataText());
    EXPECT_TRUE(clipboard->text().startsWith(headerLine(false)));

    rig.item("copyImageAction")->trigger();
    EXPECT_EQ(clipboard->image().convertToFormat(QImage::Format_RGB32),
              rig.analyzer.plot().image().convertToFormat(QImage::Format_RGB32));

    // A solid red image is pasted. The pixel at (10, 10) must then be red, so the picture is what
    // the plot now shows.
    QImage red(100, 50, QImage::Format_RGB32);
    red.fill(Qt::red);
    clipboard->setImage(red);
    rig.item("pasteImageAction")->trigger();
    EXPECT_TRUE(rig.analyzer.plot().showsPicture());
    EXPECT_EQ(rig.analyzer.plot().image().pixel(10, 10), qRgb(255, 0, 0));
}

TEST(AnalyzerWindow, TheMouseDragsTheMarkersAndTheirReadoutsFollow) {
    WindowRig rig;
    AnalyzerPlotWidget* plot = rig.window.plotWidget();
    const PlotGeometry& g = rig.analyzer.plot().geometry();
    rig.item("markersLevelAction")->trigger();
    ASSERT_EQ(rig.analyzer.plot().markerMode(), MarkerMode::Level);
    // The frequency marker is a pixel column on the plot. It is grabbed at that column, half way
    // down.
    const int x0 = rig.analyzer.plot().frequencyMarker();
    const QPoint grab(x0, g.height / 2);
    QTest::mousePress(plot, Qt::LeftButton, {}, grab);
    // The move event is built by hand so that it carries the left button as held in its buttons
    // field while the button that caused it is NoButton, as for a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(x0 + 200, g.height / 2),
                     plot->mapToGlobal(QPointF(x0 + 200, g.height / 2)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(plot, &move);
    QTest::mouseRelease(plot, Qt::LeftButton, {}, QPoint(x0 + 200, g.height / 2));
    // The marker follows the drag by exactly the 200 pixels moved.
    EXPECT_EQ(rig.analyzer.plot().frequencyMarker(), x0 + 200);
    EXPECT_TRUE(rig.analyzer.plot().frequencyReadout().startsWith("f: "))
        << "the readout shows while dragging";

    rig.item("markersDifferenceAction")->trigger();
    EXPECT_EQ(rig.analyzer.plot().markerMode(), MarkerMode::Difference);
    // The marker modes exclude each other: choosing Difference unchecks Level.
    EXPECT_FALSE(rig.item("markersLevelAction")->isChecked()) << "one marker mode at a time";
    EXPECT_TRUE(rig.analyzer.plot().levelReadout().startsWith("dV: "));
    EXPECT_FALSE(rig.item("markersPhaseAction")->isEnabled()) << "phase markers need the phase plot";
    // Triggering the checked mode again turns the markers off.
    rig.item("markersDifferenceAction")->trigger();
    EXPECT_EQ(rig.analyzer.plot().markerMode(), MarkerMode::Off);
}

TEST(AnalyzerWindow, ARightClickOpensAddTextAndTheTextGoesOnThePlot) {
    WindowRig rig;
    const QImage empty = rig.analyzer.plot().image();
    // A right click on the plot opens Add Text. The text lands at this point, (120, 40).
    QTest::mouseClick(rig.window.plotWidget(), Qt::RightButton, {}, QPoint(120, 40));
    AnalyzerAddTextWindow* addText = rig.window.addTextWindow();
    ASSERT_TRUE(addText->isVisible());
    QTest::keyClicks(addText->memo(), "Low-pass 1 kHz");
    QTest::mouseClick(addText->findChild<QPushButton*>("addText"), Qt::LeftButton);
    const Annotation& a = rig.analyzer.annotation();
    EXPECT_TRUE(a.onPlot());
    EXPECT_EQ(QPoint(a.x, a.y), QPoint(120, 40));
    EXPECT_EQ(a.lines, QStringList{"Low-pass 1 kHz"});
    EXPECT_NE(rig.analyzer.plot().image(), empty);
    // Remove is enabled once a text is on the plot.
    EXPECT_TRUE(addText->findChild<QPushButton*>("remove")->isEnabled());

    clickButton(addText->findChild<QCheckBox*>("transparent"));
    EXPECT_TRUE(rig.analyzer.annotation().transparent);
    QTest::mouseClick(rig.window.plotWidget(), Qt::RightButton, {}, QPoint(300, 200));
    EXPECT_EQ(QPoint(rig.analyzer.annotation().x, rig.analyzer.annotation().y), QPoint(300, 200))
        << "with the window open a right click moves the text";
    QTest::mouseClick(addText->findChild<QPushButton*>("close"), Qt::LeftButton);
    EXPECT_FALSE(addText->isVisible());
    // With Add Text closed, a right click only reopens the window; the text stays at (300, 200).
    QTest::mouseClick(rig.window.plotWidget(), Qt::RightButton, {}, QPoint(50, 50));
    EXPECT_EQ(QPoint(rig.analyzer.annotation().x, rig.analyzer.annotation().y), QPoint(300, 200))
        << "with the window closed a right click only opens it";
    EXPECT_TRUE(addText->isVisible());
    QTest::mouseClick(addText->findChild<QPushButton*>("remove"), Qt::LeftButton);
    EXPECT_FALSE(rig.analyzer.annotation().onPlot());
    // Removing the text restores the plot image exactly as it was before any text.
    EXPECT_EQ(rig.analyzer.plot().image(), empty);
}

TEST(AnalyzerWindow, TheColourDialogsTakeTheChosenColoursOnOkAndCancelKeepsThem) {
    WindowRig rig;
    rig.item("colorsAction")->trigger();
    ColorDialog* colors = rig.shownDialog<ColorDialog>("Color");
    ASSERT_NE(colors, nullptr);
    // The next colour question is answered with black.
    rig.prompts.answerColor(0x000000);
    QTest::mouseClick(colors->findChild<QPushButton*>("Background"), Qt::LeftButton);
    // The logged call carries ffffff, the colour handed to the chooser.
    EXPECT_EQ(rig.prompts.calls.last(), "chooseColor: ffffff");
    WindowRig::pressOk(colors);
    EXPECT_EQ(rig.analyzer.colors().background, 0x000000u);
    const PlotGeometry& g = rig.analyzer.plot().geometry();
    // 0xFFFFFF masks off the alpha byte. A pixel 3 pixels inside the plot's margin must now be
    // black.
    EXPECT_EQ(rig.analyzer.plot().image().pixel(g.m() + 3, g.m() + 3) & 0xFFFFFF, 0u);

    rig.item("traceColorsAction")->trigger();
    TraceColorsDialog* traces = rig.shownDialog<TraceColorsDialog>("Colors of Multiple Traces");
    ASSERT_NE(traces, nullptr);
    rig.prompts.answerColor(0x00FF00); // green, kept in blue-green-red order
    QTest::mouseClick(traces->findChild<QPushButton*>("Trace 2"), Qt::LeftButton);
    WindowRig::pressCancel(traces);
    // Colours are held in blue-green-red order, so 0xFF0000 is blue, the value that Cancel keeps.
    EXPECT_EQ(rig.analyzer.colors().traces[1], 0xFF0000u) << "Cancel keeps blue";
    rig.item("traceColorsAction")->trigger();
    traces = rig.shownDialog<TraceColorsDialog>("Colors of Multiple Traces");
    rig.prompts.answerColor(0x00FF00);
    QTest::mouseClick(traces->findChild<QPushButton*>("Trace 2"), Qt::LeftButton);
    WindowRig::pressOk(traces);
    EXPECT_EQ(rig.analyzer.colors().traces[1], 0x00FF00u);
}

TEST(AnalyzerWindow, TheHelpDialogsShowUntilDoNotShowThisAgainAndHelpOpensItsPage) {
    WindowRig rig;
    QSignalSpy helpChanged(&rig.window, &CircuitAnalyzerWindow::helpShownChanged);
    // The window is hidden first, to check that openAnalyzer both shows it and shows the Bode Plot
    // help.
    rig.window.hide();
    rig.window.openAnalyzer();
    EXPECT_TRUE(rig.window.isVisible());
    QDialog* bode = rig.shownDialog("Bode Plot");
    ASSERT_NE(bode, nullptr);
    WindowRig::pressOk(bode);
    // OK without ticking the box keeps bodeHelp on.
    EXPECT_TRUE(rig.analyzer.bodeHelp);

    rig.item("phasePlotAction")->trigger();
    EXPECT_TRUE(rig.analyzer.settings().phasePlot);
    QDialog* phase = rig.shownDialog("Phase Plot");
    ASSERT_NE(phase, nullptr);
    clickButton(phase->findChild<QCheckBox*>("doNotShowAgain"));
    WindowRig::pressOk(phase);
    EXPECT_FALSE(rig.analyzer.phaseHelp);
    // The window's helpShownChanged signal has been emitted twice by this point.
    EXPECT_EQ(helpChanged.size(), 2);
    // Phase plot is turned off and on again, and the help is not shown a second time.
    rig.item("phasePlotAction")->trigger();
    rig.item("phasePlotAction")->trigger();
    EXPECT_EQ(rig.prompts.calls.filter("showModal: Phase Plot").size(), 1) << "not shown again";
    EXPECT_TRUE(rig.item("markersPhaseAction")->isEnabled());

    // Browser catches the URLs that are opened, so no real browser starts.
    Browser browser;
    rig.item("helpAction")->trigger();
    const bool opened =
        !browser.opened.isEmpty() && browser.opened[0].toLocalFile().endsWith("analyzer.html");
    // Either the browser was asked for a local analyzer.html, or the prompts log mentions that
    // page.
    EXPECT_TRUE(opened || rig.callsContain("analyzer.html")) << "the Bode Plotter's own page is asked for";
}

// A sweep of an RC low-pass (1 kHz) through the window on the real records, with the phase
// plot and normalising: the picture to look at (TARVIK_ANALYZER_SHOT=path.png saves it).
TEST(AnalyzerWindow, AnRcLowPassSweptThroughTheWindowDrawsGainAndPhase) {
    // false: the sweep reads the records made from the simulated circuit, not the scripted meter.
    WindowRig rig(false);
    sim::attachGeneratorOutput(rig.model, sim::Circuit{sim::Circuit::Kind::RcLowPass, 1000}, true);
    // Turning phaseHelp off first keeps the Phase Plot help dialog from opening when the phase
    // plot is turned on.
    rig.analyzer.phaseHelp = false;
    rig.click("start2");    // 100 Hz to 10 kHz
    rig.click("vertical1"); // 10 dB/div
    rig.item("normalizeAction")->trigger();
    rig.item("phasePlotAction")->trigger();
    rig.analyzer.setStep(2); // 20 %
    const QImage empty = rig.analyzer.plot().image();
    rig.click("startButton");
    ASSERT_TRUE(rig.runSweep());
    const QStringList& list = rig.analyzer.results();
    ASSERT_GT(list.size(), 20);
    // The phase column falls from about -6 to about -84 degrees.
    const double first = list[1].split('\t').value(3).toDouble();
    const double last = list.last().split('\t').value(3).toDouble();
    // A first-order low-pass lags by atan(f/fc). At 100 Hz with fc = 1 kHz that is atan(0.1),
    // about 5.7 degrees; at 10 kHz it is atan(10), about 84.3 degrees. Both are allowed ±3
    // degrees.
    EXPECT_NEAR(first, -5.7, 3);
    EXPECT_NEAR(last, -84.3, 3);
    EXPECT_NE(rig.analyzer.plot().image(), empty);
    rig.item("markersPhaseAction")->trigger();
    // With the phase plot on, the phase markers can be chosen, and their readout starts with "ph:
    // ".
    EXPECT_TRUE(rig.analyzer.plot().levelReadout().startsWith("ph: "));
    // The window is saved as a PNG only when the environment variable holds a path.
    if (const QString shot = qEnvironmentVariable("TARVIK_ANALYZER_SHOT"); !shot.isEmpty())
        rig.window.grab().save(shot);
}
