#pragma once
// The records of the three uploads (orders, customers, shifts), the server's replies to them and
// the body with which it rejects orders. Reading follows json_record.h; times are written as
// local time with milliseconds ("2024-03-05T14:07:09.000").

#include <QJsonArray>
#include <QList>
#include <QString>
#include <optional>

#include "domain/clients/client_records.h"
#include "domain/orders/order_with_details.h"
#include "domain/orders/sync_order_request_entity.h"
#include "domain/sessions/session_records.h"
#include "domain/sync/sync_backlog.h"
#include "domain/sync/sync_records.h"
#include "infrastructure/core/http/json_record.h"

namespace kelvu {

using http::jsonField;

// One line of an order, used in the upload and again when an order record is turned into its
// entity.
struct SyncOrderProductDto : http::JsonRecordMethods<SyncOrderProductDto> {
  static constexpr const char* kJsonName = "An order line";
  qint64 productId = 0;
  double qty = 0.0;
  std::optional<double> customPrice;
  std::optional<qint64> priceTypeId;
  // Pairs each JSON key with its member. A new member needs an entry here too, or it stays out of
  // the JSON while operator== already compares it.
  static constexpr auto jsonFields() {
    return std::make_tuple(jsonField("product_id", &SyncOrderProductDto::productId),
                           jsonField("qty", &SyncOrderProductDto::qty),
                           jsonField("custom_price", &SyncOrderProductDto::customPrice),
                           jsonField("price_type_id", &SyncOrderProductDto::priceTypeId));
  }
  static SyncOrderProductDto fromLine(const OrdersProduct& line);
  // The values are given by position, so their order must follow what
  // SyncOrderRequestProductEntity expects.
  SyncOrderRequestProductEntity toDomain() const {
    return {productId, qty, customPrice, priceTypeId};
  }
  // The default comparison covers the base as well as the members, so the base must be comparable
  // too.
  bool operator==(const SyncOrderProductDto&) const = default;
};

struct SyncOrderRequestDto : http::JsonRecordMethods<SyncOrderRequestDto> {
  static constexpr const char* kJsonName = "An order";
  // The server's id: left unset by periodic() and filled in for a single resend.
  std::optional<qint64> id;
  std::optional<qint64> posCashierId;
  // The till's own order id. Answers are matched to the orders sent by this value, not by id.
  std::optional<QString> offlineId;
  // Text rather than a number, because one field has to carry several methods with their amounts.
  std::optional<QString> paymentMethodId;
  std::optional<QList<SyncOrderProductDto>> products;
  std::optional<QString> createdAt;
  std::optional<QString> refundDatetime;
  // The customer's server id, not the till's id for that customer; unset when the order has no
  // customer.
  std::optional<qint64> clientId;
  std::optional<qint64> salesmanId;
  static constexpr auto jsonFields() {
    return std::make_tuple(jsonField("id", &SyncOrderRequestDto::id),
                           jsonField("pos_cashier_id", &SyncOrderRequestDto::posCashierId),
                           jsonField("offline_id", &SyncOrderRequestDto::offlineId),
                           jsonField("payment_method_id", &SyncOrderRequestDto::paymentMethodId),
                           jsonField("products", &SyncOrderRequestDto::products),
                           jsonField("created_at", &SyncOrderRequestDto::createdAt),
                           jsonField("refund_datetime", &SyncOrderRequestDto::refundDatetime),
                           jsonField("client_id", &SyncOrderRequestDto::clientId),
                           jsonField("salesman_id", &SyncOrderRequestDto::salesmanId));
  }
  // The builder of every synchronisation: no server id, and with several payments each method
  // with its amount rounded to a whole number ("3:15001,1:200").
  static SyncOrderRequestDto periodic(const OrderWithDetails& order);
  // Missing ids come out as -1, so test for that before using one as a server id.
  SyncOrderRequestEntity toDomain() const;
  bool operator==(const SyncOrderRequestDto&) const = default;
};

// The builder of a single resend: the periodic record with the order's server id.
SyncOrderRequestDto toSyncOrderRequestDto(const OrderWithDetails& order);

// "payment_method_id" of the periodic upload.
QString paymentMethodsText(const QList<OrderPaymentMethod>& payments);

// A ledger entry nested in its customer's upload record; it has no upload of its own.
struct SyncClientBalanceHistoryDto : http::JsonRecordMethods<SyncClientBalanceHistoryDto> {
  static constexpr const char* kJsonName = "A ledger entry";
  // Not filled by fromEntry(), so an entry goes up identified by offlineId.
  std::optional<qint64> id;
  QString offlineId;
  // Sent as stored, without the rounding that paymentMethodsText() applies to order payments.
  double amount = 0.0;
  QString date;
  std::optional<qint64> staffId;
  std::optional<qint64> accountId;
  QString description;
  static constexpr auto jsonFields() {
    return std::make_tuple(jsonField("id", &SyncClientBalanceHistoryDto::id),
                           jsonField("offline_id", &SyncClientBalanceHistoryDto::offlineId),
                           jsonField("amount", &SyncClientBalanceHistoryDto::amount),
                           jsonField("date", &SyncClientBalanceHistoryDto::date),
                           jsonField("staff_id", &SyncClientBalanceHistoryDto::staffId),
                           jsonField("account_id", &SyncClientBalanceHistoryDto::accountId),
                           jsonField("description", &SyncClientBalanceHistoryDto::description));
  }
  static SyncClientBalanceHistoryDto fromEntry(const ClientTransaction& entry);
  bool operator==(const SyncClientBalanceHistoryDto&) const = default;
};

// A customer as uploaded. A deleted customer is sent in the same form, with isDeleted set, rather
// than through a separate request.
struct SyncClientRequestDto : http::JsonRecordMethods<SyncClientRequestDto> {
  static constexpr const char* kJsonName = "A customer";
  // fromClient() leaves this unset, also for a resend; offlineId identifies the customer.
  std::optional<qint64> id;
  QString offlineId;
  QString firstName;
  QString lastName;
  std::optional<QString> phone;
  // "m" or "f"; unset when the stored code is neither 1 nor 2.
  std::optional<QString> gender;
  QString date;
  // Holds just the entries handed to fromClient(). The caller keeps their ids beside the customer
  // row, so that storing the answer knows which entries were in the request.
  QList<SyncClientBalanceHistoryDto> balanceHistory;
  bool isDeleted = false;
  // The default matters only for a record built by hand, since fromClient() overwrites it with the
  // customer's own status.
  qint64 status = 1;
  static constexpr auto jsonFields() {
    return std::make_tuple(jsonField("id", &SyncClientRequestDto::id),
                           jsonField("offline_id", &SyncClientRequestDto::offlineId),
                           jsonField("first_name", &SyncClientRequestDto::firstName),
                           jsonField("last_name", &SyncClientRequestDto::lastName),
                           jsonField("phone", &SyncClientRequestDto::phone),
                           jsonField("gender", &SyncClientRequestDto::gender),
                           jsonField("date", &SyncClientRequestDto::date),
                           jsonField("balance_history", &SyncClientRequestDto::balanceHistory),
                           jsonField("is_deleted", &SyncClientRequestDto::isDeleted),
                           jsonField("status", &SyncClientRequestDto::status));
  }
  // The customer with its own ledger entries that have not gone up yet.
  static SyncClientRequestDto fromClient(const Client& client,
                                         const QList<ClientTransaction>& entries);
  bool operator==(const SyncClientRequestDto&) const = default;
};

// The server's answer for one ledger entry. Each field is optional, so a gap in one entry can be
// given a default without dropping the customer around it.
struct SyncedClientBalanceHistoryResponseDto
    : http::JsonRecordMethods<SyncedClientBalanceHistoryResponseDto> {
  static constexpr const char* kJsonName = "An uploaded ledger entry";
  std::optional<qint64> id;
  std::optional<QString> offlineId;
  std::optional<double> amount;
  std::optional<QString> date;
  static constexpr auto jsonFields() {
    return std::make_tuple(
        jsonField("id", &SyncedClientBalanceHistoryResponseDto::id),
        jsonField("offline_id", &SyncedClientBalanceHistoryResponseDto::offlineId),
        jsonField("amount", &SyncedClientBalanceHistoryResponseDto::amount),
        jsonField("date", &SyncedClientBalanceHistoryResponseDto::date));
  }
  bool operator==(const SyncedClientBalanceHistoryResponseDto&) const = default;
};

// The server's answer for one customer, with its ledger entries nested in it.
struct SyncedClientsResponseDto : http::JsonRecordMethods<SyncedClientsResponseDto> {
  static constexpr const char* kJsonName = "An uploaded customer";
  std::optional<qint64> id;
  // Ties the answer to a customer of the request. An id that was not sent is logged as a stranger
  // by SyncRepository.
  std::optional<QString> offlineId;
  std::optional<QString> barcodeId;
  std::optional<QString> firstName;
  std::optional<QString> lastName;
  std::optional<QString> phone;
  std::optional<QString> gender;
  std::optional<QString> date;
  // Missing and empty lists both end as an empty history in the entity.
  std::optional<QList<SyncedClientBalanceHistoryResponseDto>> balanceHistory;
  static constexpr auto jsonFields() {
    return std::make_tuple(jsonField("id", &SyncedClientsResponseDto::id),
                           jsonField("offline_id", &SyncedClientsResponseDto::offlineId),
                           jsonField("barcode_id", &SyncedClientsResponseDto::barcodeId),
                           jsonField("first_name", &SyncedClientsResponseDto::firstName),
                           jsonField("last_name", &SyncedClientsResponseDto::lastName),
                           jsonField("phone", &SyncedClientsResponseDto::phone),
                           jsonField("gender", &SyncedClientsResponseDto::gender),
                           jsonField("date", &SyncedClientsResponseDto::date),
                           jsonField("balance_history", &SyncedClientsResponseDto::balanceHistory));
  }
  // Missing ids become -1, a missing amount 0 and a missing or unreadable time the current one,
  // for the customer and for each entry.
  SyncedClientsEntity toDomain() const;
  bool operator==(const SyncedClientsResponseDto&) const = default;
};

// A shift as uploaded, open or ended. One that ends while its request is under way needs another
// upload to bring its end to the server.
struct SessionsRequest : http::JsonRecordMethods<SessionsRequest> {
  static constexpr const char* kJsonName = "A shift";
  // The cashier's external id, not the till's own.
  qint64 cashierId = 0;
  QString startedAt;
  // Unset while the shift is open.
  std::optional<QString> finishedAt;
  QString offlineId;
  static constexpr auto jsonFields() {
    return std::make_tuple(jsonField("cashier_id", &SessionsRequest::cashierId),
                           jsonField("started_at", &SessionsRequest::startedAt),
                           jsonField("finished_at", &SessionsRequest::finishedAt),
                           jsonField("offline_id", &SessionsRequest::offlineId));
  }
  // Raises std::invalid_argument for a shift without a start time.
  static SessionsRequest fromDomain(const SessionWithExternalId& shift);
  bool operator==(const SessionsRequest&) const = default;
};

// The server's answer for one shift.
struct SessionsResponseDTO : http::JsonRecordMethods<SessionsResponseDTO> {
  static constexpr const char* kJsonName = "An uploaded shift";
  std::optional<qint64> id;
  std::optional<QString> startedAt;
  std::optional<QString> finishedAt;
  std::optional<QString> offlineId;
  static constexpr auto jsonFields() {
    return std::make_tuple(jsonField("id", &SessionsResponseDTO::id),
                           jsonField("started_at", &SessionsResponseDTO::startedAt),
                           jsonField("finished_at", &SessionsResponseDTO::finishedAt),
                           jsonField("offline_id", &SessionsResponseDTO::offlineId));
  }
  // A missing id becomes 0 here, while orders and customers use -1. The times stay text and are
  // not parsed, so an unreadable one passes through unchanged.
  SyncedSessionsEntity toDomain() const {
    return {id.value_or(0), startedAt.value_or(QString()), finishedAt.value_or(QString()),
            offlineId.value_or(QString())};
  }
  bool operator==(const SessionsResponseDTO&) const = default;
};

// The body with which the server rejects an order upload: a list of items, each naming the
// order lines it could not take.
struct ProductErrorMeta : http::JsonRecordMethods<ProductErrorMeta> {
  static constexpr const char* kJsonName = "A rejection's details";
  std::optional<QString> productId;
  // The till's id of the order that holds the line; orderOfflineIds() reports the empty text when
  // it is unset.
  std::optional<QString> orderOfflineId;
  static constexpr auto jsonFields() {
    return std::make_tuple(jsonField("product_id", &ProductErrorMeta::productId),
                           jsonField("order_offline_id", &ProductErrorMeta::orderOfflineId));
  }
  bool operator==(const ProductErrorMeta&) const = default;
};

// One complaint about an order line; the order concerned is found in meta, not in the message.
struct ProductError : http::JsonRecordMethods<ProductError> {
  static constexpr const char* kJsonName = "A rejected line";
  std::optional<QString> message;
  std::optional<ProductErrorMeta> meta;
  static constexpr auto jsonFields() {
    return std::make_tuple(jsonField("message", &ProductError::message),
                           jsonField("meta", &ProductError::meta));
  }
  bool operator==(const ProductError&) const = default;
};

struct ErrorItem : http::JsonRecordMethods<ErrorItem> {
  static constexpr const char* kJsonName = "A rejection";
  // An item without this list is skipped by orderOfflineIds().
  std::optional<QList<ProductError>> products;
  static constexpr auto jsonFields() {
    return std::make_tuple(jsonField("products", &ErrorItem::products));
  }
  bool operator==(const ErrorItem&) const = default;
};

// Not a JsonRecordMethods record, because the body it reads is a bare array rather than an object.
struct ErrorResponse {
  QList<ErrorItem> errors;
  // Raises JsonReadError for elements of other shapes.
  static ErrorResponse convert(const QJsonArray& list);
  // Puts the list under an "errors" key, so the result is not in the form convert() accepts.
  QJsonObject toJson() const;
  // The order ids named, each once, in the order met; the empty text where a line names none.
  QStringList orderOfflineIds() const;
};

// The records a refusal names by `idKey` in the "meta" of its errors, each once, with its
// messages: [{"products": [{"message", "meta": {"order_offline_id"}}]}] for orders,
// [{"clients": [{"message", "meta": {"client_offline_id"}}]}] for customers. An element of
// another shape names nothing; a body that is no list names nobody.
QList<RecordRefusal> namedRefusals(const QJsonValue& body, QLatin1String idKey);
// The server's words in a refusal, for a record it did not name: its messages and details,
// else the body itself as text, cut short.
QString refusalText(const QJsonValue& body);

}  // namespace kelvu
