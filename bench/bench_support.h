#pragma once
// Benchmarks drive coroutines like the tests do, with a time-out long enough for big loads.

#include <chrono>

#include "support/async.h"

namespace kelvu::bench {

template <typename T>
T await(QCoro::Task<T>&& task) {
  return kelvu::test::await(std::move(task), std::chrono::minutes(10));
}

}  // namespace kelvu::bench
