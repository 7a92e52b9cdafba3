#include "core/escpos/code_page_converter.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <vector>

namespace kelvu::escpos {

void CodePageConverter::Close::operator()(UConverter* c) const { ucnv_close(c); }

CodePageConverter::CodePageConverter(QString charset) : m_charset(std::move(charset)) {}

CodePageConverter::~CodePageConverter() = default;

EncodedText CodePageConverter::encode(const QString& text) {
  UErrorCode status = U_ZERO_ERROR;
  if (!m_converter) {
    // Opened on first use, so that an unknown name fails where a text is converted.
    m_converter.reset(ucnv_open(m_charset.toUtf8().constData(), &status));
    if (U_FAILURE(status) || !m_converter) {
      m_converter.reset();
      throw CodePageConversionError(QStringLiteral("Unknown code table \"%1\" (%2)")
                                        .arg(m_charset, u_errorName(status))
                                        .toStdString());
    }
    ucnv_setFromUCallBack(m_converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                          &status);
  }
  EncodedText out;
  if (text.isEmpty()) return out;

  UConverter* converter = m_converter.get();
  ucnv_resetFromUnicode(converter);
  const auto size =
      qsizetype(UCNV_GET_MAX_BYTES_FOR_STRING(text.size(), ucnv_getMaxCharSize(converter)));
  out.bytes.resize(size);
  std::vector<int32_t> sourceIndex(size_t(size), -1);
  const auto* source = reinterpret_cast<const UChar*>(text.utf16());
  char* target = out.bytes.data();
  status = U_ZERO_ERROR;
  ucnv_fromUnicode(converter, &target, target + size, &source, source + text.size(),
                   sourceIndex.data(), true, &status);
  if (U_FAILURE(status)) {
    UChar bad[4] = {};
    int8_t badLength = 4;
    UErrorCode ignored = U_ZERO_ERROR;
    ucnv_getInvalidUChars(converter, bad, &badLength, &ignored);
    const QString character = U_SUCCESS(ignored) && badLength > 0
                                  ? QString(reinterpret_cast<const QChar*>(bad), badLength)
                                  : QString();
    throw CodePageConversionError(
        QStringLiteral("The code table \"%1\" cannot hold \"%2\" in \"%3\" (%4)")
            .arg(m_charset, character, text, QString::fromLatin1(u_errorName(status)))
            .toStdString());
  }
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
