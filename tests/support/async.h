#pragma once
// Helpers to drive coroutines and the event loop from a test.

#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

namespace kelvu::test {

using namespace std::chrono_literals;

// Runs the event loop until the task finished and returns its result; a task still running
// after `timeout` fails the test with std::runtime_error.
template <typename T>
T await(QCoro::Task<T>&& task, std::chrono::milliseconds timeout = 20s) {
  QEventLoop loop;
  bool done = false;
  std::optional<std::conditional_t<std::is_void_v<T>, int, T>> result;
  std::exception_ptr error;
  auto runner = [&](QCoro::Task<T> t) -> QCoro::Task<> {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await std::move(t);
        result = 0;
      } else {
        result.emplace(co_await std::move(t));
      }
    } catch (...) {
      error = std::current_exception();
    }
    done = true;
    loop.quit();
  };
  auto running = runner(std::move(task));
  if (!done) {
    QTimer::singleShot(timeout, &loop, [&] { loop.quit(); });
    loop.exec();
  }
  if (!done) throw std::runtime_error("the task did not finish in time");
  if (error) std::rethrow_exception(error);
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// Processes events until the condition holds; false when it still fails after `timeout`.
// Between checks it sleeps until an event comes (or 5 ms pass), leaving the cores to the
// threads it waits for.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 30s);

// Whether the state holders and the database thread are idle: every queued event handled, no
// handler running (except those parked on a Gate, which only the test opens), no database call
// queued or running, no watched query's value on its way.
bool isIdle();

// Processes events until the program is idle (isIdle() twice in a row, with the events that
// came meanwhile processed in between); fails the current test, naming what was still busy,
// when it is not idle after `timeout`. Use it before checking that something did NOT happen.
// Returns whether it became idle, for callers that must stop on failure.
bool waitIdle(std::chrono::milliseconds timeout = 30s);

// A gate a fake handler can wait on; the test opens it. A handler parked on a closed gate does
// not keep waitIdle() waiting.
class Gate : public QObject {
  Q_OBJECT
 public:
  QCoro::Task<> wait();
  void open();
  bool isOpen() const { return m_open; }
 signals:
  void opened();

 private:
  bool m_open = false;
};

}  // namespace kelvu::test
