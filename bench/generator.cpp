// The function generator's computations: each table generator, one computation and upload
// (laske) per waveform kind, and a whole apply (Timer8Timer: tables, bytes, preview and the
// twelve reports of an upload) to a transport that discards them. Each benchmark reports the
// heap allocations per iteration; after start-up there should be none.

#include "device/CommandSet.h"
#include "generator/GeneratorController.h"
#include "support/AllocationCounter.h"
#include "support/QuietPrompts.h"

#include <benchmark/benchmark.h>

using namespace tarvik;

namespace {

class NullTransport final : public Transport {
public:
    bool open(QString*) override { return m_open = true; }
    bool isOpen() const override { return m_open; }
    void close() override { m_open = false; }
    void discardInput() override {}
    QString describe() const override { return QStringLiteral("null"); }

protected:
    IoStatus writeReport(const HidReport&) override { return IoStatus::Ok; }
    IoStatus readReport(Payload&, int) override { return IoStatus::Timeout; }

private:
    bool m_open = false;
};

// The generator as the program sets it up, with the instrument open.
struct Engine {
    Engine()
        : link(std::make_unique<NullTransport>()), commands(link), generator(clock, prompts, commands, 1) {
        link.OpenDeviceW();
        generator.startupOff(false);
    }
    VirtualClock clock;
    bench::QuietPrompts prompts;
    DeviceLink link;
    CommandSet commands;
    GeneratorController generator;
};

void countAllocations(benchmark::State& state, long before) {
    state.counters["allocations/iter"] = benchmark::Counter(
        static_cast<double>(bench::allocations.load() - before) / static_cast<double>(state.iterations()));
}

template <class F> void tableGenerator(benchmark::State& state, F f) {
    auto tables = std::make_unique<WaveTables>(1);
    const long before = bench::allocations.load();
    for (auto _ : state) {
        f(*tables);
        benchmark::DoNotOptimize(tables->master().data());
    }
    countAllocations(state, before);
}

void BM_sine_count(benchmark::State& s) {
    tableGenerator(s, [](WaveTables& t) { t.sine_count(); });
}
void BM_skew_count(benchmark::State& s) {
    tableGenerator(s, [](WaveTables& t) { t.skew_count(25); });
}
void BM_sinxx_count(benchmark::State& s) {
    tableGenerator(s, [](WaveTables& t) { t.sinxx_count(); });
}
void BM_noise_count(benchmark::State& s) {
    tableGenerator(s, [](WaveTables& t) { t.noise_count(); });
}
void BM_dcn_count(benchmark::State& s) {
    tableGenerator(s, [](WaveTables& t) { t.dcn_count(); });
}
void BM_sweep_count(benchmark::State& s) {
    tableGenerator(s, [](WaveTables& t) { t.sweep_count(1000, 10000); });
}
BENCHMARK(BM_sine_count)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_skew_count)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_sinxx_count)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_noise_count)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_dcn_count)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_sweep_count)->Unit(benchmark::kMicrosecond);

// laske for one kind: its tables, bytes, preview and upload.
void BM_laske(benchmark::State& state) {
    const auto kind = static_cast<WaveKind>(state.range(0));
    Engine e;
    e.generator.selectKind(kind);
    state.SetLabel(e.generator.displays().frequency.trimmed().toStdString());
    const long before = bench::allocations.load();
    for (auto _ : state) e.generator.laske();
    countAllocations(state, before);
}
BENCHMARK(BM_laske)
    ->Unit(benchmark::kMicrosecond)
    ->Arg(int(WaveKind::Sine))
    ->Arg(int(WaveKind::Square))
    ->Arg(int(WaveKind::Triangle))
    ->Arg(int(WaveKind::SineXX))
    ->Arg(int(WaveKind::Noise))
    ->Arg(int(WaveKind::Sweep))
    ->Arg(int(WaveKind::DC));

// A whole apply as a slider's change makes it, one second later.
void BM_apply(benchmark::State& state) {
    Engine e;
    e.generator.selectKind(WaveKind::Sine);
    const long before = bench::allocations.load();
    for (auto _ : state) e.generator.Timer8Timer();
    countAllocations(state, before);
}
BENCHMARK(BM_apply)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
