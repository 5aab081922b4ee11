#pragma once
// The circuit analyzer as the tests drive it: the oscilloscope and the generator on one
// in-process instrument, on virtual time, with scripted answers; the sweep reads either the
// real records or a scripted meter.

#include "analyzer/AnalyzerController.h"
#include "base/Clock.h"
#include "device/sim/GeneratorOutput.h"
#include "device/sim/SimulatedTransport.h"
#include "generator/GeneratorController.h"
#include "scope/ScopeController.h"
#include "support/ScriptedPrompts.h"

#include <functional>
#include <memory>

namespace tarvik::test {

// Readings as the test wants them: `levels(channel, reading)` for each reading of a sweep.
class ScriptedMeter final : public SweepMeter {
public:
    std::function<ChannelLevels(int channel)> levels_;
    std::function<double()> phase_;
    ChannelLevels levels(int channel) override {
        return levels_ ? levels_(channel) : ChannelLevels{128, 1.0, 0};
    }
    double phase() override { return phase_ ? phase_() : 0; }
};

struct AnalyzerRig {
    // `scripted`: the sweep reads the scripted meter instead of the records.
    explicit AnalyzerRig(bool scripted = true)
        : transport(new sim::SimulatedTransport(model, [this] { return clock.nowMs(); })),
          link(std::unique_ptr<Transport>(transport)), commands(link), scope(clock, prompts, commands),
          generator(clock, prompts, commands, 1),
          analyzer(clock, prompts, scope, generator, scripted ? &meter : nullptr) {
        model.captureTimeMs = 0; // captures complete at the next tick
        model.noise = false;
        link.OpenDeviceW();
        scope.selectDefaults();
    }
    ~AnalyzerRig() {
        if (analyzer.running()) analyzer.SpeedButton2Click();
    }
    // Runs the sweep on virtual time until it ends (at most `limitMs`).
    bool runSweep(std::int64_t limitMs = 3'600'000) {
        return clock.advanceUntil([this] { return !analyzer.running(); }, limitMs, 10);
    }

    VirtualClock clock;
    ScriptedPrompts prompts;
    sim::InstrumentModel model;
    sim::SimulatedTransport* transport; // owned by the link
    DeviceLink link;
    CommandSet commands;
    ScopeController scope;
    GeneratorController generator;
    ScriptedMeter meter;
    AnalyzerController analyzer;
};

} // namespace tarvik::test
