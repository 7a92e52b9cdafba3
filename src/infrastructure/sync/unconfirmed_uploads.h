#pragma once
// The marks an upload leaves on the records of a table: the count, kept on each, of the answers
// in a row that did not confirm it, and the back office's refusal of it. A record with a count
// is one the back office may or may not hold, listed as not taken or not; only a refusal, which
// says the back office holds none of it, or its taking clears the count.

#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringList>

#include "domain/sync/sync_backlog.h"
#include "infrastructure/datasources/connection.h"

namespace kelvu::unconfirmed_uploads {

// One more answer did not confirm the record `id` of `table` (orders, clients or sessions).
// Once that makes kUnconfirmedUploadsLimit in a row, the record is marked refused without words
// (an order invalidated, a customer or shift given an empty refusal and left unsynced): out of
// the periodic upload, listed as not taken with its resend. True when it is so listed.
bool count(db::Connection& c, QLatin1String table, const QString& id);

// The back office answered each of these records of `table`, sent alone, with a failure (its
// words in `reason`) while it took requests without it. That is one more upload in a row that
// did not get the record taken; the kUnconfirmedUploadsLimit-th time, the record is marked
// refused with those words, out of the periodic upload until a resend is taken (an order
// invalidated, a customer or shift left unsynced). It keeps its count: unlike a refusal, a
// failure leaves open whether the back office holds the record. Gives the ids now so marked.
QStringList countFailures(db::Connection& c, QLatin1String table,
                          const QList<RecordRefusal>& failures, const QString& what,
                          const QString& source);

// The back office refused these records of `table` (clients or sessions): each stays, unsynced
// and marked with its words, out of the periodic upload until a resend is taken; refused in
// words, it no longer counts as unconfirmed. The refusal is logged as `what` from `source`.
// Gives how many were marked.
int markRefused(db::Connection& c, QLatin1String table, const QList<RecordRefusal>& refusals,
                const QString& what, const QString& source);

}  // namespace kelvu::unconfirmed_uploads
