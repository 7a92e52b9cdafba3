#pragma once
// The receipt view's state: the order it shows (loaded by id when the view starts), its
// refund, and what the view reads of the signed-in terminal. After a failed refund the order
// loaded before stays shown beside the error; a failed load shows the error and no order.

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
  // The terminal watcher (app.terminalWatcherBloc).
  Q_PROPERTY(
      QObject* terminalWatcher READ terminalWatcher WRITE setTerminalWatcher NOTIFY terminalChanged)
  Q_PROPERTY(Status status READ status NOTIFY statusChanged)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY statusChanged)
  Q_PROPERTY(kelvu::ReceiptOrder* order READ order CONSTANT)
  Q_PROPERTY(QString organizationName READ organizationName NOTIFY terminalChanged)
  // Resending needs the terminal's id.
  Q_PROPERTY(bool terminalKnown READ terminalKnown NOTIFY terminalChanged)
 public:
  enum Status { Initial, Loading, Loaded, Failed };
  Q_ENUM(Status)

  explicit OrderListChequeState(QObject* parent = nullptr);
  ~OrderListChequeState() override;

  QString orderId() const { return m_orderId; }
  void setOrderId(const QString& orderId);
  QObject* terminalWatcher() const { return m_terminalWatcher; }
  void setTerminalWatcher(QObject* watcher);
  Status status() const { return m_status; }
  QString errorMessage() const { return m_errorMessage; }
  ReceiptOrder* order() const { return m_order; }
  QString organizationName() const;
  bool terminalKnown() const;

  void classBegin() override {}
  // Loads the order once the view is complete.
  void componentComplete() override;

  Q_INVOKABLE void load();
  Q_INVOKABLE void refund();

 signals:
  void orderIdChanged();
  void terminalChanged();
  void statusChanged();

 private:
  QCoro::Task<> run(bool refunding);
  void setStatus(Status status, const QString& error = {});

  QString m_orderId;
  QPointer<QObject> m_terminalWatcher;
  QMetaObject::Connection m_terminalConnection;
  Status m_status = Initial;
  QString m_errorMessage;
  ReceiptOrder* m_order;
  quint64 m_latest = 0;
};

}  // namespace kelvu
