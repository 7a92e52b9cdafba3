// The JSON records of the organisation endpoints: the reading rules (numbers truncated to
// integers, a wrong type or a missing required key fails the whole reply) and the defaults the
// conversions give the server's absent values.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "core/utils/iso_date_time.h"
#include "infrastructure/organizations/organization_dtos.h"
#include "support/qt_gtest_printers.h"

using namespace kelvu;

namespace {

QJsonObject object(const char* text) { return QJsonDocument::fromJson(text).object(); }

// The difference counts in whole seconds and in either direction: 59 passes, 60 does not. The
// margin covers the time between the conversion and this check.
bool closeToNow(const QDateTime& t) {
  return std::abs(t.secsTo(QDateTime::currentDateTime())) < 60;
}

TEST(OrganizationRecords, OrganisationStatusCodesAndDefaultSettings) {
  struct Case {
    const char* body;
    OrganizationStatus status;
  } cases[] = {{R"({"status": 0})", OrganizationStatus::inactive},
               {R"({"status": 2})", OrganizationStatus::inactive},
               {R"({})", OrganizationStatus::inactive},
               {R"({"status": -1})", OrganizationStatus::onModerate},
               {R"({"status": 1, "name": "Shop", "id": 4})", OrganizationStatus::active}};
  // Of the codes tried, only 1 reads as active and only -1 as onModerate; 0, 2 and an absent
  // status all become inactive.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const auto org = OrganizationDto::fromJson(object(c.body)).toDomain();
    EXPECT_EQ(org.status, c.status);
    EXPECT_EQ(org.orgSettings, OrgSettings{});
  }
}

TEST(OrganizationRecords, NumbersAreTruncatedToIntegersAndWrongTypesFailTheRead) {
  // Truncation goes toward zero: 12.9 becomes 12 and -1.5 becomes -1, where rounding down would
  // give -2. A price written without a fraction is still accepted as a floating-point number.
  const auto product =
      RemoteProductDto::fromJson(object(R"({"id": 12.9, "price": 12, "measurement": -1.5})"))
          .toDomain();
  EXPECT_EQ(product.id, 12);
  EXPECT_EQ(product.price, 12.0);
  EXPECT_EQ(product.measurement, -1);

  // Each body is wrong in one place only, so a throw can be pinned to that rule. The first of the
  // two large ids is 2^63, one more than a signed 64-bit integer holds, and -1e19 lies below the
  // smallest one, about -9.22e18; both must be refused instead of wrapping round.
  const char* broken[] = {
      R"({"id": "12"})",                     // a text for an integer
      R"({"is_pinned": 1})",                 // a number for a flag
      R"({"category": 5})",                  // a number in place of an object
      R"({"price_types": [{"id": 1}, 7]})",  // an element that is not an object
      R"({"price_types": {"id": 1}})",       // an object in place of a list
      R"({"name": ["Tea"]})",                // a list for a text
      R"({"id": 9223372036854775808})",      // past the largest whole number
      R"({"id": -1e19})",
  };
  for (const char* body : broken) {
    SCOPED_TRACE(body);
    EXPECT_THROW(RemoteProductDto::fromJson(object(body)), http::JsonReadError);
  }
  // The array is passed as a value directly because object() would turn it into an empty object,
  // which reads without failure.
  EXPECT_THROW(RemoteProductDto::fromJson(QJsonValue(QJsonArray{})), http::JsonReadError);
}

TEST(OrganizationRecords, AbsentValuesTakeTheirDefaults) {
  // The null for is_deleted must not count as a wrong type: it reads like an absent key, whereas
  // the number 1 for a flag fails.
  const auto product =
      RemoteProductDto::fromJson(object(R"({"id": 3, "is_deleted": null})")).toDomain();
  EXPECT_FALSE(product.status) << "a product sent without status is inactive";
  EXPECT_EQ(product.category, std::nullopt);
  EXPECT_TRUE(product.priceTypes.isEmpty());

  const auto price = RemoteProductPriceTypeDto::fromJson(object(R"({"id": 9})")).toDomain();
  // An absent nested price type becomes an entity with id 0 and an empty name, while the absent
  // price stays nullopt, so callers can tell "no price" from a price of 0.
  EXPECT_EQ(price.orgPriceType, (RemoteOrgPriceTypeEntity{0, "", false}));
  EXPECT_EQ(price.price, std::nullopt);

  const auto customer =
      RemoteClientDto::fromJson(object(R"({"id": 5, "date": "yesterday"})")).toDomain();
  // An absent customer status becomes 1, unlike a product's, which becomes false.
  EXPECT_EQ(customer.status, 1);
  EXPECT_EQ(customer.offlineId, std::nullopt);
  EXPECT_EQ(customer.phone, std::nullopt);
  EXPECT_TRUE(closeToNow(customer.date)) << "an unreadable date is the time of the conversion";
  const auto dated =
      RemoteClientDto::fromJson(object(R"({"date": "2024-03-05T14:07:09"})")).toDomain();
  EXPECT_EQ(dated.date, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::LocalTime));

  // With org_settings absent altogether the sync interval is still 3, the same value as when the
  // object is there without that key.
  const auto check = AboutSyncDataDto::fromJson(object(R"({"products": 4.7})")).toDomain();
  EXPECT_EQ(check.products, 4);
  EXPECT_EQ(check.orgSettings.appSyncInterval, 3);
  EXPECT_EQ(check.orderChequeConfig, (OrderChequeConfigEntity{"", ""}));
  // One key given leaves the others at their own defaults: two flags false and the interval 3.
  const auto interval =
      AboutSyncDataDto::fromJson(object(R"({"org_settings": {"has_clients": true}})")).toDomain();
  EXPECT_EQ(interval.orgSettings, (OrgSettings{true, false, false, 3}));
}

TEST(OrganizationRecords, AccountDateMustBeADateTime) {
  // Here the text is checked while reading, so a bad date fails the whole account; only an absent
  // one becomes the current time.
  EXPECT_THROW(AccountInfoDto::fromJson(object(R"({"date_joined": "soon"})")), http::JsonReadError);
  EXPECT_TRUE(closeToNow(AccountInfoDto::fromJson(object(R"({"id": 1})")).toDomain().dateJoined));
  EXPECT_EQ(AccountInfoDto::fromJson(object(R"({"date_joined": "2024-03-01T09:00:00Z"})"))
                .toDomain()
                .dateJoined,
            QDateTime(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC));
}

TEST(OrganizationRecords, MoneyAccountsNeedEveryKey) {
  EXPECT_EQ(OrgAccountDto::fromJson(object(R"({"id": 2, "name": "Bank", "type": 1})")).toDomain(),
            (OrgAccount{2, "Bank", 1}));
  // A missing type and a null name fail alike: for these records null does not stand in for a
  // required value.
  EXPECT_THROW(OrgAccountDto::fromJson(object(R"({"id": 2, "name": "Bank"})")),
               http::JsonReadError);
  EXPECT_THROW(OrgAccountDto::fromJson(object(R"({"id": 2, "name": null, "type": 1})")),
               http::JsonReadError);
}

TEST(OrganizationRecords, StaffMembersCarryTheirCashierIdAndTheirStaffId) {
  // The outer id is the cashier's and staff.id the member's own. A seller without as_cashier
  // therefore has outer id 0, which must not be taken for the staff id 8.
  const auto seller = StaffDto::fromJson(object(R"({"id": 8, "is_salesman": true})")).toDomain();
  EXPECT_EQ(seller.id, 0);
  EXPECT_EQ(seller.staff.id, 8);
  EXPECT_EQ(seller.staff.asCashier, std::nullopt);
  // An absent user becomes one whose optional texts hold empty strings, not nullopt; a user that
  // is present but lacks an avatar gives nullopt, as the cashier below shows.
  EXPECT_EQ(seller.staff.user, (UserEntity{0, "", "", "", QString(""), QString("")}));

  // The cashier's date is carried as plain text, so "x" is accepted and comes out unchanged.
  const auto cashier = StaffDto::fromJson(object(R"({"id": 8, "as_cashier": {"id": 17, "date": "x"},
      "user": {"id": 3, "username": "anna"}, "qrcode_id": "q"})"))
                           .toDomain();
  EXPECT_EQ(cashier.id, 17);
  EXPECT_EQ(cashier.staff.id, 8);
  EXPECT_EQ(cashier.staff.asCashier, (StaffInfoEntity{17, "x"}));
  EXPECT_EQ(cashier.staff.user.username, "anna");
  EXPECT_EQ(cashier.staff.user.avatarUrl, std::nullopt);
}

TEST(OrganizationRecords, PageEnvelopes) {
  // The staff envelope needs both count and results; each of these two bodies leaves out one of
  // them.
  EXPECT_THROW(RemoteStaffResponseDto::fromJson(object(R"({"results": []})")), http::JsonReadError);
  EXPECT_THROW(RemoteStaffResponseDto::fromJson(object(R"({"count": 0})")), http::JsonReadError);
  const auto staff = RemoteStaffResponseDto::fromJson(
                         object(R"({"count": 1, "next": null, "results": [{"id": 2}]})"))
                         .toDomain();
  EXPECT_EQ(staff.count, 1);
  EXPECT_EQ(staff.next, std::nullopt);
  EXPECT_EQ(staff.results().size(), 1);

  // The product envelope requires no key, and its absent links become empty strings. Staff and
  // customer envelopes give nullopt for an absent next, so the test for "no further page" differs
  // between them.
  const auto products = RemoteProductsDto::fromJson(object(R"({"next": null})")).toDomain();
  EXPECT_EQ(products, (RemoteProductsEntity{0, "", "", {}}));
  // An empty object in results still counts as one category, and the count of 3 is kept as sent,
  // not corrected to the single item.
  const auto categories =
      RemoteCategoriesDto::fromJson(object(R"({"count": 3, "previous": "p", "results": [{}]})"))
          .toDomain();
  EXPECT_EQ(categories.count, 3);
  EXPECT_EQ(categories.next, "");
  EXPECT_EQ(categories.previous, "p");
  EXPECT_EQ(categories.results.size(), 1);
  const auto customers = RemoteClientsDto::fromJson(object(R"({"next": null})")).toDomain();
  EXPECT_EQ(customers.count, 0);
  EXPECT_EQ(customers.next, std::nullopt);
  EXPECT_TRUE(customers.results.isEmpty());
}

TEST(OrganizationRecords, WritersNameEveryKeyAbsentOnesAsNull) {
  OrganizationPaymentMethodsDto method;
  method.id = 3;
  method.defaultMethod = true;
  // The unset name and type must appear as null and not be left out; reading the result back gives
  // an equal record, so the null is taken as absent again.
  EXPECT_EQ(method.toJson(), object(R"({"id": 3, "name": null, "type": null, "default": true})"));
  EXPECT_EQ(OrganizationPaymentMethodsDto::fromJson(method.toJson()), method);
}

TEST(IsoDateTimes, FormsTheServerSends) {
  const QDateTime local(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::LocalTime);
  struct Case {
    const char* text;
    std::optional<QDateTime> expected;
  } cases[] = {
      {"2024-03-05T14:07:09", local},
      {"20240305 140709", local},
      {"2024-03-05 14:07:09.123456",
       QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 123), Qt::LocalTime)},
      {"2024-03-05", QDateTime(QDate(2024, 3, 5), QTime(0, 0), Qt::LocalTime)},
      {"2024-03-05T14Z", QDateTime(QDate(2024, 3, 5), QTime(14, 0), Qt::UTC)},
      {"2024-03-05T14:07:09+05:00", QDateTime(QDate(2024, 3, 5), QTime(9, 7, 9), Qt::UTC)},
      {"2024-03-05T14:07:09-0130", QDateTime(QDate(2024, 3, 5), QTime(15, 37, 9), Qt::UTC)},
      {"2024-02-30", std::nullopt},
      {"2024-03-05T25:00", std::nullopt},
      {"05.03.2024", std::nullopt},
      {"", std::nullopt},
  };
  // Texts without an offset are local time, and those with one are moved to UTC: 14:07:09+05:00 is
  // 09:07:09, and 14:07:09-0130 is 15:37:09. Six fraction digits are cut to milliseconds, .123456
  // to 123. Impossible values such as 30 February or hour 25 give nullopt and do not roll over
  // into the next month or day.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseIsoDateTime(c.text), c.expected);
  }
  // The local form has milliseconds even when they are zero and carries no offset; the server form
  // uses a space and stops at seconds.
  EXPECT_EQ(formatIsoLocal(local), "2024-03-05T14:07:09.000");
  EXPECT_EQ(formatServerDateTime(QDateTime(QDate(2025, 3, 7), QTime(9, 5), Qt::LocalTime)),
            "2025-03-07 09:05:00");
}

}  // namespace
