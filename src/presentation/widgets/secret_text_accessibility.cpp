#include "presentation/widgets/secret_text_accessibility.h"

#include "presentation/widgets/item_accessibility.h"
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

class SecretTextAccessible : public ItemAccessible {
 public:
  explicit SecretTextAccessible(QQuickItem* input) : ItemAccessible(input) {}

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
    hideIfCovered(state);
    return state;
  }

  QString text(QAccessible::Text kind) const override {
    if (kind != QAccessible::Name || coveredOver()) return ItemAccessible::text(kind);
    const QVariant own = item()->property("accessibleName");
    return own.isValid() ? own.toString() : ItemAccessible::text(kind);
  }
  // A secret is typed, never set from outside.
  void setText(QAccessible::Text, const QString&) override {}

 protected:
  QString readText() const override {
    return masked(item(), item()->property("text").toString());
  }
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
