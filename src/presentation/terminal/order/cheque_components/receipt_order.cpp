/*
 * Derives the texts and flags of a receipt from one optional order. Nothing is cached: each getter
 * works its value out again from the order when read, and setOrder() announces them all with a
 * single signal. Sums come from the shared order amounts rather than from adding up the line
 * texts, and getters that need an optional part first ask the matching has-method.
 */
#include "presentation/terminal/order/cheque_components/receipt_order.h"

#include <cmath>

#include "core/l10n/formatting.h"
#include "domain/orders/order_amounts.h"
#include "domain/sync/sync_backlog.h"

namespace kelvu {

ReceiptOrder::ReceiptOrder(QObject* parent) : QObject(parent) {}

ReceiptOrder::ReceiptOrder(std::optional<OrderWithDetails> order, QObject* parent)
    : QObject(parent), m_order(std::move(order)) {}

// An order equal to the current one raises no signal, so bindings are not evaluated again for
// nothing.
void ReceiptOrder::setOrder(std::optional<OrderWithDetails> order) {
  if (m_order == order) return;
  m_order = std::move(order);
  emit changed();
}

QString ReceiptOrder::orderId() const { return m_order ? m_order->order.id : QString(); }

QString ReceiptOrder::shortId() const {
  if (!m_order) return {};
  // An id "a1-b2-c3" gives "#c3"; an id without a hyphen is shown whole.
  return QLatin1Char('#') + m_order->order.id.split(QLatin1Char('-')).last();
}

QString ReceiptOrder::cashierName() const {
  if (!m_order || !m_order->cashier) return {};
  // As the sale's drawer and the printed receipt write a person: first name, then last name.
  return m_order->cashier->fullName();
}

bool ReceiptOrder::hasSalesman() const { return m_order && m_order->salesman; }

QString ReceiptOrder::salesmanName() const {
  if (!hasSalesman()) return {};
  return m_order->salesman->fullName();
}

bool ReceiptOrder::hasClient() const { return m_order && m_order->client; }

QString ReceiptOrder::clientName() const {
  if (!hasClient()) return {};
  return m_order->client->firstName + QLatin1Char(' ') + m_order->client->lastName;
}

// Also true without an order or without payments; the method name is then empty. From two payments
// on this turns false and payments() fills instead, so the two never show together.
bool ReceiptOrder::showsPaymentMethod() const { return !m_order || m_order->payments.size() <= 1; }

QString ReceiptOrder::paymentMethodName() const {
  if (!m_order || m_order->payments.size() != 1) return {};
  return m_order->payments.first().paymentMethod;
}

QString ReceiptOrder::dateText() const {
  if (!m_order) return {};
  return formatNumericDateTime(m_order->order.date, QStringLiteral("yyyy-MM-dd"), true);
}

bool ReceiptOrder::isRefunded() const { return m_order && m_order->order.isRefunded; }

bool ReceiptOrder::invalidated() const { return m_order && m_order->order.invalidated; }

QString ReceiptOrder::refusalReason() const {
  return m_order ? m_order->order.refusalReason.value_or(QString()) : QString();
}

// A subset of invalidated(): the order must be marked so and its count of unconfirmed uploads must
// have reached the limit.
bool ReceiptOrder::unconfirmed() const {
  return m_order && m_order->order.invalidated &&
         m_order->order.unconfirmedUploads >= kUnconfirmedUploadsLimit;
}

QVariantList ReceiptOrder::lines() const {
  QVariantList out;
  if (!m_order) return out;
  int number = 0;
  for (const auto& line : m_order->products) {
    const bool discounted = isDiscounted(line);
    const double price = effectivePrice(line);
    // List price 100, effective price 80 and quantity 3 give totals of 300 and 240. The list texts
    // are always filled, while the discounted ones stay empty on a line that is not discounted.
    // Numbers start at 1.
    out.append(QVariantMap{
        {QStringLiteral("number"), ++number},
        {QStringLiteral("name"), line.productName},
        {QStringLiteral("discounted"), discounted},
        {QStringLiteral("quantity"), showAsIntString(line.quantity)},
        {QStringLiteral("listPrice"), formatNumber(line.productPrice)},
        {QStringLiteral("listTotal"), formatNumber(line.productPrice * line.quantity)},
        {QStringLiteral("discountedPrice"), discounted ? formatNumber(price) : QString()},
        {QStringLiteral("discountedTotal"),
         discounted ? formatNumber(price * line.quantity) : QString()},
    });
  }
  return out;
}

bool ReceiptOrder::hasAdjustment() const {
  return m_order && amountsOf(m_order->products).hasAdjustment();
}

// False for a markup and also for no difference at all, so it only tells the direction once
// hasAdjustment() is true.
bool ReceiptOrder::isDiscount() const {
  return m_order && amountsOf(m_order->products).difference() > 0;
}

QString ReceiptOrder::subtotalText() const {
  return m_order ? formatNumber(amountsOf(m_order->products).subtotal) : QString();
}

QString ReceiptOrder::adjustmentText() const {
  if (!hasAdjustment()) return {};
  const double d = amountsOf(m_order->products).difference();
  // The sign is the reverse of the difference's: 20 is shown as a minus and 20, -20 as a plus and
  // 20. The absolute value keeps a second sign out of the text.
  return (d > 0 ? QStringLiteral("-") : QStringLiteral("+")) + formatNumber(std::abs(d));
}

QString ReceiptOrder::totalText() const {
  return m_order ? formatNumber(amountsOf(m_order->products).total) : QString();
}

QVariantList ReceiptOrder::payments() const {
  QVariantList out;
  if (!m_order || m_order->payments.size() <= 1) return out;
  for (const auto& p : m_order->payments)
    out.append(QVariantMap{{QStringLiteral("name"), p.paymentMethod},
                           {QStringLiteral("amount"), formatNumber(p.amount)}});
  return out;
}

// Tests that an amount is stored, not that it is above zero: a stored change of 0 still counts.
bool ReceiptOrder::hasChange() const { return m_order && m_order->order.changeAmount.has_value(); }

QString ReceiptOrder::changeText() const {
  return hasChange() ? formatNumber(*m_order->order.changeAmount) : QString();
}

}  // namespace kelvu

#include "moc_receipt_order.cpp"
