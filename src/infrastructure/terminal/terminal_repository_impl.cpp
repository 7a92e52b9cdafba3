/*
 * Reads and writes the terminals table through coroutines, which hand a lambda to the database's
 * run and await it. Whole records are written with replace or insert-or-replace, while the two
 * layout setters each fill one field of a companion and share one helper for the update.
 */
#include "infrastructure/terminal/terminal_repository_impl.h"

#include "infrastructure/datasources/tables/table_writer.h"

namespace kelvu {

namespace {

// Captures by reference: GCC 12 may destroy a temporary argument of a coroutine call twice.
QCoro::Task<> updateLayout(AppDatabase& db, qint64 terminalId, TerminalsCompanion changes) {
  // The references hold because `changes` is a by-value parameter in this coroutine's frame, which
  // stays suspended here until the run is done.
  co_await db.run([&changes, terminalId](db::Connection& c) {
    db::update(c, changes, QStringLiteral("\"id\" = ?"), {terminalId});
  });
}

}  // namespace

QCoro::Task<std::optional<Terminal>> TerminalRepositoryImpl::getTerminal(qint64 id) {
  co_return co_await m_db->run([id](db::Connection& c) -> std::optional<Terminal> {
    auto row = c.selectOne(QStringLiteral("SELECT * FROM terminals WHERE id = ?"), {id});
    // An unknown id gives an empty optional, not an error.
    if (!row) return std::nullopt;
    return Terminal::fromRow(*row);
  });
}

QCoro::Task<QList<Terminal>> TerminalRepositoryImpl::getTerminals() {
  // The sign-in check asks during start-up, possibly before the file is migrated.
  co_await m_db->waitForMigration();
  co_return co_await m_db->run([](db::Connection& c) {
    return c.selectAs(QStringLiteral("SELECT * FROM terminals"), {},
                      [](const db::SqlRow& r) { return Terminal::fromRow(r); });
  });
}

QCoro::Task<Terminal> TerminalRepositoryImpl::updateTerminal(Terminal terminal) {
  co_await m_db->run([&terminal](db::Connection& c) { db::replace(c, terminal); });
  co_return terminal;
}

QCoro::Task<> TerminalRepositoryImpl::insertTerminalsList(QList<TerminalsCompanion> terminals) {
  co_await m_db->run([&terminals](db::Connection& c) {
    // One transaction spans the whole list. A row whose key is already stored is replaced, and
    // terminals absent from the list stay, since nothing is deleted here.
    c.transaction([&] {
      for (const auto& t : terminals) db::insert(c, t, db::InsertMode::InsertOrReplace);
    });
  });
}

QCoro::Task<> TerminalRepositoryImpl::updateTerminalProductLayout(qint64 terminalId,
                                                                  QString layout) {
  // An id that matches no row updates nothing, and the caller is not told.
  TerminalsCompanion changes;
  changes.productLayoutType = layout;
  co_await updateLayout(*m_db, terminalId, changes);
}

QCoro::Task<> TerminalRepositoryImpl::updateTerminalCategoryLayout(qint64 terminalId,
                                                                   QString layout) {
  TerminalsCompanion changes;
  changes.categoryLayoutType = layout;
  co_await updateLayout(*m_db, terminalId, changes);
}

}  // namespace kelvu
