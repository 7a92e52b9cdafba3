/*
 * Carries the choice of organisation and terminal through to the start of the download. Choosing
 * an organisation asks for its terminals, and choosing a terminal asks for the summary. A start
 * first reads the till for records of other tills, then either puts the question in otherTill or
 * goes on to download(), which hands the choice to the router. Answers come later, as state
 * changes of the blocs, so what a bloc holds may belong to an earlier choice: its ids are compared
 * with the chosen ones before it is used.
 */
#include "presentation/authentication/organization_selection/selection_sheet_model.h"

#include <QPointer>
#include <utility>

#include "core/error_text.h"
#include "core/injector.h"
#include "domain/sync/till_owner.h"
#include "generated/messages.h"
#include "presentation/core/sync_backlog_view.h"
#include "presentation/router/app_router.h"

namespace kelvu {

SelectionSheetModel::SelectionSheetModel(Tokens tokens, QObject* parent)
    : QObject(parent),
      m_tokens(std::move(tokens)),
      m_organizations(appInjector().get<OrganizationListBloc>()),
      m_terminals(appInjector().get<PosTerminalsBloc>()),
      m_syncDataInfo(appInjector().get<SyncDataInfoBloc>()) {
  connect(m_syncDataInfo.get(), &BlocBase::stateChanged, this, [this] {
    m_summaryAsked = false;
    emit summaryChanged();
  });
  connect(m_terminals.get(), &BlocBase::stateChanged, this, [this] {
    if (!m_waitingForTerminals || !terminalsListed()) return;
    // The wait is emptied before download() runs, so starting() no longer counts it and a further
    // state change of the terminals cannot start the same download twice.
    const QStringList agreed = *std::exchange(m_waitingForTerminals, std::nullopt);
    emit otherTillChanged();
    download(agreed);
  });
}

bool SelectionSheetModel::terminalsListed() const {
  return m_organization && m_terminals->state().organizationId == m_organization->id;
}

// The sheet may have called close() already, so the blocs can be closed twice.
SelectionSheetModel::~SelectionSheetModel() { close(); }

void SelectionSheetModel::close() {
  m_organizations->close();
  m_terminals->close();
  m_syncDataInfo->close();
}

bool SelectionSheetModel::summaryIsCurrent() const {
  return m_organization && m_terminal && !m_summaryAsked &&
         m_syncDataInfo->answers(m_organization->id, m_terminal->id);
}

QString SelectionSheetModel::summaryStatus() const {
  // This also covers the time before a terminal is chosen.
  if (!summaryIsCurrent()) return QStringLiteral("loading");
  return m_syncDataInfo->isSuccess() ? QStringLiteral("summary") : QStringLiteral("failure");
}

QVariantMap SelectionSheetModel::summary() const {
  const auto data = summaryIsCurrent() ? m_syncDataInfo->syncData() : std::nullopt;
  if (!data) return {};
  return {{QStringLiteral("products"), data->products},
          {QStringLiteral("categories"), data->categories},
          {QStringLiteral("clients"), data->clients},
          {QStringLiteral("cashiers"), data->cashiers}};
}

void SelectionSheetModel::fetchOrganizations() {
  m_organizations->add(organization_list_event::FetchedOrganizations{m_tokens});
}

QVariantMap SelectionSheetModel::chooseOrganization(qint64 organizationId) {
  for (const auto& o : m_organizations->organizations()) {
    if (o.id != organizationId) continue;
    m_organization = o;
    // A terminal belongs to one organisation, so the earlier one is dropped, and with it a
    // download still waiting for the earlier choice. Until a new terminal is chosen, summaryStatus
    // is "loading" and startDownload does nothing.
    m_terminal.reset();
    m_waitingForTerminals.reset();
    emit summaryChanged();
    m_organizations->add(organization_list_event::OrganizationSelected{o});
    fetchTerminals();
    return {{QStringLiteral("id"), o.id}, {QStringLiteral("name"), o.name}};
  }
  return {};
}

void SelectionSheetModel::fetchTerminals() {
  if (m_organization)
    m_terminals->add(pos_terminals_event::FetchedPosTerminals{m_tokens, m_organization->id});
}

QVariantMap SelectionSheetModel::chooseTerminal(qint64 terminalId) {
  // Until the chosen organisation's own list is in, the list held is the one before.
  if (!m_organization || m_terminals->state().organizationId != m_organization->id) return {};
  for (const auto& t : m_terminals->posTerminals()) {
    if (t.id != terminalId) continue;
    m_terminal = t;
    m_waitingForTerminals.reset();
    m_terminals->add(pos_terminals_event::PosTerminalSelected{t});
    fetchSyncDataInfo();
    emit summaryChanged();
    return {{QStringLiteral("id"), t.id}, {QStringLiteral("name"), t.name}};
  }
  return {};
}

void SelectionSheetModel::fetchSyncDataInfo() {
  if (!m_organization || !m_terminal) return;
  m_syncDataInfo->add(
      sync_data_info_event::FetchedSyncDataInfo{m_tokens, m_organization->id, m_terminal->id});
  // Choosing terminal 7 of organisation 3 a second time shows the need: answers(3, 7) may still
  // hold from the first time, yet the flag makes summaryStatus "loading" until the bloc changes
  // state.
  m_summaryAsked = true;
  emit summaryChanged();
}

void SelectionSheetModel::startDownload() {
  if (!m_organization || !m_terminal || starting()) return;
  askAboutOtherTills(*m_organization, *m_terminal);
}

// Both parameters are taken by value: the members they come from can change during the wait, and
// the copies are what the answer is compared with at the end.
QCoro::Task<> SelectionSheetModel::askAboutOtherTills(Organization organization,
                                                      PosTerminal terminal) {
  QPointer<SelectionSheetModel> self(this);
  m_starting = true;
  m_startFailure.clear();
  m_otherTill.clear();
  emit otherTillChanged();
  auto tills = appInjector().get<ITillOwnerRepository>();
  std::optional<OtherTillRecords> other;
  QString failure;
  // An exception must not leave the coroutine here: m_starting would stay true, and startDownload
  // would refuse each later press.
  try {
    other = co_await tills->recordsOfOtherTills(
        TillOwner{organization.id, terminal.id, organization.name, terminal.name});
  } catch (...) {
    failure = errorText(std::current_exception());
  }
  // The sheet can be destroyed during the wait; from here on members are touched only if the model
  // still exists.
  if (!self) co_return;
  m_starting = false;
  // No value means the read failed, an empty one that nothing would be lost, and a filled one that
  // the user must be asked first.
  if (!other) {
    m_startFailure = S().errorOccurred(failure);
  } else if (!other->isEmpty()) {
    m_otherTill = {{QStringLiteral("organization"), other->owner.organizationName},
                   {QStringLiteral("terminal"), other->owner.posTerminalName},
                   {QStringLiteral("records"), SyncBacklogView::lossMaps(other->records)}};
  }
  emit otherTillChanged();
  // The choice may have changed meanwhile: the question is about the one asked for.
  if (other && other->isEmpty() && m_organization == organization && m_terminal == terminal)
    download({});
}

void SelectionSheetModel::startDownloadLosing(const QStringList& ids) {
  // Clearing the question before the download makes a second press end here.
  if (m_otherTill.isEmpty()) return;
  m_otherTill.clear();
  emit otherTillChanged();
  download(ids);
}

void SelectionSheetModel::keepOtherTillRecords() {
  if (m_otherTill.isEmpty()) return;
  m_otherTill.clear();
  emit otherTillChanged();
}

// Callers make this their last step, because the route change at its end closes the sheet this
// model belongs to.
void SelectionSheetModel::download(const QStringList& agreedLosses) {
  if (!m_organization || !m_terminal) return;
  // The download stores the organisation's terminals: the list held may still be the one
  // before, when the organisation was chosen again moments ago.
  if (!terminalsListed()) {
    // An empty list is kept too: the optional holding a value is what marks the wait, so
    // download({}) waits as well.
    m_waitingForTerminals = agreedLosses;
    emit otherTillChanged();
    return;
  }
  // A copy, so the settings filled in below go into the route and leave the held choice as it was.
  Organization organization = *m_organization;
  // Without a summary the download starts with the default settings; a summary of another
  // choice counts as none.
  const auto data = summaryIsCurrent() ? m_syncDataInfo->syncData() : std::nullopt;
  organization.orgSettings = data ? data->orgSettings : OrgSettings{};
  SyncDataRoute route(m_tokens, organization, *m_terminal, m_organizations->organizations(),
                      m_terminals->posTerminals());
  // The losses are not among the constructor's arguments, so they are set before the router takes
  // the route; SyncDataPageModel::start passes them on with its first event.
  std::get<SyncDataRouteArgs>(route.args).agreedLosses = agreedLosses;
  appInjector().get<AppRouter>()->replaceAll(route);
}

}  // namespace kelvu

#include "moc_selection_sheet_model.cpp"
