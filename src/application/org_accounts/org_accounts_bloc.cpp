/*
 * Loads the accounts from the local repository when Started arrives and keeps them in one state
 * together with the loading flag and the last error. accountsForView turns that state into maps
 * for the view on each read.
 */
#include "application/org_accounts/org_accounts_bloc.h"

#include <QVariantMap>

#include "core/error_text.h"
#include "domain/organizations/i_organizations_local_repository.h"

namespace kelvu {

template class Bloc<OrgAccountsEvent, OrgAccountsState>;

OrgAccountsBloc::OrgAccountsBloc(std::shared_ptr<IOrganizationsLocalRepository> repository)
    : Bloc(OrgAccountsState{}), m_repository(std::move(repository)) {
  on<org_accounts_event::Started>(&OrgAccountsBloc::onStarted);
}

QVariantList OrgAccountsBloc::accountsForView() const {
  QVariantList out;
  for (const auto& a : state().accounts)
    out << QVariantMap{{QStringLiteral("id"), a.id},
                       {QStringLiteral("name"), a.name},
                       {QStringLiteral("type"), a.type}};
  return out;
}

QCoro::Task<> OrgAccountsBloc::onStarted(org_accounts_event::Started, Emit emitter) {
  // The accounts of an earlier load are left in place here and in the catch block, so a reload or
  // a failed one still shows them.
  emitter.update([](OrgAccountsState& s) {
    s.isLoading = true;
    s.errorMessage.reset();
  });
  // The local copy keeps the repository alive across the suspension.
  auto repository = m_repository;
  try {
    auto accounts = co_await repository->getAccounts();
    emitter.update([&accounts](OrgAccountsState& s) {
      s.isLoading = false;
      s.accounts = std::move(accounts);
    });
  } catch (...) {
    const QString message = errorText(std::current_exception());
    emitter.update([&message](OrgAccountsState& s) {
      s.isLoading = false;
      s.errorMessage = message;
    });
  }
}

}  // namespace kelvu

#include "moc_org_accounts_bloc.cpp"
