#include "presentation/widgets/enter_presses_buttons.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopedValueRollback>
#include <memory>

#include "presentation/widgets/key_gate.h"

namespace kelvu {

void EnterPressesButtons::install() {
  static QPointer<EnterPressesButtons> one;
  if (one || !QCoreApplication::instance()) return;
  one = new EnterPressesButtons;
  one->setParent(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(one);
  // Emitted as the code's Enter goes on to the window, before any item has it.
  connect(&KeyGate::instance(), &KeyGate::codeEnds, one, [](QWindow* window) {
    if (!one) return;
    one->m_codeEnds = window;
    // The Enter reaches its item in this same turn; a window that had no item for it does not
    // keep the mark for a later one.
    QMetaObject::invokeMethod(
        one,
        [] {
          if (one) one->m_codeEnds = nullptr;
        },
        Qt::QueuedConnection);
  });
}

bool EnterPressesButtons::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
  auto* e = static_cast<QKeyEvent*>(event);
  if (m_sending || !KeyGate::isEnter(*e)) return false;
  auto* item = qobject_cast<QQuickItem*>(watched);
  // A key goes to the focused item first and then up through the items that hold it: only the
  // focused item's copy is the person's press.
  if (!item || !item->window() || item->window()->activeFocusItem() != item) return false;
  if (e->type() == QEvent::KeyRelease) return release(item, *e);
  if (m_codeEnds && m_codeEnds == item->window()) {
    m_codeEnds = nullptr;
    return false;
  }
  if (!item->inherits("QQuickAbstractButton")) return false;
  return press(item, *e);
}

bool EnterPressesButtons::press(QQuickItem* button, QKeyEvent& enter) {
  // Control, Shift or Alt with Enter is a shortcut, not a press.
  if (enter.modifiers() & ~Qt::KeypadModifier) return false;
  std::unique_ptr<QKeyEvent> own(enter.clone());
  if (sendPast(button, *own)) {
    enter.accept();
    return true;
  }
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "),
                  enter.isAutoRepeat(), enter.count());
  if (!sendPast(button, space)) {
    // Neither took it: it goes on up to the items that hold the button, as it did.
    enter.ignore();
    return true;
  }
  if (!m_down.contains(button)) m_down.append(button);
  enter.accept();
  return true;
}

bool EnterPressesButtons::release(QQuickItem* button, QKeyEvent& enter) {
  m_down.removeAll(nullptr);
  if (!m_down.contains(button)) return false;
  // A key held down comes up and goes down again as it repeats, as Space does.
  if (!enter.isAutoRepeat()) m_down.removeAll(button);
  QKeyEvent space(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "),
                  enter.isAutoRepeat(), enter.count());
  enter.setAccepted(sendPast(button, space));
  return true;
}

bool EnterPressesButtons::sendPast(QQuickItem* button, QKeyEvent& key) {
  // Accepted unless the button turns it down, as the window hands keys to its items.
  key.accept();
  const QScopedValueRollback sending(m_sending, true);
  QCoreApplication::sendEvent(button, &key);
  return key.isAccepted();
}

}  // namespace kelvu
