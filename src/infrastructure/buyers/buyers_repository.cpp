/*
 * Serves the buyers interface by handing each call to CartsDao; a buyer is a row of the carts
 * table. One-off calls are coroutines that await the DAO, while the watch methods return the DAO's
 * subscription to the caller. What is decided here is the first buyer's name, the order of some
 * arguments and which of the DAO's answers are dropped.
 */
#include "infrastructure/buyers/buyers_repository.h"

namespace kelvu {

BuyersRepository::BuyersRepository(std::shared_ptr<CartsDao> dao) : m_dao(std::move(dao)) {}

QCoro::Task<QList<Cart>> BuyersRepository::getBuyers(bool notAddBuyer) {
  // With the flag set an empty table gives an empty list; otherwise a first cart is inserted, so
  // the list has at least one entry.
  if (notAddBuyer) co_return co_await m_dao->getAllCarts();
  co_return co_await m_dao->getAllCartsOrInsert(QString::fromLatin1(kFirstBuyerName));
}

QCoro::Task<> BuyersRepository::addNewBuyer(QString name) {
  CartsCompanion cart;
  cart.name = std::move(name);
  co_await m_dao->insertCart(std::move(cart));
}

// The DAO's count of deleted rows is dropped, so an unknown id looks the same as a removal.
QCoro::Task<> BuyersRepository::removeBuyer(qint64 cartId) { co_await m_dao->deleteCart(cartId); }

db::Subscription BuyersRepository::watchBuyers(QObject* receiver,
                                               std::function<void(const QList<Cart>&)> onData,
                                               OnError onError) {
  return m_dao->watchAllCarts(receiver, std::move(onData), std::move(onError));
}

db::Subscription BuyersRepository::watchBuyerCartItems(
    qint64 cartId, std::optional<qint64> priceTypeId, QObject* receiver,
    std::function<void(const QList<CartItemWithProduct>&)> onData, OnError onError) {
  return m_dao->watchCartItemsWithProduct(cartId, priceTypeId, receiver, std::move(onData),
                                          std::move(onError));
}

db::Subscription BuyersRepository::watchCartWithClient(
    qint64 cartId, QObject* receiver,
    std::function<void(const std::optional<CartWithClient>&)> onData, OnError onError) {
  return m_dao->watchCartWithClientById(cartId, receiver, std::move(onData), std::move(onError));
}

QCoro::Task<std::optional<CartItem>> BuyersRepository::getBuyerCartItem(qint64 cartId,
                                                                        qint64 productId) {
  // The DAO takes the product first. Both ids are qint64, so the compiler would not notice a swap.
  co_return co_await m_dao->getCartItem(productId, cartId);
}

QCoro::Task<bool> BuyersRepository::addOrUpdateProductToCart(CartItemsCompanion item) {
  // False means that the cart or the product does not exist and nothing was stored.
  co_return co_await m_dao->insertOrUpdateCartItem(std::move(item));
}

QCoro::Task<StockAddOutcome> BuyersRepository::addScannedProductToCart(qint64 cartId,
                                                                      qint64 productId,
                                                                      double quantity) {
  // A scan adds the full quantity as long as the stock exceeds what the cart already holds.
  co_return co_await m_dao->addScannedCartItem(cartId, productId, quantity);
}

QCoro::Task<StockAddOutcome> BuyersRepository::addTappedProductToCart(qint64 cartId,
                                                                     qint64 productId,
                                                                     double quantity) {
  // A tap adds no more than the stock that the cart does not hold yet.
  co_return co_await m_dao->addTappedCartItem(cartId, productId, quantity);
}

QCoro::Task<> BuyersRepository::updateCartItem(CartItem item) {
  co_await m_dao->updateCartItem(std::move(item));
}

QCoro::Task<bool> BuyersRepository::stepCartItemQuantity(qint64 cartId, qint64 productId,
                                                         double delta) {
  // False when no line was changed, for instance because the step would have gone below zero.
  co_return co_await m_dao->stepCartItemQuantity(cartId, productId, delta);
}

QCoro::Task<> BuyersRepository::removeCartItem(qint64 itemId) {
  co_await m_dao->deleteCartItem(itemId);
}

QCoro::Task<> BuyersRepository::clearCart(qint64 cartId) { co_await m_dao->clearCart(cartId); }

QCoro::Task<> BuyersRepository::updateCartClient(qint64 cartId, std::optional<QString> clientId) {
  co_await m_dao->updateCartClient(cartId, std::move(clientId));
}

QCoro::Task<> BuyersRepository::updateCartSalesman(qint64 cartId, std::optional<qint64> staffId) {
  co_await m_dao->updateCartSalesman(cartId, staffId);
}

}  // namespace kelvu
