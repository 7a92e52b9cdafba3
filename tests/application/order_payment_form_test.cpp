// The payment amounts form: sums by kind, lack, change and surplus weighed in thousandths, the
// status line, and the payments a confirmation makes.
#include <gtest/gtest.h>

#include "application/order_payment_form/order_payment_form_bloc.h"
#include "support/async.h"

using namespace kelvu;
using namespace kelvu::order_payment_form_event;
using test::waitUntil;

namespace {

// Builds a method with the amount already typed in. The type decides how the form weighs it, while
// the id only tells the methods apart in these helpers.
PaymentMethod paid(qint64 id, qint64 type, double amount) {
  return PaymentMethod{id, QStringLiteral("M%1").arg(id), type, amount, false};
}
PaymentMethod cash(double a) { return paid(1, 0, a); }
// Type 0 like cash(), so change may come off it. The cases whose names speak of "a card" use
// other() instead.
PaymentMethod card(double a) { return paid(2, 0, a); }
// Any type that is neither cash-like nor the customer's own: it pays towards the total but gives
// no change.
PaymentMethod other(double a) { return paid(3, 7, a); }
PaymentMethod balance(double a) { return paid(0, 1, a); }
PaymentMethod debt(double a) { return paid(-1, 2, a); }

TEST(PaymentForm, LackChangeAndSurplusFollowTheAmountsByKind) {
  struct Case {
    const char* name;
    QList<PaymentMethod> methods;
    double total;
    const char* flag;  // "", "lack", "change", "surplus"
    // Never negative: the flag tells whether the amount is missing or too much.
    double difference;
  };
  // Money over the total is change if cash-like payments can give it back, otherwise surplus: 60
  // by card and 50 in cash for 100 give 10 change, but 120 by card with no cash is a surplus of
  // 20. A balance that pays everything beside an unused cash-like method is a surplus too, with a
  // difference of 0.
  const std::vector<Case> cases{
      {"cash over the total", {cash(150)}, 100, "change", 50},
      {"two cash-like over", {cash(30), card(80)}, 100, "change", 10},
      {"balance and too little cash", {balance(60), cash(30)}, 100, "lack", 10},
      {"balance and debt exactly", {balance(60), debt(40)}, 100, "", 0},
      {"balance and debt over", {balance(60), debt(50)}, 100, "surplus", 10},
      {"customer alone beside a cash-like method", {balance(100), cash(0)}, 100, "surplus", 0},
      {"nothing paid", {cash(0)}, 100, "lack", 100},
      {"binary residue is no lack", {cash(0.1), card(0.2)}, 0.3, "", 0},
      {"nor a change", {cash(0.7), card(0.2), balance(0.1)}, 1, "", 0},
      {"a thousandth short", {cash(99.999)}, 100, "lack", 0.001},
      {"a card pays without change", {other(100)}, 100, "", 0},
      {"a card and cash", {other(60), cash(50)}, 100, "change", 10},
      {"a card over the total", {other(120), cash(0)}, 100, "surplus", 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto state = OrderPaymentFormState::initial().weighed(c.methods, c.total);
    const QString flag = QString::fromUtf8(c.flag);
    EXPECT_EQ(state.isLack, flag == "lack");
    EXPECT_EQ(state.isChange, flag == "change");
    EXPECT_EQ(state.isSurplus, flag == "surplus");
    const auto status = PaymentStatus::fromState(state, c.total);
    // Compared exactly, so the difference has to be the clean decimal. Plain 100 - 99.999 in
    // doubles is slightly more than 0.001 and would fail.
    EXPECT_EQ(status.difference, c.difference);
    // Negative zero equals zero in the check above, yet would print with a minus sign, so the sign
    // is checked separately.
    EXPECT_FALSE(std::signbit(status.difference));
  }
}

TEST(PaymentForm, TheChangeComesOffTheCashLikeMethodsNeverBelowZero) {
  struct Case {
    const char* name;
    QList<PaymentMethod> methods;
    double total;
    QList<PaymentMethod> stored;
    // Empty when there is no change to give, which is not the same as a change of zero.
    std::optional<double> change;
  };
  // Change is taken from the cash-like methods in list order until it is used up. With 5 and 110
  // paid for 100 the change is 15: the first gives its 5 and drops to 0, the second gives the
  // other 10 and keeps 100. Methods with nothing left stay in the list, so the stored payments
  // match the form row by row.
  const std::vector<Case> cases{
      {"cash alone", {cash(150)}, 100, {cash(100)}, 50},
      {"from the first cash-like", {cash(30), card(80)}, 100, {cash(20), card(80)}, 10},
      {"more change than the first holds", {cash(5), card(110)}, 100, {cash(0), card(100)}, 15},
      {"no change", {balance(60), debt(40)}, 100, {balance(60), debt(40)}, std::nullopt},
      {"with the customer's part",
       {balance(50), card(70), cash(0)},
       100,
       {balance(50), card(50), cash(0)},
       20},
      {"tenths", {cash(0.3), card(0.8)}, 1, {cash(0.2), card(0.8)}, 0.1},
      {"never from a card", {other(60), cash(50)}, 100, {other(60), cash(40)}, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto state = OrderPaymentFormState::initial().weighed(c.methods, c.total);
    EXPECT_EQ(confirmPayment(state, c.total), (ConfirmedPayments{c.stored, c.change}));
  }
}

TEST(PaymentForm, OnlyAFormThatPaysTheTotalFromWhatTheCustomerHasCanBeConfirmed) {
  // The last two arguments say whether a customer is chosen and what balance that customer has;
  // the rest goes through weighed() as in the form.
  auto can = [](QList<PaymentMethod> methods, double total, bool client, double clientBalance) {
    return canConfirmPayment(OrderPaymentFormState::initial().weighed(methods, total), client,
                             clientBalance);
  };
  EXPECT_TRUE(can({cash(120)}, 100, false, 0));
  EXPECT_FALSE(can({cash(90)}, 100, false, 0)) << "lack";
  EXPECT_FALSE(can({balance(100), cash(0)}, 100, true, 500)) << "surplus";
  // Zero does cover a total of zero, but a form in which nothing was paid is still refused.
  EXPECT_FALSE(can({cash(0)}, 0, false, 0)) << "nothing paid";
  EXPECT_TRUE(can({balance(60), debt(40)}, 100, true, 60));
  EXPECT_FALSE(can({balance(60), debt(40)}, 100, true, 59.999)) << "more than the balance";
  // In doubles 0.1 + 0.2 is a little more than 0.3, so a plain comparison would refuse a customer
  // who has exactly enough.
  EXPECT_TRUE(can({balance(0.1 + 0.2), debt(0.7)}, 1, true, 0.3)) << "compared in thousandths";
  EXPECT_FALSE(can({debt(100)}, 100, false, 0)) << "a customer's method without a customer";
  // A debt of 0 counts as not used, so it needs no customer.
  EXPECT_TRUE(can({debt(0), cash(100)}, 100, false, 0));
  // A customer in debt (a negative balance) still pays in cash or on more debt: the balance rule
  // weighs only what is taken from the balance.
  EXPECT_TRUE(can({cash(100)}, 100, true, -2500)) << "cash alone, customer in debt";
  EXPECT_TRUE(can({balance(0), cash(150)}, 100, true, -2500)) << "balance listed, nothing taken";
  EXPECT_TRUE(can({debt(100)}, 100, true, -2500)) << "more debt";
  EXPECT_FALSE(can({balance(10), cash(90)}, 100, true, -2500)) << "taken from a negative balance";
  EXPECT_FALSE(can({balance(10), cash(90)}, 100, true, 0)) << "taken from an empty balance";
}

TEST(PaymentForm, AnAmountFieldsTextIsMoneyOrNothing) {
  // Digits with at most one dot are read as money, also with the dot first or last, as happens
  // while typing. A sign, an exponent, a second dot or a space makes the whole text count as 0;
  // the readable part is not kept.
  for (auto [text, amount] : std::vector<std::pair<const char*, double>>{{"150", 150},
                                                                         {"12.5", 12.5},
                                                                         {"12.", 12},
                                                                         {".5", 0.5},
                                                                         {"", 0},
                                                                         {".", 0},
                                                                         {"-5", 0},
                                                                         {"1e5", 0},
                                                                         {"1.2.3", 0},
                                                                         {" 5", 0}})
    EXPECT_EQ(paymentAmountOf(QString::fromUtf8(text)), amount) << text;
}

TEST(PaymentForm, TheStatusLineChangesOnlyWhenTheFieldIsLeft) {
  auto bloc = std::make_shared<OrderPaymentFormBloc>();
  bloc->add(Initialized{{cash(0), card(0)}});
  ASSERT_TRUE(waitUntil([&] { return bloc->methods()->rowCount() == 2; }));
  EXPECT_EQ(bloc->status(), "");
  // 150 typed for method 1 against a total of 100. The sums follow at once, but the status line
  // waits for writingStopped.
  bloc->amountChanged(1, "150", 100);
  ASSERT_TRUE(waitUntil([&] { return bloc->state().isChange; }));
  EXPECT_TRUE(bloc->isUpdating());
  EXPECT_EQ(bloc->status(), "") << "still typing";
  EXPECT_TRUE(bloc->canConfirm(false, 0)) << "the confirm button follows at once";
  EXPECT_EQ(bloc->methods()->value(0, "amount").toDouble(), 150);
  bloc->writingStopped();
  ASSERT_TRUE(waitUntil([&] { return bloc->status() == "change"; }));
  EXPECT_EQ(bloc->statusDifference(), 50);
  // An id that is not listed changes no amount.
  bloc->add(PaymentAmountChanged{"30", debt(0), 100});
  // The amounts give no sign that the event was handled, so the wait goes by the updating flag.
  ASSERT_TRUE(waitUntil([&] { return bloc->isUpdating(); }));
  EXPECT_EQ(bloc->state().paymentCashAmount, 150);
}

TEST(PaymentFormValues, TextForms) {
  EXPECT_TRUE(OrderPaymentFormState::initial().toString().startsWith(
      "OrderPaymentFormState(paymentMethods: []"));
  EXPECT_EQ(WritingStopped{}.toString(), "OrderPaymentFormEvent.writingStopped()");
}

}  // namespace
