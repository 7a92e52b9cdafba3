/*
 * Keeps one process-wide list of the attached objects that have been given a tag, and answers from
 * it which tagged items lie in a page and whether they are drawn. Setting a tag enters the object
 * in the list and, unless the tag is empty, queues a signal about it; destroying the object takes
 * it out. Lookups walk the list in the order of entry, so among equal matches the earliest wins.
 */
#include "presentation/widgets/shared_element.h"

#include <QQmlEngine>
#include <QQuickWindow>

namespace kelvu {

SharedElementAttached::SharedElementAttached(QObject* parent) : QObject(parent) {}

SharedElementAttached::~SharedElementAttached() {
  // QObject's own destructor, which clears the QPointers, has not run yet, so the entry still
  // compares equal to `this`.
  SharedElements::instance().m_elements.removeAll(this);
}

void SharedElementAttached::setTag(const QString& tag) {
  if (tag == m_tag) return;
  m_tag = tag;
  auto& all = SharedElements::instance();
  // An object whose tag is later emptied keeps its entry; the lookups skip it by its empty tag.
  if (!all.m_elements.contains(this)) all.m_elements.append(this);
  emit tagChanged();
  if (!tag.isEmpty()) all.announce(tag);
}

SharedElementAttached* SharedElement::qmlAttachedProperties(QObject* object) {
  return new SharedElementAttached(object);
}

SharedElements::SharedElements(QObject* parent) : QObject(parent) {}

SharedElements& SharedElements::instance() {
  // Never deleted, so attached objects destroyed late at exit can still reach the list.
  static auto* one = new SharedElements;
  return *one;
}

void SharedElements::announce(const QString& tag) {
  // Bindings are set before the new item has its place among its page's items.
  QMetaObject::invokeMethod(this, [this, tag] { emit tagged(tag); }, Qt::QueuedConnection);
}

QVariantList SharedElements::taggedWithin(QQuickItem* page) const {
  QVariantList out;
  QStringList seen;
  if (!page) return out;
  for (const auto& element : m_elements) {
    if (!element || element->tag().isEmpty() || seen.contains(element->tag())) continue;
    QQuickItem* item = element->item();
    if (!item || !page->isAncestorOf(item) || !onScreen(item)) continue;
    // Noted only after the checks above, so a hidden item does not shut out a drawn one with the
    // same tag.
    seen << element->tag();
    out << QVariantMap{{QStringLiteral("tag"), element->tag()},
                       {QStringLiteral("item"), QVariant::fromValue(item)}};
  }
  return out;
}

QQuickItem* SharedElements::find(QQuickItem* page, const QString& tag) const {
  if (!page || tag.isEmpty()) return nullptr;
  QQuickItem* hidden = nullptr;
  for (const auto& element : m_elements) {
    if (!element || element->tag() != tag) continue;
    QQuickItem* item = element->item();
    if (!item || !page->isAncestorOf(item)) continue;
    // A page that is not shown yet hides all of its items alike.
    if (item->isVisible() || !page->isVisible()) return item;
    if (!hidden) hidden = item;
  }
  return hidden;
}

bool SharedElements::onScreen(QQuickItem* item) {
  if (!item || !item->window() || !item->isVisible()) return false;
  // An ancestor's zero opacity hides the item while isVisible() stays true.
  for (QQuickItem* p = item; p; p = p->parentItem())
    if (p->opacity() <= 0) return false;
  QRectF shown = sceneRect(item) & QRectF(QPointF(0, 0), item->window()->size());
  // Each clipping ancestor cuts the rectangle further: a row at y 620 in a list clipped to 0–600
  // leaves nothing.
  for (QQuickItem* p = item->parentItem(); p && !shown.isEmpty(); p = p->parentItem())
    if (p->clip()) shown &= sceneRect(p);
  return !shown.isEmpty();
}

QRectF SharedElements::sceneRect(QQuickItem* item) {
  return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
}

}  // namespace kelvu

#include "moc_shared_element.cpp"
