// The generator's actions and the exact reports the instrument receives, on virtual time.

#include "GeneratorRig.h"
#include "support/ScopeRig.h"

#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::test;

namespace {

FrequencyBytes hertzBytes(double hz, WaveKind kind = WaveKind::Sine) {
    return frequencyBytes({kind, hz, 0, 0, 0, false});
}

const QString kStopBelowStart = QStringLiteral("Stop frequency must be higher than Start frequency.");

} // namespace

TEST(Generator, SinePressedTwiceUploadsTheSineThenTheOffState) {
    GeneratorRig rig;
    rig.generator.waveformButtonClick(WaveKind::Sine);
    EXPECT_TRUE(rig.generator.state().isDown(WaveKind::Sine));
    // The first upload with the output on sends the table first.
    EXPECT_EQ(rig.take(), tableReports(rig.generator.deviceWaveform()) + parameterReport(125, 79, 35, 0) +
                              frequencyReport(hertzBytes(500)) + update());
    EXPECT_EQ(rig.generator.deviceWaveform()[128], 7);

    rig.generator.waveformButtonClick(WaveKind::Sine);
    EXPECT_FALSE(rig.generator.state().on());
    EXPECT_EQ(rig.take(), offState());
    EXPECT_EQ(rig.model.generatorCommit()->count, 2);
    EXPECT_FALSE(rig.model.generatorCommit()->on());
}

TEST(Generator, LaterUploadsSendTheParameterReportFirstEvenAfterTheOffState) {
    GeneratorRig rig;
    rig.generator.Disable(); // the off state goes first, as at start-up
    EXPECT_EQ(rig.take(), offState());
    rig.generator.waveformButtonClick(WaveKind::Sine);
    EXPECT_EQ(rig.take(), rig.upload(true));
    rig.generator.waveformButtonClick(WaveKind::Square);
    EXPECT_EQ(rig.take(), parameterReport(125, 79, 35, 0) + tableReports(rig.generator.deviceWaveform()) +
                              frequencyReport(hertzBytes(500, WaveKind::Square)) + update());
    EXPECT_FALSE(rig.model.generatorCommit()->tableFirst);
    EXPECT_EQ(rig.model.generatorCommit()->table, rig.generator.deviceWaveform());
}

TEST(Generator, SlidersApplyOneSecondAfterTheLastMove) {
    GeneratorRig rig;
    rig.generator.waveformButtonClick(WaveKind::Sine);
    rig.take();
    // Five amplitude moves within 0.9 s: one upload, a second after the last.
    for (int i = 0; i < 5; ++i) {
        rig.generator.setAmplitudeSlider(100 + 10 * i);
        rig.clock.advance(225);
    }
    EXPECT_TRUE(rig.take().empty());
    rig.clock.advance(1000 - 225 - 1);
    EXPECT_TRUE(rig.take().empty());
    rig.clock.advance(1);
    EXPECT_EQ(rig.generator.state().amplitude, 140 / 32.0);
    EXPECT_EQ(rig.take(), rig.upload(false));
    EXPECT_EQ(rig.generator.state().parameters[0], amplitudeCode(140 / 32.0));

    // An offset change alone: the parameter report and the update only.
    rig.generator.setOffsetSlider(60);
    rig.clock.advance(1000);
    EXPECT_EQ(rig.take(), parameterReport(rig.generator.state().parameters[0], 79, 35, 0) + update());
    EXPECT_EQ(rig.generator.state().offsetCode, 195);
    // The offset and then the frequency within the second: the whole upload, nothing lost.
    rig.generator.setOffsetSlider(70);
    rig.generator.setFrequencySlider(10);
    rig.generator.setOffsetSlider(80);
    rig.clock.advance(1000);
    EXPECT_EQ(rig.generator.state().frequency, 100);
    EXPECT_EQ(rig.take(), rig.upload(false));
}

TEST(Generator, NothingIsSentInDemoModeOrBeforeTheInstrumentIsThere) {
    GeneratorRig rig;
    rig.link.setDemoMode(true);
    rig.generator.waveformButtonClick(WaveKind::Sine);
    rig.generator.setAmplitudeSlider(200);
    rig.clock.advance(2000);
    EXPECT_TRUE(rig.take().empty());
    EXPECT_TRUE(rig.generator.state().on()); // the panel follows all the same
    EXPECT_EQ(rig.generator.state().parameters[0], amplitudeCode(200 / 32.0));

    rig.generator.startupOff(true); // demo mode: "generator present" becomes 0
    EXPECT_EQ(rig.generator.state().present, 0);
    rig.link.setDemoMode(false);
    rig.generator.waveformButtonClick(WaveKind::Sine);
    EXPECT_TRUE(rig.take().empty());
    // "Hardware Setup..." finds the instrument: present again, and the off state.
    rig.generator.hardwareSelected(false);
    EXPECT_EQ(rig.generator.state().present, 10);
    EXPECT_EQ(rig.take(), offState());
}

TEST(Generator, TrimGoesIntoByteC) {
    GeneratorRig rig;
    rig.generator.waveformButtonClick(WaveKind::Sine);
    for (auto [trim, c] : {std::pair{3, 35}, {0, 32}, {7, 39}, {8, 39}}) {
        rig.generator.setTrim(trim);
        EXPECT_EQ(rig.generator.state().parameters[2], c) << trim;
    }
    rig.take();
    rig.generator.waveformButtonClick(WaveKind::Sine); // off: C = 7
    EXPECT_EQ(rig.take(), offState());
}

TEST(Generator, SweepBoxesAreCleanedAndTheSweepRuns) {
    GeneratorRig rig;
    struct Case {
        const char *start, *stop, *time;
        const char *startOut, *stopOut, *timeOut;
        bool message;
    };
    const Case cases[] = {
        {"0", "10000", "0", "1", "10000", "0.001", false},
        {"abc", "2e6", "300000", "1", "1000000", "200000", false},
        {"1,5", "-3", "x", "1.5", "1.5", "1", true}, // Stop 0.0001, then Start
        {"5000", "1000", "10", "5000", "5000", "10", true},
    };
    for (const Case& c : cases) {
        rig.prompts.calls.clear();
        rig.generator.setSweepTexts(QString::fromLatin1(c.start), QString::fromLatin1(c.stop),
                                    QString::fromLatin1(c.time));
        rig.generator.selectKind(WaveKind::Sweep);
        const GeneratorState& s = rig.generator.state();
        EXPECT_EQ(s.sweepStartText, QString::fromLatin1(c.startOut)) << c.start;
        EXPECT_EQ(s.sweepStopText, QString::fromLatin1(c.stopOut)) << c.stop;
        EXPECT_EQ(s.sweepTimeText, QString::fromLatin1(c.timeOut)) << c.time;
        EXPECT_EQ(rig.prompts.calls,
                  c.message ? QStringList{QStringLiteral("information: ") + kStopBelowStart} : QStringList{});
    }

    rig.generator.setSweepTexts(QStringLiteral("1000"), QStringLiteral("10000"), QStringLiteral("10"));
    rig.take();
    rig.generator.StartSweepClick();
    const GeneratorState& s = rig.generator.state();
    EXPECT_TRUE(s.sweepRunning);
    const FrequencyBytes sweep = frequencyBytes({WaveKind::Sweep, 0, 1000, 10000, 10, false});
    EXPECT_EQ(rig.take(), parameterReport(125, 79, 35, 8) + tableReports(rig.generator.deviceWaveform()) +
                              frequencyReport(sweep) + update());
    // The uploaded table is pass 2's sine; the preview is the chirp.
    GeneratorRig sine;
    sine.generator.selectKind(WaveKind::Sine);
    EXPECT_EQ(rig.generator.deviceWaveform(), sine.generator.deviceWaveform());

    // The progress bar steps every 700 ms and wraps after 14.
    QSignalSpy progress(&rig.generator, &GeneratorController::sweepProgressChanged);
    rig.clock.advance(700 * 15);
    EXPECT_EQ(progress.count(), 15);
    EXPECT_EQ(s.sweepProgress, 0);

    // "Stop Sweep" stops the instrument's sweep (D = 0) and resumes it.
    rig.generator.setStopSweep(true);
    EXPECT_EQ(rig.take(), parameterReport(125, 79, 35, 0) + update());
    rig.clock.advance(2000);
    EXPECT_EQ(s.sweepProgress, 0);
    rig.generator.setStopSweep(false);
    EXPECT_EQ(rig.take(), parameterReport(125, 79, 35, 8) + update());

    // Another kind releases "Stop Sweep" but leaves "sweep running": D stays 8.
    rig.generator.waveformButtonClick(WaveKind::Sine);
    EXPECT_EQ(s.parameters[3], 8);
    rig.generator.waveformButtonClick(WaveKind::Sine);
    EXPECT_EQ(rig.generator.state().parameters, (std::array<std::uint8_t, 4>{128, 0, 15, 8}));
}

TEST(Generator, SweepOfTheSelectedWaveformUploadsThatWaveform) {
    GeneratorRig rig;
    rig.generator.setDutySlider(25);
    rig.generator.selectKind(WaveKind::Square);
    const DeviceWaveform square = rig.generator.deviceWaveform();
    rig.generator.selectKind(WaveKind::Sweep); // a plain sweep: the sine is uploaded
    EXPECT_NE(rig.generator.deviceWaveform(), square);
    rig.generator.setSweepSelectedWaveform(true);
    rig.generator.StartSweepClick();
    EXPECT_EQ(rig.generator.deviceWaveform(), square); // still at duty 25
    EXPECT_EQ(rig.generator.state().kind, WaveKind::Sweep);
    EXPECT_EQ(rig.generator.frequencyReport()[14], 160); // the sweep's ticks: 100000 at 10 s
}

TEST(Generator, RangesBringTheFrequencyIntoThemAndKeepASliderAtItsEnd) {
    GeneratorRig rig;
    GeneratorController& g = rig.generator;
    const GeneratorState& s = g.state();
    EXPECT_EQ(s.frequency, 500); // slider at 90: the high limit
    g.selectRange(6);            // 5000 is 10 × low: the slider stays at 90
    EXPECT_EQ(s.frequency, 5000);
    g.setFrequencySlider(0);
    g.selectRange(3);
    EXPECT_EQ(s.frequency, 0.5);
    g.setFrequencySlider(45);
    EXPECT_EQ(s.frequency, 0.5 + 45 * 0.05);
    g.selectRange(1); // 2.75 Hz becomes 2750 mHz, divided into 27.5
    EXPECT_EQ(s.frequency, 27.5);
    EXPECT_EQ(g.displays().frequency, QStringLiteral("27.500 mHz    "));

    // Range 8 reads "1M" while Sine is selected; position 90 is then 1000 kHz.
    g.selectRange(8);
    g.selectKind(WaveKind::Sine);
    EXPECT_EQ(g.displays().range8Caption, QStringLiteral("1M"));
    g.setFrequencySlider(90);
    EXPECT_EQ(s.frequency, 1000);
    g.setFrequencySlider(10);
    EXPECT_EQ(s.frequency, 50 + 10 * 10);
    // Another kind selects range 8 again, so its limit follows: 150 kHz stays, 800 kHz does not.
    g.selectKind(WaveKind::Triangle);
    EXPECT_EQ(g.displays().range8Caption, QStringLiteral("500k"));
    EXPECT_EQ(s.rangeHigh, 500);
    EXPECT_EQ(s.frequency, 150);

    // Values no decade brings into a range become its low limit.
    for (double bad : {0.0, -5.0, double(INFINITY), double(NAN)}) {
        g.set_fg(4, 0, bad);
        g.selectRange(4);
        EXPECT_TRUE(s.frequency >= 5 && s.frequency <= 50) << bad;
        g.selectRange(5);
    }
}

TEST(Generator, TypedEntries) {
    GeneratorRig rig;
    GeneratorController& g = rig.generator;
    const GeneratorState& s = g.state();
    g.waveformButtonClick(WaveKind::Sine);
    rig.take();
    EXPECT_TRUE(g.enterFrequency(QStringLiteral("123,4")));
    EXPECT_EQ(s.frequency, 123.4); // the typed value, not the slider's
    EXPECT_EQ(s.frequencySlider, 15);
    EXPECT_EQ(rig.take(), rig.upload(false)); // applied at once
    for (const char* bad : {"49.9", "501", "1e", "nan", ""})
        EXPECT_FALSE(g.enterFrequency(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(s.frequency, 123.4);

    EXPECT_TRUE(g.enterAmplitude(QStringLiteral("9")));
    EXPECT_EQ(s.amplitude, 8);
    EXPECT_EQ(s.amplitudeSlider, 256);
    EXPECT_TRUE(g.enterRms(QStringLiteral("0.5")));
    EXPECT_NEAR(s.amplitude, std::sqrt(2.0), 1e-12);
    EXPECT_TRUE(g.enterOffset(QStringLiteral("2,5")));
    EXPECT_EQ(s.offsetCode, 191);
    EXPECT_EQ(s.offsetSlider, 64);
    EXPECT_EQ(g.displays().offset, QStringLiteral("2.52"));
    EXPECT_TRUE(g.enterOffset(QStringLiteral("-9")));
    EXPECT_EQ(s.offsetCode, 0);

    // Peak Offset: the output goes off, the offset back to 0 V, and typed amplitudes are refused.
    rig.clock.advance(1000);
    rig.take();
    g.setPeakOffset(true);
    EXPECT_FALSE(s.on());
    EXPECT_EQ(s.offsetSlider, 128);
    EXPECT_EQ(s.offsetCode, 127);
    EXPECT_EQ(rig.take(), offState());
    EXPECT_FALSE(g.enterAmplitude(QStringLiteral("2")));
    EXPECT_EQ(g.displays().amplitude, QStringLiteral("0.71")); // half of it shown
    g.setAutoOffset(true);
    EXPECT_FALSE(s.peakOffset);
    EXPECT_FALSE(g.enterOffset(QStringLiteral("1")));
    EXPECT_EQ(g.displays().offset, QStringLiteral("0.71")); // amplitude / 2
    EXPECT_FALSE(g.displays().offsetEditable);
}

TEST(Generator, DisplaysFollowTheKind) {
    GeneratorRig rig;
    GeneratorController& g = rig.generator;
    struct Case {
        WaveKind kind;
        bool positive;
        const char* frequency;
        bool slider, duty, rms;
    };
    for (const Case& c : {Case{WaveKind::Sine, true, "500.00 Hz       ", true, false, true},
                          Case{WaveKind::Square, true, "500.00 Hz       ", true, true, false},
                          Case{WaveKind::Noise, true, "NOISE             ", false, false, false},
                          Case{WaveKind::DC, true, "+DC               ", false, false, false},
                          Case{WaveKind::DC, false, "-DC               ", false, false, false},
                          Case{WaveKind::Sweep, true, "SWEEP            ", false, false, false}}) {
        g.selectKind(c.kind, c.positive);
        const GeneratorDisplays d = g.displays();
        EXPECT_EQ(d.frequency, QString::fromLatin1(c.frequency));
        EXPECT_EQ(d.frequencySliderShown, c.slider) << c.frequency;
        EXPECT_EQ(d.dutyShown, c.duty) << c.frequency;
        EXPECT_EQ(d.rmsShown, c.rms) << c.frequency;
        EXPECT_EQ(d.noisePanelShown, c.kind == WaveKind::Noise);
        EXPECT_EQ(d.sweepPanelShown, c.kind == WaveKind::Sweep);
    }
    g.setAmplitudeSlider(8); // 0.25 V: DC raises it to 0.4 and shows half of it as "Vp"
    g.selectKind(WaveKind::DC);
    EXPECT_EQ(g.displays().amplitude, QStringLiteral("0.20"));
    EXPECT_EQ(g.displays().amplitudeUnit, QStringLiteral("Vp"));
    EXPECT_EQ(g.displays().rms, QStringLiteral("0.141"));
}

TEST(Generator, LibraryWaveformWithoutALoaderIsReleased) {
    GeneratorRig rig;
    rig.generator.libraryButtonClick();
    EXPECT_FALSE(rig.generator.state().on());
    EXPECT_EQ(rig.generator.state().kind, WaveKind::None);
    EXPECT_FALSE(rig.generator.loadLibrary(QStringLiteral("burst1.lib")));
    EXPECT_TRUE(rig.take().empty());
}

TEST(Generator, UploadsDoNotStopRun) {
    ScopeRig scope;
    scope.link.OpenDeviceW();
    scope.scope.selectDefaults();
    GeneratorController generator(scope.clock, scope.prompts, scope.commands, 1);
    QSignalSpy frames(&scope.scope, &ScopeController::frameDisplayed);
    scope.scope.SpeedButtonRunClick(true);
    ASSERT_TRUE(scope.clock.advanceUntil([&] { return frames.count() >= 2; }, 2000));
    generator.waveformButtonClick(WaveKind::Sine);
    generator.setAmplitudeSlider(200);
    scope.clock.advance(1000);
    const int before = frames.count();
    EXPECT_TRUE(scope.clock.advanceUntil([&] { return frames.count() >= before + 3; }, 2000));
    EXPECT_EQ(scope.model.generatorCommit()->count, 3); // the off state at creation, then two
    EXPECT_EQ(scope.model.settings()[0], 5);            // the front end was not overwritten
    EXPECT_EQ(scope.model.settings()[5], 9);
}
