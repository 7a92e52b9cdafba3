/*
 * Places a Qt Quick item in the accessibility tree and on the screen, and reads what QML declared
 * about it. The free functions search the item's attached objects, of which there may be several,
 * and the class builds its parent, children and rectangle from the item tree. Children are
 * collected afresh on each call, so a cover or a page change shows at once. Both the child list
 * and the reported states go by the same two tests, the screen cover and the page left behind.
 */
#include "presentation/widgets/quick_item_accessible.h"

#include <QAccessible>
#include <QQuickWindow>
#include <functional>

#include "presentation/widgets/accessible_reach.h"

namespace kelvu {

namespace {
QList<QObject*> attachedObjects(QObject* item) {
  QList<QObject*> out;
  // The attached objects are found by class name among the item's QObject children, not its visual
  // child items.
  for (QObject* child : item->children())
    if (child->inherits("QQuickAccessibleAttached")) out << child;
  return out;
}
// A text that is not empty, a role that is not NoRole.
bool isSet(const QVariant& value) {
  if (!value.isValid()) return false;
  if (value.typeId() == QMetaType::QString) return !value.toString().isEmpty();
  // NoRole is 0, so a role counts as set when its number is not zero.
  return value.toInt() != 0;
}
}  // namespace

QObject* accessibleAttached(QObject* item) {
  const QList<QObject*> all = attachedObjects(item);
  // The role is tried on all objects before the name: if the first has just a name and the second
  // a role, the second is returned.
  for (const char* telling : {"role", "name"})
    for (QObject* attached : all)
      if (isSet(attached->property(telling))) return attached;
  return all.isEmpty() ? nullptr : all.first();
}

QVariant declaredAccessible(QObject* item, const char* property) {
  for (QObject* attached : attachedObjects(item))
    if (const QVariant value = attached->property(property); isSet(value)) return value;
  return {};
}

bool accessiblyIgnored(QObject* item) { return declaredAccessibleFlag(item, "ignored"); }

bool declaredAccessibleFlag(QObject* item, const char* property) {
  // One true is enough; a false on another attached object does not cancel it.
  for (QObject* attached : attachedObjects(item))
    if (attached->property(property).toBool()) return true;
  return false;
}

QWindow* QuickItemAccessible::window() const { return item()->window(); }

QAccessibleInterface* QuickItemAccessible::parent() const {
  QQuickWindow* window = item()->window();
  QQuickItem* content = window ? window->contentItem() : nullptr;
  for (QQuickItem* up = item()->parentItem(); up; up = up->parentItem()) {
    // The content item is tested before it is asked for an interface, so the tree passes from the
    // top items straight to the window. An item without a window has no content item to meet and
    // may end with null.
    if (up == content) return QAccessible::queryAccessibleInterface(window);
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(up)) return iface;
  }
  return nullptr;
}

QAccessibleInterface* QuickItemAccessible::child(int index) const {
  const auto all = children();
  return index >= 0 && index < all.size() ? all.at(index) : nullptr;
}

int QuickItemAccessible::childCount() const { return int(children().size()); }

int QuickItemAccessible::indexOfChild(const QAccessibleInterface* child) const {
  // The result is -1 for an interface that is no longer listed, for instance once a cover hides
  // its item.
  return int(children().indexOf(const_cast<QAccessibleInterface*>(child)));
}

QRect QuickItemAccessible::rect() const {
  return toScreen(QRectF(0, 0, item()->width(), item()->height()));
}

bool QuickItemAccessible::coveredOver() const {
  return ScreenCover::instance().hides(item()) || accessibleReach::leftBehind(item());
}

bool QuickItemAccessible::reachable() const { return accessibleReach::reaches(item()); }

void QuickItemAccessible::hideIfCovered(QAccessible::State& state) const {
  // A subclass must call this after filling in its states, or a later write could make the item
  // focusable again.
  if (!coveredOver()) return;
  state.invisible = true;
  state.offscreen = true;
  state.focusable = false;
  state.focused = false;
}

QList<QAccessibleInterface*> QuickItemAccessible::children() const {
  return accessibleChildrenOf(item());
}

QList<QAccessibleInterface*> accessibleChildrenOf(QQuickItem* parent) {
  QList<QAccessibleInterface*> found;
  const ScreenCover& cover = ScreenCover::instance();
  // The lambda calls itself, so it needs a named std::function type; with auto it could not refer
  // to itself.
  std::function<void(QQuickItem*)> down = [&](QQuickItem* at) {
    for (QQuickItem* child : at->childItems()) {
      // What a cover hides is left out whole, the cover's own window frame aside; so is a page
      // left behind.
      if (cover.hides(child) || accessibleReach::leftBehind(child)) continue;
      // Ignoring an item leaves out that item alone: the search goes on below it, and its
      // descendants appear in its place. An item with an interface ends the branch, since it lists
      // its own children.
      QAccessibleInterface* iface =
          accessiblyIgnored(child) ? nullptr : QAccessible::queryAccessibleInterface(child);
      if (iface)
        found.append(iface);
      else
        down(child);
    }
  };
  down(parent);
  return found;
}

QRect QuickItemAccessible::toScreen(const QRectF& local) const {
  QQuickWindow* window = item()->window();
  // Without a window there is no screen position, so the rectangle is empty.
  if (!window) return {};
  // Mapping the whole rectangle, not just its corner, lets a scale on the item or above it count
  // in the size.
  const QRectF scene = item()->mapRectToScene(local);
  return QRect(window->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
}

}  // namespace kelvu
