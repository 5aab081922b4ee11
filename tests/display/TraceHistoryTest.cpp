// The trace history: which frame each slider position shows, the records for the history
// file, what spectrum mode and the captures do to storing and to the slider, and "Clear
// History".

#include "display/TraceHistory.h"
#include "display/ScopeScreen.h"
#include "support/ScopeRig.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

class History : public ::testing::Test, protected test::ScopeRig {
protected:
    // Each test runs on an opened instrument model, with this screen as the controller's view and
    // the defaults selected.
    History() {
        scope.setView(&screen);
        EXPECT_EQ(link.OpenDeviceW(), 0);
        scope.selectDefaults();
        scope.setHorizontalPosition(32);
    }
    // Frame n as the decoder leaves it: every point at n mod 256, then stored.
    void decoded(int n) {
        // Fills both channels of the display record with n mod 256, then calls the history
        // consumer when one is set, as the decoder's hook does.
        std::fill(scope.records().display.begin(), scope.records().display.end(), n % 256);
        if (scope.consumers.history) scope.consumers.history();
    }
    // Point 10 of channel 1 identifies which frame is shown, because every point of a frame
    // carries the same value.
    int shown() const { return scope.records().display[kCh1Base + 10]; }
    QString status() const { return scope.state().acq.status; }

    ScopeScreen screen{scope};
    TraceHistory history{scope};
};

} // namespace

TEST_F(History, PositionsShowTheNewestAtTheTopAndWrapAfter1001Frames) {
    // 1005 frames go into 1001 slots, so the four oldest are overwritten. Position 0 then holds
    // frame 5 and position 1000 frame 1005, and the status counts back from the newest as position
    // − 1000.
    for (int n = 1; n <= 1005; ++n) decoded(n);
    struct Case {
        int position, frame;
        const char* status;
    } cases[] = {{999, 1004, "Trace: -1"}, {0, 5, "Trace: -1000"}, {1000, 1005, "Trace: 0"}};
    for (const Case& c : cases) {
        history.ScrollBar1Change(c.position);
        EXPECT_EQ(shown(), c.frame % 256) << c.position;
        // A selected frame restores the raw record as well as the display record, so both are
        // checked.
        EXPECT_EQ(scope.records().display[0], c.frame % 256) << c.position;
        EXPECT_EQ(scope.records().raw[kCh1Base], c.frame % 256) << c.position;
        EXPECT_EQ(status(), QString::fromLatin1(c.status));
    }
    std::vector<std::uint8_t> records;
    history.recordsOldestFirst(records);
    ASSERT_EQ(records.size(), std::size_t(TraceHistory::kBytes));
    // The saved records start with the oldest kept frame, 5, and end with 1005 mod 256 = 237.
    EXPECT_EQ(records[0], 5);
    EXPECT_EQ(records[TraceHistory::kBytes - 1], 1005 % 256);
}

TEST_F(History, RecordsOldestFirstAndReplaceAll) {
    for (int n = 1; n <= 3; ++n) decoded(n);
    std::vector<std::uint8_t> records;
    history.recordsOldestFirst(records);
    const auto record = [&](int i) {
        return records[static_cast<std::size_t>(i) * TraceHistory::kSlotBytes];
    };
    // With three frames stored, they fill the last three slots, 998 to 1000, and the unwritten
    // slots before them read as zero.
    EXPECT_EQ(record(0), 0);
    EXPECT_EQ(record(997), 0);
    EXPECT_EQ(record(998), 1);
    EXPECT_EQ(record(1000), 3);

    // A buffer one byte short is refused and changes nothing, as the unchanged write position
    // shows.
    EXPECT_FALSE(history.replaceAll(std::span(records).first(records.size() - 1))); // not complete
    EXPECT_EQ(history.writePosition(), 3);
    std::vector<std::uint8_t> file(TraceHistory::kBytes);
    // Slot i of the full file holds i mod 200. After loading, the write position is 0 and the
    // slider sits on slot 1000, whose value is 1000 mod 200 = 0.
    for (int i = 0; i < TraceHistory::kSlots; ++i)
        std::fill_n(file.begin() + static_cast<std::ptrdiff_t>(i) * TraceHistory::kSlotBytes,
                    TraceHistory::kSlotBytes, static_cast<std::uint8_t>(i % 200));
    ASSERT_TRUE(history.replaceAll(file));
    EXPECT_EQ(history.writePosition(), 0);
    EXPECT_EQ(history.position(), 1000);
    EXPECT_EQ(shown(), 1000 % 200); // the last record
    EXPECT_EQ(status(), QStringLiteral("Trace: 0"));
    history.ScrollBar1Change(0);
    EXPECT_EQ(shown(), 0);
}

TEST_F(History, SpectrumModeStoresNothingAndTheFirstFrameAfterItWaitsForACapture) {
    decoded(7);
    // Frame 7 was stored in slot 0. After fft1Click the slider is disabled and frame 8 is not
    // stored. After SpeedButton22Click the first frame is skipped and only frame 10 is stored.
    scope.fft1Click();
    EXPECT_FALSE(history.sliderEnabled());
    decoded(8);
    EXPECT_EQ(history.writePosition(), 1);
    scope.SpeedButton22Click();
    EXPECT_TRUE(history.sliderEnabled()); // no capture is running
    decoded(9);                           // not stored: no Run or Single since
    EXPECT_EQ(history.writePosition(), 1);
    decoded(10);
    EXPECT_EQ(history.writePosition(), 2);
    scope.fft1Click();
    scope.SpeedButton22Click();
    scope.SpeedButtonRunClick(true); // a capture stores again at once
    EXPECT_FALSE(history.sliderEnabled());
    decoded(11);
    EXPECT_EQ(history.writePosition(), 3);
}

TEST_F(History, StopPutsTheSliderOnTheNewestFrameWithoutSelectingIt) {
    // Five loops of Run store five frames. A slider move during the run is ignored, and the
    // position stays on the newest, 1000.
    scope.SpeedButtonRunClick(true);
    clock.advance(5 * ScopeController::kLoopMs);
    history.ScrollBar1Change(3); // disabled while running
    EXPECT_EQ(history.position(), 1000);
    scope.SpeedButtonRunClick(false);
    EXPECT_TRUE(history.sliderEnabled());
    EXPECT_EQ(history.writePosition(), 5);
    history.ScrollBar1Change(500);
    // The spy counts frames shown from here on. One loop gives exactly one frame, so putting the
    // slider back to 1000 on stop must show none.
    QSignalSpy frames(&scope, &ScopeController::frameDisplayed);
    scope.SpeedButtonRunClick(true);
    clock.advance(ScopeController::kLoopMs);
    scope.SpeedButtonRunClick(false);
    EXPECT_EQ(history.position(), 1000);
    EXPECT_EQ(frames.count(), 1); // the slider's move showed no frame of its own
    EXPECT_EQ(status(), QStringLiteral("Stopped"));
    // An abandoned Single gives the slider back too.
    scope.setTriggerLevel(0);
    scope.setTriggerOn(true);
    scope.SpeedButtonSingleClick(true);
    EXPECT_FALSE(history.sliderEnabled());
    scope.SpeedButtonSingleClick(false);
    EXPECT_TRUE(history.sliderEnabled());
}

TEST_F(History, SelectionReleasesPersistAndClearHistoryShowsAZeroFrame) {
    // Four frames, 101 to 104, are stored. Position 999 is one before the newest and shows 103,
    // and selecting it must leave persistDown false after SpeedButton23Click(true).
    for (int n = 1; n <= 4; ++n) decoded(100 + n);
    scope.SpeedButton23Click(true);
    history.ScrollBar1Change(999);
    EXPECT_FALSE(scope.state().persistDown);
    EXPECT_EQ(shown(), 103);
    // Clearing empties every slot: the write position goes to 0, the status to "Trace: 0", and a
    // frame of zeros is shown.
    history.ClearHistory1Click();
    EXPECT_EQ(status(), QStringLiteral("Trace: 0"));
    EXPECT_EQ(history.writePosition(), 0);
    EXPECT_EQ(shown(), 0);
    // Both traces at level 0 lie on the bottom frame line.
    const int bottom = 20 + 257;
    // 20 + 257 is the bottom frame row, where level 0 is placed.
    EXPECT_EQ(screen.tracePoints(0).front().y(), bottom);
    EXPECT_EQ(screen.tracePoints(1).back().y(), bottom);
    EXPECT_TRUE(screen.traceDrawn(0) && screen.traceDrawn(1));
}
