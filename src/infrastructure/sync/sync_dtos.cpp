#include "infrastructure/sync/sync_dtos.h"

#include <QHash>
#include <QSet>
#include <cmath>
#include <stdexcept>

#include "core/utils/iso_date_time.h"

namespace kelvu {

namespace {

// A missing time and an unreadable one both become the current time, so an entity cannot show that
// the server gave none.
QDateTime parsedOrNow(const std::optional<QString>& text) {
  const auto parsed = text ? parseIsoDateTime(*text) : std::nullopt;
  return parsed ? *parsed : QDateTime::currentDateTime();
}

// Fills what the periodic upload and the single resend share. It leaves id and paymentMethodId
// unset: periodic() adds the payments, and toSyncOrderRequestDto() then adds the server id.
SyncOrderRequestDto commonOrderFields(const OrderWithDetails& details) {
  SyncOrderRequestDto dto;
  const auto& order = details.order;
  if (details.cashier) dto.posCashierId = details.cashier->cashierExternalId;
  dto.offlineId = order.id;
  QList<SyncOrderProductDto> lines;
  lines.reserve(details.products.size());
  for (const auto& line : details.products) lines.append(SyncOrderProductDto::fromLine(line));
  dto.products = lines;
  dto.createdAt = formatIsoLocal(order.date);
  // The flag and the time are both required, so a refund time on an order not flagged as refunded
  // is not sent.
  if (order.isRefunded && order.refundDateTime)
    dto.refundDatetime = formatIsoLocal(*order.refundDateTime);
  if (details.client) dto.clientId = details.client->externalId;
  dto.salesmanId = order.salesmanId;
  return dto;
}

}  // namespace

SyncOrderProductDto SyncOrderProductDto::fromLine(const OrdersProduct& line) {
  SyncOrderProductDto dto;
  dto.productId = line.productId;
  dto.qty = line.quantity;
  dto.customPrice = line.customProductPrice;
  dto.priceTypeId = line.priceTypeId;
  return dto;
}

// A single payment gives the bare method id without an amount. Method 2 with 999.5 and method 5
// with 40 give "2:1000,5:40", as std::round takes halves away from zero. No payments give an empty
// text, not an unset field. The cast to an integer matters: QString::number would write a double
// such as 1500000 in exponent form.
QString paymentMethodsText(const QList<OrderPaymentMethod>& payments) {
  if (payments.size() == 1) return QString::number(payments.first().paymentMethodId);
  QStringList parts;
  for (const auto& p : payments)
    parts << QString::number(p.paymentMethodId) + QLatin1Char(':') +
                 QString::number(static_cast<qint64>(std::round(p.amount)));
  return parts.join(QLatin1Char(','));
}

SyncOrderRequestDto SyncOrderRequestDto::periodic(const OrderWithDetails& order) {
  auto dto = commonOrderFields(order);
  dto.paymentMethodId = paymentMethodsText(order.payments);
  return dto;
}

SyncOrderRequestDto toSyncOrderRequestDto(const OrderWithDetails& order) {
  // Every payment with its amount, as the periodic upload sends it: with the first method
  // alone, the back office would book the whole order to it, and a part paid from the
  // customer's balance would be missing there and given back here by the next download.
  auto dto = SyncOrderRequestDto::periodic(order);
  dto.id = order.order.externalId;
  return dto;
}

// Absent ids become -1 and absent texts become empty. The refund time and the salesman are not
// carried over, and a missing product list looks the same as an empty one.
SyncOrderRequestEntity SyncOrderRequestDto::toDomain() const {
  SyncOrderRequestEntity e;
  e.posCashierId = posCashierId.value_or(-1);
  e.externalId = id.value_or(-1);
  e.clientId = clientId.value_or(-1);
  e.offlineId = offlineId.value_or(QString());
  e.paymentMethodId = paymentMethodId.value_or(QString());
  if (products)
    for (const auto& line : *products) e.products.append(line.toDomain());
  e.createdAt = parsedOrNow(createdAt);
  return e;
}

SyncClientBalanceHistoryDto SyncClientBalanceHistoryDto::fromEntry(const ClientTransaction& entry) {
  SyncClientBalanceHistoryDto dto;
  dto.offlineId = entry.id;
  dto.amount = entry.amount;
  dto.date = formatIsoLocal(entry.createdAt);
  dto.staffId = entry.staffId;
  dto.accountId = entry.accountId;
  dto.description = entry.description;
  return dto;
}

SyncClientRequestDto SyncClientRequestDto::fromClient(const Client& client,
                                                      const QList<ClientTransaction>& entries) {
  SyncClientRequestDto dto;
  dto.offlineId = client.id;
  dto.firstName = client.firstName;
  dto.lastName = client.lastName;
  dto.phone = client.phoneNumber;
  // Codes other than 1 and 2 leave gender unset.
  if (client.gender == 1) dto.gender = QStringLiteral("m");
  if (client.gender == 2) dto.gender = QStringLiteral("f");
  dto.date = formatIsoLocal(client.createdAt);
  for (const auto& entry : entries)
    dto.balanceHistory.append(SyncClientBalanceHistoryDto::fromEntry(entry));
  dto.isDeleted = client.isDeleted;
  dto.status = client.status;
  return dto;
}

SyncedClientsEntity SyncedClientsResponseDto::toDomain() const {
  SyncedClientsEntity e;
  e.offlineId = offlineId.value_or(QString());
  e.externalId = id.value_or(-1);
  e.barcodeId = barcodeId.value_or(QString());
  e.firstName = firstName.value_or(QString());
  e.lastName = lastName.value_or(QString());
  e.phone = phone.value_or(QString());
  e.gender = gender.value_or(QString());
  e.date = parsedOrNow(date);
  if (balanceHistory)
    for (const auto& entry : *balanceHistory)
      e.balanceHistory.append({entry.offlineId.value_or(QString()), entry.id.value_or(-1),
                               entry.amount.value_or(0.0), parsedOrNow(entry.date)});
  return e;
}

// uploadShifts filters out shifts without a start time before it gets here, so that one such shift
// does not fail its whole group. An open shift goes up with finishedAt unset.
SessionsRequest SessionsRequest::fromDomain(const SessionWithExternalId& shift) {
  if (!shift.session.startSessionTime)
    throw std::invalid_argument("The shift " + shift.session.id.toStdString() +
                                " has no start time");
  SessionsRequest r;
  r.cashierId = shift.cashierExternalId;
  r.startedAt = formatIsoLocal(*shift.session.startSessionTime);
  if (shift.session.endSessionTime) r.finishedAt = formatIsoLocal(*shift.session.endSessionTime);
  r.offlineId = shift.session.id;
  return r;
}

ErrorResponse ErrorResponse::convert(const QJsonArray& list) {
  ErrorResponse response;
  for (const auto& element : list) response.errors.append(ErrorItem::fromJson(element));
  return response;
}

QJsonObject ErrorResponse::toJson() const {
  QJsonArray items;
  for (const auto& item : errors) items.append(item.toJson());
  return {{QStringLiteral("errors"), items}};
}

// Lines naming orders A, none, A, B give A, the empty text, B. The set only tests for repeats; the
// list keeps the order.
QStringList ErrorResponse::orderOfflineIds() const {
  QStringList ids;
  QSet<QString> seen;
  for (const auto& item : errors) {
    if (!item.products) continue;
    for (const auto& error : *item.products) {
      const QString id =
          error.meta && error.meta->orderOfflineId ? *error.meta->orderOfflineId : QString();
      if (!seen.contains(id)) {
        seen.insert(id);
        ids << id;
      }
    }
  }
  return ids;
}

namespace {

constexpr qsizetype kRefusalTextLength = 500;

// A text of 500 characters stays whole; one of 501 keeps its first 499 and gains an ellipsis, so
// the result never exceeds the limit.
QString cut(const QString& text) {
  return text.size() <= kRefusalTextLength ? text : text.left(kRefusalTextLength - 1) + QChar(0x2026);
}

}  // namespace

// Reads the raw JSON leniently instead of through ErrorResponse, where one malformed element would
// raise an error and lose the names in the others. An empty result makes the upload's search split
// the group to find the refused record.
QList<RecordRefusal> namedRefusals(const QJsonValue& body, QLatin1String idKey) {
  QList<RecordRefusal> refusals;
  if (!body.isArray()) return refusals;
  // Maps an id to its position in refusals. A position stays valid when the list grows, which a
  // pointer to an element might not.
  QHash<QString, qsizetype> at;
  for (const auto& item : body.toArray()) {
    const auto object = item.toObject();
    // The key of the group, such as "products" or "clients", is not checked; only idKey tells the
    // kinds of record apart.
    for (auto group = object.begin(); group != object.end(); ++group) {
      for (const auto& error : group.value().toArray()) {
        const auto fields = error.toObject();
        const auto idValue = fields.value(QLatin1String("meta")).toObject().value(idKey);
        // A numeric id is turned into text, 17 into "17", so that it compares with the ids the
        // caller sent.
        const QString id = idValue.isString() ? idValue.toString()
                           : idValue.isDouble() ? QString::number(idValue.toInteger())
                                                : QString();
        if (id.isEmpty()) continue;
        if (!at.contains(id)) {
          at.insert(id, refusals.size());
          refusals.append({id, QString()});
        }
        const auto message = fields.value(QLatin1String("message"));
        // Messages "No stock", "No stock", "No price" for one id give "No stock; No price".
        auto& reason = refusals[at.value(id)].reason;
        if (message.isString() && !message.toString().trimmed().isEmpty() &&
            !reason.split(QStringLiteral("; ")).contains(message.toString().trimmed()))
          reason = reason.isEmpty() ? message.toString().trimmed()
                                    : reason + QStringLiteral("; ") + message.toString().trimmed();
      }
    }
  }
  // Cut only once all messages are joined: a reason shortened earlier would no longer split into
  // the whole messages that the repeat test compares.
  for (auto& refusal : refusals) refusal.reason = cut(refusal.reason);
  return refusals;
}

QString refusalText(const QJsonValue& body) { return serverWords(body); }

}  // namespace kelvu
