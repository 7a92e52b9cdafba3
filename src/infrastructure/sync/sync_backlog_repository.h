#pragma once
// The backlog read from the local database: refused customers (deleted ones included) with
// what they hold back, refused orders, the orders and shifts the uploads never send, what a
// log-out would lose of all that, and counts of what waits for the next synchronisation, taken
// from the same rows the uploads pick.

#include <memory>

#include "domain/sync/sync_backlog.h"
#include "infrastructure/datasources/app_database.h"

namespace kelvu {

class SyncBacklogRepository : public ISyncBacklogRepository {
 public:
  explicit SyncBacklogRepository(std::shared_ptr<AppDatabase> db) : m_db(std::move(db)) {}

  QCoro::Task<SyncBacklog> getBacklog() override;
  db::Subscription watchBacklog(QObject* receiver, std::function<void(const SyncBacklog&)> onData,
                                OnError onError = {}) override;

  static SyncBacklog readBacklog(db::Connection& c);
  // Every record the back office does not have, as a loss: those of the backlog's losses, then
  // those that wait for a synchronisation (cause "waiting"). An open shift is among them.
  static QList<LostRecord> readUnsent(db::Connection& c);

 private:
  std::shared_ptr<AppDatabase> m_db;
};

}  // namespace kelvu
