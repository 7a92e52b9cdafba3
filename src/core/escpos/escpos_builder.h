#pragma once
// ESC/POS commands for receipts, with the printer's state that matters to them: the style the
// last text left behind (so a text sends only the style commands that change it) and the code
// table chosen for the receipt (sent again after every reset and before every text).
//
// Where the command set leaves a choice, this builder decides once:
//  - Column positions: P(k) = floor(W * k / 12) - 1 for k > 0 and P(0) = 0, W being the paper's
//    printable width in dots; a column runs from P(its first twelfth) to P(its last twelfth).
//    A character is W / (characters per line of the font) * (width multiplier) dots wide, kept
//    as a fraction; a column holds as many whole characters as fit between its start and 5 dots
//    before its end, but at least one, so a narrow column still moves on. A text's start is
//    rounded down to a whole dot (and never below 0), so right-aligned text never crosses the
//    5-dot margin.
//  - A column is written like a text without its line feed: ESC $ with its start, the style
//    commands that change, FS . and ESC t n, then its bytes; an empty column writes nothing.
//    What does not fit goes to a continuation row under the same column, cut between
//    characters, the other columns empty; the row and each continuation end with one LF.
//  - A full-width text starts with ESC $ 0 0.
//  - Style commands, in this order: ESC a with the character '0', '1' or '2'; ESC E, GS B and
//    ESC M with the byte 0 or 1; GS ! with 16 * (width - 1) + (height - 1).
//  - An image always sends ESC a '1' (and leaves the alignment centred); its last strip of 24
//    dots is padded with white.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <optional>

#include "core/escpos/capability_profile.h"
#include "core/escpos/encoded_text.h"

namespace kelvu::escpos {

// The values are those of the "pageSize" setting.
enum class PaperSize { mm58 = 1, mm72 = 2, mm80 = 3 };
enum class PosAlign { left, center, right };
enum class PosFont { a, b };

// The paper's printable width in dots: 384, 512 or 576.
int printableWidth(PaperSize paper);
// Characters a line holds at normal width.
int charsPerLine(PaperSize paper, PosFont font);

struct PosStyles {
  bool bold = false;
  bool reverse = false;
  PosAlign align = PosAlign::left;
  int height = 1;               // 1 to 8
  int width = 1;                // 1 to 8
  std::optional<PosFont> font;  // none: the printer's font after a reset (font A)

  bool operator==(const PosStyles&) const = default;
};

struct PosColumn {
  EncodedText text;
  int width = 2;  // twelfths of the line
  PosStyles styles;
};

class EscPosBuilder {
 public:
  EscPosBuilder(PaperSize paper, const CapabilityProfile& profile);

  PaperSize paperSize() const { return m_paper; }
  const PosStyles& currentStyles() const { return m_current; }

  // ESC @, then the code table's selection again once one is chosen.
  QByteArray reset();
  // ESC t n, and the command that makes the printer read the table's bytes where the profile
  // has one (UTF-8); throws EscPosError for a table the profile does not list.
  QByteArray setGlobalCodeTable(const QString& name);
  QByteArray feed(int lines);
  // A line of `ch` as wide as the current font allows, in the current style.
  QByteArray hr(char ch = '-');
  QByteArray text(const EncodedText& text, const PosStyles& styles);
  // Plain text, encoded as Latin-1.
  QByteArray text(const QString& text, const PosStyles& styles);
  // Throws EscPosError unless the widths add up to 12.
  QByteArray row(const QList<PosColumn>& columns);
  // Raster image in strips of 24 dots; a pixel darker than grey 128 prints. The image is
  // printed as it is: scale it to the paper first.
  QByteArray image(const QImage& image);
  QByteArray cut();
  QByteArray drawer();

 private:
  int charsPerLine(const PosStyles& styles) const;
  QByteArray styleChanges(const PosStyles& styles);
  QByteArray textPrefix(int position, const PosStyles& styles);

  PaperSize m_paper;
  const CapabilityProfile& m_profile;
  PosStyles m_current;
  std::optional<int> m_codeTable;
  QByteArray m_tableSelection;
};

}  // namespace kelvu::escpos
