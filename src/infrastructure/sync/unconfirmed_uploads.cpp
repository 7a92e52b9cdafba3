#include "infrastructure/sync/unconfirmed_uploads.h"

#include "domain/sync/sync_backlog.h"

namespace kelvu::unconfirmed_uploads {

bool count(db::Connection& c, QLatin1String table, const QString& id) {
  const QString name(table);
  c.execute(QStringLiteral("UPDATE %1 SET unconfirmed_uploads = unconfirmed_uploads + 1 WHERE "
                           "id = ?")
                .arg(name),
            {id});
  const auto row =
      c.selectOne(QStringLiteral("SELECT unconfirmed_uploads FROM %1 WHERE id = ?").arg(name), {id});
  return row && row->first().toInt() >= kUnconfirmedUploadsLimit;
}

}  // namespace kelvu::unconfirmed_uploads
