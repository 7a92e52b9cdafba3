#include "infrastructure/datasources/text_match.h"

#include <sqlite3.h>

#include <QChar>
#include <string>

namespace kelvu::db {

namespace {

// Decodes the UTF-8 character at `p` (before `end`) and moves `p` past it. SQLite hands over
// valid UTF-8 for text it stored; a stray byte is taken as one character of its own.
char32_t nextCodePoint(const unsigned char*& p, const unsigned char* end) {
  const unsigned char lead = *p++;
  if (lead < 0x80) return lead;
  int extra = 0;
  char32_t c = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    c = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    c = lead & 0x07;
  } else {
    return lead;
  }
  for (; extra > 0 && p < end && (*p & 0xC0) == 0x80; --extra) c = (c << 6) | (*p++ & 0x3F);
  return c;
}

std::u32string foldedCodePoints(const unsigned char* p, int bytes) {
  std::u32string out;
  out.reserve(bytes);
  const unsigned char* end = p + bytes;
  while (p < end) out.push_back(foldCase(nextCodePoint(p, end)));
  return out;
}

void containsFolded(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    sqlite3_result_int(ctx, 0);
    return;
  }
  // The fragment is the same for every row of a statement: fold it once and keep it with it.
  std::u32string local;
  const auto* fragment = static_cast<const std::u32string*>(sqlite3_get_auxdata(ctx, 1));
  if (!fragment) {
    local = foldedCodePoints(sqlite3_value_text(argv[1]), sqlite3_value_bytes(argv[1]));
    fragment = &local;
    sqlite3_set_auxdata(ctx, 1, new std::u32string(local),
                        [](void* p) { delete static_cast<std::u32string*>(p); });
  }
  const auto* text = sqlite3_value_text(argv[0]);
  const int bytes = sqlite3_value_bytes(argv[0]);
  if (fragment->empty()) {
    sqlite3_result_int(ctx, 1);
    return;
  }
  const unsigned char* start = text;
  const unsigned char* end = text + bytes;
  while (start < end) {
    const unsigned char* p = start;
    size_t matched = 0;
    while (matched < fragment->size() && p < end &&
           foldCase(nextCodePoint(p, end)) == (*fragment)[matched])
      ++matched;
    if (matched == fragment->size()) {
      sqlite3_result_int(ctx, 1);
      return;
    }
    nextCodePoint(start, end);
  }
  sqlite3_result_int(ctx, 0);
}

}  // namespace

char32_t foldCase(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  return QChar::toLower(c);
}

qsizetype codePointCount(const QString& text) {
  qsizetype n = 0;
  for (qsizetype i = 0; i < text.size(); ++i, ++n)
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
  return n;
}

void registerTextFunctions(sqlite3* db) {
  sqlite3_create_function_v2(db, "contains_folded", 2,
                             SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                             &containsFolded, nullptr, nullptr, nullptr);
}

}  // namespace kelvu::db
