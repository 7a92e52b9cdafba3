/*
 * Declares the reader of the shift list with its order figures; it shares ownership of the
 * database and keeps no other state between calls.
 */
#pragma once

#include <memory>

#include "domain/sessions/i_sessions_repository.h"
#include "infrastructure/datasources/app_database.h"

namespace kelvu {

class SessionsRepository : public ISessionsRepository {
 public:
  explicit SessionsRepository(std::shared_ptr<AppDatabase> db);

  QCoro::Task<SessionListEntity> getSessionsWithStats(int pageSize, int offset,
                                                      std::optional<QString> search) override;

 private:
  std::shared_ptr<AppDatabase> m_db;
};

}  // namespace kelvu
