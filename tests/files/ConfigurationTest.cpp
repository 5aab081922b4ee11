/*
 * Tests for Configuration, which are always called in the order open, readAtCreation, optionally
 * readDeferred, then markRunning or writeAtClose. open only makes the folder. The reads take keys
 * in any case and fall back to defaults for values that do not parse or are out of range.
 * markRunning saves Running=1 at once and reports whether the previous run had left it set.
 * writeAtClose writes CR LF text in a fixed section order, keeping unknown sections, keys,
 * comments and spellings in place, and removeFile brings back defaults for the next start.
 */
#include "files/Configuration.h"
#include "support/CrLf.h"

#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using tarvik::CalibrationValues;
using tarvik::Configuration;
using tarvik::test::crlf;

namespace {

// A raw text with LF line breaks, as a file with CR LF line breaks.
QByteArray crlfText(const char* text) {
    // Every "\n" becomes "\r\n". A text that already holds CR LF would come out with "\r\r\n".
    return QByteArray(text).replace("\n", "\r\n");
}

// A failed ASSERT here ends only this helper, not the calling test.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A marker instead of an empty array, so a file that cannot be read does not look like an
    // empty one in a failed comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

TEST(Configuration, MissingFileGivesDefaultsAndCreatesTheFolder) {
    tarvik::test::TempDir dir;
    const QString path = dir.file("Kandor/Tarvik/Tarvik.ini");
    Configuration config(path);
    QString error;
    ASSERT_TRUE(config.open(&error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(dir.file("Kandor/Tarvik")).isDir());
    // open makes the missing folders but writes no file.
    EXPECT_FALSE(QFile::exists(path));

    config.readAtCreation();
    const CalibrationValues& c = config.calibration;
    EXPECT_EQ(c.offs_1, 128);
    EXPECT_EQ(c.offs_2, 128);
    EXPECT_EQ(c.v5_offs1, 0);
    EXPECT_EQ(c.v5_offs2, 0);
    for (const auto& channel : c.channel) {
        // Each channel's pos and ad triples default to 128, 32, 224.
        EXPECT_EQ(channel.pos, (std::array<int, 3>{128, 32, 224}));
        EXPECT_EQ(channel.ad, (std::array<int, 3>{128, 32, 224}));
    }
    EXPECT_TRUE(config.menu.hwDialog) << "first-run calibration pending";
    EXPECT_FALSE(config.hardware.demoMode);
    EXPECT_FALSE(config.hardware.extendCalTime);
}

// Section and key names match in any case. A value with trailing junk, such as "12abc", is
// rejected whole and not read as 12.
TEST(Configuration, ReadsKeysWhateverTheirCase) {
    tarvik::test::TempDir dir;
    writeFile(dir.file("Tarvik.ini"), crlfText(R"([calibration]
OFFS_1=12abc
offs_2=90
V5_OFFS1=-3
ch2_AD1=40
Ch1_pos2=200
[MENU]
hwdialog=0
[hardware]
demomode=1
ExtendCalTime=1
)"));
    Configuration config(dir.file("Tarvik.ini"));
    ASSERT_TRUE(config.open());
    config.readAtCreation();

    // A default-constructed CalibrationValues equals the defaults, so only the four keys that
    // parse differ.
    CalibrationValues expected;
    expected.offs_2 = 90; // offs_1 is not a number: default kept
    expected.v5_offs1 = -3;
    expected.channel[1].ad[1] = 40;
    expected.channel[0].pos[2] = 200;
    EXPECT_EQ(config.calibration, expected);
    EXPECT_FALSE(config.menu.hwDialog);
    EXPECT_TRUE(config.hardware.demoMode);
    EXPECT_TRUE(config.hardware.extendCalTime);
}

TEST(Configuration, MarkRunningSavesAtOnceAndReportsThePreviousRun) {
    // Each case is the file before (a null array means no file), the expected previous-run flag
    // and the exact file after markRunning.
    const struct {
        QByteArray before;
        bool previousRunStillRunning;
        QByteArray after;
    } cases[] = {
        {{}, false, crlf({"[Status]", "Running=1"})},
        {crlf({"[Status]", "Running=0", "[Menu]", "Skin=3"}), false,
         crlf({"[Status]", "Running=1", "[Menu]", "Skin=3"})},
        {crlf({"[status]", "running=1"}), true, crlf({"[status]", "running=1"})},
    };
    for (const auto& test : cases) {
        tarvik::test::TempDir dir;
        const QString path = dir.file("Tarvik.ini");
        // isNull tells "no file" apart from an empty file. The first case's {} is a null array.
        if (!test.before.isNull()) writeFile(path, test.before);
        Configuration config(path);
        ASSERT_TRUE(config.open());
        config.readAtCreation();
        QString error;
        ASSERT_TRUE(config.markRunning(&error)) << error.toStdString();
        // In the third case Running was already 1, so a crash is reported and the file is left
        // byte for byte as it was, lower-case names included.
        EXPECT_EQ(config.previousRunStillRunning, test.previousRunStillRunning) << test.before.toStdString();
        EXPECT_EQ(readFile(path), test.after);
    }
}

// Starting with no file, writeAtClose writes every known section in this order, with defaults
// wherever nothing was set.
TEST(Configuration, WriteAtCloseWritesAFreshFileInOrder) {
    tarvik::test::TempDir dir;
    const QString path = dir.file("Tarvik.ini");
    Configuration config(path);
    ASSERT_TRUE(config.open());
    config.readAtCreation();
    // readDeferred is what makes the other window sections get written. Without it only the main
    // window's place goes out, as the test below shows.
    config.readDeferred();
    CalibrationValues& c = config.calibration;
    c.offs_1 = 101;
    c.v5_offs1 = -3;
    // channel[1] is written as the Ch2_ keys: pos 21..23 and ad 24..26.
    c.channel[1] = {{21, 22, 23}, {24, 25, 26}};
    config.menu.hwDialog = false;
    config.menu.skin = 5;
    config.hardware.demoMode = true;
    config.hardware.extendCalTime = true;
    // The place is given as top, left, width, height, as the Top=10 Left=20 Width=900 Height=600
    // lines show.
    config.windows.main = {10, 20, 900, 600};
    // Colours are written in decimal, so 0x0000FF becomes Ch1=255.
    config.colors.colors[1] = 0x0000FF; // Ch1
    QString error;
    ASSERT_TRUE(config.writeAtClose(&error)) << error.toStdString();

    EXPECT_EQ(readFile(path), crlfText(R"([ScopeMainForm]
Top=10
Left=20
Width=900
Height=600
Status=1
[EditForm]
Width=520
Height=260
[EditForm_rec]
Width=520
Height=260
[Big_Screen]
Top=40
Left=40
Width=1009
Height=637
Visible=0
[Big_Screen_ctrl]
Top=40
Left=1060
Width=240
Height=400
[Wave_Parameters]
Top=120
Left=120
Width=560
Height=570
[Calibration]
offs_1=101
offs_2=128
v5_offs1=-3
v5_offs2=0
Ch1_pos0=128
Ch1_pos1=32
Ch1_pos2=224
Ch1_ad0=128
Ch1_ad1=32
Ch1_ad2=224
Ch2_pos0=21
Ch2_pos1=22
Ch2_pos2=23
Ch2_ad0=24
Ch2_ad1=25
Ch2_ad2=26
[Menu]
BrightGrid_rec=0
BrightGrid_dso=0
Dot_Join=1
HWdialog=0
Hide_Scope=0
RMS_on=0
dBm_on=0
Rate_on=0
NoNote=0
SaveRecallLastSettings=0
ShowHistoryHint=1
Bodehelp=1
Phasehelp=1
ClearDisplay=0
Skin=5
[Status]
Running=0
[Persistence]
NormalPersistence=1
Persistence_with_Intensity_Grading=0
VariablePersistence=0
Number_of_Acquisitions=0
LowColor=1
HighColor=32
Duration=15
Duration2=31
[Hardware]
DemoMode=1
NoPhase=0
[Colors]
DefaultColors=0
Background=16121855
Ch1=255
Ch2=32768
Math1=16711808
Math2=16711935
Dark_Grid=12632256
Bright_Grid=8421504
Time_Marker=4194432
)")) << "ExtendCalTime and No_scope are never written";

    // A second Configuration reading the written file gets back every value that was set.
    Configuration reread(path);
    ASSERT_TRUE(reread.open());
    reread.readAtCreation();
    reread.readDeferred();
    EXPECT_EQ(reread.calibration, config.calibration);
    EXPECT_FALSE(reread.menu.hwDialog);
    EXPECT_EQ(reread.menu.skin, 5);
    EXPECT_TRUE(reread.hardware.demoMode);
    EXPECT_EQ(reread.windows.main, config.windows.main);
    EXPECT_EQ(reread.windows.waveParameters, config.windows.waveParameters);
    EXPECT_EQ(reread.windows.bigScreenCtrl, config.windows.bigScreenCtrl);
    EXPECT_EQ(reread.colors.colors, config.colors.colors);
}

// Comments, spaces around "=", unknown keys and unknown sections survive. Keys that were missing
// are added at the end of their section, for example offs_2=77 after Legacy.
TEST(Configuration, WriteAtCloseKeepsWhatItDoesNotKnow) {
    tarvik::test::TempDir dir;
    const QString path = dir.file("Tarvik.ini");
    writeFile(path, crlfText(R"(; written by hand
[ScopeMainForm]
Top=10
[Calibration]
offs_1 = 100
Legacy=keep "me"
[Menu]
Hide_scope=1
[Status]
Running=1
[Hardware]
ExtendCalTime=1
NoPhase=1
[Colors]
Background=0
[Recorder]
Anything=at all
)"));
    Configuration config(path);
    ASSERT_TRUE(config.open());
    config.readAtCreation();
    EXPECT_TRUE(config.menu.hideScope); // "Hide_scope" in the file is the same key as "Hide_Scope"
    // markRunning leaves Running=1 in the file, and writeAtClose must turn it back to 0.
    ASSERT_TRUE(config.markRunning());
    config.calibration.offs_2 = 77;
    QString error;
    ASSERT_TRUE(config.writeAtClose(&error, false)) << error.toStdString(); // maximised: no main window place

    const QString text = QString::fromLatin1(readFile(path));
    // With false, ScopeMainForm keeps its hand-written Top and gains only Status=1, and no Left,
    // Width or Height.
    for (const char* kept : {"; written by hand\r\n[ScopeMainForm]\r\nTop=10\r\nStatus=1\r\n",
                             "offs_1 = 100\r\nLegacy=keep \"me\"\r\noffs_2=77\r\n", "Hide_scope=1\r\n",
                             "ExtendCalTime=1\r\nNoPhase=1\r\nDemoMode=0\r\n", "[Colors]\r\nBackground=0\r\n",
                             "[Recorder]\r\nAnything=at all\r\n", "[Status]\r\nRunning=0\r\n"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(kept))) << kept;
    EXPECT_FALSE(text.contains(QStringLiteral("[EditForm]"))) << "written with the main window's place only";
}

// Places read by readDeferred are written back unchanged and in the same order, at the start of
// the file.
TEST(Configuration, WindowPlacesReadAreWrittenBackAsRead) {
    tarvik::test::TempDir dir;
    const QString path = dir.file("Tarvik.ini");
    const QByteArray places = crlfText(R"([EditForm]
Width=300
Height=200
[EditForm_rec]
Width=301
Height=201
[Big_Screen]
Top=5
Left=6
Width=1100
Height=700
Visible=1
[Big_Screen_ctrl]
Top=7
Left=8
Width=9
Height=10
[Wave_Parameters]
Top=11
Left=12
Width=400
Height=500
)");
    writeFile(path, places);
    Configuration config(path);
    ASSERT_TRUE(config.open());
    config.readAtCreation();
    config.readDeferred();
    ASSERT_TRUE(config.writeAtClose());
    EXPECT_TRUE(readFile(path).startsWith(places)) << readFile(path).toStdString();
}

// Each range is its own: Skin=9 gives 1, Duration=16 gives 15 while Duration2=63 is kept.
// Ch1=16777216 (2^24) and Ch2=-1 give their defaults, 0x0000DC and 0x008000, and Math1=255 is
// kept.
TEST(Configuration, ValuesOutsideTheirRangesGiveTheDefaults) {
    tarvik::test::TempDir dir;
    const QString path = dir.file("Tarvik.ini");
    writeFile(path, crlfText(R"([Menu]
Skin=9
Dot_Join=yes
[Persistence]
Duration=16
Duration2=63
[Colors]
Ch1=16777216
Ch2=-1
Math1=255
[ScopeMainForm]
Width=-5
Height=99999999999
)"));
    Configuration config(path);
    ASSERT_TRUE(config.open());
    config.readAtCreation();
    config.readDeferred();
    EXPECT_EQ(config.menu.skin, 1);
    EXPECT_TRUE(config.menu.dotJoin);
    EXPECT_EQ(config.persistence.duration, 15);
    EXPECT_EQ(config.persistence.duration2, 63);
    EXPECT_EQ(config.colors.colors[1], 0x0000DCu);
    EXPECT_EQ(config.colors.colors[2], 0x008000u);
    EXPECT_EQ(config.colors.colors[3], 255u);
    // A negative width and a height too large to store leave the main window's place unknown.
    EXPECT_FALSE(config.windows.main.known());
}

TEST(Configuration, WriteFailureNamesTheFile) {
    tarvik::test::TempDir dir;
    QString error;

    writeFile(dir.file("blocked"), "x");
    Configuration blocked(dir.file("blocked/Tarvik.ini"));
    // A regular file where the folder should be makes open fail, and the error names that path.
    EXPECT_FALSE(blocked.open(&error));
    EXPECT_TRUE(error.contains(dir.file("blocked"))) << error.toStdString();

    // The folder disappears after the file was opened and is replaced by a regular file.
    const QString path = dir.file("gone/Tarvik.ini");
    Configuration config(path);
    ASSERT_TRUE(config.open());
    config.readAtCreation();
    ASSERT_TRUE(QDir(dir.file("gone")).removeRecursively());
    writeFile(dir.file("gone"), "x");
    // Both markRunning and writeAtClose fail once the folder is gone, and their errors name the
    // full file path.
    for (const bool marking : {true, false}) {
        error.clear();
        EXPECT_FALSE(marking ? config.markRunning(&error) : config.writeAtClose(&error));
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
    }
}

TEST(Configuration, RestoreDefaultsRemovesTheWrittenFile) {
    tarvik::test::TempDir dir;
    const QString path = dir.file("Tarvik.ini");
    Configuration config(path);
    ASSERT_TRUE(config.open());
    config.readAtCreation();
    config.menu.hwDialog = false;
    config.hardware.demoMode = true;
    ASSERT_TRUE(config.writeAtClose());
    EXPECT_TRUE(config.removeFile());
    EXPECT_FALSE(QFile::exists(path));
    // A second call with no file left still returns true.
    EXPECT_TRUE(config.removeFile()) << "nothing left to remove is no failure";

    Configuration next(path);
    ASSERT_TRUE(next.open());
    next.readAtCreation();
    // The next start gets the defaults again, with the first-run calibration pending.
    EXPECT_TRUE(next.menu.hwDialog);
    EXPECT_FALSE(next.hardware.demoMode);
}
