#include "infrastructure/datasources/text_match.h"

#include <sqlite3.h>

#include <QChar>
#include <string>
#include <string_view>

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

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(char(c));
  } else if (c < 0x800) {
    out.push_back(char(0xC0 | (c >> 6)));
    out.push_back(char(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(char(0xE0 | (c >> 12)));
    out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(char(0x80 | (c & 0x3F)));
  } else {
    out.push_back(char(0xF0 | (c >> 18)));
    out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(char(0x80 | (c & 0x3F)));
  }
}

// The text with every character folded, as UTF-8, into `out`. Two texts folded alike hold the
// same characters, so one contains the other exactly when its folded bytes do: the search is
// then a plain byte search. A stray byte stands for itself on both sides.
void foldInto(std::string& out, const unsigned char* p, int bytes) {
  out.clear();
  out.reserve(size_t(bytes));
  const unsigned char* end = p + bytes;
  while (p < end) {
    if (*p < 0x80) {
      const unsigned char c = *p++;
      out.push_back(char(c >= 'A' && c <= 'Z' ? c + 32 : c));
      continue;
    }
    const unsigned char* from = p;
    const char32_t c = nextCodePoint(p, end);
    if (c == *from && p == from + 1) {
      out.push_back(char(c));  // a stray byte
      continue;
    }
    appendUtf8(out, foldCase(c));
  }
}

// The names, bar codes and descriptions of a catalogue are read for every search of one or two
// letters: the fragment is folded once per statement, each text once per row.
void containsFolded(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    sqlite3_result_int(ctx, 0);
    return;
  }
  // The fragment is the same for every row of a statement: fold it once and keep it with it.
  auto* fragment = static_cast<const std::string*>(sqlite3_get_auxdata(ctx, 1));
  if (!fragment) {
    auto* folded = new std::string;
    foldInto(*folded, sqlite3_value_text(argv[1]), sqlite3_value_bytes(argv[1]));
    sqlite3_set_auxdata(ctx, 1, folded, [](void* p) { delete static_cast<std::string*>(p); });
    // SQLite may drop the value at once (when the argument is no constant); ask again.
    fragment = static_cast<const std::string*>(sqlite3_get_auxdata(ctx, 1));
    if (!fragment) {
      thread_local std::string once;
      foldInto(once, sqlite3_value_text(argv[1]), sqlite3_value_bytes(argv[1]));
      fragment = &once;
    }
  }
  if (fragment->empty()) {
    sqlite3_result_int(ctx, 1);
    return;
  }
  const auto* text = sqlite3_value_text(argv[0]);
  const int bytes = sqlite3_value_bytes(argv[0]);
  thread_local std::string folded;
  foldInto(folded, text, bytes);
  sqlite3_result_int(ctx, std::string_view(folded).find(*fragment) != std::string_view::npos);
}

}  // namespace

char32_t foldCase(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  // Cyrillic capitals, the most common letters of a catalogue past ASCII, without a call.
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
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
