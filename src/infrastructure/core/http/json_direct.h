#pragma once
// Reads a JSON record described by its jsonFields() (json_record.h) straight from the bytes of a
// body, without a QJsonDocument tree in between: a page of a large list costs a third of the
// time that way.
//
// It takes only the plain, well-formed text a server writes, and answers nothing for anything
// else: a key written with escapes or not in ASCII, a key of the record given twice, malformed
// UTF-8, surrogates and noncharacters, control characters, numbers that overflow, underflow or
// come out subnormal, integers beyond 64 bits, a member of another type than the record's,
// nesting deeper than kMaxDepth, trailing text. The caller then reads the body the general way
// (QJsonDocument and readJsonRecord), so that such input gets the general reader's values and
// errors by construction; what is taken here gets the same values as it would there.

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>

#include "infrastructure/core/http/json_record.h"

namespace kelvu::http {

namespace json_direct {

inline constexpr int kMaxDepth = 32;

class Cursor {
 public:
  Cursor(const char* begin, const char* end) : m_p(begin), m_end(end) {}

  bool atEnd() {
    skipSpace();
    return m_p == m_end;
  }

  // The next character after white space is `c`, taken.
  bool take(char c) {
    skipSpace();
    if (m_p < m_end && *m_p == c) {
      ++m_p;
      return true;
    }
    return false;
  }

  bool takeWord(std::string_view word) {
    skipSpace();
    if (std::size_t(m_end - m_p) >= word.size() &&
        std::memcmp(m_p, word.data(), word.size()) == 0) {
      m_p += word.size();
      return true;
    }
    return false;
  }

  // A key in plain ASCII without escapes, and its colon.
  bool key(std::string_view& out) {
    if (!take('"')) return false;
    const char* start = m_p;
    while (m_p < m_end) {
      const auto c = static_cast<unsigned char>(*m_p);
      if (c == '"') {
        out = std::string_view(start, std::size_t(m_p - start));
        ++m_p;
        return take(':');
      }
      if (c < 0x20 || c >= 0x80 || c == '\\') return false;
      ++m_p;
    }
    return false;
  }

  // A text; `out` may be null to pass over it.
  bool text(QString* out) {
    if (!take('"')) return false;
    const char* start = m_p;
    bool ascii = true;
    while (m_p < m_end) {
      const auto c = static_cast<unsigned char>(*m_p);
      if (c == '"') {
        if (out) *out = decoded(start, m_p, ascii);
        ++m_p;
        return true;
      }
      if (c == '\\') return escapedText(start, ascii, out);
      if (!plainByteOrSequence(ascii)) return false;
    }
    return false;
  }

  // A number in the form JSON writes it, as the general reader reads it: a whole number that
  // fits in 64 bits as that integer, anything else as the nearest double.
  bool number(double& out) {
    skipSpace();
    const char* start = m_p;
    if (m_p < m_end && *m_p == '-') ++m_p;
    if (m_p >= m_end) return false;
    bool nonZeroDigit = false;
    if (*m_p == '0') {
      ++m_p;
    } else if (*m_p >= '1' && *m_p <= '9') {
      nonZeroDigit = true;
      skipDigits(nonZeroDigit);
    } else {
      return false;
    }
    bool whole = true;
    if (m_p < m_end && *m_p == '.') {
      whole = false;
      ++m_p;
      if (!skipDigits(nonZeroDigit)) return false;
    }
    if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
      whole = false;
      ++m_p;
      if (m_p < m_end && (*m_p == '+' || *m_p == '-')) ++m_p;
      bool ignored = false;
      if (!skipDigits(ignored)) return false;
    }
    if (whole) {
      qint64 n = 0;
      const auto [end, error] = std::from_chars(start, m_p, n);
      if (error != std::errc() || end != m_p) return false;
      out = double(n);
      return true;
    }
    const auto [end, error] = std::from_chars(start, m_p, out);
    if (error != std::errc() || end != m_p || !std::isfinite(out)) return false;
    if (std::fpclassify(out) == FP_SUBNORMAL || (out == 0 && nonZeroDigit)) return false;
    // The document keeps a whole number as an integer, which drops the sign of a zero.
    if (out == 0) out = 0.0;
    return true;
  }

  // Any value, passed over; only what `text` and `number` take.
  bool skipValue(int depth) {
    skipSpace();
    if (m_p >= m_end) return false;
    switch (*m_p) {
      case '"':
        return text(nullptr);
      case '{': {
        if (depth >= kMaxDepth) return false;
        ++m_p;
        if (take('}')) return true;
        do {
          if (!text(nullptr) || !take(':') || !skipValue(depth + 1)) return false;
        } while (take(','));
        return take('}');
      }
      case '[': {
        if (depth >= kMaxDepth) return false;
        ++m_p;
        if (take(']')) return true;
        do {
          if (!skipValue(depth + 1)) return false;
        } while (take(','));
        return take(']');
      }
      case 't':
        return takeWord("true");
      case 'f':
        return takeWord("false");
      case 'n':
        return takeWord("null");
      default: {
        double ignored = 0;
        return number(ignored);
      }
    }
  }

 private:
  void skipSpace() {
    while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t')) ++m_p;
  }

  bool skipDigits(bool& nonZero) {
    const char* start = m_p;
    while (m_p < m_end && *m_p >= '0' && *m_p <= '9') {
      nonZero = nonZero || *m_p != '0';
      ++m_p;
    }
    return m_p != start;
  }

  static bool plainCodePoint(char32_t cp) {
    return !(cp >= 0xD800 && cp <= 0xDFFF) && !(cp >= 0xFDD0 && cp <= 0xFDEF) &&
           (cp & 0xFFFE) != 0xFFFE;
  }

  static QString decoded(const char* from, const char* to, bool ascii) {
    const auto size = qsizetype(to - from);
    return ascii ? QString::fromLatin1(from, size) : QString::fromUtf8(from, size);
  }

  // One byte of a text that is not a quote or a backslash: printable ASCII, or a whole UTF-8
  // sequence of a character that is neither a surrogate nor a noncharacter.
  bool plainByteOrSequence(bool& ascii) {
    const auto byte = [this](int i) { return static_cast<unsigned char>(m_p[i]); };
    const unsigned char c = byte(0);
    if (c < 0x80) {
      if (c < 0x20) return false;
      ++m_p;
      return true;
    }
    ascii = false;
    int length = 0;
    char32_t cp = 0;
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (m_end - m_p < length) return false;
    for (int i = 1; i < length; ++i) {
      if ((byte(i) & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (byte(i) & 0x3F);
    }
    if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
    if (!plainCodePoint(cp)) return false;
    m_p += length;
    return true;
  }

  bool hex4(char16_t& unit) {
    if (m_end - m_p < 4) return false;
    unit = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = *m_p++;
      int v = 0;
      if (h >= '0' && h <= '9')
        v = h - '0';
      else if (h >= 'a' && h <= 'f')
        v = h - 'a' + 10;
      else if (h >= 'A' && h <= 'F')
        v = h - 'A' + 10;
      else
        return false;
      unit = char16_t(unit * 16 + v);
    }
    return true;
  }

  // The rest of a text from its first backslash on; the part before it is plain.
  bool escapedText(const char* start, bool ascii, QString* out) {
    QString value;
    if (out) value = decoded(start, m_p, ascii);
    while (m_p < m_end) {
      const char c = *m_p;
      if (c == '"') {
        ++m_p;
        if (out) *out = std::move(value);
        return true;
      }
      if (c != '\\') {
        const char* run = m_p;
        bool runAscii = true;
        while (m_p < m_end && *m_p != '"' && *m_p != '\\')
          if (!plainByteOrSequence(runAscii)) return false;
        if (out) value += decoded(run, m_p, runAscii);
        continue;
      }
      ++m_p;
      if (m_p >= m_end) return false;
      char16_t unit = 0;
      switch (*m_p++) {
        case '"': unit = u'"'; break;
        case '\\': unit = u'\\'; break;
        case '/': unit = u'/'; break;
        case 'b': unit = u'\b'; break;
        case 'f': unit = u'\f'; break;
        case 'n': unit = u'\n'; break;
        case 'r': unit = u'\r'; break;
        case 't': unit = u'\t'; break;
        case 'u': {
          if (!hex4(unit)) return false;
          if (QChar::isLowSurrogate(unit)) return false;
          if (QChar::isHighSurrogate(unit)) {
            char16_t low = 0;
            if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u') return false;
            m_p += 2;
            if (!hex4(low) || !QChar::isLowSurrogate(low)) return false;
            if (!plainCodePoint(QChar::surrogateToUcs4(unit, low))) return false;
            if (out) value.append(QChar(unit)).append(QChar(low));
            continue;
          }
          if (!plainCodePoint(unit)) return false;
          break;
        }
        default:
          return false;
      }
      if (out) value.append(QChar(unit));
    }
    return false;
  }

  const char* m_p;
  const char* m_end;
};

template <typename T>
bool readMember(Cursor& in, T& out, int depth);

template <JsonRecord R>
bool readRecord(Cursor& in, R& record, int depth) {
  static constexpr auto fields = R::jsonFields();
  constexpr std::size_t count = std::tuple_size_v<std::remove_const_t<decltype(fields)>>;
  static_assert(count <= 64);
  std::uint64_t seen = 0;
  if (!in.take('{')) return false;
  if (!in.take('}')) {
    do {
      std::string_view key;
      if (!in.key(key)) return false;
      int matched = -1;
      bool read = false;
      [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((matched < 0 && key == std::string_view(std::get<I>(fields).key)
              ? (matched = int(I),
                 read = readMember(in, record.*(std::get<I>(fields).member), depth + 1))
              : false),
         ...);
      }(std::make_index_sequence<count>{});
      if (matched < 0) {
        if (!in.skipValue(depth + 1)) return false;
        continue;
      }
      // A repeated key is the general reader's to settle.
      if (!read || (seen >> matched & 1)) return false;
      seen |= std::uint64_t(1) << matched;
    } while (in.take(','));
    if (!in.take('}')) return false;
  }
  // A required member that is missing is the general reader's error to give.
  bool complete = true;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((complete = complete &&
                 (json_detail::IsOptional<std::remove_cvref_t<
                      decltype(record.*(std::get<I>(fields).member))>>::value ||
                  (seen >> I & 1))),
     ...);
  }(std::make_index_sequence<count>{});
  return complete;
}

template <typename T>
bool readMember(Cursor& in, T& out, int depth) {
  if (depth > kMaxDepth) return false;
  if constexpr (json_detail::IsOptional<T>::value) {
    if (in.takeWord("null")) {
      out.reset();
      return true;
    }
    typename T::value_type inner{};
    if (!readMember(in, inner, depth)) return false;
    out = std::move(inner);
    return true;
  } else if constexpr (std::is_same_v<T, qint64>) {
    double d = 0;
    if (!in.number(d) || !isWholeNumberInRange(d)) return false;
    out = static_cast<qint64>(std::trunc(d));
    return true;
  } else if constexpr (std::is_same_v<T, double>) {
    return in.number(out);
  } else if constexpr (std::is_same_v<T, QString>) {
    return in.text(&out);
  } else if constexpr (std::is_same_v<T, bool>) {
    if (in.takeWord("true")) {
      out = true;
      return true;
    }
    if (in.takeWord("false")) {
      out = false;
      return true;
    }
    return false;
  } else if constexpr (JsonRecord<T>) {
    return readRecord(in, out, depth);
  } else if constexpr (requires { typename T::value_type; out.append(typename T::value_type{}); }) {
    if (!in.take('[')) return false;
    out.clear();
    if (in.take(']')) return true;
    do {
      typename T::value_type item{};
      if (!readMember(in, item, depth + 1)) return false;
      out.append(std::move(item));
    } while (in.take(','));
    return in.take(']');
  } else {
    // Dates and anything else: the general reader's.
    return false;
  }
}

}  // namespace json_direct

// The record, or none when the body is not of the plain kind read here (see above).
template <JsonRecord R>
std::optional<R> readJsonRecordDirect(QByteArrayView body) {
  json_direct::Cursor in(body.data(), body.data() + body.size());
  R record;
  if (!json_direct::readRecord(in, record, 0) || !in.atEnd()) return std::nullopt;
  return record;
}

}  // namespace kelvu::http
