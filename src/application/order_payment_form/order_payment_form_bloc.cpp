/*
 * Works out how an order is paid from the amounts typed per payment method: what is lacking, what
 * is surplus and what change is due. A typed amount becomes an event, whose handler writes it into
 * the method list and has weighed() recompute sums and flags. canConfirmPayment and confirmPayment
 * start from those flags and add up the list again. While isUpdating is set, refresh updates the
 * list model but holds the status back until writing stops.
 */
#include "application/order_payment_form/order_payment_form_bloc.h"

#include <QRegularExpression>

#include "domain/core/money.h"

namespace kelvu {

template class Bloc<OrderPaymentFormEvent, OrderPaymentFormState>;

namespace {

struct Sums {
  Money cash, balance, debt, other;
  // What no change can come from.
  Money nonCash() const { return balance + debt + other; }
  Money all() const { return cash + nonCash(); }
};

Sums sumsOf(const QList<PaymentMethod>& methods) {
  Sums sums;
  for (const auto& m : methods) {
    // Converted before adding, so that the sums are kept in Money and not in double, where 0.1 +
    // 0.2 is not exactly 0.3.
    const Money amount = Money::fromDouble(m.amount);
    switch (m.paymentType) {
      case PaymentMethod::kCash:
        sums.cash += amount;
        break;
      case PaymentMethod::kBalance:
        sums.balance += amount;
        break;
      case PaymentMethod::kDebt:
        sums.debt += amount;
        break;
      default:
        sums.other += amount;
    }
  }
  return sums;
}

// In whole thousandths, the grain in which the form compares money.
qint64 milli(Money m) { return m.thousandths(); }

}  // namespace

double paymentAmountOf(const QString& input) {
  static const QRegularExpression pattern(
      QRegularExpression::anchoredPattern(QStringLiteral("[0-9]*\\.?[0-9]*")));
  // The pattern also lets through an empty string and a lone point, so a digit is required as
  // well. "12.5" gives 12.5, while ".", "-5" and "1,5" give 0; the result is never negative.
  if (!pattern.match(input).hasMatch() ||
      !input.contains(QRegularExpression(QStringLiteral("[0-9]"))))
    return 0;
  return input.toDouble();
}

OrderPaymentFormState OrderPaymentFormState::weighed(QList<PaymentMethod> methods,
                                                     double totalPrice) const {
  OrderPaymentFormState next = *this;
  const Sums sums = sumsOf(methods);
  const qint64 total = milli(Money::fromDouble(totalPrice));
  // A card or transfer pays like the customer's methods: exactly, never with change.
  const qint64 cash = milli(sums.cash), nonCash = milli(sums.nonCash());
  bool listsCash = false;
  for (const auto& m : methods) listsCash = listsCash || m.paymentType == PaymentMethod::kCash;

  next.paymentMethods = std::move(methods);
  next.paymentCashAmount = sums.cash.toDouble();
  next.paymentBalanceAmount = sums.balance.toDouble();
  next.paymentDebtAmount = sums.debt.toDouble();
  next.paymentOtherAmount = sums.other.toDouble();
  next.isLack = milli(sums.all()) < total;
  // Beside a cash line, other methods that already reach the total count as surplus; without one
  // they must exceed it. For a total of 100, a card amount of 100 is a surplus if cash is listed
  // and exact if not.
  next.isSurplus = listsCash ? nonCash >= total && cash >= 0 : nonCash > total;
  // Change is cash beyond what the other methods leave open: with a total of 100, card 30 and cash
  // 80, 70 is open and 10 is change. It cannot hold together with isSurplus, which needs nonCash
  // to reach the total.
  next.isChange = nonCash < total && cash > total - nonCash;
  return next;
}

PaymentStatus PaymentStatus::fromState(const OrderPaymentFormState& state, double totalPrice) {
  const Money sum =
      Money::fromDouble(state.paymentCashAmount) + Money::fromDouble(state.paymentBalanceAmount) +
      Money::fromDouble(state.paymentDebtAmount) + Money::fromDouble(state.paymentOtherAmount);
  Money difference = sum - Money::fromDouble(totalPrice);
  // Only the size of the gap is kept; the flags tell its direction. A sum of 95 for a total of 100
  // shows 5.
  if (difference < Money()) difference = -difference;
  // Whole thousandths: residue below them is no difference at all (and never −0).
  const double shown = double(difference.thousandths()) / 1000;
  return {state.isLack, state.isChange, state.isSurplus, shown == 0 ? 0.0 : shown};
}

bool canConfirmPayment(const OrderPaymentFormState& state, bool hasClient, double clientBalance) {
  if (state.isLack || state.isSurplus) return false;
  const Sums sums = sumsOf(state.paymentMethods);
  // With a total of 0 and no cash line, paying nothing is neither lack nor surplus, so it is
  // refused here.
  if (milli(sums.all()) <= 0) return false;
  Money fromBalance, byCustomer;
  for (const auto& m : state.paymentMethods) {
    if (m.id == PaymentMethod::kBalanceId) fromBalance += Money::fromDouble(m.amount);
    if (m.isCustomerMethod()) byCustomer += Money::fromDouble(m.amount);
  }
  if (!hasClient) return milli(byCustomer) == 0;
  // Only what is taken from the balance is weighed against it: a customer in debt (a negative
  // balance) still pays in cash or on more debt.
  return milli(fromBalance) <= 0 || milli(fromBalance) <= milli(Money::fromDouble(clientBalance));
}

// Takes the change out of the cash lines, first to last, until none is left. For a total of 50 and
// cash lines of 10 and 60 the change is 20: the first drops to 0, the second to 50, and the lines
// again add up to the total. totalPrice must be the one the state was weighed with.
ConfirmedPayments confirmPayment(const OrderPaymentFormState& state, double totalPrice) {
  ConfirmedPayments out{state.paymentMethods, std::nullopt};
  if (!state.isChange) return out;
  const Money change = sumsOf(state.paymentMethods).all() - Money::fromDouble(totalPrice);
  Money left = change;
  for (auto& m : out.paymentMethods) {
    if (m.paymentType != PaymentMethod::kCash || left <= Money()) continue;
    const Money amount = Money::fromDouble(m.amount);
    const Money taken = amount < left ? amount : left;
    m.amount = (amount - taken).toDouble();
    left -= taken;
  }
  out.changeAmount = change.toDouble();
  return out;
}

OrderPaymentFormBloc::OrderPaymentFormBloc()
    : Bloc(OrderPaymentFormState::initial()),
      m_methods(new DiffingListModel({"id", "name", "paymentType", "amount"}, this)) {
  on<order_payment_form_event::Initialized>(&OrderPaymentFormBloc::onInitialized);
  on<order_payment_form_event::PaymentAmountChanged>(&OrderPaymentFormBloc::onAmountChanged);
  on<order_payment_form_event::WritingStopped>(&OrderPaymentFormBloc::onWritingStopped);
  connect(this, &BlocBase::stateChanged, this, &OrderPaymentFormBloc::refresh);
}

void OrderPaymentFormBloc::refresh() {
  m_methods->setItems(state().paymentMethods, [](const PaymentMethod& m) {
    return DiffingListModel::Row{m.id, {m.id, m.name, m.paymentType, m.amount}};
  });
  if (state().isUpdating) return;
  const PaymentStatus s = PaymentStatus::fromState(state(), m_lastTotal);
  const QString status = s.isLack      ? QStringLiteral("lack")
                         : s.isChange  ? QStringLiteral("change")
                         : s.isSurplus ? QStringLiteral("surplus")
                                       : QString();
  // The two members hold what was last announced, so an unchanged status raises no signal.
  if (status == m_status && s.difference == m_statusDifference) return;
  m_status = status;
  m_statusDifference = s.difference;
  emit statusChanged();
}

QCoro::Task<> OrderPaymentFormBloc::onInitialized(order_payment_form_event::Initialized e,
                                                  Emit emitter) {
  emitter.update([&](OrderPaymentFormState& s) { s.paymentMethods = e.selectedMethods; });
  co_return;
}

QCoro::Task<> OrderPaymentFormBloc::onAmountChanged(
    order_payment_form_event::PaymentAmountChanged e, Emit emitter) {
  // Kept for refresh, which needs the total when writing stops, an event that carries none.
  m_lastTotal = e.totalPrice;
  emitter.update([](OrderPaymentFormState& s) { s.isUpdating = true; });
  QList<PaymentMethod> methods = emitter.state().paymentMethods;
  for (auto& m : methods)
    if (m.id == e.paymentMethod.id) {
      m.amount = paymentAmountOf(e.input);
      break;
    }
  // weighed() starts from a copy of the state, so isUpdating stays set until WritingStopped is
  // handled.
  emitter(emitter.state().weighed(std::move(methods), e.totalPrice));
  co_return;
}

QCoro::Task<> OrderPaymentFormBloc::onWritingStopped(order_payment_form_event::WritingStopped,
                                                     Emit emitter) {
  emitter.update([](OrderPaymentFormState& s) { s.isUpdating = false; });
  co_return;
}

// An id that is not in the current list adds no event.
void OrderPaymentFormBloc::amountChanged(qint64 methodId, const QString& input, double totalPrice) {
  for (const auto& m : state().paymentMethods)
    if (m.id == methodId)
      return add(order_payment_form_event::PaymentAmountChanged{input, m, totalPrice});
}

void OrderPaymentFormBloc::writingStopped() { add(order_payment_form_event::WritingStopped{}); }

}  // namespace kelvu

#include "moc_order_payment_form_bloc.cpp"
