#pragma once
// Benchmarks drive coroutines like the tests do, with a time-out long enough for big loads.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <chrono>

#include "support/async.h"

namespace kelvu::bench {

template <typename T>
T await(QCoro::Task<T>&& task) {
  return kelvu::test::await(std::move(task), std::chrono::minutes(10));
}

}  // namespace kelvu::bench

// main() of a benchmark that needs a Qt event loop for its coroutines.
#define KELVU_BENCHMARK_MAIN()                                        \
  int main(int argc, char** argv) {                                   \
    QCoreApplication app(argc, argv);                                 \
    benchmark::Initialize(&argc, argv);                               \
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1; \
    benchmark::RunSpecifiedBenchmarks();                              \
    benchmark::Shutdown();                                            \
    return 0;                                                         \
  }
