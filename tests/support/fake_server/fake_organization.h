#pragma once
// The organisation a fake back office serves: its settings, terminals, money accounts, payment
// methods, price types, staff, categories, products and customers, and what terminals uploaded
// to it (orders, customers with their ledgers, shifts). Generated from a fixed seed, so the same
// shape always gives the same organisation; tests change it freely between requests, stamping
// `updatedAt` to have the change show up in a query "from_date".

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace kelvu::test {

struct OrganizationShape {
  int products = 20;
  int categories = 4;
  int customers = 10;
  int priceTypes = 3;
  int cashiers = 2;
  int salesmen = 1;
  quint32 seed = 20240501;
};

struct FakeCategory {
  qint64 id = 0;
  QString name;
  bool status = true;
  QString mainImage;
  QDateTime updatedAt;
};

struct FakePriceType {
  qint64 id = 0;
  QString name;
  bool status = true;
  QDateTime updatedAt;
};

struct FakeProductPrice {
  qint64 id = 0;
  qint64 priceTypeId = 0;
  std::optional<double> price;
};

struct FakeProduct {
  qint64 id = 0;
  QString name;
  QString description;
  qint64 categoryId = 0;  // 0: none
  double price = 0.0;
  double inStock = 0.0;
  int measurement = 0;  // 0 piece, 1 weight, 2 length, 3 area, 4 liquid
  QString barCode;
  QString mainImage;
  bool isPinned = false;
  bool status = true;
  bool isDeleted = false;
  QList<FakeProductPrice> prices;
  QDateTime updatedAt;
};

struct FakeLedgerEntry {
  qint64 id = 0;
  QString offlineId;
  double amount = 0.0;
  QString date;
  std::optional<qint64> staffId;
  std::optional<qint64> accountId;
  QString description;
  int receipts = 1;  // how many uploads carried it
  qint64 terminalId = 0;  // the terminal whose upload first carried it
};

struct FakeCustomer {
  qint64 id = 0;
  std::optional<QString> offlineId;  // set for a customer made on a terminal
  QString firstName;
  QString lastName;
  std::optional<QString> phone;
  std::optional<QString> gender;  // "m", "f" or none
  double openingBalance = 0.0;    // what the back office holds beyond the uploaded ledger
  int status = 1;
  bool isDeleted = false;
  QString date;
  QString barcodeId;
  QString uuid;
  QList<FakeLedgerEntry> history;
  int receipts = 0;  // uploads that carried this customer
  qint64 terminalId = 0;  // the terminal of the last upload that carried it
  QDateTime updatedAt;

  double balance() const;
};

struct FakeStaffMember {
  qint64 id = 0;  // the staff record
  qint64 userId = 0;
  QString username;
  QString firstName;
  QString lastName;
  QString phone;
  bool isAdmin = false;
  bool isSalesman = false;
  qint64 cashierId = 0;  // 0: no cashier
  QString qrcodeId;
  QDateTime updatedAt;
};

struct FakeUploadedRecord {
  qint64 id = 0;
  QJsonObject body;  // as last received
  int receipts = 1;  // how many uploads carried it
  qint64 terminalId = 0;  // the terminal of the upload that last carried it
};

struct FakeOrganization {
  qint64 id = 1;
  QString name = QStringLiteral("Kelvu Test Shop");
  int status = 1;
  bool hasClients = true;
  bool multiBuyer = true;
  bool customizeCartPrice = true;
  int appSyncInterval = 3;
  QString mainLogo;
  QString bottomImage;
  QDateTime settingsUpdatedAt;

  // Other organisations of the account, listed only.
  QList<QPair<qint64, QString>> otherOrganizations;
  struct Terminal {
    qint64 id = 0;
    QString name;
    bool status = true;
    QString fakeId;
  };
  QList<Terminal> terminals;
  struct Account {
    qint64 id = 0;
    QString name;
    qint64 type = 0;
  };
  QList<Account> accounts;
  struct PaymentMethod {
    qint64 id = 0;
    QString name;
    qint64 type = 0;  // 0 cash-like, else card and others
    bool isDefault = false;
  };
  QList<PaymentMethod> paymentMethods;
  QList<FakePriceType> priceTypes;
  QList<FakeCategory> categories;
  QList<FakeProduct> products;
  QList<FakeCustomer> customers;
  QList<FakeStaffMember> staff;

  // Uploaded by terminals, by their device ids.
  QHash<QString, FakeUploadedRecord> orders;
  QHash<QString, FakeUploadedRecord> shifts;

  static FakeOrganization generate(const OrganizationShape& shape = {});
  // The same organisation under other ids, each moved by `offset`: its own, its terminals',
  // money accounts', payment methods', price types', categories', goods' and their prices',
  // customers' and staff's (records, users, cashiers). Another shop of the same kind.
  FakeOrganization renumbered(qint64 offset) const;
  // The time generated records carry, well before any test runs.
  static QDateTime generatedAt();

  const FakeCategory* category(qint64 id) const;
  const FakePriceType* priceType(qint64 id) const;
  FakeProduct* product(qint64 id);
  FakeCustomer* customerByOfflineId(const QString& offlineId);
  FakeCustomer* customerById(qint64 id);
  // What the customer holds here: their ledger, and what their orders took from the balance
  // (method 0) or on debt (method -1) unless the order was refunded.
  double balanceOf(const FakeCustomer& c) const;
  // What an uploaded order took from its customer's account (0 for none).
  double paidOnAccount(const QJsonObject& order) const;
  qint64 nextId(const char* kind);

  QJsonObject organizationJson() const;
  QJsonObject categoryJson(const FakeCategory& c) const;
  QJsonObject priceTypeJson(const FakePriceType& p) const;
  QJsonObject productJson(const FakeProduct& p) const;
  QJsonObject customerJson(const FakeCustomer& c) const;
  QJsonObject staffJson(const FakeStaffMember& s) const;

 private:
  QHash<QString, qint64> m_lastIds;
};

}  // namespace kelvu::test
