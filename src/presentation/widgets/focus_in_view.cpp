#include "presentation/widgets/focus_in_view.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QPointer>
#include <QQuickItem>
#include <algorithm>

namespace kelvu {

namespace {

// Room left between the control and the area's edge, for its focus ring.
constexpr qreal kRoom = 12;

// The area's position along one axis that shows [from, to] of its content: `at` where it shows
// it whole already, else moved as little as it can, within the content's bounds. A control
// taller than the area (a long text in its own scrolling box) keeps the part it shows: it shows
// where its cursor is itself.
qreal shown(qreal at, qreal view, qreal from, qreal to, qreal least, qreal most) {
  if (from >= at && to <= at + view) return at;
  const bool taller = to - from + 2 * kRoom > view;
  if (taller && to > at && from < at + view) return at;
  const qreal next = from < at || taller ? from - kRoom : to + kRoom - view;
  return std::clamp(next, least, std::max(least, most));
}

void revealIn(QQuickItem* area, QQuickItem* item) {
  auto* content = area->property("contentItem").value<QQuickItem*>();
  if (!content || !content->isAncestorOf(item)) return;
  const QRectF rect = item->mapRectToItem(content, item->boundingRect());
  const auto axis = [&](const char* position, const char* origin, const char* extent,
                        const char* before, const char* after, qreal view, qreal from,
                        qreal to) {
    const qreal contentExtent = area->property(extent).toReal();
    if (contentExtent <= view) return;
    const qreal start = area->property(origin).toReal() - area->property(before).toReal();
    const qreal end =
        area->property(origin).toReal() + contentExtent + area->property(after).toReal() - view;
    const qreal at = area->property(position).toReal();
    const qreal next = shown(at, view, from, to, start, end);
    if (!qFuzzyCompare(next + 1, at + 1)) area->setProperty(position, next);
  };
  axis("contentY", "originY", "contentHeight", "topMargin", "bottomMargin", area->height(),
       rect.top(), rect.bottom());
  axis("contentX", "originX", "contentWidth", "leftMargin", "rightMargin", area->width(),
       rect.left(), rect.right());
}

}  // namespace

void FocusInView::install() {
  static QPointer<FocusInView> one;
  if (one || !QCoreApplication::instance()) return;
  one = new FocusInView;
  one->setParent(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(one);
}

void FocusInView::reveal(QQuickItem* item) {
  // Inner areas first: each move shifts where the control lies in the areas around it.
  for (QQuickItem* up = item ? item->parentItem() : nullptr; up; up = up->parentItem())
    if (up->inherits("QQuickFlickable")) revealIn(up, item);
}

bool FocusInView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::FocusIn) return false;
  switch (static_cast<QFocusEvent*>(event)->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
      break;
    default:
      return false;
  }
  auto* item = qobject_cast<QQuickItem*>(watched);
  if (!item) return false;
  // Once the layouts the move set off (a section that opened, a row that grew) are done.
  QMetaObject::invokeMethod(
      this,
      [item = QPointer<QQuickItem>(item)] {
        if (item && item->hasActiveFocus() && item->isVisible()) reveal(item);
      },
      Qt::QueuedConnection);
  return false;
}

}  // namespace kelvu
