#pragma once
// Stand-in for the periodic synchronisation until it is built: the state that the
// no-connection cover reads, and `timerStarted`, which runs one synchronisation through a
// replaceable runner. The real synchronisation replaces the runner and the timer.

#include <QString>
#include <functional>
#include <optional>
#include <variant>

#include "core/bloc.h"
#include "core/value_text.h"
#include "infrastructure/datasources/tables/tables.h"

namespace kelvu {

// The failure of a synchronisation as the cover shows it.
struct SyncFailure {
  bool noInternet = false;  // the connection or socket failed
  QString message;
  bool operator==(const SyncFailure&) const = default;
  KELVU_VALUE_TEXT("SyncFailure", noInternet, message)
};

namespace sync_event {
struct TimerStarted {
  int posId = 0;
  bool refresh = false;
  std::optional<LOrganization> organization;
  bool operator==(const TimerStarted&) const = default;
  KELVU_VALUE_TEXT("SyncEvent.timerStarted", posId, refresh, organization)
};
}  // namespace sync_event
using SyncEvent = std::variant<sync_event::TimerStarted>;

struct SyncState {
  bool isSyncing = false;
  bool stopAppUsage = false;
  std::optional<SyncFailure> networkException;
  QString lastUpdateDate;
  bool operator==(const SyncState&) const = default;
  KELVU_VALUE_TEXT("SyncState", isSyncing, stopAppUsage, networkException, lastUpdateDate)
};

class SyncBloc : public Bloc<SyncEvent, SyncState> {
  Q_OBJECT
  Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY stateChanged)
  Q_PROPERTY(bool stopAppUsage READ stopAppUsage NOTIFY stateChanged)
  Q_PROPERTY(bool hasFailure READ hasFailure NOTIFY stateChanged)
  Q_PROPERTY(bool failureIsNoInternet READ failureIsNoInternet NOTIFY stateChanged)
  Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY stateChanged)
  // The time of the last successful synchronisation, "yyyy-MM-dd HH:mm:ss"; empty before it.
  Q_PROPERTY(QString formattedLastUpdateDate READ formattedLastUpdateDate NOTIFY stateChanged)
 public:
  // Runs one synchronisation of the terminal; none when it succeeded.
  using Runner = std::function<QCoro::Task<std::optional<SyncFailure>>(int posId)>;

  explicit SyncBloc(Runner runner);

  bool isSyncing() const { return state().isSyncing; }
  bool stopAppUsage() const { return state().stopAppUsage; }
  bool hasFailure() const { return state().networkException.has_value(); }
  bool failureIsNoInternet() const {
    return state().networkException && state().networkException->noInternet;
  }
  QString formattedLastUpdateDate() const { return state().lastUpdateDate; }
  QString failureMessage() const {
    return state().networkException ? state().networkException->message : QString();
  }

 private:
  QCoro::Task<> onTimerStarted(sync_event::TimerStarted e, Emit emitter);
  Runner m_runner;
};

}  // namespace kelvu
