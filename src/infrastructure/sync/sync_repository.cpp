#include "infrastructure/sync/sync_repository.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <algorithm>

#include "core/error_text.h"
#include "core/logging.h"
#include "core/utils/iso_date_time.h"
#include "generated/messages.h"

namespace kelvu {

namespace {

const QString kSource = QStringLiteral("SyncRepository");

NetworkFailure customFailure(const QString& text) { return CustomMessageException(text); }

// Runs a step and answers whatever it raises as a failure with the error's text.
template <typename T>
QCoro::Task<NetworkResult<T>> caught(QCoro::Task<NetworkResult<T>> step) {
  std::exception_ptr error;
  try {
    co_return co_await std::move(step);
  } catch (...) {
    error = std::current_exception();
  }
  const QString text = errorText(error);
  devLogError(QStringLiteral("Synchronisation step failed: ") + text, kSource);
  co_return failure(customFailure(text));
}

// Runs a local write; its error becomes a failure with the error's text.
QCoro::Task<NetworkResult<Unit>> written(QCoro::Task<> write) {
  std::exception_ptr error;
  try {
    co_await std::move(write);
    co_return Unit{};
  } catch (...) {
    error = std::current_exception();
  }
  co_return failure(customFailure(errorText(error)));
}

}  // namespace

QCoro::Task<QString> SyncRepository::accessToken() {
  auto settings = m.settings;
  co_return (co_await settings->getSecureString(StorageKeys::accessToken)).value_or(QString());
}

QCoro::Task<NetworkResult<SyncOutcome>> SyncRepository::syncAndUpdate(
    std::optional<LOrganization> organization, qint64 posId) {
  const auto alive = keepAlive();
  auto gate = m.gate;
  SyncGate::Pass pass;
  if (gate) pass = co_await gate->enter();
  co_return co_await caught(runPass(std::move(organization), posId));
}

QCoro::Task<NetworkResult<SyncOutcome>> SyncRepository::runPass(
    std::optional<LOrganization> organization, qint64 posId) {
  const QString token = co_await accessToken();
  const qint64 organizationId = m.settings->getInt(StorageKeys::selectedOrganizationId).value_or(0);
  // The changes since the last synchronisation; a stored time that cannot be read asks for
  // everything rather than lose what changed.
  std::optional<QString> since;
  const auto stored = m.settings->getString(StorageKeys::lastSyncDate);
  if (!stored) {
    since = formatServerDateTime(QDateTime::currentDateTime());
  } else if (const auto parsed = parseIsoDateTime(*stored)) {
    since = formatServerDateTime(*parsed);
  } else {
    devLogError(QStringLiteral("The time of the last synchronisation cannot be read; asking "
                               "for everything"),
                kSource);
  }

  // Customers go first: orders name them by their server ids.
  auto customers = co_await uploadCustomers(posId);
  if (customers.hasError()) co_return failure(customers.error());
  if (!customers->answers.isEmpty()) {
    const auto customersStored =
        co_await updateLocalSyncClients(customers->answers, customers->sent, customers->rows);
    if (customersStored.hasError()) co_return failure(customersStored.error());
  }

  auto orders = co_await uploadOrders(posId);
  if (orders.hasError()) co_return failure(orders.error());
  const auto ordersStored = co_await storeOrderAnswers(orders->answers, orders->sent);
  if (ordersStored.hasError()) co_return failure(ordersStored.error());

  // Taken before the check: whatever changes on the server from now on is asked for next time.
  const QDateTime checkedFrom = QDateTime::currentDateTime();
  auto organizations = m.organizations;
  const auto check =
      co_await organizations->fetchSyncDataInfo(organizationId, posId, tokens(token), since);
  if (check.hasError()) co_return failure(check.error());
  const AboutSyncDataEntity reply = *check;

  if (organization) co_await storeOrganization(*organization, reply);

  auto products = m.products;
  if (reply.priceTypes > 0) {
    const auto priceTypes = co_await organizations->fetchPriceTypes(organizationId, tokens(token));
    if (priceTypes.hasError()) co_return failure(priceTypes.error());
    co_await products->syncOrgPriceTypes(*priceTypes);
  }
  if (reply.categories > 0) {
    const auto categories =
        co_await organizations->fetchAllCategoriesList(organizationId, posId, tokens(token));
    if (categories.hasError()) co_return failure(categories.error());
    co_await products->updateAllCategories(categories->results);
  }
  if (reply.products > 0) {
    devLog(QStringLiteral("Fetching products list: %1 ---> %2")
               .arg(reply.products)
               .arg(since.value_or(QStringLiteral("everything"))),
           kSource);
    const auto list =
        co_await organizations->fetchAllProductsList(organizationId, posId, tokens(token), since);
    if (list.hasError()) co_return failure(list.error());
    co_await products->updateAllProducts(list->results);
  }
  if (reply.clients > 0) {
    devLog(QStringLiteral("Fetching clients list: %1").arg(reply.clients), kSource);
    const auto list =
        co_await organizations->fetchAllClientsList(organizationId, tokens(token), since);
    if (list.hasError()) co_return failure(list.error());
    auto clients = m.clients;
    co_await clients->updateAllClients(list->results);
  }

  auto shifts = co_await uploadShifts(posId);
  if (shifts.hasError()) co_return failure(shifts.error());
  QSet<QString> confirmed;
  for (const auto& answer : shifts->answers) confirmed.insert(answer.offlineId);
  QList<Session> accepted;
  for (const auto& shift : shifts->sent)
    if (confirmed.contains(shift.id)) accepted.append(shift);
  auto sessions = m.sessions;
  const auto shiftsStored = co_await written(sessions->updatedSyncedSessions(accepted));
  if (shiftsStored.hasError()) co_return failure(shiftsStored.error());

  co_return SyncOutcome{reply, checkedFrom};
}

QCoro::Task<> SyncRepository::storeOrganization(LOrganization organization,
                                                AboutSyncDataEntity reply) {
  organization.appSyncInterval = reply.orgSettings.appSyncInterval;
  organization.customizeCartPrice = reply.orgSettings.customizeCartPrice;
  organization.hasClients = reply.orgSettings.hasClients;
  organization.multiBuyer = reply.orgSettings.multiBuyer;
  organization.mainLogo = reply.orderChequeConfig.topImage;
  organization.bottomImage = reply.orderChequeConfig.bottomImage;
  auto local = m.organizationsLocal;
  const auto outcome = co_await local->upsertOrganization(organization);
  if (outcome.hasError())
    devLogError(
        QStringLiteral("The organisation's settings were not stored: ") + outcome.error().message(),
        kSource);
  // Kept for printing offline; a failure is logged and the synchronisation goes on.
  auto images = m.receiptImages;
  if (!images) co_return;
  std::exception_ptr error;
  try {
    co_await images->get(reply.orderChequeConfig.topImage);
    co_await images->get(reply.orderChequeConfig.bottomImage);
  } catch (...) {
    error = std::current_exception();
  }
  if (error) devLogError(errorText(error), kSource);
}

QCoro::Task<NetworkResult<QList<SyncedClientsEntity>>> SyncRepository::syncClients(qint64 posId) {
  const auto alive = keepAlive();
  auto upload = co_await caught(uploadCustomers(posId));
  if (upload.hasError()) co_return failure(upload.error());
  co_return upload->answers;
}

QCoro::Task<NetworkResult<SyncRepository::CustomerUpload>> SyncRepository::uploadCustomers(
    qint64 posId) {
  auto dao = m.clientsSyncDao;
  QList<Client> rows = co_await dao->getUnsyncedClients();
  if (rows.isEmpty()) co_return CustomerUpload{};
  auto first = co_await sendCustomers(posId, rows);
  if (first.isOk() || !first.error().is<BadRequestException>()) co_return first;
  // A refusal that names customers holds back only those: the others go at once, the named
  // ones stay unsynced and are offered again next time.
  const auto* refusal = first.error().as<BadRequestException>();
  const QStringList refused =
      refusal->body() ? refusedCustomerIds(*refusal->body()) : QStringList();
  if (refused.isEmpty()) co_return first;
  co_await dao->markInvalidatedClients(refused);
  const QSet<QString> skip(refused.begin(), refused.end());
  rows.removeIf([&](const Client& c) { return skip.contains(c.id); });
  if (rows.isEmpty()) co_return CustomerUpload{};
  co_return co_await sendCustomers(posId, rows);
}

QCoro::Task<NetworkResult<SyncRepository::CustomerUpload>> SyncRepository::sendCustomers(
    qint64 posId, QList<Client> rows) {
  auto dao = m.clientsSyncDao;
  // The ledger reads of all customers go together.
  std::vector<QCoro::Task<QList<ClientTransaction>>> reads;
  reads.reserve(rows.size());
  for (const auto& row : rows) reads.push_back(dao->getUnsyncedClientTransactionsForClient(row.id));
  QList<SyncClientRequestDto> sent;
  sent.reserve(rows.size());
  for (qsizetype i = 0; i < rows.size(); ++i)
    sent.append(SyncClientRequestDto::fromClient(rows[i], co_await std::move(reads[i])));
  const QString token = co_await accessToken();
  auto api = m.api;
  auto answers = co_await makeRestApiListRequest(
      api->syncClients(QStringLiteral("Bearer ") + token, sent, posId));
  if (answers.hasError()) co_return failure(answers.error());
  co_return CustomerUpload{*answers, sent, rows};
}

QCoro::Task<NetworkResult<Unit>> SyncRepository::updateLocalSyncClients(
    QList<SyncedClientsEntity> answers, QList<SyncClientRequestDto> sent, QList<Client> sentRows) {
  const auto alive = keepAlive();
  auto dao = m.clientsSyncDao;
  const auto ids = co_await written(dao->updateClientExternalIds(answers, sentRows));
  if (ids.hasError()) co_return ids;
  QHash<QString, QStringList> uploadedEntries;
  for (const auto& customer : sent) {
    QStringList entryIds;
    for (const auto& entry : customer.balanceHistory) entryIds << entry.offlineId;
    uploadedEntries.insert(customer.offlineId, entryIds);
  }
  for (const auto& answer : answers) {
    const auto marked = co_await written(dao->markClientTransactionsAsSynced(
        answer.offlineId, uploadedEntries.value(answer.offlineId)));
    if (marked.hasError()) co_return marked;
  }
  co_return Unit{};
}

QCoro::Task<NetworkResult<QList<SyncOrderRequestEntity>>> SyncRepository::syncOrders(qint64 posId) {
  const auto alive = keepAlive();
  auto upload = co_await uploadOrders(posId);
  if (upload.hasError()) co_return failure(upload.error());
  co_return upload->answers;
}

QCoro::Task<NetworkResult<SyncRepository::OrderUpload>> SyncRepository::uploadOrders(qint64 posId) {
  auto dao = m.orderDao;
  QStringList deferred;
  if (m.gate) deferred = QStringList(m.gate->deferredOrders.begin(), m.gate->deferredOrders.end());
  const auto pending = co_await dao->getUnSyncedOrders(deferred);
  // Nothing to send is no request: an empty upload on every pass only loads the back office.
  if (pending.isEmpty()) co_return OrderUpload{};
  QList<SyncOrderRequestDto> orders;
  orders.reserve(pending.size());
  for (const auto& order : pending) orders.append(SyncOrderRequestDto::periodic(order));
  const QString token = co_await accessToken();
  auto api = m.api;
  auto reply = co_await makeRestApiListRequest(
      api->syncOrders(QStringLiteral("Bearer ") + token, orders, posId));
  if (reply.isOk()) {
    QList<Order> sent;
    sent.reserve(pending.size());
    for (const auto& order : pending) sent.append(order.order);
    co_return OrderUpload{*reply, sent};
  }

  const auto* refusal = reply.error().as<BadRequestException>();
  if (!refusal) co_return failure(reply.error());
  const QJsonValue body = refusal->body().value_or(QJsonValue());
  devLog(QStringLiteral("Error data -> ") + jsonValueText(body), kSource);
  if (!body.isArray()) co_return failure(reply.error());
  QStringList rejected;
  try {
    rejected = ErrorResponse::convert(body.toArray()).orderOfflineIds();
  } catch (const std::exception& e) {
    devLogError(
        QStringLiteral("The order rejection cannot be read: ") + QString::fromUtf8(e.what()),
        kSource);
  }
  if (!rejected.isEmpty()) co_await dao->updateInvalidatedOrders(rejected);
  co_return failure(reply.error());
}

QCoro::Task<NetworkResult<Unit>> SyncRepository::updateLocalSyncOrders(
    QList<SyncOrderRequestEntity> orders) {
  const auto alive = keepAlive();
  co_return co_await storeOrderAnswers(std::move(orders), {});
}

QCoro::Task<NetworkResult<Unit>> SyncRepository::storeOrderAnswers(
    QList<SyncOrderRequestEntity> orders, QList<Order> sent) {
  auto dao = m.orderDao;
  const auto stored = co_await written(dao->updateExternalIdsWithList(orders, sent));
  if (stored.isOk() && m.gate) {
    // An order taken without an id goes again, behind the orders that never went.
    for (const auto& answer : orders) {
      if (answer.externalId < 0)
        m.gate->deferredOrders.insert(answer.offlineId);
      else
        m.gate->deferredOrders.remove(answer.offlineId);
    }
  }
  co_return stored;
}

QCoro::Task<NetworkResult<QList<SyncedSessionsEntity>>> SyncRepository::syncSession(qint64 posId) {
  const auto alive = keepAlive();
  auto upload = co_await caught(uploadShifts(posId));
  if (upload.hasError()) co_return failure(upload.error());
  co_return upload->answers;
}

QCoro::Task<NetworkResult<SyncRepository::ShiftUpload>> SyncRepository::uploadShifts(qint64 posId) {
  auto sessions = m.sessions;
  const auto pending = co_await sessions->getUnsyncedSessions();
  QList<SessionsRequest> requests;
  QList<Session> sent;
  for (const auto& shift : pending) {
    // A shift that cannot be sent is left out; the others go.
    try {
      requests.append(SessionsRequest::fromDomain(shift));
      sent.append(shift.session);
    } catch (const std::exception& e) {
      devLogError(QStringLiteral("A shift is not sent: ") + QString::fromUtf8(e.what()), kSource);
    }
  }
  if (requests.isEmpty()) co_return ShiftUpload{};
  const QString token = co_await accessToken();
  auto api = m.api;
  auto answers = co_await makeRestApiListRequest(api->syncSessions(token, posId, requests));
  if (answers.hasError()) co_return failure(answers.error());
  co_return ShiftUpload{*answers, sent};
}

QCoro::Task<NetworkResult<Unit>> SyncRepository::syncPriceTypes() {
  const auto alive = keepAlive();
  auto step = [this]() -> QCoro::Task<NetworkResult<Unit>> {
    const QString token = co_await accessToken();
    const qint64 organizationId =
        m.settings->getInt(StorageKeys::selectedOrganizationId).value_or(0);
    auto organizations = m.organizations;
    const auto list = co_await organizations->fetchPriceTypes(organizationId, tokens(token));
    if (list.hasError()) co_return failure(list.error());
    auto products = m.products;
    co_await products->syncOrgPriceTypes(*list);
    co_return Unit{};
  };
  co_return co_await caught(step());
}

QCoro::Task<NetworkResult<Unit>> SyncRepository::syncProducts(qint64 posId) {
  const auto alive = keepAlive();
  auto step = [this, posId]() -> QCoro::Task<NetworkResult<Unit>> {
    const QString token = co_await accessToken();
    const qint64 organizationId =
        m.settings->getInt(StorageKeys::selectedOrganizationId).value_or(0);
    auto organizations = m.organizations;
    const auto list = co_await organizations->fetchAllProductsList(organizationId, posId,
                                                                   tokens(token), std::nullopt);
    if (list.hasError()) co_return failure(list.error());
    auto products = m.products;
    co_await products->syncOrgProducts(list->results);
    co_return Unit{};
  };
  co_return co_await caught(step());
}

QCoro::Task<NetworkResult<QList<SyncOrderRequestEntity>>> SyncRepository::syncOrder(QString orderId,
                                                                                    qint64 posId) {
  const auto alive = keepAlive();
  auto step = [this, orderId,
               posId]() -> QCoro::Task<NetworkResult<QList<SyncOrderRequestEntity>>> {
    auto dao = m.orderDao;
    const auto order = co_await dao->getOrderById(orderId);
    if (!order) co_return failure(customFailure(QStringLiteral("Order not found")));
    const auto record = toSyncOrderRequestDto(*order);
    const QString token = co_await accessToken();
    auto api = m.api;
    co_return co_await makeRestApiListRequest(
        api->syncOrders(QStringLiteral("Bearer ") + token, {record}, posId));
  };
  co_return co_await caught(step());
}

QCoro::Task<NetworkResult<QList<SyncOrderRequestEntity>>> SyncRepository::sendOneOrder(
    QString orderId, qint64 posId, std::optional<Order>* sent) {
  auto dao = m.orderDao;
  const auto order = co_await dao->getOrderById(orderId);
  if (!order) co_return failure(customFailure(QStringLiteral("Order not found")));
  *sent = order->order;
  const auto record = toSyncOrderRequestDto(*order);
  const QString token = co_await accessToken();
  auto api = m.api;
  co_return co_await makeRestApiListRequest(
      api->syncOrders(QStringLiteral("Bearer ") + token, {record}, posId));
}

QCoro::Task<NetworkResult<Unit>> SyncRepository::resendOrder(QString orderId, qint64 posId) {
  const auto alive = keepAlive();
  auto gate = m.gate;
  SyncGate::Pass pass;
  if (gate) pass = co_await gate->enter();
  std::optional<Order> sent;
  const auto reply = co_await caught(sendOneOrder(orderId, posId, &sent));
  if (reply.hasError()) co_return failure(reply.error());
  QList<Order> asSent;
  if (sent) asSent.append(*sent);
  const auto stored = co_await storeOrderAnswers(*reply, asSent);
  if (stored.hasError()) co_return stored;
  // Only an answer that gives the order the server's id means the server took it.
  const bool taken = std::any_of(reply->begin(), reply->end(), [&](const auto& answer) {
    return answer.offlineId == orderId && answer.externalId >= 0;
  });
  if (!taken) co_return failure(customFailure(S::current().orderNotTakenByServer()));
  co_return Unit{};
}

}  // namespace kelvu
