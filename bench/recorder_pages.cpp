// A long AutoSave file in the viewer: opening a 100 MB file (the pass that indexes it, then
// the first page on the screen) and turning pages far into it with ">>" and "<<".

#include "recorder/RecorderController.h"
#include "recorder/RecorderScreen.h"
#include "recorder/TessalyFile.h"
#include "support/GuiMain.h"
#include "support/SimulatedScope.h"

#include <QFile>
#include <QTemporaryDir>

using namespace tarvik;

namespace {

// An AutoSave file of about 100 MB, written once for all benchmarks.
const QString& bigFile() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("big.txt"));
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(tessaly::header(tessaly::Kind::AutoSave,
                                {{QStringLiteral("01/02/25"), QStringLiteral("10:00:00")},
                                 {},
                                 QStringLiteral("1s"),
                                 QStringLiteral("2V"),
                                 QStringLiteral("2V")}));
        QByteArray chunk;
        chunk.reserve(1 << 20);
        std::int64_t n = 0;
        while (f.size() < 100'000'000) {
            chunk.resize(0);
            for (int i = 0; i < 50000; ++i, ++n) tessaly::appendDataLine(chunk, n, n % 251, (n / 7) % 256);
            f.write(chunk);
        }
        f.write(tessaly::stopLines({QStringLiteral("01/02/25"), QStringLiteral("12:00:00")}));
        return p;
    }();
    return path;
}

struct Viewer : bench::SimulatedScope {
    Viewer() {
        link.setDemoMode(true);
        recorder.setView(&screen);
        recorder.enter();
    }
    void open() {
        recorder.openDataFile(bigFile());
        while (recorder.indexing()) clock.advance(1); // the window's turns between the steps
    }

    RecorderController recorder{clock, prompts, scope};
    RecorderScreen screen{recorder};
};

void BM_open_100MB(benchmark::State& state) {
    bigFile();
    for (auto _ : state) {
        state.PauseTiming();
        Viewer v;
        state.ResumeTiming();
        v.open();
        if (!v.recorder.state().nextEnabled) state.SkipWithError("the file did not open");
    }
}
BENCHMARK(BM_open_100MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_page_turn(benchmark::State& state) {
    Viewer v;
    v.open();
    for (int i = 0; i < 1500; ++i) v.recorder.NextPage(); // three million samples in
    bool forward = false;
    for (auto _ : state) {
        forward ? v.recorder.NextPage() : v.recorder.PreviousPage();
        forward = !forward;
    }
    if (v.recorder.state().nextPageFirst < 3'000'000) state.SkipWithError("paging stopped early");
}
BENCHMARK(BM_page_turn)->Unit(benchmark::kMillisecond);

} // namespace

TARVIK_BENCHMARK_MAIN_WITH_FONTS()
