/*
 * Builds byte arrays for printer commands, which a test joins into the output it expects and
 * passes to sameBytes() beside the real output. The constants and the functions taking a command
 * argument are made by seq(). escaped() makes bytes readable in failure messages and in what gtest
 * prints.
 */
#pragma once
// Expected ESC/POS bytes spelled out command by command, and a comparison that names the first
// byte that differs, for byte-exact receipt tests.

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QString>
#include <initializer_list>
#include <ostream>
#include <vector>

namespace kelvu::test::escpos {

// Appending byte by byte keeps a zero argument, such as the one ending boldOff, which a C string
// would lose.
inline QByteArray seq(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out.append(char(v));
  return out;
}

inline const QByteArray LF = seq({0x0a});
inline const QByteArray FS_DOT = seq({0x1c, 0x2e});
inline const QByteArray alignLeft = seq({0x1b, 0x61, 0x30});
inline const QByteArray alignCenter = seq({0x1b, 0x61, 0x31});
inline const QByteArray alignRight = seq({0x1b, 0x61, 0x32});
inline const QByteArray boldOn = seq({0x1b, 0x45, 1});
inline const QByteArray boldOff = seq({0x1b, 0x45, 0});
inline const QByteArray reverseOn = seq({0x1d, 0x42, 1});
inline const QByteArray reverseOff = seq({0x1d, 0x42, 0});
inline const QByteArray fontA = seq({0x1b, 0x4d, 0});
inline const QByteArray fontB = seq({0x1b, 0x4d, 1});
inline const QByteArray doubleSize = seq({0x1d, 0x21, 0x11});
inline const QByteArray normalSize = seq({0x1d, 0x21, 0x00});
inline const QByteArray cut = QByteArray(5, '\n') + seq({0x1d, 0x56, 0x30});
inline const QByteArray drawer = seq({0x1b, 0x70, 0x30, 0x33, 0x30});

// The position goes out low byte first: x = 300 (0x012c) gives 0x2c, 0x01. Two bytes hold 0 to
// 65535.
inline QByteArray at(int x) { return seq({0x1b, 0x24, x & 0xff, x >> 8}); }
inline QByteArray table(int n) { return seq({0x1b, 0x74, n}); }
// The table comes after ESC @, because that command resets the printer's settings, the code table
// included.
inline QByteArray init(int n) { return seq({0x1b, 0x40}) + table(n); }
inline QByteArray feed(int n) { return seq({0x1b, 0x64, n}); }

// An image as a cache would hold it: PNG bytes.
inline QByteArray png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Bytes read back through a code table, as the printer would read them.
inline QString decoded(const QString& charset, const QByteArray& bytes) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(charset.toUtf8().constData(), &status);
  if (U_FAILURE(status)) return QStringLiteral("<no converter for %1>").arg(charset);
  std::vector<UChar> out(size_t(bytes.size()) * 2 + 2);
  const int32_t length = ucnv_toUChars(converter, out.data(), int32_t(out.size()),
                                       bytes.constData(), int32_t(bytes.size()), &status);
  ucnv_close(converter);
  return QString(reinterpret_cast<const QChar*>(out.data()), length);
}

inline QString escaped(const QByteArray& bytes) {
  QString out;
  for (const char c : bytes) {
    const auto u = uchar(c);
    // The backslash is escaped too, so it cannot be mistaken for the start of an escape: it prints
    // as \x5c.
    if (u >= 0x20 && u < 0x7f && u != '\\')
      out += QChar(u);
    else
      out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
  }
  return out;
}

// Equal bytes, or where the first difference is with some bytes on either side of it.
inline ::testing::AssertionResult sameBytes(const QByteArray& actual, const QByteArray& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  qsizetype i = 0;
  while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
  // If one array is a prefix of the other, i is the shorter size. A difference at 100 shows bytes
  // 76 to 139, one at 10 starts from 0.
  const qsizetype from = std::max<qsizetype>(0, i - 24);
  return ::testing::AssertionFailure()
         << "sizes " << actual.size() << " and " << expected.size() << ", first difference at " << i
         << "\n  actual:   ..." << escaped(actual.mid(from, 64)).toStdString()
         << "\n  expected: ..." << escaped(expected.mid(from, 64)).toStdString();
}

}  // namespace kelvu::test::escpos

// gtest finds PrintTo() through the argument's type, and QByteArray is in the global namespace, so
// this must stay outside the namespace above.
inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
  *os << '"' << kelvu::test::escpos::escaped(bytes).toStdString() << '"';
}
