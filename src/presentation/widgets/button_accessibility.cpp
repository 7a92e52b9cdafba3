#include "presentation/widgets/button_accessibility.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <functional>

namespace kelvu {

namespace {

QObject* accessibleAttached(QObject* item) {
  for (QObject* child : item->children())
    if (child->inherits("QQuickAccessibleAttached")) return child;
  return nullptr;
}

class ButtonAccessible : public QAccessibleObject, public QAccessibleActionInterface {
 public:
  explicit ButtonAccessible(QQuickItem* button) : QAccessibleObject(button) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
  }

  QWindow* window() const override { return item()->window(); }

  // The nearest item above that the accessibility layer shows; the window above the content.
  QAccessibleInterface* parent() const override {
    QQuickWindow* window = item()->window();
    QQuickItem* content = window ? window->contentItem() : nullptr;
    for (QQuickItem* up = item()->parentItem(); up; up = up->parentItem()) {
      if (up == content) return QAccessible::queryAccessibleInterface(window);
      if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(up)) return iface;
    }
    return nullptr;
  }
  QAccessibleInterface* child(int index) const override {
    const auto all = children();
    return index >= 0 && index < all.size() ? all.at(index) : nullptr;
  }
  int childCount() const override { return int(children().size()); }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return int(children().indexOf(const_cast<QAccessibleInterface*>(child)));
  }

  QRect rect() const override {
    QQuickWindow* window = item()->window();
    if (!window) return {};
    const QRectF scene = item()->mapRectToScene(QRectF(0, 0, item()->width(), item()->height()));
    return QRect(window->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
  }

  QAccessible::Role role() const override {
    QObject* attached = accessibleAttached(item());
    const int role = attached ? attached->property("role").toInt() : 0;
    return role ? QAccessible::Role(role) : QAccessible::Button;
  }

  QAccessible::State state() const override {
    QAccessible::State state;
    QQuickItem* button = item();
    if (QObject* attached = accessibleAttached(button)) {
      // What the button or its QML declares (checkable, checked, pressed, default, …).
      state.checkable = attached->property("checkable").toBool();
      state.checked = attached->property("checked").toBool();
      state.checkStateMixed = attached->property("checkStateMixed").toBool();
      state.pressed = attached->property("pressed").toBool();
      state.defaultButton = attached->property("defaultButton").toBool();
      state.selectable = attached->property("selectable").toBool();
      state.selected = attached->property("selected").toBool();
      state.focusable = attached->property("focusable").toBool();
    }
    state.checkable = state.checkable || button->property("checkable").toBool();
    state.checked = state.checked || button->property("checked").toBool();
    state.pressed = state.pressed || button->property("pressed").toBool();
    QQuickWindow* window = button->window();
    state.invisible = !window || !window->isVisible() || !button->isVisible() ||
                      qFuzzyIsNull(button->opacity());
    state.disabled = !button->isEnabled();
    state.focusable = button->isEnabled() && (state.focusable || button->activeFocusOnTab() ||
                                              (button->property("focusPolicy").toInt() &
                                               Qt::TabFocus) != 0);
    state.focused = button->hasActiveFocus();
    return state;
  }

  QString text(QAccessible::Text kind) const override {
    QObject* attached = accessibleAttached(item());
    switch (kind) {
      case QAccessible::Name: {
        // A button whose name is not set is named by its text, as it shows now (the name Qt
        // Quick took from it may be of an earlier language).
        const QString name = attached ? attached->property("name").toString() : QString();
        return name.isEmpty() ? item()->property("text").toString() : name;
      }
      case QAccessible::Description:
        return attached ? attached->property("description").toString() : QString();
      default:
        return {};
    }
  }

  // A disabled button offers nothing to do.
  QStringList actionNames() const override {
    if (!item()->isEnabled()) return {};
    QStringList names{pressAction()};
    if (item()->property("checkable").toBool()) names << toggleAction();
    if (item()->property("focusPolicy").toInt() != Qt::NoFocus) names << setFocusAction();
    return names;
  }
  void doAction(const QString& name) override {
    QQuickItem* button = item();
    if (!button->isEnabled() || !actionNames().contains(name)) return;
    if (name == setFocusAction()) {
      button->forceActiveFocus();
    } else if (name == toggleAction()) {
      QMetaObject::invokeMethod(button, "toggle");
    } else if (name == pressAction()) {
      // As a click does: a checkable button changes first, then says it was clicked.
      if (button->property("checkable").toBool()) {
        QMetaObject::invokeMethod(button, "toggle");
        QMetaObject::invokeMethod(button, "toggled");
      }
      QMetaObject::invokeMethod(button, "clicked");
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QQuickItem* item() const { return static_cast<QQuickItem*>(object()); }
  // The nearest items down each branch that the accessibility layer shows, as Qt Quick has it.
  QList<QAccessibleInterface*> children() const {
    QList<QAccessibleInterface*> found;
    std::function<void(QQuickItem*)> down = [&](QQuickItem* at) {
      for (QQuickItem* child : at->childItems()) {
        if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(child))
          found.append(iface);
        else
          down(child);
      }
    };
    down(item());
    return found;
  }
};

QAccessibleInterface* buttonInterface(const QString&, QObject* object) {
  // As Qt Quick: only an item that the accessibility layer was told about.
  if (!object || !object->inherits("QQuickAbstractButton") || !accessibleAttached(object))
    return nullptr;
  return new ButtonAccessible(static_cast<QQuickItem*>(object));
}

}  // namespace

void installButtonAccessibility() {
  QAccessible::removeFactory(buttonInterface);
  QAccessible::installFactory(buttonInterface);
}

}  // namespace kelvu
