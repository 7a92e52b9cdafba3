#include "presentation/widgets/accessible_reach.h"

#include <QQmlEngine>
#include <QQuickWindow>

namespace kelvu {

namespace {

// The items from the window's root down to `item`.
QList<const QQuickItem*> chainTo(const QQuickItem* item) {
  QList<const QQuickItem*> chain;
  for (const QQuickItem* at = item; at; at = at->parentItem()) chain.prepend(at);
  return chain;
}

// The popup an item of the window's popup layer shows, or null.
const QObject* shownPopup(const QQuickItem* item) {
  if (!item->inherits("QQuickPopupItem")) return nullptr;
  const QObject* popup = item->parent();
  return popup && popup->inherits("QQuickPopup") ? popup : nullptr;
}

// The items of the window's popup layer that show a popup now.
QList<const QQuickItem*> openPopupItems(const QQuickWindow* window) {
  QList<const QQuickItem*> out;
  if (!window) return out;
  for (const QQuickItem* layer : window->contentItem()->childItems()) {
    if (!layer->inherits("QQuickOverlay")) continue;
    for (const QQuickItem* item : layer->childItems())
      if (item->isVisible() && shownPopup(item)) out << item;
  }
  return out;
}

}  // namespace

namespace {
QList<ModalLayer*>& declaredLayers() {
  static QList<ModalLayer*> all;
  return all;
}
}  // namespace

ModalLayer::ModalLayer(QObject* item) : QObject(item) {}

ModalLayer::~ModalLayer() { declaredLayers().removeAll(this); }

ModalLayer* ModalLayer::qmlAttachedProperties(QObject* object) { return new ModalLayer(object); }

void ModalLayer::setActive(bool active) {
  if (active == m_active) return;
  m_active = active;
  if (active)
    declaredLayers().append(this);
  else
    declaredLayers().removeAll(this);
  emit activeChanged();
}

QList<QQuickItem*> ModalLayer::layers() {
  QList<QQuickItem*> out;
  for (ModalLayer* layer : declaredLayers())
    if (auto* item = qobject_cast<QQuickItem*>(layer->parent())) out << item;
  return out;
}

namespace {
QList<FrontPage*>& declaredFrontPages() {
  static QList<FrontPage*> all;
  return all;
}
}  // namespace

FrontPage::FrontPage(QObject* item) : QObject(item) {}

FrontPage::~FrontPage() { declaredFrontPages().removeAll(this); }

FrontPage* FrontPage::qmlAttachedProperties(QObject* object) { return new FrontPage(object); }

void FrontPage::setActive(bool active) {
  if (active == m_active) return;
  m_active = active;
  if (active)
    declaredFrontPages().append(this);
  else
    declaredFrontPages().removeAll(this);
  emit activeChanged();
}

QList<QQuickItem*> FrontPage::pages() {
  QList<QQuickItem*> out;
  for (FrontPage* page : declaredFrontPages())
    if (auto* item = qobject_cast<QQuickItem*>(page->parent())) out << item;
  return out;
}

ScreenCover& ScreenCover::instance() {
  static ScreenCover* one = new ScreenCover;  // lives as long as the process
  return *one;
}

void ScreenCover::set(QQuickItem* cover) {
  if (cover == m_item) return;
  if (m_item) disconnect(m_item, &QObject::destroyed, this, nullptr);
  m_item = cover;
  // A cover that goes away with its page is lifted.
  if (cover) connect(cover, &QObject::destroyed, this, &ScreenCover::changed);
  emit changed();
}

// The cover stands for the whole popup it lies in.
const QQuickItem* ScreenCover::outermost() const {
  const QQuickItem* cover = m_item;
  for (const QQuickItem* up = cover; up; up = up->parentItem())
    if (shownPopup(up)) cover = up;
  return cover;
}

bool ScreenCover::holds(const QQuickItem* item) const {
  const QQuickItem* cover = outermost();
  return cover && item && (item == cover || cover->isAncestorOf(item));
}

bool ScreenCover::hides(const QQuickItem* item) const {
  if (!m_item || !item || !m_item->isVisible() || item->window() != m_item->window()) return false;
  return !holds(item) && accessibleReach::drawnBeneath(item, outermost());
}

namespace accessibleReach {

bool drawnBeneath(const QQuickItem* below, const QQuickItem* above) {
  if (!below || !above || below->window() != above->window()) return false;
  const auto lower = chainTo(below);
  const auto upper = chainTo(above);
  if (lower.first() != upper.first()) return false;
  qsizetype i = 0;
  while (i < lower.size() && i < upper.size() && lower[i] == upper[i]) ++i;
  if (i == lower.size() || i == upper.size()) return false;
  // Siblings are drawn in the order of their z, and of their place among the parent's children
  // where that is equal.
  const QQuickItem* a = lower[i];
  const QQuickItem* b = upper[i];
  if (a->z() != b->z()) return a->z() < b->z();
  const auto siblings = lower[i - 1]->childItems();
  return siblings.indexOf(const_cast<QQuickItem*>(a)) <
         siblings.indexOf(const_cast<QQuickItem*>(b));
}

bool underModalLayer(const QQuickItem* item) {
  if (!item) return false;
  for (const QQuickItem* popupItem : openPopupItems(item->window())) {
    if (popupItem == item || popupItem->isAncestorOf(item)) continue;
    if (shownPopup(popupItem)->property("modal").toBool() && drawnBeneath(item, popupItem))
      return true;
  }
  // A layer over a part of the screen takes what a tap in the middle of the item would hit.
  const QPointF middle = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
  for (const QQuickItem* layer : ModalLayer::layers()) {
    if (layer == item || layer->isAncestorOf(item) || !layer->isVisible() ||
        layer->window() != item->window())
      continue;
    if (layer->contains(layer->mapFromScene(middle)) && drawnBeneath(item, layer)) return true;
  }
  return false;
}

namespace {
// In a stacked page that is not the one in front of its stack, or in a popup such a page opened.
bool onAStackedPageBehind(const QQuickItem* item) {
  for (const QQuickItem* at = item; at;) {
    // A popup goes with the page that opened it.
    if (const QObject* popup = shownPopup(at)) {
      const QObject* owner = popup->parent();
      while (owner && !qobject_cast<const QQuickItem*>(owner)) owner = owner->parent();
      if (owner) {
        at = static_cast<const QQuickItem*>(owner);
        continue;
      }
    }
    const QQuickItem* parent = at->parentItem();
    if (parent && parent->inherits("QQuickStackView")) {
      const auto* front = parent->property("currentItem").value<QQuickItem*>();
      if (front && front != at) return true;
    }
    at = parent;
  }
  return false;
}
}  // namespace

bool leftBehind(const QQuickItem* item) {
  if (!item) return false;
  if (onAStackedPageBehind(item)) return true;
  // A front page on its way out with the page that opened it stands in front of nothing.
  for (const QQuickItem* page : FrontPage::pages())
    if (page->isVisible() && page != item && !page->isAncestorOf(item) &&
        drawnBeneath(item, page) && !onAStackedPageBehind(page))
      return true;
  return false;
}

bool reaches(const QQuickItem* item) {
  const QQuickWindow* window = item ? item->window() : nullptr;
  // isVisible() and isEnabled() say it of the item and everything above it.
  return window && window->isVisible() && item->isVisible() && item->isEnabled() &&
         !underModalLayer(item) && !ScreenCover::instance().hides(item) && !leftBehind(item);
}

}  // namespace accessibleReach

}  // namespace kelvu

#include "moc_accessible_reach.cpp"
