#pragma once
// Beside the accounts section: the stored money accounts, and their download from the server
// through a first-download holder of the section's own, which then goes on with the products,
// payment methods, customers and staff as the first download does.
//
// The holder lives and goes with the section: leaving the section ends the download with the
// step under way, so that no download runs on unseen into a till a log-out empties meanwhile
// (the download also takes its turn among the synchronisations, and a log-out waits for the
// step under way). A section opened again has a holder of its own, idle until it is pressed.

#include <QObject>
#include <QString>
#include <QVariantList>
#include <memory>

#include "application/org_accounts/org_accounts_bloc.h"
#include "application/sync_organization/sync_organization_bloc.h"

namespace kelvu {

class TerminalWatcherBloc;

class AccountsSettingsModel : public QObject {
  Q_OBJECT
  // One map per account, in the stored order: id, name, type; the numbers as texts, in full.
  Q_PROPERTY(QVariantList accounts READ accounts NOTIFY changed)
  // What the body shows: "loading", "error", "empty" or "list".
  Q_PROPERTY(QString view READ view NOTIFY changed)
  Q_PROPERTY(QString readError READ readError NOTIFY changed)
  // The download is under way (the accounts or the steps after them).
  Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY changed)

 public:
  explicit AccountsSettingsModel(QObject* parent = nullptr);
  ~AccountsSettingsModel() override;

  QVariantList accounts() const;
  QString view() const;
  QString readError() const { return m_reader->errorMessage(); }
  bool isSyncing() const;
  SyncOrganizationBloc* syncBloc() const { return m_sync.get(); }

  // Downloads the accounts for the watcher's terminal with the stored tokens; nothing while a
  // download runs. A press that cannot start one says why.
  Q_INVOKABLE void sync(kelvu::TerminalWatcherBloc* terminalWatcher);

 signals:
  void changed();
  // kind: "success" or "error".
  void notice(const QString& kind, const QString& message);

 private:
  QCoro::Task<> start(qint64 posTerminalId, qint64 organizationId);
  void followSync();

  std::shared_ptr<OrgAccountsBloc> m_reader;
  std::shared_ptr<SyncOrganizationBloc> m_sync;
  bool m_sawRead = false;
  bool m_readDone = false;
  // The accounts step's outcome as last told: each new one is told once.
  bool m_toldLoaded = false;
  bool m_toldFailed = false;
  bool m_starting = false;
};

}  // namespace kelvu
