// The horizontal scale: start index, position range and point step.

#include "scope/Timebase.h"

#include "device/CommandSet.h"

#include <gtest/gtest.h>

using namespace tarvik;

// Checks the table's fixed rows and the caption lookup. A caption that is not in the table, such
// as "3us", gives -1, and the visible flags add up to the 16 rows from "500ms" to "5us".
TEST(Timebase, TableRowsAndLookups) {
    const auto& t = timebaseTable();
    EXPECT_EQ(t[kDefaultTimebaseRow].caption, "1ms");
    EXPECT_EQ(t[kDefaultTimebaseRow].key, 82);
    EXPECT_EQ(t[kSpectrumOnlyRow].spectrumCaption, "6M");
    // The table holds "10us" twice: at row 14 and at the spectrum-only row 16. The lookup returns
    // the first one.
    EXPECT_EQ(timebaseRowIndex("10us"), 14); // the time/div row, not the spectrum-only one
    EXPECT_EQ(timebaseRowIndex("0.1us"), 21);
    EXPECT_EQ(timebaseRowIndex("3us"), -1);
    int visible = 0;
    for (const TimebaseRow& row : t) visible += row.visible;
    // Row 16 and the rows from "2us" to "0.1us" are hidden, so only rows 0 to 15 are counted.
    EXPECT_EQ(visible, 16);
}

TEST(Timebase, EveryColumnOfEveryRow) {
    struct Row {
        const char* caption;
        int key, code, value, density, zoom;
        const char* sampleRateText; // "" leaves the label's text as it was
        const char* spectrumCaption;
        int samplesPerSecond;
        bool visible, spectrumOnly;
    };
    // The code column is not a field of the row. It is derived from the key through timebaseCode,
    // so every row with key 32 expects code 15, as "10us" with key 94 does.
    static constexpr Row expected[kTimebaseRows] = {
        {"500ms", 5, 1, 50000000, 4, 2, "50S/s", "120Hz", 50, true, false},
        {"200ms", 2, 2, 20000000, 4, 2, "125S/s", "300Hz", 125, true, false},
        {"100ms", 93, 3, 10000000, 4, 2, "250S/s", "125Hz", 250, true, false},
        {"50ms", 64, 4, 5000000, 4, 2, "500S/s", "250Hz", 500, true, false},
        {"20ms", 65, 5, 2000000, 4, 2, "1.25kS/s", "625Hz", 1250, true, false},
        {"10ms", 66, 6, 1000000, 4, 2, "2.5kS/s", "1.25kHz", 2500, true, false},
        {"5ms", 80, 7, 500000, 4, 2, "5kS/s", "2.5kHz", 5000, true, false},
        {"2ms", 81, 8, 200000, 4, 2, "12.5kS/s", "6.25kHz", 12500, true, false},
        {"1ms", 82, 9, 100000, 4, 2, "25kS/s", "12.5kHz", 25000, true, false},
        {"0.5ms", 88, 10, 50000, 4, 2, "50kS/s", "25kHz", 50000, true, false},
        {"0.2ms", 89, 11, 20000, 4, 2, "125kS/s", "62.5kHz", 125000, true, false},
        {"0.1ms", 90, 12, 10000, 4, 2, "250kS/s", "125kHz", 250000, true, false},
        {"50us", 92, 13, 5000, 4, 2, "500kS/s", "1.2M", 500000, true, false},
        {"20us", 85, 14, 2000, 4, 2, "1.25MS/s", "3M", 1250000, true, false},
        {"10us", 94, 15, 1000, 4, 2, "2.5MS/s", "12M", 2500000, true, false},
        {"5us", 32, 15, 500, 2, 2, "2.5MS/s", "25M", 2500000, true, false},
        {"10us", 94, 15, 1000, 10, 2, "", "6M", 2500000, false, true},
        {"2us", 32, 15, 500, 2, 2, "25MS/s", "", 2500000, false, false},
        {"1us", 32, 15, 500, 1, 2, "25MS/s", "", 2500000, false, false},
        {"0.5us", 32, 15, 500, 1, 4, "25MS/s", "", 2500000, false, false},
        {"0.2us", 32, 15, 500, 1, 10, "25MS/s", "", 2500000, false, false},
        {"0.1us", 32, 15, 500, 1, 20, "25MS/s", "", 2500000, false, false},
    };
    for (int i = 0; i < kTimebaseRows; ++i) {
        const Row& e = expected[i];
        const TimebaseRow& r = timebaseTable()[i];
        // Each failure is labelled with both index and caption, because the caption alone cannot
        // tell the two "10us" rows apart.
        SCOPED_TRACE(std::string("row ") + std::to_string(i) + " " + e.caption);
        EXPECT_EQ(r.caption, e.caption);
        EXPECT_EQ(r.key, e.key);
        EXPECT_EQ(timebaseCode(r.key), e.code);
        EXPECT_EQ(r.value, e.value);
        EXPECT_EQ(r.density, e.density);
        EXPECT_EQ(r.zoom, e.zoom);
        EXPECT_EQ(r.sampleRateText, e.sampleRateText);
        EXPECT_EQ(r.spectrumCaption, e.spectrumCaption);
        EXPECT_EQ(r.samplesPerSecond, e.samplesPerSecond);
        EXPECT_EQ(r.visible, e.visible);
        EXPECT_EQ(r.spectrumOnly, e.spectrumOnly);
    }
}

TEST(Timebase, StartIndexAndPositionRangeAtTheRealTimeSteps) {
    // Density 4 and zoom 2 are shared by every row from "500ms" to "10us", so one factor covers
    // them all.
    const double p = positionFactor(4, 2); // every real-time step
    EXPECT_DOUBLE_EQ(p, 0.4);
    EXPECT_EQ(startIndexFor(32, p), 1024); // 325 samples from sample 256 on
    // Position 24 is 8 below 32, and the start index drops by 102 from 1024.
    EXPECT_EQ(startIndexFor(24, p), 922);  // "Find": round(-102.4) + 1024
    const PositionRange range = positionRangeFor(p);
    EXPECT_EQ(range.minimum, -48);
    EXPECT_EQ(range.maximum, 272);
    // Both ends of the range map past the valid start indexes, so the result is held at 1 and
    // 4066. The value -100, outside the range, is also held at 1.
    EXPECT_EQ(startIndexFor(range.minimum, p), 1);    // clamped
    EXPECT_EQ(startIndexFor(range.maximum, p), 4066); // clamped
    EXPECT_EQ(startIndexFor(-100, p), 1);
}

TEST(Timebase, PointStepRescalesAStoredFrame) {
    // Each expectation is the ratio of the two values times the density: 200000 / 100000 × 4 = 8,
    // and 10000 / 100000 × 4 = 0.4.
    EXPECT_DOUBLE_EQ(pointStepFor(200000, 100000, 4), 8);  // "1ms" frame at "2ms"
    EXPECT_DOUBLE_EQ(pointStepFor(10000, 100000, 4), 0.4); // at "0.1ms"
    EXPECT_DOUBLE_EQ(pointStepFor(50000000, 500, 4), 100); // beyond 65535: 100
    // A stored value of 0 leaves the density itself, 4, as the step.
    EXPECT_DOUBLE_EQ(pointStepFor(100000, 0, 4), 4);       // no frame yet: no division by zero
}
