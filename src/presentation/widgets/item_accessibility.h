#pragma once
// What every Qt Quick item the accessibility layer knows tells a screen reader or a desktop test
// tool, and what it lets them do. Qt Quick's own interface lets a reader press, focus and type
// into any item whatever covers it (a product tile under the passcode lock adds to the cart,
// the cash field under it takes an amount); this one offers the same role, name, states, text
// and actions, but acts only where a pointer could (accessible_reach.h), and a setText types as
// the keyboard would: not into a read-only field, nor past its validator or length.
//
// Buttons and secret fields have interfaces of their own (button_accessibility.h,
// secret_text_accessibility.h) under the same rules. The window's own interface leaves out of
// its tree what a screen cover hides.

#include <QAccessibleInterface>

#include "presentation/widgets/quick_item_accessible.h"

namespace kelvu {

class ItemAccessible : public QuickItemAccessible,
                       public QAccessibleActionInterface,
                       public QAccessibleTextInterface,
                       public QAccessibleValueInterface {
 public:
  explicit ItemAccessible(QQuickItem* item) : QuickItemAccessible(item) {}

  void* interface_cast(QAccessible::InterfaceType type) override;
  QAccessible::Role role() const override;
  QAccessible::State state() const override;
  QString text(QAccessible::Text kind) const override;
  void setText(QAccessible::Text kind, const QString& text) override;

  // QAccessibleActionInterface
  QStringList actionNames() const override;
  void doAction(const QString& name) override;
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  // QAccessibleTextInterface: the text the item shows, with its cursor and selection.
  void selection(int index, int* start, int* end) const override;
  int selectionCount() const override;
  void addSelection(int start, int end) override;
  void removeSelection(int index) override;
  void setSelection(int index, int start, int end) override;
  int cursorPosition() const override;
  void setCursorPosition(int position) override;
  QString text(int start, int end) const override;
  int characterCount() const override;
  QRect characterRect(int offset) const override;
  int offsetAtPoint(const QPoint& point) const override;
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* start, int* end) const override;

  // QAccessibleValueInterface, for the items in the role of a slider, a spin box and the like.
  QVariant currentValue() const override;
  void setCurrentValue(const QVariant& value) override;
  QVariant maximumValue() const override;
  QVariant minimumValue() const override;
  QVariant minimumStepSize() const override;

 protected:
  // The text a reader is given: the item's own, without markup; a secret field masks it.
  virtual QString readText() const;
  bool isTextRole() const;
  bool isScrollBar() const;
  // Whether typing could change the text: an editable, reachable field that is not read-only.
  bool takesTyping() const;
};

// Safe to call again.
void installItemAccessibility();

}  // namespace kelvu
