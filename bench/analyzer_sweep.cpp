// A whole circuit-analyzer sweep on virtual time against the in-process instrument: 181
// points from 100 Hz to 10 kHz in 10 % log steps, normalising and phase on, an RC low-pass
// at 1 kHz between the generator's output and channel 1. Every capture is decoded, measured
// and drawn as in the program; the waits cost nothing. The figure is the CPU time per point.

#include "analyzer/AnalyzerController.h"
#include "device/sim/GeneratorOutput.h"
#include "generator/GeneratorController.h"
#include "support/GuiMain.h"
#include "support/SimulatedScope.h"

using namespace tarvik;

namespace {

struct Bench : bench::SimulatedScope {
    Bench()
        : SimulatedScope(Time::Virtual), generator(clock, prompts, commands, 1),
          analyzer(clock, prompts, scope, generator) {
        sim::attachGeneratorOutput(model, sim::Circuit{sim::Circuit::Kind::RcLowPass, 1000}, true);
        link.OpenDeviceW();
        scope.selectDefaults();
        analyzer.selectStart(2); // 100 Hz to 10 kHz
        analyzer.setStep(3);     // 10 %
        analyzer.setNormalize(true);
        analyzer.setPhasePlot(true);
    }
    GeneratorController generator;
    AnalyzerController analyzer;
};

void BM_AnalyzerSweep(benchmark::State& state) {
    Bench b;
    std::size_t points = 0;
    for (auto _ : state) {
        b.analyzer.SpeedButton1Click();
        b.clock.advanceUntil([&] { return !b.analyzer.running(); }, 3'600'000, 10);
        points = static_cast<std::size_t>(b.analyzer.results().size() - 1);
    }
    if (points != 181) state.SkipWithError("the sweep did not measure 181 points");
    // Seconds of CPU per point.
    state.counters["per_point"] = benchmark::Counter(
        double(points), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AnalyzerSweep)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

} // namespace

TARVIK_BENCHMARK_MAIN_WITH_FONTS()
