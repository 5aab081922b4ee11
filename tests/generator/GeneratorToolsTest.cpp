// The generator's tool windows worked as a user works them: "Fine Tune", "Wave Editor" and
// "Wave Sequence" with its serial setup.

#include "SequenceRig.h"
#include "files/Help.h"
#include "generator/gui/FineTuneWindow.h"
#include "generator/gui/SerialSetupDialog.h"
#include "generator/gui/WaveEditorWindow.h"
#include "generator/gui/WaveSequenceWindow.h"
#include "support/Browser.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// Finds a descendant of w by object name and type. A missing child records a failure naming it and
// returns null.
template <typename T> T* child(QWidget& w, const char* name) {
    T* found = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(found) << name;
    return found;
}

void click(QWidget& w, const char* name) {
    // With no position given, QTest clicks the middle of the button.
    QTest::mouseClick(child<QAbstractButton>(w, name), Qt::LeftButton);
}

// Types `text` as keys: "\n" is Return and "\t" is Tab.
void typeKeys(QWidget* w, const QString& text) {
    // Focus goes to the widget first. Each character is then sent as its own key, and Return and
    // Tab as real keys, so that the sequence list below gets its line and field separators as a
    // user's keys.
    w->setFocus();
    for (const QChar c : text) {
        if (c == u'\n')
            QTest::keyClick(w, Qt::Key_Return);
        else if (c == u'\t')
            QTest::keyClick(w, Qt::Key_Tab);
        else
            QTest::keyClicks(w, QString(c));
    }
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as an empty array, so it simply fails the comparison with
    // the expected contents.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The shipped library folder in the source tree. It ends in a slash so that a file name can be
// appended directly.
const QString kShipped = QStringLiteral(TARVIK_SOURCE_DIR "/share/tarvik/lib/");

// ---- Fine Tune ----

TEST(FineTuneWindow, ASliderActsOnlyThroughItsApply) {
    GeneratorRig rig;
    FineTuneWindow window(rig.generator);
    window.show();
    // Pressing Sine sends the first commit. Its count is kept so that later checks can count only
    // the commits the window causes.
    rig.generator.waveformButtonClick(WaveKind::Sine);
    EXPECT_EQ(rig.model.generatorCommit()->parameters[2], 35); // the default trim, 3
    const int commits = rig.model.generatorCommit()->count;

    auto* amplitude = child<QSlider>(window, "amplitudeSlider");
    EXPECT_EQ(amplitude->value(), 4);
    for (int i = 0; i < 3; ++i) QTest::keyClick(amplitude, Qt::Key_Right); // 7
    EXPECT_EQ(rig.model.generatorCommit()->count, commits);                // nothing sent yet
    // Moving the slider changes neither the state nor the instrument; only "Apply" below does
    // both.
    EXPECT_EQ(rig.generator.state().trim, 3);
    click(window, "amplitudeApply");
    EXPECT_EQ(rig.model.generatorCommit()->count, commits + 1);
    // Trim 7 is sent as 39, compared with 35 for the default trim of 3.
    EXPECT_EQ(rig.model.generatorCommit()->parameters[2], 39);
    QTest::keyClick(amplitude, Qt::Key_Right); // 8 is sent as 7
    click(window, "amplitudeApply");
    EXPECT_EQ(rig.model.generatorCommit()->parameters[2], 39);
    // The state keeps 8 while the value sent stays 39, the same as for 7.
    EXPECT_EQ(rig.generator.state().trim, 8);

    // With the output off, "Apply" sends the off state.
    rig.generator.Disable();
    click(window, "amplitudeApply");
    // Four commits since the count was taken: the two applies above, Disable itself, and this
    // apply.
    EXPECT_EQ(rig.model.generatorCommit()->count, commits + 4);
    EXPECT_FALSE(rig.model.generatorCommit()->on());
    // The off state carries 7 in this place, the same default offState() in the rig uses.
    EXPECT_EQ(rig.model.generatorCommit()->parameters[2], 7);

    // The square offset is kept, never sent.
    const auto before = rig.model.generatorCommit()->parameters;
    // End puts the square offset slider at its top, which reads as 3 in the state.
    QTest::keyClick(child<QSlider>(window, "squareOffsetSlider"), Qt::Key_End);
    click(window, "squareOffsetApply");
    EXPECT_EQ(rig.generator.state().squareOffsetTrim, 3);
    EXPECT_EQ(rig.model.generatorCommit()->count, commits + 5);
    // The apply makes one more commit, but its parameters are the same as before, so the square
    // offset trim is not part of what is sent.
    EXPECT_EQ(rig.model.generatorCommit()->parameters, before);
    click(window, "closeButton");
    EXPECT_FALSE(window.isVisible());
}

// ---- Wave Editor ----

struct EditorRig {
    EditorRig() : window(prompts, [this] { return dir.path(); }) { window.show(); }
    QPlainTextEdit* text() { return child<QPlainTextEdit>(window, "editorText"); }
    void type(const char* keys) { typeKeys(text(), QString::fromLatin1(keys)); }
    // The rows where column x of the preview is blue.
    std::vector<int> blueRows(int x) const {
        std::vector<int> rows;
        const QImage& image = window.preview();
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() > 200 && c.red() < 100 && c.green() < 100) rows.push_back(y);
        }
        return rows;
    }
    TempDir dir;
    ScriptedPrompts prompts;
    WaveEditorWindow window;
};

TEST(WaveEditorWindow, OpenPreviewsTwoCyclesOfTheFile) {
    EditorRig rig;
    EXPECT_EQ(rig.window.windowTitle(), QStringLiteral("Wave Editor"));
    // The cycles label stays hidden until a waveform has been loaded or previewed.
    EXPECT_FALSE(child<QLabel>(rig.window, "cyclesLabel")->isVisible());
    // Queues burst1.lib as the answer to the next file question, which the "Open" button asks.
    rig.prompts.answerFile(kShipped + QStringLiteral("burst1.lib"));
    click(rig.window, "openButton");
    EXPECT_EQ(rig.window.windowTitle(), QStringLiteral("Wave Editor burst1.lib"));
    EXPECT_EQ(rig.prompts.fileQuestions.last().folder, rig.dir.path());
    EXPECT_TRUE(child<QLabel>(rig.window, "cyclesLabel")->isVisible());
    EXPECT_FALSE(rig.window.modified());
    const int w = WaveEditorWindow::kPreviewWidth, h = WaveEditorWindow::kPreviewHeight;
    // The bursts in each half reach far from the centre line; the silence stays on it.
    for (int period = 0; period < 2; ++period) {
        int highest = h;
        for (int x = period * w / 2; x < period * w / 2 + w * 3 / 8; ++x)
            for (int y : rig.blueRows(x)) highest = std::min(highest, y);
        EXPECT_LT(highest, h / 2 - 60) << period;
        // Seven eighths into each half (w*7/16), the trace must lie within 3 rows of the centre
        // line h/2.
        const std::vector<int> quiet = rig.blueRows(period * w / 2 + w * 7 / 16);
        ASSERT_FALSE(quiet.empty());
        for (int y : quiet) EXPECT_NEAR(y, h / 2, 3) << period;
    }
    EXPECT_TRUE(rig.prompts.calls.filter(QStringLiteral("warning")).isEmpty());
}

TEST(WaveEditorWindow, TypedTextPreviewsAndSaves) {
    EditorRig rig;
    // Three typed lines, 0, 255 and 0, make the text modified before anything is saved.
    rig.type("0\n255\n0");
    EXPECT_TRUE(rig.window.modified());
    click(rig.window, "previewButton");
    // The preview builds the table from the text; here the sample at index 16000 is 32766.
    EXPECT_EQ(rig.window.table()[16000], 32766);
    // A quarter of the way across the preview, the curve reaches the top quarter of the image.
    EXPECT_EQ(rig.blueRows(WaveEditorWindow::kPreviewWidth / 4).front() <
                  WaveEditorWindow::kPreviewHeight / 4,
              true);

    const QString path = rig.dir.file(QStringLiteral("tri.lib"));
    rig.prompts.answerFile(path);
    click(rig.window, "saveButton"); // no name yet: asks like "Save As..."
    // Each line is saved with CR LF, including a trailing CR LF after the last line.
    EXPECT_EQ(readFile(path), QByteArray("0\r\n255\r\n0\r\n"));
    EXPECT_EQ(rig.window.windowTitle(), QStringLiteral("Wave Editor tri.lib"));
    EXPECT_EQ(rig.prompts.fileQuestions.last().filter, QStringLiteral("Library File (*.lib);;All files (*)"));
    EXPECT_EQ(rig.prompts.fileQuestions.last().defaultSuffix, QStringLiteral("lib"));
    EXPECT_FALSE(rig.window.modified());
    rig.type("\n128");
    click(rig.window, "saveButton"); // the name is known
    // Still one file question: the second save goes straight to the known name.
    EXPECT_EQ(rig.prompts.fileQuestions.size(), 1);
    EXPECT_EQ(readFile(path), QByteArray("0\r\n255\r\n0\r\n128\r\n"));

    // An unreadable number: the warning, and the preview all the same.
    rig.type("\n1-2");
    click(rig.window, "previewButton");
    // The warning for the unreadable line comes first, and the preview is drawn anyway, so the
    // cycles label shows.
    EXPECT_EQ(rig.prompts.calls.last(), QStringLiteral("warning: Error found in data file"));
    EXPECT_TRUE(child<QLabel>(rig.window, "cyclesLabel")->isVisible());
}

TEST(WaveEditorWindow, NewAndCloseAskAboutUnsavedText) {
    EditorRig rig;
    rig.type("0.5\n-0.5");
    auto* newItem = child<QAction>(rig.window, "newAction");
    // Each answer3 queues the reply to the next Yes/No/Cancel question. Cancel keeps the text as
    // it is.
    rig.prompts.answer3(YesNoCancel::Cancel);
    newItem->trigger();
    EXPECT_EQ(rig.prompts.calls.last(), QStringLiteral("yesNoCancel: Save changes to file?"));
    EXPECT_EQ(rig.text()->toPlainText(), QStringLiteral("0.5\n-0.5"));
    rig.prompts.answer3(YesNoCancel::Yes); // the save dialog is cancelled: everything stays
    newItem->trigger();
    EXPECT_EQ(rig.text()->toPlainText(), QStringLiteral("0.5\n-0.5"));
    rig.prompts.answer3(YesNoCancel::No);
    newItem->trigger();
    EXPECT_TRUE(rig.text()->toPlainText().isEmpty());
    EXPECT_EQ(rig.window.windowTitle(), QStringLiteral("Wave Editor"));
    EXPECT_FALSE(child<QLabel>(rig.window, "cyclesLabel")->isVisible());
    newItem->trigger(); // nothing to save: no question
    // Only three questions were asked over four triggers, because after No the text was no longer
    // modified.
    EXPECT_EQ(rig.prompts.calls.filter(QStringLiteral("yesNoCancel")).size(), 3);

    // Closing: Cancel and a cancelled save keep the window; No closes it.
    rig.type("1");
    rig.prompts.answer3(YesNoCancel::Cancel);
    click(rig.window, "closeButton");
    EXPECT_TRUE(rig.window.isVisible());
    rig.prompts.answer3(YesNoCancel::Yes);
    click(rig.window, "closeButton");
    EXPECT_TRUE(rig.window.isVisible());
    rig.prompts.answer3(YesNoCancel::No);
    click(rig.window, "closeButton");
    EXPECT_FALSE(rig.window.isVisible());
    // After No, the changes count as discarded, so a later close asks nothing and is allowed.
    EXPECT_TRUE(rig.window.queryClose()); // discarded: nothing more to ask
}

TEST(WaveEditorWindow, EditMenuAndBitmap) {
    EditorRig rig;
    auto* paste = child<QAction>(rig.window, "pasteAction");
    QApplication::clipboard()->clear();
    // Paste is enabled only while the clipboard holds text.
    EXPECT_FALSE(paste->isEnabled());
    QApplication::clipboard()->setText(QStringLiteral("0\n255"));
    EXPECT_TRUE(paste->isEnabled());
    // The text gets focus so that the edit actions act on it.
    rig.text()->setFocus();
    paste->trigger();
    EXPECT_EQ(rig.text()->toPlainText(), QStringLiteral("0\n255"));
    child<QAction>(rig.window, "selectAllAction")->trigger();
    child<QAction>(rig.window, "cutAction")->trigger();
    EXPECT_TRUE(rig.text()->toPlainText().isEmpty());
    // Undo brings back the text that Cut removed.
    child<QAction>(rig.window, "undoAction")->trigger();
    EXPECT_EQ(rig.text()->toPlainText(), QStringLiteral("0\n255"));

    const QString path = rig.dir.file(QStringLiteral("preview.bmp"));
    rig.prompts.answerFile(path);
    child<QAction>(rig.window, "saveAsBitmapAction")->trigger();
    const QImage saved(path, "BMP");
    // The saved bitmap has exactly the size of the preview.
    EXPECT_EQ(saved.size(), QSize(WaveEditorWindow::kPreviewWidth, WaveEditorWindow::kPreviewHeight));
    EXPECT_EQ(rig.prompts.fileQuestions.last().filter, QStringLiteral("Bitmap (*.bmp);;All files (*)"));
}

// ---- Wave Sequence ----

struct SequenceWindowRig : SequenceRig {
    // The window works on the rig's sequence and prompts and is shown at once, so that visibility
    // checks on its buttons mean something.
    SequenceWindowRig() : window(sequence, prompts) { window.show(); }
    QString display(const char* name) { return child<QLabel>(window, name)->text(); }
    WaveSequenceWindow window;
};

TEST(WaveSequenceWindow, RunExitAndNextStep) {
    SequenceWindowRig rig;
    EXPECT_EQ(rig.window.windowTitle(), QStringLiteral("Wave Sequence"));
    EXPECT_TRUE(rig.window.windowFlags() & Qt::WindowStaysOnTopHint);
    auto* text = child<QPlainTextEdit>(rig.window, "sequenceText");
    // A new window holds the example list, one step per line.
    EXPECT_EQ(text->toPlainText(), WaveSequence::exampleList().join(u'\n'));
    EXPECT_FALSE(child<QPushButton>(rig.window, "nextStepButton")->isVisible());

    click(rig.window, "runButton");
    // While a run goes on, Run and Open are disabled.
    EXPECT_FALSE(child<QPushButton>(rig.window, "runButton")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(rig.window, "openButton")->isEnabled());
    // One tick of the sequence puts the first step's values into the four displays.
    rig.clock.advance(WaveSequence::kTickMs);
    EXPECT_EQ(rig.display("functionDisplay"), QStringLiteral("1"));
    EXPECT_EQ(rig.display("frequencyDisplay"), QStringLiteral("1000"));
    EXPECT_EQ(rig.display("voltageDisplay"), QStringLiteral("5"));
    EXPECT_EQ(rig.display("timeDisplay"), QStringLiteral("10"));
    rig.clock.advance(3000);
    // The time display counts down in seconds: 10 at the start, 7 after 3000 ms.
    EXPECT_EQ(rig.display("timeDisplay"), QStringLiteral("7"));
    click(rig.window, "exitButton");
    rig.clock.advance(WaveSequence::kTickMs);
    // Exit takes effect on the next tick. The time reads 0, Run is enabled again and the output is
    // off.
    EXPECT_EQ(rig.display("timeDisplay"), QStringLiteral("0"));
    EXPECT_TRUE(child<QPushButton>(rig.window, "runButton")->isEnabled());
    EXPECT_FALSE(rig.generator.state().on());

    // A typed list with a step that waits.
    text->selectAll();
    // Replaces the list by typing two lines of tab-separated fields. The first step has 0 as its
    // last field and waits, as the comment above says.
    typeKeys(text, QStringLiteral("2\t1,5e3\t2\t0\n3\t800\t6\t0"));
    EXPECT_EQ(rig.sequence.lines().size(), 2);
    EXPECT_TRUE(rig.sequence.modified());
    click(rig.window, "runButton");
    rig.clock.advance(WaveSequence::kTickMs);
    auto* next = child<QPushButton>(rig.window, "nextStepButton");
    // While the step waits, the "Next Step" button is shown. Pressing it moves on to the second
    // line, which switches to Triangle.
    ASSERT_TRUE(next->isVisible());
    EXPECT_TRUE(rig.generator.state().isDown(WaveKind::Square));
    click(rig.window, "nextStepButton");
    EXPECT_TRUE(rig.generator.state().isDown(WaveKind::Triangle));

    click(rig.window, "repeatBox");
    EXPECT_TRUE(rig.sequence.repeat());
    {
        // "Help" opens the generator's page at its sequence topic (the browser stood in for).
        test::Browser browser;
        rig.window.findChild<QAction*>(QStringLiteral("helpAction"))->trigger();
        ASSERT_EQ(browser.opened.size(), 1);
        EXPECT_EQ(browser.opened[0].toLocalFile(), helpFolder() + QStringLiteral("/Ferrow.html"));
        // The page is opened at the "sequences" anchor.
        EXPECT_EQ(browser.opened[0].fragment(), QStringLiteral("sequences"));
    }
    rig.window.close(); // closing stops the run
    EXPECT_FALSE(rig.sequence.running());
    EXPECT_FALSE(rig.generator.state().on());
}

TEST(WaveSequenceWindow, FilesAndTheSerialPort) {
    SequenceWindowRig rig;
    const QString path = rig.user.file(QStringLiteral("list.txt"));
    rig.prompts.answerFile(path);
    child<QAction>(rig.window, "saveAsAction")->trigger();
    // Saving writes the list with CR LF after every line, the last one included.
    EXPECT_EQ(readFile(path), (WaveSequence::exampleList().join(QStringLiteral("\r\n")) + "\r\n").toUtf8());
    EXPECT_EQ(rig.window.windowTitle(), QStringLiteral("Wave Sequence - list.txt"));

    QFile f(rig.user.file(QStringLiteral("other.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("3\t800\t6\t0\r\n");
    f.close();
    rig.prompts.answerFile(f.fileName());
    click(rig.window, "openButton");
    // The list opened from the file shows without its line endings.
    EXPECT_EQ(child<QPlainTextEdit>(rig.window, "sequenceText")->toPlainText(),
              QStringLiteral("3\t800\t6\t0"));
    EXPECT_EQ(rig.window.windowTitle(), QStringLiteral("Wave Sequence - other.txt"));

    // "Serial Port": the setup dialog (answered here), then the port opens and the run starts.
    rig.prompts.onCall = [&](const QString& call) {
        if (!call.startsWith(QStringLiteral("showModal"))) return;
        auto* dialog = rig.window.findChild<SerialSetupDialog*>();
        ASSERT_TRUE(dialog);
        auto* port = child<QComboBox>(*dialog, "portBox");
        EXPECT_EQ(port->currentText(), rig.sequence.serialSettings().port); // at first "/dev/ttyS0"
        EXPECT_EQ(child<QComboBox>(*dialog, "baudBox")->currentText(), QStringLiteral("9600"));
        port->setEditText(QStringLiteral("/dev/pts/77"));
        dialog->accept();
    };
    ASSERT_EQ(rig.sequence.serialSettings().port, QStringLiteral("/dev/ttyS0"));
    click(rig.window, "serialRadio");
    // Accepting the setup opens the port under the name typed in the dialog, once.
    EXPECT_EQ(rig.port.opened, QStringList{QStringLiteral("/dev/pts/77")});
    EXPECT_EQ(rig.window.windowTitle(), QStringLiteral("Wave Sequence - Input Port: /dev/pts/77"));
    // In serial mode, "Open" becomes the setup button and "Repeat" is disabled.
    EXPECT_EQ(child<QPushButton>(rig.window, "openButton")->text(), QStringLiteral("COM Setup.."));
    EXPECT_FALSE(child<QCheckBox>(rig.window, "repeatBox")->isEnabled());
    EXPECT_TRUE(child<QRadioButton>(rig.window, "serialRadio")->isChecked());
    rig.clock.advance(WaveSequence::kTickMs);
    // A line sent on the port ends with a carriage return. After the next tick it replaces the
    // list text and its step runs with no waiting.
    rig.port.send("1\t1000\t5\t0\r");
    rig.clock.advance(WaveSequence::kTickMs);
    EXPECT_EQ(child<QPlainTextEdit>(rig.window, "sequenceText")->toPlainText(),
              QStringLiteral("1\t1000\t5\t0"));
    EXPECT_TRUE(rig.generator.state().isDown(WaveKind::Sine));
    EXPECT_FALSE(child<QPushButton>(rig.window, "nextStepButton")->isVisible());

    click(rig.window, "openButton"); // "COM Setup..": the setup again, the port opened again
    EXPECT_EQ(rig.port.opened.size(), 2);

    // Going back to file mode closes the port and restores the title, the "Open..." caption and
    // "Repeat".
    click(rig.window, "fileRadio");
    EXPECT_FALSE(rig.port.isOpen());
    EXPECT_EQ(rig.window.windowTitle(), QStringLiteral("Wave Sequence"));
    EXPECT_EQ(child<QPushButton>(rig.window, "openButton")->text(), QStringLiteral("Open..."));
    EXPECT_TRUE(child<QCheckBox>(rig.window, "repeatBox")->isEnabled());
    EXPECT_TRUE(child<QRadioButton>(rig.window, "fileRadio")->isChecked());

    // A cancelled setup stays with "File ".
    rig.prompts.onCall = nullptr;
    click(rig.window, "serialRadio");
    EXPECT_TRUE(child<QRadioButton>(rig.window, "fileRadio")->isChecked());
    EXPECT_EQ(rig.port.opened.size(), 2);
}

} // namespace
