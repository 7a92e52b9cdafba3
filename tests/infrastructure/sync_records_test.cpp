// The upload records and the server's replies: what the two order builders write, the customer
// and shift records, the defaults of the replies and the rejection body.

#include <gtest/gtest.h>

#include <QJsonDocument>

#include "infrastructure/sync/sync_dtos.h"
#include "support/qt_gtest_printers.h"

using namespace kelvu;

namespace {

// Text that does not parse gives a null document, and this then returns an empty object instead of
// failing. A typing slip in one of the literals below therefore shows up as a mismatch against {},
// not as a parse error.
QJsonValue json(const char* text) {
  const auto doc = QJsonDocument::fromJson(text);
  return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

OrderPaymentMethod payment(qint64 method, double amount) {
  OrderPaymentMethod p;
  p.paymentMethodId = method;
  p.amount = amount;
  return p;
}

// The fixed values here are repeated in the JSON that OrderRecordFromAStoredOrder expects, so a
// change to the id, date, cashier, salesman or product line has to be made there too.
OrderWithDetails order(QList<OrderPaymentMethod> payments) {
  OrderWithDetails o;
  o.order.id = "6f1c-aa";
  o.order.externalId = 88;
  // Local time, because the expected created_at is the same wall-clock reading with no offset. A
  // conversion to UTC on the way would fail on a machine set to another zone.
  o.order.date = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::LocalTime);
  o.order.salesmanId = 4;
  StaffUser cashier;
  cashier.cashierExternalId = 501;
  o.cashier = cashier;
  OrdersProduct line;
  line.productId = 7;
  // 1.25 is exact in binary, so the quantity can be compared in JSON without a tolerance. The line
  // sets no custom price, which the record shows as 0.
  line.quantity = 1.25;
  line.priceTypeId = 2;
  o.products = {line};
  o.payments = std::move(payments);
  return o;
}

// The text has two forms. A single payment is written as its method id alone, so the 900 appears
// nowhere; from two payments on, each is id:amount, joined by commas, with whole amounts. No
// payment gives empty text.
TEST(SyncRecords, PaymentMethodsOfTheTwoOrderBuilders) {
  struct Case {
    const char* name;
    QList<OrderPaymentMethod> payments;
    // In the first case 15000.5 must become 15001, where rounding halves to even would give 15000,
    // and 200.49 drops to 200.
    const char* expected;
  } cases[] = {
      {"two payments, halves away from zero",
       {payment(3, 15000.5), payment(1, 200.49)},
       "3:15001,1:200"},
      {"rounded in their stored order", {payment(3, 15000.4), payment(1, 4999.6)}, "3:15000,1:5000"},
      {"one payment", {payment(3, 900)}, "3"},
      {"the customer's debt alone", {payment(-1, 3000)}, "-1"},
      {"cash and the customer's balance", {payment(3, 1000), payment(0, 2000)}, "3:1000,0:2000"},
      {"no payment", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto o = order(c.payments);
    EXPECT_EQ(SyncOrderRequestDto::periodic(o).paymentMethodId, c.expected);
    // A resend carries every payment too: the back office books the order as it was paid.
    EXPECT_EQ(toSyncOrderRequestDto(o).paymentMethodId, c.expected);
  }
}

TEST(SyncRecords, OrderRecordFromAStoredOrder) {
  auto o = order({payment(3, 10)});
  Client customer;
  customer.externalId = 55;
  o.client = customer;
  // The flag has no key of its own in the expected record; the refund goes up as refund_datetime.
  o.order.isRefunded = true;
  o.order.refundDateTime = QDateTime(QDate(2024, 3, 6), QTime(8, 0), Qt::LocalTime);
  const auto periodic = SyncOrderRequestDto::periodic(o).toJson();
  // Whole objects are compared, so a key added to the record or dropped from it fails here, while
  // key order does not matter. The id is null although the stored order has external id 88.
  EXPECT_EQ(periodic, json(R"({"id": null, "pos_cashier_id": 501, "offline_id": "6f1c-aa",
      "payment_method_id": "3", "products": [{"product_id": 7, "qty": 1.25, "custom_price": 0,
      "price_type_id": 2}], "created_at": "2024-03-05T14:07:09.000",
      "refund_datetime": "2024-03-06T08:00:00.000", "client_id": 55, "salesman_id": 4})")
                          .toObject());
  // This is where the builders differ: a resend carries the known server id, 88, which the
  // periodic record leaves null.
  EXPECT_EQ(toSyncOrderRequestDto(o).toJson().value("id"), 88);
}

TEST(SyncRecords, CustomerAndShiftRecords) {
  Client c;
  c.id = "c-1";
  c.firstName = "Anna";
  c.lastName = "Lee";
  c.createdAt = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::LocalTime);
  ClientTransaction entry;
  entry.id = "t-1";
  entry.amount = -25.5;
  entry.createdAt = c.createdAt;
  entry.staffId = 1;
  entry.description = "Top-up";
  for (const auto& [gender, text] :
       {std::pair<qint64, QJsonValue>{0, QJsonValue()}, {1, "m"}, {2, "f"}, {7, QJsonValue()}}) {
    c.gender = gender;
    // A missing key would read as undefined, which is not equal to null, so for 0 and 7 the record
    // must hold gender with an explicit null.
    EXPECT_EQ(SyncClientRequestDto::fromClient(c, {}).toJson().value("gender"), text) << gender;
  }
  // The loop above leaves gender at 7, which is why null is expected here. Ending it on 1 or 2
  // would change this record.
  EXPECT_EQ(SyncClientRequestDto::fromClient(c, {entry}).toJson(),
            json(R"({"id": null, "offline_id": "c-1", "first_name": "Anna", "last_name": "Lee",
      "phone": null, "gender": null, "date": "2024-01-02T03:04:05.000", "balance_history": [
      {"id": null, "offline_id": "t-1", "amount": -25.5, "date": "2024-01-02T03:04:05.000",
       "staff_id": 1, "account_id": null, "description": "Top-up"}],
      "is_deleted": false, "status": 1})")
                .toObject());

  SessionWithExternalId shift;
  shift.session.id = "s-1";
  shift.cashierExternalId = 501;
  // This has to run before the start time is set: a shift without one is refused with an
  // exception, while a missing end is simply sent as null.
  EXPECT_THROW(SessionsRequest::fromDomain(shift), std::invalid_argument);
  shift.session.startSessionTime = c.createdAt;
  EXPECT_EQ(SessionsRequest::fromDomain(shift).toJson(),
            json(R"({"cashier_id": 501, "started_at": "2024-01-02T03:04:05.000",
      "finished_at": null, "offline_id": "s-1"})")
                .toObject());
}

TEST(SyncRecords, RepliesWithoutIds) {
  // A fractional id is cut, not rounded: 7.9 gives 7.
  const auto order = SyncOrderRequestDto::fromJson(json(R"({"offline_id": "o", "id": 7.9})"));
  EXPECT_EQ(order.toDomain().externalId, 7);
  EXPECT_EQ(SyncOrderRequestDto::fromJson(json(R"({"offline_id": "o"})")).toDomain().externalId,
            -1);
  EXPECT_THROW(SyncOrderRequestDto::fromJson(json(R"({"products": [{"qty": 1}]})")),
               http::JsonReadError)
      << "a line needs its product";
  const auto customer =
      SyncedClientsResponseDto::fromJson(json(R"({"offline_id": "c"})")).toDomain();
  EXPECT_EQ(customer.externalId, -1);
  // QString treats null and empty text as equal, so this accepts either.
  EXPECT_EQ(customer.barcodeId, "");
  // The missing number becomes 0 here, unlike the -1 of orders and customers.
  EXPECT_EQ(SessionsResponseDTO::fromJson(json(R"({"offline_id": "s"})")).toDomain(),
            (SyncedSessionsEntity{0, "", "", "s"}));
}

TEST(SyncRecords, RejectionBodies) {
  const auto body = ErrorResponse::convert(json(R"([
      {"products": [{"message": "gone", "meta": {"product_id": "9", "order_offline_id": "A"}},
                    {"message": "no meta"},
                    {"meta": {"product_id": "4", "order_offline_id": "A"}}]},
      {},
      {"products": null}])")
                                               .toArray());
  EXPECT_EQ(body.errors.size(), 3);
  // A is named by two errors and listed once. The list can also hold an empty id, so an entry does
  // not always name an order.
  EXPECT_EQ(body.orderOfflineIds(), QStringList({"A", ""}));
  // This reader is strict about types: a product_id of 9 as a number throws, where "9" as text
  // passes above.
  EXPECT_THROW(
      ErrorResponse::convert(json(R"([{"products": [{"meta": {"product_id": 9}}]}])").toArray()),
      http::JsonReadError);
  // Refusals are read leniently: any group of errors, ids as text or numbers, each record once
  // with each of its messages once.
  EXPECT_EQ(namedRefusals(json(R"([{"clients": [{"message": "Bad phone", "meta": {"client_offline_id": "c1"}},
                                                {"message": "Bad phone", "meta": {"client_offline_id": "c1"}},
                                                {"message": "No name", "meta": {"client_offline_id": "c1"}},
                                                {"meta": {}}, "text"]}, 7])"),
                          QLatin1String("client_offline_id")),
            (QList<RecordRefusal>{{"c1", "Bad phone; No name"}}));
  // The numeric id 12 comes back as text, and a refusal without a message is still reported, with
  // an empty reason.
  EXPECT_EQ(namedRefusals(json(R"([{"products": [{"meta": {"product_id": 9, "order_offline_id": 12}}]}])"),
                          QLatin1String("order_offline_id")),
            (QList<RecordRefusal>{{"12", ""}}));
  // An object in place of the list of groups names no record and does not throw.
  EXPECT_TRUE(namedRefusals(json(R"({"detail": "x"})"), QLatin1String("client_offline_id")).isEmpty());
  // The words of a refusal that names no record.
  const struct {
    const char* body;
    QString text;
  } texts[] = {
      {R"({"detail": "Invalid input."})", "Invalid input."},
      {R"([{"products": [{"message": "Product not found", "meta": {"product_id": "9"}}]}])",
       "Product not found"},
      {R"({"phone": ["Enter a valid phone number."]})", R"({phone: [Enter a valid phone number.]})"},
  };
  // A body with neither a detail nor messages, like the phone one, is written out whole without
  // its quotes.
  for (const auto& t : texts) EXPECT_EQ(refusalText(json(t.body)), t.text) << t.body;
  EXPECT_EQ(refusalText(QJsonValue()), "");
}

}  // namespace
