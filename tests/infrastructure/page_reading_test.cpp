// A page of products or customers read straight from its bytes must come out exactly as through
// a QJsonDocument: the same records, money to the bit (the sign of a zero included), the same
// failures. Bodies out of the ordinary are left to the document, which these tests check too.
//
// KELVU_PAGE_SEED=<number> or "random" picks the seed of the generated pages (fixed otherwise);
// KELVU_PAGE_COUNT how many.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonDocument>
#include <bit>
#include <iostream>
#include <random>
#include <string>

#include "infrastructure/organizations/organization_dtos.h"
#include "infrastructure/organizations/organizations_repository.h"
#include "infrastructure/organizations/page_reading.h"

using namespace kelvu;

namespace {

using Page = std::optional<RemoteProductsEntity>;

// Holds the direct reader of product and customer pages to what QJsonDocument makes of the same
// bytes. A product body is read through the document as the reference and through
// parseProductsChunk, and difference() compares the two in records, in failure and in the bits of
// their doubles; readDirectly tells separately whether the direct reader took the body itself.
// Hand-written bodies pin down both outcomes, then PageWriter generates pages from a seed. It
// remembers whether its last page was plain, so plain() has to be asked before the next page is
// made. Customer pages are compared as DTOs instead.
Page throughDocument(const QByteArray& body) {
  return page_reading::throughDocument<RemoteProductsDto>(body);
}
// An empty result means only that the direct reader declined the body; parseProductsChunk may
// still return a page for it by way of the document.
bool readDirectly(const QByteArray& body) {
  return http::readJsonRecordDirect<RemoteProductsDto>(body).has_value();
}

// Comparing with == would let 0.0 pass for -0.0. As 64-bit patterns they differ in the sign bit,
// so a lost minus sign shows.
bool sameBits(double a, double b) {
  return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b);
}

// The first difference between two readings of a page, or the empty text.
std::string difference(const Page& expected, const Page& actual) {
  // Two failures count as agreement: both optionals are empty, this test passes and the next line
  // returns the empty text. A test that needs a page must therefore assert that the expected one
  // has a value.
  if (expected.has_value() != actual.has_value())
    return expected ? "the page failed, the document read it" : "the page was read, the "
                                                                 "document failed it";
  if (!expected) return {};
  // Must come before the loops below, which index both pages with the sizes of the expected one
  // and rely on unequal lists having returned here.
  if (!(*expected == *actual)) {
    return "expected " + expected->toString().toStdString() + "\n   got " +
           actual->toString().toStdString();
  }
  for (qsizetype i = 0; i < expected->results.size(); ++i) {
    const auto& e = expected->results[i];
    const auto& a = actual->results[i];
    if (!sameBits(e.price, a.price) || !sameBits(e.inStock, a.inStock))
      return "product " + std::to_string(i) + ": price or stock differs in its bits";
    for (qsizetype j = 0; j < e.priceTypes.size(); ++j) {
      const auto& ep = e.priceTypes[j].price;
      const auto& ap = a.priceTypes[j].price;
      // Only ep is tested for a value; that ap holds one as well rests on the equality checked
      // above.
      if (ep && !sameBits(*ep, *ap))
        return "product " + std::to_string(i) + ": price entry " + std::to_string(j) +
               " differs in its bits";
    }
  }
  return {};
}

// Makes a body fit for a failure message: bytes from 0x20 to 0x7E stay as they are, the rest
// become \x and two digits, so a newline is shown as \x0A and the byte 0xC3 as \xC3.
std::string printable(const QByteArray& bytes) {
  std::string out;
  for (const char c : bytes) {
    // A plain char may be signed; without the cast a byte such as 0xC3 would be negative, fall
    // below 0x20 and be printed with its sign extended to more than two digits.
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    }
  }
  return out;
}

// ---- Pages of the ordinary kind, and the kinds left to the document ----

const char* kProduct =
    R"({"id": 7, "name": "Baker's \"Bread\" \u00e9\ud83d\ude00 ü", "description": "",)"
    R"( "category": {"id": 3, "name": "Bakery", "status": true, "main_image": null},)"
    R"( "price": 12000.5, "in_stock": -0.0, "measurement": 1, "bar_code": "4780001",)"
    R"( "main_image": null, "is_pinned": false, "status": true, "is_deleted": false,)"
    R"( "price_types": [{"id": 70, "org_price_type": {"id": 2, "name": "Wholesale",)"
    R"( "status": true}, "price": 11000}, {"id": 71, "price": null}],)"
    R"( "unit": {"kind": [1, 2.5e3, "x\n", null, true]}})";

TEST(ProductPageReading, OrdinaryPagesAreReadDirectlyAsTheDocumentReadsThem) {
  const QByteArray product(kProduct);
  // Ordinary covers more than tidy pages: members in another order, spaces between tokens, unknown
  // and missing members, an empty object, a fraction where an id is expected, and integers a
  // double cannot hold exactly, such as 9007199254740993.
  const QByteArray cases[] = {
      R"({"count": 1, "next": null, "previous": "http://h/?offset=0", "results": [)" + product +
          "]}",
      " {\n\t\"results\" : [ " + product + " , {} ] ,\r\n \"count\" : 9000000000000000001 } \n",
      R"({"results": [], "count": -0, "extra": {"a": {"b": []}}})",
      R"({"results": [{"id": 1.9, "price": 1e-7, "in_stock": 123456789012345678901234.5}]})",
      R"({"results": [{"id": -2.5, "price": -0, "measurement": 9007199254740993}]})",
      R"({"results": [{"name": "\u0000\u001f\/\b\f\r\t\\ \u00FF\u0800"}]})",
      R"({})",
  };
  for (const auto& body : cases) {
    SCOPED_TRACE(printable(body));
    EXPECT_TRUE(readDirectly(body));
    const Page expected = throughDocument(body);
    // Without this a body that both ways failed would pass the comparison below, as difference()
    // takes two failures for agreement.
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(difference(expected, OrganizationsRepository::parseProductsChunk(body)), "");
  }
}

TEST(ProductPageReading, UnusualBodiesAreLeftToTheDocument) {
  // Being left to the document does not mean being refused: a page with a repeated key is still
  // read there. The literal with \xFE is split before the b because a hexadecimal escape in C++
  // takes in every hex digit that follows, and b is one.
  const QByteArray cases[] = {
      // repeated, escaped and non-ASCII keys
      R"({"results": [{"id": 1, "id": 2}]})",
      R"({"results": [], "results": [{"id": 2}]})",
      R"({"results": [{"\u0069d": 2}]})",
      "{\"results\": [{\"n\xC3\xA4me\": 2, \"id\": 1}]}",
      // malformed UTF-8 (read as replacement characters), surrogates, noncharacters, controls
      "{\"results\": [{\"name\": \"a\xFF\xFE" "b\"}]}",
      "{\"results\": [{\"name\": \"\xC0\x80\"}]}",
      "{\"results\": [{\"name\": \"\xED\xA0\x80\"}]}",
      "{\"results\": [{\"name\": \"\xEF\xBF\xBE\"}]}",
      "{\"results\": [{\"name\": \"\xE2\x82\"}]}",
      R"({"results": [{"name": "\ud800"}]})",
      R"({"results": [{"name": "\udc00\ud800"}]})",
      R"({"results": [{"name": "\uffff"}]})",
      "{\"results\": [{\"name\": \"a\tb\"}]}",
      R"({"results": [{"name": "\x"}]})",
      // numbers out of the ordinary forms or ranges
      R"({"results": [{"price": 01}]})",
      R"({"results": [{"price": 1.}]})",
      R"({"results": [{"price": .5}]})",
      R"({"results": [{"price": +1}]})",
      R"({"results": [{"price": 1e400}]})",
      R"({"results": [{"price": 1e-400}]})",
      R"({"results": [{"price": 5e-324}]})",
      R"({"results": [{"id": 9223372036854775808}]})",
      R"({"results": [{"id": 1e19}]})",
      R"({"count": 9223372036854775807})",
      // members of another type, and what is not a page at all
      R"({"results": [{"id": "7"}]})",
      R"({"results": [null]})",
      R"({"results": {"id": 1}})",
      R"({"results": [{"category": 3}]})",
      R"({"results": [{"status": 1}]})",
      R"([{"id": 1}])",
      R"({"results": []} x)",
      R"({"results": [)",
      "\xEF\xBB\xBF{}",
      "",
  };
  for (const auto& body : cases) {
    SCOPED_TRACE(printable(body));
    // The direct reader has to decline first; the next check then shows that parseProductsChunk
    // ends where the document does, be it a page or a failure.
    EXPECT_FALSE(readDirectly(body));
    EXPECT_EQ(difference(throughDocument(body), OrganizationsRepository::parseProductsChunk(body)),
              "");
  }
  // Still read, through the document.
  EXPECT_EQ(OrganizationsRepository::parseProductsChunk(R"({"results": [{"id": 1, "id": 2}]})")
                ->results.first()
                .id,
            throughDocument(R"({"results": [{"id": 1, "id": 2}]})")->results.first().id);
  // Checked against a fixed value, not only against the other reading: 0xFF never occurs in valid
  // UTF-8 and has to come out as the replacement character U+FFFD.
  EXPECT_EQ(OrganizationsRepository::parseProductsChunk("{\"results\": [{\"name\": \"a\xFF\"}]}")
                ->results.first()
                .name,
            QString::fromUtf8("a\uFFFD"));
}

// ---- Generated pages ----

class PageWriter {
 public:
  // Every choice of the writer draws from this one generator, so a seed repeats its pages only
  // with the same order of calls. The standard leaves the algorithms of the distributions and of
  // shuffle to the library, so another standard library may give other pages for the same seed.
  explicit PageWriter(quint64 seed) : m_random(seed) {}

  // Half the pages are plain, the kind read directly; the others carry odd things now and then.
  QByteArray productPage() { return page([this] { product(); }); }
  QByteArray customerPage() { return page([this] { customer(); }); }
  // The last page had nothing odd: it must have been read directly.
  bool plain() const { return !m_odd; }

 private:
  QByteArray page(const std::function<void()>& item) {
    m_out.clear();
    // Settled before anything is written, because odd(), text(), number() and plane() consult it
    // as they go. It only allows oddities: a page with the flag set can still come out without
    // one, so nothing may be concluded from plain() being false.
    m_odd = chance(0.5);
    object({{"count", [this] { number(); }},
            {"next", [this] { textOrNull(); }},
            {"previous", [this] { textOrNull(); }},
            {"results", [this, &item] { list(item, 6); }}});
    // Both ends are possible: 0 leaves an empty body, the full size leaves the page whole.
    if (odd(0.03)) m_out.truncate(pick(0, int(m_out.size())));
    // A space or a newline keeps the page well formed, the other tails do not. The zero byte is
    // built with a length because as a C string it would end at once and add nothing.
    if (odd(0.02)) m_out += oneOf({"x", " ", "\n", "}", QByteArray(1, '\0'), ",{}"});
    return m_out;
  }

  // The value is a callback that appends to m_out and returns nothing, so the order in which the
  // callbacks run is the order of the text.
  struct Member {
    const char* key;
    std::function<void()> value;
  };

  bool chance(double p) { return std::uniform_real_distribution<>(0, 1)(m_random) < p; }
  // In a plain page the && stops before chance(), so the answer is false and no random number is
  // drawn.
  bool odd(double p) { return m_odd && chance(p); }
  // Both ends are included, so low must not exceed high.
  int pick(int low, int high) { return std::uniform_int_distribution<>(low, high)(m_random); }
  // Needs at least one option: with none the range would be 0 to -1, which the distribution does
  // not allow.
  QByteArray oneOf(std::initializer_list<QByteArray> options) {
    return *(options.begin() + pick(0, int(options.size()) - 1));
  }

  void space() {
    if (chance(0.15)) m_out += oneOf({" ", "\n", "\t", "\r\n  ", "  "});
  }

  // Mostly the member's own type, now and then null, absent, repeated or of another type.
  void object(std::vector<Member> members) {
    // Shuffled so that neither way of reading can lean on a fixed order of members.
    std::shuffle(members.begin(), members.end(), m_random);
    if (chance(0.1)) members.push_back({"unit", [this] { anyValue(2); }});
    // Writes the same key twice, but not for certain: the loop below may skip either copy.
    if (odd(0.02) && !members.empty()) members.push_back(members[pick(0, int(members.size()) - 1)]);
    m_out += '{';
    // The comma depends on what has been written, not on the position in the loop. If the first
    // member is skipped, the second has to start without one.
    bool first = true;
    for (const auto& m : members) {
      if (chance(0.08)) continue;
      if (!first) m_out += ',';
      first = false;
      space();
      m_out += '"';
      // The escape decodes to "id" whatever key the member had, so the page may get an id holding
      // another member's value, or two of them.
      m_out += odd(0.01) ? QByteArray("\\u0069d") : QByteArray(m.key);
      m_out += '"';
      space();
      m_out += ':';
      space();
      // Null values, like the members skipped above, occur in plain pages too, so the direct
      // reader has to cope with both.
      if (chance(0.05))
        m_out += "null";
      else if (odd(0.02))
        anyValue(1);
      else
        m.value();
      space();
    }
    m_out += '}';
  }

  // Writes 0 to most items, and [] for none. No item is skipped here, so the index can decide on
  // the comma, unlike in object().
  void list(const std::function<void()>& item, int most) {
    m_out += '[';
    const int n = pick(0, most);
    for (int i = 0; i < n; ++i) {
      if (i) m_out += ',';
      space();
      item();
      space();
    }
    m_out += ']';
  }

  void product() {
    object({{"id", [this] { number(); }},
            {"name", [this] { text(); }},
            {"description", [this] { text(); }},
            {"category", [this] { category(); }},
            {"price", [this] { number(); }},
            {"in_stock", [this] { number(); }},
            {"measurement", [this] { number(); }},
            {"bar_code", [this] { text(); }},
            {"main_image", [this] { textOrNull(); }},
            {"is_pinned", [this] { boolean(); }},
            {"status", [this] { boolean(); }},
            {"is_deleted", [this] { boolean(); }},
            {"price_types", [this] { list([this] { priceEntry(); }, 3); }}});
  }

  // The date may be "yesterday" in a plain page as well: the direct reader must take a text that
  // is no date, since the comparison is of the records before conversion.
  void customer() {
    object({{"id", [this] { number(); }},
            {"first_name", [this] { text(); }},
            {"last_name", [this] { text(); }},
            {"phone", [this] { textOrNull(); }},
            {"gender", [this] { m_out += oneOf({"\"m\"", "\"F\"", "\"male\"", "\"\""}); }},
            {"balance", [this] { number(); }},
            {"offline_id", [this] { textOrNull(); }},
            {"status", [this] { number(); }},
            {"date", [this] { m_out += oneOf({"\"2026-03-05T14:07:09\"", "\"2026-03-05T14:07:09.120Z\"", "\"yesterday\""}); }},
            {"is_deleted", [this] { boolean(); }},
            {"barcode_id", [this] { text(); }},
            {"avatar", [this] { textOrNull(); }},
            {"uuid", [this] { text(); }}});
  }

  void category() {
    object({{"id", [this] { number(); }},
            {"name", [this] { text(); }},
            {"status", [this] { boolean(); }},
            {"main_image", [this] { textOrNull(); }}});
  }

  void priceEntry() {
    object({{"id", [this] { number(); }},
            {"org_price_type",
             [this] {
               object({{"id", [this] { number(); }},
                       {"name", [this] { text(); }},
                       {"status", [this] { boolean(); }}});
             }},
            {"price", [this] { number(); }}});
  }

  void boolean() { m_out += chance(0.5) ? "true" : "false"; }

  void textOrNull() {
    if (chance(0.2))
      m_out += "null";
    else
      text();
  }

  // With depth left, 4 gives a list and 5 or 6 an object, each passing on one level less; at depth
  // 0 only the scalars 0 to 3 remain, which ends the recursion. An object may still get a "unit"
  // of its own, written by anyValue(2), so nesting can go deeper than depth; as one object in ten
  // gets it, the chain dies out.
  void anyValue(int depth) {
    switch (pick(0, depth > 0 ? 6 : 3)) {
      case 0: return number();
      case 1: return text();
      case 2: return boolean();
      case 3: m_out += "null"; return;
      case 4: return list([this, depth] { anyValue(depth - 1); }, 3);
      default:
        return object({{"a", [this, depth] { anyValue(depth - 1); }},
                       {"b", [this, depth] { anyValue(depth - 1); }}});
    }
  }

  void utf8(char32_t cp) { m_out += QString::fromUcs4(&cp, 1).toUtf8(); }

  void escaped(char16_t unit) {
    char hex[8];
    std::snprintf(hex, sizeof hex, chance(0.5) ? "\\u%04x" : "\\u%04X", unsigned(unit));
    m_out += hex;
  }

  // A character beyond the first plane; a noncharacter only in odd pages.
  char32_t plane(char32_t cp) const { return !m_odd && (cp & 0xFFFE) == 0xFFFE ? cp - 2 : cp; }

  void text() {
    m_out += '"';
    const int pieces = pick(0, 6);
    for (int i = 0; i < pieces; ++i) {
      switch (pick(0, 15)) {
        case 0: m_out += oneOf({"\\\"", "\\\\", "\\/", "\\b", "\\f", "\\n", "\\r", "\\t"}); break;
        // Plain pages stop at 0xD7FF, below the surrogates, since a single escape from D800 to
        // DFFF has no partner. Odd pages take the whole range, lone surrogates and noncharacters
        // included.
        case 1: escaped(char16_t(m_odd ? pick(0, 0xFFFF) : pick(0, 0xD7FF))); break;
        case 2: {  // a character beyond the first plane, as a pair of escapes
          const char32_t cp = plane(char32_t(pick(0x10000, 0x10FFFF)));
          escaped(QChar::highSurrogate(cp));
          escaped(QChar::lowSurrogate(cp));
          break;
        }
        case 3: utf8(char32_t(pick(0x80, 0x7FF))); break;
        // The ranges leave out D800 to DFFF, which have no UTF-8 form, and end before the
        // noncharacters that start at FDD0; case 6 writes one of those in odd pages.
        case 4: utf8(char32_t(chance(0.5) ? pick(0x800, 0xD7FF) : pick(0xE000, 0xFDCF))); break;
        case 5: {
          utf8(plane(char32_t(pick(0x10000, 0x10FFFF))));
          break;
        }
        case 6: if (m_odd) utf8(chance(0.5) ? char32_t(0xFDD0) : char32_t(0x1FFFE)); break;
        case 7:
          if (odd(0.1))  // malformed: a lone, overlong, cut or surrogate sequence
            m_out += oneOf({"\xFF", "\xC0\x80", "\xE2\x82", "\xED\xA0\x80", "\x80", "\xF5\x80"});
          break;
        case 8:
          // A raw control character, which JSON allows inside a string only as an escape; hence
          // never in a plain page.
          if (odd(0.1)) m_out += char(pick(0, 0x1F));
          break;
        // The byte 0x7F is not among the controls JSON forbids in a string, so it may stand raw in
        // plain pages; the unknown escape \x may not.
        case 9: m_out += oneOf({"\x7F", "\\u0000", "'", "\\u00e9\\u0301", m_odd ? "\\x" : "\\u0301"}); break;
        default: {
          static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ0123456789 .,-'";
          const int n = pick(1, 12);
          // sizeof counts the closing zero too, so the last letter is at sizeof - 2.
          for (int k = 0; k < n; ++k) m_out += letters[pick(0, int(sizeof letters) - 2)];
        }
      }
    }
    m_out += '"';
  }

  // JSON forbids a leading zero in a whole part of several digits, so callers ask for a non-zero
  // first digit there; after a point or an exponent sign any digit will do.
  void digits(int n, bool leadingNonZero) {
    for (int i = 0; i < n; ++i) m_out += char('0' + ((i == 0 && leadingNonZero) ? pick(1, 9) : pick(0, 9)));
  }

  void number() {
    // The cases 7 to 11 fall to the default, so money is the most frequent form. The cases that
    // test m_odd keep the extreme and malformed numbers out of plain pages, which must be read
    // directly.
    switch (pick(0, 11)) {
      case 0:
        m_out += oneOf({"0", "-0", "0.0", "-0.0", "-0e0", "-0.000", "0e-5", "1", "-1", "-1e-2"});
        break;
      case 1:
        if (!m_odd) {
          // Around 2^53 = 9007199254740992, above which a double no longer holds every integer:
          // 9007199254740993 is the first it has to round.
          m_out += oneOf({"9007199254740992", "9007199254740993", "-9007199254740993"});
          break;
        }
        // Adds the ends of the signed 64-bit range, 9223372036854775807 and -9223372036854775808,
        // and values just beyond them, where a conversion to an integer could overflow.
        m_out += oneOf({"9007199254740992", "9007199254740993", "-9007199254740993",
                        "9223372036854775807", "-9223372036854775808", "9223372036854775808",
                        "-9223372036854775809", "18446744073709551616", "1e19", "9.2e18",
                        "9.3e18", "-9.2e18"});
        break;
      case 2:
        if (!m_odd) {
          m_out += oneOf({"2.2250738585072014e-308", "1E+2", "-1e-2"});
          break;
        }
        // The ends of the range of a double: the largest finite value, 1.7976931348623157e308,
        // numbers that overflow it, and ones too small for a normal double or for any.
        m_out += oneOf({"1e308", "1.7976931348623157e308", "1.8e308", "1e309", "2.2250738585072014e-308",
                        "2.2250738585072011e-308", "5e-324", "1e-400", "0.000e-999", "1E+2", "1e+0"});
        break;
      case 3:
        // Plain pages draw again instead of writing a malformed number. The recursion ends soon,
        // as the draw comes back here only one time in twelve.
        if (!m_odd || chance(0.7)) return number();
        m_out += oneOf({"01", "1.", ".5", "+1", "-", "1e", "1e+", "0x10", "NaN", "Infinity",
                        "--1", "1.5.5", "00"});
        break;
      case 4: {  // long fractions: the nearest double of many digits
        if (chance(0.5)) m_out += '-';
        digits(pick(1, 12), true);
        m_out += '.';
        digits(pick(1, 30), false);
        break;
      }
      case 5: {
        if (chance(0.5)) m_out += '-';
        // Eighteen digits stay below 9223372036854775807 whatever they are; the twenty allowed in
        // odd pages may exceed it.
        digits(pick(1, m_odd ? 20 : 18), true);
        break;
      }
      case 6: {
        digits(pick(1, 3), true);
        if (chance(0.5)) {
          m_out += '.';
          digits(pick(1, 5), false);
        }
        m_out += oneOf({"e", "E"});
        m_out += oneOf({"", "+", "-"});
        // One digit keeps a plain number between e-9 and e9, while three digits can reach e999 and
        // overflow a double.
        digits(m_odd ? pick(1, 3) : 1, false);
        break;
      }
      default: {  // money as the server writes it
        digits(pick(1, 7), true);
        if (chance(0.6)) {
          m_out += '.';
          digits(pick(1, 2), false);
        }
      }
    }
  }

  std::mt19937_64 m_random;
  QByteArray m_out;
  bool m_odd = false;
};

quint64 seedFromEnvironment() {
  const QByteArray given = qgetenv("KELVU_PAGE_SEED");
  // A random_device yields 32 bits at a time, so two draws fill the upper and the lower half of
  // the seed.
  if (given == "random") return std::random_device{}() ^ (quint64(std::random_device{}()) << 32);
  bool ok = false;
  const quint64 seed = given.toULongLong(&ok);
  // An unset variable and a text that is not a decimal number both leave ok false and give the
  // fixed seed.
  return ok ? seed : 20261215;
}

// A value that is set but is no number counts as 0; no page is then generated, and the closing
// check of the tests fails because 0 is not greater than 0.
int pageCountFromEnvironment() {
  return qEnvironmentVariableIsSet("KELVU_PAGE_COUNT")
             ? qEnvironmentVariableIntValue("KELVU_PAGE_COUNT")
             : 4000;
}

TEST(ProductPageReading, GeneratedPagesReadAsTheDocumentReadsThem) {
  const quint64 seed = seedFromEnvironment();
  const int count = pageCountFromEnvironment();
  PageWriter writer(seed);
  int direct = 0;
  int readable = 0;
  for (int step = 0; step < count; ++step) {
    const QByteArray body = writer.productPage();
    const Page expected = throughDocument(body);
    const std::string why = difference(expected, OrganizationsRepository::parseProductsChunk(body));
    if (!why.empty()) {
      // The first difference ends the test. Pages follow from the seed in sequence, so repeating
      // page number step needs step + 1 pages, the count given in the message.
      ADD_FAILURE() << "seed " << seed << ", page " << step << ": " << why << "\npage: "
                    << printable(body) << "\nreplay: KELVU_PAGE_SEED=" << seed
                    << " KELVU_PAGE_COUNT=" << step + 1;
      return;
    }
    const bool directly = readDirectly(body);
    // Holds in one direction only: a plain page must be read directly, while an odd one may be or
    // not.
    if (writer.plain() && !directly) {
      ADD_FAILURE() << "seed " << seed << ", page " << step << ": a plain page was not read "
                    << "directly\npage: " << printable(body);
      return;
    }
    direct += directly ? 1 : 0;
    readable += expected ? 1 : 0;
  }
  std::cout << "seed " << seed << ": " << count << " pages, " << readable
            << " readable, " << direct << " read directly\n";
  // Most generated pages carry something odd; the plain ones must still take the direct way.
  EXPECT_GT(direct, count / 10);
}

// Customers are compared as records, before their conversion: it stamps a date it cannot read
// with the time of the conversion.
std::optional<RemoteClientsDto> customersThroughDocument(const QByteArray& body) {
  try {
    const auto document = QJsonDocument::fromJson(body);
    // A body that does not parse gives a null document, which is no object either, so syntax
    // errors and top-level arrays both end here.
    if (!document.isObject()) return std::nullopt;
    return RemoteClientsDto::fromJson(document.object());
  } catch (const std::exception&) {
    // An exception from the conversion counts as a failed page, which makes it comparable with an
    // empty result of the direct reader.
    return std::nullopt;
  }
}

TEST(CustomerPageReading, GeneratedPagesReadAsTheDocumentReadsThem) {
  const quint64 seed = seedFromEnvironment();
  const int count = pageCountFromEnvironment();
  PageWriter writer(seed);
  int direct = 0;
  for (int step = 0; step < count; ++step) {
    const QByteArray body = writer.customerPage();
    // Only what the direct reader accepts is compared here. An odd page it declines passes without
    // a further check.
    const auto directly = http::readJsonRecordDirect<RemoteClientsDto>(body);
    std::string why;
    if (writer.plain() && !directly) {
      why = "a plain page was not read directly";
    } else if (directly) {
      const auto expected = customersThroughDocument(body);
      if (!expected) {
        why = "read directly, failed by the document";
      } else if (!(*expected == *directly)) {
        why = "the records differ";
      } else {
        // Absent results are taken as an empty list. The records are already known to be equal, so
        // the loop may index both lists with one size and read the other balance without testing
        // it.
        const auto& e = expected->results.value_or(QList<RemoteClientDto>{});
        const auto& a = directly->results.value_or(QList<RemoteClientDto>{});
        for (qsizetype i = 0; i < e.size() && why.empty(); ++i) {
          if (e[i].balance && !sameBits(*e[i].balance, *a[i].balance))
            why = "customer " + std::to_string(i) + ": balance differs in its bits";
        }
      }
    }
    if (!why.empty()) {
      ADD_FAILURE() << "seed " << seed << ", page " << step << ": " << why << "\npage: "
                    << printable(body) << "\nreplay: KELVU_PAGE_SEED=" << seed
                    << " KELVU_PAGE_COUNT=" << step + 1;
      return;
    }
    direct += directly ? 1 : 0;
  }
  std::cout << "seed " << seed << ": " << count << " customer pages, " << direct
            << " read directly\n";
  // Guards against a direct reader that declines nearly everything: with 4000 pages, more than 400
  // must have been read directly.
  EXPECT_GT(direct, count / 10);
}

}  // namespace
