#include "core/escpos/printable_text.h"

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/uscript.h>
#include <unicode/usetiter.h>

namespace kelvu::escpos {

namespace {

struct Equivalent {
  UChar32 from;
  const char16_t* to;
};

// Only what receipts meet: quotation marks around company names, apostrophes of Uzbek Latin,
// dashes, "№", and the Uzbek Cyrillic letters that Russian tables lack. Everything else is
// left to the normaliser and the transliterators.
constexpr Equivalent kEquivalents[] = {
    {0x00AB, u"\""}, {0x00BB, u"\""},  {0x201C, u"\""}, {0x201D, u"\""}, {0x201E, u"\""},
    {0x201F, u"\""}, {0x2018, u"'"},   {0x2019, u"'"},  {0x201A, u"'"},  {0x201B, u"'"},
    {0x02BB, u"'"},  {0x02BC, u"'"},   {0x02B9, u"'"},  {0x02BA, u"'"},  {0x2010, u"-"},
    {0x2011, u"-"},  {0x2012, u"-"},   {0x2013, u"-"},  {0x2014, u"-"},  {0x2015, u"-"},
    {0x2212, u"-"},  {0x2026, u"..."}, {0x2116, u"N"},  {0x049A, u"К"},  {0x049B, u"к"},
    {0x0492, u"Г"},  {0x0493, u"г"},   {0x04B2, u"Х"},  {0x04B3, u"х"},  {0x040E, u"У"},
    {0x045E, u"у"},
};

const char16_t* equivalentOf(UChar32 c) {
  for (const auto& e : kEquivalents)
    if (e.from == c) return e.to;
  return nullptr;
}

UScriptCode scriptOf(UChar32 c) {
  UErrorCode status = U_ZERO_ERROR;
  const UScriptCode script = uscript_getScript(c, &status);
  return U_SUCCESS(status) ? script : USCRIPT_INVALID_CODE;
}

// Uzbek letters first, in their Uzbek Latin spelling (the Russian rules do not know them), then
// Russian as road signs and maps spell it, then whatever Cyrillic is left.
constexpr char16_t kCyrillicToLatinRules[] =
    u"Қ > Q; қ > q; Ғ > G'ʻ'; ғ > g'ʻ'; Ҳ > H; ҳ > h; Ў > O'ʻ'; ў > o'ʻ';"
    u":: Russian-Latin/BGN; :: Cyrillic-Latin;";

}  // namespace

PrintableText::PrintableText(UConverter* converter) {
  UErrorCode status = U_ZERO_ERROR;
  USet* set = uset_openEmpty();
  ucnv_getUnicodeSet(converter, set, UCNV_ROUNDTRIP_SET, &status);
  if (U_SUCCESS(status)) m_held = *icu::UnicodeSet::fromUSet(set);
  uset_close(set);
  m_held.remove(0x00, 0x1F).remove(0x7F, 0x9F);
  // Some tables give printable characters the bytes of control codes (ESC, GS, DLE, ...).
  if (ucnv_getMaxCharSize(converter) == 1) {
    icu::UnicodeSet asControls;
    icu::UnicodeSetIterator it(m_held);
    while (it.next()) {
      if (it.isString()) continue;
      UChar units[2];
      int32_t length = 0;
      U16_APPEND_UNSAFE(units, length, it.getCodepoint());
      char byte[4];
      status = U_ZERO_ERROR;
      const int32_t written = ucnv_fromUChars(converter, byte, sizeof byte, units, length, &status);
      if (U_FAILURE(status) || written != 1 || uchar(byte[0]) < 0x20 || byte[0] == 0x7F)
        asControls.add(it.getCodepoint());
    }
    m_held.removeAll(asControls);
  }
  m_held.freeze();
}

PrintableText::~PrintableText() = default;

bool PrintableText::holdsAll(const icu::UnicodeString& text) const {
  return m_held.containsAll(text);
}

QString PrintableText::operator()(const QString& text) const {
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString source(reinterpret_cast<const UChar*>(text.utf16()),
                                  int32_t(text.size()));
  // Letters typed as a base and a combining accent become the one character a table holds.
  icu::UnicodeString composed;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_SUCCESS(status)) composed = nfc->normalize(source, status);
  if (U_FAILURE(status)) composed = source;

  icu::UnicodeString out;
  icu::UnicodeString cyrillic;  // letters waiting to be transliterated together
  const auto flush = [&] {
    if (cyrillic.isEmpty()) return;
    out += transliterated(cyrillic);
    cyrillic.remove();
  };
  for (int32_t i = 0; i < composed.length();) {
    const UChar32 c = composed.char32At(i);
    i += U16_LENGTH(c);
    const int8_t type = u_charType(c);
    if (type == U_CONTROL_CHAR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR) {
      flush();
      out.append(char16_t(u' '));
      continue;
    }
    // A table may hold a soft hyphen, but a printer prints it where it stands.
    if (type == U_FORMAT_CHAR) continue;
    if (m_held.contains(c)) {
      flush();
      out.append(c);
      continue;
    }
    if (type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK) continue;
    if (type == U_SPACE_SEPARATOR) {
      flush();
      out.append(char16_t(u' '));
      continue;
    }
    if (const char16_t* equivalent = equivalentOf(c)) {
      const icu::UnicodeString replacement(equivalent);
      if (holdsAll(replacement)) {
        flush();
        out += replacement;
        continue;
      }
    }
    if (scriptOf(c) == USCRIPT_CYRILLIC) {
      cyrillic.append(c);
      continue;
    }
    flush();
    out += latinOrQuestionMark(c);
  }
  flush();
  return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}

icu::UnicodeString PrintableText::latinOrQuestionMark(UChar32 c) const {
  if (m_held.contains(c)) return icu::UnicodeString(c);
  if (u_charType(c) == U_SPACE_SEPARATOR) return icu::UnicodeString(char16_t(u' '));
  if (const char16_t* equivalent = equivalentOf(c)) {
    const icu::UnicodeString replacement(equivalent);
    if (holdsAll(replacement)) return replacement;
  }
  if (scriptOf(c) == USCRIPT_LATIN) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_SUCCESS(status)) {
      const icu::UnicodeString decomposed = nfd->normalize(icu::UnicodeString(c), status);
      icu::UnicodeString base;
      for (int32_t i = 0; U_SUCCESS(status) && i < decomposed.length();) {
        const UChar32 part = decomposed.char32At(i);
        i += U16_LENGTH(part);
        if (u_charType(part) != U_NON_SPACING_MARK) base.append(part);
      }
      if (U_SUCCESS(status) && !base.isEmpty() && base != icu::UnicodeString(c) && holdsAll(base))
        return base;
    }
    // Letters whose mark is part of the letter: ø, ł, đ, and ß, æ, œ.
    if (!m_latinToAscii) {
      status = U_ZERO_ERROR;
      m_latinToAscii.reset(
          icu::Transliterator::createInstance("Latin-ASCII", UTRANS_FORWARD, status));
      if (U_FAILURE(status)) m_latinToAscii.reset();
    }
    if (m_latinToAscii) {
      icu::UnicodeString ascii(c);
      m_latinToAscii->transliterate(ascii);
      if (ascii != icu::UnicodeString(c) && holdsAll(ascii)) return ascii;
    }
  }
  return icu::UnicodeString(char16_t(u'?'));
}

icu::UnicodeString PrintableText::transliterated(const icu::UnicodeString& cyrillic) const {
  if (!m_cyrillicToLatin) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    m_cyrillicToLatin.reset(icu::Transliterator::createFromRules(
        "Kelvu-CyrillicLatin", icu::UnicodeString(kCyrillicToLatinRules), UTRANS_FORWARD,
        parseError, status));
    if (U_FAILURE(status)) m_cyrillicToLatin.reset();
  }
  icu::UnicodeString latin = cyrillic;
  if (m_cyrillicToLatin) m_cyrillicToLatin->transliterate(latin);
  // The road-sign spelling separates letters that would read as one ("t·s" is not "ц"); on a
  // receipt the dot only gets in the way.
  latin.findAndReplace(icu::UnicodeString(char16_t(0x00B7)), icu::UnicodeString());
  icu::UnicodeString out;
  for (int32_t i = 0; i < latin.length();) {
    const UChar32 c = latin.char32At(i);
    i += U16_LENGTH(c);
    out += latinOrQuestionMark(c);
  }
  return out;
}

}  // namespace kelvu::escpos
