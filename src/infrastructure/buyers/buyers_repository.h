/*
 * Puts the carts DAO behind the domain's local buyers interface, so callers deal with buyers while
 * the rows live in the carts and cart_items tables. It holds no state but the shared DAO: the
 * one-off methods answer once through their task, and the watch methods answer through callbacks
 * tied to the subscription they return.
 */
#pragma once

#include <memory>

#include "domain/buyers/i_buyers_local_repository.h"
#include "infrastructure/buyers/carts_dao.h"

namespace kelvu {

class BuyersRepository : public IBuyersLocalRepository {
 public:
  // Given to the cart that getBuyers inserts when there is none.
  static constexpr char kFirstBuyerName[] = "Buyer 1";

  explicit BuyersRepository(std::shared_ptr<CartsDao> dao);

  // A default argument is taken from the static type the call is made through, so this one has to
  // agree with the interface's.
  QCoro::Task<QList<Cart>> getBuyers(bool notAddBuyer = false) override;
  QCoro::Task<> addNewBuyer(QString name) override;
  QCoro::Task<> removeBuyer(qint64 cartId) override;
  db::Subscription watchBuyers(QObject* receiver, std::function<void(const QList<Cart>&)> onData,
                               OnError onError = {}) override;
  db::Subscription watchBuyerCartItems(
      qint64 cartId, std::optional<qint64> priceTypeId, QObject* receiver,
      std::function<void(const QList<CartItemWithProduct>&)> onData, OnError onError = {}) override;
  db::Subscription watchCartWithClient(
      qint64 cartId, QObject* receiver,
      std::function<void(const std::optional<CartWithClient>&)> onData,
      OnError onError = {}) override;
  QCoro::Task<std::optional<CartItem>> getBuyerCartItem(qint64 cartId, qint64 productId) override;
  // Does not look at the stock, unlike the two methods below.
  QCoro::Task<bool> addOrUpdateProductToCart(CartItemsCompanion item) override;
  QCoro::Task<StockAddOutcome> addScannedProductToCart(qint64 cartId, qint64 productId,
                                                      double quantity) override;
  QCoro::Task<StockAddOutcome> addTappedProductToCart(qint64 cartId, qint64 productId,
                                                     double quantity) override;
  QCoro::Task<> updateCartItem(CartItem item) override;
  QCoro::Task<bool> stepCartItemQuantity(qint64 cartId, qint64 productId, double delta) override;
  QCoro::Task<> removeCartItem(qint64 itemId) override;
  QCoro::Task<> clearCart(qint64 cartId) override;
  QCoro::Task<> updateCartClient(qint64 cartId, std::optional<QString> clientId) override;
  QCoro::Task<> updateCartSalesman(qint64 cartId, std::optional<qint64> staffId) override;

 private:
  std::shared_ptr<CartsDao> m_dao;
};

}  // namespace kelvu
