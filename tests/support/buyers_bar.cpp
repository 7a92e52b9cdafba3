/*
 * Checks the geometry of the buyers strip and the controls around it and describes each fault in
 * words. It first gathers the whole item tree, then sorts the buyer buttons into those before,
 * inside and beyond the strip. What lies out of sight on either side then decides how the two
 * arrows must look. Everything is compared in scene coordinates.
 */
#include "support/buyers_bar.h"

#include <QQuickItem>

namespace kelvu::test {

namespace {

// Half a pixel of tolerance, so that fractional layout positions are not reported as faults.
constexpr qreal kSlack = 0.5;

QRectF sceneRect(const QQuickItem* item) {
  return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// Opacity is not passed down to a child's own property, so a faded-out parent is noticed only by
// walking up through the ancestors.
bool shown(const QQuickItem* item) {
  for (const QQuickItem* at = item; at; at = at->parentItem())
    if (!at->isVisible() || at->opacity() <= 0.01) return false;
  return true;
}

bool within(const QRectF& outer, const QRectF& inner) {
  return inner.left() >= outer.left() - kSlack && inner.right() <= outer.right() + kSlack &&
         inner.top() >= outer.top() - kSlack && inner.bottom() <= outer.bottom() + kSlack;
}

QQuickItem* named(const QList<QQuickItem*>& items, const QString& name) {
  for (QQuickItem* item : items)
    if (item->objectName() == name) return item;
  return nullptr;
}

}  // namespace

QStringList buyersBarFaults(QQuickWindow& window) {
  QList<QQuickItem*> items{window.contentItem()};
  for (int i = 0; i < items.size(); ++i) items << items[i]->childItems();
  QQuickItem* strip = named(items, QStringLiteral("buyersStrip"));
  if (!strip || !shown(strip)) return {};

  QStringList faults;
  const QRectF all(0, 0, window.width(), window.height());
  const QRectF view = sceneRect(strip);
  bool before = false;
  bool beyond = false;
  for (QQuickItem* item : items) {
    if (!item->objectName().startsWith(QLatin1String("buyerButton")) || !shown(item)) continue;
    const QRectF r = sceneRect(item);
    const QString name = item->objectName();
    // With a strip of 100..500, a button at 20..100 counts as before it, one at 500..580 as beyond
    // it, and one at 60..140 is cut off and reported.
    if (r.right() <= view.left() + kSlack) {
      before = true;
    } else if (r.left() >= view.right() - kSlack) {
      beyond = true;
    } else if (!within(view, r)) {
      faults << QStringLiteral("%1 is shown in part: %2..%3 in a strip of %4..%5")
                    .arg(name)
                    .arg(r.left())
                    .arg(r.right())
                    .arg(view.left())
                    .arg(view.right());
      // A button shown in part has its fault already; skipping the rest keeps a selected one from
      // being reported a second time as out of sight.
      continue;
    }
    if (item->property("selected").toBool() && !within(view, r))
      faults << QStringLiteral("the selected %1 is out of sight").arg(name);
  }

  // Both arrows are expected as soon as buyers are hidden on either side, but each is enabled just
  // for its own side. With the strip at its start and more buyers to the right, before is false
  // and beyond is true: buyersBack must be visible but disabled, buyersOn visible and enabled.
  const auto arrow = [&](const char* name, bool more) {
    QQuickItem* it = named(items, QString::fromLatin1(name));
    const bool visible = it && shown(it);
    if (visible != (before || beyond))
      faults << QStringLiteral("%1 is %2").arg(QLatin1String(name),
                                              visible ? QStringLiteral("shown with every buyer in sight")
                                                      : QStringLiteral("missing with buyers out of sight"));
    else if (visible && it->isEnabled() != more)
      faults << QStringLiteral("%1 is %2").arg(QLatin1String(name),
                                              more ? QStringLiteral("inactive with buyers on its side")
                                                   : QStringLiteral("active with nothing on its side"));
    if (visible && (!within(all, sceneRect(it)) || sceneRect(it).intersects(view)))
      faults << QStringLiteral("%1 is not whole beside the strip").arg(QLatin1String(name));
  };
  arrow("buyersBack", before);
  arrow("buyersOn", beyond);

  for (const char* end : {"profileButton", "newBuyerButton"}) {
    QQuickItem* it = named(items, QString::fromLatin1(end));
    if (!it || !shown(it)) continue;
    const QRectF r = sceneRect(it);
    if (!within(all, r)) faults << QStringLiteral("%1 reaches past the window").arg(QLatin1String(end));
    if (r.intersects(view)) faults << QStringLiteral("%1 lies over the strip").arg(QLatin1String(end));
  }
  return faults;
}

}  // namespace kelvu::test
