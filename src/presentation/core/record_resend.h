#pragma once
// What the resend buttons of the records the server refused share: the terminal they are sent
// for, one resend at a time, a synchronisation at once afterwards, and how it went. The
// terminal must be known; until then nothing is sent.

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "domain/sync/i_sync_repository.h"

namespace kelvu {

class RecordResend : public QObject {
  Q_OBJECT
  // The terminal watcher (app.terminalWatcherBloc) and the synchronisation (app.syncBloc).
  Q_PROPERTY(
      QObject* terminalWatcher READ terminalWatcher WRITE setTerminalWatcher NOTIFY readyChanged)
  Q_PROPERTY(QObject* syncBloc READ syncBloc WRITE setSyncBloc NOTIFY syncBlocChanged)
  Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
  // A resend can start: the terminal is known and none runs.
  Q_PROPERTY(bool ready READ isReady NOTIFY readyChanged)
 public:
  using QObject::QObject;

  QObject* terminalWatcher() const { return m_terminalWatcher; }
  void setTerminalWatcher(QObject* watcher);
  QObject* syncBloc() const { return m_syncBloc; }
  void setSyncBloc(QObject* sync);
  bool isBusy() const { return m_busy; }
  bool isReady() const { return terminalId() != 0 && !m_busy; }

  // False when nothing was sent (no record, no terminal, or a resend still runs).
  Q_INVOKABLE bool resend();

 signals:
  void syncBlocChanged();
  void busyChanged();
  void readyChanged();
  void succeeded();
  void failed(const QString& message);

 protected:
  // Sends the record for the terminal; false when there is no record to send. The outcome is
  // told through finish().
  virtual bool send(qint64 posId) = 0;
  // Runs a resend of the synchronisation repository and tells how it went; once the server
  // took the record, a synchronisation starts at once.
  using Resend = std::function<QCoro::Task<NetworkResult<Unit>>(ISyncRepository&)>;
  QCoro::Task<> sendThrough(Resend resend);
  void setBusy(bool busy);
  // Ends a resend and tells how it went.
  void finish(bool succeeded, const QString& message = {});
  // The periodic synchronisation runs at once and starts its timer afresh.
  void synchronise();
  qint64 terminalId() const;

 private:
  QPointer<QObject> m_terminalWatcher;
  QPointer<QObject> m_syncBloc;
  QMetaObject::Connection m_watcherConnection;
  bool m_busy = false;
};

}  // namespace kelvu
