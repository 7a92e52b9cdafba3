#pragma once
// Keeps the local database and the server in step. Every operation answers a NetworkException
// or its value (a synchronisation answers its outcome, which holds its failure); errors of the
// database or of the records inside a synchronisation are answered as failures too, never
// raised. Only one synchronisation or single-order resend runs at a time
// in the process: a later one waits for the running one.

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>
#include <optional>

#include "core/result.h"
#include "domain/clients/client_records.h"
#include "domain/core/network_exception.h"
#include "domain/orders/sync_order_request_entity.h"
#include "domain/sync/sync_records.h"
#include "infrastructure/datasources/tables/tables.h"

namespace kelvu {

class ISyncRepository {
 public:
  virtual ~ISyncRepository() = default;

  // One synchronisation: customers up, orders up, the update check, the organisation's
  // settings and receipt images, the changed price types, categories, products and customers
  // down, then the shifts up. What it found refused is in the outcome however it ended.
  virtual QCoro::Task<SyncOutcome> syncAndUpdate(std::optional<LOrganization> organization,
                                                 qint64 posId) = 0;
  virtual QCoro::Task<NetworkResult<QList<SyncedClientsEntity>>> syncClients(qint64 posId) = 0;
  virtual QCoro::Task<NetworkResult<QList<SyncOrderRequestEntity>>> syncOrders(qint64 posId) = 0;
  virtual QCoro::Task<NetworkResult<QList<SyncedSessionsEntity>>> syncSession(qint64 posId) = 0;
  virtual QCoro::Task<NetworkResult<Unit>> updateLocalSyncOrders(
      QList<SyncOrderRequestEntity> orders) = 0;
  virtual QCoro::Task<NetworkResult<Unit>> syncPriceTypes() = 0;
  virtual QCoro::Task<NetworkResult<Unit>> syncProducts(qint64 posId) = 0;
  // The order alone, as the resend builds it; nothing is stored.
  virtual QCoro::Task<NetworkResult<QList<SyncOrderRequestEntity>>> syncOrder(QString orderId,
                                                                              qint64 posId) = 0;
  // syncOrder, then the answer stored, as one step that no synchronisation interleaves with.
  // Succeeds only when the server's id was stored on the order, which clears its refusal; a
  // refusal keeps it marked with the server's words.
  virtual QCoro::Task<NetworkResult<Unit>> resendOrder(QString orderId, qint64 posId) = 0;
  // The customer alone, with its ledger entries not yet sent, whatever its state (refused or
  // deleted ones included); the same gate and the same rule of success as resendOrder. The
  // orders that waited for it go with the next synchronisation.
  virtual QCoro::Task<NetworkResult<Unit>> resendClient(QString clientId, qint64 posId) = 0;
  // The shift alone, as it now stands, whatever its state; the same gate and rule of success.
  virtual QCoro::Task<NetworkResult<Unit>> resendShift(QString shiftId, qint64 posId) = 0;
};

}  // namespace kelvu
