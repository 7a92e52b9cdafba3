/*
 * Ties a login state holder's life to one page: the constructor takes the holder from the registry
 * and sends its first load, and the destructor closes it. The QML types are registered when the
 * application object starts.
 */
#include "presentation/cashier_login_page/cashier_login_page_model.h"

#include <QCoreApplication>
#include <QQmlEngine>

#include "core/injector.h"

namespace kelvu {

CashierLoginPageModel::CashierLoginPageModel(QObject* parent)
    : QObject(parent), m_bloc(appInjector().get<CashierLoginFormBloc>()) {
  // The shared pointer owns the holder, so the QML engine must never delete it.
  QQmlEngine::setObjectOwnership(m_bloc.get(), QQmlEngine::CppOwnership);
  m_bloc->fetchedAllStaffMembersList();
}

CashierLoginPageModel::~CashierLoginPageModel() { m_bloc->close(); }


namespace {
void registerCashierLoginTypes() {
  qmlRegisterType<CashierLoginPageModel>("Kelvu.CashierLogin", 1, 0, "CashierLoginPageModel");
  qmlRegisterUncreatableType<CashierLoginFormBloc>("Kelvu.CashierLogin", 1, 0,
                                                   "CashierLoginFormBloc",
                                                   QStringLiteral("made by its page's model"));
}
}  // namespace

Q_COREAPP_STARTUP_FUNCTION(registerCashierLoginTypes)

}  // namespace kelvu

#include "moc_cashier_login_page_model.cpp"
