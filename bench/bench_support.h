#pragma once
// Benchmarks drive coroutines like the tests do, with a time-out long enough for big loads.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <chrono>
#include <ctime>

#include "support/async.h"

namespace kelvu::bench {

template <typename T>
T await(QCoro::Task<T>&& task) {
  return kelvu::test::await(std::move(task), std::chrono::minutes(10));
}

// The processor time of the whole process, in ms. A benchmark whose UI thread sleeps while it
// waits counts the database thread's own work with it: on a machine shared with other builds,
// a figure that the load stretches less than the time on the clock.
inline double processCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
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
