#pragma once
// The payment amounts form: one amount per chosen method, summed by kind (cash-like, customer
// balance, customer debt, any other kind such as a card) and weighed against the order total as
// a lack, change to hand back, or a surplus that cannot be handed back. Only cash-like amounts
// can give change. Amounts are weighed in whole thousandths, so 0.1 +
// 0.2 against 0.3 is exact. The form's confirmation turns the amounts into the order's payments.

#include <QAbstractItemModel>
#include <QList>
#include <optional>
#include <variant>

#include "core/bloc.h"
#include "core/list_model/diffing_list_model.h"
#include "domain/payment_methods/payment_method.h"

namespace kelvu {

struct OrderPaymentFormState {
  QList<PaymentMethod> paymentMethods;
  double paymentCashAmount = 0;
  double paymentBalanceAmount = 0;
  double paymentDebtAmount = 0;
  // Methods of any other payment type: paid, but no change can come from them.
  double paymentOtherAmount = 0;
  bool isLack = false;
  bool isChange = false;
  bool isSurplus = false;
  bool isUpdating = false;

  static OrderPaymentFormState initial() { return {}; }
  // These methods, summed by kind and weighed against the total; isUpdating kept.
  OrderPaymentFormState weighed(QList<PaymentMethod> methods, double totalPrice) const;

  bool operator==(const OrderPaymentFormState&) const = default;
  KELVU_VALUE_TEXT("OrderPaymentFormState", paymentMethods, paymentCashAmount, paymentBalanceAmount,
                   paymentDebtAmount, isLack, isChange, isSurplus, isUpdating)
};

struct PaymentStatus {
  bool isLack = false;
  bool isChange = false;
  bool isSurplus = false;
  // |everything paid − total| in whole thousandths; never −0.
  double difference = 0;

  static PaymentStatus fromState(const OrderPaymentFormState& state, double totalPrice);
  bool operator==(const PaymentStatus&) const = default;
  KELVU_VALUE_TEXT("PaymentStatus", isLack, isChange, isSurplus, difference)
};

// What a confirmed form pays: every method in its order, zero amounts included, and the change.
struct ConfirmedPayments {
  QList<PaymentMethod> paymentMethods;
  std::optional<double> changeAmount;
  bool operator==(const ConfirmedPayments&) const = default;
  KELVU_VALUE_TEXT("ConfirmedPayments", paymentMethods, changeAmount)
};

// An amount field's text as money: digits with at most one point; anything else (empty, a
// lone point, a sign) is 0.
double paymentAmountOf(const QString& input);

// Whether the form may be confirmed: no lack and no surplus, something paid, and no more from
// the customer's balance than the customer has. Without a customer nothing may be paid by the
// customer's methods, which would leave the money on no ledger.
bool canConfirmPayment(const OrderPaymentFormState& state, bool hasClient, double clientBalance);

// The change (sum − total) is taken from the cash-like methods in their order, each lowered at
// most to 0, so no payment becomes negative and the payments add up to the total.
ConfirmedPayments confirmPayment(const OrderPaymentFormState& state, double totalPrice);

namespace order_payment_form_event {
struct Initialized {
  QList<PaymentMethod> selectedMethods;
  bool operator==(const Initialized&) const = default;
  KELVU_VALUE_TEXT("OrderPaymentFormEvent.initialized", selectedMethods)
};
struct PaymentAmountChanged {
  QString input;
  PaymentMethod paymentMethod;
  double totalPrice = 0;
  bool operator==(const PaymentAmountChanged&) const = default;
  KELVU_VALUE_TEXT("OrderPaymentFormEvent.paymentAmountChanged", input, paymentMethod, totalPrice)
};
struct WritingStopped {
  bool operator==(const WritingStopped&) const = default;
  KELVU_VALUE_TEXT("OrderPaymentFormEvent.writingStopped")
};
}  // namespace order_payment_form_event

using OrderPaymentFormEvent = std::variant<order_payment_form_event::Initialized,
                                           order_payment_form_event::PaymentAmountChanged,
                                           order_payment_form_event::WritingStopped>;

extern template class Bloc<OrderPaymentFormEvent, OrderPaymentFormState>;
class OrderPaymentFormBloc : public Bloc<OrderPaymentFormEvent, OrderPaymentFormState> {
  Q_OBJECT
  // Roles: id (the key), name, paymentType, amount.
  Q_PROPERTY(QAbstractItemModel* methods READ methods CONSTANT)
  Q_PROPERTY(bool isUpdating READ isUpdating NOTIFY stateChanged)
  // The status line: "lack", "change", "surplus" or empty, and its amount; both change only
  // once the cashier has left the field.
  Q_PROPERTY(QString status READ status NOTIFY statusChanged)
  Q_PROPERTY(double statusDifference READ statusDifference NOTIFY statusChanged)

 public:
  OrderPaymentFormBloc();

  DiffingListModel* methods() const { return m_methods; }
  bool isUpdating() const { return state().isUpdating; }
  QString status() const { return m_status; }
  double statusDifference() const { return m_statusDifference; }

  Q_INVOKABLE void amountChanged(qint64 methodId, const QString& input, double totalPrice);
  Q_INVOKABLE void writingStopped();
  Q_INVOKABLE bool canConfirm(bool hasClient, double clientBalance) const {
    return canConfirmPayment(state(), hasClient, clientBalance);
  }

 signals:
  void statusChanged();

 private:
  QCoro::Task<> onInitialized(order_payment_form_event::Initialized e, Emit emitter);
  QCoro::Task<> onAmountChanged(order_payment_form_event::PaymentAmountChanged e, Emit emitter);
  QCoro::Task<> onWritingStopped(order_payment_form_event::WritingStopped, Emit emitter);
  void refresh();

  DiffingListModel* m_methods;
  double m_lastTotal = 0;
  QString m_status;
  double m_statusDifference = 0;
};

}  // namespace kelvu
