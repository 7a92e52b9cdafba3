#pragma once
// The SQL function contains_folded(text, ..., fragment) that every connection offers: whether
// `fragment` occurs in any of the texts with letter case ignored in every script, where SQLite's
// own LIKE and lower() know only ASCII. Nothing else is special: "%" and "_" are plain
// characters. A NULL text contains nothing; the empty fragment occurs in every other text.
//
// Case is folded one code point at a time to its lower-case form, as the full-text index of the
// catalogue folds it, so that both searches agree.
//
// Beside it, for the catalogue's counts of short searches:
// - folded(text): the folded text (NULL for NULL);
// - short_fragments(text, ...): a JSON array of every distinct run of one or two characters of
//   the folded texts, none spanning two texts: exactly the fragments of one or two characters
//   that contains_folded finds in them, folded;
// - short_fragment_counts(text, ...), an aggregate: a JSON object giving each such run the
//   number of rows that hold it.

#include <QString>

struct sqlite3;

namespace kelvu::db {

void registerTextFunctions(sqlite3* db);

char32_t foldCase(char32_t c);

// The number of code points of a text (a character outside the BMP counts once).
qsizetype codePointCount(const QString& text);

}  // namespace kelvu::db
