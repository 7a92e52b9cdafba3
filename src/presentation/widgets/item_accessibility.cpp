/*
 * Presents Qt Quick windows and items to screen readers and other accessibility clients. The
 * factory itemInterface gives a window a WindowAccessible and an eligible item an ItemAccessible,
 * which reads role, state and text from the item's properties and its attached `Accessible` object
 * at each call. While an item is covered, its text, selection, cursor and value read as empty.
 * Changes and actions go through reachable() first, so a client cannot change what it may not
 * reach.
 */
#include "presentation/widgets/item_accessibility.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QValidator>

#include "presentation/widgets/notice_cause.h"

namespace kelvu {

namespace {

// QQuickText::TextFormat
constexpr int kRichText = 1;
constexpr int kAutoText = 2;
constexpr int kMarkdownText = 3;
constexpr int kStyledText = 4;

// The signature must be in Qt's normalized form, without spaces, as in "select(int,int)";
// otherwise the lookup finds nothing.
bool hasMethod(const QObject* object, const char* signature) {
  return object->metaObject()->indexOfMethod(signature) >= 0;
}

// The signal of the `Accessible` attached object that an action of this name sends, which the
// item's QML answers (`Accessible.onPressAction: …`).
QByteArray attachedSignalOf(const QString& action) {
  // Names come without parentheses, as QMetaObject::invokeMethod takes them. An action with no
  // signal here gives an empty name, which doAction() does not send.
  if (action == QAccessibleActionInterface::pressAction()) return "pressAction";
  if (action == QAccessibleActionInterface::toggleAction()) return "toggleAction";
  if (action == QAccessibleActionInterface::increaseAction()) return "increaseAction";
  if (action == QAccessibleActionInterface::decreaseAction()) return "decreaseAction";
  return {};
}

// These roles offer the value interface. A progress bar is among them, yet actionNames() gives it
// no increase or decrease, so it can be read but not stepped by an action.
bool isValueRole(QAccessible::Role role) {
  return role == QAccessible::Slider || role == QAccessible::SpinBox ||
         role == QAccessible::Dial || role == QAccessible::ScrollBar ||
         role == QAccessible::ProgressBar;
}

// The window of Qt Quick items: its tree is the accessible items of its content, less what a
// screen cover hides.
class WindowAccessible : public QAccessibleObject {
 public:
  explicit WindowAccessible(QQuickWindow* window) : QAccessibleObject(window) {}

  QQuickWindow* quickWindow() const { return static_cast<QQuickWindow*>(object()); }
  QWindow* window() const override { return quickWindow(); }
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(qApp);
  }
  // The list is asked for again at each call, so an index holds only until the items change. An
  // index out of range gives null.
  QAccessibleInterface* child(int index) const override {
    const auto all = accessibleChildrenOf(quickWindow()->contentItem());
    return index >= 0 && index < all.size() ? all.at(index) : nullptr;
  }
  int childCount() const override {
    return int(accessibleChildrenOf(quickWindow()->contentItem()).size());
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return int(accessibleChildrenOf(quickWindow()->contentItem())
                   .indexOf(const_cast<QAccessibleInterface*>(child)));
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const auto all = accessibleChildrenOf(quickWindow()->contentItem());
    // Goes from the end, so where two children overlap the later one in the list wins.
    for (auto it = all.crbegin(); it != all.crend(); ++it)
      if (!(*it)->state().invisible && (*it)->rect().contains(x, y)) return *it;
    return nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    QObject* focus = quickWindow()->focusObject();
    QAccessibleInterface* iface = focus ? QAccessible::queryAccessibleInterface(focus) : nullptr;
    // With no item focused, the focus object can be the window itself. Asking this same interface
    // for its focusChild() would call this method again without end.
    if (!iface || iface == this) return iface;
    QAccessibleInterface* deeper = iface->focusChild();
    return deeper ? deeper : iface;
  }
  QAccessible::Role role() const override { return QAccessible::Window; }
  QAccessible::State state() const override {
    QAccessible::State state;
    state.active = quickWindow() == QGuiApplication::focusWindow();
    state.invisible = !quickWindow()->isVisible();
    return state;
  }
  QRect rect() const override { return quickWindow()->geometry(); }
  QString text(QAccessible::Text kind) const override {
    return kind == QAccessible::Name ? quickWindow()->title() : QString();
  }
};

// An empty title counts as none, so such a popup gets no Dialog role from here.
bool isTitledPopup(const QQuickItem* item) {
  return item->inherits("QQuickPopupItem") && !item->property("title").toString().isEmpty();
}

// Returning null lets the factories installed earlier try the object. An interface returned here
// belongs to QAccessible's cache, which deletes it.
QAccessibleInterface* itemInterface(const QString&, QObject* object) {
  if (auto* window = qobject_cast<QQuickWindow*>(object)) return new WindowAccessible(window);
  auto* item = qobject_cast<QQuickItem*>(object);
  // Buttons are the button factory's, also while their attached object is still being made.
  if (!item || item->inherits("QQuickAbstractButton")) return nullptr;
  // A popup given a title (every dialog of the application) is a dialog named by it; other
  // popups (menus, a drop-down's list) stay what Qt Quick makes of them.
  if (isTitledPopup(item)) return new ItemAccessible(item);
  // As Qt Quick: only an item that the accessibility layer was told about and that is not
  // left out.
  if (!accessibleAttached(item) || accessiblyIgnored(item)) return nullptr;
  return new ItemAccessible(item);
}

}  // namespace

// The casts matter because the result is a void pointer: each interface is a separate base of this
// object, so a bare `this` could point at the wrong one. Null tells the client that the interface
// is not offered.
void* ItemAccessible::interface_cast(QAccessible::InterfaceType type) {
  switch (type) {
    case QAccessible::ActionInterface:
      return static_cast<QAccessibleActionInterface*>(this);
    case QAccessible::TextInterface:
      return isTextRole() ? static_cast<QAccessibleTextInterface*>(this) : nullptr;
    case QAccessible::ValueInterface:
      // A value is also an action on the bus (increase, decrease): only where one may reach.
      return isValueRole(role()) && reachable() ? static_cast<QAccessibleValueInterface*>(this)
                                                : nullptr;
    default:
      return nullptr;
  }
}

QAccessible::Role ItemAccessible::role() const {
  // A declared role wins. Zero is NoRole, the value read when nothing is declared, and leads on to
  // the guesses from the item's type.
  if (const int declared = declaredAccessible(item(), "role").toInt())
    return QAccessible::Role(declared);
  if (isTitledPopup(item())) return QAccessible::Dialog;
  if (item()->inherits("QQuickText")) return QAccessible::StaticText;
  if (item()->inherits("QQuickTextInput") || item()->inherits("QQuickTextEdit"))
    return QAccessible::EditableText;
  return QAccessible::Client;
}

QAccessible::State ItemAccessible::state() const {
  QQuickItem* it = item();
  const auto flag = [it](const char* name) { return declaredAccessibleFlag(it, name); };
  QAccessible::State state;
  state.checkable = flag("checkable");
  state.checked = flag("checked");
  state.editable = flag("editable");
  // Tab stops count as focusable even when undeclared. actionNames() relies on this flag to offer
  // the focus action.
  state.focusable = flag("focusable") || it->activeFocusOnTab();
  state.focused = flag("focused") || it->hasActiveFocus();
  state.multiLine = flag("multiLine");
  state.readOnly = flag("readOnly");
  state.selected = flag("selected");
  state.selectable = flag("selectable");
  state.pressed = flag("pressed");
  state.checkStateMixed = flag("checkStateMixed");
  state.defaultButton = flag("defaultButton");
  state.passwordEdit = flag("passwordEdit");
  state.selectableText = flag("selectableText");
  state.searchEdit = flag("searchEdit");
  // For a combo box the control's own property replaces the declared flag, so a plain drop-down
  // list is not reported as a field to type in.
  if (role() == QAccessible::ComboBox) state.editable = it->property("editable").toBool();
  state.invisible = !it->window() || !it->window()->isVisible() || !it->isVisible() ||
                    qFuzzyIsNull(it->opacity());
  state.disabled = !it->isEnabled();
  // Comes last so that no assignment above overwrites what it sets.
  hideIfCovered(state);
  return state;
}

QString ItemAccessible::text(QAccessible::Text kind) const {
  if (coveredOver()) return {};
  switch (kind) {
    case QAccessible::Name: {
      // The title stands in only when no name is declared, and only for a titled popup.
      const QString declared = declaredAccessible(item(), "name").toString();
      return declared.isEmpty() && isTitledPopup(item()) ? item()->property("title").toString()
                                                         : declared;
    }
    case QAccessible::Description:
      return declaredAccessible(item(), "description").toString();
    case QAccessible::Value:
      return role() == QAccessible::EditableText ? readText() : QString();
    default:
      return {};
  }
}

// An item without a `readOnly` property counts as writable, since a missing property reads as
// false.
bool ItemAccessible::takesTyping() const {
  return role() == QAccessible::EditableText && reachable() &&
         !item()->property("readOnly").toBool();
}

void ItemAccessible::setText(QAccessible::Text kind, const QString& text) {
  if (kind != QAccessible::Value || !takesTyping()) return;
  QQuickItem* field = item();
  // What the keyboard could not type, a reader does not set either.
  const QVariant longest = field->property("maximumLength");
  // Too long a text is refused whole, not cut: with a maximum of 10, one of 11 characters leaves
  // the field as it was.
  if (longest.isValid() && text.size() > longest.toInt()) return;
  if (auto* validator = field->property("validator").value<QValidator*>()) {
    // validate() may rewrite its arguments, so it works on a copy, and the text set below is the
    // one passed in.
    QString checked = text;
    int position = int(checked.size());
    // Only Invalid is refused. Intermediate passes, as it does while typing: for whole numbers
    // from 10 to 99, "5" is set and "x" is not.
    if (validator->validate(checked, position) == QValidator::Invalid) return;
  }
  field->setProperty("text", text);
}

// This list is also the gate for doAction(): an action missing here is not carried out. An item
// out of reach has none, not even taking the focus.
QStringList ItemAccessible::actionNames() const {
  if (!reachable()) return {};
  QStringList names;
  switch (role()) {
    case QAccessible::Button:
    case QAccessible::Link:
    case QAccessible::MenuItem:
      names << pressAction();
      break;
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
      names << toggleAction() << pressAction();
      break;
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::ScrollBar:
      names << increaseAction() << decreaseAction();
      break;
    default:
      break;
  }
  if (state().focusable) names << setFocusAction();
  return names;
}

void ItemAccessible::doAction(const QString& name) {
  // The list is made anew here, so an action offered earlier is refused once the item has been
  // covered or changed its role.
  if (!actionNames().contains(name)) return;
  QQuickItem* it = item();
  if (name == setFocusAction()) {
    // FocusInView acts on this focus reason, so the item is also scrolled into view.
    it->forceActiveFocus(Qt::OtherFocusReason);
    return;
  }
  // Noted before the signal goes out, because the handler may show a notice at once, and
  // CustomNotification::show() then asks for the last cause in the window.
  if (name == pressAction()) NoticeCause::pressed(it);
  // A control that steps itself (a scroll bar moves its view) is stepped as its keys step it.
  if ((name == increaseAction() || name == decreaseAction()) &&
      hasMethod(it, name == increaseAction() ? "increase()" : "decrease()")) {
    QMetaObject::invokeMethod(it, name == increaseAction() ? "increase" : "decrease");
    // Returning here keeps the item's QML from stepping it a second time through the signal.
    return;
  }
  // The item's QML answers the action on whichever of its attached objects it declared it.
  const QByteArray signal = attachedSignalOf(name);
  // Invoking a signal by its name emits it, which runs the QML handlers.
  for (QObject* child : it->children())
    if (child->inherits("QQuickAccessibleAttached") && !signal.isEmpty())
      QMetaObject::invokeMethod(child, signal.constData());
}

// Headings and static text can be read character by character through the text interface, although
// text(Value) gives their content only for editable text.
bool ItemAccessible::isTextRole() const {
  const QAccessible::Role r = role();
  return r == QAccessible::EditableText || r == QAccessible::StaticText ||
         r == QAccessible::Heading;
}

// Gives the text as a person sees it, without markup: styled "<b>5</b>" becomes "5". Character
// counts and offsets in the text methods refer to this plain form. A text document, where the item
// has one, comes before its `text` property.
QString ItemAccessible::readText() const {
  QQuickItem* it = item();
  if (auto* document = it->property("textDocument").value<QQuickTextDocument*>();
      document && document->textDocument())
    return document->textDocument()->toPlainText();
  const QString text = it->property("text").toString();
  const QVariant format = it->property("textFormat");
  // An item without a `textFormat` property holds plain text, so anything like a tag in it was
  // typed and stays.
  if (!format.isValid()) return text;
  switch (format.toInt()) {
    case kRichText:
    case kStyledText:
      return QTextDocumentFragment::fromHtml(text).toPlainText();
    case kMarkdownText:
      return QTextDocumentFragment::fromMarkdown(text).toPlainText();
    case kAutoText:
      return Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText()
                                       : text;
    default:
      return text;
  }
}

void ItemAccessible::selection(int index, int* start, int* end) const {
  *start = *end = 0;
  // There is at most one selection, so index 0 is the only valid one; others leave both ends at 0.
  if (index != 0 || selectionCount() == 0) return;
  *start = item()->property("selectionStart").toInt();
  *end = item()->property("selectionEnd").toInt();
}

int ItemAccessible::selectionCount() const {
  if (coveredOver()) return 0;
  // Missing properties both read as 0, so an item that cannot select reports no selection.
  return item()->property("selectionStart").toInt() != item()->property("selectionEnd").toInt()
             ? 1
             : 0;
}

// The item holds a single selection, so adding one replaces the one it had.
void ItemAccessible::addSelection(int start, int end) { setSelection(0, start, end); }

void ItemAccessible::removeSelection(int) {
  if (reachable() && hasMethod(item(), "deselect()"))
    QMetaObject::invokeMethod(item(), "deselect");
}

void ItemAccessible::setSelection(int, int start, int end) {
  if (reachable() && hasMethod(item(), "select(int,int)"))
    QMetaObject::invokeMethod(item(), "select", Q_ARG(int, start), Q_ARG(int, end));
}

int ItemAccessible::cursorPosition() const {
  return coveredOver() ? 0 : item()->property("cursorPosition").toInt();
}

void ItemAccessible::setCursorPosition(int position) {
  // The check keeps setProperty() from creating a dynamic property on an item that has no cursor.
  if (reachable() && item()->property("cursorPosition").isValid())
    item()->setProperty("cursorPosition", position);
}

QString ItemAccessible::text(int start, int end) const {
  if (coveredOver()) return {};
  // `end` is not included: from 2 to 5 in "Receipt" gives "cei".
  return readText().mid(start, end - start);
}

int ItemAccessible::characterCount() const {
  return coveredOver() ? 0 : int(readText().size());
}

QRect ItemAccessible::characterRect(int offset) const {
  if (coveredOver() || !hasMethod(item(), "positionToRectangle(int)")) return {};
  QRectF at;
  QMetaObject::invokeMethod(item(), "positionToRectangle", Q_RETURN_ARG(QRectF, at),
                            Q_ARG(int, offset));
  // The rectangle comes in the item's own coordinates, while accessibility clients expect screen
  // coordinates.
  return toScreen(at);
}

int ItemAccessible::offsetAtPoint(const QPoint&) const { return -1; }

// Reports the whole text as one run without attributes, so a reader going run by run reaches the
// end in one step. The end does not fall before the offset asked about.
QString ItemAccessible::attributes(int offset, int* start, int* end) const {
  *start = 0;
  *end = qMax(offset, characterCount());
  return {};
}

// A scroll bar's value is where its handle stands: from 0 to 1 less the part of the view shown.
bool ItemAccessible::isScrollBar() const { return item()->inherits("QQuickScrollBar"); }

QVariant ItemAccessible::currentValue() const {
  if (coveredOver()) return {};
  return item()->property(isScrollBar() ? "position" : "value");
}

void ItemAccessible::setCurrentValue(const QVariant& value) {
  if (!reachable()) return;
  if (isScrollBar()) {
    // As a drag of the handle: the view follows a bar that is in use.
    const qreal end = maximumValue().toReal();
    const bool wasActive = item()->property("active").toBool();
    item()->setProperty("active", true);
    // Kept within the handle's travel: with a quarter of the content in view the end is 0.75, so a
    // request for 0.9 lands there.
    item()->setProperty("position", qBound(0.0, value.toReal(), end));
    item()->setProperty("active", wasActive);
    return;
  }
  // A value control gets the number as it is, without clamping here. The check avoids creating a
  // dynamic `value` property.
  if (item()->property("value").isValid()) item()->setProperty("value", value);
}

QVariant ItemAccessible::maximumValue() const {
  // A bar whose view shows all of its content has size 1 and so a maximum of 0: it has nowhere to
  // go.
  if (isScrollBar()) return qMax(0.0, 1.0 - item()->property("size").toReal());
  const QVariant to = item()->property("to");
  // `to` is tried first, and `maximumValue` serves controls that use that name; minimumValue()
  // does the same with `from`.
  return to.isValid() ? to : item()->property("maximumValue");
}

QVariant ItemAccessible::minimumValue() const {
  if (isScrollBar()) return 0.0;
  const QVariant from = item()->property("from");
  return from.isValid() ? from : item()->property("minimumValue");
}

QVariant ItemAccessible::minimumStepSize() const {
  // A scroll bar without a step of its own moves by a tenth (QQuickScrollBar::increase).
  if (isScrollBar() && qFuzzyIsNull(item()->property("stepSize").toReal())) return 0.1;
  return item()->property("stepSize");
}

void installItemAccessibility() {
  // Qt asks the factory installed last first, and ignores the installing of one already there.
  // Removing it first moves it back to the front on a repeated call, still installed only once.
  QAccessible::removeFactory(itemInterface);
  QAccessible::installFactory(itemInterface);
}

}  // namespace kelvu
