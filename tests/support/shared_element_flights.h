/*
 * Records the path of each item named "sharedElementFlight" that joins the window's overlay. A
 * change of the overlay's children queues follow(), which opens a record for each new item and
 * hooks its geometry and visibility signals; these then update the record's first and last place
 * in scene coordinates. Recording therefore needs a running event loop and a watcher made before
 * the flight starts.
 */
#pragma once
// Watches the window's overlay for shared elements flying between pages.

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelvu::test {

// Every shared element that flies over the window while it is watched: where it showed first and
// last, and whether it is gone.
class Flights {
 public:
  // Shared with the signal handlers, so a record outlives clear(). `item` turns null once the item
  // is destroyed; `first` and `last` stay empty until it is visible.
  struct Flight {
    QString tag;
    QPointer<QQuickItem> item;
    std::optional<QRectF> first, last;
  };
  explicit Flights(QQuickWindow* window) {
    QQuickItem* root = window->contentItem();
    while (root->parentItem()) root = root->parentItem();
    for (QQuickItem* child : root->childItems())
      if (child->inherits("QQuickOverlay")) m_overlay = child;
    if (!m_overlay) return;
    // Queued: a new child gets its name after it joins the overlay.
    QObject::connect(m_overlay, &QQuickItem::childrenChanged, &m_context, [this] { follow(); },
                     Qt::QueuedConnection);
  }
  bool hasOverlay() const { return m_overlay != nullptr; }
  const std::vector<std::shared_ptr<Flight>>& all() const { return m_flights; }
  std::vector<std::shared_ptr<Flight>> shown() const {
    std::vector<std::shared_ptr<Flight>> out;
    for (const auto& f : m_flights)
      if (f->first) out.push_back(f);
    return out;
  }
  // Needs an overlay, see hasOverlay(). The overlay's children are checked too, because follow()
  // is queued and a flight that has just joined may have no record yet. Also true when nothing has
  // flown at all.
  bool landed() const {
    for (const auto& f : m_flights)
      if (f->item) return false;
    const QList<QQuickItem*> over = m_overlay->childItems();
    return std::none_of(over.begin(), over.end(),
                        [](QQuickItem* c) { return c->objectName() == "sharedElementFlight"; });
  }
  // A flight still in the air gets a new record at the next change of the overlay's children, and
  // its `first` is then where it is at that moment.
  void clear() { m_flights.clear(); }
  // Called once, right after the next flight first shows.
  std::function<void()> whenShown;

 private:
  void follow() {
    for (QQuickItem* child : m_overlay->childItems()) {
      if (child->objectName() != "sharedElementFlight") continue;
      // The signal does not say which child is new, so every one is compared with the records. A
      // destroyed item's pointer is null, so a new item at the same address still counts as new.
      if (std::any_of(m_flights.begin(), m_flights.end(),
                      [&](const auto& f) { return f->item == child; }))
        continue;
      auto flight = std::make_shared<Flight>();
      flight->tag = child->property("tag").toString();
      flight->item = child;
      const auto note = [this, flight] {
        QQuickItem* it = flight->item;
        if (!it || !it->isVisible()) return;
        const QRectF at = it->mapRectToScene(QRectF(0, 0, it->width(), it->height()));
        // Tested before `first` is set, which marks the first showing. The exchange empties
        // whenShown so that it runs once, and queueing lets the item's change signal finish first.
        if (!flight->first && whenShown)
          QMetaObject::invokeMethod(&m_context, std::exchange(whenShown, {}), Qt::QueuedConnection);
        if (!flight->first) flight->first = at;
        flight->last = at;
      };
      for (auto signal : {&QQuickItem::xChanged, &QQuickItem::yChanged, &QQuickItem::widthChanged,
                          &QQuickItem::heightChanged, &QQuickItem::visibleChanged})
        QObject::connect(child, signal, &m_context, note);
      // An item already visible and in place may send no further signal, so its place is taken at
      // once.
      note();
      m_flights.push_back(flight);
    }
  }
  QQuickItem* m_overlay = nullptr;
  // Receiver of all the connections: they end with it, so no handler runs on a destroyed watcher.
  QObject m_context;
  std::vector<std::shared_ptr<Flight>> m_flights;
};

inline QRectF sceneRect(QQuickItem* item) {
  return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
}
inline bool near(const QRectF& a, const QRectF& b) {
  return std::abs(a.x() - b.x()) < 0.5 && std::abs(a.y() - b.y()) < 0.5 &&
         std::abs(a.width() - b.width()) < 0.5 && std::abs(a.height() - b.height()) < 0.5;
}
inline std::string rectText(const QRectF& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

}  // namespace kelvu::test
