#include "presentation/widgets/button_press_action.h"

#include "presentation/widgets/quick_item_accessible.h"

#include <QAccessible>
#include <QMetaMethod>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <functional>
#include <memory>

#include "presentation/widgets/accessible_reach.h"
#include "presentation/widgets/notice_cause.h"

namespace kelvu {

namespace {

// Lives beside the button and taps it when the accessibility layer asks for a press.
class PressRelay : public QObject {
  Q_OBJECT
 public:
  explicit PressRelay(QQuickItem* button) : QObject(button), m_button(button) {}

 public slots:
  void press() { pressLikeATap(m_button); }

 private:
  QQuickItem* m_button;
};

// Runs a function when a signal without arguments comes (the old connect syntax reaches signals
// known only by name).
class Follower : public QObject {
  Q_OBJECT
 public:
  Follower(QObject* parent, std::function<void()> run) : QObject(parent), m_run(std::move(run)) {}

 public slots:
  void run() { m_run(); }

 private:
  std::function<void()> m_run;
};

// The item's Accessible attached object, made when it does not exist yet.
QObject* attachedOf(QQuickItem* item) {
  if (QObject* attached = accessibleAttached(item)) return attached;
  // Reading an attached property makes the attached object.
  QQmlProperty(item, QStringLiteral("Accessible.role"), qmlContext(item)).read();
  return accessibleAttached(item);
}

// An item made before the accessibility layer was switched on (a screen reader started after
// the till, a test tool attached later) never learns its text as its name, and stays unnamed
// through every change of language. `source`'s `property` becomes the name of `item`, and
// follows it; one named in QML keeps its name.
void nameAfter(QQuickItem* item, QObject* source, const char* property, const char* signal) {
  QObject* attached = attachedOf(item);
  if (!attached || !attached->property("name").toString().isEmpty() ||
      item->findChild<Follower*>(QString(), Qt::FindDirectChildrenOnly))
    return;
  const auto follow = [source, property, attached, last = std::make_shared<QString>()] {
    // A name set since is not ours to replace.
    if (attached->property("name").toString() != *last) return;
    *last = source->property(property).toString();
    attached->setProperty("name", *last);
  };
  follow();
  QObject::connect(source, signal, new Follower(item, follow), SLOT(run()));
}

// Asked for every object that gets an accessible interface, before Qt Quick's own factory: it
// makes no interface itself, it only names buttons and drop-downs that have no name and ties the
// press action of each button to a tap, the first time the accessibility layer meets them.
QAccessibleInterface* tieButtonPresses(const QString&, QObject* object) {
  auto* item = qobject_cast<QQuickItem*>(object);
  if (!item) return nullptr;
  // A drop-down reads out what it shows, and so does the field inside it that shows it.
  if (item->inherits("QQuickComboBox")) {
    nameAfter(item, item, "displayText", SIGNAL(displayTextChanged()));
    return nullptr;
  }
  if (QQuickItem* box = item->parentItem();
      box && box->inherits("QQuickComboBox") && item->inherits("QQuickTextInput")) {
    nameAfter(item, box, "displayText", SIGNAL(displayTextChanged()));
    return nullptr;
  }
  if (!item->inherits("QQuickAbstractButton") || item->findChild<PressRelay*>()) return nullptr;
  QObject* attached = attachedOf(item);
  if (!attached) return nullptr;
  nameAfter(item, item, "text", SIGNAL(textChanged()));
  const QMetaObject* meta = attached->metaObject();
  const QMetaMethod signal = meta->method(meta->indexOfSignal("pressAction()"));
  auto* relay = new PressRelay(item);
  const QMetaMethod slot = relay->metaObject()->method(relay->metaObject()->indexOfSlot("press()"));
  if (!signal.isValid() || !QObject::connect(attached, signal, relay, slot)) delete relay;
  return nullptr;
}

}  // namespace

void pressLikeATap(QQuickItem* button) {
  if (!accessibleReach::reaches(button)) return;
  NoticeCause::pressed(button);
  const bool keepsChecked =
      button->property("checked").toBool() && button->property("autoExclusive").toBool();
  if (button->property("checkable").toBool() && !keepsChecked) {
    QMetaObject::invokeMethod(button, "toggle");
    QMetaObject::invokeMethod(button, "toggled");
  }
  QMetaObject::invokeMethod(button, "clicked");
}

void installButtonPressActions() {
  // Installed last, a factory is asked first.
  QAccessible::removeFactory(tieButtonPresses);
  QAccessible::installFactory(tieButtonPresses);
}

}  // namespace kelvu

#include "button_press_action.moc"
