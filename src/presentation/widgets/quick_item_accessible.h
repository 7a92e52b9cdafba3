#pragma once
// The part of an accessible Qt Quick item that our own interfaces share: where it sits in the
// tree and on the screen, as Qt Quick's own interface has it. A subclass says what it is.

#include <QAccessibleObject>
#include <QList>
#include <QQuickItem>

namespace kelvu {

// The item's `Accessible` attached object, or null when QML never told the accessibility
// layer about the item. Qt Quick can make two for one item when the layer is on while the item
// is made (one for what QML declares, `Accessible.name: …`, and one for the control's own
// bookkeeping, which may come first): this is the one that says what the item is, a role set,
// else a name, else the first.
QObject* accessibleAttached(QObject* item);
// The nearest accessible items down each branch under `parent`, as a reader meets them: what a
// screen cover hides is left out.
QList<QAccessibleInterface*> accessibleChildrenOf(QQuickItem* parent);
// Whether the item's attached objects say it is left out of the accessibility tree.
bool accessiblyIgnored(QObject* item);
// What the item declares of `property` ("role", "name", "description"): the first value that
// is set (not empty, not zero) on any of its attached objects.
QVariant declaredAccessible(QObject* item, const char* property);
// Whether any of its attached objects says so ("checked", "checkable", "pressed", …).
bool declaredAccessibleFlag(QObject* item, const char* property);

// The tree leaves out what a screen cover (the passcode lock) hides, and an item hidden so
// reports itself invisible and gives no text: a reader that held it from before hears nothing.
class QuickItemAccessible : public QAccessibleObject {
 public:
  explicit QuickItemAccessible(QQuickItem* item) : QAccessibleObject(item) {}

  QWindow* window() const override;
  // The nearest item above that the accessibility layer shows; the window above the content.
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int index) const override;
  int childCount() const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QRect rect() const override;

 protected:
  QQuickItem* item() const { return static_cast<QQuickItem*>(object()); }
  // Beneath a screen cover, or on a page left behind: nothing of it may be read or done.
  bool coveredOver() const;
  // Whether an action, a focus or a text may reach the item (accessible_reach.h).
  bool reachable() const;
  // What every interface does to the states it reports while the item is covered over.
  void hideIfCovered(QAccessible::State& state) const;
  // The nearest items down each branch that the accessibility layer shows.
  QList<QAccessibleInterface*> children() const;
  // A rectangle of the item, in screen coordinates.
  QRect toScreen(const QRectF& local) const;
};

}  // namespace kelvu
