#include "application/org_accounts/org_accounts_bloc.h"

#include <QVariantMap>

#include "core/error_text.h"

namespace kelvu {

OrgAccountsBloc::OrgAccountsBloc(std::shared_ptr<IOrganizationsLocalRepository> repository)
    : Bloc(OrgAccountsState{}), m_repository(std::move(repository)) {
  on<org_accounts_event::Started>(&OrgAccountsBloc::onStarted);
}

QVariantList OrgAccountsBloc::accountList() const {
  QVariantList out;
  for (const auto& a : state().accounts)
    out.append(QVariantMap{{QStringLiteral("id"), a.id}, {QStringLiteral("name"), a.name}});
  return out;
}

QCoro::Task<> OrgAccountsBloc::onStarted(org_accounts_event::Started, Emit emitter) {
  emitter.update([](OrgAccountsState& s) {
    s.isLoading = true;
    s.errorMessage.reset();
  });
  auto repository = m_repository;
  QString error;
  try {
    auto accounts = co_await repository->getAccounts();
    emitter.update([&](OrgAccountsState& s) {
      s.isLoading = false;
      s.accounts = std::move(accounts);
    });
    co_return;
  } catch (...) {
    error = errorText(std::current_exception());
  }
  emitter.update([&](OrgAccountsState& s) {
    s.isLoading = false;
    s.errorMessage = error;
  });
}

}  // namespace kelvu
