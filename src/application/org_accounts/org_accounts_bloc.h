#pragma once
// The organisation's money accounts as the first download stored them, for the balance
// adjustment dialog. A new instance per request; the screen that made it closes it.

#include <QList>
#include <QString>
#include <QVariantList>
#include <memory>
#include <optional>
#include <variant>

#include "core/bloc.h"
#include "domain/organizations/i_organizations_local_repository.h"

namespace kelvu {

struct OrgAccountsState {
  QList<OrgAccount> accounts;
  bool isLoading = false;
  std::optional<QString> errorMessage;

  bool operator==(const OrgAccountsState&) const = default;
  KELVU_VALUE_TEXT("OrgAccountsState", accounts, isLoading, errorMessage)
};

namespace org_accounts_event {
struct Started {
  bool operator==(const Started&) const = default;
  KELVU_VALUE_TEXT("OrgAccountsEvent.started")
};
}  // namespace org_accounts_event

using OrgAccountsEvent = std::variant<org_accounts_event::Started>;

class OrgAccountsBloc : public Bloc<OrgAccountsEvent, OrgAccountsState> {
  Q_OBJECT
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
  // One map per account: id, name.
  Q_PROPERTY(QVariantList accounts READ accountList NOTIFY stateChanged)

 public:
  explicit OrgAccountsBloc(std::shared_ptr<IOrganizationsLocalRepository> repository);

  bool isLoading() const { return state().isLoading; }
  QVariantList accountList() const;

  Q_INVOKABLE void started() { add(org_accounts_event::Started{}); }

 private:
  QCoro::Task<> onStarted(org_accounts_event::Started, Emit emitter);

  std::shared_ptr<IOrganizationsLocalRepository> m_repository;
};

}  // namespace kelvu
