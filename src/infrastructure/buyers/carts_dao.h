#pragma once
// The open carts ("buyers") and their lines.

#include <qcoro/qcorotask.h>

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "domain/buyers/cart_records.h"
#include "domain/buyers/i_buyers_local_repository.h"
#include "infrastructure/datasources/app_database.h"

namespace kelvu {

class CartsDao {
 public:
  using OnError = std::function<void(const LocalFailureException&)>;

  explicit CartsDao(std::shared_ptr<AppDatabase> db);

  // Ascending id.
  QCoro::Task<QList<Cart>> getAllCarts();
  // Every cart; when there is none, one named `name` is inserted first. One step on the
  // database, so callers that ask at the same moment create one cart between them.
  QCoro::Task<QList<Cart>> getAllCartsOrInsert(QString name);
  db::Subscription watchAllCarts(QObject* receiver, std::function<void(const QList<Cart>&)> onData,
                                 OnError onError = {});
  QCoro::Task<qint64> insertCart(CartsCompanion cart);
  // The cart's lines go with it. Gives the number of carts deleted.
  QCoro::Task<int> deleteCart(qint64 cartId);
  QCoro::Task<> clearCart(qint64 cartId);
  QCoro::Task<std::optional<CartItem>> getCartItem(qint64 productId, qint64 cartId);
  // Adds the line, or adds the quantity to the cart's line of that product, in one
  // statement. False when the cart or the product no longer exists: nothing is written.
  QCoro::Task<bool> insertOrUpdateCartItem(CartItemsCompanion item);
  // Adds the quantity only while the product's stock is above the cart's quantity of it; the
  // stock and the line are read and written in one step.
  QCoro::Task<StockAddOutcome> addScannedCartItem(qint64 cartId, qint64 productId, double quantity);
  // The same, adding at most what is left of the stock.
  QCoro::Task<StockAddOutcome> addTappedCartItem(qint64 cartId, qint64 productId, double quantity);
  QCoro::Task<bool> updateCartItem(CartItem item);
  // Moves the quantity of the cart's line of the product by `delta` in one statement, capped at
  // the product's stock; a result below zero writes nothing. False when nothing was written.
  QCoro::Task<bool> stepCartItemQuantity(qint64 cartId, qint64 productId, double delta);
  QCoro::Task<> deleteCartItem(qint64 itemId);
  QCoro::Task<> updateCartClient(qint64 cartId, std::optional<QString> clientId);
  QCoro::Task<> updateCartSalesman(qint64 cartId, std::optional<qint64> staffId);

  // Newest line first, each product priced under the price type (none: its own price).
  db::Subscription watchCartItemsWithProduct(
      qint64 cartId, std::optional<qint64> priceTypeId, QObject* receiver,
      std::function<void(const QList<CartItemWithProduct>&)> onData, OnError onError = {});
  // Null when there is no such cart.
  db::Subscription watchCartWithClientById(
      qint64 cartId, QObject* receiver,
      std::function<void(const std::optional<CartWithClient>&)> onData, OnError onError = {});

 private:
  QCoro::Task<StockAddOutcome> addWithinStock(qint64 cartId, qint64 productId, double quantity,
                                              bool atMostWhatIsLeft);
  std::shared_ptr<AppDatabase> m_db;
};

}  // namespace kelvu
