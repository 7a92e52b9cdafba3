#include "infrastructure/organizations/organization_local_repository.h"

#include "infrastructure/datasources/tables/table_writer.h"

namespace kelvu {

namespace {

// Runs the operation and hands back its value, or any error as a LocalFailureException: the
// database's own text for a database error, the error's text otherwise.
//
// The operations capture by reference only: GCC 12 may destroy a temporary argument of a
// coroutine call twice, which a by-value capture of a Qt container would not survive.
template <typename T, typename F>
QCoro::Task<LocalResult<T>> guarded(AppDatabase& db, F fn) {
  try {
    if constexpr (std::is_same_v<T, Unit>) {
      co_await db.run(std::move(fn));
      co_return Unit{};
    } else {
      co_return co_await db.run(std::move(fn));
    }
  } catch (const LocalFailureException& e) {
    co_return failure(e);
  } catch (const std::exception& e) {
    co_return failure(LocalFailureException(QString::fromUtf8(e.what())));
  } catch (...) {
    co_return failure(LocalFailureException(QStringLiteral("Unknown error")));
  }
}

}  // namespace

QCoro::Task<LocalResult<std::optional<LOrganization>>> OrganizationLocalRepository::getOrganization(
    qint64 id) {
  co_return co_await guarded<std::optional<LOrganization>>(
      *m_db, [id](db::Connection& c) -> std::optional<LOrganization> {
        auto row = c.selectOne(QStringLiteral("SELECT * FROM organizations WHERE id = ?"), {id});
        if (!row) return std::nullopt;
        return LOrganization::fromRow(*row);
      });
}

QCoro::Task<LocalResult<QList<LOrganization>>> OrganizationLocalRepository::getAllOrganizations() {
  co_return co_await guarded<QList<LOrganization>>(*m_db, [](db::Connection& c) {
    return c.selectAs(QStringLiteral("SELECT * FROM organizations"), {},
                      [](const db::SqlRow& r) { return LOrganization::fromRow(r); });
  });
}

QCoro::Task<LocalResult<Unit>> OrganizationLocalRepository::upsertOrganization(
    LOrganization organization) {
  // An update in place, never a delete and reinsert: the organisation's payment methods
  // cascade on delete.
  co_return co_await guarded<Unit>(*m_db, [&organization](db::Connection& c) {
    db::insertRow(c, organization, db::InsertMode::InsertOrUpdate);
  });
}

QCoro::Task<LocalResult<Unit>> OrganizationLocalRepository::insertOrganizationsList(
    QList<OrganizationsCompanion> organizations) {
  co_return co_await guarded<Unit>(*m_db, [&organizations](db::Connection& c) {
    c.transaction([&] {
      for (const auto& o : organizations) db::insert(c, o);
    });
  });
}

QCoro::Task<LocalResult<Unit>> OrganizationLocalRepository::upsertOrganizationsList(
    QList<OrganizationsCompanion> organizations) {
  co_return co_await guarded<Unit>(*m_db, [&organizations](db::Connection& c) {
    c.transaction([&] {
      for (const auto& o : organizations) db::insert(c, o, db::InsertMode::InsertOrUpdate);
    });
  });
}

QCoro::Task<> OrganizationLocalRepository::saveAccounts(QList<OrgAccount> accounts) {
  co_await m_db->run([&accounts](db::Connection& c) {
    c.transaction([&] {
      c.execute(QStringLiteral("DELETE FROM accounts"));
      for (const auto& a : accounts) {
        AccountsCompanion row;
        row.id = a.id;
        row.name = a.name;
        row.type = a.type;
        db::insert(c, row);
      }
    });
  });
}

QCoro::Task<QList<OrgAccount>> OrganizationLocalRepository::getAccounts() {
  co_return co_await m_db->run([](db::Connection& c) {
    return c.selectAs(QStringLiteral("SELECT * FROM accounts"), {}, [](const db::SqlRow& r) {
      const Account a = Account::fromRow(r);
      return OrgAccount{a.id, a.name, a.type};
    });
  });
}

}  // namespace kelvu
