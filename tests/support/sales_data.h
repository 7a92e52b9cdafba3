#pragma once
// A real encrypted database in a temporary folder with the full schema, and short ways to
// put staff, customers, products, carts and ledger entries into it.

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "infrastructure/datasources/app_database.h"

namespace kelvu::test {

class SalesData {
 public:
  // `documentsDir` empty: a fresh temporary folder.
  explicit SalesData(const QString& documentsDir = {});

  std::shared_ptr<AppDatabase> db;

  // A user and a staff member with the same id.
  void addStaff(qint64 id, const QString& firstName = QStringLiteral("Ann"),
                std::optional<qint64> cashierExternalId = 900);
  void addProduct(qint64 id, double price, double inStock,
                  const QString& name = QStringLiteral("Product"));
  // A customer row; gives its id.
  QString addClient(const QString& firstName = QStringLiteral("Bob"));
  void addLedgerEntry(const QString& clientId, double amount);
  qint64 addCart(const QString& name = QStringLiteral("Cart"));
  void addCartItem(qint64 cartId, qint64 productId, double quantity);

  double stock(qint64 productId);
  // The customer's balance: the sum of its ledger.
  double balance(const QString& clientId);
  // The quantity of the product's line in the cart, none when there is no line.
  std::optional<double> cartQuantity(qint64 cartId, qint64 productId);
  qint64 count(const QString& table);

 private:
  std::unique_ptr<QTemporaryDir> m_dir;
};

}  // namespace kelvu::test
