// The levels of the computed math traces, the interpolation at a channel's end, and the
// controls each view leaves usable.

#include "analysis/MathChannels.h"
#include "scope/Records.h"

#include <gtest/gtest.h>

using namespace tarvik;

TEST(MathLevel, FormulasScalesAndClamp) {
    // CH1 at 1 V/div and CH2 at 0.5 V/div, both two divisions above zero unless stated.
    struct Case {
        MathView view;
        int u1, u2, r1, r2;
        int level;
    };
    for (const Case c : {
             Case{MathView::Sum, 64, 64, 1000, 500, 223},        // 3 V on the 1 V/div scale
             Case{MathView::Sum, 64, 65, 1000, 500, 223},        // round(32.5) = 32
             Case{MathView::Sum, 64, 64, 500, 1000, 223},        // the finer channel is always scaled
             Case{MathView::Difference, 64, 64, 1000, 500, 159}, //
             Case{MathView::Difference, 64, 64, 500, 1000, 95},  // 0.5·64 − 64
             Case{MathView::Product, 64, 64, 1000, 500, 191},    // 2 V · 1 V
             Case{MathView::Quotient, 64, 64, 1000, 500, 191},   // 2 V / 1 V
             Case{MathView::Quotient, 64, 0, 1000, 500, 255},    // CH2 at its zero level
             Case{MathView::Quotient, -64, 0, 1000, 500, 0},     // and CH1 negative
             Case{MathView::Quotient, 128, 0, 5000, 5000, 255},  // far beyond an int before the clamp
             Case{MathView::Product, -128, 127, 5000, 5000, 0},  //
             Case{MathView::Sum, 127, 127, 1000, 1000, 255},     //
         }) {
        EXPECT_EQ(mathLevel(c.view, c.u1, c.u2, c.r1, c.r2), c.level)
            << static_cast<int>(c.view) << " " << c.u1 << " " << c.u2 << " " << c.r1 << " " << c.r2;
    }
    EXPECT_EQ(rangeMillivolts(0), 5000);
    EXPECT_EQ(rangeMillivolts(5), 100);
}

TEST(InterpolatedLevel, BetweenPointsAndNeverPastTheChannelsLastPoint) {
    // Channel 2 then channel 1, as in the display record.
    std::vector<std::int32_t> record(2 * kChannelPoints, 100);
    record[kChannelPoints] = 255; // channel 1's first point follows channel 2's last
    record[10] = 110;
    const std::span<const std::int32_t> ch2(record.data(), kChannelPoints);
    EXPECT_EQ(interpolatedLevel(ch2, 9.5), 105);
    EXPECT_EQ(interpolatedLevel(ch2, 9.25), 102); // 102.5 rounds to even
    EXPECT_EQ(interpolatedLevel(ch2, 4095.5), 100);
    EXPECT_EQ(interpolatedLevel(ch2, 4095.9), 100);
}
