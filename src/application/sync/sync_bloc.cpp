/*
 * Runs synchronisation passes and turns their results into the state the screens read.
 * TimerStarted settles the period, queues a pass at once and builds a timer whose ticks queue
 * further Synced events, so timed and requested passes go through the same handler. The terminal
 * and period last used are remembered, which lets a repeated TimerStarted with nothing new leave a
 * running timer alone. TimerStopped keeps the timer object for resumeTimer, while Forgotten
 * destroys it and returns to the initial values.
 */
#include "application/sync/sync_bloc.h"

#include "core/error_text.h"
#include "core/l10n/formatting.h"
#include "core/memory_release.h"
#include "core/logging.h"
#include "core/utils/iso_date_time.h"
#include "generated/messages.h"

namespace kelvu {

template class Bloc<SyncEvent, SyncState>;

namespace {
const QString kSyncBlocSource = QStringLiteral("SyncBloc");
// The last synchronisation's time as the screens show it, in this computer's time.
QString shownSyncTime(const QDateTime& when) {
  return formatNumericDateTime(when.toLocalTime(), QStringLiteral("yyyy-MM-dd"), true);
}
}  // namespace

QString syncFailureNotice(const NetworkFailure& failure) {
  // The failure's own words (the server's among them) come only after the plain sentence.
  return S::current().syncFailedKeepSelling(failure.message());
}

QString SyncState::toString() const {
  return ValueTextBuilder("SyncState")
      .field("lastUpdateDate", lastUpdateDate)
      .field("formattedLastUpdateDate", formattedLastUpdateDate)
      .field("isSyncing", isSyncing)
      .field("syncedSuccessOrFailure",
             syncedSuccessOrFailure ? QStringLiteral("some") : QStringLiteral("none"))
      .field("stopAppUsage", stopAppUsage)
      .field("checkUpdatesData", checkUpdatesData)
      .field("networkException",
             networkException ? networkException->toString() : QStringLiteral("null"))
      .field("refusedOrders", refusedOrders)
      .field("refusedClients", refusedClients)
      .field("refusedShifts", refusedShifts)
      .str();
}

SyncBloc::SyncBloc(std::shared_ptr<ISyncRepository> repository,
                   std::shared_ptr<StorageHelper> settings,
                   std::shared_ptr<IOrganizationsLocalRepository> organizations,
                   std::chrono::milliseconds minute)
    : Bloc(SyncState::initial()),
      m_repository(std::move(repository)),
      m_settings(std::move(settings)),
      m_organizations(std::move(organizations)),
      m_minute(minute) {
  on<sync_event::TimerStarted>(&SyncBloc::onTimerStarted);
  // A synchronisation asked for while one runs is dropped: the running one serves it.
  on<sync_event::Synced>(&SyncBloc::onSynced, EventMode::Droppable);
  on<sync_event::TimerStopped>(&SyncBloc::onTimerStopped);
  on<sync_event::Forgotten>(&SyncBloc::onForgotten);
}

void SyncBloc::close() {
  // The timer goes first, so no tick can add an event to a closed holder.
  m_timer.reset();
  Bloc::close();
}

void SyncBloc::resumeTimer() {
  // start() on a running QTimer would begin its interval anew and put off the next pass, hence the
  // check.
  if (m_timer && !m_timer->isActive()) m_timer->start();
}

std::chrono::milliseconds SyncBloc::minuteFromEnvironment() {
  bool ok = false;
  const qint64 ms = qEnvironmentVariableIntValue("KELVU_SYNC_MINUTE_MS", &ok);
  // Unset, not a number or too short means a real minute: 50 gives a minute, 250 gives 250 ms.
  if (!ok || ms < 100) return std::chrono::minutes(1);
  return std::chrono::milliseconds(ms);
}

std::optional<qint64> SyncBloc::timerMinutes() const {
  if (!m_timer || !m_timer->isActive()) return std::nullopt;
  // Whole-number division by the same m_minute that set the interval: 300 ms with a minute of 100
  // ms is 3.
  return std::chrono::milliseconds(m_timer->interval()) / m_minute;
}

QCoro::Task<> SyncBloc::onTimerStarted(sync_event::TimerStarted e, Emit emitter) {
  devLog(QStringLiteral("_TimerStarted event called"), kSyncBlocSource);
  bool restart = e.refresh;
  // Once set, restart stays set: with 3 in use, 5 in the event and 3 in the stored row, the period
  // ends at 3 again, yet the timer is rebuilt.
  if (e.organization && e.organization->appSyncInterval != m_intervalMinutes) {
    m_intervalMinutes = e.organization->appSyncInterval;
    restart = true;
  }
  // The stored row wins over the event's.
  if (const auto organizationId = m_settings->getInt(StorageKeys::selectedOrganizationId)) {
    auto organizations = m_organizations;
    const auto stored = co_await organizations->getOrganization(*organizationId);
    if (stored.isOk() && *stored && (*stored)->appSyncInterval != m_intervalMinutes) {
      m_intervalMinutes = (*stored)->appSyncInterval;
      restart = true;
    }
  }
  if (emitter.isDone()) co_return;
  // Same terminal and same period: the timer is not rebuilt, so a countdown under way goes on and
  // no extra pass is queued.
  if (e.posId == m_lastPosId && !restart) co_return;
  m_lastPosId = e.posId;
  add(sync_event::Synced{e.posId, e.organization});
  // Never faster than once a minute, whatever the server says.
  const qint64 minutes = std::max<qint64>(1, m_intervalMinutes);
  // Replacing the object destroys the previous timer and its connection, so two periods never tick
  // side by side.
  m_timer = std::make_unique<QTimer>();
  m_timer->setInterval(minutes * m_minute);
  // The captured copies outlive this coroutine; each tick sends the terminal and organisation of
  // the TimerStarted that built the timer.
  QObject::connect(m_timer.get(), &QTimer::timeout, this,
                   [this, posId = e.posId, organization = e.organization] {
                     add(sync_event::Synced{posId, organization});
                   });
  m_timer->start();
}

QCoro::Task<> SyncBloc::onSynced(sync_event::Synced e, Emit emitter) {
  devLog(QStringLiteral("Timer seconds -> %1 ::: %2")
             .arg(m_intervalMinutes)
             .arg(QDateTime::currentDateTime().toString(Qt::ISODate)),
         kSyncBlocSource);
  // Kept for a pass that is turned away, which puts this state back.
  const SyncState before = emitter.state();
  auto syncing = before;
  const auto stored = m_settings->getString(StorageKeys::lastSyncDate);
  const auto last = stored ? parseIsoDateTime(*stored) : std::nullopt;
  syncing.lastUpdateDate = last;
  if (last) syncing.formattedLastUpdateDate = shownSyncTime(*last);
  // stopAppUsage and networkException are left from the last pass, so a cover already shown stays
  // up while the new pass runs.
  syncing.isSyncing = true;
  syncing.syncedSuccessOrFailure.reset();
  syncing.refusedOrders.clear();
  syncing.refusedClients.clear();
  syncing.refusedShifts.clear();
  emitter(syncing);

  // Whatever happens, the pass ends with a state that is no longer syncing.
  SyncOutcome outcome;
  std::exception_ptr error;
  try {
    auto repository = m_repository;
    outcome = co_await repository->syncAndUpdate(e.organization, e.posId);
  } catch (...) {
    error = std::current_exception();
  }
  // A thrown error becomes a failure like a returned one, so both take the same branch below.
  if (error) outcome.failure = NetworkFailure(CustomMessageException(errorText(error)));

  if (outcome.turnedAway) {
    // A log-out is emptying the till: nothing happened, nothing to tell.
    auto unchanged = before;
    unchanged.isSyncing = false;
    emitter(unchanged);
  } else {
    auto done = emitter.state();
    done.isSyncing = false;
    // What the pass refused is told however it ended.
    done.refusedOrders = outcome.refusedOrders;
    done.refusedClients = outcome.refusedClients;
    done.refusedShifts = outcome.refusedShifts;
    if (outcome.failure) {
      devLogError(QStringLiteral("Synchronisation failed: ") + outcome.failure->toString(),
                  kSyncBlocSource);
      done.stopAppUsage = true;
      done.networkException = outcome.failure;
    } else {
      // The pass stored its time itself, before it let anyone else in.
      done.lastUpdateDate = outcome.checkedFrom;
      done.formattedLastUpdateDate = shownSyncTime(outcome.checkedFrom);
      done.stopAppUsage = false;
      done.checkUpdatesData = outcome.checkUpdates;
      done.networkException.reset();
    }
    emitter(done);
  }
  // A pass that downloaded a changed catalogue freed its lists by now.
  releaseFreedMemory();
}

QCoro::Task<> SyncBloc::onTimerStopped(sync_event::TimerStopped, Emit) {
  devLog(QStringLiteral("_TimerStopped event called"), kSyncBlocSource);
  // Stopped, not destroyed: the period and the connection stay for resumeTimer.
  if (m_timer) m_timer->stop();
  co_return;
}

QCoro::Task<> SyncBloc::onForgotten(sync_event::Forgotten, Emit emitter) {
  m_timer.reset();
  // No longer equal to the old terminal's id, so a TimerStarted for the same terminal is not taken
  // for a repeat and starts the passes again.
  m_lastPosId = -1;
  m_intervalMinutes = kDefaultIntervalMinutes;
  emitter(SyncState::initial());
  co_return;
}

}  // namespace kelvu

#include "moc_sync_bloc.cpp"
