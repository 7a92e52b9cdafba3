// Hundreds of carts paid in random splits (fixed seed): the form's lack, change and surplus,
// what a confirmation stores, and the customer's ledger, against sums a cashier makes by hand
// in whole thousandths.
// ctest-label: integration
#include <gtest/gtest.h>

#include <random>

#include "application/cart_watcher/cart_watcher_bloc.h"
#include "application/order_payment_form/order_payment_form_bloc.h"
#include "application/orders/orders_bloc.h"
#include "infrastructure/orders/orders_repository.h"
#include "support/async.h"
#include "support/sales_data.h"

using namespace kelvu;
using test::waitUntil;

namespace {

constexpr int kCarts = 300;
constexpr int kProducts = 12;

// Card has the same payment type as Cash, so the rules below count both as cash that may give
// change. Transfer, balance and debt must pay exactly.
const PaymentMethod kMethods[] = {
    {1, "Cash", PaymentMethod::kCash, 0, true},
    {2, "Card", PaymentMethod::kCash, 0, false},
    {3, "Transfer", 3, 0, false},
    {0, "Balance", PaymentMethod::kBalance, 0, false},
    {-1, "Debt", PaymentMethod::kDebt, 0, false},
};

// Rounds instead of truncating, because a binary double can sit just below the thousandth it
// stands for.
qint64 milli(double amount) { return std::llround(amount * 1000); }

// Each round builds a cart and a split, works out the expected verdict in integers, compares it
// with the form, and submits the order if it may be confirmed. The customer and ledger are shared
// by all rounds, so every round starts from the balance the earlier ones left.
TEST(PaymentSplits, ConfirmedSplitsPayExactlyTheTotalAndTheLedgerFollows) {
  test::SalesData data;
  auto repo = std::make_shared<OrdersRepository>(data.db, std::make_shared<OrdersDao>(data.db));
  auto bloc = std::make_shared<OrdersBloc>(repo);
  data.addStaff(3);
  const QString client = data.addClient();
  data.addLedgerEntry(client, 40000);
  std::mt19937 rng(20240517);
  // The generator's sequence is fixed by the standard, and a plain remainder keeps the draws equal
  // across libraries, which a standard distribution would not. Adding, removing or reordering a
  // draw changes every later cart and the counts at the end.
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };

  // Prices with four decimals; the cart counts each at its whole price.
  QList<double> prices;
  for (int p = 1; p <= kProducts; ++p) {
    // Prices run from 100 to 499.9999.
    prices << 100 + pick(4'000'000) / 10000.0;
    data.addProduct(p, prices.last(), 1e9, QStringLiteral("Product %1").arg(p));
  }
  const QList<qint64> quantitiesInThousandths{1000, 2000, 3000, 250, 500, 1500, 333, 1, 12345};

  int confirmed = 0, lacks = 0, changes = 0, surpluses = 0, refusedBalance = 0;
  for (int round = 0; round < kCarts; ++round) {
    SCOPED_TRACE(round);
    // A cart of one to four products.
    const qint64 cart = data.addCart();
    CartWatcherState cartState;
    qint64 totalMilli = 0;
    QList<int> used;
    for (int n = 1 + pick(4); n > 0; --n) {
      const int p = 1 + pick(kProducts);
      // A repeated product is skipped, not redrawn, so a cart may be shorter than drawn but never
      // empty.
      if (used.contains(p)) continue;
      used << p;
      const qint64 q = quantitiesInThousandths[pick(int(quantitiesInThousandths.size()))];
      // The line goes into the database and, with the same numbers, into the in-memory cart that
      // is weighed and submitted. The two must stay alike.
      data.addCartItem(cart, p, q / 1000.0);
      CartItemWithProduct line;
      line.cartItem = CartItem{0, cart, p, q / 1000.0, 0};
      line.product.id = p;
      line.product.name = QStringLiteral("Product %1").arg(p);
      line.product.defaultPrice = line.product.effectivePrice = prices[p - 1];
      cartState.cartList << line;
      // A price of 123.4567 counts as 123, so a quantity of 250 thousandths adds 30750, that is
      // 30.75.
      totalMilli += qint64(std::round(prices[p - 1])) * q;
    }
    const double total = cartState.cartTotalPrice();
    ASSERT_EQ(total, totalMilli / 1000.0) << "the cart total is the cashier's";

    // One to four methods, the customer's only with a customer, and amounts in thousandths.
    const bool hasClient = pick(2) == 0;
    QList<PaymentMethod> methods;
    for (int n = 1 + pick(4); n > 0; --n) {
      const PaymentMethod& m = kMethods[pick(5)];
      if ((m.isCustomerMethod() && !hasClient) || methods.contains(m)) continue;
      methods << m;
    }
    // Skipped draws can leave no method at all, for example when only customer methods came up
    // without a customer.
    if (methods.isEmpty()) methods << kMethods[0];
    QList<qint64> amounts(methods.size(), 0);
    qint64 rest = totalMilli;
    // Each method but the last takes between nothing and what is left, and the last takes the
    // remainder, so the split starts out exact. For 30750, a first draw of 10000 leaves 20750.
    for (qsizetype i = 0; i + 1 < amounts.size(); ++i) rest -= amounts[i] = pick(int(rest) + 1);
    amounts.last() = rest;
    switch (pick(4)) {
      case 1:  // more than the total somewhere
        amounts[pick(int(amounts.size()))] += 1 + pick(50'000'000);
        break;
      case 2:  // less
        amounts[pick(int(amounts.size()))] = 0;
        break;
      case 3:  // anything
        // These draws are independent of each other, so the sum may land below, on or above the
        // total.
        for (auto& a : amounts) a = pick(int(totalMilli) + 1);
        break;
      default:  // exactly the total
        break;
    }
    for (qsizetype i = 0; i < methods.size(); ++i) methods[i].amount = amounts[i] / 1000.0;

    // The rules by hand.
    qint64 cash = 0, nonCash = 0, fromBalance = 0;
    bool listsCash = false;
    for (qsizetype i = 0; i < methods.size(); ++i) {
      if (methods[i].paymentType == PaymentMethod::kCash) cash += amounts[i], listsCash = true;
      // Everything else pays exactly: no change can come from a card or a transfer.
      if (methods[i].paymentType != PaymentMethod::kCash) nonCash += amounts[i];
      if (methods[i].id == PaymentMethod::kBalanceId) fromBalance += amounts[i];
    }
    const bool lack = cash + nonCash < totalMilli;
    // With a cash method listed, exact payments that already reach the total leave it nothing to
    // pay, so equality is a surplus too. For 30750, a transfer of 30750 is fine alone but a
    // surplus beside cash.
    const bool surplus = listsCash ? nonCash >= totalMilli : nonCash > totalMilli;
    // Change is cash beyond what the other methods leave open: with 20000 by transfer, 10750 of
    // 30750 is open, so 15000 in cash returns 4250.
    const bool change = nonCash < totalMilli && cash > totalMilli - nonCash;
    const qint64 balanceBefore = milli(data.balance(client));
    // Only what is taken from the balance is weighed: a customer in debt still pays otherwise.
    const bool enoughBalance = !hasClient || fromBalance == 0 || fromBalance <= balanceBefore;

    const auto state = OrderPaymentFormState::initial().weighed(methods, total);
    ASSERT_EQ(state.isLack, lack);
    ASSERT_EQ(state.isSurplus, surplus);
    ASSERT_EQ(state.isChange, change);
    const bool can = !lack && !surplus && cash + nonCash > 0 && enoughBalance;
    ASSERT_EQ(canConfirmPayment(state, hasClient, balanceBefore / 1000.0), can);
    lacks += lack;
    changes += change;
    surpluses += surplus;
    // Counts only the rounds where the balance is the sole reason for refusal.
    refusedBalance += !lack && !surplus && !enoughBalance;
    if (!can) continue;

    const ConfirmedPayments payments = confirmPayment(state, total);
    const qint64 changeMilli = change ? cash + nonCash - totalMilli : 0;
    ASSERT_EQ(payments.changeAmount,
              change ? std::optional<double>(changeMilli / 1000.0) : std::nullopt);

    // The bloc serves all rounds and still shows the previous order's id, so the wait needs a
    // different one, not just a non-empty one.
    const QString before = bloc->submittedOrderId();
    bloc->add(orders_event::SubmittedOrder{cartState.cartList, payments.paymentMethods, cart,
                                           hasClient ? std::optional(client) : std::nullopt,
                                           std::nullopt, total, total, payments.changeAmount, 3});
    ASSERT_TRUE(waitUntil([&] {
      return !bloc->submittedOrderId().isEmpty() && bloc->submittedOrderId() != before;
    })) << bloc->failureMessage().toStdString();
    ++confirmed;
    const auto& stored = std::get<OrdersSubmittedSuccessState>(bloc->state()).details;
    qint64 paid = 0, byCustomer = 0;
    for (const auto& p : stored.payments) {
      ASSERT_GE(milli(p.amount), 0) << "no payment is negative";
      paid += milli(p.amount);
      if (p.paymentMethodId == PaymentMethod::kBalanceId ||
          p.paymentMethodId == PaymentMethod::kDebtId)
        byCustomer += milli(p.amount);
    }
    // Change is already taken off the stored payments: 15000 in cash with 4250 back counts as
    // 10750.
    ASSERT_EQ(paid, totalMilli) << "the payments add up to the total";
    ASSERT_EQ(milli(stored.order.changeAmount.value_or(0)), changeMilli);
    // Debt lowers the balance just as a balance payment does, and may take it below zero. Without
    // a customer on the order it must not move.
    ASSERT_EQ(milli(data.balance(client)), balanceBefore - (hasClient ? byCustomer : 0))
        << "the balance moves by exactly the order's ledger entries";
  }
  // The seed reaches every rule.
  EXPECT_GT(confirmed, 80);
  // These minimums keep the test from passing without having met a rule, for instance after a
  // change to the draws.
  EXPECT_GT(lacks, 20);
  EXPECT_GT(changes, 20);
  EXPECT_GT(surpluses, 5);
  EXPECT_GT(refusedBalance, 0);
}

}  // namespace
