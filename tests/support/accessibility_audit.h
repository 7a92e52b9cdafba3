#pragma once
// What a screen reader or a desktop test tool finds in a window: the controls that can be pressed
// or typed into, and which of them have no name to be found by.

#include <QAccessible>
#include <QQuickItem>
#include <QString>
#include <QStringList>

namespace kelvu::test {

struct AccessibleControl {
  QAccessible::Role role = QAccessible::NoRole;
  QString name;
  QString objectName;
  QString where;  // the item's class and object name, for the failure message
};

// Every visible control under `root` that takes a press or text (buttons, check boxes, switches,
// radio buttons, fields), with the name the accessibility layer gives it.
QList<AccessibleControl> accessibleControls(QQuickItem* root);

// The controls of accessibleControls() that have an empty name, one line each.
QStringList unnamedControls(QQuickItem* root);

}  // namespace kelvu::test
