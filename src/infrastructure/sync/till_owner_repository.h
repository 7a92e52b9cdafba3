#pragma once
// The till the local database holds records for (the one row of "till_owner"), and the move to
// another: the records of the till before that the back office does not have go only when they
// were agreed to, record by record, and with them everything of that till, catalogue and carts
// included, so that nothing of one shop is sold, shown or sent as another's.

#include <memory>

#include "domain/sync/till_owner.h"
#include "infrastructure/datasources/app_database.h"

namespace kelvu {

class TillOwnerRepository : public ITillOwnerRepository {
 public:
  explicit TillOwnerRepository(std::shared_ptr<AppDatabase> db) : m_db(std::move(db)) {}

  QCoro::Task<> adopt(qint64 organizationId, qint64 posTerminalId) override;
  QCoro::Task<std::optional<TillOwner>> owner() override;
  QCoro::Task<OtherTillRecords> recordsOfOtherTills(TillOwner chosen) override;

  static std::optional<TillOwner> readOwner(db::Connection& c);
  static OtherTillRecords readOtherTills(db::Connection& c, const TillOwner& chosen);

  // One transaction, at the start of a set-up's download: the database becomes `chosen`'s.
  // Records stored without a till are the till's before (none known: `chosen`'s). When the till
  // is another, its records the back office lacks must all be among `agreed`, else it raises
  // and nothing changes; then every table but the organisations' list is emptied. Whether the
  // till changed.
  static bool moveTo(db::Connection& c, const TillOwner& chosen, const QSet<QString>& agreed);

  // The condition of the rows made at `till` ("alias.organization_id = ? AND ...") and its
  // values: an upload reads only those of the till it goes to.
  static QString madeAtSql(const QString& alias = {});
  static QVariantList madeAtParams(const TillOwner& till);
  static bool madeAt(std::optional<qint64> organizationId, std::optional<qint64> posTerminalId,
                     const TillOwner& till) {
    return organizationId == till.organizationId && posTerminalId == till.posTerminalId;
  }

 private:
  std::shared_ptr<AppDatabase> m_db;
};

}  // namespace kelvu
