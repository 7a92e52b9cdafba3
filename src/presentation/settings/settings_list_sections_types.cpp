// The models of the settings sections that list products, accounts and staff.

#include <QCoreApplication>
#include <QQmlEngine>

#include "presentation/settings/accounts/accounts_settings_model.h"
#include "presentation/settings/products/products_settings_model.h"
#include "presentation/settings/staff/staff_section_model.h"

namespace kelvu {
namespace {
void registerListSectionTypes() {
  constexpr auto uri = "Kelvu.Settings";
  qmlRegisterType<ProductsSettingsModel>(uri, 1, 0, "ProductsSettingsModel");
  qmlRegisterType<AccountsSettingsModel>(uri, 1, 0, "AccountsSettingsModel");
  qmlRegisterType<StaffSectionModel>(uri, 1, 0, "StaffSectionModel");
}
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(registerListSectionTypes)
}  // namespace kelvu
