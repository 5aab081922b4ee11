// One frame of colour-graded and variable persistence on the main screen: the erase pass
// that enters both channels' previous traces into the persistence picture and the draw that
// builds the new ones, with "Persist" down. The traces are full-width sines of four periods
// and six divisions with noise of up to two levels, different in every frame; the benchmark
// reports the time per frame and the heap allocations on the path.

#include "display/ScopeScreen.h"
#include "support/AllocationCounter.h"
#include "support/GuiMain.h"
#include "support/SimulatedScope.h"

#include <cmath>
#include <numbers>
#include <random>

using namespace tarvik;

namespace {

constexpr int kRecords = 16; // noisy frames cycled through

struct Setup : bench::SimulatedScope {
    explicit Setup(int mode, int duration) {
        scope.setView(&screen);
        scope.selectDefaults();
        scope.setFileReplay(true);
        // Four periods across the 1300 record points the screen shows at "1ms", six divisions
        // from peak to peak, and noise of -2..+2 levels.
        std::mt19937 random(7);
        std::uniform_int_distribution<int> noise(-2, 2);
        for (auto& r : records) {
            r.resize(kRecordPoints);
            for (int k = 0; k < kChannelPoints; ++k) {
                const double s = std::sin(2 * std::numbers::pi * 4 * (k - 1024) / 1300.0);
                r[k] = std::clamp(static_cast<int>(128 + 96 * s) + noise(random), 0, 255);
                r[kCh1Base + k] = std::clamp(static_cast<int>(128 - 96 * s) + noise(random), 0, 255);
            }
        }
        scope.records().display = records[0];
        scope.SpeedButtonSingleClick(true); // a frame on the screen
        clock.advance(ScopeController::kLoopMs);
        if (mode == 2) {
            scope.PersistencewithIntensityGrading1Click();
            scope.setGradedDuration(duration);
        } else {
            scope.VariablePersistence1Click();
            scope.setVariableDuration(duration);
        }
        scope.SpeedButton23Click(true);
    }
    void frame() {
        std::swap(scope.records().display, records[next]);
        next = (next + 1) % kRecords;
        screen.poisto();
        screen.piirrot();
    }

    ScopeScreen screen{scope};
    std::array<std::vector<std::int32_t>, kRecords> records;
    int next = 1;
};

void run(benchmark::State& state, int mode, int duration) {
    Setup s(mode, duration);
    for (int n = 0; n < 300; ++n) s.frame(); // the rings full, as after a while of running
    const long before = bench::allocations.load();
    for (auto _ : state) s.frame();
    state.counters["allocs/frame"] = benchmark::Counter(
        static_cast<double>(bench::allocations.load() - before), benchmark::Counter::kAvgIterations);
}

void BM_colour_graded_32(benchmark::State& state) {
    run(state, 2, 31);
}
BENCHMARK(BM_colour_graded_32)->Unit(benchmark::kMicrosecond);

void BM_colour_graded_256(benchmark::State& state) {
    run(state, 2, 255);
}
BENCHMARK(BM_colour_graded_256)->Unit(benchmark::kMicrosecond);

void BM_variable_32(benchmark::State& state) {
    run(state, 3, 31);
}
BENCHMARK(BM_variable_32)->Unit(benchmark::kMicrosecond);

} // namespace

TARVIK_BENCHMARK_MAIN_WITH_FONTS()
