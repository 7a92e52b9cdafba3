/*
 * Fetches the organizations for the given tokens and remembers which one the user picked. The
 * outcome of the fetch is kept whole in the state, and the list, the failure text and the view's
 * maps are all derived from it on each read. The selection is a separate field, so the two
 * handlers can change the state independently.
 */
#include "application/organization_list/organization_list_bloc.h"

#include <QVariantMap>

#include "application/core/network_outcome.h"
#include "domain/organizations/i_organizations_remote_repository.h"

namespace kelvu {

template class Bloc<OrganizationListEvent, OrganizationListState>;

// A value outside the three enumerators also ends up as "inactive", as the switch has no default
// and falls through to the last return.
QString organizationStatusName(OrganizationStatus status) {
  switch (status) {
    case OrganizationStatus::active:
      return QStringLiteral("active");
    case OrganizationStatus::onModerate:
      return QStringLiteral("onModerate");
    case OrganizationStatus::inactive:
      break;
  }
  return QStringLiteral("inactive");
}

QString OrganizationListState::toString() const {
  return ValueTextBuilder("OrganizationListState")
      .field("failureOrSuccess", outcomeText(failureOrSuccess))
      .field("selectedOrganization", selectedOrganization)
      .str();
}

OrganizationListBloc::OrganizationListBloc(
    std::shared_ptr<IOrganizationsRemoteRepository> repository)
    : Bloc(OrganizationListState{}), m_repository(std::move(repository)) {
  // Fetch requests that follow each other quickly are debounced; a selection is registered without
  // that delay.
  on<organization_list_event::FetchedOrganizations>(&OrganizationListBloc::onFetched,
                                                    EventMode::Debounced);
  on<organization_list_event::OrganizationSelected>(&OrganizationListBloc::onSelected);
}

QString OrganizationListBloc::failureMessage() const {
  return outcomeFailureMessage(state().failureOrSuccess);
}

// Empty until an answer has arrived, and also after a failed fetch.
QList<Organization> OrganizationListBloc::organizations() const {
  return outcomeValueOr(state().failureOrSuccess, QList<Organization>{});
}

// The selected flag compares the stored organization with each entry; while nothing is selected
// the empty optional equals none of them, so all flags are false.
QVariantList OrganizationListBloc::organizationsForView() const {
  QVariantList out;
  for (const auto& o : organizations())
    out << QVariantMap{{QStringLiteral("id"), o.id},
                       {QStringLiteral("name"), o.name},
                       {QStringLiteral("status"), organizationStatusName(o.status)},
                       {QStringLiteral("selected"), state().selectedOrganization == o}};
  return out;
}

QCoro::Task<> OrganizationListBloc::onFetched(organization_list_event::FetchedOrganizations e,
                                              Emit emitter) {
  // Both fields are cleared before the wait, so during a fetch the view shows neither the old list
  // nor a selection from it.
  emitter.update([](OrganizationListState& s) {
    s.failureOrSuccess.reset();
    s.selectedOrganization.reset();
  });
  auto repository = m_repository;
  auto answer = co_await repository->fetchOrganizations(e.tokens);
  // A tile tapped while the fetch ran stays selected.
  emitter.update([&answer](OrganizationListState& s) { s.failureOrSuccess = std::move(answer); });
}

QCoro::Task<> OrganizationListBloc::onSelected(organization_list_event::OrganizationSelected e,
                                               Emit emitter) {
  // Only the selection changes; the fetched list stays as it is.
  emitter.update([&e](OrganizationListState& s) { s.selectedOrganization = e.organization; });
  co_return;
}

}  // namespace kelvu

#include "moc_organization_list_bloc.cpp"
