#pragma once
// One uploaded order as the server answered it; the order store reads the local id and the
// server's id.

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "core/value_text.h"

namespace kelvu {

// One line of an uploaded order as the server answered it.
struct SyncOrderRequestProductEntity {
  qint64 productId = 0;
  double qty = 0.0;
  std::optional<double> customPrice;
  std::optional<qint64> priceTypeId;

  bool operator==(const SyncOrderRequestProductEntity&) const = default;
  KELVU_VALUE_TEXT("SyncOrderRequestProductEntity", productId, qty, customPrice, priceTypeId)
};

struct SyncOrderRequestEntity {
  // The server's id of the order; -1 when the answer carries none.
  qint64 externalId = -1;
  // The local order id the server echoes; empty when the answer carries none.
  QString offlineId;
  qint64 posCashierId = -1;
  qint64 clientId = -1;
  QString paymentMethodId;
  QList<SyncOrderRequestProductEntity> products;
  QDateTime createdAt = QDateTime::currentDateTime();

  bool operator==(const SyncOrderRequestEntity&) const = default;
  KELVU_VALUE_TEXT("SyncOrderRequestEntity", posCashierId, externalId, clientId, offlineId,
                   paymentMethodId, products, createdAt)
};

}  // namespace kelvu
