#pragma once
// The records that route arguments carry. Their features own them; until a feature is built its
// record stands here with the fields that identify it, and the feature's issue swaps the alias
// for its own type.

#include <QList>
#include <QString>

#include "core/value_text.h"
#include "domain/authentication/tokens.h"

namespace kelvu::route_types {

struct CategoryWithProductCount {
  int id = 0;
  QString name;
  int productCount = 0;
  bool operator==(const CategoryWithProductCount&) const = default;
  KELVU_VALUE_TEXT("CategoryWithProductCount", id, name, productCount)
};

struct Organization {
  int id = 0;
  QString name;
  bool operator==(const Organization&) const = default;
  KELVU_VALUE_TEXT("Organization", id, name)
};

struct PosTerminal {
  int id = 0;
  QString name;
  bool operator==(const PosTerminal&) const = default;
  KELVU_VALUE_TEXT("PosTerminal", id, name)
};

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

inline size_t qHash(const CategoryWithProductCount& c, size_t seed = 0) {
  return qHashMulti(seed, c.id, c.name, c.productCount);
}
inline size_t qHash(const Organization& o, size_t seed = 0) {
  return qHashMulti(seed, o.id, o.name);
}
inline size_t qHash(const PosTerminal& p, size_t seed = 0) {
  return qHashMulti(seed, p.id, p.name);
}

}  // namespace kelvu::route_types

namespace kelvu {
using route_types::CategoryWithProductCount;
using route_types::Organization;
using route_types::PosTerminal;
using route_types::SettingsSection;

}  // namespace kelvu
