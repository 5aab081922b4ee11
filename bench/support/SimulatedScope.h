#pragma once
// The oscilloscope's controller on the in-process simulated instrument, on virtual time and
// without windows: what every benchmark that drives the program's own code starts from.

#include "base/Clock.h"
#include "device/CommandSet.h"
#include "device/DeviceLink.h"
#include "device/sim/SimulatedTransport.h"
#include "scope/ScopeController.h"
#include "support/QuietPrompts.h"

#include <memory>

namespace tarvik::bench {

struct SimulatedScope {
    enum class Time {
        Instant, // the instrument answers at once (a capture is ready when asked for)
        Virtual  // the instrument keeps the virtual clock's time (streaming, sweeps)
    };
    explicit SimulatedScope(Time time = Time::Instant)
        : link(time == Time::Virtual
                   ? std::make_unique<sim::SimulatedTransport>(model, [this] { return clock.nowMs(); })
                   : std::make_unique<sim::SimulatedTransport>(model)),
          commands(link) {}

    VirtualClock clock;
    QuietPrompts prompts;
    sim::InstrumentModel model;
    DeviceLink link;
    CommandSet commands;
    ScopeController scope{clock, prompts, commands};
};

} // namespace tarvik::bench
