// The virtual instrument's streaming mode: sample reports of its inputs at the moment they
// are sent (channel 1 in the even bytes, channel 2 in the odd ones), and the counter pattern.

#include "device/sim/InstrumentModel.h"

#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::sim;

namespace {

Payload command(std::uint8_t code) {
    Payload p{};
    p[0] = code;
    return p;
}

} // namespace

TEST(Streaming, CounterReportsCarryTheirNumberAndStopWithCode9) {
    InstrumentModel model;
    model.streamPattern = InstrumentModel::StreamPattern::Counter;
    model.streamCounter = 0x1234;
    EXPECT_FALSE(model.next(0)); // nothing before code 12
    model.receive(command(cmd::Stream), 0);
    for (int k = 0; k < 3; ++k) {
        const auto r = model.next(k);
        ASSERT_TRUE(r);
        EXPECT_EQ((*r)[16], (0x1234 + k) & 0xFF);
        EXPECT_EQ((*r)[15], (0x1234 + k) >> 8);
        EXPECT_EQ((*r)[62], (*r)[16]);
        EXPECT_EQ((*r)[63], (*r)[15]);
    }
    model.receive(command(cmd::Stop), 3);
    EXPECT_FALSE(model.next(4));
}

TEST(Streaming, SlowSignalsFollowTheClock) {
    InstrumentModel model;
    model.noise = false;
    model.setSignal(*parseSignalSetting(QStringLiteral("1=square,0.5,4"), nullptr));
    model.setSignal(*parseSignalSetting(QStringLiteral("2=dc,0,0,-1"), nullptr));
    model.receive(command(cmd::Stream), 0);
    // 2 V per division, zero at 127: +2 V is 32 levels up, -1 V 16 down.
    const auto first = model.next(100), later = model.next(1100);
    ASSERT_TRUE(first && later);
    EXPECT_EQ((*first)[16], model.sampleFor(0, 2.0));
    EXPECT_EQ((*later)[16], model.sampleFor(0, -2.0)); // a second later: the other half period
    EXPECT_EQ((*first)[15], model.sampleFor(1, -1.0));
    EXPECT_NE(model.sampleFor(0, 2.0), model.sampleFor(0, -2.0));
}
