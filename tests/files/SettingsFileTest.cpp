// The settings file's engine on a small stand-in for the instrument: how each kind of key is
// recalled, the order of the steps, keys carried for parts that have no binding, what a save
// keeps of the file it writes into, and files that cannot be read.

#include "files/SettingsFile.h"
#include "support/CrLf.h"

#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tarvik;
using settings::Binding;

using tarvik::test::crlf;

namespace {

IniFile fromBytes(const QByteArray& bytes) {
    IniFile ini;
    ini.loadFromBytes(bytes);
    return ini;
}

// A channel's ranges, its switch and position, the trigger's two position controls, two
// checks of the View menu and the mode: every action is logged.
struct Bench {
    int range = 1; // "2V"
    bool on = true;
    int position = 0;
    int level = 127;
    int horizontal = 32;
    bool dBm = false;
    bool rms = false;
    QString mode = QStringLiteral("scope");
    QStringList log;
    SettingsFile file;

    Bench() {
        const char* ranges[] = {"3V", "1V", "0.3V", "0.1V", "30mV", "10mV"};
        for (int r = 0; r < 6; ++r) {
            Binding b;
            b.down = [this, r] { return range == r; };
            b.click = [this, r] {
                range = r;
                log << QStringLiteral("range %1").arg(r);
            };
            file.bind("CH1", ranges[r], b);
        }
        Binding sw;
        sw.down = [this] { return on; };
        sw.toggle = [this](bool v) {
            on = v;
            log << QStringLiteral("on %1").arg(v);
        };
        file.bind("CH1", "On", sw);
        file.bind("CH1", "Position", slider(position, QStringLiteral("position"), -128, 127));
        file.bind("Trigger", "Position", slider(level, QStringLiteral("level"), 0, 255));
        file.bind("Trigger", "Position_x", slider(horizontal, QStringLiteral("x"), 0, 127));
        file.bind("View", "dBm_Value", check(dBm, QStringLiteral("dBm")));
        file.bind("View", "RMS_Value", check(rms, QStringLiteral("rms")));
        Binding ext;
        ext.down = [] { return false; };
        ext.click = [this] { log << QStringLiteral("ext"); };
        file.bind("Trigger", "Ext", ext);
        for (const char* device : {"Scope", "FFT"}) {
            Binding b;
            b.down = [this, device] { return mode == QString::fromLatin1(device).toLower(); };
            b.click = [this, device] {
                mode = QString::fromLatin1(device).toLower();
                log << QStringLiteral("mode ") + mode;
            };
            file.bind("Device", device, b);
        }
        file.steps.oscilloscopeMode = [this] { log << QStringLiteral("step 2"); };
        file.steps.recorderToSpectrum = [this] {
            mode = QStringLiteral("fft");
            log << QStringLiteral("step 6");
        };
        file.steps.finish = [this] { log << QStringLiteral("step 12"); };
    }
    Binding slider(int& value, QString name, int low, int high) {
        Binding b;
        b.value = [&value] { return value; };
        b.move = [this, &value, name](int v) {
            value = v;
            log << name + QLatin1Char(' ') + QString::number(v);
        };
        b.range = [low, high] { return std::pair{low, high}; };
        return b;
    }
    Binding check(bool& state, QString name) {
        Binding b;
        b.down = [&state] { return state; };
        b.click = [this, &state, name] {
            state = !state;
            log << name;
        };
        return b;
    }
    void recall(std::initializer_list<const char*> lines) {
        const IniFile ini = fromBytes(crlf(lines));
        file.recall(&ini);
    }
    // The log without the steps every recall of a file has.
    QStringList actions() const {
        QStringList l = log;
        l.removeAll(QStringLiteral("step 2"));
        l.removeAll(QStringLiteral("step 6"));
        l.removeAll(QStringLiteral("step 12"));
        return l;
    }
};

} // namespace

TEST(SettingsFile, AGroupRunsEveryTrueKeyInOrderAndAnAllFalseGroupAppliesItsChoiceAgain) {
    Bench a;
    a.recall({"[CH1]", "3V=1", "1V=1", "0.3V=0", "[View]", "dBm_Value=0", "[Device]", "Scope=1"});
    EXPECT_EQ(a.actions(),
              (QStringList{"range 0", "range 1", "position 0", "level 127", "mode scope", "x 32"}));
    EXPECT_EQ(a.range, 1); // the later key wins

    Bench b;
    b.range = 3;
    b.recall({"[CH1]", "3V=0", "1V=0", "0.3V=0", "0.1V=0", "30mV=0", "10mV=0"});
    EXPECT_EQ(b.actions().first(), QStringLiteral("range 3")); // the current range once more
    EXPECT_EQ(b.actions().count(QStringLiteral("range 3")), 1);
    EXPECT_EQ(b.range, 3);

    Bench c; // absent keys read as the state: only the pressed one acts
    c.range = 4;
    c.recall({"[CH1]", "On=1"});
    EXPECT_EQ(c.actions().first(), QStringLiteral("range 4"));
}

TEST(SettingsFile, TogglesChecksAndSlidersActAsTheirControls) {
    struct Case {
        std::initializer_list<const char*> lines;
        QStringList expected; // actions before the trailing "x ..." of the last step
    };
    const Case cases[] = {
        // A toggle equal to its state runs nothing; a different one runs with the new value.
        {{"[CH1]", "On=1", "Position=0", "[View]", "dBm_Value=0"}, {"range 1", "position 0", "level 127"}},
        {{"[CH1]", "On=0", "[View]", "dBm_Value=0"}, {"on 0", "range 1", "position 0", "level 127"}},
        // Any non-zero integer is true; text is the default.
        {{"[CH1]", "On=-3", "[View]", "dBm_Value=yes"}, {"range 1", "position 0", "level 127", "dBm"}},
        // Sliders are clamped and run even when unchanged.
        {{"[CH1]", "Position=500", "[Trigger]", "Position=-9", "[View]", "dBm_Value=0"},
         {"range 1", "position 127", "level 0"}},
        // An absent dBm_Value toggles the option (an older file relies on it); RMS_Value keeps.
        {{"[CH1]", "Position=0"}, {"range 1", "position 0", "level 127", "dBm"}},
        {{"[View]", "dBm_Value=1", "RMS_Value=1"}, {"range 1", "position 0", "level 127", "rms", "dBm"}},
    };
    for (const Case& c : cases) {
        Bench b;
        b.recall(c.lines);
        QStringList got = b.actions();
        ASSERT_FALSE(got.isEmpty());
        EXPECT_TRUE(got.last().startsWith(QStringLiteral("x ")))
            << got.join(QStringLiteral(", ")).toStdString();
        got.removeLast();
        EXPECT_EQ(got, c.expected) << got.join(QStringLiteral(", ")).toStdString();
    }
}

TEST(SettingsFile, StepsComeInTheirOrderAndTheHorizontalPositionLast) {
    Bench b;
    b.recall({"[Trigger]", "Position_x=40", "Ext=1", "[Device]", "Scope=0", "FFT=0"});
    EXPECT_EQ(b.log, (QStringList{"step 2", "range 1", "position 0", "level 127", "dBm", "step 6", "x 40",
                                  "step 12"}));
    EXPECT_EQ(b.mode, QStringLiteral("fft")); // no Device key true: the spectrum analyzer stays
    EXPECT_FALSE(b.log.contains(QStringLiteral("ext")));

    const struct {
        std::initializer_list<const char*> lines;
        const char* mode;
    } modes[] = {{{"[Device]", "Scope=1"}, "scope"},
                 {{"[Device]", "Scope=1", "FFT=1"}, "fft"},
                 {{"[Device]", "FFT=1", "Scope=1"}, "fft"}, // the order of the keys, not of the lines
                 {{"[Device]"}, "fft"}};
    for (const auto& m : modes) {
        Bench bench;
        bench.recall(m.lines);
        EXPECT_EQ(bench.mode, QLatin1String(m.mode));
    }
}

TEST(SettingsFile, AFileThatCannotBeReadRunsOnlyTheLastStep) {
    test::TempDir dir;
    Bench b;
    QString error;
    EXPECT_FALSE(b.file.recall(dir.file(QStringLiteral("none.set")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("none.set")));
    EXPECT_EQ(b.log, QStringList{QStringLiteral("step 12")});
    EXPECT_FALSE(b.dBm);

    const QString big = dir.file(QStringLiteral("big.set"));
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(IniFile::kMaxFileSize + 1, 'x'));
    f.close();
    b.log.clear();
    EXPECT_FALSE(b.file.recall(big, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("big.set")));
    EXPECT_EQ(b.log, QStringList{QStringLiteral("step 12")});

    // An empty file is read: every key at its default, so dBm toggles and the mode ends in
    // the spectrum analyzer.
    const QString empty = dir.file(QStringLiteral("empty.set"));
    QFile(empty).open(QIODevice::WriteOnly);
    b.log.clear();
    EXPECT_TRUE(b.file.recall(empty));
    EXPECT_TRUE(b.dBm);
    EXPECT_EQ(b.mode, QStringLiteral("fft"));
}

TEST(SettingsFile, SavingKeepsWhatItDoesNotWriteAndAFreshFileHasTheLayoutsOrder) {
    test::TempDir dir;
    Bench b;
    const QString path = dir.file(QStringLiteral("kept.set"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(crlf({"[Foo]", "Bar=1", "[CH1]", "Extra=7", "1V=0"}));
    f.close();
    ASSERT_TRUE(b.file.save(path));
    IniFile kept(path);
    ASSERT_TRUE(kept.load());
    EXPECT_EQ(kept.readString(QStringLiteral("Foo"), QStringLiteral("Bar")), QStringLiteral("1"));
    EXPECT_EQ(kept.readString(QStringLiteral("CH1"), QStringLiteral("Extra")), QStringLiteral("7"));
    EXPECT_EQ(kept.readString(QStringLiteral("CH1"), QStringLiteral("1V")), QStringLiteral("1"));

    IniFile fresh;
    b.file.write(fresh);
    const QStringList sections = fresh.sections();
    EXPECT_EQ(sections, (QStringList{"CH1", "View", "Trigger", "Device"}));
    EXPECT_EQ(fresh.keys(QStringLiteral("Trigger")), (QStringList{"Ext", "Position", "Position_x"}));
    EXPECT_TRUE(fresh.toBytes().startsWith("[CH1]\r\nOn=1\r\n3V=0\r\n1V=1\r\n"));
}

TEST(SettingsFile, KeysWithoutABindingAreCarriedFromRecallToSave) {
    Bench b;
    b.recall({"[Rec_CH2]", "Position=-17", "[Signal]", "Frequency=1000.5", "[Device]", "Generator=1"});
    IniFile out;
    b.file.write(out);
    EXPECT_EQ(out.readString(QStringLiteral("Rec_CH2"), QStringLiteral("Position")), QStringLiteral("-17"));
    // Generator keys are carried too, though the generator is not active here.
    EXPECT_EQ(out.readString(QStringLiteral("Signal"), QStringLiteral("Frequency")),
              QStringLiteral("1000.5"));
    EXPECT_EQ(out.readString(QStringLiteral("Device"), QStringLiteral("Generator")), QStringLiteral("1"));
    EXPECT_FALSE(out.hasKey(QStringLiteral("Signal"), QStringLiteral("Amplitude"))); // none was read

    Bench fresh; // nothing read: nothing written
    IniFile none;
    fresh.file.write(none);
    EXPECT_FALSE(none.hasSection(QStringLiteral("Rec_CH2")));
    EXPECT_FALSE(none.hasSection(QStringLiteral("Signal")));
}

TEST(SettingsFile, GeneratorValuesReadEitherSeparatorAndTakeTheDefaultForAnythingElse) {
    EXPECT_EQ(settings::floatText(1000.5), QStringLiteral("1000.5"));
    EXPECT_EQ(settings::floatText(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(settings::floatText(123456.789012345), QStringLiteral("123456.789012345"));
    const std::pair<const char*, double> texts[] = {{"1000,5", 1000.5}, {"1000.5", 1000.5}, {"abc", 1000},
                                                    {"nan", 1000},      {"inf", 1000},      {"", 1000},
                                                    {" 2.5 ", 2.5},     {"1e3", 1000}};
    for (auto [text, value] : texts)
        EXPECT_EQ(settings::floatValue(QLatin1String(text), 1000), value) << text;

    // The recall goes on past a text that is not a number, with the defaults.
    Bench b;
    settings::GeneratorValues seen{-1, -1};
    b.file.steps.generatorValues = [&](const settings::GeneratorValues& v) { seen = v; };
    b.recall({"[Device]", "Generator=1", "[Signal]", "Frequency=abc", "Amplitude=2,5"});
    EXPECT_EQ(seen.frequency, 1000);
    EXPECT_EQ(seen.amplitude, 2.5);
    EXPECT_EQ(b.log.last(), QStringLiteral("step 12"));
}

TEST(SettingsFile, ThePersistenceStepGetsTheTextsAndDurationsAsRead) {
    Bench b;
    PersistenceSettings seen;
    int calls = 0;
    b.file.steps.persistence = [&](const PersistenceSettings& p) {
        seen = p;
        ++calls;
    };
    b.recall({"[Persistence]", "VariablePersistence=1", "LowColor=40", "HighColor=64", "Duration=9",
              "Duration2=63"});
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(seen.variable);
    EXPECT_EQ(seen.low, QStringLiteral("40"));
    EXPECT_EQ(seen.high, QStringLiteral("64"));
    EXPECT_EQ(seen.acquisitions, QStringLiteral("0")); // absent, nothing bound: the default
    EXPECT_EQ(seen.variableDuration, 9);               // the action refuses it
    EXPECT_EQ(seen.gradedDuration, 63);
}

TEST(SettingsFile, AFailedSaveSaysWhichFileAndKeepsTheOldOne) {
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("full.set"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Old]\r\nA=1\r\n");
    f.close();
    Bench b;
    QString error;
    {
        test::FileSizeLimit limit(16);
        EXPECT_FALSE(b.file.save(path, &error));
    }
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("[Old]\r\nA=1\r\n"));
}
