#pragma once
// The state of one opening of the organisation and terminal selection sheet: the account's
// tokens (not stored), the organisation and terminal lists and the download summary, and the
// organisation and terminal tapped on its pages. The start of the download ends the sheet and
// everything beneath it.

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "application/organization_list/organization_list_bloc.h"
#include "application/pos_terminals/pos_terminals_bloc.h"
#include "application/sync_data_info/sync_data_info_bloc.h"
#include "domain/authentication/tokens.h"

namespace kelvu {

class SelectionSheetModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(kelvu::OrganizationListBloc* organizationList READ organizationList CONSTANT)
  Q_PROPERTY(kelvu::PosTerminalsBloc* posTerminals READ posTerminals CONSTANT)
  Q_PROPERTY(kelvu::SyncDataInfoBloc* syncDataInfo READ syncDataInfo CONSTANT)
  // The counts of the summary: products, categories, clients, cashiers; empty without one.
  Q_PROPERTY(QVariantMap summary READ summary NOTIFY summaryChanged)
  // "loading", "failure" or "summary": the summary page's part, for the terminal chosen last.
  Q_PROPERTY(QString summaryStatus READ summaryStatus NOTIFY summaryChanged)
 public:
  // Takes its three state holders from the registry.
  explicit SelectionSheetModel(Tokens tokens, QObject* parent = nullptr);
  ~SelectionSheetModel() override;

  OrganizationListBloc* organizationList() const { return m_organizations.get(); }
  PosTerminalsBloc* posTerminals() const { return m_terminals.get(); }
  SyncDataInfoBloc* syncDataInfo() const { return m_syncDataInfo.get(); }
  QVariantMap summary() const;
  QString summaryStatus() const;

  Q_INVOKABLE void fetchOrganizations();
  // Selects the listed organisation and fetches its terminals; answers its id and name for the
  // next page (empty when it is no longer listed).
  Q_INVOKABLE QVariantMap chooseOrganization(qint64 organizationId);
  Q_INVOKABLE void fetchTerminals();
  // Selects the terminal listed for the chosen organisation and asks for the summary; answers
  // its id and name (empty while the list shown is another organisation's).
  Q_INVOKABLE QVariantMap chooseTerminal(qint64 terminalId);
  Q_INVOKABLE void fetchSyncDataInfo();
  // Replaces every page by the first download of the chosen organisation and terminal.
  Q_INVOKABLE void startDownload();
  // Closes the state holders; the sheet calls it when it closes.
  Q_INVOKABLE void close();

 signals:
  void summaryChanged();

 private:
  Tokens m_tokens;
  std::shared_ptr<OrganizationListBloc> m_organizations;
  std::shared_ptr<PosTerminalsBloc> m_terminals;
  std::shared_ptr<SyncDataInfoBloc> m_syncDataInfo;
  std::optional<Organization> m_organization;
  std::optional<PosTerminal> m_terminal;

  // The summary's answer when it is about the chosen organisation and terminal.
  bool summaryIsCurrent() const;
};

}  // namespace kelvu
