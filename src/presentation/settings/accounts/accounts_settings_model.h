#pragma once
// Beside the accounts section: the stored money accounts, and their download from the server
// through a first-download holder of the section's own, which then goes on with the products,
// payment methods, customers and staff as the first download does.
//
// The download runs to its end even when the section is left meanwhile: stopping it half-way
// would leave the accounts new and the rest old. Until it ends, a section opened again follows
// the same download instead of starting a second one beside it.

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

  // Downloads the accounts for the watcher's terminal with the stored tokens; nothing without
  // a terminal or an access token, or while a download runs.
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
  bool m_accountsLoading = false;
  bool m_starting = false;
};

}  // namespace kelvu
