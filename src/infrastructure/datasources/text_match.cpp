#include "infrastructure/datasources/text_match.h"

#include <sqlite3.h>

#include <QChar>
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

unsigned char* appendUtf8(unsigned char* o, char32_t c) {
  if (c < 0x80) {
    *o++ = (unsigned char)c;
  } else if (c < 0x800) {
    *o++ = (unsigned char)(0xC0 | (c >> 6));
    *o++ = (unsigned char)(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *o++ = (unsigned char)(0xE0 | (c >> 12));
    *o++ = (unsigned char)(0x80 | ((c >> 6) & 0x3F));
    *o++ = (unsigned char)(0x80 | (c & 0x3F));
  } else {
    *o++ = (unsigned char)(0xF0 | (c >> 18));
    *o++ = (unsigned char)(0x80 | ((c >> 12) & 0x3F));
    *o++ = (unsigned char)(0x80 | ((c >> 6) & 0x3F));
    *o++ = (unsigned char)(0x80 | (c & 0x3F));
  }
  return o;
}

// ASCII letters to lower case, every other byte as it is.
constexpr auto kAsciiLower = [] {
  std::array<unsigned char, 256> t{};
  for (int i = 0; i < 256; ++i) t[size_t(i)] = (i >= 'A' && i <= 'Z') ? i + 32 : i;
  return t;
}();

// A growing buffer that is never cleared nor filled ahead: the folded text of one row.
struct FoldBuffer {
  std::unique_ptr<unsigned char[]> data;
  size_t capacity = 0;
  size_t size = 0;
  std::string_view view() const { return {reinterpret_cast<const char*>(data.get()), size}; }
};

// The text with every character folded, as UTF-8, into `out`. Two texts folded alike hold the
// same characters, so one contains the other exactly when its folded bytes do: the search is
// then a plain byte search. A stray byte stands for itself on both sides.
//
// A search of one or two letters folds every name, bar code and description of the catalogue,
// so the common characters take short paths: ASCII by a table, two-byte Cyrillic by arithmetic
// on its bytes; only the rest is decoded and folded by foldCase.
void foldInto(FoldBuffer& out, const unsigned char* p, int bytes) {
  // A character folds to at most four bytes and takes at least one.
  const size_t most = size_t(bytes) * 4;
  if (out.capacity < most) {
    out.capacity = std::max(most, out.capacity * 2);
    out.data.reset(new unsigned char[out.capacity]);
  }
  unsigned char* o = out.data.get();
  const unsigned char* end = p + bytes;
  while (p < end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      *o++ = kAsciiLower[c];
      ++p;
      continue;
    }
    if (c == 0xD0 && p + 1 < end) {
      const unsigned char d = p[1];
      if (d >= 0x90 && d <= 0x9F) {  // А-П to а-п
        *o++ = 0xD0;
        *o++ = d + 0x20;
        p += 2;
        continue;
      }
      if (d >= 0xA0 && d <= 0xAF) {  // Р-Я to р-я
        *o++ = 0xD1;
        *o++ = d - 0x20;
        p += 2;
        continue;
      }
      if (d >= 0x80 && d <= 0x8F) {  // Ѐ-Џ to ѐ-џ
        *o++ = 0xD1;
        *o++ = d + 0x10;
        p += 2;
        continue;
      }
      if (d >= 0xB0 && d <= 0xBF) {  // а-п as they are
        *o++ = c;
        *o++ = d;
        p += 2;
        continue;
      }
    } else if (c == 0xD1 && p + 1 < end && p[1] >= 0x80 && p[1] <= 0x9F) {  // р-я, ѐ-џ
      *o++ = c;
      *o++ = p[1];
      p += 2;
      continue;
    }
    const unsigned char* from = p;
    const char32_t code = nextCodePoint(p, end);
    if (code == *from && p == from + 1) {
      *o++ = c;  // a stray byte
      continue;
    }
    o = appendUtf8(o, foldCase(code));
  }
  out.size = size_t(o - out.data.get());
}

// contains_folded(text, ..., fragment): whether any of the texts holds the fragment. The
// names, bar codes and descriptions of a catalogue are read for every search of one or two
// letters: the fragment is folded once per statement, each text once per row, and one call
// per row looks at all three.
void containsFolded(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  const int last = argc - 1;
  if (argc < 2 || sqlite3_value_type(argv[last]) == SQLITE_NULL) {
    sqlite3_result_int(ctx, 0);
    return;
  }
  // The fragment is the same for every row of a statement: fold it once and keep it with it.
  auto* fragment = static_cast<const std::string*>(sqlite3_get_auxdata(ctx, last));
  if (!fragment) {
    FoldBuffer buffer;
    foldInto(buffer, sqlite3_value_text(argv[last]), sqlite3_value_bytes(argv[last]));
    auto* folded = new std::string(buffer.view());
    sqlite3_set_auxdata(ctx, last, folded, [](void* p) { delete static_cast<std::string*>(p); });
    // SQLite may drop the value at once (when the argument is no constant); ask again.
    fragment = static_cast<const std::string*>(sqlite3_get_auxdata(ctx, last));
    if (!fragment) {
      thread_local std::string once;
      once = buffer.view();
      fragment = &once;
    }
  }
  thread_local FoldBuffer folded;
  for (int i = 0; i < last; ++i) {
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) continue;
    if (fragment->empty()) {
      sqlite3_result_int(ctx, 1);
      return;
    }
    const auto* text = sqlite3_value_text(argv[i]);
    const int bytes = sqlite3_value_bytes(argv[i]);
    if (size_t(bytes) * 4 < fragment->size()) continue;  // too short, however it folds
    foldInto(folded, text, bytes);
    if (folded.view().find(*fragment) != std::string_view::npos) {
      sqlite3_result_int(ctx, 1);
      return;
    }
  }
  sqlite3_result_int(ctx, 0);
}

// Calls `onFragment` with every run of one and of two characters of a folded text, as bytes
// (a character is a UTF-8 sequence, a stray byte one of its own, as nextCodePoint takes them).
template <typename OnFragment>
void forEachShortFragment(std::string_view text, OnFragment onFragment) {
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = begin + text.size();
  const unsigned char* previous = nullptr;
  for (const unsigned char* p = begin; p < end;) {
    const unsigned char* from = p;
    nextCodePoint(p, end);
    const std::string_view one(reinterpret_cast<const char*>(from), size_t(p - from));
    onFragment(one);
    if (previous)
      onFragment(std::string_view(reinterpret_cast<const char*>(previous), size_t(p - previous)));
    previous = from;
  }
}

void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20) {
      static const char hex[] = "0123456789abcdef";
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += char(c);
    }
  }
  out += '"';
}

// folded(text): the text with letter case folded, NULL for NULL.
void foldedFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  thread_local FoldBuffer folded;
  foldInto(folded, sqlite3_value_text(argv[0]), sqlite3_value_bytes(argv[0]));
  sqlite3_result_text(ctx, reinterpret_cast<const char*>(folded.data.get()), int(folded.size),
                      SQLITE_TRANSIENT);
}

// short_fragments(text, ...): the JSON array of every distinct run of one or two characters of
// the folded texts (a run never spans two texts).
void shortFragmentsFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  std::vector<std::string> fragments;
  FoldBuffer folded;
  for (int i = 0; i < argc; ++i) {
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) continue;
    foldInto(folded, sqlite3_value_text(argv[i]), sqlite3_value_bytes(argv[i]));
    forEachShortFragment(folded.view(), [&](std::string_view f) { fragments.emplace_back(f); });
  }
  std::sort(fragments.begin(), fragments.end());
  fragments.erase(std::unique(fragments.begin(), fragments.end()), fragments.end());
  std::string json = "[";
  for (size_t i = 0; i < fragments.size(); ++i) {
    if (i) json += ',';
    appendJsonString(json, fragments[i]);
  }
  json += ']';
  sqlite3_result_text(ctx, json.data(), int(json.size()), SQLITE_TRANSIENT);
}

// short_fragment_counts(text, ...), an aggregate: the JSON object that gives each run of one
// or two characters the number of rows whose folded texts hold it. It reads a whole catalogue
// at once, some sixty runs a product: a run is kept as at most eight bytes in a number, in a
// table of open addressing, and a row counts a run once by remembering the last row that
// counted it.
struct FragmentTally {
  uint64_t bytes = 0;
  uint32_t size = 0;  // 0: a free slot
  int64_t rows = 0;
  int64_t lastRow = -1;
};
struct FragmentCounts {
  std::vector<FragmentTally> table = std::vector<FragmentTally>(4096);
  size_t used = 0;
  int64_t row = 0;
  FoldBuffer folded;

  static size_t hash(uint64_t bytes, uint32_t size) {
    uint64_t h = (bytes ^ (uint64_t(size) << 59)) * 0x9E3779B97F4A7C15ull;
    return size_t(h ^ (h >> 29));
  }
  // `bytes` holds the run's bytes, the first in the lowest place.
  FragmentTally& at(uint64_t bytes, uint32_t size) {
    if ((used + 1) * 2 > table.size()) grow();
    const size_t mask = table.size() - 1;
    for (size_t i = hash(bytes, size) & mask;; i = (i + 1) & mask) {
      FragmentTally& slot = table[i];
      if (slot.size == size && slot.bytes == bytes) return slot;
      if (slot.size == 0) {
        ++used;
        slot.bytes = bytes;
        slot.size = size;
        return slot;
      }
    }
  }
  void grow() {
    std::vector<FragmentTally> old(table.size() * 2);
    old.swap(table);
    const size_t mask = table.size() - 1;
    for (const auto& tally : old) {
      if (tally.size == 0) continue;
      size_t i = hash(tally.bytes, tally.size) & mask;
      while (table[i].size != 0) i = (i + 1) & mask;
      table[i] = tally;
    }
  }
};

void shortFragmentCountsStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  auto** slot = static_cast<FragmentCounts**>(sqlite3_aggregate_context(ctx, sizeof(void*)));
  if (!slot) {
    sqlite3_result_error_nomem(ctx);
    return;
  }
  if (!*slot) *slot = new FragmentCounts;
  FragmentCounts& counts = **slot;
  const int64_t row = counts.row++;
  for (int i = 0; i < argc; ++i) {
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) continue;
    foldInto(counts.folded, sqlite3_value_text(argv[i]), sqlite3_value_bytes(argv[i]));
    const auto count = [&](uint64_t bytes, uint32_t size) {
      FragmentTally& tally = counts.at(bytes, size);
      if (tally.lastRow != row) {
        tally.lastRow = row;
        ++tally.rows;
      }
    };
    // The runs of forEachShortFragment, each character's bytes gathered into a number.
    const unsigned char* p = counts.folded.data.get();
    const unsigned char* end = p + counts.folded.size;
    uint64_t previous = 0;
    uint32_t previousSize = 0;
    while (p < end) {
      const unsigned char* from = p;
      nextCodePoint(p, end);
      const auto size = uint32_t(p - from);
      uint64_t bytes = 0;
      for (uint32_t k = 0; k < size; ++k) bytes |= uint64_t(from[k]) << (8 * k);
      count(bytes, size);
      if (previousSize) count(previous | (bytes << (8 * previousSize)), previousSize + size);
      previous = bytes;
      previousSize = size;
    }
  }
}

void shortFragmentCountsFinal(sqlite3_context* ctx) {
  auto** slot = static_cast<FragmentCounts**>(sqlite3_aggregate_context(ctx, 0));
  std::unique_ptr<FragmentCounts> counts(slot ? *slot : nullptr);
  std::string json = "{";
  if (counts) {
    json.reserve(counts->used * 16);
    bool first = true;
    for (const auto& tally : counts->table) {
      if (tally.size == 0) continue;
      if (!first) json += ',';
      first = false;
      char bytes[8];
      for (uint32_t k = 0; k < tally.size; ++k) bytes[k] = char((tally.bytes >> (8 * k)) & 0xFF);
      appendJsonString(json, std::string_view(bytes, tally.size));
      json += ':';
      json += std::to_string(tally.rows);
    }
  }
  json += '}';
  sqlite3_result_text(ctx, json.data(), int(json.size()), SQLITE_TRANSIENT);
}

}  // namespace

char32_t foldCase(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  // Cyrillic capitals, the most common letters of a catalogue past ASCII, without a call.
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  if (c >= 0x430 && c <= 0x45F) return c;  // Cyrillic small letters
  return QChar::toLower(c);
}

qsizetype codePointCount(const QString& text) {
  qsizetype n = 0;
  for (qsizetype i = 0; i < text.size(); ++i, ++n)
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
  return n;
}

void registerTextFunctions(sqlite3* db) {
  sqlite3_create_function_v2(db, "contains_folded", -1,
                             SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                             &containsFolded, nullptr, nullptr, nullptr);
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  sqlite3_create_function_v2(db, "folded", 1, flags, nullptr, &foldedFunction, nullptr, nullptr,
                             nullptr);
  sqlite3_create_function_v2(db, "short_fragments", -1, flags, nullptr, &shortFragmentsFunction,
                             nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "short_fragment_counts", -1, flags, nullptr, nullptr,
                             &shortFragmentCountsStep, &shortFragmentCountsFinal, nullptr);
}

}  // namespace kelvu::db
