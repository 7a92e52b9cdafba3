#pragma once
// The resend button of a receipt whose order the server rejected: sends that one order again
// for the signed-in terminal and starts a synchronisation at once, then says how it went. The
// terminal must be known; until then nothing is sent.

#include <QObject>
#include <QPointer>
#include <memory>

namespace kelvu {

class OrderResyncActionBloc;

class OrderResend : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString orderId READ orderId WRITE setOrderId NOTIFY orderIdChanged)
  // The terminal watcher (app.terminalWatcherBloc) and the synchronisation (app.syncBloc).
  Q_PROPERTY(
      QObject* terminalWatcher READ terminalWatcher WRITE setTerminalWatcher NOTIFY readyChanged)
  Q_PROPERTY(QObject* syncBloc READ syncBloc WRITE setSyncBloc NOTIFY syncBlocChanged)
  Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
  // A resend can start: the terminal is known and none runs.
  Q_PROPERTY(bool ready READ isReady NOTIFY readyChanged)
 public:
  explicit OrderResend(QObject* parent = nullptr);
  ~OrderResend() override;

  QString orderId() const { return m_orderId; }
  void setOrderId(const QString& orderId);
  QObject* terminalWatcher() const { return m_terminalWatcher; }
  void setTerminalWatcher(QObject* watcher);
  QObject* syncBloc() const { return m_syncBloc; }
  void setSyncBloc(QObject* sync);
  bool isBusy() const;
  bool isReady() const;

  // False when nothing was sent (no order, no terminal, or a resend still runs).
  Q_INVOKABLE bool resend();

 signals:
  void orderIdChanged();
  void syncBlocChanged();
  void busyChanged();
  void readyChanged();
  void succeeded();
  void failed(const QString& message);

 private:
  void onStateChanged();
  qint64 terminalId() const;

  QString m_orderId;
  QPointer<QObject> m_terminalWatcher;
  QPointer<QObject> m_syncBloc;
  QMetaObject::Connection m_watcherConnection;
  // Made on the first resend, closed with this object.
  std::shared_ptr<OrderResyncActionBloc> m_bloc;
  bool m_busy = false;
};

}  // namespace kelvu
