#pragma once
// One uploaded order as the server answered it; the order store reads the local id and the
// server's id.

#include <QString>

#include "core/value_text.h"

namespace kelvu {

struct SyncOrderRequestEntity {
  // The server's id of the order; -1 when the answer carries none.
  qint64 externalId = -1;
  // The local order id the server echoes; empty when the answer carries none.
  QString offlineId;

  bool operator==(const SyncOrderRequestEntity&) const = default;
  KELVU_VALUE_TEXT("SyncOrderRequestEntity", externalId, offlineId)
};

}  // namespace kelvu
