// main() of the benchmarks that paint: Qt's offscreen platform, then Google Benchmark.
#pragma once

#include <QByteArray>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#define KELVORA_GUI_BENCHMARK_MAIN()                               \
  int main(int argc, char** argv) {                                \
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));    \
    QGuiApplication app(argc, argv);                               \
    benchmark::Initialize(&argc, argv);                            \
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1; \
    benchmark::RunSpecifiedBenchmarks();                           \
    benchmark::Shutdown();                                         \
    return 0;                                                      \
  }
