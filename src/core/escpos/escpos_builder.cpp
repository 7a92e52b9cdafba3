/*
 * Turns receipt content into ESC/POS bytes, which the caller has to send in the order they were
 * made, because m_current counts a style as set once its command is returned. Texts, rules and row
 * columns all go through textPrefix, which sets the position, has styleChanges send the style
 * difference and selects the code table again. A table therefore has to be chosen before the texts
 * encoded for it, and a reset repeats that choice. An image changes the tracked alignment too.
 */
#include "core/escpos/escpos_builder.h"

#include <algorithm>
#include <cmath>

namespace kelvu::escpos {

namespace {
constexpr char ESC = '\x1b';
constexpr char GS = '\x1d';
constexpr char FS = '\x1c';
constexpr char LF = '\n';
// Right and centred text keep this many dots clear of the column's end.
constexpr int kColumnMargin = 5;

// Keeps only the low byte of each value, so 300 would go out as 44; larger numbers have to be
// split or clamped first.
QByteArray bytes(std::initializer_list<int> values) {
  QByteArray out;
  out.reserve(qsizetype(values.size()));
  for (int v : values) out.append(char(v));
  return out;
}

// P(k): where the k-th twelfth of the line ends.
int columnEdge(int width, int twelfths) { return twelfths == 0 ? 0 : width * twelfths / 12 - 1; }
}  // namespace

int printableWidth(PaperSize paper) {
  switch (paper) {
    case PaperSize::mm58:
      return 384;
    case PaperSize::mm72:
      return 512;
    case PaperSize::mm80:
      return 576;
  }
  // Reached only by a value outside the enum, which is treated as 80 mm paper.
  return 576;
}

int charsPerLine(PaperSize paper, PosFont font) {
  const bool a = font == PosFont::a;
  switch (paper) {
    case PaperSize::mm58:
      return a ? 32 : 42;
    case PaperSize::mm72:
      return a ? 42 : 56;
    case PaperSize::mm80:
      return a ? 48 : 64;
  }
  return a ? 48 : 64;
}

EscPosBuilder::EscPosBuilder(PaperSize paper, const CapabilityProfile& profile)
    : m_paper(paper), m_profile(profile) {}

int EscPosBuilder::charsPerLine(const PosStyles& styles) const {
  return escpos::charsPerLine(m_paper, styles.font.value_or(PosFont::a));
}

QByteArray EscPosBuilder::reset() {
  // ESC @ puts the printer's styles back to their defaults, so the record has to follow, or the
  // next text would leave out commands it needs.
  m_current = PosStyles{};
  return bytes({ESC, '@'}) + m_tableSelection;
}

QByteArray EscPosBuilder::setGlobalCodeTable(const QString& name) {
  const auto& page = m_profile.codePage(name);
  m_codeTable = page.id;
  m_tableSelection = bytes({ESC, 't', page.id}) + page.encodingCommand;
  return m_tableSelection;
}

QByteArray EscPosBuilder::feed(int lines) { return bytes({ESC, 'd', std::clamp(lines, 0, 255)}); }

QByteArray EscPosBuilder::hr(char ch) {
  const QByteArray line(charsPerLine(m_current), ch);
  return text(EncodedText::latin1(QString::fromLatin1(line)), m_current);
}

QByteArray EscPosBuilder::styleChanges(const PosStyles& styles) {
  QByteArray out;
  if (styles.align != m_current.align) out += bytes({ESC, 'a', '0' + int(styles.align)});
  if (styles.bold != m_current.bold) out += bytes({ESC, 'E', styles.bold ? 1 : 0});
  if (styles.reverse != m_current.reverse) out += bytes({GS, 'B', styles.reverse ? 1 : 0});
  if (styles.font && styles.font != m_current.font)
    out += bytes({ESC, 'M', *styles.font == PosFont::b ? 1 : 0});
  if (styles.width != m_current.width || styles.height != m_current.height) {
    const int w = std::clamp(styles.width, 1, 8), h = std::clamp(styles.height, 1, 8);
    out += bytes({GS, '!', 16 * (w - 1) + (h - 1)});
  }
  // A style without a font sends no ESC M, so the font in force is carried over instead of being
  // forgotten.
  const auto font = styles.font ? styles.font : m_current.font;
  m_current = styles;
  m_current.font = font;
  return out;
}

QByteArray EscPosBuilder::textPrefix(int position, const PosStyles& styles) {
  QByteArray out = bytes({ESC, '$', position & 0xff, (position >> 8) & 0xff});
  out += styleChanges(styles);
  // FS . leaves Kanji mode, so that the bytes are read through the code table.
  out += bytes({FS, '.'});
  if (m_codeTable) out += bytes({ESC, 't', *m_codeTable});
  return out;
}

QByteArray EscPosBuilder::text(const EncodedText& text, const PosStyles& styles) {
  QByteArray out = textPrefix(0, styles);
  out += text.bytes;
  out += LF;
  return out;
}

QByteArray EscPosBuilder::text(const QString& text, const PosStyles& styles) {
  return this->text(EncodedText::latin1(text), styles);
}

QByteArray EscPosBuilder::row(const QList<PosColumn>& columns) {
  int total = 0;
  for (const auto& c : columns) total += c.width;
  if (total != 12) throw EscPosError("Total columns width must be equal to 12");

  const int width = printableWidth(m_paper);
  QByteArray out;
  QList<PosColumn> pending = columns;
  bool more = true;
  while (more) {
    more = false;
    int twelfths = 0;
    // The copy keeps widths and styles, so a continuation row has the same edges; only leftover
    // text is filled in.
    QList<PosColumn> next = pending;
    for (qsizetype i = 0; i < pending.size(); ++i) {
      const PosColumn& column = pending[i];
      const int start = columnEdge(width, twelfths);
      twelfths += column.width;
      const int end = columnEdge(width, twelfths);
      next[i].text = {};
      if (column.text.isEmpty()) continue;

      // A style without a font keeps the one the printer has now.
      const PosFont font = column.styles.font.value_or(m_current.font.value_or(PosFont::a));
      const double charWidth = double(width) / escpos::charsPerLine(m_paper, font) *
                               std::clamp(column.styles.width, 1, 8);
      // On 80 mm paper a first column of 6 twelfths ends at 287, leaving 282 dots: 23 characters
      // of 12 dots in font A. Three such characters start at 246 when right-aligned and at 123
      // when centred.
      const int room = end - kColumnMargin - start;
      const qsizetype fits = std::max<qsizetype>(1, qsizetype(std::floor(room / charWidth)));
      const EncodedText shown = column.text.left(fits);
      if (column.text.length() > fits) {
        next[i].text = column.text.mid(fits);
        more = true;
      }
      const double textWidth = double(shown.length()) * charWidth;
      double position = start;
      if (column.styles.align == PosAlign::right)
        position = end - kColumnMargin - textWidth;
      else if (column.styles.align == PosAlign::center)
        position = start + (room - textWidth) / 2;
      out += textPrefix(std::max(0, int(std::floor(position))), column.styles);
      out += shown.bytes;
    }
    out += LF;
    pending = next;
  }
  return out;
}

QByteArray EscPosBuilder::image(const QImage& source) {
  const QImage grey = source.convertToFormat(QImage::Format_Grayscale8);
  const int w = grey.width(), h = grey.height();
  QByteArray out = bytes({ESC, 'a', '1'});
  // Recorded so that a left-aligned text after the image sends ESC a again.
  m_current.align = PosAlign::center;
  // No extra line spacing, so that the strips join without white gaps; ESC 2 at the end restores
  // the default.
  out += bytes({ESC, '3', 0});
  const QByteArray stripHeader = bytes({ESC, '*', 33, w & 0xff, (w >> 8) & 0xff});
  out.reserve(out.size() + ((h + 23) / 24) * (stripHeader.size() + 3 * w + 1) + 2);
  for (int top = 0; top < h; top += 24) {
    out += stripHeader;
    const qsizetype first = out.size();
    // Zero bits stay white, so rows missing from the last strip need no handling.
    out.append(qsizetype(3) * w, '\0');
    char* column = out.data() + first;
    for (int dy = 0; dy < 24 && top + dy < h; ++dy) {
      const uchar* line = grey.constScanLine(top + dy);
      // Each image column takes three bytes, top dot in the highest bit: row 10 of a strip is byte
      // 1, bit 0x20.
      const int byte = dy / 8;
      const char bit = char(0x80 >> (dy % 8));
      for (int x = 0; x < w; ++x)
        if (line[x] < 128) column[3 * x + byte] |= bit;
    }
    out += LF;
  }
  out += bytes({ESC, '2'});
  return out;
}

// The feeds move the last printed lines past the cutter before it acts.
QByteArray EscPosBuilder::cut() { return QByteArray(5, LF) + bytes({GS, 'V', '0'}); }

QByteArray EscPosBuilder::drawer() { return bytes({ESC, 'p', '0', '3', '0'}); }

}  // namespace kelvu::escpos
