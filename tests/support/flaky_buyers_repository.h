/*
 * Each override looks at its switches first and then hands the unchanged arguments to
 * BuyersRepository, so with failWrites off and no gate set a test gets the real behaviour. A
 * simulated failure is thrown before the base call and so leaves the database as it was.
 */
#pragma once
// The real buyers repository over a test database, with switches that make one of its writes
// fail or wait at a gate, for tests of the state holders that use it.

#include <memory>
#include <stdexcept>

#include "infrastructure/buyers/buyers_repository.h"
#include "support/async.h"

namespace kelvu::test {

class FlakyBuyersRepository : public BuyersRepository {
 public:
  explicit FlakyBuyersRepository(std::shared_ptr<AppDatabase> db)
      : BuyersRepository(std::make_shared<CartsDao>(std::move(db))) {}

  QCoro::Task<StockAddOutcome> addTappedProductToCart(qint64 cartId, qint64 productId,
                                                     double quantity) override {
    if (failWrites) throw LocalFailureException(QStringLiteral("disk I/O error"));
    co_return co_await BuyersRepository::addTappedProductToCart(cartId, productId, quantity);
  }
  // The step is counted before the gate and the failure check, so steps also covers calls that
  // still wait or that fail. failWrites is read after the wait, so a test can decide the outcome
  // of a step while it is held.
  QCoro::Task<bool> stepCartItemQuantity(qint64 cartId, qint64 productId, double delta) override {
    ++steps;
    if (stepGate) co_await stepGate->wait();
    if (failWrites) throw LocalFailureException(QStringLiteral("disk I/O error"));
    co_return co_await BuyersRepository::stepCartItemQuantity(cartId, productId, delta);
  }
  QCoro::Task<> updateCartItem(CartItem item) override {
    if (failWrites) throw LocalFailureException(QStringLiteral("disk I/O error"));
    co_await BuyersRepository::updateCartItem(std::move(item));
  }
  QCoro::Task<> addNewBuyer(QString name) override {
    if (failWrites) throw LocalFailureException(QStringLiteral("disk I/O error"));
    co_await BuyersRepository::addNewBuyer(std::move(name));
  }
  QCoro::Task<> removeBuyer(qint64 cartId) override {
    if (failWrites) throw LocalFailureException(QStringLiteral("disk I/O error"));
    co_await BuyersRepository::removeBuyer(cartId);
  }

  bool failWrites = false;
  Gate* stepGate = nullptr;
  int steps = 0;
};

}  // namespace kelvu::test
