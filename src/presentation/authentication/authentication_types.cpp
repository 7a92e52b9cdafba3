// The QML types of the sign-in pages: "import Kelvu.Authentication".

#include <QCoreApplication>
#include <QQmlEngine>

#include "application/login_form/login_bloc.h"
#include "presentation/authentication/login_form/login_form_page_model.h"
#include "presentation/authentication/organization_selection/selection_sheet_model.h"
#include "presentation/authentication/sync_data/sync_data_page_model.h"
#include "presentation/authentication/sync_success/cashier_list_model.h"
#include "presentation/cashier_login_page/forgot_password/cashier_forgot_password_page_model.h"

namespace {

// Makes the types known to QML as version 1.0 of one module. A type QML creates itself goes
// through qmlRegisterType, which needs a constructor callable without arguments. The others reach
// QML ready made, through a model, and an attempt to create one there fails with the text given.
void registerAuthenticationTypes() {
  constexpr auto uri = "Kelvu.Authentication";
  qmlRegisterUncreatableType<kelvu::LoginBloc>(uri, 1, 0, "LoginBloc",
                                               QStringLiteral("made by its page's model"));
  qmlRegisterType<kelvu::CashierForgotPasswordPageModel>(uri, 1, 0,
                                                         "CashierForgotPasswordPageModel");
  const auto madeByModel = QStringLiteral("made by its page's model");
  qmlRegisterType<kelvu::LoginFormPageModel>(uri, 1, 0, "LoginFormPageModel");
  // Its constructor needs the tokens of a sign-in, so QML gets it from
  // LoginFormPageModel::newSelectionSheet.
  qmlRegisterUncreatableType<kelvu::SelectionSheetModel>(uri, 1, 0, "SelectionSheetModel",
                                                         madeByModel);
  qmlRegisterUncreatableType<kelvu::OrganizationListBloc>(uri, 1, 0, "OrganizationListBloc",
                                                          madeByModel);
  qmlRegisterUncreatableType<kelvu::PosTerminalsBloc>(uri, 1, 0, "PosTerminalsBloc", madeByModel);
  qmlRegisterUncreatableType<kelvu::SyncDataInfoBloc>(uri, 1, 0, "SyncDataInfoBloc", madeByModel);
  qmlRegisterType<kelvu::SyncDataPageModel>(uri, 1, 0, "SyncDataPageModel");
  qmlRegisterType<kelvu::CashierListModel>(uri, 1, 0, "CashierListModel");
  qmlRegisterUncreatableType<kelvu::SyncSuccessPageBloc>(uri, 1, 0, "SyncSuccessPageBloc",
                                                         madeByModel);
}

}  // namespace

// Qt calls the function while the application object is being constructed, so in main the types
// are registered before the engine exists and before a page can import the module.
Q_COREAPP_STARTUP_FUNCTION(registerAuthenticationTypes)
