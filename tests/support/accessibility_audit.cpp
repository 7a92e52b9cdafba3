#include "support/accessibility_audit.h"

#include <QCursor>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <optional>

#include "core/l10n/message_lookup.h"
#include "generated/messages.h"
#include "presentation/widgets/accessible_reach.h"
#include "support/async.h"
#include "support/shell_window.h"
#include "theme.h"

namespace kelvu::test {

namespace {

bool isControlRole(QAccessible::Role role) {
  switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
      return true;
    default:
      return false;
  }
}

// A field is often the unnamed inside of a named form field: the nearest name up the tree.
QString nearestName(QQuickItem* item) {
  for (; item; item = item->parentItem())
    if (!item->objectName().isEmpty()) return item->objectName();
  return {};
}

// Every shown item under `item` that the accessibility layer exposes.
void visitShown(QQuickItem* item,
                const std::function<void(QQuickItem*, QAccessibleInterface*)>& visit) {
  if (!item || !item->isVisible() || item->opacity() == 0) return;
  if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item))
    if (!iface->state().invisible) visit(item, iface);
  for (QQuickItem* child : item->childItems()) visitShown(child, visit);
}

// The item's `Accessible` attached object, if QML or the layer ever made one.
QObject* accessibleAttachedOf(QObject* item) {
  for (QObject* child : item->children())
    if (child->inherits("QQuickAccessibleAttached")) return child;
  return nullptr;
}

QString whereOf(QQuickItem* item) {
  QString where = QString::fromLatin1(item->metaObject()->className());
  if (!item->objectName().isEmpty())
    where += QStringLiteral(" \"%1\"").arg(item->objectName());
  else if (const QString around = nearestName(item); !around.isEmpty())
    where += QStringLiteral(" in \"%1\"").arg(around);
  return where;
}

}  // namespace

QList<AccessibleControl> accessibleControls(QQuickItem* root) {
  QList<AccessibleControl> out;
  visitShown(root, [&](QQuickItem* item, QAccessibleInterface* iface) {
    // A page holds controls; it is not one (but shares the role of a tab).
    if (isControlRole(iface->role()) && !item->inherits("QQuickPage"))
      out.append(
          {iface->role(), iface->text(QAccessible::Name), nearestName(item), whereOf(item), item});
  });
  return out;
}

namespace {

// "chevron_left", "assets/icons/delete.svg", "qrc:/x/Close-Icon.png" -> "chevron left",
// "delete", "close icon".
QString iconWords(QString name) {
  name = name.section(u'/', -1).section(u'.', 0, 0).toLower();
  name.replace(u'_', u' ').replace(u'-', u' ');
  return name.trimmed();
}

// The names of the icons drawn in `item`, as words.
QSet<QString> iconNamesIn(QQuickItem* item) {
  QSet<QString> names;
  const auto add = [&](const QVariant& value) {
    QString text;
    if (value.typeId() == QMetaType::QUrl) text = value.toUrl().toString();
    else if (value.typeId() == QMetaType::QString) text = value.toString();
    if (!text.isEmpty()) names.insert(iconWords(text));
  };
  const std::function<void(QQuickItem*)> visit = [&](QQuickItem* at) {
    for (const char* property : {"path", "iconName", "iconPath", "icon_"}) add(at->property(property));
    // A button's icon (a value with a name and a source), or an icon named by a text.
    const QVariant icon = at->property("icon");
    if (const QMetaObject* meta = icon.metaType().metaObject()) {
      for (const char* part : {"name", "source"})
        if (const int index = meta->indexOfProperty(part); index >= 0)
          add(meta->property(index).readOnGadget(icon.constData()));
    } else if (icon.typeId() == QMetaType::QString) {
      add(icon);
    }
    if (at->inherits("QQuickImage")) add(at->property("source"));
    for (QQuickItem* child : at->childItems()) visit(child);
  };
  visit(item);
  return names;
}

// The current language's messages as a reader may hear them: each text, and each message with
// arguments as a pattern its arguments fill ("Remove {name}").
struct LanguageMessages {
  QString locale;
  QSet<QString> texts;  // lower case
  QList<QRegularExpression> patterns;

  // Whether the name is in the language's words: a message, a message's pattern filled, or a
  // name made of a message and data ("Delete 15%"). A name of no letters ("+") is in every one.
  bool says(const QString& name) const {
    static const QRegularExpression letter(QStringLiteral("\\p{L}"));
    const QString lower = name.trimmed().toLower();
    if (!lower.contains(letter) || texts.contains(lower)) return true;
    if (std::any_of(patterns.begin(), patterns.end(),
                    [&](const QRegularExpression& p) { return p.match(name).hasMatch(); }))
      return true;
    return std::any_of(texts.begin(), texts.end(), [&](const QString& text) {
      return text.size() >= 4 && lower.contains(text) &&
             QRegularExpression(QStringLiteral("(^|\\W)%1(\\W|$)")
                                    .arg(QRegularExpression::escape(text)))
                 .match(lower)
                 .hasMatch();
    });
  }
};

const LanguageMessages& languageMessages() {
  static LanguageMessages messages;
  const QString now = l10n::currentLocaleName();
  if (now == messages.locale && !messages.texts.isEmpty()) return messages;
  messages = {now, {}, {}};
  static const QRegularExpression argument(QStringLiteral("\\\\\\{\\w+\\\\\\}"));
  static const QRegularExpression plural(QStringLiteral("^([^{]*)\\{\\w+, plural,(.*)\\}([^}]*)$"));
  static const QRegularExpression number(QStringLiteral("\\{\\w+, number[^{}]*\\}"));
  static const QRegularExpression pluralForm(
      QStringLiteral("(?:=\\d+|zero|one|two|few|many|other)\\s*\\{([^{}]*)\\}"));
  // Before a language is chosen the messages read in English.
  const QString language = now.isEmpty() ? QStringLiteral("en") : l10n::shortLocale(now);
  for (const auto& entry : l10n::builtInTable(language)) {
    const QString value = QString::fromUtf16(entry.value);
    if (!entry.isPattern) {
      messages.texts.insert(value.trimmed().toLower());
      continue;
    }
    // An argument message: each of a count's forms on its own ("Open the cart, # lines").
    // A count written as a number ("{count, number, ::group-off}") stands as ICU's "#".
    const QString pattern = QString(value).replace(number, QStringLiteral("#")).replace(
        QStringLiteral("''"), QStringLiteral("'"));
    QStringList forms{pattern};
    if (const auto counted = plural.match(pattern); counted.hasMatch()) {
      forms.clear();
      for (auto form = pluralForm.globalMatch(counted.captured(2)); form.hasNext();)
        forms << counted.captured(1) + form.next().captured(1) + counted.captured(3);
    }
    for (const QString& form : forms) {
      if (form.isEmpty()) continue;
      QString escaped = QRegularExpression::escape(form);
      escaped.replace(argument, QStringLiteral(".+")).replace(QStringLiteral("\\#"), QStringLiteral("\\d+"));
      messages.patterns << QRegularExpression(QStringLiteral("^%1$").arg(escaped),
                                              QRegularExpression::CaseInsensitiveOption);
    }
  }
  return messages;
}

// A button that shows icons and no text: what names it is all a reader hears of it.
bool iconOnly(QQuickItem* control) {
  if (!control->inherits("QQuickAbstractButton")) return false;
  QQuickItem* content = control->property("contentItem").value<QQuickItem*>();
  bool icon = false;
  bool text = false;
  const std::function<void(QQuickItem*)> visit = [&](QQuickItem* at) {
    if (!at || !at->isVisible() || at->opacity() == 0) return;
    if (at->inherits("QQuickText") && !at->property("text").toString().trimmed().isEmpty())
      text = true;
    if (at->inherits("kelvu::SvgGenImage") || at->inherits("QQuickImage")) icon = true;
    for (QQuickItem* child : at->childItems()) visit(child);
  };
  visit(content);
  return icon && !text;
}

}  // namespace

QStringList badlyNamedControls(QQuickItem* root) {
  static const QRegularExpression markup(QStringLiteral("<[a-zA-Z/!][^>]*>|&[a-zA-Z]+;|&#"));
  QStringList lines;
  for (const auto& c : accessibleControls(root)) {
    if (c.name.trimmed().isEmpty())
      lines << QStringLiteral("role %1 without a name: %2").arg(int(c.role)).arg(c.where);
    // A field's text is what was typed, not a name.
    else if (c.role != QAccessible::EditableText && c.name.contains(markup))
      lines << QStringLiteral("role %1 named \"%2\": %3").arg(int(c.role)).arg(c.name, c.where);
    // An icon's file name is no word of the language, unless a message says it ("Print").
    else if (c.role != QAccessible::EditableText &&
             iconNamesIn(c.item).contains(iconWords(c.name)) && !languageMessages().says(c.name))
      lines << QStringLiteral("role %1 named after its icon \"%2\": %3")
                   .arg(int(c.role))
                   .arg(c.name, c.where);
    // A button of icons alone says what it does in the words of the screen's language.
    else if (iconOnly(c.item) && !languageMessages().says(c.name))
      lines << QStringLiteral("icon button named \"%1\", in no message of the language: %2")
                   .arg(c.name, c.where);
  }
  return lines;
}

QStringList badlyNamedControls(QQuickWindow& window) {
  // Off, the layer gives a control made meanwhile no interface to ask for its name.
  QAccessible::setActive(true);
  return badlyNamedControls(window.contentItem());
}

QStringList iconButtons(QQuickItem* root) {
  QStringList out;
  for (const auto& c : accessibleControls(root))
    if (iconOnly(c.item)) out << c.item->objectName() + QStringLiteral(": ") + c.name;
  return out;
}

namespace {

// Whether the control draws itself as the one chosen of several (a segment, a tile of a list, a
// sidebar entry, a page number): what its QML calls that, when it says.
std::optional<bool> drawnChosen(QQuickItem* item) {
  for (const char* name : {"selected", "isSelected", "chosen", "current"}) {
    const QVariant value = item->property(name);
    if (value.typeId() == QMetaType::Bool) return value.toBool();
  }
  return std::nullopt;
}

}  // namespace

QStringList misrepresentedControls(QQuickItem* root) {
  QStringList lines;
  visitShown(root, [&](QQuickItem* item, QAccessibleInterface* iface) {
    // A control drawn as chosen, or as one of the others beside it, tells a reader which it is,
    // as a checked (or selected) one of several.
    if (isControlRole(iface->role()) || iface->role() == QAccessible::ListItem) {
      if (const auto chosen = drawnChosen(item)) {
        const QAccessible::State state = iface->state();
        if (!state.checkable && !state.selectable)
          lines << QStringLiteral("drawn %1 but neither checkable nor selectable: %2")
                       .arg(*chosen ? QStringLiteral("chosen") : QStringLiteral("not chosen"),
                            whereOf(item));
        else if (bool(state.checkable ? state.checked : state.selected) != *chosen)
          lines << QStringLiteral("said %1 while it is drawn %2: %3")
                       .arg(state.checkable ? (state.checked ? "checked" : "unchecked")
                                            : (state.selected ? "selected" : "unselected"),
                            *chosen ? QStringLiteral("chosen") : QStringLiteral("not chosen"),
                            whereOf(item));
      }
    }
    if (!item->inherits("QQuickAbstractButton")) return;
    QAccessible::Role expected = QAccessible::NoRole;
    if (item->inherits("QQuickSwitch") || item->inherits("QQuickSwitchDelegate") ||
        item->inherits("QQuickCheckBox") || item->inherits("QQuickCheckDelegate"))
      expected = QAccessible::CheckBox;
    else if (item->inherits("QQuickRadioButton") || item->inherits("QQuickRadioDelegate"))
      expected = QAccessible::RadioButton;
    if (expected != QAccessible::NoRole && iface->role() != expected)
      lines << QStringLiteral("role %1 where a reader expects %2: %3")
                   .arg(int(iface->role()))
                   .arg(int(expected))
                   .arg(whereOf(item));
    if (!item->property("checkable").toBool()) return;
    const QAccessible::State state = iface->state();
    const bool checked = item->property("checked").toBool();
    if (!state.checkable)
      lines << QStringLiteral("not checkable: %1").arg(whereOf(item));
    else if (bool(state.checked) != checked)
      lines << QStringLiteral("said %1 while it is %2: %3")
                   .arg(state.checked ? QStringLiteral("checked") : QStringLiteral("unchecked"),
                        checked ? QStringLiteral("checked") : QStringLiteral("unchecked"),
                        whereOf(item));
  });
  return lines;
}

QStringList nodesGivingAway(QQuickWindow* window, const QString& secret) {
  QStringList lines;
  QSet<QAccessibleInterface*> seen;
  const auto check = [&](QAccessibleInterface* iface, const QString& where) {
    if (!iface || seen.contains(iface)) return;
    seen.insert(iface);
    QStringList parts;
    for (const auto kind :
         {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help})
      if (iface->text(kind).contains(secret)) parts << QStringLiteral("text %1").arg(int(kind));
    if (QAccessibleTextInterface* text = iface->textInterface())
      if (text->text(0, text->characterCount()).contains(secret)) parts << QStringLiteral("text");
    if (QAccessibleValueInterface* value = iface->valueInterface())
      if (value->currentValue().toString().contains(secret)) parts << QStringLiteral("value");
    if (!parts.isEmpty())
      lines << QStringLiteral("role %1 gives it in its %2: %3")
                   .arg(int(iface->role()))
                   .arg(parts.join(QStringLiteral(", ")), where);
  };
  // What a client reaches by walking down from the window …
  std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* iface,
                                                             int depth) {
    if (!iface || depth > 200) return;
    check(iface, iface->object() && iface->object()->isQuickItemType()
                     ? whereOf(static_cast<QQuickItem*>(iface->object()))
                     : QStringLiteral("the window"));
    for (int i = 0; i < iface->childCount(); ++i) walk(iface->child(i), depth + 1);
  };
  walk(QAccessible::queryAccessibleInterface(window), 0);
  // … and every item it could meet later, hidden ones included.
  std::function<void(QQuickItem*)> items = [&](QQuickItem* item) {
    check(QAccessible::queryAccessibleInterface(item), whereOf(item));
    for (QQuickItem* child : item->childItems()) items(child);
  };
  items(window->contentItem()->parentItem() ? window->contentItem()->parentItem()
                                            : window->contentItem());
  return lines;
}

namespace {

// Shown and usable, as far as every item around it goes.
bool usable(QQuickItem* item) {
  for (; item; item = item->parentItem())
    if (!item->isVisible() || !item->isEnabled() || item->opacity() == 0) return false;
  return true;
}

bool isInteractive(QQuickItem* item) {
  if (item->inherits("QQuickAbstractButton") || item->inherits("QQuickComboBox") ||
      item->inherits("QQuickSpinBox") || item->inherits("QQuickSlider") ||
      item->inherits("QQuickRangeSlider") || item->inherits("QQuickDial"))
    return true;
  // A field the user types into; a read-only one (a drop-down's face) only shows.
  if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
    return !item->property("readOnly").toBool();
  // An item QML made a control of itself (a tile's press area with the role of a button); a page
  // holds controls but shares the role of a tab.
  if (item->inherits("QQuickPage")) return false;
  return declaresAControlRole(item);
}

}  // namespace

bool declaresAControlRole(QQuickItem* item) {
  QObject* attached = accessibleAttachedOf(item);
  return attached && isControlRole(QAccessible::Role(attached->property("role").toInt()));
}

QStringList unreachableControls(QQuickWindow* window) {
  // Without a desktop bus the layer never says it is on (QAccessible::isActive() stays false),
  // so a control made since it was switched on never announces itself, where under a running
  // screen reader it does as it is made. Switching it on again lets every control made so far
  // announce itself, as it would have.
  QAccessible::setActive(true);
  // What a screen reader reaches, walked before any item is asked for its interface: asking
  // makes a control known to the layer, which would hide the very fault looked for.
  QHash<QObject*, QAccessibleInterface*> reached;
  std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* iface,
                                                             int depth) {
    if (!iface || depth > 200 || reached.contains(iface->object())) return;
    reached.insert(iface->object(), iface);
    for (int i = 0; i < iface->childCount(); ++i) walk(iface->child(i), depth + 1);
  };
  walk(QAccessible::queryAccessibleInterface(window), 0);

  QStringList lines;
  std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
    if (!item->isVisible() || item->opacity() == 0) return;
    // A page left behind is not the reader's to reach.
    if (accessibleReach::leftBehind(item)) return;
    if (isInteractive(item) && usable(item)) {
      if (QAccessibleInterface* iface = reached.value(item); !iface)
        lines << QStringLiteral("not in the tree: %1").arg(whereOf(item));
      else if (iface->text(QAccessible::Name).trimmed().isEmpty())
        lines << QStringLiteral("role %1 without a name in the tree: %2")
                     .arg(int(iface->role()))
                     .arg(whereOf(item));
    }
    // A press area shown as one (the hand over it), not part of a control the reader meets, is a
    // control it misses. Areas that only hold clicks back or close on a tap outside are not.
    if (item->inherits("QQuickMouseArea") && item->cursor().shape() == Qt::PointingHandCursor &&
        usable(item)) {
      QQuickItem* up = item->parentItem();
      while (up && !reached.contains(up)) up = up->parentItem();
      const QAccessible::Role role = up ? reached.value(up)->role() : QAccessible::NoRole;
      if (!isControlRole(role) && role != QAccessible::ListItem)
        lines << QStringLiteral("a press area outside any control in the tree: %1")
                     .arg(whereOf(item));
    }
    for (QQuickItem* child : item->childItems()) visit(child);
  };
  // The window's own content item holds the page and the overlay with the open popups.
  visit(window->contentItem());
  return lines;
}

bool pressAccessibly(QQuickItem* control) {
  QAccessibleInterface* iface = control ? QAccessible::queryAccessibleInterface(control) : nullptr;
  QAccessibleActionInterface* actions = iface ? iface->actionInterface() : nullptr;
  if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
    return false;
  actions->doAction(QAccessibleActionInterface::pressAction());
  return true;
}

namespace {
// Every shown text under `root` with where it is, markup removed.
QList<std::pair<QString, QQuickItem*>> textItems(QQuickItem* root) {
  static const QRegularExpression markup(QStringLiteral("<[^>]*>"));
  QList<std::pair<QString, QQuickItem*>> texts;
  const std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
    if (!item || !item->isVisible() || item->opacity() == 0) return;
    if (item->inherits("QQuickText") || item->inherits("QQuickTextInput") ||
        item->inherits("QQuickTextEdit")) {
      QString text = item->property("text").toString();
      if (item->property("textFormat").toInt() != Qt::PlainText) text.remove(markup);
      if (!text.trimmed().isEmpty()) texts.append({text.trimmed(), item});
    }
    for (QQuickItem* child : item->childItems()) visit(child);
  };
  visit(root);
  return texts;
}
}  // namespace

QStringList shownTexts(QQuickItem* root) {
  QStringList texts;
  for (const auto& [text, item] : textItems(root)) texts << text;
  return texts;
}

namespace {
// Data of the tests that happens to read as a message: a price type "Staff", the unit "kg",
// the payment methods "Balance" and "Debt".
const QStringList kDataLikeMessages = {QStringLiteral("Staff"), QStringLiteral("/kg"),
                                       QStringLiteral("Balance"), QStringLiteral("Debt")};

// A message still in English, as it may stand in a text of the current language.
struct EnglishPattern {
  QString key;
  QString text;
  QRegularExpression found;
};

// Made once per language: a screen is polled until it comes clean, and compiling the hundreds of
// expressions at every poll was most of a language audit's time.
QList<EnglishPattern> englishPatterns(const QHash<QString, QString>& english) {
  static const QRegularExpression latin(QStringLiteral("[A-Za-z]{2}"));
  static const QRegularExpression space(QStringLiteral("\\s"));
  QList<EnglishPattern> patterns;
  for (auto it = english.constBegin(); it != english.constEnd(); ++it) {
    const QString text = it.value().trimmed();
    // A message the language writes as English does ("OK", "UZS", "/kg") is no fault.
    if (!text.contains(latin) || S::text(it.key()).trimmed() == text) continue;
    const QString word = QRegularExpression::escape(text);
    const QString notLatin = QStringLiteral("(?<![A-Za-z])%1(?![A-Za-z])");
    // A message of several words is English wherever its words stand together. A single word
    // may also be a word of a name ("White bread"), so only where it cannot be: as the whole
    // text, as a label ("Error: ..."), after a count ("1 Shift", "2 Shifts"), or beside
    // Cyrillic words ("Search Имя кассира...").
    const QString pattern =
        text.contains(space)
            ? notLatin.arg(word)
            : QStringLiteral("^%1(:|$)|^\\d+ %1(s|es)?$|\\p{Cyrillic}.*%2|%2.*\\p{Cyrillic}")
                  .arg(word, notLatin.arg(word));
    patterns.append({it.key(), text, QRegularExpression(pattern)});
  }
  return patterns;
}

QStringList englishTexts(QQuickItem* root, const QList<EnglishPattern>& patterns) {
  // A technical detail in brackets after a plain sentence may be English.
  static const QRegularExpression detail(QStringLiteral("\\([^()]*\\)"));
  QStringList lines;
  for (const auto& [text, item] : textItems(root)) {
    if (kDataLikeMessages.contains(text)) continue;
    const QString plain = QString(text).remove(detail);
    // Every pattern holds its message word for word: most never need their expression run.
    for (const auto& p : patterns)
      if (plain.contains(p.text) && p.found.match(plain).hasMatch()) {
        lines << QStringLiteral("\"%1\" is the English \"%2\": %3").arg(text, p.key, whereOf(item));
        break;
      }
  }
  return lines;
}
}  // namespace

QStringList englishTexts(QQuickItem* root, const QHash<QString, QString>& english) {
  return englishTexts(root, englishPatterns(english));
}

namespace {
// The controls a reader hears in English on a screen of another language: named by the English
// text of a message whose text in this language differs.
QStringList englishNames(QQuickItem* root, const QHash<QString, QString>& english) {
  QStringList lines;
  for (const auto& c : accessibleControls(root)) {
    // A field's name may be what was typed into it; data may read as a message ("Staff").
    if (c.role == QAccessible::EditableText || kDataLikeMessages.contains(c.name)) continue;
    for (auto it = english.constBegin(); it != english.constEnd(); ++it)
      if (!it.value().trimmed().isEmpty() && c.name.trimmed() == it.value().trimmed() &&
          S::text(it.key()) != it.value()) {
        lines << QStringLiteral("named \"%1\", the English \"%2\": %3")
                     .arg(c.name, it.key(), c.where);
        break;
      }
  }
  return lines;
}
}  // namespace

QStringList badlyNamedControlsInEveryLanguage(
    QQuickItem* root, const std::function<void(const QString& language)>& setLanguage) {
  // A root that is not there would pass every check.
  if (!root) return {QStringLiteral("no item to look at")};
  QStringList lines;
  QHash<QString, QString> english;
  QList<EnglishPattern> patterns;
  QString patternsLocale;  // the language whose messages `patterns` were made from
  for (const QString language :
       {QStringLiteral("en"), QStringLiteral("ru"), QStringLiteral("uz")}) {
    setLanguage(language);
    if (language == QStringLiteral("en"))
      for (const QString& key : S::keys()) english.insert(key, S::text(key));
    const auto faults = [&] {
      QStringList out = badlyNamedControls(root) + misrepresentedControls(root);
      if (language != QStringLiteral("en")) {
        // The messages follow a switch once it is stored, which may be a few polls later.
        if (const QString locale = l10n::currentLocaleName(); locale != patternsLocale) {
          patterns = englishPatterns(english);
          patternsLocale = locale;
        }
        out += englishTexts(root, patterns);
        out += englishNames(root, english);
      }
      return out;
    };
    QStringList found;
    waitUntil([&] { return (found = faults()).isEmpty(); });
    for (const auto& line : found) lines << language + QStringLiteral(": ") + line;
  }
  setLanguage(QStringLiteral("en"));
  return lines;
}

QString badlyNamedControlsInEveryLanguage(ShellWindow& window) {
  QAccessible::setActive(true);
  // The window's own content item (not the application window's) holds the overlay too, with
  // the open popups.
  QStringList lines = badlyNamedControlsInEveryLanguage(
      window.window()->contentItem(),
      [&](const QString& language) { window.app().theme()->changeLanguage(language); });
  QStringList tree;
  waitUntil([&] { return (tree = unreachableControls(window.window())).isEmpty(); });
  for (const QString& line : tree) lines << QStringLiteral("tree: ") + line;
  return lines.join(u'\n');
}

}  // namespace kelvu::test
