#pragma once
// Behind the organisation log-out dialog: ending the session and synchronising everything
// first, and wiping the terminal only when that left nothing behind.
//
// Log-out becomes possible once a synchronisation that started after the press has succeeded,
// the terminal is online and nothing is left that a synchronisation could still send (orders,
// customers, ledger entries, shifts). What the server refused, or what can never be sent, the
// dialog names, with the way to send it again where there is one; the administrator may log
// out over it only by agreeing, record by record, to lose it. The wipe waits for a pass under
// way and keeps others out; the database is emptied first, and a failure there stops before
// the settings go, so the settings are never gone while the data remain.
// QML: import Kelvu.Settings, type OrganizationLogout.

#include <qcoro/qcorotask.h>

#include "application/connectivity/connectivity_bloc.h"
#include "application/sync/sync_bloc.h"
#include "application/terminal_watcher/terminal_watcher_bloc.h"
#include "domain/sync/sync_backlog.h"
#include "presentation/router/app_router.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <optional>

namespace kelvu {


class OrganizationLogout : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* auth MEMBER m_auth)
  Q_PROPERTY(kelvu::SyncBloc* sync READ sync WRITE setSync)
  Q_PROPERTY(kelvu::TerminalWatcherBloc* terminal MEMBER m_terminal)
  Q_PROPERTY(kelvu::ConnectivityBloc* connectivity READ connectivity WRITE setConnectivity)
  Q_PROPERTY(kelvu::AppRouter* router MEMBER m_router)
  Q_PROPERTY(bool syncRequested READ syncRequested NOTIFY changed)
  Q_PROPERTY(bool syncing READ syncing NOTIFY changed)
  Q_PROPERTY(bool online READ online NOTIFY changed)
  Q_PROPERTY(bool canLogOut READ canLogOut NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  // What a log-out would lose, as the last check found it (SyncBacklogView::lossMaps).
  Q_PROPERTY(QVariantList losses READ losses NOTIFY changed)
  // What the dialog says under its buttons; "error" kind in red.
  Q_PROPERTY(QString message READ message NOTIFY changed)
  Q_PROPERTY(bool messageIsError READ messageIsError NOTIFY changed)

 public:
  explicit OrganizationLogout(QObject* parent = nullptr);

  SyncBloc* sync() const { return m_sync; }
  void setSync(SyncBloc* sync);
  ConnectivityBloc* connectivity() const { return m_connectivity; }
  void setConnectivity(ConnectivityBloc* connectivity);
  bool syncRequested() const { return m_syncRequested; }
  bool syncing() const;
  bool online() const;
  bool canLogOut() const { return m_allowed && online() && !m_busy && !syncing(); }
  bool busy() const { return m_busy; }
  QString message() const { return m_message; }
  bool messageIsError() const { return m_messageIsError; }
  QVariantList losses() const { return m_losses; }

  // Ends the session cashier's session, then synchronises at once.
  Q_INVOKABLE void syncAll();
  // The dialog's result on Cancel: true (go to the cashier login) once the session has ended.
  Q_INVOKABLE bool cancelResult() const { return m_syncRequested; }
  // Stops the synchronisation, empties the database, then the settings, then opens the sign-in;
  // only when nothing would be lost but the records of `agreedLosses` (ids of `losses`).
  Q_INVOKABLE void logOut(const QStringList& agreedLosses = {});
  // A refused record was taken by the server: once the session has ended, another run decides
  // whether the log-out may go on.
  Q_INVOKABLE void resent();

 signals:
  void changed();
  // The database and the settings are empty; the sign-in follows. The light theme is put on
  // here, not at the press, so that a refused log-out changes nothing.
  void loggedOut();
  // A synchronisation is asked for, whose outcome the dialog tells: nothing else need tell it.
  void runRequested();

 private:
  enum class Run { none, waitingForIdle, requested, running };
  void startRun();
  void onSyncState();
  // After a run that succeeded: the log-out is allowed when nothing is left.
  QCoro::Task<> checkLeftovers();
  QCoro::Task<> wipe(QSet<QString> agreedLosses);
  void say(const QString& text, bool error);

  QPointer<QObject> m_auth;
  QPointer<SyncBloc> m_sync;
  QPointer<TerminalWatcherBloc> m_terminal;
  QPointer<ConnectivityBloc> m_connectivity;
  QPointer<AppRouter> m_router;
  bool m_syncRequested = false;
  bool m_allowed = false;
  bool m_busy = false;
  Run m_run = Run::none;
  std::optional<QDateTime> m_lastUpdateAtRequest;
  QString m_message;
  bool m_messageIsError = false;
  QVariantList m_losses;
};

}  // namespace kelvu
