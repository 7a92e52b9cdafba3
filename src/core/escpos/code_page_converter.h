#pragma once
// Receipt texts in the printer's code table, converted by ICU. A character the table lacks
// never stops a receipt: it prints as the closest thing the table holds (printable_text.h).

#include <QString>
#include <memory>
#include <stdexcept>

#include "core/escpos/encoded_text.h"

struct UConverter;

namespace kelvu::escpos {

class PrintableText;

// A code-table name that ICU does not know.
class CodePageConversionError : public std::runtime_error {
 public:
  CodePageConversionError(QString codeTable, const std::string& what)
      : std::runtime_error(what), m_codeTable(std::move(codeTable)) {}
  const QString& codeTable() const { return m_codeTable; }

 private:
  QString m_codeTable;
};

class CodePageConverter {
 public:
  // `charset` is a code-table name such as "CP866", "CP1251" or "UTF-8".
  explicit CodePageConverter(QString charset);
  ~CodePageConverter();
  CodePageConverter(const CodePageConverter&) = delete;
  CodePageConverter& operator=(const CodePageConverter&) = delete;

  const QString& charset() const { return m_charset; }
  // The text as the table prints it; throws CodePageConversionError only for an unknown
  // charset.
  EncodedText encode(const QString& text);
  // What `encode` converts: the text with every character the table lacks replaced.
  QString printable(const QString& text);

 private:
  struct Close {
    void operator()(UConverter* c) const;
  };
  UConverter* converter();
  QString m_charset;
  std::unique_ptr<UConverter, Close> m_converter;
  std::unique_ptr<PrintableText> m_printable;
};

}  // namespace kelvu::escpos
