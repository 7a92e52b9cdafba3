/*
 * Takes a sale from the payment choice to the stored order. onInit either queues a SubmittedOrder
 * itself or announces the request and leaves it to a later SubmittedOrder to carry the amounts.
 * onSubmitted builds the order, its lines and its payments in memory, hands all three to the
 * repository in one call and ends in a success or a failure state. Both handlers share
 * m_submitting, which is set only while onSubmitted is building and storing an order.
 */
#include "application/orders/orders_bloc.h"

#include <QDateTime>
#include <QUuid>

#include "core/crash_reporter.h"
#include "core/error_text.h"
#include "domain/buyers/cart_pricing.h"
#include "domain/core/local_failure_exception.h"
#include "generated/messages.h"

namespace kelvu {

template class Bloc<OrdersEvent, OrdersState>;

namespace {

OrdersProductsCompanion lineOf(const CartItemWithProduct& item, qint64 cartId) {
  const auto& product = item.product;
  OrdersProductsCompanion line;
  line.cartId = cartId;
  line.productId = product.id;
  // The cart charges whole unit prices: the line keeps those, so that the receipt and the
  // upload work from what the cashier confirmed, not from a fraction of a sum nobody paid.
  const double listPrice = roundHalfAwayFromZero(product.defaultPrice);
  // Both prices are rounded before they are compared, so a difference that rounding removes does
  // not count: a list price of 99.6 and an effective price of 100.4 both become 100, and
  // effectiveProductPrice stays null.
  const double effective = roundHalfAwayFromZero(product.effectivePrice);
  line.productPrice = listPrice;
  // A custom price that does not lower the price is not charged, so it is not stored either.
  line.customProductPrice = cartLineDiscounted(item) ? cartLineUnitPrice(item) : 0.0;
  line.effectiveProductPrice =
      effective != listPrice ? std::optional<double>(effective) : std::nullopt;
  line.productName = product.name;
  line.quantity = item.cartItem.quantity;
  // An id of -1 means the same as no price type here, and both are stored as null.
  line.priceTypeId =
      product.priceTypeId && *product.priceTypeId != -1 ? product.priceTypeId : std::nullopt;
  line.date = QDateTime::currentDateTime();
  return line;
}

OrderPaymentMethodsCompanion paymentOf(const PaymentMethod& method) {
  OrderPaymentMethodsCompanion payment;
  payment.paymentMethod = method.name;
  payment.paymentMethodId = method.id;
  payment.amount = method.amount;
  return payment;
}

}  // namespace

OrdersBloc::OrdersBloc(std::shared_ptr<IOrdersLocalRepository> repository)
    : Bloc(OrdersInitialState{}), m_repository(std::move(repository)) {
  on<orders_event::InitPaymentMethods>(&OrdersBloc::onInit);
  // A second submission while one is being stored is the same sale tapped twice.
  on<orders_event::SubmittedOrder>(&OrdersBloc::onSubmitted, EventMode::Droppable);
}

QCoro::Task<> OrdersBloc::onInit(orders_event::InitPaymentMethods e, Emit emitter) {
  // While an order is being stored this request is ignored; otherwise its states would replace
  // OrdersSubmittingState and isSubmitting would turn false before the store has ended.
  if (m_submitting) co_return;
  if (e.cartProducts.isEmpty()) {
    emitter(OrdersFailedToSubmitState{S().cartIsEmpty()});
    co_return;
  }
  // With one card-like method and a total of 250 the order gets a single payment of 250 and no
  // change, whatever amount or changeAmount the event carried. A single cash method, several
  // methods or an empty list go on to the form.
  if (e.paymentMethods.size() == 1 &&
      e.paymentMethods.first().paymentType != PaymentMethod::kCash) {
    add(orders_event::SubmittedOrder{e.cartProducts,
                                     {e.paymentMethods.first().withAmount(e.totalAmount)},
                                     e.buyerId,
                                     e.clientId,
                                     e.salesmanId,
                                     e.totalAmount,
                                     e.totalPriceWithoutDiscount,
                                     std::nullopt,
                                     e.staffId});
    co_return;
  }
  const OrdersMultiplePaymentMethodsSelectedState request{e.paymentMethods, e.cartProducts,
                                                          e.totalAmount, e.salesmanId};
  // The request state goes out before the signal, so that a directly connected slot can still read
  // the methods and the cart from it; only then does the state return to initial.
  emitter(request);
  emit paymentAmountsRequested(e.totalAmount);
  emitter(OrdersInitialState{});
}

QCoro::Task<> OrdersBloc::onSubmitted(orders_event::SubmittedOrder e, Emit emitter) {
  if (m_submitting) co_return;
  if (e.cartItems.isEmpty()) {
    emitter(OrdersFailedToSubmitState{S().cartIsEmpty()});
    co_return;
  }
  m_submitting = true;
  emitter(OrdersSubmittingState{});
  std::optional<OrderWithDetails> stored;
  QString failure;
  try {
    OrdersCompanion order;
    order.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The buyer's id serves as the cart id, and lineOf below gets the same value, so the order and
    // its lines agree on it.
    order.cartId = e.buyerId;
    order.clientId = e.clientId;
    order.salesmanId = e.salesmanId;
    // Always a value: a staffId of 0 is stored as 0, not as null.
    order.staffId = std::optional<qint64>(e.staffId);
    order.totalPrice = e.totalAmount;
    order.totalPriceWithoutDiscount = e.totalPriceWithoutDiscount;
    order.changeAmount = e.changeAmount;
    order.date = QDateTime::currentDateTime();
    QList<OrdersProductsCompanion> lines;
    for (const auto& item : e.cartItems) lines.append(lineOf(item, e.buyerId));
    QList<OrderPaymentMethodsCompanion> payments;
    for (const auto& method : e.paymentMethods) payments.append(paymentOf(method));
    // The repository writes the customer's ledger entries in the order's own transaction.
    stored = co_await m_repository->orderSubmitted(std::move(order), std::move(lines),
                                                   std::move(payments));
  } catch (const LocalFailureException& error) {
    // This kind of failure is only logged and shown as a general message; the other exceptions,
    // caught below, also go to the crash reporter with the event and its amounts.
    devLog(error.toString());
    failure = S().creatingOrderError();
  } catch (...) {
    failure = errorText(std::current_exception());
    CrashReporter::instance().captureException(
        failure + QStringLiteral(" (event: ") + e.toString() + QStringLiteral(", totalAmount: ") +
            valueText(e.totalAmount) + QStringLiteral(", buyerId: ") + valueText(e.buyerId) +
            QStringLiteral(", clientId: ") + valueText(e.clientId) +
            QStringLiteral(", changeAmount: ") + valueText(e.changeAmount) +
            QStringLiteral(", staffId: ") + valueText(e.staffId) +
            QStringLiteral(", totalPriceWithoutDiscount: ") +
            valueText(e.totalPriceWithoutDiscount) + QLatin1Char(')'),
        QStringLiteral("OrdersBloc"));
  }
  // Both catch clauses fall through to here, so the flag is cleared after a failed store too. Left
  // set, it would make both handlers ignore every later request.
  m_submitting = false;
  if (stored)
    emitter(OrdersSubmittedSuccessState{*stored});
  else
    emitter(OrdersFailedToSubmitState{failure});
}

// Empty in every state but the failed one, so the text disappears once the next submission starts.
QString OrdersBloc::failureMessage() const {
  const auto* failed = std::get_if<OrdersFailedToSubmitState>(&state());
  return failed ? failed->message : QString();
}

QString OrdersBloc::submittedOrderId() const {
  const auto* done = std::get_if<OrdersSubmittedSuccessState>(&state());
  return done ? done->details.order.id : QString();
}

}  // namespace kelvu

#include "moc_orders_bloc.cpp"
