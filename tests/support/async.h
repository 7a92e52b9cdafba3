#pragma once
// Helpers to drive coroutines and the event loop from a test.

#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>

namespace kelvu::test {

using namespace std::chrono_literals;

namespace async_detail {
template <typename T>
using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

// What a task a test started came to. The task's own frame shares it, so the task may end after
// the test let go of it (a failed assertion left early, a wait timed out): it then writes into
// this and nothing freed.
template <typename T>
struct Outcome {
  bool done = false;
  std::optional<Value<T>> result;
  std::exception_ptr error;
  // Called once as the task ends, unless the test let go of it first.
  std::function<void()> ended;
};

template <typename T>
QCoro::Task<> follow(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      outcome->result.emplace();
    } else {
      outcome->result.emplace(co_await std::move(task));
    }
  } catch (...) {
    outcome->error = std::current_exception();
  }
  outcome->done = true;
  if (auto ended = std::exchange(outcome->ended, {})) ended();
}
}  // namespace async_detail

// Runs the event loop until the task finished and returns its result; a task still running
// after `timeout` fails the test with std::runtime_error.
template <typename T>
T await(QCoro::Task<T>&& task, std::chrono::milliseconds timeout = 20s) {
  QEventLoop loop;
  auto outcome = std::make_shared<async_detail::Outcome<T>>();
  outcome->ended = [&loop] { loop.quit(); };
  async_detail::follow(std::move(task), outcome);
  if (!outcome->done) {
    QTimer::singleShot(timeout, &loop, [&] { loop.quit(); });
    loop.exec();
  }
  outcome->ended = nullptr;
  if (!outcome->done) throw std::runtime_error("the task did not finish in time");
  if (outcome->error) std::rethrow_exception(outcome->error);
  if constexpr (!std::is_void_v<T>) return std::move(*outcome->result);
}

// A task the test starts and goes on beside: whether it ended, and what it returned or threw,
// are read later; `then` gets its result the moment it returns, while this object lives. The
// task may outlive this object: it then ends writing nothing of the test's.
template <typename T>
class Running {
 public:
  using Value = async_detail::Value<T>;

  explicit Running(QCoro::Task<T> task, std::function<void(Value&)> then = {})
      : m_outcome(std::make_shared<async_detail::Outcome<T>>()) {
    if (then) {
      m_outcome->ended = [outcome = m_outcome.get(), then = std::move(then)] {
        if (outcome->result) then(*outcome->result);
      };
    }
    async_detail::follow(std::move(task), m_outcome);
  }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;
  ~Running() { m_outcome->ended = nullptr; }

  bool done() const { return m_outcome->done; }
  // What the task returned, once done; rethrows what it threw.
  Value& value() {
    if (m_outcome->error) std::rethrow_exception(m_outcome->error);
    return m_outcome->result.value();
  }

 private:
  std::shared_ptr<async_detail::Outcome<T>> m_outcome;
};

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
