#pragma once
// What a shop owner would take for unfinished on a window as it stands, beyond cut and covered
// things (out_of_reach.h) and faint texts (cut_texts.h): numbers and dates written as no
// finished screen writes them, and views a person has to push sideways to read.

#include <QQuickWindow>
#include <QStringList>

namespace kelvu::test {

// One line per fault, empty when there is none:
// - an amount of money of four digits or more without its thousands grouped: a text with the
//   currency word ("121800 sum"), or a read-only field that holds a bare number ("121800");
// - an amount of money ("12,000 sum") or a code of digits broken over two lines or more;
// - dates of one layer (the page, or one popup) written two ways ("2026-12-17" beside
//   "17.12.2026"), or a date with a month's name in an order the screen's language does not
//   write ("дек. 17" on a Russian screen);
// - a view that scrolls sideways, unless it says it does on purpose and shows where it goes on
//   (`readonly property bool scrollsSideways: true`).
// - the caret of a focused empty field standing on the first letter of its hint;
// - a text said twice, one line right under the other (a title repeated as its subtitle).
// `languageCode` is the screen's language; empty takes the current one.
QStringList badlyWritten(QQuickWindow& window, const QString& languageCode = {});

// Fails the running test with the faults of badlyWritten(), naming the picture `name`.
void expectWrittenWell(QQuickWindow& window, const QString& name);

}  // namespace kelvu::test
