#include "application/sync/sync_bloc.h"

#include <QDateTime>

namespace kelvu {

SyncBloc::SyncBloc(Runner runner) : Bloc(SyncState{}), m_runner(std::move(runner)) {
  on<sync_event::TimerStarted>(&SyncBloc::onTimerStarted, EventMode::Droppable);
}

QCoro::Task<> SyncBloc::onTimerStarted(sync_event::TimerStarted e, Emit emitter) {
  if (!e.refresh || !m_runner) co_return;
  auto running = emitter.state();
  running.isSyncing = true;
  emitter(running);
  auto runner = m_runner;
  const auto failure = co_await runner(e.posId);
  auto done = emitter.state();
  done.isSyncing = false;
  done.networkException = failure;
  done.stopAppUsage = failure.has_value();
  if (!failure)
    done.lastUpdateDate =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  emitter(done);
}

}  // namespace kelvu
