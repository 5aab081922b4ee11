// Waveforms per second in Run, on real time: the oscilloscope controller, its frame reader and
// the device link against the virtual instrument on a UNIX socket, which sends one report per
// millisecond as the USB link does. A frame is 34 reports after its capture, so the link's
// limit is 1000 / (34 + capture ms) frames per second. Each case runs for a few seconds at
// one time base, with captures that complete at once or take their real time, and reports the
// frames per second beside that limit. Every frame "ShareDSOData" publishes is checked against
// the frames the instrument sent ("foreign" counts those that match none). On a busy computer the
// mean rate also holds the moments other processes had the processor; "median_fps" is the rate
// of the typical frame.

#include "device/SharedMemory.h"
#include "device/SocketTransport.h"
#include "device/sim/SimServer.h"
#include "display/ScopeScreen.h"
#include "scope/PublishedFrame.h"
#include "scope/ScopeRemoteControl.h"
#include "scope/Timebase.h"
#include "support/GuiMain.h"
#include "support/QuietPrompts.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <mutex>
#include <unistd.h>
#include <vector>

using namespace tarvik;
using sim::kFrameSamples;

namespace {

constexpr int kSeconds = 4;

// CPU time of the calling thread (the interface thread), in milliseconds.
double threadCpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

QByteArray frameKey(const std::uint8_t* ch1, const std::uint8_t* ch2) {
    return QByteArray(reinterpret_cast<const char*>(ch1), kFrameSamples) +
           QByteArray(reinterpret_cast<const char*>(ch2), kFrameSamples);
}

// args: the time base's row, and 1 for captures that take their real time (0: at once).
void BM_update_rate(benchmark::State& state) {
    const int row = static_cast<int>(state.range(0));
    const bool realCapture = state.range(1) != 0;
    const QString socket = QStringLiteral("/tmp/tarvik-bench-rate-%1.sock").arg(::getpid());
    sim::SimServer server(socket);
    server.withModel([&](sim::InstrumentModel& m) {
        m.captureTimeMs = realCapture ? -1 : 0;
        m.noise = true;
        return 0;
    });
    std::mutex sentMutex;
    QSet<QByteArray> sent;
    server.onFrameSent = [&](const auto& ch1, const auto& ch2) {
        std::lock_guard lock(sentMutex);
        sent.insert(frameKey(ch1.data(), ch2.data()));
    };
    QString error;
    if (!server.start(&error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }

    QtClock clock;
    bench::QuietPrompts prompts;
    DeviceLink link(std::make_unique<SocketTransport>(socket));
    CommandSet commands(link);
    ScopeController scope(clock, prompts, commands);
    ScopeScreen screen(scope);
    scope.setView(&screen);
    const std::string prefix = "/tarvik-bench-rate-" + std::to_string(::getpid());
    SharedMemoryBlock quorret, dso;
    quorret.create(prefix + "-Q", SharedBlocks::kQuorretSize, nullptr);
    dso.create(prefix + "-D", SharedBlocks::kDsoSize, nullptr);
    ScopeRemoteControl remote(scope, quorret, dso, clock);
    if (link.OpenDeviceW() != 0) {
        state.SkipWithError("the virtual instrument could not be opened");
        return;
    }
    scope.selectDefaults();
    scope.selectTimebase(row);

    int frames = 0;
    int foreign = 0;
    std::vector<std::int64_t> frameTimes; // when each frame of the measured span was shown
    bool measuring = false;
    QObject::connect(&scope, &ScopeController::frameDisplayed, [&] {
        ++frames;
        if (measuring) frameTimes.push_back(clock.nowMs());
        remote::PublishedFrame published;
        published.values.resize(8198);
        for (int i = 0; i < 8198; ++i) published.values[i] = dso.slot(i);
        std::array<std::uint8_t, kFrameSamples> ch1{}, ch2{};
        for (int k = 0; k < kFrameSamples; ++k) {
            ch1[k] = static_cast<std::uint8_t>(published.sample(0, k));
            ch2[k] = static_cast<std::uint8_t>(published.sample(1, k));
        }
        std::lock_guard lock(sentMutex);
        if (!sent.contains(frameKey(ch1.data(), ch2.data()))) ++foreign;
    });

    double fps = 0;
    double cpuPerFrame = 0;
    for (auto _ : state) {
        scope.SpeedButtonRunClick(true);
        QEventLoop loop;
        QTimer::singleShot(500, &loop, &QEventLoop::quit); // settled
        loop.exec();
        const int first = frames;
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuMs();
        measuring = true;
        QTimer::singleShot(kSeconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        fps = (frames - first) * 1000.0 / static_cast<double>(timer.elapsed());
        cpuPerFrame = (threadCpuMs() - cpuStart) / std::max(1, frames - first);
        measuring = false;
        scope.SpeedButtonRunClick(false);
    }
    // The typical frame, apart from the moments another process held the processor: the
    // median time from one frame to the next.
    std::vector<std::int64_t> gaps;
    for (std::size_t i = 1; i < frameTimes.size(); ++i) gaps.push_back(frameTimes[i] - frameTimes[i - 1]);
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    const double medianFps = gaps.empty() ? 0 : 1000.0 / static_cast<double>(gaps[gaps.size() / 2]);
    const double rate = timebaseTable()[row].samplesPerSecond;
    const double captureMs = realCapture ? std::ceil(kFrameSamples * 1000.0 / rate) : 0;
    const double limit = 1000.0 / (34 + captureMs);
    state.SetLabel(std::string(timebaseTable()[row].caption));
    state.counters["fps"] = fps;
    state.counters["limit"] = limit;
    state.counters["percent"] = 100 * fps / limit;
    state.counters["median_fps"] = medianFps;
    state.counters["median_pct"] = 100 * medianFps / limit;
    state.counters["capture_ms"] = captureMs;
    state.counters["frames"] = frames;
    state.counters["foreign"] = foreign;
    state.counters["cpu_ms/frame"] = cpuPerFrame;
    link.USBClose();
    server.stop();
}

void rows(benchmark::internal::Benchmark* b) {
    for (const char* caption : {"10us", "0.1ms", "1ms"})
        for (int real : {0, 1}) b->Args({timebaseRowIndex(caption), real});
}
BENCHMARK(BM_update_rate)->Apply(rows)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

TARVIK_BENCHMARK_MAIN_WITH_FONTS()
