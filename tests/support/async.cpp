#include "support/async.h"

#include <gtest/gtest.h>
#include <qcoro/qcorosignal.h>

#include <atomic>

#include "core/activity.h"

namespace kelvu::test {

namespace {
// Handlers parked on a closed Gate.
std::atomic<int> g_parked{0};

// Processes what is due, then sleeps until the next event or 5 ms.
void processOnce(bool mayWait) {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (!mayWait) return;
  QTimer wake;
  wake.setSingleShot(true);
  wake.start(5);
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
}  // namespace

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  QDeadlineTimer deadline(timeout);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    processOnce(true);
  }
  return true;
}

bool isIdle() {
  using activity::Source;
  return activity::pending(Source::Database) == 0 &&
         activity::pending(Source::StateHolder) <= g_parked.load();
}

bool waitIdle(std::chrono::milliseconds timeout) {
  QDeadlineTimer deadline(timeout);
  int calm = 0;
  for (;;) {
    processOnce(false);
    if (isIdle()) {
      if (++calm >= 2) return true;
      continue;
    }
    calm = 0;
    if (deadline.hasExpired()) break;
    processOnce(true);
  }
  using activity::Source;
  ADD_FAILURE() << "not idle after " << timeout.count() << " ms: "
                << activity::pending(Source::StateHolder) << " state-holder events or handlers ("
                << g_parked.load() << " parked on a gate) in "
                << activity::busyStateHolders().join(QStringLiteral(", ")).toStdString() << "; "
                << activity::pending(Source::Database) << " database calls or deliveries";
  return false;
}

// A handler counts as parked until it resumed: one whose gate went away (or opened too late
// for it to resume) stays parked.
QCoro::Task<> Gate::wait() {
  if (m_open) co_return;
  ++g_parked;
  co_await qCoro(this, &Gate::opened);
  --g_parked;
}

void Gate::open() {
  m_open = true;
  emit opened();
}

}  // namespace kelvu::test
