/*
 * Sets the Qt platform to offscreen, builds a QGuiApplication so that drawing and fonts work
 * without a display, then hands the command line to Google Benchmark, runs the selected benchmarks
 * and shuts the library down, always returning 0.
 */
#pragma once
// main() of a benchmark that draws screens: an offscreen application gives the labels their fonts.

#include <QGuiApplication>
#include <benchmark/benchmark.h>

// The platform variable has to be set before the QGuiApplication is constructed, because the
// application chooses its platform plugin then; Qt also strips its own options from argc and argv
// before benchmark::Initialize parses what is left.
#define TARVIK_BENCHMARK_MAIN_WITH_FONTS()                                                                   \
    int main(int argc, char** argv) {                                                                        \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                             \
        QGuiApplication app(argc, argv);                                                                     \
        benchmark::Initialize(&argc, argv);                                                                  \
        benchmark::RunSpecifiedBenchmarks();                                                                 \
        benchmark::Shutdown();                                                                               \
        return 0;                                                                                            \
    }
