#include "presentation/widgets/secret_text_accessibility.h"

#include "presentation/widgets/quick_item_accessible.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QMetaMethod>
#include <QQuickItem>
#include <QQuickWindow>
#include <functional>

namespace kelvu {

namespace {

// QQuickTextInput::EchoMode
constexpr int kNormalEcho = 0;
constexpr int kNoEcho = 1;

bool isSecretInput(QObject* object) {
  return object && object->inherits("QQuickTextInput") &&
         object->property("echoMode").toInt() != kNormalEcho;
}

// What the field shows in place of `text`.
QString masked(QObject* input, const QString& text) {
  if (input->property("echoMode").toInt() == kNoEcho) return {};
  QString mask = input->property("passwordCharacter").toString();
  if (mask.isEmpty()) mask = QStringLiteral("\u2022");
  return QString(text.size(), mask.at(0));
}

class SecretTextAccessible : public QuickItemAccessible,
                             public QAccessibleTextInterface,
                             public QAccessibleActionInterface {
 public:
  explicit SecretTextAccessible(QQuickItem* input) : QuickItemAccessible(input) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
  }

  QAccessible::Role role() const override { return QAccessible::EditableText; }

  QAccessible::State state() const override {
    QAccessible::State state;
    QQuickItem* input = item();
    state.passwordEdit = true;
    state.editable = true;
    state.readOnly = input->property("readOnly").toBool();
    state.focusable = input->isEnabled();
    state.focused = input->hasActiveFocus();
    state.disabled = !input->isEnabled();
    state.invisible = !input->window() || !input->isVisible() || qFuzzyIsNull(input->opacity());
    return state;
  }

  QString text(QAccessible::Text kind) const override {
    QObject* attached = accessibleAttached(item());
    switch (kind) {
      case QAccessible::Name: {
        const QVariant own = item()->property("accessibleName");
        if (own.isValid()) return own.toString();
        return attached ? attached->property("name").toString() : QString();
      }
      case QAccessible::Description:
        return attached ? attached->property("description").toString() : QString();
      case QAccessible::Value:
        return shown();
      default:
        return {};
    }
  }

  // QAccessibleTextInterface: the mask, with the field's cursor and selection.
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index != 0 || selectionCount() == 0) return;
    *start = item()->property("selectionStart").toInt();
    *end = item()->property("selectionEnd").toInt();
  }
  int selectionCount() const override {
    return item()->property("selectionStart").toInt() != item()->property("selectionEnd").toInt()
               ? 1
               : 0;
  }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int) override { QMetaObject::invokeMethod(item(), "deselect"); }
  void setSelection(int, int start, int end) override {
    QMetaObject::invokeMethod(item(), "select", Q_ARG(int, start), Q_ARG(int, end));
  }
  int cursorPosition() const override { return item()->property("cursorPosition").toInt(); }
  void setCursorPosition(int position) override { item()->setProperty("cursorPosition", position); }
  QString text(int start, int end) const override { return shown().mid(start, end - start); }
  int characterCount() const override { return int(shown().size()); }
  QRect characterRect(int offset) const override {
    QRectF at;
    QMetaObject::invokeMethod(item(), "positionToRectangle", Q_RETURN_ARG(QRectF, at),
                              Q_ARG(int, offset));
    return toScreen(at);
  }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* start, int* end) const override {
    *start = 0;
    *end = qMax(offset, characterCount());
    return {};
  }

  // QAccessibleActionInterface: a screen reader moves the keyboard into the field.
  QStringList actionNames() const override {
    return item()->isEnabled() ? QStringList{setFocusAction()} : QStringList{};
  }
  void doAction(const QString& name) override {
    if (name == setFocusAction() && item()->isEnabled()) item()->forceActiveFocus();
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QString shown() const { return masked(item(), item()->property("text").toString()); }
};

// Lives beside a text input and, when its echo mode changes between showing and hiding its
// text, drops the accessible interface made for the old mode; the next query makes the right
// one. An input's echo mode is often bound to a property its form sets after the input was
// made, and met by the accessibility layer in between.
class EchoModeWatch : public QObject {
  Q_OBJECT
 public:
  explicit EchoModeWatch(QObject* input) : QObject(input) {}

 public slots:
  void echoModeChanged() {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(parent());
    if (iface && (dynamic_cast<SecretTextAccessible*>(iface) != nullptr) != isSecretInput(parent()))
      QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
  }
};

void watchEchoMode(QObject* input) {
  if (input->findChild<EchoModeWatch*>(QString(), Qt::FindDirectChildrenOnly)) return;
  auto* watch = new EchoModeWatch(input);
  const QMetaObject* meta = input->metaObject();
  QMetaMethod signal;
  for (int i = 0; i < meta->methodCount() && !signal.isValid(); ++i)
    if (meta->method(i).methodType() == QMetaMethod::Signal &&
        meta->method(i).name() == "echoModeChanged")
      signal = meta->method(i);
  const QMetaMethod slot =
      watch->metaObject()->method(watch->metaObject()->indexOfSlot("echoModeChanged()"));
  if (!signal.isValid() || !QObject::connect(input, signal, watch, slot)) delete watch;
}

QAccessibleInterface* secretTextInterface(const QString&, QObject* object) {
  if (!object || !object->inherits("QQuickTextInput")) return nullptr;
  watchEchoMode(object);
  if (!isSecretInput(object)) return nullptr;
  return new SecretTextAccessible(static_cast<QQuickItem*>(object));
}

// Qt Quick announces each change of a field with the text removed and inserted; for a secret
// field the announcement carries the mask instead. Every other announcement goes on unchanged.
QAccessible::UpdateHandler g_nextHandler = nullptr;

void announceMasked(QAccessibleEvent* event);

void passOn(QAccessibleEvent* event) {
  if (g_nextHandler) {
    g_nextHandler(event);
    return;
  }
  // Without a handler of its own, the accessibility layer hands the event to the platform.
  QAccessible::installUpdateHandler(nullptr);
  QAccessible::updateAccessibility(event);
  QAccessible::installUpdateHandler(announceMasked);
}

void announceMasked(QAccessibleEvent* event) {
  QObject* input = event->object();
  if (!isSecretInput(input)) return passOn(event);
  switch (event->type()) {
    case QAccessible::TextInserted: {
      auto* change = static_cast<QAccessibleTextInsertEvent*>(event);
      QAccessibleTextInsertEvent mask(input, change->changePosition(),
                                      masked(input, change->textInserted()));
      mask.setCursorPosition(change->cursorPosition());
      return passOn(&mask);
    }
    case QAccessible::TextRemoved: {
      auto* change = static_cast<QAccessibleTextRemoveEvent*>(event);
      QAccessibleTextRemoveEvent mask(input, change->changePosition(),
                                      masked(input, change->textRemoved()));
      mask.setCursorPosition(change->cursorPosition());
      return passOn(&mask);
    }
    case QAccessible::TextUpdated: {
      auto* change = static_cast<QAccessibleTextUpdateEvent*>(event);
      QAccessibleTextUpdateEvent mask(input, change->changePosition(),
                                      masked(input, change->textRemoved()),
                                      masked(input, change->textInserted()));
      mask.setCursorPosition(change->cursorPosition());
      return passOn(&mask);
    }
    case QAccessible::ValueChanged: {
      auto* change = static_cast<QAccessibleValueChangeEvent*>(event);
      QAccessibleValueChangeEvent mask(input, masked(input, change->value().toString()));
      return passOn(&mask);
    }
    default:
      return passOn(event);
  }
}

}  // namespace

void installSecretTextAccessibility() {
  QAccessible::removeFactory(secretTextInterface);
  QAccessible::installFactory(secretTextInterface);
  static bool handling = false;
  if (!handling) {
    handling = true;
    g_nextHandler = QAccessible::installUpdateHandler(announceMasked);
  }
}

}  // namespace kelvu

#include "secret_text_accessibility.moc"
