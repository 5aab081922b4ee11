// The oscilloscope's file items as the user works them: each test triggers the menu item,
// answers the file question and looks at the file, the screen, the records, the controls and
// what reached the instrument.

#include "files/ScopeFiles.h"

#include "analysis/SpectrumAnalyzer.h"
#include "analysis/WaveformParameters.h"
#include "base/Numbers.h"
#include "files/SpectrumDataFile.h"
#include "files/gui/ScopeFileMenus.h"
#include "scope/Demo.h"
#include "support/ScopeRig.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

// Works the file menu items end to end on a fixture that joins the oscilloscope rig with its
// screen, trace history, spectrum analyzer, waveform parameters and file logic, with menus built
// by addScopeFileMenus on a menu bar. Tests capture a frame, pick an item by caption and answer
// the scripted file question with a name in a temporary folder. Then they compare the written
// bytes, the canvas, the records, the controls and the codes sent out. Opening a data file runs
// across controller loop passes, so choose advances the test clock until loading ends. Failed
// opens and saves show up as a fileError call on the prompts and must leave the earlier state in
// place.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An ASSERT here returns only from this helper, so the calling test carries on and then fails on
// the file's contents.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// As in the data-file test: lines keep their CR, and the empty piece after the last LF is dropped.
QList<QByteArray> fileLines(const QByteArray& bytes) {
    QList<QByteArray> l = bytes.split('\n');
    if (!l.isEmpty() && l.back().isEmpty()) l.removeLast();
    return l;
}

// A PNG whose header says width x height, with a correct checksum, and no pixels.
QByteArray pngClaiming(quint32 width, quint32 height) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage(1, 1, QImage::Format_RGB32).save(&buffer, "png");
    // The PNG starts with an 8-byte signature, then the IHDR chunk's 4-byte length and 4-byte
    // type, so its data, width then height as big-endian 32-bit values, begins at byte 16.
    char* ihdr = png.data() + 16; // after the signature, the chunk length and "IHDR"
    qToBigEndian(width, ihdr);
    qToBigEndian(height, ihdr + 4);
    quint32 crc = 0xFFFFFFFFu; // CRC-32 of the chunk type and data
    // The checksum covers bytes 12..28, the chunk type and its 13 data bytes, and is stored right
    // after them at 29; 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so
    // the polynomial is applied only then.
    for (int i = 12; i < 12 + 4 + 13; ++i) {
        crc ^= static_cast<quint8>(png[i]);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    qToBigEndian(crc ^ 0xFFFFFFFFu, png.data() + 12 + 4 + 13);
    return png;
}

// The oscilloscope with its screen, history, spectrum analyzer and parameter pass, and the file
// items in a menu bar as the main window has them.
class ScopeFilesTest : public ::testing::Test, public test::ScopeRig {
public: // the shared loading test works the fixture from outside
    // The default argument lets gtest build the fixture; DemoFilesTest passes true to take frames
    // from the seeded demo source instead of opening the link, whose open must return 0.
    explicit ScopeFilesTest(bool demoMode = false) : demo(clock, scope) {
        scope.setView(&screen);
        if (demoMode) {
            link.setDemoMode(true);
            scope.setDemoSource(&demo);
            demo.seed(7);
            demo.tee_demo_taulut();
        } else {
            EXPECT_EQ(link.OpenDeviceW(), 0);
        }
        scope.selectDefaults();
        parameters.setActive(true);
        // Each measured frame recomputes the parameter cells that the loading test reads.
        scope.consumers.measure = [this](bool) { parameters.measure(); };
        // File questions open in the temporary folder, which the save test checks through
        // q.folder.
        files.documentsFolder = dir.path();
        QMenu* history = new QMenu(&bar);
        addScopeFileMenus(files, bar, *fileMenu, history->addAction(QStringLiteral("Save History")),
                          history->addAction(QStringLiteral("Open History")));
    }

    // Matches the caption across every action of the bar, the history menu's included; a missing
    // item records a failure and returns a static dummy action so trigger and isEnabled still run.
    QAction* item(const QString& caption) {
        for (QAction* a : bar.findChildren<QAction*>())
            if (a->text() == caption) return a;
        ADD_FAILURE() << "no item " << caption.toStdString();
        static QAction none;
        return &none;
    }
    // The user picks the item and answers its file question with `name` in the folder.
    void choose(const QString& caption, const QString& name) {
        // An empty name answers the question with cancel.
        prompts.answerFile(name.isEmpty() ? QString() : dir.file(name));
        item(caption)->trigger();
        // Up to 20 loop passes are given for a replay to finish before loading must have ended.
        for (int i = 0; i < 20 && files.loading(); ++i) clock.advance(ScopeController::kLoopMs);
        EXPECT_FALSE(files.loading());
    }
    // A Single capture from the instrument or the demo source.
    void capture() {
        scope.SpeedButtonSingleClick(true);
        // The Single button stays down until a frame is taken; up to 200 passes are allowed.
        for (int i = 0; i < 200 && scope.state().acq.singleDown; ++i) clock.advance(ScopeController::kLoopMs);
        ASSERT_FALSE(scope.state().acq.singleDown);
    }
    bool enabledWhenOpened(const QString& caption) {
        // Items get their enabled state when the menu is about to show, so the signal is emitted
        // as opening the menu would.
        emit fileMenu->aboutToShow();
        return item(caption)->isEnabled();
    }
    std::vector<std::int32_t> display() const {
        const auto& d = scope.records().display;
        // The first 8192 display entries, channel 2's half then channel 1's, the same layout as a
        // data file's record.
        return {d.begin(), d.begin() + 8192};
    }
    // A data file of the sample pattern at 0.2 V and 1 V, zero levels 100 and 180.
    QByteArray sampleFile(const QByteArray& extra = {}) const {
        ScopeDataFrame f;
        f.timeDiv = QStringLiteral("0.2ms");
        f.ranges = {QStringLiteral("0.2V"), QStringLiteral("1V")};
        f.zeroLevels = std::array<int, 2>{100, 180};
        f.record.resize(8192);
        for (int n = 0; n < 4096; ++n) {
            // Channel 1 alternates 100 points at 132 and 100 at 68, so its mean is its zero level
            // 100 and its peak is 32 levels, one division of 0.2 V, above it.
            f.record[4096 + n] = n % 200 < 100 ? 132 : 68; // channel 1: +-32 levels around 100
            f.record[n] = 180;                             // channel 2: on its zero level
        }
        return writeScopeData(f) + extra;
    }
    std::vector<int> codes9And11() const {
        std::vector<int> c;
        // Keeps only codes 9 and 11 from those the rig recorded, in the order sent.
        for (int code : codes())
            if (code == 9 || code == 11) c.push_back(code);
        return c;
    }

    // Order matters: screen, history and analyzer are built before files, which takes them, and
    // bar before fileMenu; demo is built in the constructor from the rig's clock and scope.
    DemoSignals demo;
    ScopeScreen screen{scope};
    TraceHistory history{scope};
    SpectrumAnalyzer analyzer{scope, prompts};
    WaveformParameters parameters{scope};
    ScopeFiles files{scope, screen, history, analyzer.spectrum(), prompts};
    QMenuBar bar;
    QMenu* fileMenu = bar.addMenu(QStringLiteral("&File"));
    test::TempDir dir;
};

class DemoFilesTest : public ScopeFilesTest {
public:
    DemoFilesTest() : ScopeFilesTest(true) {}
};

} // namespace

TEST_F(ScopeFilesTest, SavedFileHasTheFramesCaptionsAndPoints) {
    EXPECT_FALSE(enabledWhenOpened(QStringLiteral("Save DSO Data..."))); // no frame yet
    scope.selectTimebase(QStringLiteral("0.5ms"));
    scope.selectRange(0, 2); // "1V"
    scope.selectRange(1, 2);
    capture();
    EXPECT_TRUE(enabledWhenOpened(QStringLiteral("Save DSO Data...")));
    choose(QStringLiteral("Save DSO Data..."), QStringLiteral("a.txt"));
    ASSERT_FALSE(prompts.fileQuestions.isEmpty());
    const FileQuestion& q = prompts.fileQuestions.back();
    EXPECT_EQ(q.caption, QStringLiteral("Save DSO Data"));
    EXPECT_EQ(q.folder, dir.path());
    EXPECT_EQ(q.filter, QStringLiteral("Text file (*.txt *.TXT);;All files (*)"));
    EXPECT_EQ(q.defaultSuffix, QStringLiteral("txt"));

    const QByteArray bytes = readAll(dir.file(QStringLiteral("a.txt")));
    const ScopeState& s = scope.state();
    // For a captured frame the GND line holds 255 minus each channel's position value.
    const QByteArray head =
        QByteArray("\r\nTIME STEP:\r\n100 = 0.5ms\r\n\r\nVOLTAGE STEP:\r\nCH1:  32 = 1V\r\n"
                   "CH2:  32 = 1V\r\nGND\t") +
        QByteArray::number(255 - s.channel[0].positionValue) + '\t' +
        QByteArray::number(255 - s.channel[1].positionValue) + "\r\nN\tCH1\tCH2\r\n\r\n";
    EXPECT_TRUE(bytes.startsWith(head)) << bytes.left(head.size() + 20).toStdString();
    const auto& d = scope.records().display;
    EXPECT_EQ(fileLines(bytes)[10],
              "0\t" + QByteArray::number(d[4096]) + '\t' + QByteArray::number(d[0]) + '\r');
    EXPECT_NE(d[4096], d[0]); // the simulator's channels differ: the order shows

    // The captions kept with the frame, not the controls' of now.
    scope.selectTimebase(QStringLiteral("2ms"));
    choose(QStringLiteral("Save DSO Data..."), QStringLiteral("b.txt"));
    EXPECT_EQ(fileLines(readAll(dir.file(QStringLiteral("b.txt"))))[2], QByteArray("100 = 0.5ms\r"));

    // The spectrum has its own file.
    EXPECT_FALSE(enabledWhenOpened(QStringLiteral("Save FFT Data...")));
    // In spectrum mode only the spectrum file can be saved.
    scope.fft1Click();
    EXPECT_FALSE(enabledWhenOpened(QStringLiteral("Save DSO Data...")));
    EXPECT_TRUE(enabledWhenOpened(QStringLiteral("Save FFT Data...")));
}

TEST_F(ScopeFilesTest, FastStepsAreSavedAs5usAndReloadAt5us) {
    scope.selectTimebase(QStringLiteral("2us"));
    capture();
    choose(QStringLiteral("Save DSO Data..."), QStringLiteral("fast.txt"));
    // The 2 us step is written as 5 us with 50 points a division, so reopening selects the 5us
    // row.
    EXPECT_EQ(fileLines(readAll(dir.file(QStringLiteral("fast.txt"))))[2], QByteArray("50 = 5us\r"));
    scope.selectTimebase(QStringLiteral("1ms"));
    choose(QStringLiteral("Open DSO Data..."), QStringLiteral("fast.txt"));
    EXPECT_EQ(timebaseTable()[scope.state().timebase.row].caption, "5us");
}

TEST_F(ScopeFilesTest, BadFilesChangeNothing) {
    capture();
    const std::vector<std::int32_t> before = display();
    const int row = scope.state().timebase.row;
    const int range0 = scope.state().channel[0].range, range1 = scope.state().channel[1].range;
    const int stored = history.writePosition();
    QList<QByteArray> truncated = fileLines(sampleFile());
    truncated = truncated.mid(0, 3000);
    QByteArray abc = sampleFile();
    abc.replace("\r\n489\t", "\r\n489\tabc\r\nx");
    QByteArray big = sampleFile();
    big.replace("\r\n1000\t", "\r\n1000\t300\t0\r\nx");
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* error;
    } cases[] = {
        {"x.txt", QByteArray("Shopping list\r\nbread\r\n"), "x.txt  is not a valid Parvent data file."},
        {"short.txt", truncated.join('\n') + '\n',
         "short.txt  is not a valid Parvent data file.\rLine 3001."},
        {"abc.txt", abc, "abc.txt  is not a valid Parvent data file.\rLine 500."},
        {"big.txt", big, "big.txt  is not a valid Parvent data file.\rLine 1011."},
    };
    for (const Case& c : cases) {
        writeAll(dir.file(QString::fromLatin1(c.name)), c.bytes);
        model.clearReceived();
        prompts.calls.clear();
        choose(QStringLiteral("Open DSO Data..."), QString::fromLatin1(c.name));
        // The last prompt call must be this file's error, and every check below compares with the
        // state from before the open.
        EXPECT_EQ(prompts.calls.back(), QStringLiteral("fileError: ") + QString::fromLatin1(c.error))
            << c.name;
        EXPECT_EQ(display(), before) << c.name;
        EXPECT_EQ(scope.state().timebase.row, row) << c.name;
        EXPECT_EQ(scope.state().channel[0].range, range0) << c.name;
        EXPECT_EQ(scope.state().channel[1].range, range1) << c.name;
        EXPECT_TRUE(model.received().empty()) << c.name;
        EXPECT_EQ(history.writePosition(), stored) << c.name;
        EXPECT_TRUE(scope.state().dataFileName.isEmpty()) << c.name;
    }
    // Cancelled: nothing at all.
    prompts.calls.clear();
    choose(QStringLiteral("Open DSO Data..."), QString());
    EXPECT_EQ(prompts.calls, QStringList{QStringLiteral("openFile: Open DSO Data")});
}

// Loading against the instrument and in demo mode: the file's frame is shown, measured with
// its zero levels and named in the captions; nothing of it reaches the instrument or the
// history, and the next capture takes over again.
template <class Fixture> void loadsTheFilesFrame(Fixture& t) {
    writeAll(t.dir.file(QStringLiteral("x.txt")), t.sampleFile());
    t.capture();
    const int stored = t.history.writePosition();
    t.model.clearReceived();
    t.choose(QStringLiteral("Open DSO Data..."), QStringLiteral("x.txt"));
    // The expected frame is read separately from the same bytes, with the same corner.
    const auto read = readScopeData(t.sampleFile(), QStringLiteral("x.txt"), QPoint(11, 20));
    ASSERT_TRUE(read.frame);
    EXPECT_EQ(t.display(), read.frame->record);
    // The raw record starts with the file's 8192 points too, not just the display.
    EXPECT_TRUE(
        std::equal(read.frame->record.begin(), read.frame->record.end(), t.scope.records().raw.begin()));
    const ScopeState& s = t.scope.state();
    EXPECT_EQ(timebaseTable()[s.timebase.row].caption, "0.2ms");
    EXPECT_EQ(s.channel[0].rangeCaption, QStringLiteral("0.2V"));
    EXPECT_EQ(s.channel[1].rangeCaption, QStringLiteral("1V"));
    EXPECT_FALSE(s.spectrumOn);
    EXPECT_FALSE(s.acq.fileReplay);
    EXPECT_TRUE(s.acq.frameShown);
    EXPECT_EQ(s.dataFileName, QStringLiteral("x.txt"));
    // No code 9 or 11 goes out while the file's frame is loaded.
    EXPECT_TRUE(t.codes9And11().empty());
    EXPECT_EQ(t.history.writePosition(), stored);
    // Channel 1 swings 32 levels (one division of 0.2 V) either side of its stored zero level.
    EXPECT_EQ(t.parameters.cell(0, Parameter::DcMean), QStringLiteral("0.000 mV"))
        << t.parameters.cell(0, Parameter::DcMean).toStdString();
    EXPECT_EQ(t.parameters.cell(0, Parameter::Max), QStringLiteral("200 mV"));
    EXPECT_EQ(t.parameters.cell(1, Parameter::DcMean), QStringLiteral("0.00 V"));
    // Saved again: the file's own zero levels.
    t.choose(QStringLiteral("Save DSO Data..."), QStringLiteral("again.txt"));
    EXPECT_EQ(fileLines(readAll(t.dir.file(QStringLiteral("again.txt"))))[7], QByteArray("GND\t100\t180\r"));

    // The next capture is the instrument's (or the demo's) again, measured from the positions.
    t.scope.SpeedButtonRunClick(true);
    EXPECT_TRUE(t.scope.state().dataFileName.isEmpty());
    // Run clears the file name at once; up to 100 passes are given for a new frame to reach the
    // history.
    for (int i = 0; i < 100 && t.history.writePosition() == stored; ++i)
        t.clock.advance(ScopeController::kLoopMs);
    t.scope.SpeedButtonRunClick(false);
    EXPECT_NE(t.history.writePosition(), stored);
    // After a live frame the stored zero levels are off again.
    EXPECT_FALSE(t.scope.state().storedZeroLevels);
}

TEST_F(ScopeFilesTest, LoadsTheFilesFrameFromTheInstrumentsSide) {
    loadsTheFilesFrame(*this);
}

TEST_F(DemoFilesTest, LoadsTheFilesFrameInDemoMode) {
    loadsTheFilesFrame(*this);
}

TEST_F(ScopeFilesTest, StoredZeroLevelsSetTheTriggerLevelAndTheMarkerVoltages) {
    writeAll(dir.file(QStringLiteral("x.txt")), sampleFile());
    scope.setTriggerSource(trig::SourceCh1);
    choose(QStringLiteral("Open DSO Data..."), QStringLiteral("x.txt"));
    // 123 is 255 - 132, level 132, which is 32 levels above the file's zero level 100: one
    // division of 0.2 V, so 200 mV.
    scope.setTriggerLevel(255 - 132); // the level of channel 1's upper half: +32 levels
    EXPECT_EQ(triggerLevelText(scope.state()), QStringLiteral("200.00mV"));
    screen.setScopeMarkers(true);
    screen.mouseDown(screen.markers().level1 + 0, screen.markers().level1); // picks level marker 1
    // Dropped at level 132's height, the marker reads the same 200 mV from the stored zero level.
    screen.mouseUp(screen.geometry().left + 100, screen.geometry().levelY(132));
    EXPECT_TRUE(screen.readout("level").contains(QStringLiteral("(200.00)")))
        << screen.readout("level").toStdString();
}

TEST_F(ScopeFilesTest, ReplayVisitsTheSpectrumWithTheFileNameAndRestoresTheMathView) {
    writeAll(dir.file(QStringLiteral("x.txt")), sampleFile());
    scope.selectMathView(MathView::Sum);
    ASSERT_TRUE(scope.state().mathButtonDown);
    QStringList captions;
    // Records, at each mode change, the spectrum or oscilloscope title joined with the loaded file
    // name.
    QObject::connect(&scope, &ScopeController::modeChanged, [&] {
        captions << (scope.state().spectrumOn ? QStringLiteral("Spectrum Analyzer")
                                              : QStringLiteral("Tarvik")) +
                        QStringLiteral(" - ") + scope.state().dataFileName;
    });
    bool mathDuringReplay = true;
    // Stays true only if the math view was on for every frame shown during the replay.
    QObject::connect(&scope, &ScopeController::frameDisplayed,
                     [&] { mathDuringReplay = mathDuringReplay && scope.state().mathView; });
    choose(QStringLiteral("Open DSO Data..."), QStringLiteral("x.txt"));
    // From oscilloscope mode the load visits the spectrum once and comes back.
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("Spectrum Analyzer - x.txt"), QStringLiteral("Tarvik - x.txt")}));
    EXPECT_FALSE(mathDuringReplay);
    EXPECT_TRUE(scope.state().mathView); // pressed again
    // 132 is channel 1's point 0 in sampleFile, so the file's frame is shown after the visit.
    EXPECT_EQ(display()[4096], 132);     // the spectrum's visit gave the file's frame back

    // From spectrum mode: back to the oscilloscope first, and the file's frame stays.
    scope.fft1Click();
    captions.clear();
    choose(QStringLiteral("Open DSO Data..."), QStringLiteral("x.txt"));
    // Three mode changes: to the oscilloscope, into the spectrum and back.
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("Tarvik - x.txt"), QStringLiteral("Spectrum Analyzer - x.txt"),
                           QStringLiteral("Tarvik - x.txt")}));
    EXPECT_FALSE(scope.state().spectrumOn);
    EXPECT_EQ(display()[4096], 132);
}

TEST_F(ScopeFilesTest, AnnotationSavedOpenedAndSavedAgainIsTheSameFile) {
    capture();
    ScopeScreen::Annotation a = screen.annotation();
    a.lines = QStringList{QStringLiteral("Bench 3"), QStringLiteral("after repair")};
    a.x = 200;
    a.y = 90;
    a.shown = true;
    screen.setAnnotation(a);
    choose(QStringLiteral("Save DSO Data..."), QStringLiteral("one.txt"));
    a.shown = false;
    screen.setAnnotation(a);
    // The annotation was hidden, and opening shows it again because the file holds the shown flag
    // as 1.
    choose(QStringLiteral("Open DSO Data..."), QStringLiteral("one.txt"));
    EXPECT_TRUE(screen.annotation().shown);
    EXPECT_EQ(screen.annotation().lines,
              (QStringList{QStringLiteral("Bench 3"), QStringLiteral("after repair")}));
    choose(QStringLiteral("Save DSO Data..."), QStringLiteral("two.txt"));
    // Byte-identical files mean the annotation read back, with its place and flag, writes out
    // unchanged.
    EXPECT_EQ(readAll(dir.file(QStringLiteral("two.txt"))), readAll(dir.file(QStringLiteral("one.txt"))));

    // A file without the block takes the text off; a block with a place in letters puts it at
    // the graticule's corner.
    writeAll(dir.file(QStringLiteral("plain.txt")), sampleFile());
    choose(QStringLiteral("Open DSO Data..."), QStringLiteral("plain.txt"));
    EXPECT_FALSE(screen.annotation().shown);
    writeAll(dir.file(QStringLiteral("corner.txt")),
             sampleFile("COMMENT\r\n1\r\nx\r\ny\r\n0\r\nhere\r\n\r\n"));
    choose(QStringLiteral("Open DSO Data..."), QStringLiteral("corner.txt"));
    EXPECT_TRUE(screen.annotation().shown);
    // 11, 20 is the graticule corner the file logic passes to the reader.
    EXPECT_EQ(screen.annotation().x, 11);
    EXPECT_EQ(screen.annotation().y, 20);
}

TEST_F(ScopeFilesTest, SpectrumFileOfTheShownSpectrum) {
    scope.fft1Click();
    capture();
    choose(QStringLiteral("Save FFT Data..."), QStringLiteral("fft.txt"));
    const QList<QByteArray> l = fileLines(readAll(dir.file(QStringLiteral("fft.txt"))));
    // A header line, then 325 rows numbered from 0, so row 21 is l[22].
    ASSERT_EQ(l.size(), 1 + 325);
    EXPECT_EQ(l[0], QByteArray("N\tf/[kHz]\tV/[dBV]\r")); // 1 ms/div
    // S = 1 and Z = 3: row 21 is the column of points 64..67.
    EXPECT_TRUE(l[22].startsWith("21\t0.7812\t")) << l[22].toStdString();
    // Row 21's level is the largest of channel 1's levels at 64..67, converted to dBV for the
    // channel's range and written with one decimal.
    const auto levels = analyzer.spectrum().levels(0);
    const int v = *std::max_element(levels.begin() + 64, levels.begin() + 68);
    EXPECT_EQ(l[22], "21\t0.7812\t" +
                         formatFixed(spectrumLevelDbV(v, scope.state().channel[0].range), 1).toLatin1() +
                         '\r');
}

TEST_F(DemoFilesTest, HistorySavedAndOpenedAfterAFewFrames) {
    for (int i = 0; i < 3; ++i) capture();
    const auto newest = display();
    choose(QStringLiteral("Save History"), QStringLiteral("h.hst"));
    const QByteArray bytes = readAll(dir.file(QStringLiteral("h.hst")));
    // 1001 slots of 8193 bytes; three captures fill three slots, so the first 998 stay zero.
    ASSERT_EQ(bytes.size(), 8201193);
    EXPECT_EQ(bytes.left(998 * 8193), QByteArray(998 * 8193, '\0')); // the oldest slots: never filled

    history.ClearHistory1Click();
    choose(QStringLiteral("Open History"), QStringLiteral("h.hst"));
    // After opening, the position is 1000 and the newest frame is shown; position 0 is the oldest
    // slot, never filled.
    EXPECT_EQ(history.position(), 1000);
    EXPECT_EQ(display(), newest);
    history.ScrollBar1Change(0);
    EXPECT_EQ(display(), std::vector<std::int32_t>(8192, 0));

    std::vector<std::uint8_t> records;
    history.recordsOldestFirst(records);
    // One slot short and one byte long are both refused, the error naming the path, and the
    // history records stay as they were.
    for (const QByteArray& bad : {bytes.left(1000 * 8193), bytes + 'x'}) {
        writeAll(dir.file(QStringLiteral("bad.hst")), bad);
        prompts.calls.clear();
        choose(QStringLiteral("Open History"), QStringLiteral("bad.hst"));
        EXPECT_TRUE(prompts.calls.back().startsWith(QStringLiteral("fileError: ")));
        EXPECT_TRUE(prompts.calls.back().contains(dir.file(QStringLiteral("bad.hst"))));
        std::vector<std::uint8_t> after;
        history.recordsOldestFirst(after);
        EXPECT_EQ(after, records);
    }
}

TEST_F(DemoFilesTest, ImagesRoundTripThroughFilesAndTheClipboard) {
    capture();
    const QImage shown = screen.canvas().image().copy();
    // The format follows the suffix in either case, as the BM and PNG signatures checked below
    // show.
    for (const char* name : {"shot.png", "shot.BMP", "shot.PNG"}) {
        choose(QStringLiteral("Save Image..."), QString::fromLatin1(name));
        screen.clean(); // another picture on the screen
        scope.SpeedButtonRunClick(true);
        // Run is pressed so the stop on opening an image can be seen.
        choose(QStringLiteral("Open Image..."), QString::fromLatin1(name));
        EXPECT_FALSE(scope.state().acq.runDown) << name; // stopped first
        EXPECT_EQ(screen.canvas().image(), shown) << name;
    }
    EXPECT_EQ(readAll(dir.file(QStringLiteral("shot.BMP"))).left(2), QByteArray("BM"));
    EXPECT_EQ(readAll(dir.file(QStringLiteral("shot.PNG"))).mid(1, 3), QByteArray("PNG"));
    // Nothing that was drawn before is erased over the picture; the next capture starts clean.
    screen.poisto();
    EXPECT_EQ(screen.canvas().image(), shown);

    // An empty clipboard makes Paste start disabled; the Edit menu is found by its title among the
    // bar's menus.
    QApplication::clipboard()->clear();
    QMenu* edit = nullptr;
    for (QMenu* m : bar.findChildren<QMenu*>())
        if (m->title() == QStringLiteral("&Edit")) edit = m;
    ASSERT_TRUE(edit);
    emit edit->aboutToShow();
    EXPECT_FALSE(item(QStringLiteral("Paste"))->isEnabled());
    item(QStringLiteral("Copy"))->trigger();
    emit edit->aboutToShow();
    EXPECT_TRUE(item(QStringLiteral("Paste"))->isEnabled());
    screen.clean();
    item(QStringLiteral("Paste"))->trigger();
    EXPECT_EQ(screen.canvas().image(), shown);
}

TEST_F(ScopeFilesTest, PicturesThatCannotBeOpenedLeaveTheScreen) {
    capture();
    const QImage before = screen.canvas().image().copy();
    QByteArray corrupt = pngClaiming(8, 8);
    // Cutting 20 bytes off the end leaves the image incomplete.
    corrupt.truncate(corrupt.size() - 20);
    writeAll(dir.file(QStringLiteral("corrupt.png")), corrupt);
    // This file's header checksum is valid and it claims 100000 by 100000 pixels.
    writeAll(dir.file(QStringLiteral("huge.png")), pngClaiming(100000, 100000));
    for (const char* name : {"corrupt.png", "huge.png"}) {
        prompts.calls.clear();
        choose(QStringLiteral("Open Image..."), QString::fromLatin1(name));
        EXPECT_TRUE(prompts.calls.back().startsWith(QStringLiteral("fileError: "))) << name;
        EXPECT_TRUE(prompts.calls.back().contains(QString::fromLatin1(name))) << name;
        // Either way the error names the file and the canvas is unchanged.
        EXPECT_EQ(screen.canvas().image(), before) << name;
    }
}

TEST_F(ScopeFilesTest, HiddenExportWritesAChannelAsAWaveLibraryFile) {
    capture();
    // The hidden item is still in the bar, so item finds it; the second one writes channel 2.
    EXPECT_FALSE(item(QStringLiteral("Export Waveform 1"))->isVisible());
    choose(QStringLiteral("Export Waveform 2"), QStringLiteral("ch2.lib"));
    EXPECT_EQ(prompts.fileQuestions.back().filter,
              QStringLiteral("Library file (*.lib *.LIB);;All files (*)"));
    const QList<QByteArray> l = fileLines(readAll(dir.file(QStringLiteral("ch2.lib"))));
    ASSERT_EQ(l.size(), 4097);
    EXPECT_EQ(l[0], QByteArray("\r"));
    // The first level is display[0], channel 2's point 0 in the record's layout.
    EXPECT_EQ(l[1], QByteArray::number(scope.records().display[0]) + '\r');
}

TEST_F(ScopeFilesTest, AFailedSaveNamesTheFile) {
    capture();
    for (const char* item : {"Save DSO Data...", "Save History", "Save Image...", "Export Waveform 1"}) {
        prompts.calls.clear();
        // The folder no/such doesn't exist inside the temporary folder, so each of the four saves
        // fails and its error must name folder.txt.
        choose(QString::fromLatin1(item), QStringLiteral("no/such/folder.txt"));
        EXPECT_TRUE(prompts.calls.back().startsWith(QStringLiteral("fileError: "))) << item;
        EXPECT_TRUE(prompts.calls.back().contains(QStringLiteral("folder.txt"))) << item;
    }
}
