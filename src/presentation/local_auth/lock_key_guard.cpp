#include "presentation/local_auth/lock_key_guard.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickWindow>

#include "presentation/hotkeys/hotkey_registry.h"
#include "presentation/widgets/accessible_reach.h"

namespace kelvu {

LockKeyGuard::LockKeyGuard(QObject* parent) : QObject(parent) {}

LockKeyGuard::~LockKeyGuard() { setActive(false); }

void LockKeyGuard::updateCover() {
  ScreenCover& cover = ScreenCover::instance();
  if (m_active && m_allowed)
    cover.set(m_allowed);
  else if (cover.item() == m_coverSet)
    cover.set(nullptr);
  m_coverSet = m_active ? m_allowed : nullptr;
}

void LockKeyGuard::setActive(bool active) {
  if (active == m_active) return;
  m_active = active;
  HotkeyRegistry::instance().setSuspended(active);
  if (auto* app = QCoreApplication::instance()) {
    // Installed last, so it sees every event before the filters installed earlier.
    if (active)
      app->installEventFilter(this);
    else
      app->removeEventFilter(this);
  }
  watchFocus();
  updateCover();
  emit activeChanged();
}

void LockKeyGuard::setAllowed(QQuickItem* item) {
  if (item == m_allowed) return;
  if (m_allowed) disconnect(m_allowed, &QQuickItem::windowChanged, this, &LockKeyGuard::watchFocus);
  m_allowed = item;
  if (item) connect(item, &QQuickItem::windowChanged, this, &LockKeyGuard::watchFocus);
  watchFocus();
  updateCover();
  emit allowedChanged();
}

void LockKeyGuard::watchFocus() {
  disconnect(m_focusWatch);
  QQuickWindow* window = m_allowed ? m_allowed->window() : nullptr;
  if (!m_active || !window) return;
  m_focusWatch =
      connect(window, &QQuickWindow::activeFocusItemChanged, this, &LockKeyGuard::onFocusMoved);
  onFocusMoved();
}

void LockKeyGuard::onFocusMoved() {
  const QQuickWindow* window = m_allowed ? m_allowed->window() : nullptr;
  QQuickItem* focus = window ? window->activeFocusItem() : nullptr;
  // No focus at all is the window's own state while it is in the background.
  if (!focus || !m_allowed || focus == m_allowed || m_allowed->isAncestorOf(focus)) return;
  emit focusEscaped();
}

bool LockKeyGuard::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::InputMethodQuery:
      break;
    default:
      return false;
  }
  auto* item = qobject_cast<QQuickItem*>(watched);
  if (!item) {
    // A window with no focused item is asked first whether a key is a shortcut: a dialog under
    // the cover would take Escape as its own and close. Key presses go on to the focused item,
    // which is judged below.
    if (event->type() == QEvent::ShortcutOverride) {
      event->accept();
      return true;
    }
    return false;
  }
  if (m_allowed && (item == m_allowed || m_allowed->isAncestorOf(item))) {
    // The lock takes every key as typing, so no shortcut fires through it.
    if (event->type() == QEvent::ShortcutOverride) event->accept();
    return false;
  }
  if (event->type() == QEvent::ShortcutOverride) event->accept();
  return true;
}

namespace {
void registerLocalAuthTypes() {
  qmlRegisterType<LockKeyGuard>("Kelvu.LocalAuth", 1, 0, "LockKeyGuard");
}
}  // namespace

Q_COREAPP_STARTUP_FUNCTION(registerLocalAuthTypes)

}  // namespace kelvu

#include "moc_lock_key_guard.cpp"
