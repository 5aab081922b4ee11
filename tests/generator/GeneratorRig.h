#pragma once
// The generator as the tests drive it: the instrument model attached in-process and opened,
// on virtual time, with scripted answers; and the report sequences an upload is made of.

#include "base/Clock.h"
#include "device/sim/SimulatedTransport.h"
#include "generator/GeneratorController.h"
#include "support/ScriptedPrompts.h"

#include <initializer_list>
#include <vector>

namespace tarvik::test {

using Reports = std::vector<Payload>;

inline Payload report(std::initializer_list<int> bytes) {
    Payload p{};
    int i = 0;
    for (int b : bytes) p[i++] = static_cast<std::uint8_t>(b);
    return p;
}

inline Reports operator+(Reports a, const Reports& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// [4] and the eight raw reports of a 512-byte table.
inline Reports tableReports(const DeviceWaveform& table) {
    Reports r{report({4})};
    for (int i = 0; i < 8; ++i) {
        Payload p{};
        std::copy_n(table.begin() + 64 * i, 64, p.begin());
        r.push_back(p);
    }
    return r;
}
inline Reports flatTable() {
    DeviceWaveform flat;
    flat.fill(128);
    return tableReports(flat);
}
inline Reports parameterReport(int a, int b, int c, int d) {
    return {report({14, 5, 4, a, b, c, d})};
}
inline Reports frequencyReport(const FrequencyBytes& bytes) {
    Payload p{14, 2, 19};
    std::copy(bytes.begin(), bytes.end(), p.begin() + 3);
    return {p};
}
inline Reports update() {
    return {report({6})};
}
inline Reports offState(int c = 7, int d = 0) {
    return flatTable() + parameterReport(128, 0, c, d) + update();
}

struct GeneratorRig {
    explicit GeneratorRig(bool open = true)
        : transport(new sim::SimulatedTransport(model, [this] { return clock.nowMs(); })),
          link(std::unique_ptr<Transport>(transport)), commands(link),
          generator(clock, prompts, commands, 1) {
        if (open) link.OpenDeviceW();
    }
    // What the instrument received since the last call.
    Reports take() {
        Reports r = model.received();
        model.clearReceived();
        return r;
    }
    // The upload the generator's current state makes, parameter report first or table first.
    Reports upload(bool tableFirst) const {
        const GeneratorState& s = generator.state();
        const Reports table = tableReports(generator.deviceWaveform());
        const Reports parameters =
            parameterReport(s.parameters[0], s.parameters[1], s.parameters[2], s.parameters[3]);
        return (tableFirst ? table + parameters : parameters + table) +
               frequencyReport(generator.frequencyReport()) + update();
    }

    VirtualClock clock;
    ScriptedPrompts prompts;
    sim::InstrumentModel model;
    sim::SimulatedTransport* transport; // owned by the link
    DeviceLink link;
    CommandSet commands;
    GeneratorController generator;
};

} // namespace tarvik::test
