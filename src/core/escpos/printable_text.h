#pragma once
// What a printer's code table can print of a text. One unusual letter must never stop a
// receipt, so every character the table lacks is replaced by the first of:
//  1. the table's own character;
//  2. a close equivalent the table holds: a straight quotation mark for « » „ “ ”, an
//     apostrophe for ‘ ’ ʻ ʼ, "-" for dashes, "..." for "…", "N" for "№", a plain space for
//     other spaces, and К Г Х У for the Uzbek Қ Ғ Ҳ Ў (in both cases);
//  3. for a Latin letter, its base letter, or else its plain ASCII spelling ("ss" for "ß");
//  4. for a Cyrillic letter, its Latin transliteration, each letter of which goes through 1 to 3;
//  5. "?".
// Control characters (and any character that the table would send as a control byte) become
// a space, so that nothing in a name can act as a printer command; invisible format characters
// and combining marks left without a letter are dropped.

#include <unicode/translit.h>
#include <unicode/uniset.h>

#include <QString>
#include <memory>

struct UConverter;

namespace kelvu::escpos {

class PrintableText {
 public:
  // The characters `converter` maps both ways to bytes that are no control byte.
  explicit PrintableText(UConverter* converter);
  ~PrintableText();
  PrintableText(const PrintableText&) = delete;
  PrintableText& operator=(const PrintableText&) = delete;

  bool holds(UChar32 c) const { return m_held.contains(c); }
  // The text with every character the table lacks replaced; the result holds only characters
  // that the table holds, and "?".
  QString operator()(const QString& text) const;

 private:
  icu::UnicodeString latinOrQuestionMark(UChar32 c) const;
  icu::UnicodeString transliterated(const icu::UnicodeString& cyrillic) const;
  bool holdsAll(const icu::UnicodeString& text) const;

  icu::UnicodeSet m_held;
  // Made on first use: most receipts never need them.
  mutable std::unique_ptr<icu::Transliterator> m_cyrillicToLatin;
  mutable std::unique_ptr<icu::Transliterator> m_latinToAscii;
};

}  // namespace kelvu::escpos
