// main() of the benchmarks that paint: Qt's offscreen platform, then Google Benchmark.
#pragma once

#include <QByteArray>

#include <benchmark/benchmark.h>

// APP is QGuiApplication for painting alone, QApplication for benchmarks that build widgets.
#define KELVORA_OFFSCREEN_BENCHMARK_MAIN(APP)                      \
  int main(int argc, char** argv) {                                \
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));    \
    APP app(argc, argv);                                           \
    benchmark::Initialize(&argc, argv);                            \
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1; \
    benchmark::RunSpecifiedBenchmarks();                           \
    benchmark::Shutdown();                                         \
    return 0;                                                      \
  }

#define KELVORA_GUI_BENCHMARK_MAIN() KELVORA_OFFSCREEN_BENCHMARK_MAIN(QGuiApplication)
#define KELVORA_WIDGETS_BENCHMARK_MAIN() KELVORA_OFFSCREEN_BENCHMARK_MAIN(QApplication)
