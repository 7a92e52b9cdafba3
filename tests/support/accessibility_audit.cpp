#include "support/accessibility_audit.h"

namespace kelvu::test {

namespace {

bool isControlRole(QAccessible::Role role) {
  switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
      return true;
    default:
      return false;
  }
}

// A field is often the unnamed inside of a named form field: the nearest name up the tree.
QString nearestName(QQuickItem* item) {
  for (; item; item = item->parentItem())
    if (!item->objectName().isEmpty()) return item->objectName();
  return {};
}

void collect(QQuickItem* item, QList<AccessibleControl>& out) {
  if (!item || !item->isVisible() || item->opacity() == 0) return;
  if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item)) {
    const QAccessible::Role role = iface->role();
    if (isControlRole(role) && !iface->state().invisible) {
      QString where = QString::fromLatin1(item->metaObject()->className());
      if (!item->objectName().isEmpty()) where += QStringLiteral(" \"%1\"").arg(item->objectName());
      out.append({role, iface->text(QAccessible::Name), nearestName(item), where});
    }
  }
  for (QQuickItem* child : item->childItems()) collect(child, out);
}

}  // namespace

QList<AccessibleControl> accessibleControls(QQuickItem* root) {
  QList<AccessibleControl> out;
  collect(root, out);
  return out;
}

QStringList unnamedControls(QQuickItem* root) {
  QStringList lines;
  for (const auto& control : accessibleControls(root))
    if (control.name.trimmed().isEmpty())
      lines << QStringLiteral("role %1: %2").arg(int(control.role)).arg(control.where);
  return lines;
}

}  // namespace kelvu::test
