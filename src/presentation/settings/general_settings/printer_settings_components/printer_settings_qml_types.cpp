// The printer settings' C++ types for QML: import Kelvu.PrinterSettings.

#include <QCoreApplication>
#include <QQmlEngine>

#include "presentation/settings/general_settings/printer_settings_components/printer_list_state.h"
#include "presentation/settings/general_settings/printer_settings_components/test_data_generator.h"

namespace {
// All three share one import. PrinterListState can be created in QML as often as needed, while the
// other two are singletons, one object per engine.
void registerPrinterSettingsTypes() {
  constexpr auto uri = "Kelvu.PrinterSettings";
  qmlRegisterType<kelvu::PrinterListState>(uri, 1, 0, "PrinterListState");
  // The engine calls the factory at first use and owns what it returns.
  qmlRegisterSingletonType<kelvu::CodeTables>(
      uri, 1, 0, "CodeTables",
      [](QQmlEngine*, QJSEngine*) -> QObject* { return new kelvu::CodeTables; });
  qmlRegisterSingletonType<kelvu::TestDataGenerator>(
      uri, 1, 0, "TestDataGenerator",
      [](QQmlEngine*, QJSEngine*) -> QObject* { return new kelvu::TestDataGenerator; });
}
}  // namespace
// Runs when the QCoreApplication is constructed, ahead of any QML loaded afterwards.
Q_COREAPP_STARTUP_FUNCTION(registerPrinterSettingsTypes)
