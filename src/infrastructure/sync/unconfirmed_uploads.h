#pragma once
// The count, kept on each uploaded record, of the answers in a row that did not confirm it.

#include <QLatin1String>
#include <QString>

#include "infrastructure/datasources/connection.h"

namespace kelvu::unconfirmed_uploads {

// One more answer did not confirm the record `id` of `table` (orders, clients or sessions):
// true once that makes kUnconfirmedUploadsLimit in a row, when it is to be listed as not taken.
bool count(db::Connection& c, QLatin1String table, const QString& id);

}  // namespace kelvu::unconfirmed_uploads
