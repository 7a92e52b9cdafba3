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

// Asked for while a log-out empties the till: nothing is done.
NetworkFailure turnedAway() { return customFailure(S::current().tillIsBeingLoggedOut()); }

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

// A refusal of one record by the server, as it words it; none for any other failure.
std::optional<RecordRefusal> refusalOf(const NetworkFailure& failure, const QString& id,
                                       QLatin1String idKey) {
  const auto* refusal = failure.as<BadRequestException>();
  if (!refusal || !refusal->isRefusal()) return std::nullopt;
  const QJsonValue body = refusal->body().value_or(QJsonValue());
  for (const auto& named : namedRefusals(body, idKey))
    if (named.id == id) return named;
  return RecordRefusal{id, refusalText(body)};
}

QCoro::Task<> markOrderRefused(std::shared_ptr<OrderDao> dao, RecordRefusal refusal) {
  co_await dao->updateInvalidatedOrders({std::move(refusal)});
}

}  // namespace

QCoro::Task<NetworkResult<Unit>> SyncRepository::sift(QStringList ids, Sifting sifting,
                                                      bool refusedBefore) {
  if (ids.isEmpty()) co_return Unit{};
  const auto sent = co_await sifting.send(ids);
  if (sent.isOk()) co_return Unit{};
  // Only a refusal of what was sent points at records; a server that fails ends the pass.
  const auto* refusal = sent.error().as<BadRequestException>();
  if (!refusal || !refusal->isRefusal()) co_return failure(sent.error());
  const QJsonValue body = refusal->body().value_or(QJsonValue());
  devLog(QStringLiteral("Error data -> ") + jsonValueText(body), kSource);
  QList<RecordRefusal> named;
  for (const auto& one : namedRefusals(body, sifting.idKey))
    if (ids.contains(one.id)) named.append(one);
  if (!named.isEmpty()) {
    // The server said which: those are marked, and the others go again at once.
    co_await sifting.mark(named);
    sifting.refused->append(named);
    for (const auto& one : named) ids.removeAll(one.id);
    co_return co_await sift(ids, sifting, false);
  }
  // It did not say which. A record is marked once it has been refused twice, the second time
  // alone; a group goes again in halves until the one it will not take is alone.
  if (ids.size() == 1) {
    if (!refusedBefore) co_return co_await sift(ids, sifting, true);
    const RecordRefusal alone{ids.first(), refusalText(body)};
    co_await sifting.mark({alone});
    sifting.refused->append(alone);
    co_return Unit{};
  }
  const qsizetype half = ids.size() / 2;
  const auto first = co_await sift(ids.mid(0, half), sifting, true);
  if (first.hasError()) co_return first;
  co_return co_await sift(ids.mid(half), sifting, true);
}

template <typename Record>
QCoro::Task<NetworkResult<Unit>> SyncRepository::siftRecords(
    QList<Record> records, QString (*idOf)(const Record&), QLatin1String idKey,
    std::function<QCoro::Task<NetworkResult<Unit>>(QList<Record>)> sendGroup,
    std::function<QCoro::Task<>(QList<RecordRefusal>)> mark, QList<RecordRefusal>* refused) {
  Sifting sifting;
  sifting.idKey = idKey;
  sifting.mark = std::move(mark);
  sifting.refused = refused;
  QHash<QString, Record> byId;
  QStringList ids;
  for (const auto& record : records) {
    byId.insert(idOf(record), record);
    ids << idOf(record);
  }
  sifting.send = [byId, sendGroup](const QStringList& group) {
    QList<Record> chosen;
    for (const auto& id : group) chosen.append(byId.value(id));
    return sendGroup(std::move(chosen));
  };
  co_return co_await sift(std::move(ids), std::move(sifting));
}

QCoro::Task<QString> SyncRepository::accessToken() {
  auto settings = m.settings;
  co_return (co_await settings->getSecureString(StorageKeys::accessToken)).value_or(QString());
}

QCoro::Task<NetworkResult<SyncOutcome>> SyncRepository::syncAndUpdate(
    std::optional<LOrganization> organization, qint64 posId) {
  const auto alive = keepAlive();
  auto gate = m.gate;
  SyncGate::Pass pass;
  if (gate && !(pass = co_await gate->enter())) {
    devLog(QStringLiteral("The till is being emptied: no synchronisation"), kSource);
    SyncOutcome outcome;
    outcome.turnedAway = true;
    co_return outcome;
  }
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

  // Customers go first: orders name them by their server ids. What the server refuses is marked
  // and the pass goes on: nothing after depends on those records being taken.
  auto customers = co_await uploadCustomers(posId);
  if (customers.hasError()) co_return failure(customers.error());
  auto orders = co_await uploadOrders(posId);
  if (orders.hasError()) co_return failure(orders.error());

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

  // Stored inside the gate: a log-out waiting at it empties the settings after this write,
  // never before it.
  auto settings = m.settings;
  if (!co_await settings->setString(StorageKeys::lastSyncDate, formatIsoLocal(checkedFrom)))
    devLogError(QStringLiteral("The time of the synchronisation was not stored"), kSource);

  SyncOutcome outcome{reply, checkedFrom, {}, {}};
  for (const auto& refused : customers->refused) outcome.refusedClients << refused.id;
  for (const auto& refused : orders->refused) outcome.refusedOrders << refused.id;
  co_return outcome;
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

QCoro::Task<NetworkResult<SyncRepository::Upload<SyncedClientsEntity>>>
SyncRepository::uploadCustomers(qint64 posId) {
  auto dao = m.clientsSyncDao;
  const QList<Client> rows = co_await dao->getUnsyncedClients();
  Upload<SyncedClientsEntity> upload;
  if (rows.isEmpty()) co_return upload;
  const auto sent = co_await siftRecords<Client>(
      rows, [](const Client& row) { return row.id; }, QLatin1String("client_offline_id"),
      [this, posId, answers = &upload.answers](QList<Client> group) {
        return sendCustomerGroup(posId, std::move(group), answers);
      },
      [dao](QList<RecordRefusal> refused) -> QCoro::Task<> {
        co_await dao->markInvalidatedClients(std::move(refused));
      },
      &upload.refused);
  if (sent.hasError()) co_return failure(sent.error());
  co_return upload;
}

QCoro::Task<NetworkResult<Unit>> SyncRepository::sendCustomerGroup(
    qint64 posId, QList<Client> rows, QList<SyncedClientsEntity>* answers) {
  auto sent = co_await sendCustomers(posId, rows);
  if (sent.hasError()) co_return failure(sent.error());
  const auto stored = co_await updateLocalSyncClients(sent->answers, sent->sent, sent->rows);
  if (stored.hasError()) co_return stored;
  answers->append(sent->answers);
  co_return Unit{};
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
  // An answer without the server's id confirms nothing: the customer keeps the id it has (one
  // that came from the server its own) and goes again, with its entries, until an answer gives
  // it one. Its orders wait for that id.
  answers.removeIf([](const SyncedClientsEntity& answer) {
    if (answer.externalId > 0) return false;
    devLogError(QStringLiteral("The server answered the customer %1 with no usable id; it stays "
                               "unsynced and is sent again")
                    .arg(answer.offlineId),
                kSource);
    return true;
  });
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
  auto upload = co_await caught(uploadOrders(posId));
  if (upload.hasError()) co_return failure(upload.error());
  co_return upload->answers;
}

QCoro::Task<NetworkResult<SyncRepository::Upload<SyncOrderRequestEntity>>>
SyncRepository::uploadOrders(qint64 posId) {
  auto dao = m.orderDao;
  QStringList deferred;
  if (m.gate) deferred = QStringList(m.gate->deferredOrders.begin(), m.gate->deferredOrders.end());
  const auto pending = co_await dao->getUnSyncedOrders(deferred);
  Upload<SyncOrderRequestEntity> upload;
  // Nothing to send is no request: an empty upload on every pass only loads the back office.
  if (pending.isEmpty()) co_return upload;
  const auto sent = co_await siftRecords<OrderWithDetails>(
      pending, [](const OrderWithDetails& order) { return order.order.id; },
      QLatin1String("order_offline_id"),
      [this, posId, answers = &upload.answers](QList<OrderWithDetails> group) {
        return sendOrderGroup(posId, std::move(group), answers);
      },
      [dao](QList<RecordRefusal> refused) -> QCoro::Task<> {
        co_await dao->updateInvalidatedOrders(std::move(refused));
      },
      &upload.refused);
  if (sent.hasError()) co_return failure(sent.error());
  co_return upload;
}

QCoro::Task<NetworkResult<Unit>> SyncRepository::sendOrderGroup(
    qint64 posId, QList<OrderWithDetails> orders, QList<SyncOrderRequestEntity>* answers) {
  QList<SyncOrderRequestDto> records;
  QList<Order> sent;
  records.reserve(orders.size());
  sent.reserve(orders.size());
  for (const auto& order : orders) {
    records.append(SyncOrderRequestDto::periodic(order));
    sent.append(order.order);
  }
  const QString token = co_await accessToken();
  auto api = m.api;
  auto reply = co_await makeRestApiListRequest(
      api->syncOrders(QStringLiteral("Bearer ") + token, records, posId));
  if (reply.hasError()) co_return failure(reply.error());
  const auto stored = co_await storeOrderAnswers(*reply, sent);
  if (stored.hasError()) co_return failure(stored.error());
  answers->append(*reply);
  co_return Unit{};
}

QCoro::Task<NetworkResult<Unit>> SyncRepository::updateLocalSyncOrders(
    QList<SyncOrderRequestEntity> orders) {
  const auto alive = keepAlive();
  const auto stored = co_await storeOrderAnswers(std::move(orders), {});
  if (stored.hasError()) co_return failure(stored.error());
  co_return Unit{};
}

QCoro::Task<NetworkResult<QStringList>> SyncRepository::storeOrderAnswers(
    QList<SyncOrderRequestEntity> orders, QList<Order> sent) {
  auto dao = m.orderDao;
  std::exception_ptr error;
  QStringList stored;
  try {
    stored = co_await dao->updateExternalIdsWithList(orders, sent);
  } catch (...) {
    error = std::current_exception();
  }
  if (error) co_return failure(customFailure(errorText(error)));
  if (m.gate) {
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
  // What it writes must not land in a till a log-out is emptying, nor race a pass's own.
  auto gate = m.gate;
  SyncGate::Pass pass;
  if (gate && !(pass = co_await gate->enter())) co_return failure(turnedAway());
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
  auto gate = m.gate;
  SyncGate::Pass pass;
  if (gate && !(pass = co_await gate->enter())) co_return failure(turnedAway());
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
  if (gate && !(pass = co_await gate->enter())) co_return failure(turnedAway());
  std::optional<Order> sent;
  const auto reply = co_await caught(sendOneOrder(orderId, posId, &sent));
  if (reply.hasError()) {
    // Refused again: it stays marked, with the server's latest words.
    if (sent) {
      const auto refusal = refusalOf(reply.error(), orderId, QLatin1String("order_offline_id"));
      auto dao = m.orderDao;
      if (refusal) co_await written(markOrderRefused(dao, *refusal));
    }
    co_return failure(reply.error());
  }
  QList<Order> asSent;
  if (sent) asSent.append(*sent);
  const auto stored = co_await storeOrderAnswers(*reply, asSent);
  if (stored.hasError()) co_return failure(stored.error());
  // Only an answer that gives the order the server's id means the server took it.
  const bool taken = std::any_of(reply->begin(), reply->end(), [&](const auto& answer) {
    return answer.offlineId == orderId && answer.externalId >= 0;
  });
  if (!taken) co_return failure(customFailure(S::current().orderNotTakenByServer()));
  // Taken, but changed meanwhile (a refund): the answer was for the order as it was, and the
  // order keeps its mark so that its new state is sent.
  if (!stored->contains(orderId))
    co_return failure(customFailure(S::current().orderChangedWhileSent()));
  co_return Unit{};
}

QCoro::Task<NetworkResult<Unit>> SyncRepository::resendClient(QString clientId, qint64 posId) {
  const auto alive = keepAlive();
  auto gate = m.gate;
  SyncGate::Pass pass;
  if (gate && !(pass = co_await gate->enter())) co_return failure(turnedAway());
  auto step = [this, clientId, posId]() -> QCoro::Task<NetworkResult<Unit>> {
    auto dao = m.clientsSyncDao;
    const auto row = co_await dao->getClientForUpload(clientId);
    if (!row) co_return failure(customFailure(S::current().clientNotFound()));
    auto sent = co_await sendCustomers(posId, {*row});
    if (sent.hasError()) {
      if (const auto refusal =
              refusalOf(sent.error(), clientId, QLatin1String("client_offline_id")))
        co_await dao->markInvalidatedClients({*refusal});
      co_return failure(sent.error());
    }
    const auto stored = co_await updateLocalSyncClients(sent->answers, sent->sent, sent->rows);
    if (stored.hasError()) co_return stored;
    const auto after = co_await dao->getClientForUpload(clientId);
    if (!after || after->externalId <= 0 || after->refusalReason)
      co_return failure(customFailure(S::current().clientNotTakenByServer()));
    co_return Unit{};
  };
  co_return co_await caught(step());
}

}  // namespace kelvu
