// The generator's panel, "More Waveforms" and menus, driven as a user drives them: clicks,
// keys on the sliders, typing into the displays' edit boxes.

#include "generator/gui/GeneratorPanel.h"
#include "GeneratorRig.h"
#include "files/Help.h"
#include "generator/gui/GeneratorMenus.h"
#include "generator/gui/MoreWaveformsDialog.h"
#include "support/Browser.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// Builds the panel and the "More Waveforms" dialog on the rig's one generator, so a click in
// either acts on the same state. The base GeneratorRig is constructed before these members, so the
// generator already exists when they are built. Only the panel is shown. The closing take()
// empties what the instrument has received so far, so each test compares only the reports its own
// actions cause.
struct PanelRig : GeneratorRig {
    PanelRig() : panel(generator), more(generator) {
        panel.show();
        take();
    }
    // Looks among the panel's children first, then the dialog's, by object name. A name found in
    // neither records a failure naming it and returns null.
    template <class T = QWidget> T* find(const char* name) {
        T* w = panel.findChild<T*>(QString::fromLatin1(name));
        if (!w) w = more.findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    void click(const char* name) {
        QCoreApplication::processEvents(); // panels just shown get their layout
        QWidget* w = find(name);
        // A radio button or check box takes clicks on its indicator and caption only.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
    }
    // Clicks a display and types into the edit box it opens; true when the box closed again.
    bool type(const char* display, const char* edit, const char* text) {
        // Clicking the display is what opens its edit box. If the box stays hidden, as for Noise,
        // which has no frequency, nothing is typed and the result is false.
        QTest::mouseClick(find(display), Qt::LeftButton);
        QLineEdit* e = find<QLineEdit>(edit);
        if (e->isHidden()) return false;
        // Clears the box first so that the typed text replaces the value shown rather than adding
        // to it.
        e->clear();
        QTest::keyClicks(e, QString::fromLatin1(text));
        QTest::keyClick(e, Qt::Key_Return);
        // Return accepts the text; the box hiding again is how an accepted entry shows.
        return e->isHidden();
    }
    const GeneratorState& state() const { return generator.state(); }

    // Declared in this order, the panel is constructed before the dialog; the constructor's
    // initializer list follows the same order.
    GeneratorPanel panel;
    MoreWaveformsDialog more;
};

} // namespace

TEST(GeneratorPanel, WaveformAndRangeButtonsAndSliders) {
    PanelRig rig;
    auto* sine = rig.find<QPushButton>("sineButton");
    rig.click("sineButton");
    EXPECT_TRUE(sine->isChecked());
    EXPECT_TRUE(rig.state().isDown(WaveKind::Sine));
    // Pressing a waveform from off sends a full upload with the table ahead of the parameter
    // report, which is upload(true).
    EXPECT_EQ(rig.take(), rig.upload(true));
    // The caption of the eighth range button depends on the waveform: "1M" under Sine, "500k"
    // under Square.
    EXPECT_EQ(rig.find<QPushButton>("range8Button")->text(), QStringLiteral("1M"));
    rig.click("squareButton");
    EXPECT_FALSE(sine->isChecked());
    EXPECT_EQ(rig.find<QPushButton>("range8Button")->text(), QStringLiteral("500k"));
    EXPECT_FALSE(rig.find("dutySlider")->isHidden());
    rig.click("squareButton"); // pressing the down one up: the output goes off
    EXPECT_FALSE(rig.find<QPushButton>("squareButton")->isChecked());
    EXPECT_FALSE(rig.state().on());

    // The range buttons act as one exclusive group: range 3 goes down and range 5 is not left down
    // with it, and the frequency becomes 5.
    rig.click("range3Button");
    EXPECT_TRUE(rig.find<QPushButton>("range3Button")->isChecked());
    EXPECT_FALSE(rig.find<QPushButton>("range5Button")->isChecked());
    EXPECT_EQ(rig.state().frequency, 5);

    // Keys on the sliders: the change waits a second.
    rig.click("sineButton");
    rig.take();
    auto* frequency = rig.find<QSlider>("frequencySlider");
    // Home takes the slider to its lowest position, which in this range is 0.5 Hz. The display
    // label is padded with spaces to a fixed width.
    QTest::keyClick(frequency, Qt::Key_Home);
    EXPECT_EQ(rig.state().frequency, 0.5);
    EXPECT_EQ(rig.find("frequencyDisplay")->findChild<QLabel*>()->text(), QStringLiteral("0.5000 Hz       "));
    QTest::keyClick(rig.find<QSlider>("amplitudeSlider"), Qt::Key_End);
    EXPECT_EQ(rig.state().amplitude, 8);
    QTest::keyClick(rig.find<QSlider>("offsetSlider"), Qt::Key_Home); // to the top: +5 V
    EXPECT_EQ(rig.state().offsetCode, 255);
    // The state already holds all three new values, but nothing has gone to the instrument yet.
    EXPECT_TRUE(rig.take().empty());
    rig.clock.advance(1000);
    // After 1000 ms of virtual time, one upload carries all three changes, with the parameter
    // report ahead of the table.
    EXPECT_EQ(rig.take(), rig.upload(false));
}

TEST(GeneratorPanel, TypingIntoTheDisplays) {
    PanelRig rig;
    rig.click("sineButton");
    // A comma is read as the decimal point: "123,4" becomes 123.4 Hz, and the slider moves to
    // match the typed value.
    EXPECT_TRUE(rig.type("frequencyDisplay", "frequencyEdit", "123,4"));
    EXPECT_EQ(rig.state().frequency, 123.4);
    EXPECT_EQ(rig.find<QLineEdit>("frequencyUnitEdit")->text(), QStringLiteral("Hz"));
    EXPECT_EQ(rig.find<QSlider>("frequencySlider")->value(), 15);
    EXPECT_TRUE(rig.type("frequencyDisplay", "frequencyEdit", "12x3")); // "x" is ignored
    EXPECT_EQ(rig.state().frequency, 123);
    EXPECT_TRUE(rig.type("amplitudeDisplay", "amplitudeEdit", "2.5"));
    EXPECT_EQ(rig.state().amplitude, 2.5);
    EXPECT_EQ(rig.find<QSlider>("amplitudeSlider")->value(), 80);
    // Typing into the RMS box sets the amplitude through the RMS value. For a sine, 1 V RMS is 2√2
    // ≈ 2.828 V, the value checked next.
    EXPECT_TRUE(rig.type("rmsDisplay", "rmsEdit", "1"));
    EXPECT_NEAR(rig.state().amplitude, 2.828, 0.001);
    EXPECT_TRUE(rig.type("offsetDisplay", "offsetEdit", "-2.5"));
    // The offset slider runs opposite to the code: its value is 255 minus the code. Here -2.5 V
    // gives code 63 and slider value 192. At the top position, value 0, the code is 255.
    EXPECT_EQ(rig.state().offsetCode, 63);
    EXPECT_EQ(rig.find<QSlider>("offsetSlider")->value(), 192);

    // Escape closes the box without a change; Noise has no frequency to type.
    QTest::mouseClick(rig.find("amplitudeDisplay"), Qt::LeftButton);
    // Escape discards the "7" typed here, so the amplitude keeps the value set through RMS.
    QTest::keyClicks(rig.find<QLineEdit>("amplitudeEdit"), QStringLiteral("7"));
    QTest::keyClick(rig.find<QLineEdit>("amplitudeEdit"), Qt::Key_Escape);
    EXPECT_TRUE(rig.find("amplitudeEdit")->isHidden());
    EXPECT_NEAR(rig.state().amplitude, 2.828, 0.001);
    // The kind is chosen on the generator itself, not by a click. The panel must still follow it
    // by hiding the frequency slider and showing the noise panel.
    rig.generator.selectKind(WaveKind::Noise);
    EXPECT_FALSE(rig.type("frequencyDisplay", "frequencyEdit", "100"));
    EXPECT_TRUE(rig.find("frequencySlider")->isHidden());
    EXPECT_FALSE(rig.find("noisePanel")->isHidden());
}

TEST(GeneratorPanel, MoreWaveformsDialog) {
    PanelRig rig;
    rig.click("moreButton");
    EXPECT_TRUE(rig.more.isVisible());
    // The dialog is asked to stay above other windows.
    EXPECT_TRUE(rig.more.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(rig.find<QPushButton>("moreButton")->isChecked()); // until a kind is chosen
    EXPECT_EQ(rig.find("sineXXButton")->toolTip(), QStringLiteral("Sine(x)/x harmonics useable up to 2MHz"));
    // These three kinds are hidden when the dialog first opens.
    for (const char* hidden : {"noiseButton", "positiveDcButton", "negativeDcButton"})
        EXPECT_TRUE(rig.find(hidden)->isHidden()) << hidden;

    rig.click("sineXXButton");
    EXPECT_TRUE(rig.state().isDown(WaveKind::SineXX));
    // Choosing a kind in the dialog also puts the panel's "More" button down, so the panel shows
    // that the running waveform comes from the dialog.
    EXPECT_TRUE(rig.find<QPushButton>("moreButton")->isChecked());
    EXPECT_TRUE(rig.find<QPushButton>("sineXXButton")->isChecked());
    rig.click("libraryButton"); // no file: the button is released, Sine(x)/x stays
    EXPECT_FALSE(rig.find<QPushButton>("libraryButton")->isChecked());
    EXPECT_TRUE(rig.state().isDown(WaveKind::SineXX));
    rig.click("negativeDcButton");
    // With negative DC, the frequency display shows "-DC" padded to a fixed width instead of a
    // number.
    EXPECT_EQ(rig.generator.displays().frequency, QStringLiteral("-DC               "));
    rig.click("moreButton"); // up again: the output goes off
    EXPECT_FALSE(rig.state().on());
    rig.click("closeButton");
    EXPECT_FALSE(rig.more.isVisible());
}

TEST(GeneratorPanel, SweepControls) {
    PanelRig rig;
    // The dialog is shown directly, because the sweep button lives in it; find() searches both
    // windows.
    rig.more.show();
    rig.click("sweepButton");
    EXPECT_FALSE(rig.find("sweepPanel")->isHidden());
    EXPECT_EQ(rig.find<QLineEdit>("sweepStartEdit")->text(), QStringLiteral("1000"));
    auto* start = rig.find<QLineEdit>("sweepStartEdit");
    start->clear();
    QTest::keyClicks(start, QStringLiteral("20000"));
    rig.take();
    // With 20000 typed as the start, starting the sweep is refused with this message. Afterwards
    // the stop box reads 20000.
    rig.click("startSweepButton");
    EXPECT_EQ(rig.prompts.calls, QStringList{QStringLiteral(
                                     "information: Stop frequency must be higher than Start frequency.")});
    EXPECT_EQ(rig.find<QLineEdit>("sweepStopEdit")->text(), QStringLiteral("20000"));
    // Twelve reports is the size of one upload: the table header and its eight parts, the
    // parameter report, the frequency report and the update.
    EXPECT_EQ(rig.take().size(), 12u);

    rig.click("logButton");
    EXPECT_TRUE(rig.state().logSweep);
    EXPECT_EQ(rig.generator.frequencyReport()[18], 2);
    // Three steps of 700 ms of virtual time move the progress bar to 3.
    rig.clock.advance(700 * 3);
    EXPECT_EQ(rig.find<QProgressBar>("sweepProgress")->value(), 3);
    rig.take();
    rig.click("stopSweepButton");
    EXPECT_TRUE(rig.find<QPushButton>("stopSweepButton")->isChecked());
    // Stopping the sweep sends only a parameter report and an update; no table goes out.
    EXPECT_EQ(rig.take(), parameterReport(125, 79, 35, 0) + update());
    rig.click("sweepSelectedCheck");
    EXPECT_TRUE(rig.state().sweepSelectedWaveform);
}

TEST(GeneratorPanel, MenusAndThePanelPicture) {
    // No panel is built here. The menus are attached to a window's menu bar and act on the rig's
    // generator, with their own prompts.
    GeneratorRig rig;
    ScriptedPrompts prompts;
    QMainWindow window;
    // The Help menu is made first because addGeneratorMenus receives it and places the generator's
    // help item in it.
    QMenu* help = window.menuBar()->addMenu(QStringLiteral("&Help"));
    addGeneratorMenus(window.menuBar(), help, rig.generator, prompts);
    auto* options = window.findChild<QMenu*>(QStringLiteral("generatorOptionsMenu"));
    auto* tools = window.findChild<QMenu*>(QStringLiteral("generatorToolsMenu"));
    ASSERT_TRUE(options && tools);
    // Both generator menus are built with their menu entries hidden.
    EXPECT_FALSE(options->menuAction()->isVisible());
    EXPECT_FALSE(tools->menuAction()->isVisible());
    QStringList captions;
    // Collects the captions of the options menu, then the tools menu, in their order. In Qt action
    // text "&&" shows as one "&".
    for (QAction* a : options->actions() + tools->actions()) captions << a->text();
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("Fine Tune..."),
                           QStringLiteral("Peak Offset (Negative peak at offset voltage && max 5Vpp)"),
                           QStringLiteral("Auto Offset (Negative peak at 0V)"), QStringLiteral("Wave Editor"),
                           QStringLiteral("Bode Plotter"), QStringLiteral("Wave Sequence")}));

    rig.generator.selectKind(WaveKind::Sine);
    auto* peak = window.findChild<QAction*>(QStringLiteral("peakOffsetAction"));
    auto* autoOffset = window.findChild<QAction*>(QStringLiteral("autoOffsetAction"));
    peak->trigger();
    EXPECT_TRUE(rig.generator.state().peakOffset);
    // Switching on peak offset turns the output off.
    EXPECT_FALSE(rig.generator.state().on());
    autoOffset->trigger();
    EXPECT_FALSE(peak->isChecked()); // the two exclude each other
    EXPECT_TRUE(rig.generator.state().autoOffset);

    auto* helpItem = window.findChild<QAction*>(QStringLiteral("generatorHelpAction"));
    EXPECT_EQ(helpItem->text(), QStringLiteral("Function Generor Help"));
    EXPECT_FALSE(helpItem->isVisible());
    {
        // The shipped page opens in the desktop's browser (stood in for here).
        Browser browser;
        helpItem->trigger();
        // If no page was opened, the failure message lists every prompt that was raised, which
        // shows what went wrong instead.
        ASSERT_EQ(browser.opened.size(), 1) << prompts.calls.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(browser.opened[0].toLocalFile(), helpFolder() + QStringLiteral("/Ferrow.html"));
        // The page must exist as a file in the help folder, not only be named.
        EXPECT_TRUE(QFile::exists(browser.opened[0].toLocalFile()));
    }

    // The panel's picture, for a person to look at: a 4 V sine at 1 kHz with 1 V offset.
    autoOffset->trigger();
    // The panel is built after the menus, on the same generator, and sized to its hint so that the
    // grab shows all of it.
    GeneratorPanel panel(rig.generator);
    panel.resize(panel.sizeHint());
    rig.generator.selectRange(6);
    rig.generator.set_fg(4, 1, 1000);
    rig.generator.selectKind(WaveKind::Sine);
    const QImage picture = panel.grab().toImage();
    EXPECT_FALSE(picture.isNull());
    // Written to the system's temp folder under a fixed name, so each run replaces the previous
    // picture.
    const QString path = QDir::temp().filePath(QStringLiteral("tarvik-generator-panel.png"));
    EXPECT_TRUE(picture.save(path));
    // The preview shows the blue curve.
    const QImage preview = panel.findChild<QLabel*>(QStringLiteral("previewImage"))->pixmap().toImage();
    // Counts pure blue pixels. The mask drops the alpha byte of each QRgb, so only the colour is
    // compared with 0x0000FF.
    int blue = 0;
    for (int y = 0; y < preview.height(); ++y)
        for (int x = 0; x < preview.width(); ++x) blue += (preview.pixel(x, y) & 0xFFFFFF) == 0x0000FF;
    // More than 300 such pixels means a curve was drawn, not just a background.
    EXPECT_GT(blue, 300);
}
