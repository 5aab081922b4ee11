// Calibration against the instrument model with known offset errors: the loop converges to
// the values that cancel them, the log has its exact lines, limits and faults are reported,
// and an instrument that falls silent leaves the previous calibration in force.

#include "scope/Calibrator.h"
#include "base/SafeFile.h"
#include "device/sim/SimulatedTransport.h"
#include "support/FileSizeLimit.h"
#include "support/ScopeRig.h"
#include "support/TempDir.h"

#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

// Index the model's offset error table by gain; 5 is also the range code that the settings record
// carries at 2 V/div, as the final record in the first test shows.
constexpr int kGain2V = 5, kGain1V = 4;

// Each test starts with the inputs reported as disconnected, the log folder in a fresh temporary
// directory, the instrument opened and the defaults selected, so that Calibrate can run to its end
// with no setup of its own.
class Calibration : public ::testing::Test, protected test::ScopeRig {
protected:
    Calibration() {
        model.inputsConnected = false;
        calibrator.logFolder = dir.path();
        EXPECT_EQ(link.OpenDeviceW(), 0);
        scope.selectDefaults();
    }
    // Only the 2 V and 1 V gains are set here; the other gains keep whatever offset error the
    // model already holds.
    void errors(int ch1At2V, int ch2At2V, int ch1At1V, int ch2At1V) {
        model.offsetError[0][kGain2V] = ch1At2V;
        model.offsetError[1][kGain2V] = ch2At2V;
        model.offsetError[0][kGain1V] = ch1At1V;
        model.offsetError[1][kGain1V] = ch2At1V;
    }
    // Runs "Calibrate" to its end.
    void calibrate() {
        calibrator.Calibrate();
        // Each run shows an opening notice and then an outcome, so a second prompt marks that the
        // run has finished; the wait is bounded so that a hung loop fails the assertion instead of
        // spinning.
        ASSERT_TRUE(clock.advanceUntil([&] { return prompts.calls.size() >= 2; }, 60000, 5));
    }
    QStringList log() const {
        QFile f(dir.file(QStringLiteral("Calibration.log")));
        // A missing log reads as an empty list, which the silent-instrument test uses to see that
        // no log has been written yet.
        if (!f.open(QIODevice::ReadOnly)) return {};
        // Lines end in CRLF, so splitting "a\r\nb\r\n" gives "a", "b", "" and the trailing empty
        // entry is dropped below.
        QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }

    test::TempDir dir;
    Calibrator calibrator{clock, prompts, scope};
};

// The recorded prompt is its kind, a colon and its text, with \r between the lines of the message.
const QString kPrompt = QStringLiteral("information: The oscilloscope will now be calibrated.\rPlease make "
                                       "sure that the oscilloscope inputs CH1 and "
                                       "CH2\rare disconnected from external circuits.");
const QString kFailed =
    QStringLiteral("warning: CALIBRATION FAILED.\rPlease check 'Calibration.log' file for more details");

} // namespace

// With errors of 5 and -7 at 2 V, the zero offsets come out as 128 + 5 = 133 and 128 - 7 = 121;
// each AD point is its DAC position plus that error, e.g. 32 + 5 = 37 and 224 - 7 = 217.
TEST_F(Calibration, ConvergesToTheValuesThatCancelTheOffsetErrors) {
    errors(5, -7, 3, -2);
    QSignalSpy progress(&calibrator, &Calibrator::progressChanged);
    calibrate();
    EXPECT_EQ(prompts.calls, (QStringList{kPrompt, "information: Calibration completed successfully."}));
    const CalibrationValues& c = scope.state().calibration;
    EXPECT_EQ(c.offs_1, 133);
    EXPECT_EQ(c.offs_2, 121);
    EXPECT_EQ(c.v5_offs1, -1); // 133 - 1 - 3 = 129, inside the dead band 128..129
    EXPECT_EQ(c.v5_offs2, 5);  // 121 + 5 + 2 = 128
    EXPECT_EQ(c.channel[0].pos, (std::array<int, 3>{128, 32, 224}));
    EXPECT_EQ(c.channel[0].ad, (std::array<int, 3>{133, 37, 229}));
    EXPECT_EQ(c.channel[1].ad, (std::array<int, 3>{121, 25, 217}));
    EXPECT_EQ(log(),
              (QStringList{"Calibration results:", "", "CH1 offset at 2V/div      :\t133\tOK",
                           "CH2 offset at 2V/div      :\t121\tOK", "Rounds :\t8",
                           "CH1 offset at 1V/div   :\t-1\tOK", "CH2 offset at 1V/div   :\t5\tOK",
                           "Rounds :\t6", "CH1 Y-position low, CH1_DAC1\t32\t37",
                           "CH2 Y-position low, CH2_DAC1\t32\t25", "Rounds :\t8",
                           "CH1 Y-position mid, CH1_DAC0\t128\t133", "CH2 Y-position mid, CH2_DAC0\t128\t121",
                           "Rounds :\t8", "CH1 Y-position high, CH1_DAC2\t224\t229",
                           "CH2 Y-position high, CH2_DAC2\t224\t217", "Rounds :\t8"}));
    std::vector<int> percents;
    // Argument 1 of progressChanged is the percentage and argument 0 is whether the progress panel
    // is shown.
    for (const auto& args : progress) percents.push_back(args.at(1).toInt());
    EXPECT_EQ(percents, (std::vector<int>{0, 10, 30, 50, 70, 100, 100}));
    EXPECT_FALSE(progress.last().at(0).toBool()); // the panel is hidden at the end
    EXPECT_FALSE(calibrator.firstRunPending);
    EXPECT_FALSE(scope.state().calibrating);
    // The oscilloscope is back where a user expects it: 2 V, 2 V, 1 ms, DC, trigger off.
    EXPECT_EQ(commands.settingsRecord(), (SettingsRecord{5, 5, 255 - 133, 255 - 121, 127, 9, 0, 0, 0, 0, 0}));
    // The screen position returns to the middle value 128 once the calibration is in force.
    EXPECT_EQ(scope.state().channel[0].positionValue, 128);
}

TEST_F(Calibration, LimitsOfTheOffsets) {
    struct Case {
        int ch1At2V, ch1At1V;
        const char* line2V;
        const char* line1V;
        bool ok; // false: the run as a whole fails (an OK line alone does not make it pass:
                 // at 165 the high point needs a DAC value beyond 255)
    };
    // The highest 2 V offset logged OK is 128 + 37 = 165, and 166 fails. At 1 V, -49 passes and
    // -50 fails.
    const Case cases[] = {
        {37, 37, "CH1 offset at 2V/div      :\t165\tOK", "CH1 offset at 1V/div   :\t0\tOK", true},
        {38, 38, "CH1 offset at 2V/div      :\t166\tFAIL", "CH1 offset at 1V/div   :\t0\tOK", false},
        // Coming down from 0 the range offset stops at the top of the dead band: 1 + the error.
        {0, -50, "CH1 offset at 2V/div      :\t128\tOK", "CH1 offset at 1V/div   :\t-49\tOK", true},
        {0, -51, "CH1 offset at 2V/div      :\t128\tOK", "CH1 offset at 1V/div   :\t-50\tFAIL", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line2V);
        // Prompts are cleared per case so that last() is this run's outcome; the log file is
        // rewritten by each run.
        prompts.calls.clear();
        errors(c.ch1At2V, 0, c.ch1At1V, 0);
        calibrate();
        EXPECT_TRUE(log().contains(QString::fromLatin1(c.line2V))) << log().join('|').toStdString();
        EXPECT_TRUE(log().contains(QString::fromLatin1(c.line1V))) << log().join('|').toStdString();
        if (!c.ok) {
            EXPECT_EQ(prompts.calls.last(), kFailed);
        }
    }
}

TEST_F(Calibration, AnOffsetPinnedAtTheDacLimitFailsItsPhase) {
    // An error of -140 is beyond what the zero offset can reach; its log line shows 128 - 51 = 77
    // after the 51 rounds.
    errors(0, -140, 0, -140); // far out: channel 2's low point pins at 0
    calibrate();
    EXPECT_EQ(prompts.calls.last(), kFailed);
    const QStringList lines = log();
    // The zero offset gives up after 51 rounds, out of its limits.
    EXPECT_TRUE(lines.contains(QStringLiteral("CH2 offset at 2V/div      :\t77\tFAIL")));
    EXPECT_TRUE(lines.contains(QStringLiteral("CH2 Y-position low, CH2_DAC1\t140\t0\tFAIL")));
    // Channel 1 has no error, so its low point stays where it started, 32 and 32, with no FAIL
    // mark.
    EXPECT_TRUE(lines.contains(QStringLiteral("CH1 Y-position low, CH1_DAC1\t32\t32")));
}

TEST_F(Calibration, ASilentInstrumentAbortsAndTheOldCalibrationStays) {
    CalibrationValues previous;
    previous.offs_1 = 140;
    previous.channel[1].ad = {130, 30, 230};
    scope.setCalibration(previous);
    errors(5, -7, 3, -2);
    calibrator.Calibrate();
    // First wait until the run has begun and nothing has been logged yet, so the abort is known to
    // come from inside the loop.
    ASSERT_TRUE(clock.advanceUntil(
        [&] { return log().isEmpty() && scope.state().calibrating && calibrator.running(); }, 5000, 5));
    ASSERT_TRUE(clock.advanceUntil(
        [&] { return commands.settingsRecord()[0] == 5 && calibrator.results().size() > 8; }, 60000, 5));
    model.silent = true; // in the third phase
    ASSERT_TRUE(clock.advanceUntil([&] { return !calibrator.running(); }, 5000, 5));
    // Every field is back to what was set before the run, and the first-run question stays pending
    // because no calibration completed.
    EXPECT_EQ(scope.state().calibration, previous);
    EXPECT_TRUE(calibrator.firstRunPending);
    EXPECT_FALSE(scope.state().calibrating);
    EXPECT_EQ(prompts.calls.last(), kFailed);
    EXPECT_EQ(log().last(), QStringLiteral("Calibration aborted: no response from the oscilloscope.\tFAIL"));
    model.silent = false; // the window is usable: Run works again
    // The controller accepts Run again and shows a frame within 50 ms, so the abort has left no
    // capture or calibration flag behind.
    scope.SpeedButtonRunClick(true);
    clock.advance(50);
    EXPECT_TRUE(scope.state().acq.frameShown);
}

// Earlier offsets of 150, 100 and 9 must not leak into phase one, which sends 128 for both
// channels.
TEST_F(Calibration, PhaseOneStartsFromZeroOffsetsOf128) {
    CalibrationValues previous;
    previous.offs_1 = 150;
    previous.offs_2 = 100;
    previous.v5_offs1 = 9;
    scope.setCalibration(previous);
    scope.selectRange(0, rangeIndexForCaption("1V")); // a range with its own offset
    model.clearReceived();
    calibrate();
    // The payload's byte 0 is the command, so its bytes are the settings record shifted by one:
    // byte 6 is the record's timebase, and bytes 3 and 4 are the two inverted offsets.
    const auto first = std::find_if(model.received().begin(), model.received().end(), [](const Payload& p) {
        return p[0] == cmd::Settings && p[6] == 18; // the calibration's timebase code
    });
    ASSERT_NE(first, model.received().end());
    EXPECT_EQ((*first)[3], 255 - 128);
    EXPECT_EQ((*first)[4], 255 - 128);
}

TEST_F(Calibration, AConnectedSignalAbortsAndTheOldCalibrationStays) {
    CalibrationValues previous;
    previous.offs_1 = 140;
    scope.setCalibration(previous);
    const struct {
        bool ch1, ch2; // a signal on the channel
        int named;     // the channel the messages name
    } cases[] = {{true, true, 1}, {false, true, 2}, {true, false, 1}};
    // The model's own signals are kept so that each case can give a channel either its signal or a
    // flat zero.
    const auto inputs = model.signal;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        prompts.calls.clear();
        model.inputsConnected = true;
        for (int ch = 0; ch < 2; ++ch) {
            model.dcVolts[ch] = 0;
            // A flat zero with no DC level stands for an input with nothing connected.
            model.signal[ch] = (ch == 0 ? c.ch1 : c.ch2) ? inputs[ch] : [](double) { return 0.0; };
        }
        calibrate();
        const QString reason =
            QStringLiteral("Calibration aborted: a signal is connected to CH%1").arg(c.named);
        ASSERT_EQ(prompts.calls.size(), 2);
        EXPECT_TRUE(prompts.calls[1].startsWith(QStringLiteral("warning: ") + reason));
        EXPECT_TRUE(
            prompts.calls[1].contains(QStringLiteral("disconnect the oscilloscope inputs CH1 and CH2")));
        EXPECT_EQ(log().last(), reason + QStringLiteral(".\tFAIL"));
        EXPECT_EQ(scope.state().calibration, previous);
        EXPECT_TRUE(calibrator.firstRunPending);
    }
}

TEST_F(Calibration, ALogThatCannotBeWrittenIsReportedAndAnEarlierLogStays) {
    // A full disk: the earlier log stays whole, and the calibration itself is still in force.
    const QString path = dir.file(QStringLiteral("Calibration.log"));
    QFile earlier(path);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("Calibration results:\r\n");
    earlier.close();
    errors(5, -7, 3, -2);
    {
        // The size limit holds only inside this block, so the second half of the test writes
        // without it.
        test::FileSizeLimit limit(100);
        calibrate();
    }
    EXPECT_EQ(prompts.calls,
              (QStringList{kPrompt, "warning: " + fileWriteFailedMessage(path, "File too large"),
                           "information: Calibration completed successfully."}));
    // The failed write leaves the earlier one-line log whole, and the offsets found still take
    // effect.
    EXPECT_EQ(log(), QStringList{"Calibration results:"});
    EXPECT_EQ(scope.state().calibration.offs_1, 133);

    // The folder is a file.
    prompts.calls.clear();
    QFile blocker(dir.file(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    // Pointing the log folder at an ordinary file makes the log unwritable in a different way; the
    // warning names that path and the run still ends cleanly.
    calibrator.logFolder = blocker.fileName();
    calibrate();
    ASSERT_GE(prompts.calls.size(), 3);
    EXPECT_TRUE(prompts.calls[1].startsWith(QStringLiteral("warning: The file \"") + blocker.fileName()))
        << prompts.calls[1].toStdString();
    EXPECT_FALSE(scope.state().calibrating);
    EXPECT_FALSE(calibrator.running());
}

TEST_F(Calibration, FirstRunQuestionAndDemoMode) {
    // Answering Cancel to the first-run question leaves it pending and starts no calibration.
    prompts.answer(false); // Cancel: asked again next time
    calibrator.firstRunPrompt();
    EXPECT_TRUE(calibrator.firstRunPending);
    EXPECT_FALSE(calibrator.running());
    link.setDemoMode(true);
    calibrator.Calibrate();
    clock.advance(2000);
    EXPECT_TRUE(model.received().size() < 10); // nothing but the defaults; no streaming
    // In demo mode Calibrate shows no prompt of its own; the one call recorded is the first-run
    // question.
    EXPECT_EQ(prompts.calls.size(), 1);
}

TEST(ReadBytes, ChannelMeansInScreenTerms) {
    Payload report{};
    for (int i = 0; i < 32; ++i) {
        // Even bytes are channel 1 and odd bytes channel 2. Sixteen 100s and sixteen 101s average
        // to 100.5, which is truncated to 100.
        report[2 * i] = static_cast<std::uint8_t>(i < 16 ? 100 : 101); // mean 100.5, truncated to 100
        report[2 * i + 1] = 27;
    }
    // Both means come back inverted, 255 - 100 = 155 in the low byte and 255 - 27 = 228 in the
    // high byte.
    EXPECT_EQ(Calibrator::ReadBytes(report), (255 - 100) | (255 - 27) << 8);
}

TEST_F(Calibration, TheDeferredCalibrationRunsOnceAfter150MeasuredFrames) {
    calibrator.extendCalTime = true;
    model.clearReceived();
    for (int i = 0; i < 149; ++i) calibrator.extendedCalibrationTick();
    EXPECT_FALSE(calibrator.running());
    // 149 ticks with the settings sent on every fifth one give 149 / 5 = 29 payloads, the fraction
    // dropped.
    EXPECT_EQ(model.received().size(), 29u); // the settings again on every fifth frame
    calibrator.extendedCalibrationTick();
    EXPECT_TRUE(calibrator.running()); // without the question
    ASSERT_TRUE(clock.advanceUntil([&] { return !calibrator.running(); }, 60000, 5));
    EXPECT_EQ(prompts.calls, QStringList{"information: Calibration completed successfully."});
    // The deferred run leaves both channels at 1 V/div, not the 2 V that Calibrate restores.
    EXPECT_EQ(scope.state().channel[0].range, rangeIndexForCaption("1V"));
    EXPECT_EQ(scope.state().channel[1].range, rangeIndexForCaption("1V"));
    EXPECT_FALSE(calibrator.extendCalTime);
    EXPECT_FALSE(calibrator.firstRunPending);
    // The flag was cleared by the run, so another 300 ticks, twice the 150 needed, start nothing.
    for (int i = 0; i < 300; ++i) calibrator.extendedCalibrationTick();
    EXPECT_FALSE(calibrator.running()); // once per run of the program
}
