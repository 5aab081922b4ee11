// The recorder's data files: the exact bytes of "Save Data" and AutoSave files, the header
// rules, reading files back page by page, files that are refused (changing nothing), an
// AutoSave that cannot be written, and a file whose recording was cut short.

#include "RecorderRig.h"
#include "recorder/TessalyFile.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::recorder;

namespace {

// Returns an empty array when the file cannot be opened. A missing file then fails the byte
// comparisons instead of aborting, and an armed file that nothing was written to reads as empty.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes the bytes exactly as given, with no line-end conversion, so hand-built CRLF texts reach
// the disk unchanged. A failed open records a fatal failure and skips the write.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A fixed wall-clock origin. The recorder's clock is this plus the virtual milliseconds, so START
// and STOP stamps are reproducible and can be predicted with stamp().
const QDateTime kStart(QDate(2024, 3, 9), QTime(14, 5, 7));

// The counter starts at 300, and 32 reports are discarded when a recording starts. The first
// sample therefore comes from report 332 = 256 + 76: CH1 byte 76, CH2 byte 1.
class RecorderFiles : public ::testing::Test, protected test::RecorderRig {
protected:
    RecorderFiles() {
        enter();
        countReports(300);
        recorder.wallClock = [this] { return kStart.addMSecs(clock.nowMs()); };
    }
    // Line N of a counter recording whose first sample came from report `first`.
    static QByteArray line(std::int64_t n, int report) {
        // Files hold the raw report bytes, not the stored 255 - byte values. For example, line(1,
        // 332) gives "1\t76\t1\r\n".
        return QByteArray::number(n) + '\t' + QByteArray::number(report & 0xFF) + '\t' +
               QByteArray::number((report >> 8) & 0xFF) + "\r\n";
    }
    // Built with tessaly::stampOf and the default QLocale, so the expected stamp follows the
    // machine's locale and not a fixed format.
    QByteArray stamp(const char* label, std::int64_t atMs) const {
        const RecorderStamp s = tessaly::stampOf(kStart.addMSecs(atMs), QLocale());
        return QByteArray(label) + '\t' + s.date.toUtf8() + '\t' + s.time.toUtf8() + "\r\n";
    }
    static QByteArray headerTail(const char* timeDiv = "100 = 1s", const char* ch1 = "2V",
                                 const char* ch2 = "2V") {
        return QByteArray("\r\nTIME STEP:\r\n") + timeDiv + "\r\n\r\nVOLTAGE STEP:\r\nCH1:  32 = " + ch1 +
               "\r\nCH2:  32 = " + ch2 + "\r\n\r\nN\tCH1\tCH2\r\n\r\n";
    }
    // An AutoSave recording of `ticks` samples into `path`.
    void autosave(const QString& path, int ticks) {
        // true requires a new file, as OpeningLeavesAnArmedAutoSaveAlone shows. If arming is
        // refused, the ASSERT leaves the helper before any recording starts.
        ASSERT_TRUE(recorder.armAutoSave(path, true));
        start();
        this->ticks(ticks);
        // Stopping the Run is what writes the final STOP stamp into the AutoSave file.
        recorder.SpeedButtonRunClick(false);
    }
    // Runs pending events once, so the result of openDataFile, including any prompt, is in place
    // before the test reads state.
    void open(const QString& path) {
        recorder.openDataFile(path);
        QCoreApplication::processEvents();
    }
    // A snapshot of the store, compared before and after refused files to prove nothing changed.
    std::vector<int> storeCopy() const { return {recorder.store().begin(), recorder.store().end()}; }

    // Each test gets its own temporary directory; dir.file builds paths inside it.
    test::TempDir dir;
};

} // namespace

// A Single of 2001 ticks leaves 2000 samples. Save Data numbers its lines from 1, so line n holds
// report 332 + n - 1. The stop stamp is expected at 2 + 2001 × 10 = 20012 virtual ms.
TEST_F(RecorderFiles, SaveDataWritesTheScreenExactly) {
    start(true);
    ticks(2001);
    const QString path = dir.file(QStringLiteral("single.txt"));
    prompts.answerFile(path);
    // N1Click asks the prompts for a file name; answerFile above supplies the path.
    recorder.N1Click();
    // Save Data spells its labels "START: " and "STOP : ". AutoSave uses "STOP:  " instead.
    QByteArray expected = stamp("START: ", 0) + stamp("STOP : ", 2 + 2001 * 10) + headerTail();
    for (int n = 1; n <= 2000; ++n) expected += line(n, 332 + n - 1);
    EXPECT_EQ(readFile(path), expected);
    EXPECT_EQ(prompts.fileQuestions.front().filter, QStringLiteral("Text file (*.txt);;All files (*.*)"));
    EXPECT_EQ(prompts.fileQuestions.front().defaultSuffix, QStringLiteral("txt"));
    EXPECT_EQ(prompts.fileQuestions.front().presetName, QStringLiteral("*.txt"));

    // A Run stopped at sample index 700: lines 700..2000 hold zeros, and an annotation follows.
    RecorderAnnotation a;
    // The trailing empty line is not written: the block below gives a count of 2 and ends with one
    // blank line.
    a.lines = {QStringLiteral("Pump 3"), QStringLiteral("valve open"), QString()};
    a.x = 40;
    a.y = 60;
    a.shown = true;
    recorder.setAnnotation(a);
    start();
    ticks(700);
    recorder.SpeedButtonRunClick(false);
    // saveData takes the path directly, without asking the prompts.
    ASSERT_TRUE(recorder.saveData(path));
    const QByteArray text = readFile(path);
    EXPECT_TRUE(text.contains("\r\n699\t" + QByteArray::number((332 + 2001 + 32 + 698) & 0xFF)));
    EXPECT_TRUE(text.contains("\r\n700\t0\t0\r\n"));
    // The comment block is COMMENT, the line count, x, y, a 0/1 flag (0 here, with transparent
    // unset), the text lines, then a blank line.
    EXPECT_TRUE(
        text.endsWith("\r\n2000\t0\t0\r\nCOMMENT\r\n2\r\n40\r\n60\r\n0\r\nPump 3\r\nvalve open\r\n\r\n"));
}

// Without a recording, Save Data is disabled, refuses the path, and creates no file.
TEST_F(RecorderFiles, SaveDataNeedsARecordingOfTwoSamples) {
    const QString path = dir.file(QStringLiteral("none.txt"));
    EXPECT_FALSE(recorder.saveDataEnabled());
    EXPECT_FALSE(recorder.saveData(path));
    EXPECT_FALSE(QFile::exists(path));
}

// AutoSave numbers its lines from 0 (report 332 + n). It keeps writing across the 2001-sample
// wrap, and the stop stamp comes after a blank line.
TEST_F(RecorderFiles, AutoSaveStreamsEveryTickAndEndsWithTheStopLine) {
    const QString path = dir.file(QStringLiteral("auto.txt"));
    prompts.answerFile(path);
    recorder.N2Click();
    EXPECT_TRUE(recorder.state().autosave);
    EXPECT_TRUE(QFile::exists(path)); // created at once
    start();
    ticks(2005); // across a wrap: the file goes on
    recorder.SpeedButtonRunClick(false);
    QByteArray expected = "\r\n" + stamp("START: ", 0) + headerTail();
    for (int n = 0; n < 2005; ++n) expected += line(n, 332 + n);
    expected += "\r\n" + stamp("STOP:  ", 2 + 2005 * 10);
    EXPECT_EQ(readFile(path), expected);
    // Arming covers one recording: the second Run leaves the file byte for byte as it was.
    EXPECT_FALSE(recorder.state().autosave); // one recording only
    start();
    ticks(3);
    recorder.SpeedButtonRunClick(false);
    EXPECT_EQ(readFile(path), expected);
}

TEST_F(RecorderFiles, AutoSaveThatCannotBeWrittenIsReportedOnceAndTheRecordingGoesOn) {
    // /dev/full opens but refuses every write. false lets an existing file be used.
    ASSERT_TRUE(recorder.armAutoSave(QStringLiteral("/dev/full"), false));
    start();
    // 150 ticks of 10 ms take 1.5 s, past the first second, when buffered samples are written and
    // the write fails.
    ticks(150); // past the first second: the buffer goes out and fails
    // Lets the warning prompt be delivered before it is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(recorder.recording());
    EXPECT_FALSE(recorder.state().autosave);
    ASSERT_EQ(prompts.calls.size(), 1) << prompts.calls.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(prompts.calls[0].startsWith(QStringLiteral("warning: AutoSave stopped: \"/dev/full\"")));
    EXPECT_TRUE(prompts.calls[0].contains(QStringLiteral("No sample was written.")));
    ticks(300);
    recorder.SpeedButtonRunClick(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts.calls.size(), 1);
    // 150 + 300 ticks of Run, stopped, leave 449 samples: one fewer than the ticks, as for any
    // stopped Run.
    EXPECT_EQ(recorder.state().recordLength, 449);
}

TEST(TessalyHeader, TheLastLabelOfTheTableWins) {
    struct Case {
        const char* line5;
        const char* line8;
        const char* line9;
        const char* timeDiv; // nullptr: refused
        int ch1, ch2;
    };
    const Case cases[] = {
        {"100 = 1s", "CH1:  32 = 2V", "CH2:  32 = 5V", "1s", 1, 0},
        {"50 = 0.5s", "CH1:  32 = 0.2V", "CH2:  32 = 0.5V~", "0.5s", 4, 3},
        {"5 = 50ms", "CH1:  32 = 0.1V", "CH2:  32 = 1V", "50ms", 5, 2},
        {"100 = 2000s", "CH1:  32 = 5V~", "CH2:  32 = 2V", "2000s", 0, 1},
        {"100 = 3s", "CH1:  32 = 2V", "CH2:  32 = 2V", nullptr, 1, 1},
        {"100 = 1s", "CH1:  32 = 3V", "CH2:  32 = 2V", nullptr, -1, 1},
    };
    for (const Case& c : cases) {
        std::vector<QByteArray> lines(12);
        lines[4] = c.line5;
        lines[7] = c.line8;
        lines[8] = c.line9;
        const tessaly::HeaderInfo info = tessaly::parseHeader(lines);
        EXPECT_EQ(info.valid(), c.timeDiv != nullptr) << c.line5;
        if (c.timeDiv) {
            EXPECT_EQ(info.timebaseRow, recorderTimebaseRow(c.timeDiv)) << c.line5;
        }
        EXPECT_EQ(info.ch1Range, c.ch1) << c.line8;
        EXPECT_EQ(info.ch2Range, c.ch2) << c.line9;
    }
}

// Checked in three locales, so no single format is assumed.
TEST(TessalyStamp, ShortDateAndLongTimeWithoutZoneOrTab) {
    const QDateTime when(QDate(2024, 12, 31), QTime(23, 59, 58));
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::German, QLocale::Germany), QLocale::c()}) {
        const RecorderStamp s = tessaly::stampOf(when, locale);
        EXPECT_EQ(s.date, locale.toString(when.date(), QLocale::ShortFormat));
        EXPECT_FALSE(s.time.contains(QLatin1Char('\t')));
        EXPECT_TRUE(s.time.contains(QStringLiteral("59:58"))) << s.time.toStdString();
        EXPECT_FALSE(s.time.contains(when.timeZoneAbbreviation())) << s.time.toStdString();
        EXPECT_EQ(s.time, s.time.trimmed());
    }
}

// The written count excludes the trailing empty line, and reading appends an empty QString.
// Passing the read lines back therefore reproduces the same bytes.
TEST(TessalyComment, ReadingAddsTheEmptyLineAndWritingLeavesItOut) {
    RecorderAnnotation a;
    a.lines = {QStringLiteral("one"), QStringLiteral("two")};
    a.x = 7;
    a.y = 9;
    a.shown = true;
    a.transparent = true;
    const QByteArray block = tessaly::commentBlock(a);
    EXPECT_EQ(block, QByteArray("COMMENT\r\n2\r\n7\r\n9\r\n1\r\none\r\ntwo\r\n\r\n"));
    std::vector<QByteArray> after = {"2", "7", "9", "1", "one", "two", ""};
    const auto c = tessaly::parseComment(after);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->lines, (QStringList{QStringLiteral("one"), QStringLiteral("two"), QString()}));
    RecorderAnnotation back = a;
    back.lines = c->lines;
    EXPECT_EQ(tessaly::commentBlock(back), block); // byte-stable
    a.shown = false;
    EXPECT_TRUE(tessaly::commentBlock(a).isEmpty());
    // A count of 0 with too few lines is refused, giving no comment.
    EXPECT_FALSE(tessaly::parseComment(std::vector<QByteArray>{"0", "7"}));
}

// 5000 AutoSave samples are read in 2000-sample pages: 0–1999, 2000–3999 and 4000–4999. Counting
// from report 0 means any instrument traffic would show up in the checks.
TEST_F(RecorderFiles, FiveThousandTicksPageForwardAndBack) {
    const QString path = dir.file(QStringLiteral("long.txt"));
    autosave(path, 5000);
    countReports(0); // what follows must not come from the instrument
    open(path);
    const RecorderState& s = recorder.state();
    auto expectPage = [&](std::int64_t firstN, int samples) {
        for (int i : {0, 1, samples - 1}) {
            const int report = 332 + static_cast<int>(firstN) + i;
            EXPECT_EQ(stored(0, i), 255 - (report & 0xFF)) << firstN << "+" << i;
            EXPECT_EQ(stored(1, i), 255 - ((report >> 8) & 0xFF)) << firstN << "+" << i;
        }
        for (int i = samples; i < 2000; ++i) ASSERT_EQ(stored(0, i), kBlank) << i;
    };
    expectPage(0, 2000);
    EXPECT_EQ(s.nextPageFirst, 2000);
    EXPECT_TRUE(s.nextEnabled);
    EXPECT_FALSE(s.previousEnabled);
    EXPECT_EQ(s.caption, QStringLiteral("Transient Recorder - long.txt"));
    // Save Data stays disabled while a file is shown.
    EXPECT_FALSE(recorder.saveDataEnabled());

    screen.setMarkers(RecorderScreen::Markers::Time);
    screen.dso_down(kX0 + 620, kY0 + 128);
    screen.dso_up(kX0, kY0 + 128);
    // The time marker dragged to x0 reads sample 0 of the page. With 100 samples per second, the
    // second page starts 2000 / 100 = 20 s later.
    EXPECT_EQ(screen.timeReadout(), QStringLiteral("t: 0.00s"));

    recorder.NextPage();
    expectPage(2000, 2000);
    EXPECT_EQ(s.nextPageFirst, 4000);
    EXPECT_TRUE(s.nextEnabled);
    EXPECT_TRUE(s.previousEnabled);
    EXPECT_EQ(screen.timeReadout(), QStringLiteral("t: 20.00s"));

    recorder.NextPage();
    expectPage(4000, 1000); // then the empty line before the stop line ends the data
    // nextPageFirst still advances by 2000, to 6000, even though the data ended at 5000.
    EXPECT_EQ(s.nextPageFirst, 6000);
    EXPECT_FALSE(s.nextEnabled);
    EXPECT_TRUE(s.previousEnabled);

    recorder.PreviousPage();
    expectPage(2000, 2000);
    EXPECT_EQ(s.nextPageFirst, 4000);
    EXPECT_TRUE(s.nextEnabled);
    EXPECT_TRUE(s.previousEnabled);
    EXPECT_EQ(model.streamCounter, 0); // the instrument was not asked for anything
    EXPECT_TRUE(prompts.calls.isEmpty()) << prompts.calls.join(QLatin1Char('\n')).toStdString();
}

// 2500 samples make the second page 500 long, with no next page, until the file grows.
TEST_F(RecorderFiles, AFileChangedSinceIsIndexedAgain) {
    const QString path = dir.file(QStringLiteral("grow.txt"));
    autosave(path, 2500);
    open(path);
    recorder.NextPage();
    EXPECT_EQ(recorder.state().nextPageFirst, 4000); // the data ended on that page
    EXPECT_FALSE(recorder.state().nextEnabled);
    // Another recording appends to the same file name: longer now.
    QByteArray text = readFile(path);
    // indexOf finds the CRLF that ends the last sample line. Keeping two bytes past it drops only
    // the blank line and the STOP stamp, so the new lines follow on directly.
    text.chop(text.size() - text.indexOf("\r\n\r\nSTOP:") - 2);
    for (int n = 2500; n < 4100; ++n) text += QByteArray::number(n) + "\t1\t2\r\n";
    writeFile(path, text);
    recorder.PreviousPage();
    recorder.NextPage();
    EXPECT_EQ(recorder.state().nextPageFirst, 4000);
    EXPECT_TRUE(recorder.state().nextEnabled);
    EXPECT_EQ(stored(0, 1999), 255 - 1);
}

TEST_F(RecorderFiles, ARefusedFileChangesNothing) {
    start();
    ticks(300);
    recorder.SpeedButtonRunClick(false);
    const QString good = dir.file(QStringLiteral("good.txt"));
    autosave(good, 2100);
    open(good);
    const std::vector<int> before = storeCopy();
    const RecorderState state = recorder.state();
    prompts.calls.clear();

    const QByteArray header = "\r\nSTART: \td\tt\r\n" + headerTail();
    const QByteArray comment = "\r\nCOMMENT\r\n1\r\n5\r\n5\r\n0\r\nnew text\r\n\r\n";
    struct Case {
        const char* name;
        QByteArray text;
        const char* message; // what the "File Error" window says after the file name
    };
    const Case cases[] = {
        {"refused.txt", "\r\nSTART: \td\tt\r\n" + headerTail("100 = 3s") + "0\t1\t2\r\n" + comment,
         "  is not a valid Tessaly data file."},
        {"letters.txt", header + "0\t1\t2\r\n1\tabc\t7\r\n" + comment, "  line 14 is not a sample line"},
        {"range.txt", header + "0\t1\t2\r\n1\t2\t256\r\n", "  line 14 is not a sample line"},
        {"short.txt", header + "0\t1\t2\r\n1\t2\r\n", "  line 14 is not a sample line"},
        {"negative.txt", header + "0\t-1\t2\r\n", "  line 13 is not a sample line"},
    };
    // Each refused file must leave the store, path, caption, annotation and timebase as they were,
    // and re-enable the controls.
    for (const Case& c : cases) {
        const QString path = dir.file(QString::fromLatin1(c.name));
        writeFile(path, c.text);
        open(path);
        ASSERT_EQ(prompts.calls.size(), 1) << c.name;
        EXPECT_TRUE(prompts.calls[0].startsWith(QStringLiteral("fileError: ") + QString::fromLatin1(c.name) +
                                                QString::fromLatin1(c.message)))
            << prompts.calls[0].toStdString();
        prompts.calls.clear();
        EXPECT_EQ(storeCopy(), before) << c.name;
        EXPECT_EQ(recorder.state().loadedPath, state.loadedPath) << c.name;
        EXPECT_EQ(recorder.state().caption, state.caption) << c.name;
        EXPECT_EQ(recorder.state().annotation, state.annotation) << c.name;
        EXPECT_EQ(recorder.state().timebaseRow, state.timebaseRow) << c.name;
        EXPECT_TRUE(recorder.state().nextEnabled) << c.name; // every control comes back
        EXPECT_FALSE(recorder.recording());
    }
    // A file that does not exist gives a "cannot be opened" message.
    open(dir.file(QStringLiteral("missing.txt")));
    ASSERT_EQ(prompts.calls.size(), 1);
    EXPECT_TRUE(prompts.calls[0].contains(QStringLiteral("missing.txt\" cannot be opened")));
}

// Opening and paging another file must neither write to nor disarm the armed AutoSave. The shown
// file keeps its single STOP line.
TEST_F(RecorderFiles, OpeningLeavesAnArmedAutoSaveAlone) {
    const QString shown = dir.file(QStringLiteral("shown.txt"));
    autosave(shown, 2100);
    const QString armed = dir.file(QStringLiteral("armed.txt"));
    ASSERT_TRUE(recorder.armAutoSave(armed, true));
    open(shown);
    recorder.NextPage();
    recorder.PreviousPage();
    EXPECT_TRUE(recorder.state().autosave);
    EXPECT_TRUE(readFile(armed).isEmpty());
    EXPECT_EQ(readFile(shown).count("STOP:  "), 1);
    start();
    ticks(2);
    recorder.SpeedButtonRunClick(false);
    EXPECT_TRUE(readFile(armed).contains("STOP:  "));
    // An existing file is refused when it must be new.
    EXPECT_FALSE(recorder.armAutoSave(armed, true));
}

// 30 complete lines (0–29) are kept. The partial "30\t3" is ignored, and the user is informed
// rather than refused.
TEST_F(RecorderFiles, AnInterruptedAutoSaveFileOpensWithItsCompleteLines) {
    const QString path = dir.file(QStringLiteral("cut.txt"));
    QByteArray text = "\r\nSTART: \td\tt\r\n" + headerTail("100 = 10s");
    for (int n = 0; n < 30; ++n) text += QByteArray::number(n) + "\t" + QByteArray::number(n) + "\t9\r\n";
    text += "30\t3"; // the last line was being written
    writeFile(path, text);
    open(path);
    EXPECT_EQ(recorder.state().loadedPath, path);
    EXPECT_EQ(recorder.state().timeDivLabel, QStringLiteral("10s"));
    EXPECT_EQ(stored(0, 29), 255 - 29);
    EXPECT_EQ(stored(0, 30), kBlank);
    ASSERT_EQ(prompts.calls.size(), 1);
    EXPECT_TRUE(
        prompts.calls[0].startsWith(QStringLiteral("information: \"cut.txt\" ends without its STOP line")));
    EXPECT_TRUE(prompts.calls[0].contains(QStringLiteral("30 complete sample lines")));
}

// Reading a comment adds its empty last line, and a file with no COMMENT block hides the
// annotation.
TEST_F(RecorderFiles, ACommentIsReadIntoTheAnnotationAndNoCommentRemovesIt) {
    start();
    ticks(20);
    RecorderAnnotation a;
    a.lines = {QStringLiteral("first"), QStringLiteral("second")};
    a.x = 100;
    a.y = 80;
    a.shown = true;
    recorder.setAnnotation(a);
    recorder.SpeedButtonRunClick(false);
    const QString with = dir.file(QStringLiteral("with.txt"));
    ASSERT_TRUE(recorder.saveData(with));
    recorder.setAnnotation({});
    open(with);
    const RecorderAnnotation& read = recorder.state().annotation;
    EXPECT_TRUE(read.shown);
    EXPECT_EQ(read.lines, (QStringList{QStringLiteral("first"), QStringLiteral("second"), QString()}));
    EXPECT_EQ(read.x, 100);
    EXPECT_EQ(read.y, 80);
    const QString without = dir.file(QStringLiteral("without.txt"));
    writeFile(without, "\r\nSTART: \td\tt\r\n" + headerTail() + "0\t1\t2\r\n");
    open(without);
    EXPECT_FALSE(recorder.state().annotation.shown);
}

// 50-byte steps make indexing run across many clock steps. No progress appears before 500 ms; the
// first report says busy, with a percentage strictly between 0 and 100, and the last says done.
TEST_F(RecorderFiles, ALargeFileIsReadInStepsShowingProgressPastHalfASecond) {
    const QString path = dir.file(QStringLiteral("large.txt"));
    autosave(path, 5000);
    recorder.indexStepBytes = 50; // a large file, in small steps
    QSignalSpy progress(&recorder, &RecorderController::indexProgress);
    recorder.openDataFile(path);
    EXPECT_TRUE(recorder.indexing());
    // A Run request while indexing leaves the recorder stopped.
    recorder.SpeedButtonRunClick(true); // the window waits for the file
    EXPECT_FALSE(recorder.recording());
    clock.advance(400);
    EXPECT_TRUE(progress.isEmpty());
    clock.advance(200);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_TRUE(progress.first()[0].toBool());
    EXPECT_GT(progress.first()[1].toInt(), 0);
    EXPECT_LT(progress.first()[1].toInt(), 100);
    EXPECT_TRUE(recorder.indexing());
    ASSERT_TRUE(clock.advanceUntil([&] { return !recorder.indexing(); }, 5000));
    EXPECT_FALSE(progress.last()[0].toBool());
    EXPECT_EQ(recorder.state().loadedPath, path);
    EXPECT_TRUE(recorder.state().nextEnabled);

    // Given up half-way (the window closed): nothing changes.
    recorder.openDataFile(dir.file(QStringLiteral("none.txt")));
    prompts.calls.clear();
    const QString other = dir.file(QStringLiteral("other.txt"));
    QFile::copy(path, other);
    recorder.openDataFile(other);
    clock.advance(50);
    // stopRecording also ends indexing of the other file, so the earlier loaded path stays.
    recorder.stopRecording();
    EXPECT_FALSE(recorder.indexing());
    clock.advance(1000);
    EXPECT_EQ(recorder.state().loadedPath, path);
}
