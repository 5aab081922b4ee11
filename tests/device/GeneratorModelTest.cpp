// The virtual instrument's generator: table data is never a command, a parameter report is
// never a settings record, and code 6 commits what came before it.

#include "device/sim/InstrumentModel.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

using namespace tarvik;
using sim::InstrumentModel;

namespace {

// Unlisted bytes stay 0 from the value-initialised payload; each int is cut to 8 bits.
Payload report(std::initializer_list<int> bytes) {
    Payload p{};
    int i = 0;
    for (int b : bytes) p[i++] = static_cast<std::uint8_t>(b);
    return p;
}

void send(InstrumentModel& model, const std::vector<Payload>& reports) {
    // Each report goes to receive in list order, with 0 as the second argument.
    for (const Payload& r : reports) model.receive(r, 0);
}

// [4] and eight reports whose first bytes look like commands.
std::vector<Payload> table(std::uint8_t fill = 0x55) {
    // The upload opens with a report whose only nonzero byte is 4; the eight reports after it
    // carry table data.
    std::vector<Payload> r{report({4})};
    // These first bytes include 9 to 12, 14, 15 and 20, which the model must not act on as
    // commands; the last one begins with 14 again.
    const int firstBytes[] = {9, 10, 11, 12, 14, 15, 20, 14};
    for (int first : firstBytes) {
        Payload p;
        // fill sets every byte and then bytes 0 to 2 are overwritten, so the rest of each report
        // keeps the fill value.
        p.fill(fill);
        p[0] = static_cast<std::uint8_t>(first);
        p[1] = 5; // with [14] first, these read like a settings record for 2 V/div
        p[2] = 4;
        r.push_back(p);
    }
    return r;
}

const Payload kFrequency =
    report({14, 2, 19, 0, 0, 0, 0, 0, 0, 0, 0, 17, 107, 241, 41, 0, 0, 160, 134, 1, 0, 0});
const Payload kUpdate = report({6});
// A settings record for 2 V/div, 1 V/div at "2ms" (timebase code 8), trigger level 200.
const Payload kSettings2ms = report({14, 5, 4, 10, 20, 200, 8, 1, 1, 0, 0, 0});

} // namespace

TEST(GeneratorModel, TableDataIsNeverACommandAndParametersAreNeverSettings) {
    InstrumentModel model;
    const SettingsRecord before = model.settings();
    send(model, table());
    // Here the [14, 5, 4, ...] report carries the generator parameters 125, 119, 35, 0, not a
    // settings record.
    send(model, {report({14, 5, 4, 125, 119, 35, 0}), kFrequency, kUpdate});
    EXPECT_EQ(model.state(), InstrumentModel::State::Idle);
    EXPECT_FALSE(model.poweredOff());
    EXPECT_EQ(model.settings(), before);
    ASSERT_TRUE(model.generatorCommit());
    const sim::GeneratorCommit& c = *model.generatorCommit();
    EXPECT_EQ(c.count, 1);
    EXPECT_TRUE(c.on());
    EXPECT_TRUE(c.tableFirst);
    EXPECT_EQ(c.parameters, (std::array<std::uint8_t, 4>{125, 119, 35, 0}));
    EXPECT_NEAR(c.hertz(), 1000, 0.001);
    EXPECT_NEAR(c.vpp(), 4.0, 0.02);
    // The table joins the eight reports: index 0 is the first report's byte 0, index 448 = 64·7 is
    // the eighth report's byte 0, and index 511 is its last fill byte.
    EXPECT_EQ(c.table[0], 9);
    EXPECT_EQ(c.table[64 * 7], 14);
    EXPECT_EQ(c.table[511], 0x55);
}

TEST(GeneratorModel, ParametersWithD8AreTakenByTheirPlace) {
    const Payload p8 = report({14, 5, 4, 125, 119, 35, 8});
    struct Case {
        const char* name;
        std::vector<Payload> reports;
        bool settingsApplied; // kSettings2ms reached the front end
        bool tableFirst;
    };
    // Three orders: a settings record, then the table, then the parameters; the parameters, then
    // the table; and the parameters alone.
    std::vector<Payload> tableFirst = {kSettings2ms};
    for (const Payload& r : table()) tableFirst.push_back(r);
    tableFirst.insert(tableFirst.end(), {p8, kFrequency, kUpdate});
    std::vector<Payload> parametersFirst = {p8};
    for (const Payload& r : table()) parametersFirst.push_back(r);
    parametersFirst.insert(parametersFirst.end(), {kFrequency, kUpdate});
    const Case cases[] = {
        {"a settings record before a table-first upload", tableFirst, true, true},
        {"a parameter-first upload", parametersFirst, false, false},
        {"parameters only (Stop Sweep)", {p8, kUpdate}, false, false},
    };
    for (const Case& c : cases) {
        InstrumentModel model;
        const SettingsRecord before = model.settings();
        send(model, c.reports);
        // Byte 5 is 8 and byte 4 is 200 only when kSettings2ms took effect; otherwise both keep
        // the model's initial values.
        EXPECT_EQ(model.settings()[5], c.settingsApplied ? 8 : before[5]) << c.name;
        EXPECT_EQ(model.settings()[4], c.settingsApplied ? 200 : before[4]) << c.name;
        ASSERT_TRUE(model.generatorCommit()) << c.name;
        EXPECT_EQ(model.generatorCommit()->parameters[3], 8) << c.name;
        EXPECT_EQ(model.generatorCommit()->tableFirst, c.tableFirst) << c.name;
    }

    // A settings record that waits is applied before the next command acts.
    InstrumentModel model;
    // A settings record followed by code 11: the record takes effect, the state becomes Armed, and
    // there is no generator commit.
    send(model, {kSettings2ms, report({11})});
    EXPECT_EQ(model.settings()[5], 8);
    EXPECT_EQ(model.state(), InstrumentModel::State::Armed);
    EXPECT_FALSE(model.generatorCommit());
}

TEST(GeneratorModel, OffStateKeepsTheLastFrequency) {
    InstrumentModel model;
    send(model, table());
    send(model, {report({14, 5, 4, 125, 119, 35, 0}), kFrequency, kUpdate});
    // A second upload filled with 128, then parameters with no frequency report before the commit.
    send(model, table(128));
    send(model, {report({14, 5, 4, 128, 0, 7, 0}), kUpdate});
    const sim::GeneratorCommit& c = *model.generatorCommit();
    // count is 2 here, one for each code 6.
    EXPECT_EQ(c.count, 2);
    EXPECT_FALSE(c.on());
    EXPECT_EQ(c.table[100], 128);
    // With no frequency report in the second upload, the commit still gives the 1000 Hz from the
    // first.
    EXPECT_NEAR(c.hertz(), 1000, 0.001);
}
