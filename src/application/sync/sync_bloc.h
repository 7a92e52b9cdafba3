#pragma once
// The periodic synchronisation: one timer for the whole application that runs a
// synchronisation every "appSyncInterval" minutes of the organisation (3 until one is known, at
// least one) and whenever a screen asks, and the state the screens read: the last successful
// time, a spinner while one runs, and the no-connection cover from a failed synchronisation
// until one succeeds.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>
#include <variant>

#include "core/bloc.h"
#include "core/storage/storage_helper.h"
#include "core/value_text.h"
#include "domain/core/network_exception.h"
#include "domain/organizations/i_organizations_local_repository.h"
#include "domain/sync/i_sync_repository.h"

namespace kelvu {

namespace sync_event {
struct TimerStarted {
  qint64 posId = 0;
  // Synchronise now even if nothing changed.
  bool refresh = false;
  std::optional<LOrganization> organization;
  bool operator==(const TimerStarted&) const = default;
  KELVU_VALUE_TEXT("SyncEvent.timerStarted", posId, refresh, organization)
};
struct Synced {
  qint64 posId = 0;
  std::optional<LOrganization> organization;
  bool operator==(const Synced&) const = default;
  KELVU_VALUE_TEXT("SyncEvent.synced", posId, organization)
};
struct TimerStopped {
  bool operator==(const TimerStopped&) const = default;
  KELVU_VALUE_TEXT("SyncEvent.timerStopped")
};
// The till was emptied: no timer, no terminal, no interval, nothing of the last pass.
struct Forgotten {
  bool operator==(const Forgotten&) const = default;
  KELVU_VALUE_TEXT("SyncEvent.forgotten")
};
}  // namespace sync_event
using SyncEvent = std::variant<sync_event::TimerStarted, sync_event::Synced,
                               sync_event::TimerStopped, sync_event::Forgotten>;

struct SyncState {
  std::optional<QDateTime> lastUpdateDate;
  // "yyyy-MM-dd HH:mm:ss", shown on screen.
  QString formattedLastUpdateDate;
  bool isSyncing = false;
  // Declared for an outcome; never set.
  std::optional<NetworkResult<Unit>> syncedSuccessOrFailure;
  // The last synchronisation failed: the no-connection cover is shown.
  bool stopAppUsage = false;
  std::optional<AboutSyncDataEntity> checkUpdatesData;
  std::optional<NetworkFailure> networkException;
  // What the last pass found refused (ids), however it ended: the screens tell it once, as that
  // pass ends.
  QStringList refusedOrders;
  QStringList refusedClients;
  QStringList refusedShifts;

  static SyncState initial() { return {}; }
  bool operator==(const SyncState&) const = default;
  QString toString() const;
};

// A failed pass in the interface's language: the plain sentence, then the failure as a detail,
// in the words every screen gives its cause.
QString syncFailureNotice(const NetworkFailure& failure);

extern template class Bloc<SyncEvent, SyncState>;
class SyncBloc : public Bloc<SyncEvent, SyncState> {
  Q_OBJECT
  Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY stateChanged)
  Q_PROPERTY(bool stopAppUsage READ stopAppUsage NOTIFY stateChanged)
  Q_PROPERTY(bool hasFailure READ hasFailure NOTIFY stateChanged)
  Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY stateChanged)
  Q_PROPERTY(QString failureNotice READ failureNotice NOTIFY stateChanged)
  Q_PROPERTY(QString formattedLastUpdateDate READ formattedLastUpdateDate NOTIFY stateChanged)
 public:
  static constexpr qint64 kDefaultIntervalMinutes = 3;

  // `minute` is how long a minute of the period lasts: a real minute, except in the end-to-end
  // tests, which shorten it (KELVU_SYNC_MINUTE_MS) to see several periods without waiting
  // minutes for each.
  SyncBloc(std::shared_ptr<ISyncRepository> repository, std::shared_ptr<StorageHelper> settings,
           std::shared_ptr<IOrganizationsLocalRepository> organizations,
           std::chrono::milliseconds minute = std::chrono::minutes(1));
  // The length of a minute of the period that the environment asks for (KELVU_SYNC_MINUTE_MS,
  // at least 100 ms), else a real minute.
  static std::chrono::milliseconds minuteFromEnvironment();
  void close() override;

  // Starts a stopped periodic timer again, from a full interval, without a pass now: the
  // log-out stops it and gives it back when it does not happen. Nothing without a timer.
  void resumeTimer();
  bool isSyncing() const { return state().isSyncing; }
  bool stopAppUsage() const { return state().stopAppUsage; }
  bool hasFailure() const { return state().networkException.has_value(); }
  QString failureMessage() const {
    return state().networkException ? state().networkException->message() : QString();
  }
  // What the cashier is told of the last failed pass; empty when it did not fail.
  QString failureNotice() const {
    return state().networkException ? syncFailureNotice(*state().networkException) : QString();
  }
  QString formattedLastUpdateDate() const { return state().formattedLastUpdateDate; }

  // For tests and the terminal information: the timer's period in minutes, none when idle.
  std::optional<qint64> timerMinutes() const;

 private:
  QCoro::Task<> onTimerStarted(sync_event::TimerStarted e, Emit emitter);
  QCoro::Task<> onSynced(sync_event::Synced e, Emit emitter);
  QCoro::Task<> onTimerStopped(sync_event::TimerStopped e, Emit emitter);
  QCoro::Task<> onForgotten(sync_event::Forgotten e, Emit emitter);

  std::shared_ptr<ISyncRepository> m_repository;
  std::shared_ptr<StorageHelper> m_settings;
  std::shared_ptr<IOrganizationsLocalRepository> m_organizations;
  std::chrono::milliseconds m_minute;
  qint64 m_intervalMinutes = kDefaultIntervalMinutes;
  qint64 m_lastPosId = -1;
  std::unique_ptr<QTimer> m_timer;
};

}  // namespace kelvu
