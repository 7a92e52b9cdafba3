#include "infrastructure/sync/sync_repository.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <algorithm>
#include <deque>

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

// A refusal of one record that names it, in the server's words; none for any other failure.
// A refusal that names nobody may be the request's, not the record's.
std::optional<RecordRefusal> namedRefusalOf(const NetworkFailure& failure, const QString& id,
                                            QLatin1String idKey) {
  const auto* refusal = failure.as<BadRequestException>();
  if (!refusal || !refusal->isRefusal()) return std::nullopt;
  for (const auto& named : namedRefusals(refusal->body().value_or(QJsonValue()), idKey))
    if (named.id == id) return named;
  return std::nullopt;
}

QCoro::Task<> markOrderRefused(std::shared_ptr<OrderDao> dao, RecordRefusal refusal) {
  co_await dao->updateInvalidatedOrders({std::move(refusal)});
}

// The answers that name records the request did not carry: nothing of them is stored.
template <typename Answer>
void noteStrangers(const QList<Answer>& answers, const QStringList& sent, const QString& kind) {
  QStringList strangers;
  for (const auto& answer : answers)
    if (!sent.contains(answer.offlineId)) strangers << answer.offlineId;
  if (!strangers.isEmpty())
    devLogError(QStringLiteral("The server answered for %1 %2 that were not sent; nothing of them "
                               "is stored: ")
                        .arg(strangers.size())
                        .arg(kind) +
                    strangers.join(QStringLiteral(", ")),
                kSource);
}

}  // namespace

void SyncRepository::noteAnswers(const AnswersStored& stored, const QString& kind,
                                 QList<RecordRefusal>* refused) {
  if (!stored.unconfirmed.isEmpty())
    devLogError(QStringLiteral("The server's answer gave %1 %2 no usable id, or left them out; "
                               "they go again: ")
                        .arg(stored.unconfirmed.size())
                        .arg(kind) +
                    stored.unconfirmed.join(QStringLiteral(", ")),
                kSource);
  if (stored.notTaken.isEmpty()) return;
  devLogError(QStringLiteral("The server did not confirm %1 %2 in %3 answers in a row; they are "
                             "listed as not taken: ")
                      .arg(stored.notTaken.size())
                      .arg(kind)
                      .arg(kUnconfirmedUploadsLimit) +
                  stored.notTaken.join(QStringLiteral(", ")),
              kSource);
  if (refused)
    for (const auto& id : stored.notTaken) refused->append({id, QString()});
}

QCoro::Task<NetworkResult<Unit>> SyncRepository::sift(QStringList ids, Sifting sifting) {
  struct Group {
    QStringList ids;
    bool refusedBefore = false;
  };
  // A record refused alone twice by a refusal that named nobody, and when.
  struct Suspect {
    RecordRefusal refusal;
    int at = 0;
  };
  std::deque<Group> groups;
  if (!ids.isEmpty()) groups.push_back({std::move(ids), false});
  int spent = 0;      // requests sent, in order
  int lastTaken = 0;  // the number of the last request the server took; 0 before any
  bool asked = false;
  qsizetype tooLarge = 0;  // the fewest records the server found too many at once
  QList<Suspect> suspects;
  auto notSent = [&](const NetworkFailure& failure) {
    if (!*sifting.notSent) *sifting.notSent = failure;
  };

  std::optional<NetworkFailure> ended;
  while (!groups.empty()) {
    if (spent >= kSearchRequests) {
      devLogError(QStringLiteral("The search for the records the server refuses stopped after %1 "
                                 "requests; the others go with the next synchronisation")
                      .arg(spent),
                  kSource);
      break;
    }
    Group group = std::move(groups.front());
    groups.pop_front();
    auto split = [&groups](const Group& whole, bool refused) {
      const qsizetype half = whole.ids.size() / 2;
      groups.push_front({whole.ids.mid(half), refused});
      groups.push_front({whole.ids.mid(0, half), refused});
    };
    // Too many at once says nothing of the records: fewer go at a time, and no group as large
    // as one found too large is sent again.
    if (tooLarge > 0 && group.ids.size() >= tooLarge && group.ids.size() > 1) {
      split(group, group.refusedBefore);
      continue;
    }
    const auto sent = co_await sifting.send(group.ids);
    const int at = ++spent;
    if (sent.isOk()) {
      lastTaken = at;
      continue;
    }
    const auto* answer = sent.error().as<BadRequestException>();
    if (answer && answer->isTooLarge()) {
      tooLarge = tooLarge > 0 ? std::min(tooLarge, group.ids.size()) : group.ids.size();
      if (group.ids.size() == 1)
        notSent(sent.error());
      else
        split(group, group.refusedBefore);
      continue;
    }
    // Only an answer about what was sent points at records; a server that fails ends the pass.
    if (!answer || !answer->isRefusal()) {
      ended = sent.error();
      break;
    }
    const QJsonValue body = answer->body().value_or(QJsonValue());
    devLog(QStringLiteral("Error data -> ") + jsonValueText(body), kSource);
    QList<RecordRefusal> named;
    for (const auto& one : namedRefusals(body, sifting.idKey))
      if (group.ids.contains(one.id)) named.append(one);
    if (!named.isEmpty()) {
      // The server said which: those are marked, and the others go again at once.
      co_await sifting.mark(named);
      sifting.refused->append(named);
      for (const auto& one : named) group.ids.removeAll(one.id);
      if (!group.ids.isEmpty()) groups.push_front({group.ids, false});
      continue;
    }
    // It did not say which. Before a group is searched in halves, the server is asked once
    // whether it takes requests at all: a refusal that every request meets (the terminal
    // blocked, the organisation's account stopped) is about none of the records.
    if (group.ids.size() > 1 && lastTaken == 0 && !asked) {
      asked = true;
      const auto empty = co_await sifting.send({});
      ++spent;
      if (empty.isOk()) {
        lastTaken = spent;
      } else {
        const auto* refusal = empty.error().as<BadRequestException>();
        if (!refusal || !(refusal->isRefusal() || refusal->isTooLarge())) {
          ended = empty.error();
          break;
        }
        devLogError(QStringLiteral("The server refuses the request itself; nothing is marked and "
                                   "the records go again with the next synchronisation"),
                    kSource);
        notSent(sent.error());
        suspects.clear();
        groups.clear();
        break;
      }
    }
    if (group.ids.size() == 1) {
      // Alone it goes once more before it counts as refused.
      if (!group.refusedBefore)
        groups.push_front({group.ids, true});
      else
        suspects.append({{group.ids.first(), refusalText(body)}, at});
      continue;
    }
    split(group, true);
  }
  // A record refused alone counts as refused once a request sent after it was taken; when none
  // was, the server is asked whether it takes requests at all.
  const bool unproven = std::any_of(suspects.begin(), suspects.end(),
                                    [&](const Suspect& s) { return s.at > lastTaken; });
  if (unproven && !ended) {
    const auto empty = co_await sifting.send({});
    ++spent;
    if (empty.isOk()) {
      lastTaken = spent;
    } else if (const auto* refusal = empty.error().as<BadRequestException>();
               refusal && (refusal->isRefusal() || refusal->isTooLarge())) {
      devLogError(QStringLiteral("The server refuses the request itself; nothing is marked and "
                                 "the records go again with the next synchronisation"),
                  kSource);
      notSent(empty.error());
    } else {
      ended = empty.error();
    }
  }
  QList<RecordRefusal> proven;
  for (const auto& suspect : suspects)
    if (suspect.at < lastTaken) proven.append(suspect.refusal);
  if (!proven.isEmpty()) {
    co_await sifting.mark(proven);
    sifting.refused->append(proven);
  }
  if (ended) co_return failure(*ended);
  co_return Unit{};
}

template <typename Record, typename Answer>
QCoro::Task<NetworkResult<Unit>> SyncRepository::siftRecords(
    QList<Record> records, QString (*idOf)(const Record&), QLatin1String idKey,
    std::function<QCoro::Task<NetworkResult<Unit>>(QList<Record>)> sendGroup,
    std::function<QCoro::Task<>(QList<RecordRefusal>)> mark, Upload<Answer>* upload) {
  Sifting sifting;
  sifting.idKey = idKey;
  sifting.mark = std::move(mark);
  sifting.refused = &upload->refused;
  sifting.notSent = &upload->notSent;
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

QCoro::Task<NetworkResult<Unit>> SyncRepository::gated(
    std::function<QCoro::Task<NetworkResult<Unit>>()> step) {
  const auto alive = keepAlive();
  // What it writes must not land in a till a log-out is emptying, nor race a pass's own.
  auto gate = m.gate;
  SyncGate::Pass pass;
  if (gate && !(pass = co_await gate->enter())) co_return failure(turnedAway());
  co_return co_await caught(step());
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
  // and the pass goes on: nothing after depends on those records being taken. An upload that
  // could not go although the server answers (it refused the request itself, or found it too
  // large), and the customers' upload however it failed, hold back nothing else: the pass goes
  // on, and fails as it ends, with that failure.
  std::optional<NetworkFailure> notSent;
  auto customers = co_await uploadCustomers(posId);
  if (customers.hasError()) {
    notSent = customers.error();
    devLogError(QStringLiteral("The customers did not go up: ") + notSent->message(), kSource);
  } else {
    notSent = customers->notSent;
  }
  auto orders = co_await uploadOrders(posId);
  if (orders.hasError()) co_return failure(orders.error());
  if (!notSent) notSent = orders->notSent;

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
  if (!notSent) notSent = shifts->notSent;
  if (notSent) co_return failure(*notSent);

  // Stored inside the gate: a log-out waiting at it empties the settings after this write,
  // never before it.
  auto settings = m.settings;
  if (!co_await settings->setString(StorageKeys::lastSyncDate, formatIsoLocal(checkedFrom)))
    devLogError(QStringLiteral("The time of the synchronisation was not stored"), kSource);

  SyncOutcome outcome{reply, checkedFrom, {}, {}, {}};
  if (customers.isOk())
    for (const auto& refused : customers->refused) outcome.refusedClients << refused.id;
  for (const auto& refused : orders->refused) outcome.refusedOrders << refused.id;
  for (const auto& refused : shifts->refused) outcome.refusedShifts << refused.id;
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
  if (upload->notSent) co_return failure(*upload->notSent);
  co_return upload->answers;
}

QCoro::Task<NetworkResult<SyncRepository::Upload<SyncedClientsEntity>>>
SyncRepository::uploadCustomers(qint64 posId) {
  auto dao = m.clientsSyncDao;
  const QList<Client> rows = co_await dao->getUnsyncedClients();
  Upload<SyncedClientsEntity> upload;
  if (rows.isEmpty()) co_return upload;
  const auto sent = co_await siftRecords<Client, SyncedClientsEntity>(
      rows, [](const Client& row) { return row.id; }, QLatin1String("client_offline_id"),
      [this, posId, upload = &upload](QList<Client> group) -> QCoro::Task<NetworkResult<Unit>> {
        auto sent = co_await sendCustomers(posId, std::move(group));
        if (sent.hasError()) co_return failure(sent.error());
        upload->answers.append(sent->answers);
        noteAnswers(sent->stored, QStringLiteral("customers"), &upload->refused);
        co_return Unit{};
      },
      [dao](QList<RecordRefusal> refused) -> QCoro::Task<> {
        co_await dao->markInvalidatedClients(std::move(refused));
      },
      &upload);
  if (sent.hasError()) co_return failure(sent.error());
  co_return upload;
}

QCoro::Task<NetworkResult<SyncRepository::CustomerUpload>> SyncRepository::sendCustomers(
    qint64 posId, QList<Client> rows) {
  auto dao = m.clientsSyncDao;
  // The ledger reads of all customers go together.
  std::vector<QCoro::Task<QList<ClientTransaction>>> reads;
  reads.reserve(rows.size());
  for (const auto& row : rows) reads.push_back(dao->getUnsyncedClientTransactionsForClient(row.id));
  QList<SyncClientRequestDto> records;
  QList<ClientsSyncDao::SentCustomer> sent;
  QStringList ids;
  records.reserve(rows.size());
  for (qsizetype i = 0; i < rows.size(); ++i) {
    const auto entries = co_await std::move(reads[i]);
    records.append(SyncClientRequestDto::fromClient(rows[i], entries));
    QStringList entryIds;
    for (const auto& entry : entries) entryIds << entry.id;
    sent.append({rows[i], entryIds});
    ids << rows[i].id;
  }
  const QString token = co_await accessToken();
  auto api = m.api;
  auto answers = co_await makeRestApiListRequest(
      api->syncClients(QStringLiteral("Bearer ") + token, records, posId));
  if (answers.hasError()) co_return failure(answers.error());
  noteStrangers(*answers, ids, QStringLiteral("customers"));
  std::exception_ptr error;
  AnswersStored stored;
  try {
    stored = co_await dao->storeUploadAnswers(*answers, sent);
  } catch (...) {
    error = std::current_exception();
  }
  if (error) co_return failure(customFailure(errorText(error)));
  co_return CustomerUpload{*answers, stored};
}

QCoro::Task<NetworkResult<QList<SyncOrderRequestEntity>>> SyncRepository::syncOrders(qint64 posId) {
  const auto alive = keepAlive();
  auto upload = co_await caught(uploadOrders(posId));
  if (upload.hasError()) co_return failure(upload.error());
  if (upload->notSent) co_return failure(*upload->notSent);
  co_return upload->answers;
}

QCoro::Task<NetworkResult<SyncRepository::Upload<SyncOrderRequestEntity>>>
SyncRepository::uploadOrders(qint64 posId) {
  auto dao = m.orderDao;
  const auto pending = co_await dao->getUnSyncedOrders();
  Upload<SyncOrderRequestEntity> upload;
  // Nothing to send is no request: an empty upload on every pass only loads the back office.
  if (pending.isEmpty()) co_return upload;
  const auto sent = co_await siftRecords<OrderWithDetails, SyncOrderRequestEntity>(
      pending, [](const OrderWithDetails& order) { return order.order.id; },
      QLatin1String("order_offline_id"),
      [this, posId,
       upload = &upload](QList<OrderWithDetails> orders) -> QCoro::Task<NetworkResult<Unit>> {
        QList<SyncOrderRequestDto> records;
        QList<Order> rows;
        records.reserve(orders.size());
        rows.reserve(orders.size());
        for (const auto& order : orders) {
          records.append(SyncOrderRequestDto::periodic(order));
          rows.append(order.order);
        }
        const QString token = co_await accessToken();
        auto api = m.api;
        auto reply = co_await makeRestApiListRequest(
            api->syncOrders(QStringLiteral("Bearer ") + token, records, posId));
        if (reply.hasError()) co_return failure(reply.error());
        const auto stored = co_await storeOrderAnswers(*reply, rows);
        if (stored.hasError()) co_return failure(stored.error());
        upload->answers.append(*reply);
        noteAnswers(*stored, QStringLiteral("orders"), &upload->refused);
        co_return Unit{};
      },
      [dao](QList<RecordRefusal> refused) -> QCoro::Task<> {
        co_await dao->updateInvalidatedOrders(std::move(refused));
      },
      &upload);
  if (sent.hasError()) co_return failure(sent.error());
  co_return upload;
}

QCoro::Task<NetworkResult<Unit>> SyncRepository::updateLocalSyncOrders(
    QList<SyncOrderRequestEntity> orders) {
  const auto alive = keepAlive();
  // Without the request, the orders as they stand take the answers meant for them.
  auto step = [this, orders]() -> QCoro::Task<NetworkResult<Unit>> {
    auto dao = m.orderDao;
    QList<Order> rows;
    for (const auto& answer : orders)
      if (const auto order = co_await dao->getOrderById(answer.offlineId))
        rows.append(order->order);
    const auto stored = co_await storeOrderAnswers(orders, rows);
    if (stored.hasError()) co_return failure(stored.error());
    co_return Unit{};
  };
  co_return co_await caught(step());
}

QCoro::Task<NetworkResult<AnswersStored>> SyncRepository::storeOrderAnswers(
    QList<SyncOrderRequestEntity> orders, QList<Order> sent) {
  QStringList ids;
  for (const auto& row : sent) ids << row.id;
  noteStrangers(orders, ids, QStringLiteral("orders"));
  auto dao = m.orderDao;
  std::exception_ptr error;
  AnswersStored stored;
  try {
    stored = co_await dao->updateExternalIdsWithList(orders, sent);
  } catch (...) {
    error = std::current_exception();
  }
  if (error) co_return failure(customFailure(errorText(error)));
  co_return stored;
}

QCoro::Task<NetworkResult<QList<SyncedSessionsEntity>>> SyncRepository::syncSession(qint64 posId) {
  const auto alive = keepAlive();
  auto upload = co_await caught(uploadShifts(posId));
  if (upload.hasError()) co_return failure(upload.error());
  if (upload->notSent) co_return failure(*upload->notSent);
  co_return upload->answers;
}

QCoro::Task<NetworkResult<SyncRepository::Upload<SyncedSessionsEntity>>>
SyncRepository::uploadShifts(qint64 posId) {
  auto sessions = m.sessions;
  const auto pending = co_await sessions->getUnsyncedSessions();
  QList<SessionWithExternalId> sendable;
  for (const auto& shift : pending) {
    // A shift that cannot be sent is left out; the others go.
    if (shift.session.startSessionTime)
      sendable.append(shift);
    else
      devLogError(QStringLiteral("A shift is not sent: the shift %1 has no start time")
                      .arg(shift.session.id),
                  kSource);
  }
  Upload<SyncedSessionsEntity> upload;
  if (sendable.isEmpty()) co_return upload;
  const auto sent = co_await siftRecords<SessionWithExternalId, SyncedSessionsEntity>(
      sendable, [](const SessionWithExternalId& shift) { return shift.session.id; },
      QLatin1String("shift_offline_id"),
      [this, posId, upload = &upload](
          QList<SessionWithExternalId> group) -> QCoro::Task<NetworkResult<Unit>> {
        auto sent = co_await sendShifts(posId, std::move(group));
        if (sent.hasError()) co_return failure(sent.error());
        upload->answers.append(sent->answers);
        noteAnswers(sent->stored, QStringLiteral("shifts"), &upload->refused);
        co_return Unit{};
      },
      [sessions](QList<RecordRefusal> refused) -> QCoro::Task<> {
        co_await sessions->markRefusedSessions(std::move(refused));
      },
      &upload);
  if (sent.hasError()) co_return failure(sent.error());
  co_return upload;
}

QCoro::Task<NetworkResult<SyncRepository::ShiftUpload>> SyncRepository::sendShifts(
    qint64 posId, QList<SessionWithExternalId> shifts) {
  QList<SessionsRequest> records;
  QList<Session> rows;
  QStringList ids;
  for (const auto& shift : shifts) {
    records.append(SessionsRequest::fromDomain(shift));
    rows.append(shift.session);
    ids << shift.session.id;
  }
  const QString token = co_await accessToken();
  auto api = m.api;
  auto answers = co_await makeRestApiListRequest(api->syncSessions(token, posId, records));
  if (answers.hasError()) co_return failure(answers.error());
  noteStrangers(*answers, ids, QStringLiteral("shifts"));
  auto sessions = m.sessions;
  std::exception_ptr error;
  AnswersStored stored;
  try {
    stored = co_await sessions->storeUploadAnswers(*answers, rows);
  } catch (...) {
    error = std::current_exception();
  }
  if (error) co_return failure(customFailure(errorText(error)));
  co_return ShiftUpload{*answers, stored};
}

QCoro::Task<NetworkResult<Unit>> SyncRepository::syncPriceTypes() {
  co_return co_await gated([this]() -> QCoro::Task<NetworkResult<Unit>> {
    const QString token = co_await accessToken();
    const qint64 organizationId =
        m.settings->getInt(StorageKeys::selectedOrganizationId).value_or(0);
    auto organizations = m.organizations;
    const auto list = co_await organizations->fetchPriceTypes(organizationId, tokens(token));
    if (list.hasError()) co_return failure(list.error());
    auto products = m.products;
    co_await products->syncOrgPriceTypes(*list);
    co_return Unit{};
  });
}

QCoro::Task<NetworkResult<Unit>> SyncRepository::syncProducts(qint64 posId) {
  co_return co_await gated([this, posId]() -> QCoro::Task<NetworkResult<Unit>> {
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
  });
}

QCoro::Task<NetworkResult<QList<SyncOrderRequestEntity>>> SyncRepository::syncOrder(QString orderId,
                                                                                    qint64 posId) {
  const auto alive = keepAlive();
  auto step = [this, orderId,
               posId]() -> QCoro::Task<NetworkResult<QList<SyncOrderRequestEntity>>> {
    std::optional<Order> sent;
    co_return co_await sendOneOrder(orderId, posId, &sent);
  };
  co_return co_await caught(step());
}

QCoro::Task<NetworkResult<QList<SyncOrderRequestEntity>>> SyncRepository::sendOneOrder(
    QString orderId, qint64 posId, std::optional<Order>* sent) {
  auto dao = m.orderDao;
  const auto order = co_await dao->getOrderById(orderId);
  if (!order) co_return failure(customFailure(S::current().orderNotFound()));
  *sent = order->order;
  const auto record = toSyncOrderRequestDto(*order);
  const QString token = co_await accessToken();
  auto api = m.api;
  co_return co_await makeRestApiListRequest(
      api->syncOrders(QStringLiteral("Bearer ") + token, {record}, posId));
}

QCoro::Task<NetworkResult<Unit>> SyncRepository::resendOrder(QString orderId, qint64 posId) {
  co_return co_await gated([this, orderId, posId]() -> QCoro::Task<NetworkResult<Unit>> {
    std::optional<Order> sent;
    const auto reply = co_await sendOneOrder(orderId, posId, &sent);
    if (reply.hasError()) {
      // Refused again: it stays marked, with the server's latest words when they name it.
      if (const auto refusal =
              namedRefusalOf(reply.error(), orderId, QLatin1String("order_offline_id"));
          sent && refusal)
        co_await markOrderRefused(m.orderDao, *refusal);
      co_return failure(reply.error());
    }
    QList<Order> asSent;
    if (sent) asSent.append(*sent);
    const auto stored = co_await storeOrderAnswers(*reply, asSent);
    if (stored.hasError()) co_return failure(stored.error());
    // Taken, but changed meanwhile (a refund): the answer was for the order as it was, and the
    // order keeps its mark so that its new state is sent.
    if (stored->changed.contains(orderId))
      co_return failure(customFailure(S::current().orderChangedWhileSent()));
    // Only an answer that gives the order the server's id means the server took it.
    if (!stored->confirmed.contains(orderId))
      co_return failure(customFailure(S::current().orderNotTakenByServer()));
    co_return Unit{};
  });
}

QCoro::Task<NetworkResult<Unit>> SyncRepository::resendClient(QString clientId, qint64 posId) {
  co_return co_await gated([this, clientId, posId]() -> QCoro::Task<NetworkResult<Unit>> {
    auto dao = m.clientsSyncDao;
    const auto row = co_await dao->getClientForUpload(clientId);
    if (!row) co_return failure(customFailure(S::current().clientNotFound()));
    auto sent = co_await sendCustomers(posId, {*row});
    if (sent.hasError()) {
      if (const auto refusal =
              namedRefusalOf(sent.error(), clientId, QLatin1String("client_offline_id")))
        co_await dao->markInvalidatedClients({*refusal});
      co_return failure(sent.error());
    }
    const auto& stored = sent->stored;
    if (!stored.confirmed.contains(clientId) && !stored.changed.contains(clientId))
      co_return failure(customFailure(S::current().clientNotTakenByServer()));
    co_return Unit{};
  });
}

QCoro::Task<NetworkResult<Unit>> SyncRepository::resendShift(QString shiftId, qint64 posId) {
  co_return co_await gated([this, shiftId, posId]() -> QCoro::Task<NetworkResult<Unit>> {
    auto sessions = m.sessions;
    const auto shift = co_await sessions->getSessionForUpload(shiftId);
    if (!shift) co_return failure(customFailure(S::current().shiftNotFound()));
    auto sent = co_await sendShifts(posId, {*shift});
    if (sent.hasError()) {
      if (const auto refusal =
              namedRefusalOf(sent.error(), shiftId, QLatin1String("shift_offline_id")))
        co_await sessions->markRefusedSessions({*refusal});
      co_return failure(sent.error());
    }
    // Taken, also when it ended meanwhile: its end goes with the next synchronisation.
    const auto& stored = sent->stored;
    if (!stored.confirmed.contains(shiftId) && !stored.changed.contains(shiftId))
      co_return failure(customFailure(S::current().shiftNotTakenByServer()));
    co_return Unit{};
  });
}

}  // namespace kelvu
