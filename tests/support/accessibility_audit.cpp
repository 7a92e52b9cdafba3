#include "support/accessibility_audit.h"

#include <QRegularExpression>
#include <functional>

#include "support/async.h"
#include "support/shell_window.h"
#include "theme.h"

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

// Every shown item under `item` that the accessibility layer exposes.
void visitShown(QQuickItem* item,
                const std::function<void(QQuickItem*, QAccessibleInterface*)>& visit) {
  if (!item || !item->isVisible() || item->opacity() == 0) return;
  if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item))
    if (!iface->state().invisible) visit(item, iface);
  for (QQuickItem* child : item->childItems()) visitShown(child, visit);
}

QString whereOf(QQuickItem* item) {
  QString where = QString::fromLatin1(item->metaObject()->className());
  if (!item->objectName().isEmpty())
    where += QStringLiteral(" \"%1\"").arg(item->objectName());
  else if (const QString around = nearestName(item); !around.isEmpty())
    where += QStringLiteral(" in \"%1\"").arg(around);
  return where;
}

}  // namespace

QList<AccessibleControl> accessibleControls(QQuickItem* root) {
  QList<AccessibleControl> out;
  visitShown(root, [&](QQuickItem* item, QAccessibleInterface* iface) {
    // A page holds controls; it is not one (but shares the role of a tab).
    if (isControlRole(iface->role()) && !item->inherits("QQuickPage"))
      out.append({iface->role(), iface->text(QAccessible::Name), nearestName(item), whereOf(item)});
  });
  return out;
}

QStringList badlyNamedControls(QQuickItem* root) {
  static const QRegularExpression markup(QStringLiteral("<[a-zA-Z/!][^>]*>|&[a-zA-Z]+;|&#"));
  QStringList lines;
  for (const auto& c : accessibleControls(root)) {
    if (c.name.trimmed().isEmpty())
      lines << QStringLiteral("role %1 without a name: %2").arg(int(c.role)).arg(c.where);
    // A field's text is what was typed, not a name.
    else if (c.role != QAccessible::EditableText && c.name.contains(markup))
      lines << QStringLiteral("role %1 named \"%2\": %3").arg(int(c.role)).arg(c.name, c.where);
  }
  return lines;
}

bool pressAccessibly(QQuickItem* control) {
  QAccessibleInterface* iface = control ? QAccessible::queryAccessibleInterface(control) : nullptr;
  QAccessibleActionInterface* actions = iface ? iface->actionInterface() : nullptr;
  if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
    return false;
  actions->doAction(QAccessibleActionInterface::pressAction());
  return true;
}

QStringList badlyNamedControlsInEveryLanguage(
    QQuickItem* root, const std::function<void(const QString& language)>& setLanguage) {
  QStringList lines;
  for (const QString language :
       {QStringLiteral("en"), QStringLiteral("ru"), QStringLiteral("uz")}) {
    setLanguage(language);
    QStringList found;
    waitUntil([&] { return (found = badlyNamedControls(root)).isEmpty(); });
    for (const auto& line : found) lines << language + QStringLiteral(": ") + line;
  }
  setLanguage(QStringLiteral("en"));
  return lines;
}

QString badlyNamedControlsInEveryLanguage(ShellWindow& window) {
  QAccessible::setActive(true);
  return badlyNamedControlsInEveryLanguage(
             window.window()->contentItem(),
             [&](const QString& language) { window.app().theme()->changeLanguage(language); })
      .join(u'\n');
}

}  // namespace kelvu::test
