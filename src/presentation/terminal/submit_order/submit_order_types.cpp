// The QML types of the end of a sale: "import Kelvu.SubmitOrder".

#include <QCoreApplication>
#include <QQmlEngine>

#include "presentation/terminal/submit_order/submit_order_flow.h"

namespace {

void registerSubmitOrderTypes() {
  constexpr auto uri = "Kelvu.SubmitOrder";
  qmlRegisterType<kelvu::SubmitOrderFlow>(uri, 1, 0, "SubmitOrderFlow");
  qmlRegisterType<kelvu::PaymentAmountsForm>(uri, 1, 0, "PaymentAmountsForm");
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(registerSubmitOrderTypes)
