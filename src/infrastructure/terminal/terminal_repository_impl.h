/*
 * Implements the local terminal repository as coroutines over one shared database. Parameters come
 * by value, so they stay valid while a call is suspended.
 */
#pragma once

#include "domain/terminal/i_terminal_local_repository.h"
#include "infrastructure/datasources/app_database.h"

namespace kelvu {

class TerminalRepositoryImpl : public ITerminalLocalRepository {
 public:
  explicit TerminalRepositoryImpl(std::shared_ptr<AppDatabase> db) : m_db(std::move(db)) {}

  QCoro::Task<std::optional<Terminal>> getTerminal(qint64 id) override;
  QCoro::Task<QList<Terminal>> getTerminals() override;
  QCoro::Task<Terminal> updateTerminal(Terminal terminal) override;
  QCoro::Task<> insertTerminalsList(QList<TerminalsCompanion> terminals) override;
  QCoro::Task<> updateTerminalProductLayout(qint64 terminalId, QString layout) override;
  QCoro::Task<> updateTerminalCategoryLayout(qint64 terminalId, QString layout) override;

 private:
  // getTerminals reads this after its first suspension, so the repository must outlive a call in
  // progress.
  std::shared_ptr<AppDatabase> m_db;
};

}  // namespace kelvu
