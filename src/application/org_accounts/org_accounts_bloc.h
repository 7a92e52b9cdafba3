#pragma once
// The organisation's money accounts as the first download stored them, for the screens that
// let the user pick one.

#include <QList>
#include <QString>
#include <QVariantList>
#include <memory>
#include <optional>
#include <variant>

#include "core/bloc.h"
#include "core/value_text.h"
#include "domain/organizations/organization.h"

namespace kelvu {

class IOrganizationsLocalRepository;

namespace org_accounts_event {
struct Started {
  bool operator==(const Started&) const = default;
  KELVU_VALUE_TEXT("OrgAccountsEvent.started")
};
}  // namespace org_accounts_event
using OrgAccountsEvent = std::variant<org_accounts_event::Started>;

struct OrgAccountsState {
  QList<OrgAccount> accounts;
  bool isLoading = false;
  // The text of the last failed load; cleared when a load begins.
  std::optional<QString> errorMessage;

  bool operator==(const OrgAccountsState&) const = default;
  KELVU_VALUE_TEXT("OrgAccountsState", accounts, isLoading, errorMessage)
};

extern template class Bloc<OrgAccountsEvent, OrgAccountsState>;
class OrgAccountsBloc : public Bloc<OrgAccountsEvent, OrgAccountsState> {
  Q_OBJECT
  // One map per account: id, name, type.
  Q_PROPERTY(QVariantList accounts READ accountsForView NOTIFY stateChanged)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
 public:
  explicit OrgAccountsBloc(std::shared_ptr<IOrganizationsLocalRepository> repository);

  QVariantList accountsForView() const;
  bool isLoading() const { return state().isLoading; }
  QString errorMessage() const { return state().errorMessage.value_or(QString()); }

  Q_INVOKABLE void started() { add(org_accounts_event::Started{}); }

 private:
  QCoro::Task<> onStarted(org_accounts_event::Started e, Emit emitter);

  std::shared_ptr<IOrganizationsLocalRepository> m_repository;
};

}  // namespace kelvu
