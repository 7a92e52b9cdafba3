#pragma once
// The records that route arguments carry. Their features own them; until a feature is built its
// record stands here with the fields that identify it, and the feature's issue swaps the alias
// for its own type.

#include <QList>
#include <QString>

#include "core/value_text.h"
#include "domain/authentication/tokens.h"
#include "domain/organizations/organization.h"
#include "domain/products/product_with_price.h"

namespace kelvu::route_types {

enum class SettingsSection {
  terminal,
  orders,
  preferences,
  clients,
  products,
  allStaff,
  staffShifts
};

inline QString valueText(SettingsSection s) {
  static const char* names[] = {"terminal", "orders",   "preferences", "clients",
                                "products", "allStaff", "staffShifts"};
  return QStringLiteral("SettingsSection.") + QString::fromUtf8(names[static_cast<int>(s)]);
}

}  // namespace kelvu::route_types

namespace kelvu {
using route_types::SettingsSection;

}  // namespace kelvu
