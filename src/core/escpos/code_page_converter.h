#pragma once
// Receipt texts in the printer's code table, converted by ICU. A character the table lacks is
// an error, never a silent "?": a receipt with wrong names or prices must not print.

#include <QString>
#include <memory>
#include <stdexcept>

#include "core/escpos/encoded_text.h"

struct UConverter;

namespace kelvu::escpos {

class CodePageConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CodePageConverter {
 public:
  // `charset` is a code-table name such as "CP866", "CP1251" or "UTF-8".
  explicit CodePageConverter(QString charset);
  ~CodePageConverter();
  CodePageConverter(const CodePageConverter&) = delete;
  CodePageConverter& operator=(const CodePageConverter&) = delete;

  const QString& charset() const { return m_charset; }
  // Throws CodePageConversionError for an unknown charset or a character it cannot hold.
  EncodedText encode(const QString& text);

 private:
  struct Close {
    void operator()(UConverter* c) const;
  };
  QString m_charset;
  std::unique_ptr<UConverter, Close> m_converter;
};

}  // namespace kelvu::escpos
