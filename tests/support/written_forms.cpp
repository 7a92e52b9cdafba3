/*
 * Walks the visible items of a window and gathers one line of text per fault in how amounts,
 * dates, carets, repeated lines and sideways views look. badlyWritten() first sets the language's
 * day and month order and finds the overlay, then Reading::visit() goes down the tree, checks each
 * item and notes the date styles of each layer. The styles are compared only after the walk, since
 * two dates of one layer may sit in different branches. The date patterns take their month names
 * from ICU and are built once.
 */
#include "support/written_forms.h"

#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

#include <gtest/gtest.h>

#include <QHash>
#include <QMap>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <memory>

#include "core/l10n/message_lookup.h"

namespace kelvu::test {

namespace {

// Both types hold UTF-16, so the buffer is read as QChar without conversion. The length is passed
// because getBuffer() does not promise a closing null.
QString fromIcu(const icu::UnicodeString& text) {
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// Every name and short name of a month in the three languages, as one alternation for a
// pattern, longest first so that "января" is not read as "янв".
QString monthNames() {
  QSet<QString> names;
  for (const char* language : {"en", "ru", "uz"}) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::DateFormatSymbols symbols(icu::Locale(language), status);
    // A language ICU cannot load is left out, and the others still go into the pattern.
    if (U_FAILURE(status)) continue;
    // Both contexts are needed because Russian changes the name: "декабря" beside a day, "декабрь"
    // alone.
    for (const auto context : {icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::STANDALONE})
      for (const auto width : {icu::DateFormatSymbols::ABBREVIATED, icu::DateFormatSymbols::WIDE}) {
        int32_t count = 0;
        const icu::UnicodeString* months = symbols.getMonths(count, context, width);
        for (int32_t i = 0; i < count; ++i) {
          QString name = fromIcu(months[i]).toLower();
          // The dot of a short name is dropped here; the date patterns themselves allow one after
          // the name.
          if (name.endsWith(QLatin1Char('.'))) name.chop(1);
          if (name.size() >= 3) names << QRegularExpression::escape(name);
        }
      }
  }
  QStringList sorted(names.begin(), names.end());
  std::sort(sorted.begin(), sorted.end(),
            [](const QString& a, const QString& b) { return a.size() > b.size(); });
  return sorted.join(QLatin1Char('|'));
}

// Whether the language writes the day before the month's name ("17 дек.", "17-dek") or after
// it ("Dec 17").
bool dayFirst(const QString& languageCode) {
  // Asks ICU for the language's own pattern of day and short month and compares where the letters
  // stand. English gives "MMM d", with M at 0 and d at 4, so the result is false. When no
  // generator can be made, day first is assumed.
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale(languageCode.toLatin1().constData());
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(locale, status));
  if (U_FAILURE(status)) return true;
  const QString pattern = fromIcu(generator->getBestPattern(icu::UnicodeString("MMMd"), status));
  return pattern.indexOf(QLatin1Char('d')) < pattern.indexOf(QLatin1Char('M'));
}

// One way of writing a date. read() recognises the two month-name ways by the text of `name`, so a
// name changed in dateWays() must be changed there too.
struct DateWay {
  const char* name;
  QRegularExpression pattern;
};

const QList<DateWay>& dateWays() {
  static const QString months = monthNames();
  // The lookarounds keep out numbers that belong to something else. In "Dec 2026" neither "2" nor
  // "20" can be the day, as another digit follows, and in "Dec 17:30" the colon rules out 17.
  static const QList<DateWay> ways{
      {"year-month-day", QRegularExpression(QStringLiteral("\\b\\d{4}-\\d{2}-\\d{2}\\b"))},
      {"day.month.year", QRegularExpression(QStringLiteral("\\b\\d{1,2}\\.\\d{1,2}\\.\\d{2,4}\\b"))},
      {"month/day/year", QRegularExpression(QStringLiteral("\\b\\d{1,2}/\\d{1,2}/\\d{2,4}\\b"))},
      {"day and month's name",
       QRegularExpression(QStringLiteral("(?<![\\d.])\\b\\d{1,2}[\\s-]+(?:%1)(?!\\w)").arg(months),
                          QRegularExpression::CaseInsensitiveOption |
                              QRegularExpression::UseUnicodePropertiesOption)},
      {"month's name and day",
       QRegularExpression(QStringLiteral("(?<!\\w)(?:%1)\\.?\\s+\\d{1,2}(?![\\d.:])").arg(months),
                          QRegularExpression::CaseInsensitiveOption |
                              QRegularExpression::UseUnicodePropertiesOption)},
  };
  return ways;
}

// An amount of four digits or more before a currency word, its thousands not grouped.
const QRegularExpression& ungroupedMoney() {
  // The lookbehind stops a match from starting inside a longer number. "121800 sum" matches;
  // "121,800 sum" does not, having no run of four digits.
  static const QRegularExpression pattern(
      QStringLiteral("(?<![\\d.,])\\d{4,}(?:\\.\\d+)?\\s*(?:sum|сум|so'm|UZS)(?!\\w)"),
      QRegularExpression::UseUnicodePropertiesOption);
  return pattern;
}

// A text that is an amount of money and nothing else ("12,000 sum"), or a code of digits.
const QRegularExpression& wholeAmountOrCode() {
  // Anchored at both ends, so a sentence that merely contains an amount may wrap. "123456" counts
  // as a code, "12345" does not.
  static const QRegularExpression pattern(
      QStringLiteral("^(?:-?\\d{1,3}(?:,\\d{3})*(?:\\.\\d+)?\\s*(?:sum|сум|so'm|UZS)|\\d{6,})$"),
      QRegularExpression::UseUnicodePropertiesOption);
  return pattern;
}

// Matches "121800" but not "121,800". With no currency word to go by, read() applies it only to
// read-only fields.
const QRegularExpression& bareNumber() {
  static const QRegularExpression pattern(QStringLiteral("^\\s*-?\\d{4,}(?:\\.\\d+)?\\s*$"));
  return pattern;
}

// Takes the nearest object name from the item up through its parents, so that a fault points at
// something to look for. With none, the class name is cut at its first underscore:
// "Label_QMLTYPE_12" becomes "Label".
QString nameOf(QQuickItem* item) {
  for (QQuickItem* at = item; at; at = at->parentItem())
    if (!at->objectName().isEmpty()) return at->objectName();
  return QString::fromLatin1(item->metaObject()->className()).section(QLatin1Char('_'), 0, 0);
}

bool scrollsSideways(QQuickItem* view) {
  if (!view->inherits("QQuickFlickable") || view->property("scrollsSideways").toBool())
    return false;
  // A vertical list's content is as wide as the list; a sideways list scrolls on purpose.
  if (view->inherits("QQuickListView") &&
      view->property("orientation").toInt() == Qt::Horizontal)
    return false;
  const qreal content = view->property("contentWidth").toReal();
  // Of the other values, 1 is sideways and 3 is both ways; 2 is up and down only.
  const int direction = view->property("flickableDirection").toInt();
  // AutoFlickDirection (0) flicks sideways whenever the content is wider than the view.
  const bool sideways = direction == 0 || direction == 1 || direction == 3;
  // One pixel of excess is tolerated: content 300.5 wide in a view of 300 passes, 302 is a fault.
  // A view without width is not judged.
  return sideways && content > view->width() + 1 && view->width() > 0;
}

// The state of one walk. `overlay` and `languageDayFirst` must be set before visit(), which relies
// on both; `dates` is complete only when the walk has ended.
struct Reading {
  QStringList faults;
  // By layer (the page, or one popup): each way of writing a date there and one example.
  QMap<QQuickItem*, QMap<QString, QString>> dates;
  // While this is null, popups are not told apart and their dates count as the page's.
  QQuickItem* overlay = nullptr;
  bool languageDayFirst = true;

  void visit(QQuickItem* item, QQuickItem* layer) {
    // A hidden or nearly clear item ends its whole branch, since its children are not seen either.
    if (!item->isVisible() || item->opacity() <= 0.01) return;
    // Each direct child of the overlay starts a layer of its own, handed down to its descendants.
    // The page's layer stays null.
    if (overlay && item->parentItem() == overlay) layer = item;
    if (scrollsSideways(item))
      faults << QStringLiteral("%1 scrolls sideways: %2 wide in %3")
                    .arg(nameOf(item))
                    .arg(item->property("contentWidth").toReal())
                    .arg(item->width());
    const bool text = item->inherits("QQuickText");
    const bool field = item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
    if (text || field) read(item, layer, field);
    if (field && item->hasActiveFocus()) caretOverHint(item);
    repeatedLines(item);
    for (QQuickItem* child : item->childItems()) visit(child, layer);
  }

  // A focused empty field's caret stands where the first letter of its hint is drawn.
  void caretOverHint(QQuickItem* field) {
    if (!field->property("text").toString().isEmpty()) return;
    QQuickItem* hint = nullptr;
    QList<QQuickItem*> carets;
    for (QQuickItem* child : field->childItems()) {
      if (!child->isVisible()) continue;
      // The hint is known by its class name and a caret by its shape: at most 3 wide and more than
      // 4 high.
      if (QByteArray(child->metaObject()->className()).contains("Placeholder")) hint = child;
      else if (child->width() > 0 && child->width() <= 3 && child->height() > 4) carets << child;
    }
    if (!hint || hint->property("text").toString().isEmpty()) return;
    const qreal start = hint->mapToScene({0, 0}).x();
    for (QQuickItem* caret : carets) {
      const QRectF drawn = caret->mapRectToScene(QRectF(0, 0, caret->width(), caret->height()));
      // For a hint starting at 10, a caret from 10 to 11 is a fault; one from 9 to 10 ends before
      // 10.5 and passes.
      if (drawn.right() > start + 0.5 && drawn.left() < start + 4)
        faults << QStringLiteral("the caret of %1 stands on the first letter of \"%2\"")
                      .arg(nameOf(field), hint->property("text").toString());
    }
  }

  // Two shown texts one after the other in a box saying the same (a title repeated as its
  // subtitle).
  void repeatedLines(QQuickItem* box) {
    QQuickItem* previous = nullptr;
    const auto textOf = [](QQuickItem* item) {
      return item && item->inherits("QQuickText") ? item->property("text").toString().trimmed()
                                                  : QString();
    };
    for (QQuickItem* child : box->childItems()) {
      if (!child->isVisible() || child->opacity() <= 0.01) continue;
      // A gap between two lines keeps them one under the other.
      if (child->metaObject() == &QQuickItem::staticMetaObject && child->childItems().isEmpty())
        continue;
      const QString text = textOf(child);
      // A non-empty text equal to the previous one proves that `previous` is not null, so this
      // comparison must come before the positions are read. The lower line must also overlap the
      // upper one sideways, so equal texts side by side in a row are no fault.
      if (!text.isEmpty() && text == textOf(previous) && child->y() >= previous->y() + 1 &&
          child->x() < previous->x() + previous->width() && previous->x() < child->x() + child->width())
        faults << QStringLiteral("\"%1\" (%2) is said twice, one line under the other")
                      .arg(text, nameOf(child));
      previous = child;
    }
  }

  void read(QQuickItem* item, QQuickItem* layer, bool field) {
    const QString text = item->property("text").toString();
    if (text.trimmed().isEmpty()) return;
    if (ungroupedMoney().match(text).hasMatch() ||
        (field && item->property("readOnly").toBool() && bareNumber().match(text).hasMatch()))
      faults << QStringLiteral("\"%1\" (%2) has its thousands ungrouped").arg(text, nameOf(item));
    if (!field && item->property("lineCount").toInt() > 1 &&
        wholeAmountOrCode().match(text.trimmed()).hasMatch())
      faults << QStringLiteral("\"%1\" (%2) is broken over %3 lines")
                    .arg(text, nameOf(item))
                    .arg(item->property("lineCount").toInt());
    for (const DateWay& way : dateWays()) {
      // Only the first match of each way is looked at in a text.
      const auto match = way.pattern.match(text);
      if (!match.hasMatch()) continue;
      const bool monthFirst = QByteArray(way.name) == "month's name and day";
      const bool dayBeforeName = QByteArray(way.name) == "day and month's name";
      if ((monthFirst && languageDayFirst) || (dayBeforeName && !languageDayFirst))
        faults << QStringLiteral("\"%1\" (%2) puts the day and the month in an order its "
                                 "language does not write")
                      .arg(match.captured(), nameOf(item));
      // The two orders of a month's name are one way here; the order is judged above.
      const QString kind = monthFirst || dayBeforeName ? QStringLiteral("month's name")
                                                      : QString::fromLatin1(way.name);
      // A later date of the same kind replaces the example; what counts is how many kinds a layer
      // holds.
      dates[layer].insert(kind, match.captured());
    }
  }
};

}  // namespace

QStringList badlyWritten(QQuickWindow& window, const QString& languageCode) {
  Reading reading;
  reading.languageDayFirst =
      dayFirst(languageCode.isEmpty() ? l10n::currentLocaleName() : languageCode);
  QQuickItem* root = window.contentItem();
  // The overlay must be known before the walk starts.
  for (QQuickItem* child : root->childItems())
    if (child->inherits("QQuickOverlay")) reading.overlay = child;
  reading.visit(root, nullptr);
  for (const auto& ways : std::as_const(reading.dates))
    if (ways.size() > 1) {
      QStringList examples;
      for (auto it = ways.cbegin(); it != ways.cend(); ++it)
        examples << QStringLiteral("\"%1\" (%2)").arg(it.value(), it.key());
      reading.faults << QStringLiteral("dates written two ways: ") +
                            examples.join(QStringLiteral(", "));
    }
  return reading.faults;
}

void expectWrittenWell(QQuickWindow& window, const QString& name) {
  // No language is passed, so the current locale decides the order of day and month.
  const QStringList faults = badlyWritten(window);
  EXPECT_TRUE(faults.isEmpty()) << "badly written in " << name.toStdString() << ":\n  "
                                << faults.join(QStringLiteral("\n  ")).toStdString();
}

}  // namespace kelvu::test
