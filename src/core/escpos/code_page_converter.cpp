#include "core/escpos/code_page_converter.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <vector>

#include "core/escpos/printable_text.h"

namespace kelvu::escpos {

void CodePageConverter::Close::operator()(UConverter* c) const { ucnv_close(c); }

CodePageConverter::CodePageConverter(QString charset) : m_charset(std::move(charset)) {}

CodePageConverter::~CodePageConverter() = default;

UConverter* CodePageConverter::converter() {
  if (m_converter) return m_converter.get();
  // Opened on first use, so that an unknown name fails where a text is converted.
  UErrorCode status = U_ZERO_ERROR;
  m_converter.reset(ucnv_open(m_charset.toUtf8().constData(), &status));
  if (U_FAILURE(status) || !m_converter) {
    m_converter.reset();
    throw CodePageConversionError(m_charset,
                                  QStringLiteral("Unknown code table \"%1\" (%2)")
                                      .arg(m_charset, QString::fromLatin1(u_errorName(status)))
                                      .toStdString());
  }
  // Texts reach the converter already made printable; should anything still be missing, it
  // prints as "?" rather than as the table's own substitute, which is often a control byte.
  status = U_ZERO_ERROR;
  ucnv_setSubstString(m_converter.get(), u"?", 1, &status);
  status = U_ZERO_ERROR;
  ucnv_setFromUCallBack(m_converter.get(), UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr,
                        nullptr, &status);
  m_printable = std::make_unique<PrintableText>(m_converter.get());
  return m_converter.get();
}

QString CodePageConverter::printable(const QString& text) {
  converter();
  return (*m_printable)(text);
}

EncodedText CodePageConverter::encode(const QString& text) {
  UConverter* conv = converter();
  EncodedText out;
  if (text.isEmpty()) return out;
  const QString printed = (*m_printable)(text);
  if (printed.isEmpty()) return out;

  ucnv_resetFromUnicode(conv);
  const auto size =
      qsizetype(UCNV_GET_MAX_BYTES_FOR_STRING(printed.size(), ucnv_getMaxCharSize(conv)));
  out.bytes.resize(size);
  std::vector<int32_t> sourceIndex(size_t(size), -1);
  const auto* source = reinterpret_cast<const UChar*>(printed.utf16());
  char* target = out.bytes.data();
  UErrorCode status = U_ZERO_ERROR;
  ucnv_fromUnicode(conv, &target, target + size, &source, source + printed.size(),
                   sourceIndex.data(), true, &status);
  const qsizetype written = target - out.bytes.data();
  out.bytes.truncate(written);
  // A byte starts a character when it comes from another source character than the byte
  // before it; bytes of no particular character (shift sequences) stay with the one before.
  int32_t previous = -2;
  for (qsizetype i = 0; i < written; ++i) {
    const int32_t from = sourceIndex[size_t(i)];
    if (i == 0 || (from >= 0 && from != previous)) out.starts.append(i);
    if (from >= 0) previous = from;
  }
  return out;
}

}  // namespace kelvu::escpos
