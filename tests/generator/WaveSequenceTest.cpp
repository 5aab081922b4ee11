// The wave sequence on virtual time: every step as the instrument commits it, the two
// messages, the end of a run, Repeat, and lines from a (fake) serial port.

#include "SequenceRig.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::test;

namespace {

// A fresh rig already holds exampleList(), and Button1Click starts it. The loop then checks each
// of the four steps in turn: one upload per step, the waveform that is down, the range, the
// frequency and the amplitude, and the time display counting down from "10".
TEST(WaveSequence, TheExampleListPlaysFourStepsTenSecondsApart) {
    SequenceRig rig;
    ASSERT_EQ(rig.sequence.lines(), WaveSequence::exampleList());
    const int start = rig.commits();
    rig.sequence.Button1Click();
    EXPECT_FALSE(rig.sequence.runEnabled());
    EXPECT_FALSE(rig.sequence.openEnabled());
    struct Step {
        WaveKind kind;
        const char* range;
        double hertz, vpp;
    };
    // Expected values for the lines of the example list, in order: the waveform, the range label,
    // the frequency in hertz as read back from the last upload, and the amplitude in volts
    // peak-to-peak.
    const Step steps[] = {{WaveKind::Sine, "5k", 1000, 5},
                          {WaveKind::Square, "5k", 550.9, 5.5},
                          {WaveKind::Triangle, "5k", 800, 6},
                          {WaveKind::Library, "500Hz", 300, 7}};
    // The first step is committed on the first tick, kTickMs after the click, not at the click
    // itself.
    rig.clock.advance(WaveSequence::kTickMs);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // commits() is counted from start, so step i must be exactly upload start+i+1. A second
        // upload for the same step would fail here.
        EXPECT_EQ(rig.commits(), start + i + 1); // one upload per step
        EXPECT_TRUE(rig.generator.state().isDown(steps[i].kind));
        EXPECT_EQ(rig.range(), QString::fromLatin1(steps[i].range));
        EXPECT_NEAR(rig.last().hertz(), steps[i].hertz, 1e-3);
        EXPECT_NEAR(rig.generator.state().amplitude, steps[i].vpp, 1e-9);
        EXPECT_EQ(rig.sequence.displays().time, QStringLiteral("10"));
        if (steps[i].kind == WaveKind::Library) // the burst: silence in the last quarter
            EXPECT_EQ(rig.last().table[480], 128);
        // After 1000 ms the display shows "9". A further 8999 ms (9999 in all) must still bring no
        // upload, and the last 1 ms brings the total to 10000 and the next step.
        rig.clock.advance(1000);
        EXPECT_EQ(rig.sequence.displays().time, QStringLiteral("9"));
        rig.clock.advance(8999);
        EXPECT_EQ(rig.commits(), start + i + 1);
        rig.clock.advance(1);
    }
    // On failure the whole prompt log is printed, so an unexpected message can be read in the
    // output.
    EXPECT_TRUE(rig.warnings().isEmpty()) << rig.prompts.calls.join(u'\n').toStdString();
    // End: the off state, "0" in the displays, Run again.
    EXPECT_EQ(rig.commits(), start + 5);
    EXPECT_FALSE(rig.last().on());
    EXPECT_EQ(rig.sequence.displays().function, QStringLiteral("0"));
    EXPECT_EQ(rig.sequence.displays().time, QStringLiteral("0"));
    EXPECT_TRUE(rig.sequence.runEnabled());
    EXPECT_FALSE(rig.sequence.running());
    // The step timer is stopped as well, so nothing more is ticked after the run.
    EXPECT_FALSE(rig.sequence.stepTimerActive());
}

// Each case runs a single tab-separated line in a fresh rig: function, frequency, amplitude, time.
// The cases cover a comma as the decimal sign ("1,5e3" gives 1500), spaces inside the frequency,
// and amplitudes clamped to 8 and raised to 0.2. They also cover the range being picked by
// frequency: 1e6 Hz gives 1000 in "500k" for Sine but 500 for Square, and 0.001 Hz is raised to 5
// in "0.05Hz". A time of 0 leaves the step waiting with Next step shown; the timed case does not
// show it.
TEST(WaveSequence, OneLineEach) {
    struct Case {
        const char* line;
        WaveKind kind;
        const char* range;
        double value; // frequency in the range's unit
        double vpp;
        bool nextStep;
    };
    const Case cases[] = {
        {"2\t1,5e3\t2\t0", WaveKind::Square, "5k", 1500, 2, true},
        {"1\t1 000\t10\t0", WaveKind::Sine, "5k", 1000, 8, true}, // spaces in the frequency; 10 V
        {"3\t1000\t0,05\t0", WaveKind::Triangle, "5k", 1000, 0.2, true},
        {"1\t1e6\t5\t0", WaveKind::Sine, "500k", 1000, 5, true}, // Sine reaches 1000 kHz in range 8
        {"2\t1e6\t5\t0", WaveKind::Square, "500k", 500, 5, true},
        {"1\t0.001\t5\t0", WaveKind::Sine, "0.05Hz", 5, 5, true}, // limited to 5 mHz
        {"1\t100\t5\t1e300", WaveKind::Sine, "500Hz", 100, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SequenceRig rig;
        const int start = rig.commits();
        rig.run({QString::fromLatin1(c.line)});
        // Exactly one upload per line, whatever was clamped or moved to another range.
        EXPECT_EQ(rig.commits(), start + 1);
        EXPECT_TRUE(rig.generator.state().isDown(c.kind));
        EXPECT_EQ(rig.range(), QString::fromLatin1(c.range));
        EXPECT_NEAR(rig.generator.state().frequency, c.value, 1e-9);
        EXPECT_NEAR(rig.generator.state().amplitude, c.vpp, 1e-9);
        EXPECT_EQ(rig.sequence.nextStepShown(), c.nextStep);
        EXPECT_TRUE(rig.warnings().isEmpty());
    }
    // A huge time: the longest interval the step timer has, the countdown as written.
    SequenceRig rig;
    rig.run({QStringLiteral("1\t100\t5\t1e300")});
    // The timer interval is capped at kLongestStepMs, while countdown() keeps the full time as a
    // 64-bit count above 2^50 rather than clamping it.
    EXPECT_EQ(rig.sequence.stepTimerInterval(), WaveSequence::kLongestStepMs);
    EXPECT_GT(rig.sequence.countdown(), std::int64_t{1} << 50);
}

// Both lines have time 0, so no timer runs and the Square is still down 100 s later. Each
// NextStepClick plays one line, and the click after the last line ends the list in the off state
// and hides the button.
TEST(WaveSequence, NextStepRunsTheNextLine) {
    SequenceRig rig;
    rig.run({QStringLiteral("2\t1,5e3\t2\t0"), QStringLiteral("3\t800\t6\t0")});
    ASSERT_TRUE(rig.sequence.nextStepShown());
    EXPECT_FALSE(rig.sequence.stepTimerActive());
    rig.clock.advance(100000); // waits
    EXPECT_TRUE(rig.generator.state().isDown(WaveKind::Square));
    rig.sequence.NextStepClick();
    EXPECT_TRUE(rig.generator.state().isDown(WaveKind::Triangle));
    rig.sequence.NextStepClick();
    EXPECT_FALSE(rig.generator.state().on()); // the end
    EXPECT_FALSE(rig.sequence.nextStepShown());
}

// Each bad list must give exactly one warning naming the 1-based line. The generator is then off,
// the run is over and Run is enabled again. A space where a tab belongs gives the "Missing data"
// text, while an unreadable number, nan, -inf or "1,000,0" gives "Error on line".
TEST(WaveSequence, BadLinesAreReportedWithTheirNumber) {
    struct Case {
        QStringList lines;
        const char* message;
    };
    const Case cases[] = {
        {{QStringLiteral("1\t1000\t5\t1"), QStringLiteral("1 1000 5 10")},
         "Missing data or missing separator (Tab) on the line 2 of the input data."},
        {{QStringLiteral("1\t1000\t5 10")},
         "Missing data or missing separator (Tab) on the line 1 of the input data."},
        {{QStringLiteral("1\tabc\t5\t10")}, "Error on line 1 of the input data."},
        {{QStringLiteral("x\t1000\t5\t10")}, "Error on line 1 of the input data."},
        {{QStringLiteral("1\t1000\t5\tnan")}, "Error on line 1 of the input data."},
        {{QStringLiteral("1\t1000\t5\t-inf")}, "Error on line 1 of the input data."},
        {{QStringLiteral("1\t1,000,0\t5\t10")}, "Error on line 1 of the input data."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.join(u'|').toStdString());
        SequenceRig rig;
        rig.run(c.lines);
        rig.clock.advance(2000);
        EXPECT_EQ(rig.warnings(), QStringList{QStringLiteral("warning: ") + QString::fromLatin1(c.message)});
        EXPECT_FALSE(rig.generator.state().on());
        EXPECT_FALSE(rig.sequence.running());
        EXPECT_TRUE(rig.sequence.runEnabled());
    }
}

TEST(WaveSequence, AShortLineEndsTheListOrRestartsItWithRepeat) {
    const QStringList list{QStringLiteral("1\t1000\t5\t1"), QStringLiteral("12345678"),
                           QStringLiteral("2\t1000\t5\t1")};
    SequenceRig rig;
    rig.run(list);
    rig.clock.advance(1000);
    EXPECT_FALSE(rig.generator.state().on());
    EXPECT_FALSE(rig.sequence.running());

    SequenceRig again;
    again.sequence.setRepeat(true);
    again.run(list);
    const int first = again.commits();
    again.clock.advance(1000); // back to the first line
    EXPECT_EQ(again.commits(), first + 1);
    EXPECT_TRUE(again.generator.state().isDown(WaveKind::Sine));
    EXPECT_TRUE(again.sequence.running());
    again.sequence.ExitClick();
    // One tick is allowed after ExitClick before the stopped run and the off output are checked.
    again.clock.advance(WaveSequence::kTickMs);
    EXPECT_FALSE(again.sequence.running());
    EXPECT_FALSE(again.generator.state().on());
}

// When the bad line is the first one, Repeat cannot loop: there is one warning, and after 5000 ms
// the run has ended.
TEST(WaveSequence, RepeatOverABadFirstLineEndsTheRun) {
    SequenceRig rig;
    rig.sequence.setRepeat(true);
    rig.run({QStringLiteral("1 1000 5 10")});
    rig.clock.advance(5000);
    EXPECT_EQ(rig.warnings().size(), 1);
    EXPECT_FALSE(rig.sequence.running());
    // After a good line, a bad one restarts the list once per pass.
    SequenceRig rig2;
    rig2.sequence.setRepeat(true);
    rig2.run({QStringLiteral("1\t1000\t5\t1"), QStringLiteral("1 1000 5 10")});
    rig2.clock.advance(1000 + 2 * WaveSequence::kTickMs);
    EXPECT_EQ(rig2.warnings().size(), 1);
    EXPECT_TRUE(rig2.sequence.running());
    EXPECT_TRUE(rig2.generator.state().isDown(WaveKind::Sine));
}

TEST(WaveSequence, TheSameWaveformTwiceAndFunctionZero) {
    SequenceRig rig;
    rig.run({QStringLiteral("1\t1000\t5\t1"), QStringLiteral("1\t2000\t5\t1"),
             QStringLiteral("0\t1200\t3\t1"), QStringLiteral("4\t300\t7\t1\tnone.lib")});
    const int first = rig.commits();
    rig.clock.advance(1000);
    EXPECT_EQ(rig.commits(), first + 1); // a Sine still down is not pressed up
    EXPECT_TRUE(rig.last().on());
    EXPECT_NEAR(rig.last().hertz(), 2000, 1e-3);
    // The Sine's table is kept so the later fallback step can be compared with it.
    const auto sine = rig.last().table;
    rig.clock.advance(1000); // function 0: the Sine at the new values
    EXPECT_EQ(rig.commits(), first + 2);
    EXPECT_TRUE(rig.generator.state().isDown(WaveKind::Sine));
    EXPECT_NEAR(rig.last().hertz(), 1200, 1e-3);
    EXPECT_NEAR(rig.generator.state().amplitude, 3, 1e-9);
    rig.clock.advance(1000); // a library file that is not there: the Sine at 300 Hz, and a message
    EXPECT_EQ(rig.commits(), first + 3);
    EXPECT_TRUE(rig.generator.state().isDown(WaveKind::Sine));
    // The fallback uploads the same table as the Sine before, not a library table.
    EXPECT_EQ(rig.last().table, sine);
    EXPECT_NEAR(rig.last().hertz(), 300, 1e-3);
    // Exactly one warning, and it names the missing file.
    ASSERT_EQ(rig.warnings().size(), 1);
    EXPECT_TRUE(rig.warnings()[0].contains(QStringLiteral("none.lib")));

    // Function 0 before any waveform: the off state.
    SequenceRig fresh;
    const int before = fresh.commits();
    fresh.run({QStringLiteral("0\t1200\t3\t1")});
    // Function 0 with no earlier waveform still costs one upload, and that upload is the off
    // state.
    EXPECT_EQ(fresh.commits(), before + 1);
    EXPECT_FALSE(fresh.last().on());
}

// Peak offset is switched on before the run. The step must clear it without a separate upload:
// exactly one upload, with the output on.
TEST(WaveSequence, StepsLeaveTheOffsetModesWithoutAnUploadOfTheirOwn) {
    SequenceRig rig;
    rig.generator.setPeakOffset(true);
    const int before = rig.commits();
    rig.run({QStringLiteral("2\t1000\t4\t1")});
    EXPECT_EQ(rig.commits(), before + 1);
    EXPECT_FALSE(rig.generator.state().peakOffset);
    EXPECT_TRUE(rig.last().on());
}

TEST(WaveSequence, TheMainWindowsRunIsDisabledDuringATick) {
    SequenceRig rig;
    QStringList seen;
    // setMainRunEnabled is a callback. The test records each call and marks it "/step" when the
    // function display already shows "1" at that moment.
    rig.sequence.setMainRunEnabled = [&](bool on) {
        seen << QString::fromLatin1(on ? "on" : "off") +
                    (rig.sequence.displays().function == QStringLiteral("1") ? QStringLiteral("/step")
                                                                             : QString());
    };
    rig.run({QStringLiteral("1\t1000\t5\t1")});
    // Exactly two calls: off first, then on once the step's function is already in the display.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("off"), QStringLiteral("on/step")}));
}

// Save As writes the list and sets the caption from the file name. Another rig then opens the same
// file and gets the line back unmodified.
TEST(WaveSequence, ListFiles) {
    SequenceRig rig;
    const QString path = rig.user.file(QStringLiteral("steps.txt"));
    rig.sequence.setLines({QStringLiteral("2\t1000\t5\t0")});
    rig.prompts.answerFile(path);
    ASSERT_TRUE(rig.sequence.SaveAsClick());
    EXPECT_EQ(rig.sequence.caption(), QStringLiteral("Wave Sequence - steps.txt"));
    // The save question is asked with "noname.txt" preset and a text-file filter.
    EXPECT_EQ(rig.prompts.fileQuestions.last().presetName, QStringLiteral("noname.txt"));
    EXPECT_EQ(rig.prompts.fileQuestions.last().filter, QStringLiteral("Text file (*.txt);;All files (*)"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Lines are written with CR LF endings.
    EXPECT_EQ(f.readAll(), QByteArray("2\t1000\t5\t0\r\n"));

    SequenceRig other;
    other.prompts.answerFile(path);
    other.sequence.OpenClick();
    EXPECT_EQ(other.sequence.lines(), QStringList{QStringLiteral("2\t1000\t5\t0")});
    // A freshly opened list is not marked as modified.
    EXPECT_FALSE(other.sequence.modified());
    EXPECT_EQ(other.sequence.caption(), QStringLiteral("Wave Sequence - steps.txt"));
}

// ---- the serial port ----

TEST(SerialLines, TheAssembler) {
    // Each case feeds its chunks to a fresh assembler and collects every line that add returns. A
    // CR ends a line, an LF anywhere is dropped (even inside "5\n\t0"), and a line may be split
    // across chunks. The 8-byte line is kept while the 7-byte one is not, and 79 bytes are kept.
    struct Case {
        std::vector<QByteArray> chunks;
        QStringList lines;
    };
    // 100 bytes with no CR are too long: they and everything up to the next CR are dropped. That
    // is why the sixth case loses the "1\t1000\t5\t0" that follows them.
    const QByteArray hundred(100, 'x');
    const Case cases[] = {
        {{"12345678\r"}, {QStringLiteral("12345678")}},
        {{"1234567\r"}, {}},
        {{"1\t1000\t5\t0\r\n2\t1000\t5\t0\r\n"},
         {QStringLiteral("1\t1000\t5\t0"), QStringLiteral("2\t1000\t5\t0")}},
        {{"1\t10", "00\t5\n\t0\r"}, {QStringLiteral("1\t1000\t5\t0")}},
        {{hundred + "\r2\t1000\t5\t0\r"}, {QStringLiteral("2\t1000\t5\t0")}}, // dropped up to its CR
        {{hundred, "1\t1000\t5\t0\r", "3\t800\t5\t0\r"}, {QStringLiteral("3\t800\t5\t0")}},
        {{QByteArray(79, 'y') + "\r"}, {QString(79, u'y')}},
    };
    for (const Case& c : cases) {
        SerialLineAssembler a;
        QStringList lines;
        for (const QByteArray& chunk : c.chunks) lines += a.add(chunk);
        // The failure message shows the first 20 bytes of the first chunk.
        EXPECT_EQ(lines, c.lines) << c.chunks.front().left(20).toStdString();
    }
}

TEST(WaveSequence, SerialLinesRunAsTheyArrive) {
    SequenceRig rig;
    // The settings callback checks the offered baud rate of 9600 and returns the same settings
    // with a fake port path.
    rig.sequence.askSettings = [](const SerialSettings& s) {
        EXPECT_EQ(s.baud, 9600);
        SerialSettings chosen = s;
        chosen.port = QStringLiteral("/dev/ttyFAKE");
        return std::optional<SerialSettings>(chosen);
    };
    // Repeat is set before the port is chosen, so the checks below can show that choosing the port
    // clears and disables it.
    rig.sequence.setRepeat(true);
    ASSERT_TRUE(rig.sequence.selectSerialPort());
    EXPECT_EQ(rig.sequence.caption(), QStringLiteral("Wave Sequence - Input Port: /dev/ttyFAKE"));
    EXPECT_EQ(rig.sequence.openButtonCaption(), QStringLiteral("COM Setup.."));
    EXPECT_FALSE(rig.sequence.repeat());
    EXPECT_FALSE(rig.sequence.repeatEnabled());
    EXPECT_TRUE(rig.sequence.lines().isEmpty());
    rig.clock.advance(WaveSequence::kTickMs); // nothing yet: the off state, waiting for lines
    const int start = rig.commits();
    // The run is already going with an empty list, waiting for lines.
    EXPECT_TRUE(rig.sequence.running());

    // A line is played at the first tick after it arrives.
    rig.port.send("1\t1000\t5\t0\r\n");
    rig.clock.advance(WaveSequence::kTickMs);
    EXPECT_EQ(rig.commits(), start + 1);
    EXPECT_TRUE(rig.generator.state().isDown(WaveKind::Sine));
    EXPECT_FALSE(rig.sequence.nextStepShown()); // the next line is the next step
    // The second line ends with CR only and has a time of 2 s.
    rig.port.send("2\t2000\t5\t2\r");
    rig.clock.advance(WaveSequence::kTickMs);
    EXPECT_EQ(rig.commits(), start + 2);
    EXPECT_TRUE(rig.generator.state().isDown(WaveKind::Square));
    // A timed step with no line after it: the end of the list (off), and the run goes on.
    rig.clock.advance(2000);
    // After the 2 s the off state is the third upload.
    EXPECT_EQ(rig.commits(), start + 3);
    EXPECT_FALSE(rig.last().on());
    // The 100 bytes of '1' are dropped up to their CR, so only the triangle line runs. lines()
    // then holds the three good lines and no warning has been given.
    rig.port.send(QByteArray(100, '1'));
    rig.port.send("\r3\t800\t6\t0\r");
    rig.clock.advance(WaveSequence::kTickMs);
    EXPECT_EQ(rig.commits(), start + 4);
    EXPECT_TRUE(rig.generator.state().isDown(WaveKind::Triangle));
    EXPECT_EQ(rig.sequence.lines().size(), 3);
    EXPECT_TRUE(rig.warnings().isEmpty());

    // The adapter is pulled: a message, the run ends, the source is "File " again.
    rig.port.unplug();
    // Unplugging gives exactly one warning, with the port path and the system's error text.
    ASSERT_EQ(rig.warnings().size(), 1);
    EXPECT_EQ(rig.warnings()[0],
              QStringLiteral("warning: The serial port /dev/ttyFAKE stopped: No such device"));
    EXPECT_EQ(rig.sequence.source(), WaveSequence::Source::File);
    EXPECT_FALSE(rig.sequence.running());
    EXPECT_FALSE(rig.last().on());
    EXPECT_TRUE(rig.sequence.runEnabled());
    EXPECT_EQ(rig.sequence.caption(), QStringLiteral("Wave Sequence"));
}

TEST(WaveSequence, SelectingTheSerialPort) {
    // An edited list: Cancel stays with "File ", No goes on; a port that does not open.
    SequenceRig rig;
    rig.sequence.setLines({QStringLiteral("1\t1000\t5\t0")});
    // answer3 sets the reply to the "save changes?" question. On Cancel, nothing is opened.
    rig.prompts.answer3(YesNoCancel::Cancel);
    EXPECT_FALSE(rig.sequence.selectSerialPort());
    EXPECT_EQ(rig.prompts.calls.last(),
              QStringLiteral(
                  "yesNoCancel: The text in the edit window has changed.\rDo you want to save changes?"));
    EXPECT_TRUE(rig.port.opened.isEmpty());
    rig.prompts.answer3(YesNoCancel::No);
    // refuse makes the fake port fail to open with this text. The warning repeats it, the source
    // stays File, and the edited list is kept.
    rig.port.refuse = QStringLiteral("Permission denied");
    EXPECT_FALSE(rig.sequence.selectSerialPort());
    EXPECT_EQ(rig.prompts.calls.last(), QStringLiteral("warning: Cannot open /dev/ttyS0: Permission denied"));
    EXPECT_EQ(rig.sequence.source(), WaveSequence::Source::File);
    EXPECT_EQ(rig.sequence.openButtonCaption(), QStringLiteral("Open..."));
    EXPECT_EQ(rig.sequence.lines(), QStringList{QStringLiteral("1\t1000\t5\t0")}); // kept
    // Yes saves first; a cancelled save stays with "File ".
    rig.prompts.answer3(YesNoCancel::Yes);
    // No file has been answered for the save, so the save is cancelled and the selection fails.
    EXPECT_FALSE(rig.sequence.selectSerialPort());
    rig.prompts.answer3(YesNoCancel::Yes);
    rig.prompts.answerFile(rig.user.file(QStringLiteral("kept.txt")));
    rig.port.refuse.clear();
    // With a file answered and refuse cleared, the save goes ahead, the port opens and the file
    // exists.
    EXPECT_TRUE(rig.sequence.selectSerialPort());
    EXPECT_TRUE(QFile::exists(rig.user.file(QStringLiteral("kept.txt"))));
    // "File " again closes the port.
    rig.sequence.selectFile();
    EXPECT_FALSE(rig.port.isOpen());
    EXPECT_EQ(rig.sequence.caption(), QStringLiteral("Wave Sequence"));
    // Going back to File enables Repeat again.
    EXPECT_TRUE(rig.sequence.repeatEnabled());
}

} // namespace
