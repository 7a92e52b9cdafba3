/*
 * Swallows a press that comes soon after another at nearly the same spot when what the first one
 * hit has gone or the shown popups have changed since. An application-wide event filter sees
 * pointer events before the window does: each press it lets through is recorded with its target
 * and the popups then shown, and the next press is held against that record. Once a press is
 * dropped, the rest of its gesture is dropped too, so the window does not get a release without
 * its press. Mouse events made from a touch are judged apart, by whether that touch was dropped.
 */
#include "presentation/widgets/stale_tap_guard.h"

#include <QGuiApplication>
#include <QLineF>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>
#include <QTouchEvent>
#include <algorithm>

namespace kelvu {

namespace {

// The popup an item of the window's popup layer shows, or null for any other item.
QObject* popupOf(const QQuickItem* item) {
  if (!item || !item->inherits("QQuickPopupItem")) return nullptr;
  QObject* popup = item->parent();
  return popup && popup->inherits("QQuickPopup") ? popup : nullptr;
}

// The popup an item lies in, or null.
QObject* enclosingPopup(const QQuickItem* item) {
  for (; item; item = item->parentItem())
    if (QObject* popup = popupOf(item)) return popup;
  return nullptr;
}

// The popups the window shows, bottom first.
QList<QQuickItem*> shownPopups(QQuickWindow* window) {
  QList<QQuickItem*> out;
  for (QQuickItem* child : window->contentItem()->childItems()) {
    if (!child->inherits("QQuickOverlay")) continue;
    for (QQuickItem* item : child->childItems())
      if (item->isVisible() && popupOf(item)) out << item;
  }
  return out;
}

// Searches children before the item itself, from the highest z down; the stable sort keeps
// siblings of equal z in their order, so the later one, drawn on top, is tried first. An item that
// takes no presses yields null and the search goes on to what lies beneath. Children reaching
// outside a parent that does not clip are still found.
QQuickItem* topmostAt(QQuickItem* item, QPointF scenePosition) {
  if (!item->isVisible() || !item->isEnabled()) return nullptr;
  const bool inside = item->contains(item->mapFromScene(scenePosition));
  if (item->clip() && !inside) return nullptr;
  QList<QQuickItem*> children = item->childItems();
  std::stable_sort(children.begin(), children.end(),
                   [](const QQuickItem* a, const QQuickItem* b) { return a->z() < b->z(); });
  for (auto it = children.crbegin(); it != children.crend(); ++it)
    if (QQuickItem* found = topmostAt(*it, scenePosition)) return found;
  if (inside && ((item->acceptedMouseButtons() & Qt::LeftButton) || item->acceptTouchEvents()))
    return item;
  return nullptr;
}

bool isPress(const QEvent* event) {
  return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::TouchBegin;
}

bool endsGesture(const QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonRelease:
      // With two buttons held, releasing one leaves the other in buttons(), and the gesture goes
      // on.
      return static_cast<const QMouseEvent*>(event)->buttons() == Qt::NoButton;
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
      return true;
    default:
      return false;
  }
}

bool isPointerEvent(const QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
      return true;
    default:
      return false;
  }
}

}  // namespace

void StaleTapGuard::install() {
  static QPointer<StaleTapGuard> guard;
  // Needs the application object to exist; further calls do nothing while the guard lives.
  if (guard || !QCoreApplication::instance()) return;
  guard = new StaleTapGuard;
  guard->setParent(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(guard);
}

QQuickItem* StaleTapGuard::itemAt(QQuickWindow* window, QPointF scenePosition) {
  return window ? topmostAt(window->contentItem(), scenePosition) : nullptr;
}

StaleTapGuard::Tap StaleTapGuard::tapAt(QQuickWindow* window, QPointF position, quint64 at) const {
  Tap tap;
  tap.window = window;
  tap.position = position;
  tap.at = at;
  tap.target = itemAt(window, position);
  // Tells a press that hit nothing from one whose target has been lost since.
  tap.hadTarget = tap.target != nullptr;
  if (QObject* popup = enclosingPopup(tap.target))
    tap.targetPopupOpened = popup->property("opened").toBool();
  for (QQuickItem* popup : shownPopups(window)) tap.popups << popup;
  return tap;
}

bool StaleTapGuard::gone(const Tap& tap) const {
  if (tap.hadTarget) {
    if (!tap.target || !tap.target->isVisible() || !tap.target->window()) return true;
    // Its dialog or drawer began to close.
    if (tap.targetPopupOpened) {
      // `opened` turns false as soon as the closing transition starts, while the target is still
      // visible. It is checked only if the popup was fully open at the press, so one still opening
      // then does not count as closed.
      QObject* popup = enclosingPopup(tap.target);
      if (!popup || !popup->property("opened").toBool()) return true;
    }
  }
  // A popup opened over it, or one closed from under it.
  const QList<QQuickItem*> now = shownPopups(tap.window);
  // Compared by count and then place by place: one popup replaced by another keeps the count at 1
  // but differs at index 0.
  if (now.size() != tap.popups.size()) return true;
  for (qsizetype i = 0; i < now.size(); ++i)
    if (tap.popups[i] != now[i]) return true;
  return false;
}

bool StaleTapGuard::eventFilter(QObject* watched, QEvent* event) {
  if (!watched->isWindowType() || !isPointerEvent(event)) return false;
  auto* window = qobject_cast<QQuickWindow*>(watched);
  if (!window) return false;
  auto* pointer = static_cast<QPointerEvent*>(event);
  // Mouse events the system makes of a touch follow the fate of the touch.
  const bool fromTouch =
      pointer->isSinglePointEvent() &&
      static_cast<const QMouseEvent*>(event)->source() != Qt::MouseEventNotSynthesized;
  if (fromTouch) {
    // The flag outlives the touch itself, because its mouse events may come after the touch has
    // ended; their release clears it.
    if (!m_droppedTouch) return false;
    if (event->type() == QEvent::MouseButtonRelease) m_droppedTouch = false;
    return true;
  }
  if (m_dropping) {
    // The event that ends the gesture is swallowed as well.
    if (endsGesture(event)) m_dropping = false;
    return true;
  }
  if (!isPress(event) || pointer->pointCount() == 0) return false;
  // Clears a flag left over from a dropped touch that no mouse release followed.
  if (event->type() == QEvent::TouchBegin) m_droppedTouch = false;

  const QPointF position = pointer->point(0).position();
  const quint64 at = pointer->timestamp();
  const QStyleHints* hints = QGuiApplication::styleHints();
  const qreal reach =
      std::max<qreal>(hints->mouseDoubleClickDistance(), hints->touchDoubleTapDistance());
  // The order check comes first because the times are unsigned and a smaller `at` would wrap
  // round. With an interval of 400 ms, presses at 1000 and 1200 are compared, and ones at 1000 and
  // 1500 are not.
  if (m_last && m_last->window == window && at >= m_last->at &&
      at - m_last->at <= quint64(hints->mouseDoubleClickInterval()) &&
      QLineF(m_last->position, position).length() <= reach && gone(*m_last)) {
    // With the record gone, the next press after the dropped gesture goes through, however quick
    // it is.
    m_last.reset();
    m_dropping = true;
    m_droppedTouch = event->type() == QEvent::TouchBegin;
    return true;
  }
  // Taken before the window handles the press, so it holds the target and popups as they stood
  // before the press had any effect.
  m_last = tapAt(window, position, at);
  return false;
}

}  // namespace kelvu
