#pragma once
// The receipt view's state: the order it shows (loaded by id when the view starts) and its
// refund. After a failed refund the order loaded before stays shown beside the error; a failed
// load shows the error and no order.

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>

#include "presentation/terminal/order/cheque_components/receipt_order.h"

namespace kelvu {

class OrderListChequeState : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(QString orderId READ orderId WRITE setOrderId NOTIFY orderIdChanged)
  Q_PROPERTY(Status status READ status NOTIFY statusChanged)
  // The technical cause of the last failure: the store's own words, or the order's id when the
  // order is not stored here (orderMissing).
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY statusChanged)
  Q_PROPERTY(bool orderMissing READ orderMissing NOTIFY statusChanged)
  Q_PROPERTY(kelvu::ReceiptOrder* order READ order CONSTANT)
 public:
  enum Status { Initial, Loading, Loaded, Failed };
  Q_ENUM(Status)

  explicit OrderListChequeState(QObject* parent = nullptr);

  QString orderId() const { return m_orderId; }
  void setOrderId(const QString& orderId);
  Status status() const { return m_status; }
  QString errorMessage() const { return m_errorMessage; }
  bool orderMissing() const { return m_orderMissing; }
  ReceiptOrder* order() const { return m_order; }

  void classBegin() override {}
  // Loads the order once the view is complete.
  void componentComplete() override;

  Q_INVOKABLE void load();
  Q_INVOKABLE void refund();

 signals:
  void orderIdChanged();
  void statusChanged();

 private:
  QCoro::Task<> run(bool refunding);
  void setStatus(Status status, const QString& error = {}, bool missing = false);

  QString m_orderId;
  Status m_status = Initial;
  QString m_errorMessage;
  bool m_orderMissing = false;
  ReceiptOrder* m_order;
  quint64 m_latest = 0;
  bool m_complete = false;
};

}  // namespace kelvu
