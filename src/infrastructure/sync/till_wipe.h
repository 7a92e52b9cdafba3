#pragma once
// Empties the till when it is logged out of its organisation: the database, then the settings.
// It shuts the synchronisation out first and waits for a pass under way to end, so that nothing
// a pass downloads or stamps lands in the emptied stores; and it wipes nothing the back office
// lacks but the records the administrator agreed to lose, each named by its id.

#include <qcoro/qcorotask.h>

#include <QSet>
#include <QString>
#include <memory>

#include "domain/sync/sync_backlog.h"

namespace kelvu {

class AppDatabase;
class StorageHelper;
class SyncGate;

struct TillWipeOutcome {
  enum class Kind {
    wiped,
    // Something the back office lacks is left that was not agreed to: nothing was wiped.
    recordsLeft,
    failed,
  };
  Kind kind = Kind::wiped;
  SyncBacklog left;  // recordsLeft: what was found
  QString failure;   // failed: why, in the error's words

  bool wiped() const { return kind == Kind::wiped; }
};

class TillWipe {
 public:
  TillWipe(std::shared_ptr<SyncGate> gate, std::shared_ptr<ISyncBacklogRepository> backlog,
           std::shared_ptr<AppDatabase> db, std::shared_ptr<StorageHelper> settings)
      : m_gate(std::move(gate)),
        m_backlog(std::move(backlog)),
        m_db(std::move(db)),
        m_settings(std::move(settings)) {}

  // Wipes when nothing waits to be sent and every record a log-out would lose is among
  // `agreedLosses`. A failure of the database stops before the settings go.
  QCoro::Task<TillWipeOutcome> wipe(QSet<QString> agreedLosses);

  // Whether the backlog holds nothing but what was agreed to be lost.
  static bool onlyAgreedLosses(const SyncBacklog& backlog, const QSet<QString>& agreedLosses);

 private:
  std::shared_ptr<SyncGate> m_gate;
  std::shared_ptr<ISyncBacklogRepository> m_backlog;
  std::shared_ptr<AppDatabase> m_db;
  std::shared_ptr<StorageHelper> m_settings;
};

}  // namespace kelvu
