#pragma once
// The state of one opening of the organisation and terminal selection sheet: the account's
// tokens (not stored), the organisation and terminal lists and the download summary, and the
// organisation and terminal tapped on its pages. The start of the download ends the sheet and
// everything beneath it.

#include <qcoro/qcorotask.h>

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
  // What the till holds of another organisation or terminal that the back office does not have,
  // found as the download was asked for: organization and terminal (their names) and records
  // (as SyncBacklogView::lossMaps gives them). Empty while there is nothing to ask.
  Q_PROPERTY(QVariantMap otherTill READ otherTill NOTIFY otherTillChanged)
  // The download was asked for and has not started yet: the till is being read first, or the
  // chosen organisation's terminals are still on their way.
  Q_PROPERTY(bool starting READ starting NOTIFY otherTillChanged)
  // Why the till could not be read; empty otherwise.
  Q_PROPERTY(QString startFailure READ startFailure NOTIFY otherTillChanged)
 public:
  // Takes its three state holders from the registry.
  explicit SelectionSheetModel(Tokens tokens, QObject* parent = nullptr);
  ~SelectionSheetModel() override;

  OrganizationListBloc* organizationList() const { return m_organizations.get(); }
  PosTerminalsBloc* posTerminals() const { return m_terminals.get(); }
  SyncDataInfoBloc* syncDataInfo() const { return m_syncDataInfo.get(); }
  QVariantMap summary() const;
  QString summaryStatus() const;
  QVariantMap otherTill() const { return m_otherTill; }
  bool starting() const { return m_starting || m_waitingForTerminals.has_value(); }
  QString startFailure() const { return m_startFailure; }

  Q_INVOKABLE void fetchOrganizations();
  // Selects the listed organisation and fetches its terminals; answers its id and name for the
  // next page (empty when it is no longer listed).
  Q_INVOKABLE QVariantMap chooseOrganization(qint64 organizationId);
  Q_INVOKABLE void fetchTerminals();
  // Selects the terminal listed for the chosen organisation and asks for the summary; answers
  // its id and name (empty while the list shown is another organisation's).
  Q_INVOKABLE QVariantMap chooseTerminal(qint64 terminalId);
  Q_INVOKABLE void fetchSyncDataInfo();
  // Replaces every page by the first download of the chosen organisation and terminal, unless
  // the till holds records of another one the back office does not have: otherTill names them
  // then, and nothing starts.
  Q_INVOKABLE void startDownload();
  // The download after all, losing the records of the other till named by `ids`.
  Q_INVOKABLE void startDownloadLosing(const QStringList& ids);
  // The records of the other till stay: nothing starts, and the question is forgotten.
  Q_INVOKABLE void keepOtherTillRecords();
  // Closes the state holders; the sheet calls it when it closes.
  Q_INVOKABLE void close();

 signals:
  void summaryChanged();
  void otherTillChanged();

 private:
  Tokens m_tokens;
  std::shared_ptr<OrganizationListBloc> m_organizations;
  std::shared_ptr<PosTerminalsBloc> m_terminals;
  std::shared_ptr<SyncDataInfoBloc> m_syncDataInfo;
  std::optional<Organization> m_organization;
  std::optional<PosTerminal> m_terminal;

  // The summary's answer when it is about the chosen organisation and terminal and came after
  // it was last asked for.
  bool summaryIsCurrent() const;
  // A summary was asked for and the summary's bloc has not moved since: the answer it holds,
  // even one about the same choice, is from before. The request waits a moment before it
  // goes, and the start pressed in that moment would go on an answer about to be replaced.
  bool m_summaryAsked = false;
  QCoro::Task<> askAboutOtherTills(Organization organization, PosTerminal terminal);
  void download(const QStringList& agreedLosses);

  // The terminals listed are the chosen organisation's own.
  bool terminalsListed() const;

  QVariantMap m_otherTill;
  bool m_starting = false;
  // A download asked for before the chosen organisation's terminals came, with the records of
  // another till agreed to be lost: it starts as they come.
  std::optional<QStringList> m_waitingForTerminals;
  QString m_startFailure;
};

}  // namespace kelvu
