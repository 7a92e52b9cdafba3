#pragma once
// Patterns for SQL LIKE ... ESCAPE '\' that match a user's text literally: "%" and "_" typed
// into a search field are characters to find, not wildcards.

#include <QString>

namespace kelvu::db {

// The text with "\", "%" and "_" escaped.
inline QString likeEscaped(QString text) {
  text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  text.replace(QLatin1Char('%'), QStringLiteral("\\%"));
  text.replace(QLatin1Char('_'), QStringLiteral("\\_"));
  return text;
}

// Matches every text that contains `text`.
inline QString containsPattern(const QString& text) {
  return QLatin1Char('%') + likeEscaped(text) + QLatin1Char('%');
}

}  // namespace kelvu::db
