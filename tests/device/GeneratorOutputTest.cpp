// The virtual instrument's generator output on its channels: nothing until an upload is
// committed and while the output is off, a constant for a DC table, and the circuit options.

#include "device/sim/GeneratorOutput.h"

#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::sim;

namespace {

// An upload committed by code 6: a table of one value, amplitude code A, output on or off.
void upload(InstrumentModel& model, std::uint8_t value, int a, bool on) {
    model.receive(Payload{4}, 0);
    for (int i = 0; i < 8; ++i) {
        Payload data;
        data.fill(value);
        model.receive(data, 0);
    }
    model.receive(
        Payload{14, 5, 4, static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(on ? 79 : 0), 35, 0}, 0);
    model.receive(Payload{6}, 0);
}

} // namespace

TEST(GeneratorOutput, PlaysTheCommittedTableOnBothChannelsAndNothingWhileOff) {
    InstrumentModel model;
    attachGeneratorOutput(model, Circuit{Circuit::Kind::RcLowPass, 1000}, true);
    EXPECT_EQ(model.dcVolts[0], 0);
    EXPECT_EQ(model.dcVolts[1], 0);
    EXPECT_EQ(model.signal[0](0.001), 0) << "nothing uploaded yet";
    EXPECT_EQ(model.signal[1](0.001), 0);

    upload(model, 249, 125, true); // a DC table: (Vpp/2)·(249 − 128)/121 = Vpp/2
    const double half = (125 + 4.2) / 32.4 / 2;
    for (double t : {0.0, 0.0003, 0.5}) {
        EXPECT_DOUBLE_EQ(model.signal[1](t), half);
        EXPECT_NEAR(model.signal[0](t), half, 1e-9) << "the low-pass passes DC";
    }

    upload(model, 128, 128, false);
    EXPECT_EQ(model.signal[0](0.001), 0);
    EXPECT_EQ(model.signal[1](0.001), 0);
}

TEST(GeneratorOutput, CircuitsAreAWireOrAnRcLowPass) {
    EXPECT_EQ(parseCircuit("wire", nullptr)->kind, Circuit::Kind::Wire);
    const auto rc = parseCircuit("rc:1000", nullptr);
    ASSERT_TRUE(rc);
    EXPECT_EQ(rc->kind, Circuit::Kind::RcLowPass);
    EXPECT_EQ(rc->cornerHz, 1000);
    for (const char* bad : {"rc:", "rc:0", "rc:-5", "rc:abc", "lc:1000", ""}) {
        QString error;
        EXPECT_FALSE(parseCircuit(bad, &error)) << bad;
        EXPECT_FALSE(error.isEmpty());
    }
}
