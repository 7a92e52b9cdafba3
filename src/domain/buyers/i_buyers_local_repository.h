#pragma once
// The one way the sales logic lists, adds and removes buyers (open carts) and reads and
// changes their lines, customer and salesman.

#include <qcoro/qcorotask.h>

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "domain/buyers/cart_records.h"
#include "infrastructure/datasources/database.h"

namespace kelvu {

// What became of a scanned or tapped product.
enum class StockAddOutcome {
  Added,
  // The cart already holds the whole stock: nothing is written.
  NoneLeft,
  // The cart or the product no longer exists: nothing is written.
  Missing,
};

class IBuyersLocalRepository {
 public:
  using OnError = std::function<void(const LocalFailureException&)>;

  virtual ~IBuyersLocalRepository() = default;

  // Every cart in ascending id. When there is none and `notAddBuyer` is false, one cart named
  // "Buyer 1" is created first (once, however many callers ask at the same moment).
  virtual QCoro::Task<QList<Cart>> getBuyers(bool notAddBuyer = false) = 0;
  virtual QCoro::Task<> addNewBuyer(QString name) = 0;
  virtual QCoro::Task<> removeBuyer(qint64 cartId) = 0;
  virtual db::Subscription watchBuyers(QObject* receiver,
                                       std::function<void(const QList<Cart>&)> onData,
                                       OnError onError = {}) = 0;
  // Newest line first.
  virtual db::Subscription watchBuyerCartItems(
      qint64 cartId, std::optional<qint64> priceTypeId, QObject* receiver,
      std::function<void(const QList<CartItemWithProduct>&)> onData, OnError onError = {}) = 0;
  // Null once the cart is gone.
  virtual db::Subscription watchCartWithClient(
      qint64 cartId, QObject* receiver,
      std::function<void(const std::optional<CartWithClient>&)> onData, OnError onError = {}) = 0;
  virtual QCoro::Task<std::optional<CartItem>> getBuyerCartItem(qint64 cartId,
                                                                qint64 productId) = 0;
  // Adds the line, or adds the quantity to the cart's line of that product. False, with
  // nothing written, when the cart or the product no longer exists.
  virtual QCoro::Task<bool> addOrUpdateProductToCart(CartItemsCompanion item) = 0;
  // A scan: adds the whole quantity when the product's stock is above what the cart holds of
  // it, judged and written in one step on the database, so two scans of the last piece cannot
  // both pass.
  virtual QCoro::Task<StockAddOutcome> addScannedProductToCart(qint64 cartId, qint64 productId,
                                                              double quantity) = 0;
  // A tile's tap: adds the quantity, or what is left of the stock when that is less, while the
  // product's stock is above what the cart holds of it; judged and written in one step on the
  // database like a scan, so two quick taps on the last piece cannot both pass.
  virtual QCoro::Task<StockAddOutcome> addTappedProductToCart(qint64 cartId, qint64 productId,
                                                              double quantity) = 0;
  virtual QCoro::Task<> updateCartItem(CartItem item) = 0;
  // Moves the quantity of the cart's line of the product by `delta` in one step on the
  // database, at most to the product's stock; a result below zero writes nothing. False when
  // nothing was written (no line, or the result would be negative).
  virtual QCoro::Task<bool> stepCartItemQuantity(qint64 cartId, qint64 productId, double delta) = 0;
  virtual QCoro::Task<> removeCartItem(qint64 itemId) = 0;
  virtual QCoro::Task<> clearCart(qint64 cartId) = 0;
  virtual QCoro::Task<> updateCartClient(qint64 cartId, std::optional<QString> clientId) = 0;
  virtual QCoro::Task<> updateCartSalesman(qint64 cartId, std::optional<qint64> staffId) = 0;
};

}  // namespace kelvu
