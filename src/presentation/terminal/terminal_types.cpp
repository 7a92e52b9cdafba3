// The QML types of the sales screen: "import Kelvu.Terminal".

#include <QCoreApplication>
#include <QQmlEngine>

#include "presentation/terminal/products_page_model.h"
#include "presentation/terminal/terminal_page_model.h"

namespace {

// Registers two page models that QML may instantiate and two blocs it may only refer to, under one
// module version.
void registerTerminalTypes() {
  constexpr auto uri = "Kelvu.Terminal";
  qmlRegisterType<kelvu::TerminalPageModel>(uri, 1, 0, "TerminalPageModel");
  qmlRegisterType<kelvu::ProductsPageModel>(uri, 1, 0, "ProductsPageModel");
  // QML can still name this type, but declaring an instance fails with this message.
  qmlRegisterUncreatableType<kelvu::SearchProductBloc>(uri, 1, 0, "SearchProductBloc",
                                                       QStringLiteral("made by the page"));
  qmlRegisterUncreatableType<kelvu::BarcodeScanListenerBloc>(uri, 1, 0, "BarcodeScanListenerBloc",
                                                             QStringLiteral("made by the page"));
}

}  // namespace

// Runs as the QCoreApplication is constructed, so QML loaded afterwards finds the types.
Q_COREAPP_STARTUP_FUNCTION(registerTerminalTypes)
