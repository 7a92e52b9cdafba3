/*
 * Asks its bloc for the cashiers' PIN code list on construction; once the file is saved, allDone
 * replaces every page by the terminal if a session has started, otherwise by the cashier login.
 */
#include "presentation/authentication/sync_success/cashier_list_model.h"

#include "core/injector.h"
#include "presentation/router/app_router.h"

namespace kelvu {

CashierListModel::CashierListModel(QObject* parent)
    : QObject(parent), m_bloc(appInjector().get<SyncSuccessPageBloc>()) {
  m_bloc->createStaffPinCodeList();
}

CashierListModel::~CashierListModel() { m_bloc->close(); }

void CashierListModel::allDone() {
  if (!m_bloc->isFileSaved()) return;
  auto router = appInjector().get<AppRouter>();
  if (m_bloc->isSessionStarted())
    router->replaceAll(TerminalRoute());
  else
    router->replaceAll(CashierLoginRoute());
}

}  // namespace kelvu

#include "moc_cashier_list_model.cpp"
