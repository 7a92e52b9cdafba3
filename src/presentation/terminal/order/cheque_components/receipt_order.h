#pragma once
// One stored order as the on-screen receipt shows it, for QML: the details, the lines with
// their price texts, the totals and the payments. Amounts are formatted numbers; the screen
// adds the currency word of the current language. Without an order every text is empty.

#include <QDateTime>
#include <QObject>
#include <QVariantList>
#include <optional>

#include "domain/orders/order_with_details.h"

namespace kelvu {

class ReceiptOrder : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool hasOrder READ hasOrder NOTIFY changed)
  Q_PROPERTY(QString orderId READ orderId NOTIFY changed)
  Q_PROPERTY(QString shortId READ shortId NOTIFY changed)
  Q_PROPERTY(QString cashierName READ cashierName NOTIFY changed)
  Q_PROPERTY(bool hasSalesman READ hasSalesman NOTIFY changed)
  Q_PROPERTY(QString salesmanName READ salesmanName NOTIFY changed)
  Q_PROPERTY(bool hasClient READ hasClient NOTIFY changed)
  Q_PROPERTY(QString clientName READ clientName NOTIFY changed)
  Q_PROPERTY(bool showsPaymentMethod READ showsPaymentMethod NOTIFY changed)
  Q_PROPERTY(QString paymentMethodName READ paymentMethodName NOTIFY changed)
  Q_PROPERTY(QString dateText READ dateText NOTIFY changed)
  Q_PROPERTY(bool isRefunded READ isRefunded NOTIFY changed)
  Q_PROPERTY(bool invalidated READ invalidated NOTIFY changed)
  Q_PROPERTY(QString refusalReason READ refusalReason NOTIFY changed)
  // Not refused: the server never confirmed the order and may hold it.
  Q_PROPERTY(bool unconfirmed READ unconfirmed NOTIFY changed)
  Q_PROPERTY(QVariantList lines READ lines NOTIFY changed)
  Q_PROPERTY(bool hasAdjustment READ hasAdjustment NOTIFY changed)
  Q_PROPERTY(bool isDiscount READ isDiscount NOTIFY changed)
  Q_PROPERTY(QString subtotalText READ subtotalText NOTIFY changed)
  Q_PROPERTY(QString adjustmentText READ adjustmentText NOTIFY changed)
  Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
  Q_PROPERTY(QVariantList payments READ payments NOTIFY changed)
  Q_PROPERTY(bool hasChange READ hasChange NOTIFY changed)
  Q_PROPERTY(QString changeText READ changeText NOTIFY changed)
 public:
  explicit ReceiptOrder(QObject* parent = nullptr);
  explicit ReceiptOrder(std::optional<OrderWithDetails> order, QObject* parent = nullptr);

  const std::optional<OrderWithDetails>& order() const { return m_order; }
  void setOrder(std::optional<OrderWithDetails> order);

  bool hasOrder() const { return m_order.has_value(); }
  QString orderId() const;
  // "#" and the last group of the id.
  QString shortId() const;
  // Last name, a blank, first name.
  QString cashierName() const;
  bool hasSalesman() const;
  QString salesmanName() const;
  bool hasClient() const;
  // First name, a blank, last name.
  QString clientName() const;
  // The row shows the single payment's method; with several payments they are listed below
  // the total instead.
  bool showsPaymentMethod() const;
  QString paymentMethodName() const;
  // "yyyy-MM-dd HH:mm:ss"; empty without an order.
  QString dateText() const;
  bool isRefunded() const;
  bool invalidated() const;
  // The server's own words for refusing the order; empty when it gave none.
  QString refusalReason() const;
  bool unconfirmed() const;
  // One map per line: number, name, discounted, quantity, listPrice, listTotal,
  // discountedPrice, discountedTotal.
  QVariantList lines() const;
  bool hasAdjustment() const;
  // The adjustment is a discount (sign "-"), else a markup ("+").
  bool isDiscount() const;
  QString subtotalText() const;
  // The sign and the absolute difference.
  QString adjustmentText() const;
  QString totalText() const;
  // With more than one payment: one map per payment (name, amount); else empty.
  QVariantList payments() const;
  bool hasChange() const;
  QString changeText() const;

 signals:
  void changed();

 private:
  std::optional<OrderWithDetails> m_order;
};

}  // namespace kelvu
