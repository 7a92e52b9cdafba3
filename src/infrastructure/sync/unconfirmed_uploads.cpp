#include "infrastructure/sync/unconfirmed_uploads.h"

#include <QStringList>

#include "core/logging.h"

namespace kelvu::unconfirmed_uploads {

namespace {

// One more upload of the record that its answers did not confirm; at the limit it is listed as
// not taken, with the back office's words when a failure gave some. It stays counted as
// unconfirmed: a failure, unlike a refusal, does not say the back office holds none of it (it
// may have applied it before it failed, or taken an earlier upload whose answer was lost).
bool countOne(db::Connection& c, QLatin1String table, const QString& id, const QString* reason) {
  const QString name(table);
  c.execute(QStringLiteral("UPDATE %1 SET unconfirmed_uploads = unconfirmed_uploads + 1 WHERE "
                           "id = ?")
                .arg(name),
            {id});
  const auto row =
      c.selectOne(QStringLiteral("SELECT unconfirmed_uploads FROM %1 WHERE id = ?").arg(name), {id});
  if (!row || row->first().toInt() < kUnconfirmedUploadsLimit) return false;
  if (table == QLatin1String("orders")) {
    if (reason)
      c.execute(QStringLiteral("UPDATE orders SET invalidated = 1, refusal_reason = ? WHERE id "
                               "= ?"),
                {*reason, id});
    else
      c.execute(QStringLiteral("UPDATE orders SET invalidated = 1 WHERE id = ?"), {id});
  } else if (reason) {
    c.execute(QStringLiteral("UPDATE %1 SET refusal_reason = ?, synced = 0 WHERE id = ?").arg(name),
              {*reason, id});
  } else {
    c.execute(QStringLiteral("UPDATE %1 SET refusal_reason = '', synced = 0 WHERE id = ?").arg(name),
              {id});
  }
  return true;
}

}  // namespace

bool count(db::Connection& c, QLatin1String table, const QString& id) {
  return countOne(c, table, id, nullptr);
}

QStringList countFailures(db::Connection& c, QLatin1String table,
                          const QList<RecordRefusal>& failures, const QString& what,
                          const QString& source) {
  QStringList listed;
  c.transaction([&] {
    for (const auto& failed : failures)
      if (countOne(c, table, failed.id, &failed.reason)) listed << failed.id;
  });
  if (!listed.isEmpty())
    devLogError(QStringLiteral("The server kept failing %1 %2 sent alone while it took the "
                               "others, %3 uploads in a row without them taken; they are listed "
                               "as not taken: ")
                        .arg(listed.size())
                        .arg(what)
                        .arg(kUnconfirmedUploadsLimit) +
                    listed.join(QStringLiteral(", ")),
                source);
  return listed;
}

int markRefused(db::Connection& c, QLatin1String table, const QList<RecordRefusal>& refusals,
                const QString& what, const QString& source) {
  if (refusals.isEmpty()) return 0;
  int marked = 0;
  c.transaction([&] {
    for (const auto& refusal : refusals) {
      c.execute(QStringLiteral("UPDATE %1 SET refusal_reason = ?, synced = 0, unconfirmed_uploads "
                               "= 0 WHERE id = ?")
                    .arg(QString(table)),
                {refusal.reason, refusal.id});
      marked += c.changes();
    }
  });
  QStringList named;
  for (const auto& refusal : refusals)
    named << refusal.id + QStringLiteral(" (") + refusal.reason + QLatin1Char(')');
  devLogError(QStringLiteral("The server refused %1 %2; they are kept, marked refused: ")
                      .arg(marked)
                      .arg(what) +
                  named.join(QStringLiteral(", ")),
              source);
  return marked;
}

}  // namespace kelvu::unconfirmed_uploads
