#include "presentation/widgets/button_accessibility.h"

#include "presentation/widgets/button_press_action.h"
#include "presentation/widgets/quick_item_accessible.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <functional>

namespace kelvu {

namespace {

class ButtonAccessible : public QuickItemAccessible, public QAccessibleActionInterface {
 public:
  explicit ButtonAccessible(QQuickItem* button) : QuickItemAccessible(button) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
  }

  // The role its QML declares, else the one of its kind: a switch or a check box is a check box,
  // a tab a tab, whatever the layer's attached objects hold.
  QAccessible::Role role() const override {
    const int role = declaredAccessible(item(), "role").toInt();
    return role ? QAccessible::Role(role) : roleOfKind(item());
  }

  static QAccessible::Role roleOfKind(const QQuickItem* button) {
    for (const char* kind :
         {"QQuickSwitch", "QQuickSwitchDelegate", "QQuickCheckBox", "QQuickCheckDelegate"})
      if (button->inherits(kind)) return QAccessible::CheckBox;
    if (button->inherits("QQuickRadioButton") || button->inherits("QQuickRadioDelegate"))
      return QAccessible::RadioButton;
    if (button->inherits("QQuickTabButton")) return QAccessible::PageTab;
    return QAccessible::Button;
  }

  QAccessible::State state() const override {
    QAccessible::State state;
    QQuickItem* button = item();
    // What the button or its QML declares (checkable, pressed, default, …).
    state.checkable = declaredAccessibleFlag(button, "checkable");
    state.checkStateMixed = declaredAccessibleFlag(button, "checkStateMixed");
    state.pressed = declaredAccessibleFlag(button, "pressed");
    state.defaultButton = declaredAccessibleFlag(button, "defaultButton");
    state.selectable = declaredAccessibleFlag(button, "selectable");
    state.selected = declaredAccessibleFlag(button, "selected");
    state.focusable = declaredAccessibleFlag(button, "focusable");
    // A checkable control says whether it is checked itself; a button that only declares
    // itself checkable (a printer of a list, a buyer of the till), so that a press does not flip
    // it, is checked as its `checked` says, or as its QML declares.
    const bool ownCheckable = button->property("checkable").toBool();
    state.checkable = state.checkable || ownCheckable;
    const bool checked = button->property("checked").toBool() ||
                         button->property("checkState").toInt() == Qt::Checked;
    state.checked = ownCheckable ? checked
                                 : state.checkable &&
                                       (checked || declaredAccessibleFlag(button, "checked"));
    state.checkStateMixed =
        state.checkStateMixed || button->property("checkState").toInt() == Qt::PartiallyChecked;
    state.pressed = state.pressed || button->property("pressed").toBool();
    QQuickWindow* window = button->window();
    state.invisible = !window || !window->isVisible() || !button->isVisible() ||
                      qFuzzyIsNull(button->opacity());
    state.disabled = !button->isEnabled();
    state.focusable = button->isEnabled() && (state.focusable || button->activeFocusOnTab() ||
                                              (button->property("focusPolicy").toInt() &
                                               Qt::TabFocus) != 0);
    state.focused = button->hasActiveFocus();
    hideIfCovered(state);
    return state;
  }

  QString text(QAccessible::Text kind) const override {
    if (coveredOver()) return {};
    switch (kind) {
      case QAccessible::Name: {
        // A button whose name is not set is named by its text, as it shows now (the name Qt
        // Quick took from it may be of an earlier language), else by the text its content
        // shows (a text button drawn from its own label).
        if (const QString name = declaredAccessible(item(), "name").toString(); !name.isEmpty())
          return name;
        if (const QString text = item()->property("text").toString(); !text.isEmpty())
          return text;
        return shownText(item()->property("contentItem").value<QQuickItem*>());
      }
      case QAccessible::Description:
        return declaredAccessible(item(), "description").toString();
      default:
        return {};
    }
  }

  // The first text shown in `content`, in the order it is laid out in the tree.
  static QString shownText(const QQuickItem* content) {
    if (!content || !content->isVisible() || qFuzzyIsNull(content->opacity())) return {};
    if (const QString text = content->property("text").toString(); !text.trimmed().isEmpty())
      return text;
    for (const QQuickItem* child : content->childItems())
      if (const QString text = shownText(child); !text.isEmpty()) return text;
    return {};
  }

  // A button a tap could not reach (disabled, hidden, under a modal layer) offers nothing.
  QStringList actionNames() const override {
    if (!reachable()) return {};
    QStringList names{pressAction()};
    if (item()->property("checkable").toBool()) names << toggleAction();
    if (item()->property("focusPolicy").toInt() != Qt::NoFocus) names << setFocusAction();
    return names;
  }
  void doAction(const QString& name) override {
    QQuickItem* button = item();
    if (!actionNames().contains(name)) return;
    if (name == setFocusAction())
      button->forceActiveFocus(Qt::OtherFocusReason);
    else if (name == toggleAction())
      QMetaObject::invokeMethod(button, "toggle");
    else if (name == pressAction())
      pressLikeATap(button);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// Qt Quick (6.4) tells no screen reader that a button turned disabled or enabled, and a reader
// keeps what it heard of a button: it would go on offering a button whose action went (the
// log-out while a synchronisation runs), or pass over one that came back. Told once a button,
// however many interfaces the layer makes for it.
void tellEnabledChanges(QQuickItem* button) {
  static const char kTold[] = "_kelvuEnabledChangesTold";
  if (button->property(kTold).toBool()) return;
  button->setProperty(kTold, true);
  QObject::connect(button, &QQuickItem::enabledChanged, button, [button] {
    QAccessible::State changed;
    changed.disabled = true;
    changed.focusable = true;
    QAccessibleStateChangeEvent event(button, changed);
    QAccessible::updateAccessibility(&event);
  });
}

QAccessibleInterface* buttonInterface(const QString&, QObject* object) {
  // As Qt Quick: only an item that the accessibility layer was told about.
  if (!object || !object->inherits("QQuickAbstractButton") || !accessibleAttached(object))
    return nullptr;
  auto* button = static_cast<QQuickItem*>(object);
  tellEnabledChanges(button);
  return new ButtonAccessible(button);
}

}  // namespace

void installButtonAccessibility() {
  QAccessible::removeFactory(buttonInterface);
  QAccessible::installFactory(buttonInterface);
}

}  // namespace kelvu
