#pragma once
// What a screen reader or a desktop test tool finds in a window: the controls that can be pressed
// or typed into, and which of them have no name to be found by.

#include <QAccessible>
#include <QHash>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <functional>

namespace kelvu::test {

class ShellWindow;

struct AccessibleControl {
  QAccessible::Role role = QAccessible::NoRole;
  QString name;
  QString objectName;
  QString where;  // the item's class and object name, for the failure message
  QQuickItem* item = nullptr;
};

// Whether QML declared the item something to press or type into, by the role of a control it
// gave it (a tile's press area with the role of a button).
bool declaresAControlRole(QQuickItem* item);

// Every visible control under `root` that takes a press or text (buttons, check boxes, switches,
// radio buttons, fields), with the name the accessibility layer gives it.
QList<AccessibleControl> accessibleControls(QQuickItem* root);

// The controls of accessibleControls() that a screen reader could not read out, one line each:
// an empty name, a name holding markup ("<b>", "&amp;") that would be spelled out, or the name
// of an icon the control shows ("backspace") where no message of the language reads so.
QStringList badlyNamedControls(QQuickItem* root);

// badlyNamedControls() of all that `window` shows, its open popups included, with the
// accessibility layer on as under a running screen reader: every picture of a screen is also a
// look at what a reader finds there, at that size, in that theme and language.
QStringList badlyNamedControls(QQuickWindow& window);

// The shown buttons under `root` that show icons and no text, each as "objectName: name", in
// the order of the tree: all a reader hears of them is that name.
QStringList iconButtons(QQuickItem* root);

// The visible checkable controls under `root` that a screen reader would take for something
// else, one line each: a switch or check box not in the role of a check box, a radio button not
// in that of a radio button, a checkable control whose checked state is missing or is not the
// control's own, or a control that draws itself as the chosen one of several (its `selected`,
// `isSelected`, `chosen` or `current`: a segment, a tile, a sidebar entry, a page number) and
// is not heard as checked, or selected, exactly while it is.
QStringList misrepresentedControls(QQuickItem* root);

// Every node the accessibility layer gives a client for `window` (the window's tree, its popups
// and every item, shown or not) whose name, description, value or text holds `secret`, one line
// each: empty when no typed secret can be read out.
QStringList nodesGivingAway(QQuickWindow* window, const QString& secret);

// The controls a screen reader cannot reach, one line each: every shown, enabled button, list
// row, check box, drop-down, spin box, slider and editable field of `window` (its popups
// included) that is not met walking the accessibility tree down from the window, as a screen
// reader walks it, or that is met there without a name. Empty when all are there and named.
QStringList unreachableControls(QQuickWindow* window);

// Presses the control through its accessible press action, as a screen reader or a desktop test
// tool does; false when the control offers no such action.
bool pressAccessibly(QQuickItem* control);

// The texts shown under `root`: of every visible text, field and text area, markup removed.
QStringList shownTexts(QQuickItem* root);

// The shown texts that are still English in the current language, one line each: a text that
// is the English text of a message whose current text differs, or (for messages of five letters
// or more) holds it as words of its own. `english` maps message keys to their English texts.
QStringList englishTexts(QQuickItem* root, const QHash<QString, QString>& english);

// badlyNamedControls() and misrepresentedControls() in English, Russian and Uzbek, switched by
// `setLanguage`, and in Russian and Uzbek also englishTexts() and controls named by the English
// text of a message: every text a screen shows or a reader hears follows the language. Each line is
// headed by its language; the window is back in English after it. Names follow a switch at
// once, but lists may build their rows again: each language gets a while to come clean.
QStringList badlyNamedControlsInEveryLanguage(
    QQuickItem* root, const std::function<void(const QString& language)>& setLanguage);

// The same for the whole of a shell window, open popups included, its language switched as the
// cashier switches it, with the accessibility layer turned on first, and unreachableControls():
// one line per fault, empty when every control is in the tree with a plain name.
QString badlyNamedControlsInEveryLanguage(ShellWindow& window);

}  // namespace kelvu::test
