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
#include "infrastructure/sync/till_owner_repository.h"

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

// Whether the server may have applied a request it answered with this failure: unless its
// answer says it took none of it (a status of 400 to 499, but a conflict, which may answer a
// record it already holds), it may have, also when no answer came.
bool mayHaveBeenTaken(const NetworkFailure& failure) {
  const auto* answer = failure.as<BadRequestException>();
  if (!answer || !answer->status()) return true;
  const int status = *answer->status();
  return status < 400 || status >= 500 || status == 409;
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

// What an answer to an upload says of the records it carried.
enum class Verdict {
  taken,
  tooLarge,  // too many at once, or a record too large alone
  refusal,   // the server will not take something it carried (400, 422)
  // Any other answer of the server: one record may be what makes it fail.
  failing,
  // No answer about the records: no connection, a time-out, an answer that cannot be read, a
  // session it no longer honours, one that asks to come back later, or the server or a gateway
  // before it unavailable. The upload ends.
  ended,
};

Verdict verdictOf(const NetworkResult<Unit>& sent) {
  if (sent.isOk()) return Verdict::taken;
  const auto* answer = sent.error().as<BadRequestException>();
  if (!answer || !answer->status()) return Verdict::ended;
  if (answer->isTooLarge()) return Verdict::tooLarge;
  if (answer->isRefusal()) return Verdict::refusal;
  const int status = *answer->status();
  if (status < 400 || status == 401 || status == 408 || status == 429 || answer->isUnavailable())
    return Verdict::ended;
  return Verdict::failing;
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
  // A failure of the records "before": the status of the answer that failed a group holding
  // them, or them alone, the last time (0: none).
  struct Group {
    QStringList ids;
    int failedWith = 0;
  };
  // A record answered alone with a refusal that named nobody, or with a failure, after a group
  // holding it (or itself alone) met the same answer; and when.
  struct Suspect {
    RecordRefusal refusal;
    int at = 0;
    // Not refused in words: the failure it met, counted over the passes.
    std::optional<NetworkFailure> failure;
  };
  std::deque<Group> groups;
  // Whether a request with records was taken: a failure that every such request meets, each
  // record failing alone, may be the server's rather than the records'.
  bool tookRecords = false;
  if (!ids.isEmpty()) groups.push_back({std::move(ids), 0});
  int spent = 0;      // requests sent, in order
  int lastTaken = 0;  // the number of the last request the server took; 0 before any
  bool asked = false;
  // The groups the server found too many at once; the fewest records of them is the most that
  // go at a time.
  QList<QStringList> tooLargeGroups;
  auto tooLarge = [&tooLargeGroups] {
    qsizetype fewest = 0;
    for (const auto& group : tooLargeGroups)
      if (fewest == 0 || group.size() < fewest) fewest = group.size();
    return fewest;
  };
  QList<Suspect> suspects;
  auto notSent = [&](const NetworkFailure& failure) {
    if (!*sifting.notSent) *sifting.notSent = failure;
  };
  // Two answers are the same failure when both refuse, or both carry the same status.
  auto same = [](int before, int now) {
    const auto refusal = [](int status) { return status == 400 || status == 422; };
    return before == now || (refusal(before) && refusal(now));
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
    auto split = [&groups](const Group& whole, int failedWith) {
      const qsizetype half = whole.ids.size() / 2;
      groups.push_front({whole.ids.mid(half), failedWith});
      groups.push_front({whole.ids.mid(0, half), failedWith});
    };
    // Too many at once says nothing of the records: fewer go at a time, and no group as large
    // as one found too large is sent again.
    const qsizetype most = tooLarge();
    if (most > 0 && group.ids.size() >= most && group.ids.size() > 1) {
      split(group, group.failedWith);
      continue;
    }
    const auto sent = co_await sifting.send(group.ids);
    const int at = ++spent;
    const Verdict verdict = verdictOf(sent);
    if (verdict == Verdict::taken) {
      lastTaken = at;
      tookRecords = true;
      continue;
    }
    // What ends the upload says nothing of the records.
    if (verdict == Verdict::ended) {
      ended = sent.error();
      break;
    }
    const auto& answer = *sent.error().as<BadRequestException>();
    const int status = *answer.status();
    if (verdict == Verdict::tooLarge && group.ids.size() > 1) {
      tooLargeGroups.append(group.ids);
      split(group, group.failedWith);
      continue;
    }
    if (verdict == Verdict::tooLarge) {
      // A record too large alone: the groups found too large that held it say nothing of how
      // many others may go at once.
      const QString id = group.ids.first();
      tooLargeGroups.removeIf([&id](const QStringList& large) { return large.contains(id); });
    }
    const QJsonValue body = answer.body().value_or(QJsonValue());
    devLog(QStringLiteral("Error data -> ") + jsonValueText(body), kSource);
    if (verdict == Verdict::refusal) {
      QList<RecordRefusal> named;
      for (const auto& one : namedRefusals(body, sifting.idKey))
        if (group.ids.contains(one.id)) named.append(one);
      if (!named.isEmpty()) {
        // The server said which: those are marked, and the others go again at once.
        co_await sifting.mark(named);
        sifting.refused->append(named);
        for (const auto& one : named) group.ids.removeAll(one.id);
        if (!group.ids.isEmpty()) groups.push_front({group.ids, 0});
        continue;
      }
    }
    // It did not say which, or it failed. Before a group is searched in halves, the server is
    // asked once whether it takes requests at all: a refusal or a failure that every request
    // meets (the terminal blocked, the organisation's account stopped, the server down) is
    // about none of the records.
    if (group.ids.size() > 1 && lastTaken == 0 && !asked) {
      asked = true;
      const auto empty = co_await sifting.send({});
      ++spent;
      const Verdict probed = verdictOf(empty);
      if (probed == Verdict::taken) {
        lastTaken = spent;
      } else if (probed == Verdict::refusal || probed == Verdict::tooLarge) {
        devLogError(QStringLiteral("The server refuses the request itself; nothing is marked and "
                                   "the records go again with the next synchronisation"),
                    kSource);
        notSent(sent.error());
        suspects.clear();
        groups.clear();
        break;
      } else {
        ended = empty.error();
        break;
      }
    }
    if (group.ids.size() == 1) {
      // Alone it goes once more, unless a group holding it met the same answer just before.
      if (!group.failedWith || !same(group.failedWith, status)) {
        groups.push_front({group.ids, status});
        continue;
      }
      Suspect suspect{{group.ids.first(), refusalText(body)}, at, std::nullopt};
      if (verdict != Verdict::refusal) {
        suspect.failure = sent.error();
        suspect.refusal.reason = sent.error().message();
      }
      suspects.append(suspect);
      continue;
    }
    split(group, status);
  }
  // A record answered alone counts once a request sent after it was taken; when none was, the
  // server is asked whether it takes requests at all.
  const bool unproven = std::any_of(suspects.begin(), suspects.end(),
                                    [&](const Suspect& s) { return s.at > lastTaken; });
  if (unproven && !ended) {
    const auto empty = co_await sifting.send({});
    ++spent;
    const Verdict probed = verdictOf(empty);
    if (probed == Verdict::taken) {
      lastTaken = spent;
    } else if (probed == Verdict::refusal || probed == Verdict::tooLarge) {
      devLogError(QStringLiteral("The server refuses the request itself; nothing is marked and "
                                 "the records go again with the next synchronisation"),
                  kSource);
      notSent(empty.error());
    } else {
      ended = empty.error();
    }
  }
  // Refused without words: marked at once. Failed: listed once the failures have gone on for a
  // few uploads, and until then they hold nothing else back, but the synchronisation ends
  // failed with the server's answer. When no request with records was taken, only the first
  // record failed counts: a server that fails every record does not see them all listed after
  // a few uploads, and records that each fail alone are still listed, one after another.
  QList<RecordRefusal> proven, failed;
  for (const auto& suspect : suspects) {
    if (suspect.at >= lastTaken) continue;
    if (!suspect.failure)
      proven.append(suspect.refusal);
    else if (tookRecords || failed.isEmpty())
      failed.append(suspect.refusal);
    else
      notSent(*suspect.failure);
  }
  if (!proven.isEmpty()) {
    co_await sifting.mark(proven);
    sifting.refused->append(proven);
  }
  if (!failed.isEmpty()) {
    const QStringList listed = co_await sifting.countFailures(failed);
    for (const auto& suspect : suspects) {
      if (!listed.contains(suspect.refusal.id)) {
        if (suspect.failure && suspect.at < lastTaken) notSent(*suspect.failure);
        continue;
      }
      sifting.refused->append(suspect.refusal);
    }
  }
  if (ended) co_return failure(*ended);
  co_return Unit{};
}

template <typename Record, typename Answer>
QCoro::Task<NetworkResult<Unit>> SyncRepository::siftRecords(
    QList<Record> records, QString (*idOf)(const Record&), QLatin1String idKey,
    std::function<QCoro::Task<NetworkResult<Unit>>(QList<Record>)> sendGroup, Marking marking,
    Upload<Answer>* upload) {
  Sifting sifting;
  sifting.idKey = idKey;
  sifting.mark = std::move(marking.mark);
  sifting.countFailures = std::move(marking.countFailures);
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

TillOwner SyncRepository::tillOf(qint64 posId) const {
  return TillOwner{m.settings->getInt(StorageKeys::selectedOrganizationId).value_or(0), posId, {},
                   {}};
}

QCoro::Task<SyncOutcome> SyncRepository::syncAndUpdate(std::optional<LOrganization> organization,
                                                       qint64 posId) {
  const auto alive = keepAlive();
  SyncOutcome outcome;
  auto gate = m.gate;
  SyncGate::Pass pass;
  if (gate && !(pass = co_await gate->enter())) {
    devLog(QStringLiteral("The till is being emptied: no synchronisation"), kSource);
    outcome.turnedAway = true;
    co_return outcome;
  }
  const auto ran = co_await caught(runPass(std::move(organization), posId, &outcome));
  if (ran.hasError()) outcome.failure = ran.error();
  co_return outcome;
}

QCoro::Task<NetworkResult<Unit>> SyncRepository::runPass(std::optional<LOrganization> organization,
                                                         qint64 posId, SyncOutcome* outcome) {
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
  auto told = [](const auto& upload, QStringList* ids) {
    for (const auto& refused : upload.refused) *ids << refused.id;
  };

  // Customers go first: orders name them by their server ids. What the server refuses is marked
  // and the pass goes on: nothing after depends on those records being taken. An upload that
  // could not go although the server answers (it refused the request itself, found it too
  // large, or failed a record not yet listed), and the customers' upload however it failed,
  // hold back nothing else: the pass goes on, and fails as it ends, with that failure.
  std::optional<NetworkFailure> notSent;
  Upload<SyncedClientsEntity> customers;
  const auto customersSent = co_await caught(uploadCustomers(posId, &customers));
  told(customers, &outcome->refusedClients);
  if (customersSent.hasError()) {
    notSent = customersSent.error();
    devLogError(QStringLiteral("The customers did not go up: ") + notSent->message(), kSource);
  } else {
    notSent = customers.notSent;
  }
  Upload<SyncOrderRequestEntity> orders;
  const auto ordersSent = co_await caught(uploadOrders(posId, &orders));
  told(orders, &outcome->refusedOrders);
  if (ordersSent.hasError()) co_return failure(ordersSent.error());
  if (!notSent) notSent = orders.notSent;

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

  Upload<SyncedSessionsEntity> shifts;
  const auto shiftsSent = co_await caught(uploadShifts(posId, &shifts));
  told(shifts, &outcome->refusedShifts);
  if (shiftsSent.hasError()) co_return failure(shiftsSent.error());
  if (!notSent) notSent = shifts.notSent;
  if (notSent) co_return failure(*notSent);

  // Stored inside the gate: a log-out waiting at it empties the settings after this write,
  // never before it.
  auto settings = m.settings;
  if (!co_await settings->setString(StorageKeys::lastSyncDate, formatIsoLocal(checkedFrom)))
    devLogError(QStringLiteral("The time of the synchronisation was not stored"), kSource);

  outcome->checkUpdates = reply;
  outcome->checkedFrom = checkedFrom;
  co_return Unit{};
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
  Upload<SyncedClientsEntity> upload;
  const auto sent = co_await caught(uploadCustomers(posId, &upload));
  if (sent.hasError()) co_return failure(sent.error());
  if (upload.notSent) co_return failure(*upload.notSent);
  co_return upload.answers;
}

QCoro::Task<NetworkResult<Unit>> SyncRepository::uploadCustomers(
    qint64 posId, Upload<SyncedClientsEntity>* upload) {
  auto dao = m.clientsSyncDao;
  const QList<Client> rows = co_await dao->getUnsyncedClients(tillOf(posId));
  if (rows.isEmpty()) co_return Unit{};
  co_return co_await siftRecords<Client, SyncedClientsEntity>(
      rows, [](const Client& row) { return row.id; }, QLatin1String("client_offline_id"),
      [this, posId, upload](QList<Client> group) -> QCoro::Task<NetworkResult<Unit>> {
        auto sent = co_await sendCustomers(posId, std::move(group));
        if (sent.hasError()) co_return failure(sent.error());
        upload->answers.append(sent->answers);
        noteAnswers(sent->stored, QStringLiteral("customers"), &upload->refused);
        co_return Unit{};
      },
      {[dao](QList<RecordRefusal> refused) -> QCoro::Task<> {
         co_await dao->markInvalidatedClients(std::move(refused));
       },
       [dao](QList<RecordRefusal> failed) { return dao->countFailedUploads(std::move(failed)); }},
      upload);
}

QCoro::Task<NetworkResult<SyncRepository::CustomerUpload>> SyncRepository::sendCustomers(
    qint64 posId, QList<Client> rows) {
  auto dao = m.clientsSyncDao;
  // The ledger reads of all customers go together.
  std::vector<QCoro::Task<QList<ClientTransaction>>> reads;
  reads.reserve(rows.size());
  const TillOwner till = tillOf(posId);
  for (const auto& row : rows)
    reads.push_back(dao->getUnsyncedClientTransactionsForClient(row.id, till));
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
  Upload<SyncOrderRequestEntity> upload;
  const auto sent = co_await caught(uploadOrders(posId, &upload));
  if (sent.hasError()) co_return failure(sent.error());
  if (upload.notSent) co_return failure(*upload.notSent);
  co_return upload.answers;
}

QCoro::Task<NetworkResult<Unit>> SyncRepository::uploadOrders(
    qint64 posId, Upload<SyncOrderRequestEntity>* upload) {
  auto dao = m.orderDao;
  const auto pending = co_await dao->getUnSyncedOrders(tillOf(posId));
  // Nothing to send is no request: an empty upload on every pass only loads the back office.
  if (pending.isEmpty()) co_return Unit{};
  co_return co_await siftRecords<OrderWithDetails, SyncOrderRequestEntity>(
      pending, [](const OrderWithDetails& order) { return order.order.id; },
      QLatin1String("order_offline_id"),
      [this, posId, upload](QList<OrderWithDetails> orders) -> QCoro::Task<NetworkResult<Unit>> {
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
      {[dao](QList<RecordRefusal> refused) -> QCoro::Task<> {
         co_await dao->updateInvalidatedOrders(std::move(refused));
       },
       [dao](QList<RecordRefusal> failed) { return dao->countFailedUploads(std::move(failed)); }},
      upload);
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
  Upload<SyncedSessionsEntity> upload;
  const auto sent = co_await caught(uploadShifts(posId, &upload));
  if (sent.hasError()) co_return failure(sent.error());
  if (upload.notSent) co_return failure(*upload.notSent);
  co_return upload.answers;
}

QCoro::Task<NetworkResult<Unit>> SyncRepository::uploadShifts(
    qint64 posId, Upload<SyncedSessionsEntity>* upload) {
  auto sessions = m.sessions;
  const auto pending = co_await sessions->getUnsyncedSessions(tillOf(posId));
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
  if (sendable.isEmpty()) co_return Unit{};
  co_return co_await siftRecords<SessionWithExternalId, SyncedSessionsEntity>(
      sendable, [](const SessionWithExternalId& shift) { return shift.session.id; },
      QLatin1String("shift_offline_id"),
      [this, posId,
       upload](QList<SessionWithExternalId> group) -> QCoro::Task<NetworkResult<Unit>> {
        auto sent = co_await sendShifts(posId, std::move(group));
        if (sent.hasError()) co_return failure(sent.error());
        upload->answers.append(sent->answers);
        noteAnswers(sent->stored, QStringLiteral("shifts"), &upload->refused);
        co_return Unit{};
      },
      {[sessions](QList<RecordRefusal> refused) -> QCoro::Task<> {
         co_await sessions->markRefusedSessions(std::move(refused));
       },
       [sessions](QList<RecordRefusal> failed) {
         return sessions->countFailedUploads(std::move(failed));
       }},
      upload);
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
  if (!TillOwnerRepository::madeAt(order->order.organizationId, order->order.posTerminalId,
                                   tillOf(posId)))
    co_return failure(customFailure(S::current().recordOfAnotherTill()));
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
    auto dao = m.orderDao;
    if (reply.hasError()) {
      // Refused again: it stays marked, with the server's latest words when they name it.
      // Otherwise it keeps this failure as its latest, and the server may hold it now, refused
      // before or not, unless the answer says it took none of it.
      if (const auto refusal =
              namedRefusalOf(reply.error(), orderId, QLatin1String("order_offline_id"));
          sent && refusal)
        co_await markOrderRefused(dao, *refusal);
      else if (sent)
        co_await dao->noteFailedResend(orderId, reply.error().message(),
                                       mayHaveBeenTaken(reply.error()));
      co_return failure(reply.error());
    }
    QList<Order> asSent;
    if (sent) asSent.append(*sent);
    const auto stored = co_await storeOrderAnswers(*reply, asSent);
    if (stored.hasError()) co_return failure(stored.error());
    // Taken, but changed meanwhile (a refund): the answer was for the order as it was, and the
    // order keeps its mark so that its new state is sent; the server holds its earlier state.
    if (stored->changed.contains(orderId)) {
      const QString changed = S().orderChangedWhileSent();
      co_await dao->noteFailedResend(orderId, changed, true);
      co_return failure(customFailure(changed));
    }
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
    if (!TillOwnerRepository::madeAt(row->organizationId, row->posTerminalId, tillOf(posId)))
      co_return failure(customFailure(S::current().recordOfAnotherTill()));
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
    if (!TillOwnerRepository::madeAt(shift->session.organizationId, shift->session.posTerminalId,
                                     tillOf(posId)))
      co_return failure(customFailure(S::current().recordOfAnotherTill()));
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
