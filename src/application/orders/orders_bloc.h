#pragma once
// Order submission: the selected buyer's cart becomes a stored order with its lines, payments,
// stock change and customer ledger entries, all in one transaction of the orders repository.
// A single method that is not cash-like pays the whole total at once; otherwise the screen is
// told to open the payment amounts form, whose confirmation comes back as the order to store.

#include <QList>
#include <memory>
#include <optional>
#include <variant>

#include "core/bloc.h"
#include "domain/buyers/cart_records.h"
#include "domain/orders/i_orders_local_repository.h"
#include "domain/payment_methods/payment_method.h"

namespace kelvu {

namespace orders_event {
// Both events carry the same order; only the name of the lines' field differs.
#define KELVU_ORDER_REQUEST_FIELDS(Event) \
  QList<PaymentMethod> paymentMethods;    \
  qint64 buyerId = 0;                     \
  std::optional<QString> clientId;        \
  std::optional<qint64> salesmanId;       \
  double totalAmount = 0;                 \
  double totalPriceWithoutDiscount = 0;   \
  std::optional<double> changeAmount;     \
  qint64 staffId = 0;                     \
  bool operator==(const Event&) const = default;

struct InitPaymentMethods {
  QList<CartItemWithProduct> cartProducts;
  KELVU_ORDER_REQUEST_FIELDS(InitPaymentMethods)
  KELVU_VALUE_TEXT("OrdersEvent.initPaymentMethods", cartProducts, paymentMethods, buyerId,
                   clientId, salesmanId, totalAmount, totalPriceWithoutDiscount, changeAmount,
                   staffId)
};
struct SubmittedOrder {
  QList<CartItemWithProduct> cartItems;
  KELVU_ORDER_REQUEST_FIELDS(SubmittedOrder)
  KELVU_VALUE_TEXT("OrdersEvent.submittedOrder", cartItems, paymentMethods, buyerId, clientId,
                   salesmanId, totalAmount, totalPriceWithoutDiscount, changeAmount, staffId)
};
#undef KELVU_ORDER_REQUEST_FIELDS
}  // namespace orders_event

using OrdersEvent = std::variant<orders_event::InitPaymentMethods, orders_event::SubmittedOrder>;

struct OrdersInitialState {
  bool operator==(const OrdersInitialState&) const = default;
  KELVU_VALUE_TEXT("OrdersState.initial")
};
struct OrdersSubmittingState {
  bool operator==(const OrdersSubmittingState&) const = default;
  KELVU_VALUE_TEXT("OrdersState.submitting")
};
struct OrdersSubmittedSuccessState {
  OrderWithDetails details;
  bool operator==(const OrdersSubmittedSuccessState&) const = default;
  KELVU_VALUE_TEXT("OrdersState.submittedSuccess", details)
};
struct OrdersFailedToSubmitState {
  QString message;
  bool operator==(const OrdersFailedToSubmitState&) const = default;
  KELVU_VALUE_TEXT("OrdersState.failedToSubmit", message)
};
struct OrdersMultiplePaymentMethodsSelectedState {
  QList<PaymentMethod> paymentMethods;
  QList<CartItemWithProduct> cartItems;
  double totalAmount = 0;
  std::optional<qint64> salesmanId;
  bool operator==(const OrdersMultiplePaymentMethodsSelectedState&) const = default;
  KELVU_VALUE_TEXT("OrdersState.multiplePaymentMethodsSelected", paymentMethods, cartItems,
                   totalAmount, salesmanId)
};
using OrdersState =
    std::variant<OrdersInitialState, OrdersSubmittingState, OrdersSubmittedSuccessState,
                 OrdersFailedToSubmitState, OrdersMultiplePaymentMethodsSelectedState>;

extern template class Bloc<OrdersEvent, OrdersState>;
class OrdersBloc : public Bloc<OrdersEvent, OrdersState> {
  Q_OBJECT
  Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY stateChanged)
  Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY stateChanged)
  // The stored order's id after a success, else empty.
  Q_PROPERTY(QString submittedOrderId READ submittedOrderId NOTIFY stateChanged)

 public:
  explicit OrdersBloc(std::shared_ptr<IOrdersLocalRepository> repository);

  bool isSubmitting() const { return std::holds_alternative<OrdersSubmittingState>(state()); }
  QString failureMessage() const;
  QString submittedOrderId() const;

 signals:
  // The payment amounts form is to open for this total (the signal state lasts only a moment;
  // C++ readers take the request from the state).
  void paymentAmountsRequested(double totalAmount);

 private:
  QCoro::Task<> onInit(orders_event::InitPaymentMethods e, Emit emitter);
  QCoro::Task<> onSubmitted(orders_event::SubmittedOrder e, Emit emitter);

  std::shared_ptr<IOrdersLocalRepository> m_repository;
  bool m_submitting = false;
};

}  // namespace kelvu
