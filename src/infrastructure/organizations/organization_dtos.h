#pragma once
// The JSON records of the organisation endpoints, each with its reader (fromJson), writer
// (toJson) and conversion to the entity the rest of the system uses (toDomain). The reading
// rules are those of json_record.h; the conversions give the server's absent values their
// defaults and never fail.

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "domain/clients/client_records.h"
#include "domain/organizations/organization.h"
#include "domain/payment_methods/payment_method.h"
#include "domain/products/remote_catalogue.h"
#include "domain/staff/staff_records.h"
#include "infrastructure/core/http/json_record.h"

namespace kelvu {

using http::jsonField;

struct OrganizationDto : http::JsonRecordMethods<OrganizationDto> {
  static constexpr const char* kJsonName = "An organisation";
  // A whole number, where the terminal, category, price type and product records hold a true or
  // false under the same key, so the two kinds of status cannot be handled alike.
  std::optional<qint64> status;
  std::optional<QString> name;
  std::optional<qint64> id;
  // Pairs each JSON key with the member it belongs to. A new field needs both the member and a
  // line here, or operator== compares it while this list does not know it. The return type is
  // deduced, so the body has to stay in the header.
  static constexpr auto jsonFields() {
    return std::make_tuple(jsonField("status", &OrganizationDto::status),
                           jsonField("name", &OrganizationDto::name),
                           jsonField("id", &OrganizationDto::id));
  }
  // The settings are never in this reply: every organisation carries the defaults.
  Organization toDomain() const;
  // Compares member by member, so a record without a status differs from one whose status is 0.
  bool operator==(const OrganizationDto&) const = default;
};

struct PosTerminalDto : http::JsonRecordMethods<PosTerminalDto> {
  static constexpr const char* kJsonName = "A POS terminal";
  std::optional<bool> status;
  std::optional<QString> name;
  std::optional<qint64> id;
  std::optional<QString> fakeId;
  static constexpr auto jsonFields() {
    return std::make_tuple(
        jsonField("status", &PosTerminalDto::status), jsonField("name", &PosTerminalDto::name),
        jsonField("id", &PosTerminalDto::id), jsonField("fake_id", &PosTerminalDto::fakeId));
  }
  PosTerminal toDomain() const;
  bool operator==(const PosTerminalDto&) const = default;
};

struct AccountInfoDto : http::JsonRecordMethods<AccountInfoDto> {
  static constexpr const char* kJsonName = "The account";
  std::optional<qint64> id;
  std::optional<QString> firstName;
  std::optional<QString> lastName;
  // A text that is not an ISO-8601 date-time fails the read.
  std::optional<QDateTime> dateJoined;
  // The members are camel case and the keys snake case, and nothing derives one from the other:
  // first_name is tied to firstName only by its line here.
  static constexpr auto jsonFields() {
    return std::make_tuple(jsonField("id", &AccountInfoDto::id),
                           jsonField("first_name", &AccountInfoDto::firstName),
                           jsonField("last_name", &AccountInfoDto::lastName),
                           jsonField("date_joined", &AccountInfoDto::dateJoined));
  }
  AccountInfoEntity toDomain() const;
  bool operator==(const AccountInfoDto&) const = default;
};

struct OrgAccountDto : http::JsonRecordMethods<OrgAccountDto> {
  static constexpr const char* kJsonName = "A money account";
  qint64 id = 0;
  QString name;
  qint64 type = 0;
  static constexpr auto jsonFields() {
    return std::make_tuple(jsonField("id", &OrgAccountDto::id),
                           jsonField("name", &OrgAccountDto::name),
                           jsonField("type", &OrgAccountDto::type));
  }
  // The values go in by position. id and type are both qint64, so exchanging them would compile
  // and silently turn an account's type into its id.
  OrgAccount toDomain() const { return {id, name, type}; }
  bool operator==(const OrgAccountDto&) const = default;
};

struct OrganizationPaymentMethodsDto : http::JsonRecordMethods<OrganizationPaymentMethodsDto> {
  static constexpr const char* kJsonName = "A payment method";
  std::optional<qint64> id;
  std::optional<QString> name;
  std::optional<qint64> type;
  // The JSON key is "default", a C++ keyword that cannot name a member, hence the different name.
  std::optional<bool> defaultMethod;
  static constexpr auto jsonFields() {
    return std::make_tuple(jsonField("id", &OrganizationPaymentMethodsDto::id),
                           jsonField("name", &OrganizationPaymentMethodsDto::name),
                           jsonField("type", &OrganizationPaymentMethodsDto::type),
                           jsonField("default", &OrganizationPaymentMethodsDto::defaultMethod));
  }
  RemotePaymentMethodsEntity toDomain() const;
  bool operator==(const OrganizationPaymentMethodsDto&) const = default;
};

struct RemoteOrgPriceTypeDto : http::JsonRecordMethods<RemoteOrgPriceTypeDto> {
  static constexpr const char* kJsonName = "A price type";
  std::optional<qint64> id;
  std::optional<QString> name;
  std::optional<bool> status;
  static constexpr auto jsonFields() {
    return std::make_tuple(jsonField("id", &RemoteOrgPriceTypeDto::id),
                           jsonField("name", &RemoteOrgPriceTypeDto::name),
                           jsonField("status", &RemoteOrgPriceTypeDto::status));
  }
  RemoteOrgPriceTypeEntity toDomain() const;
  bool operator==(const RemoteOrgPriceTypeDto&) const = default;
};

// Serves both the category pages and the category nested in a product, so a change to its keys
// affects both replies.
struct RemoteCategoryDTO : http::JsonRecordMethods<RemoteCategoryDTO> {
  static constexpr const char* kJsonName = "A category";
  std::optional<qint64> id;
  std::optional<QString> name;
  std::optional<bool> status;
  std::optional<QString> mainImage;
  static constexpr auto jsonFields() {
    return std::make_tuple(jsonField("id", &RemoteCategoryDTO::id),
                           jsonField("name", &RemoteCategoryDTO::name),
                           jsonField("status", &RemoteCategoryDTO::status),
                           jsonField("main_image", &RemoteCategoryDTO::mainImage));
  }
  RemoteCategoryEntity toDomain() const;
  bool operator==(const RemoteCategoryDTO&) const = default;
};

// One entry of a product's price list. id is the entry's own, while orgPriceType->id is that of
// the price type, so the two must not be confused when prices are matched to types.
struct RemoteProductPriceTypeDto : http::JsonRecordMethods<RemoteProductPriceTypeDto> {
  static constexpr const char* kJsonName = "A product price";
  std::optional<qint64> id;
  std::optional<RemoteOrgPriceTypeDto> orgPriceType;
  std::optional<double> price;
  static constexpr auto jsonFields() {
    return std::make_tuple(jsonField("id", &RemoteProductPriceTypeDto::id),
                           jsonField("org_price_type", &RemoteProductPriceTypeDto::orgPriceType),
                           jsonField("price", &RemoteProductPriceTypeDto::price));
  }
  RemoteProductPriceTypeEntity toDomain() const;
  // The price is compared as an exact double: one computed as 0.1 + 0.2 would not equal one read
  // as 0.3.
  bool operator==(const RemoteProductPriceTypeDto&) const = default;
};

// Carries a price of its own beside the price list, and both can be present at once; this record
// does not choose between them.
struct RemoteProductDto : http::JsonRecordMethods<RemoteProductDto> {
  static constexpr const char* kJsonName = "A product";
  std::optional<qint64> id;
  std::optional<QString> name;
  std::optional<QString> description;
  // The whole category comes along, not its id alone. An absent category is different from a
  // present one whose fields are all absent, and operator== tells them apart.
  std::optional<RemoteCategoryDTO> category;
  std::optional<double> price;
  std::optional<double> inStock;
  std::optional<qint64> measurement;
  std::optional<QString> barCode;
  std::optional<QString> mainImage;
  std::optional<bool> isPinned;
  std::optional<bool> status;
  std::optional<bool> isDeleted;
  // An absent list and an empty one are two different values here: the first has no list to walk,
  // so it has to be tested before use.
  std::optional<QList<RemoteProductPriceTypeDto>> priceTypes;
  // The compiler checks the member pointers but not the key texts, so a misspelt key such as
  // "bar_codes" would still build and just no longer match the server's "bar_code".
  static constexpr auto jsonFields() {
    return std::make_tuple(jsonField("id", &RemoteProductDto::id),
                           jsonField("name", &RemoteProductDto::name),
                           jsonField("description", &RemoteProductDto::description),
                           jsonField("category", &RemoteProductDto::category),
                           jsonField("price", &RemoteProductDto::price),
                           jsonField("in_stock", &RemoteProductDto::inStock),
                           jsonField("measurement", &RemoteProductDto::measurement),
                           jsonField("bar_code", &RemoteProductDto::barCode),
                           jsonField("main_image", &RemoteProductDto::mainImage),
                           jsonField("is_pinned", &RemoteProductDto::isPinned),
                           jsonField("status", &RemoteProductDto::status),
                           jsonField("is_deleted", &RemoteProductDto::isDeleted),
                           jsonField("price_types", &RemoteProductDto::priceTypes));
  }
  RemoteProductEntity toDomain() const;
  bool operator==(const RemoteProductDto&) const = default;
};

struct RemoteClientDto : http::JsonRecordMethods<RemoteClientDto> {
  static constexpr const char* kJsonName = "A customer";
  std::optional<qint64> id;
  std::optional<QString> firstName;
  std::optional<QString> lastName;
  std::optional<QString> phone;
  std::optional<QString> gender;
  std::optional<double> balance;
  // Three identifiers travel side by side: the numeric id and the texts offline_id and uuid. Any
  // of them can be absent, so none may be dereferenced untested.
  std::optional<QString> offlineId;
  std::optional<qint64> status;
  // Kept as text: a date the conversion cannot read becomes the time of the conversion.
  std::optional<QString> date;
  std::optional<bool> isDeleted;
  std::optional<QString> barcodeId;
  std::optional<QString> avatar;
  std::optional<QString> uuid;
  static constexpr auto jsonFields() {
    return std::make_tuple(
        jsonField("id", &RemoteClientDto::id), jsonField("first_name", &RemoteClientDto::firstName),
        jsonField("last_name", &RemoteClientDto::lastName),
        jsonField("phone", &RemoteClientDto::phone), jsonField("gender", &RemoteClientDto::gender),
        jsonField("balance", &RemoteClientDto::balance),
        jsonField("offline_id", &RemoteClientDto::offlineId),
        jsonField("status", &RemoteClientDto::status), jsonField("date", &RemoteClientDto::date),
        jsonField("is_deleted", &RemoteClientDto::isDeleted),
        jsonField("barcode_id", &RemoteClientDto::barcodeId),
        jsonField("avatar", &RemoteClientDto::avatar), jsonField("uuid", &RemoteClientDto::uuid));
  }
  RemoteClientEntity toDomain() const;
  bool operator==(const RemoteClientDto&) const = default;
};

struct UserDto : http::JsonRecordMethods<UserDto> {
  static constexpr const char* kJsonName = "A user";
  std::optional<qint64> id;
  std::optional<QString> username;
  std::optional<QString> firstName;
  std::optional<QString> lastName;
  std::optional<QString> phone;
  std::optional<QString> avatarUrl;
  static constexpr auto jsonFields() {
    return std::make_tuple(
        jsonField("id", &UserDto::id), jsonField("username", &UserDto::username),
        jsonField("first_name", &UserDto::firstName), jsonField("last_name", &UserDto::lastName),
        jsonField("phone", &UserDto::phone), jsonField("avatar_url", &UserDto::avatarUrl));
  }
  UserEntity toDomain() const;
  bool operator==(const UserDto&) const = default;
};

struct StaffInfoDto : http::JsonRecordMethods<StaffInfoDto> {
  static constexpr const char* kJsonName = "A cashier record";
  std::optional<qint64> id;
  // Kept as the server's text and handed on unparsed, unlike the account's joining date, so a text
  // that is no date does not fail here.
  std::optional<QString> date;
  static constexpr auto jsonFields() {
    return std::make_tuple(jsonField("id", &StaffInfoDto::id),
                           jsonField("date", &StaffInfoDto::date));
  }
  // Absent values become 0 and a null text, so a record with neither field converts to the same
  // values as one holding id 0 and an empty date, though operator== tells those two records apart.
  StaffInfoEntity toDomain() const { return {id.value_or(0), date.value_or(QString())}; }
  bool operator==(const StaffInfoDto&) const = default;
};

struct StaffDto : http::JsonRecordMethods<StaffDto> {
  static constexpr const char* kJsonName = "A staff member";
  std::optional<qint64> id;
  std::optional<UserDto> user;
  std::optional<bool> isAdmin;
  std::optional<bool> isSalesman;
  std::optional<StaffInfoDto> asCashier;
  std::optional<QString> qrcodeId;
  static constexpr auto jsonFields() {
    return std::make_tuple(
        jsonField("id", &StaffDto::id), jsonField("user", &StaffDto::user),
        jsonField("is_admin", &StaffDto::isAdmin), jsonField("is_salesman", &StaffDto::isSalesman),
        jsonField("as_cashier", &StaffDto::asCashier), jsonField("qrcode_id", &StaffDto::qrcodeId));
  }
  // The member's own id is its cashier id (0 for no cashier); the staff record keeps "id".
  StaffMemberEntity toDomain() const;
  bool operator==(const StaffDto&) const = default;
};

// Used as a member of AboutSyncDataDto, under org_settings; the organisation record has no field
// for it.
struct OrgSettingsDto : http::JsonRecordMethods<OrgSettingsDto> {
  static constexpr const char* kJsonName = "The organisation's settings";
  std::optional<bool> hasClients;
  std::optional<bool> multiBuyer;
  std::optional<bool> customizeCartPrice;
  std::optional<qint64> appSyncInterval;
  static constexpr auto jsonFields() {
    return std::make_tuple(jsonField("has_clients", &OrgSettingsDto::hasClients),
                           jsonField("multi_buyer", &OrgSettingsDto::multiBuyer),
                           jsonField("customize_cart_price", &OrgSettingsDto::customizeCartPrice),
                           jsonField("app_sync_interval", &OrgSettingsDto::appSyncInterval));
  }
  OrgSettings toDomain() const;
  bool operator==(const OrgSettingsDto&) const = default;
};

struct OrderChequeConfigDto : http::JsonRecordMethods<OrderChequeConfigDto> {
  static constexpr const char* kJsonName = "The receipt images";
  std::optional<QString> mainLogo;
  std::optional<QString> bottomImage;
  static constexpr auto jsonFields() {
    return std::make_tuple(jsonField("main_logo", &OrderChequeConfigDto::mainLogo),
                           jsonField("bottom_image", &OrderChequeConfigDto::bottomImage));
  }
  // Both values are texts placed by position, logo first, so swapping them would compile and
  // exchange the images. An absent image becomes a null QString, for which isEmpty() is true.
  OrderChequeConfigEntity toDomain() const {
    return {mainLogo.value_or(QString()), bottomImage.value_or(QString())};
  }
  bool operator==(const OrderChequeConfigDto&) const = default;
};

// The reply to checkSyncUpdates(). The first five keys are named like lists but hold one whole
// number each, while the last two hold nested records.
struct AboutSyncDataDto : http::JsonRecordMethods<AboutSyncDataDto> {
  static constexpr const char* kJsonName = "The update check";
  std::optional<qint64> products;
  std::optional<qint64> categories;
  std::optional<qint64> clients;
  std::optional<qint64> cashiers;
  std::optional<qint64> priceTypes;
  // An absent block is distinct from a present one with some settings left out: in the second case
  // the settings that did arrive can still be read.
  std::optional<OrgSettingsDto> orgSettings;
  std::optional<OrderChequeConfigDto> orderChequeConfigs;
  static constexpr auto jsonFields() {
    return std::make_tuple(
        jsonField("products", &AboutSyncDataDto::products),
        jsonField("categories", &AboutSyncDataDto::categories),
        jsonField("clients", &AboutSyncDataDto::clients),
        jsonField("cashiers", &AboutSyncDataDto::cashiers),
        jsonField("price_types", &AboutSyncDataDto::priceTypes),
        jsonField("org_settings", &AboutSyncDataDto::orgSettings),
        jsonField("order_cheque_configs", &AboutSyncDataDto::orderChequeConfigs));
  }
  AboutSyncDataEntity toDomain() const;
  bool operator==(const AboutSyncDataDto&) const = default;
};

// The page envelopes of the paged lists: "count", "next", "previous" and "results".
struct RemoteProductsDto : http::JsonRecordMethods<RemoteProductsDto> {
  static constexpr const char* kJsonName = "A product page";
  // A number of its own, which nothing here ties to the length of results: a page can say 120 and
  // hold 50 records.
  std::optional<qint64> count;
  // next and previous are texts and may be absent; the fetch methods ask for a page by limit and
  // offset and do not use them.
  std::optional<QString> next;
  std::optional<QString> previous;
  std::optional<QList<RemoteProductDto>> results;
  static constexpr auto jsonFields() {
    return std::make_tuple(jsonField("count", &RemoteProductsDto::count),
                           jsonField("next", &RemoteProductsDto::next),
                           jsonField("previous", &RemoteProductsDto::previous),
                           jsonField("results", &RemoteProductsDto::results));
  }
  RemoteProductsEntity toDomain() const;
  bool operator==(const RemoteProductsDto&) const = default;
};

// Has the same keys as the product page, but the records under "results" are categories. The page
// types share no common envelope, so a change to it has to be made in each of them.
struct RemoteCategoriesDto : http::JsonRecordMethods<RemoteCategoriesDto> {
  static constexpr const char* kJsonName = "A category page";
  std::optional<qint64> count;
  std::optional<QString> next;
  std::optional<QString> previous;
  std::optional<QList<RemoteCategoryDTO>> results;
  static constexpr auto jsonFields() {
    return std::make_tuple(jsonField("count", &RemoteCategoriesDto::count),
                           jsonField("next", &RemoteCategoriesDto::next),
                           jsonField("previous", &RemoteCategoriesDto::previous),
                           jsonField("results", &RemoteCategoriesDto::results));
  }
  RemoteCategoriesEntity toDomain() const;
  bool operator==(const RemoteCategoriesDto&) const = default;
};

// fetchAllClients() returns this record, while fetchAllClientsRaw() returns the bytes of the same
// page unread.
struct RemoteClientsDto : http::JsonRecordMethods<RemoteClientsDto> {
  static constexpr const char* kJsonName = "A customer page";
  std::optional<qint64> count;
  std::optional<QString> next;
  std::optional<QString> previous;
  std::optional<QList<RemoteClientDto>> results;
  static constexpr auto jsonFields() {
    return std::make_tuple(jsonField("count", &RemoteClientsDto::count),
                           jsonField("next", &RemoteClientsDto::next),
                           jsonField("previous", &RemoteClientsDto::previous),
                           jsonField("results", &RemoteClientsDto::results));
  }
  RemoteClientsEntity toDomain() const;
  bool operator==(const RemoteClientsDto&) const = default;
};

// The staff page needs its count and its results.
struct RemoteStaffResponseDto : http::JsonRecordMethods<RemoteStaffResponseDto> {
  static constexpr const char* kJsonName = "A staff page";
  // Not optional, unlike in the other pages, so it can be used without a test; the 0 serves
  // records built in code.
  qint64 count = 0;
  std::optional<QString> next;
  std::optional<QString> previous;
  QList<StaffDto> results;
  static constexpr auto jsonFields() {
    return std::make_tuple(jsonField("count", &RemoteStaffResponseDto::count),
                           jsonField("next", &RemoteStaffResponseDto::next),
                           jsonField("previous", &RemoteStaffResponseDto::previous),
                           jsonField("results", &RemoteStaffResponseDto::results));
  }
  RemoteStaffEntity toDomain() const;
  bool operator==(const RemoteStaffResponseDto&) const = default;
};

}  // namespace kelvu
