#pragma once

// The main() of a benchmark of the data layer: the local time zone read once,
// an application object for the event loop the database answers through,
// then Google Benchmark with its command line.

#include "core/utils/time_zone.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#define LUMORA_BENCH_MAIN()                                                                        \
    int main(int argc, char** argv) {                                                              \
        cacheLocalTimeZone();                                                                      \
        QCoreApplication app(argc, argv);                                                          \
        benchmark::Initialize(&argc, argv);                                                        \
        benchmark::RunSpecifiedBenchmarks();                                                       \
        benchmark::Shutdown();                                                                     \
        return 0;                                                                                  \
    }
