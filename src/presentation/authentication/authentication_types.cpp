// The QML types of the sign-in pages: "import Kelvu.Authentication".

#include <QCoreApplication>
#include <QQmlEngine>

#include "application/login_form/login_bloc.h"
#include "presentation/cashier_login_page/forgot_password/cashier_forgot_password_page_model.h"

namespace {

void registerAuthenticationTypes() {
  constexpr auto uri = "Kelvu.Authentication";
  qmlRegisterUncreatableType<kelvu::LoginBloc>(uri, 1, 0, "LoginBloc",
                                               QStringLiteral("made by its page's model"));
  qmlRegisterType<kelvu::CashierForgotPasswordPageModel>(uri, 1, 0,
                                                         "CashierForgotPasswordPageModel");
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(registerAuthenticationTypes)
