// One tick of a running recording: a streamed report read and stored, its AutoSave line, and
// the live line segments on the overlay; the AutoSave buffer goes to the file once a second of
// the recording's time, as it does while recording. Measured near the start of a recording and
// after 10^3 and 10^9 samples (longer line numbers), with the heap allocations per tick, and
// the tick that wraps the screen on its own.

#include "recorder/RecorderController.h"
#include "recorder/RecorderScreen.h"
#include "support/AllocationCounter.h"
#include "support/GuiMain.h"
#include "support/SimulatedScope.h"

#include <QTemporaryDir>

using namespace tarvik;

namespace {

struct Recording : bench::SimulatedScope {
    explicit Recording(std::int64_t firstLine) : SimulatedScope(Time::Virtual) {
        model.streamPattern = sim::InstrumentModel::StreamPattern::Counter;
        link.OpenDeviceW();
        recorder.setView(&screen);
        recorder.enter();
        recorder.armAutoSave(dir.filePath(QStringLiteral("bench.txt")), false);
        recorder.SpeedButtonRunClick(true);
        clock.advance(RecorderController::kDiscardTickMs);
        recorder.fastTimer().setEnabled(false); // the benchmark ticks by hand
        recorder.autosaveStream().setNextLine(firstLine);
    }
    void tick() {
        clock.advance(10);
        recorder.FastTimer1Timer();
    }

    QTemporaryDir dir;
    RecorderController recorder{clock, prompts, scope};
    RecorderScreen screen{recorder};
};

void BM_recorder_tick(benchmark::State& state) {
    Recording r(state.range(0));
    for (int i = 0; i < 2 * recorder::kWrapIndex; ++i) r.tick(); // everything made once is made
    const long before = bench::allocations.load();
    for (auto _ : state) r.tick();
    state.counters["allocs/tick"] = benchmark::Counter(
        static_cast<double>(bench::allocations.load() - before), benchmark::Counter::kAvgIterations);
    if (!r.recorder.recording() || !r.recorder.state().autosave) state.SkipWithError("the recording stopped");
}
BENCHMARK(BM_recorder_tick)->Arg(0)->Arg(1000)->Arg(1000000000)->Unit(benchmark::kMicrosecond);

void BM_recorder_wrap_tick(benchmark::State& state) {
    Recording r(0);
    for (auto _ : state) {
        state.PauseTiming();
        while (r.recorder.state().sampleIndex != recorder::kWrapIndex) r.tick();
        state.ResumeTiming();
        r.tick();
    }
}
BENCHMARK(BM_recorder_wrap_tick)->Unit(benchmark::kMicrosecond);

} // namespace

TARVIK_BENCHMARK_MAIN_WITH_FONTS()
