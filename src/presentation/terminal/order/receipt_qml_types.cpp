// The receipt screens' C++ types for QML: import Kelvu.Receipts.

#include <QCoreApplication>
#include <QQmlEngine>

#include "presentation/terminal/order/cheque_components/print_button/receipt_printer.h"
#include "presentation/terminal/order/cheque_components/receipt_order.h"
#include "presentation/terminal/order/cheque_components/resend/order_resend.h"
#include "presentation/terminal/order/order_list_cheque/order_list_cheque_state.h"

namespace {
// Each type can be created from QML in version 1.0 of the module, so QML makes its own instances.
void registerReceiptTypes() {
  constexpr auto uri = "Kelvu.Receipts";
  qmlRegisterType<kelvu::ReceiptOrder>(uri, 1, 0, "ReceiptOrder");
  qmlRegisterType<kelvu::ReceiptPrinter>(uri, 1, 0, "ReceiptPrinter");
  qmlRegisterType<kelvu::OrderResend>(uri, 1, 0, "OrderResend");
  qmlRegisterType<kelvu::OrderListChequeState>(uri, 1, 0, "OrderListChequeState");
}
}  // namespace
// Runs when the QCoreApplication object is constructed, so the types are known to an engine that
// loads QML after that.
Q_COREAPP_STARTUP_FUNCTION(registerReceiptTypes)
