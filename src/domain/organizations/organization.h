#pragma once
// The server's view of the signed-in account's world: organisations with their settings, POS
// terminals, money accounts, the account holder and the answer of the update check. Values
// the server leaves out take the defaults given here.

#include <QDateTime>
#include <QString>

#include "core/value_text.h"
#include "infrastructure/datasources/tables/tables.h"

namespace kelvu {

enum class OrganizationStatus { inactive, active, onModerate };

inline QString valueText(OrganizationStatus s) {
  switch (s) {
    case OrganizationStatus::active:
      return QStringLiteral("OrganizationStatus.active");
    case OrganizationStatus::onModerate:
      return QStringLiteral("OrganizationStatus.onModerate");
    case OrganizationStatus::inactive:
      break;
  }
  return QStringLiteral("OrganizationStatus.inactive");
}

// The server's code: -1 on moderation, 1 active, anything else inactive.
inline OrganizationStatus organizationStatusFromServer(qint64 code) {
  if (code == -1) return OrganizationStatus::onModerate;
  return code == 1 ? OrganizationStatus::active : OrganizationStatus::inactive;
}
// The organizations table's code: 0 inactive, 1 active, anything else on moderation.
inline OrganizationStatus organizationStatusFromStored(qint64 code) {
  if (code == 0) return OrganizationStatus::inactive;
  return code == 1 ? OrganizationStatus::active : OrganizationStatus::onModerate;
}
inline qint64 organizationStatusCode(OrganizationStatus s) {
  switch (s) {
    case OrganizationStatus::active:
      return 1;
    case OrganizationStatus::onModerate:
      return -1;
    case OrganizationStatus::inactive:
      break;
  }
  return 0;
}

struct OrgSettings {
  bool hasClients = false;
  bool multiBuyer = false;
  bool customizeCartPrice = false;
  qint64 appSyncInterval = 3;  // minutes

  bool operator==(const OrgSettings&) const = default;
  KELVU_VALUE_TEXT("OrgSettings", hasClients, multiBuyer, customizeCartPrice, appSyncInterval)
};

struct Organization {
  qint64 id = 0;
  QString name;
  OrganizationStatus status = OrganizationStatus::inactive;
  OrgSettings orgSettings;

  // A stored row: the status from its stored code, the settings from its columns.
  static Organization fromRow(const LOrganization& row) {
    return {
        row.id, row.name, organizationStatusFromStored(row.status),
        OrgSettings{row.hasClients, row.multiBuyer, row.customizeCartPrice, row.appSyncInterval}};
  }

  bool operator==(const Organization&) const = default;
  KELVU_VALUE_TEXT("Organization", id, name, status, orgSettings)
};

struct PosTerminal {
  qint64 id = 0;
  QString name;
  bool status = false;
  QString fakeId;

  // A stored terminal is one the sign-in check can use.
  static PosTerminal fromRow(const Terminal& row) { return {row.id, row.name, true, {}}; }

  bool operator==(const PosTerminal&) const = default;
  KELVU_VALUE_TEXT("PosTerminal", id, name, status, fakeId)
};

// The images printed at the top and the bottom of receipts.
struct OrderChequeConfigEntity {
  QString topImage;
  QString bottomImage;

  bool operator==(const OrderChequeConfigEntity&) const = default;
  KELVU_VALUE_TEXT("OrderChequeConfigEntity", topImage, bottomImage)
};

// The answer of the update check: what changed since a time, and the current settings.
struct AboutSyncDataEntity {
  qint64 products = 0;
  qint64 categories = 0;
  qint64 clients = 0;
  qint64 cashiers = 0;
  qint64 priceTypes = 0;
  OrgSettings orgSettings;
  OrderChequeConfigEntity orderChequeConfig;

  bool operator==(const AboutSyncDataEntity&) const = default;
  KELVU_VALUE_TEXT("AboutSyncDataEntity", products, categories, clients, cashiers, priceTypes,
                   orgSettings, orderChequeConfig)
};

struct AccountInfoEntity {
  qint64 id = 0;
  QString firstName;
  QString lastName;
  QDateTime dateJoined;

  bool operator==(const AccountInfoEntity&) const = default;
  KELVU_VALUE_TEXT("AccountInfoEntity", id, firstName, lastName, dateJoined)
};

// One money account of the organisation.
struct OrgAccount {
  qint64 id = 0;
  QString name;
  qint64 type = 0;

  bool operator==(const OrgAccount&) const = default;
  KELVU_VALUE_TEXT("OrgAccount", id, name, type)
};

inline size_t qHash(const OrgSettings& v, size_t seed = 0) {
  return qHashMulti(seed, QStringLiteral("OrgSettings"), v.hasClients, v.multiBuyer,
                    v.customizeCartPrice, v.appSyncInterval);
}
inline size_t qHash(const Organization& v, size_t seed = 0) {
  return qHashMulti(seed, QStringLiteral("Organization"), v.id, v.name, int(v.status),
                    qHash(v.orgSettings));
}
inline size_t qHash(const PosTerminal& v, size_t seed = 0) {
  return qHashMulti(seed, QStringLiteral("PosTerminal"), v.id, v.name, v.status, v.fakeId);
}
inline size_t qHash(const OrderChequeConfigEntity& v, size_t seed = 0) {
  return qHashMulti(seed, QStringLiteral("OrderChequeConfigEntity"), v.topImage, v.bottomImage);
}
inline size_t qHash(const AboutSyncDataEntity& v, size_t seed = 0) {
  return qHashMulti(seed, QStringLiteral("AboutSyncDataEntity"), v.products, v.categories,
                    v.clients, v.cashiers, v.priceTypes, qHash(v.orgSettings),
                    qHash(v.orderChequeConfig));
}
inline size_t qHash(const AccountInfoEntity& v, size_t seed = 0) {
  return qHashMulti(seed, QStringLiteral("AccountInfoEntity"), v.id, v.firstName, v.lastName,
                    v.dateJoined);
}
inline size_t qHash(const OrgAccount& v, size_t seed = 0) {
  return qHashMulti(seed, QStringLiteral("OrgAccount"), v.id, v.name, v.type);
}

}  // namespace kelvu
