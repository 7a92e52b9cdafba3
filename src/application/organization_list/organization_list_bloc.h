#pragma once
// The organisations a freshly signed-in account may set this terminal up for, fetched with the
// account's tokens (not stored yet), and the one the user tapped last.

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>
#include <variant>

#include "core/bloc.h"
#include "core/value_text.h"
#include "domain/authentication/tokens.h"
#include "domain/core/network_exception.h"
#include "domain/organizations/organization.h"

namespace kelvu {

class IOrganizationsRemoteRepository;

namespace organization_list_event {
struct FetchedOrganizations {
  Tokens tokens;
  bool operator==(const FetchedOrganizations&) const = default;
  KELVU_VALUE_TEXT("OrganizationListEvent.fetchedOrganizations", tokens)
};
struct OrganizationSelected {
  Organization organization;
  bool operator==(const OrganizationSelected&) const = default;
  KELVU_VALUE_TEXT("OrganizationListEvent.organizationSelected", organization)
};
}  // namespace organization_list_event
using OrganizationListEvent = std::variant<organization_list_event::FetchedOrganizations,
                                           organization_list_event::OrganizationSelected>;

struct OrganizationListState {
  // The outcome of the last completed fetch; none while a fetch runs.
  std::optional<NetworkResult<QList<Organization>>> failureOrSuccess;
  std::optional<Organization> selectedOrganization;

  bool operator==(const OrganizationListState&) const = default;
  QString toString() const;
};

extern template class Bloc<OrganizationListEvent, OrganizationListState>;
class OrganizationListBloc : public Bloc<OrganizationListEvent, OrganizationListState> {
  Q_OBJECT
  Q_PROPERTY(bool hasResult READ hasResult NOTIFY stateChanged)
  Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY stateChanged)
  // One map per organisation in the server's order: id, name, status ("inactive", "active" or
  // "onModerate") and selected.
  Q_PROPERTY(QVariantList organizations READ organizationsForView NOTIFY stateChanged)
 public:
  explicit OrganizationListBloc(std::shared_ptr<IOrganizationsRemoteRepository> repository);

  bool hasResult() const { return state().failureOrSuccess.has_value(); }
  QString failureMessage() const;
  // The list of the last fetch when it succeeded, else empty.
  QList<Organization> organizations() const;
  QVariantList organizationsForView() const;

 private:
  QCoro::Task<> onFetched(organization_list_event::FetchedOrganizations e, Emit emitter);
  QCoro::Task<> onSelected(organization_list_event::OrganizationSelected e, Emit emitter);

  std::shared_ptr<IOrganizationsRemoteRepository> m_repository;
};

QString organizationStatusName(OrganizationStatus status);

}  // namespace kelvu
