#include "core/escpos/escpos_builder.h"

#include <gtest/gtest.h>

#include "core/escpos/code_page_converter.h"
#include "support/escpos_bytes.h"
#include "support/qt_gtest_printers.h"

using namespace kelvu;
using namespace kelvu::escpos;
using namespace kelvu::test::escpos;

namespace {

const CapabilityProfile& profile() { return CapabilityProfile::load(); }

PosStyles style(PosAlign align, std::optional<PosFont> font, bool bold = false, int size = 1,
                bool reverse = false) {
  PosStyles s;
  s.align = align;
  s.font = font;
  s.bold = bold;
  s.reverse = reverse;
  s.width = s.height = size;
  return s;
}

EncodedText latin1(const char* text) { return EncodedText::latin1(QString::fromUtf8(text)); }

template <typename F>
std::string errorOf(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no error";
}

TEST(CapabilityProfile, ListsEveryOfferedCodeTableWithANumberAndAConverter) {
  const std::pair<const char*, int> offered[] = {
      {"CP866", 17}, {"CP1251", 46}, {"UTF-8", 0},   {"ASCII", 0},       {"CP850", 2},
      {"CP852", 18}, {"CP858", 19},  {"CP1252", 16}, {"ISO-8859-1", 16}, {"ISO-8859-2", 39},
  };
  for (const auto& [name, id] : offered) {
    EXPECT_EQ(profile().codePageId(name), id) << name;
    CodePageConverter converter(name);
    EXPECT_EQ(converter.encode("Total: 12,000").bytes, "Total: 12,000") << name;
  }
  // Every other table the profile lists converts too.
  for (const auto& page : profile().codePages())
    EXPECT_NO_THROW(CodePageConverter(page.name).encode("A")) << page.name.toStdString();
}

TEST(CapabilityProfile, UnknownProfilesAndCodeTablesFailWithTheirOwnTexts) {
  EXPECT_EQ(errorOf([] { CapabilityProfile::load("thermal-80"); }),
            "The CapabilityProfile 'thermal-80' does not exist");
  EXPECT_EQ(errorOf([] { profile().codePageId("CP999"); }),
            "Code Page 'CP999' isn't defined for this profile");
  EXPECT_EQ(errorOf([] { profile().codePageId(""); }),
            "Code Page '' isn't defined for this profile");
  EXPECT_EQ(profile().name(), "default");
}

TEST(CodePageConverter, ConvertsToTheTableAndKnowsWhereEachCharacterStarts) {
  struct Case {
    const char* charset;
    QString text;
    QByteArray bytes;
    QList<qsizetype> starts;
  };
  const Case cases[] = {
      {"CP866", QStringLiteral("Чай ё"), seq({0x97, 0xa0, 0xa9, 0x20, 0xf1}), {0, 1, 2, 3, 4}},
      {"CP1251", QStringLiteral("Чай"), seq({0xd7, 0xe0, 0xe9}), {0, 1, 2}},
      {"UTF-8", QStringLiteral("aЧ€"), seq({0x61, 0xd0, 0xa7, 0xe2, 0x82, 0xac}), {0, 1, 3}},
      {"CP858", QStringLiteral("€5"), seq({0xd5, 0x35}), {0, 1}},
      {"ASCII", QString(), QByteArray(), {}},
  };
  for (const auto& c : cases) {
    CodePageConverter converter(c.charset);
    const EncodedText out = converter.encode(c.text);
    EXPECT_EQ(out.bytes, c.bytes) << c.charset;
    EXPECT_EQ(out.starts, c.starts) << c.charset;
  }
}

// The fallback chain, character class by character class, on tables that hold the character and
// on tables that do not.
TEST(CodePageConverter, ACharacterTheTableLacksPrintsAsTheClosestThingItHolds) {
  struct Case {
    const char* charset;
    const char* text;
    const char* printed;
  };
  const Case cases[] = {
      // The table's own character first.
      {"CP1251", "«Ref» №1 — ‘a’…", "«Ref» №1 — ‘a’…"},
      {"CP866", "№1", "№1"},
      // Quotation marks, apostrophes, dashes, the ellipsis, "№".
      {"CP866", "ООО «Ref Savdo» „x“ “y”", "ООО \"Ref Savdo\" \"x\" \"y\""},
      {"ASCII", "Oʻzbek ‘a’ ʼb – c — d… №7", "O'zbek 'a' 'b - c - d... N7"},
      // Other spaces become a plain one; controls too, so that a name sends no command.
      {"CP1252", "1\u202F000\u2009x\u3000y", "1 000 x y"},
      {"ASCII",
       "a\x1b\x1d"
       "V0\tb\nc\u2028d",
       "a  V0 b c d"},
      {"CP866",
       "a\x7f"
       "b",
       "a b"},
      // Uzbek Cyrillic letters: a table's own where it has them (Ў in CP866 and CP1251), the
      // Russian letter where not, Uzbek Latin where the table has no Cyrillic at all.
      {"CP866", "Қовун ғалла Ҳилола ўрик Ўзбек", "Ковун галла Хилола ўрик Ўзбек"},
      {"CP1251", "ҚҒҲ қғҳ", "КГХ кгх"},
      {"ASCII", "Қовун ғалла Ҳилола Ўрик", "Qovun g'alla Hilola O'rik"},
      // Latin letters with diacritics: the table's own, else the base letter or ASCII spelling.
      {"CP1252", "Crème brûlée Łódź Straße", "Crème brûlée Lódz Straße"},
      {"CP866", "Crème brûlée Łódź Straße", "Creme brulee Lodz Strasse"},
      {"ISO-8859-2", "Crème brûlée Łódź", "Creme brulée Łódź"},
      // A letter and a separate accent become the table's one character.
      {"CP1252", "Cre\u0300me", "Crème"},
      // Other Cyrillic letters: Latin transliteration, each letter of it through the chain.
      {"ASCII", "Борщ украинский, Хлеб чёрный, ЩИ, Детский",
       "Borshch ukrainskiy, Khleb chernyy, SHCHI, Detskiy"},
      {"CP1252", "Ёлка", "Yëlka"},
      // Nothing close: "?"; invisible characters are dropped.
      {"CP866", "Tort 🎂 €5 字", "Tort ? ?5 ?"},
      {"CP1252", "a\u200Db\u00ADc\uFEFF", "abc"},
      // UTF-8 holds every character.
      {"UTF-8", "ООО «Ref» Қ ʻ — 🎂", "ООО «Ref» Қ ʻ — 🎂"},
  };
  for (const auto& c : cases) {
    CodePageConverter converter(c.charset);
    const QString text = QString::fromUtf8(c.text);
    const QString printed = QString::fromUtf8(c.printed);
    EXPECT_EQ(converter.printable(text), printed) << c.charset << " " << c.text;
    const EncodedText out = converter.encode(text);
    EXPECT_EQ(out.length(), printed.toUcs4().size()) << c.charset << " " << c.text;
    // What is sent reads back as the printable text: nothing was lost or substituted on the way.
    EXPECT_EQ(decoded(c.charset, out.bytes), printed) << c.charset << " " << c.text;
  }
}

TEST(CodePageConverter, AnUnknownTableIsAnErrorThatNamesIt) {
  CodePageConverter unknown("NOPE-42");
  try {
    unknown.encode("A");
    FAIL() << "converted to an unknown table";
  } catch (const CodePageConversionError& e) {
    EXPECT_EQ(e.codeTable(), "NOPE-42");
  }
}

TEST(EscPosBuilder, SimpleCommands) {
  EscPosBuilder b(PaperSize::mm80, profile());
  EXPECT_EQ(b.reset(), seq({0x1b, 0x40}));
  EXPECT_EQ(b.setGlobalCodeTable("CP866"), table(17));
  EXPECT_EQ(b.reset(), init(17));
  EXPECT_EQ(b.feed(3), feed(3));
  EXPECT_EQ(b.cut(), cut);
  EXPECT_EQ(b.drawer(), drawer);
  EXPECT_THROW(b.setGlobalCodeTable("KOI8-R"), UnknownCodeTableError);
}

TEST(EscPosBuilder, UTF8SwitchesThePrinterToUTF8AndIsOfferedForIt) {
  const QByteArray utf8 = table(0) + seq({0x1c, 0x28, 0x43, 0x02, 0x00, 0x30, 0x02});
  EscPosBuilder b(PaperSize::mm80, profile());
  EXPECT_EQ(b.setGlobalCodeTable("UTF-8"), utf8);
  EXPECT_EQ(b.reset(), seq({0x1b, 0x40}) + utf8);
  // Before each text only the table is chosen again: the printer stays in UTF-8 until a reset.
  EXPECT_TRUE(sameBytes(b.text(latin1("A"), PosStyles{}), at(0) + FS_DOT + table(0) + "A" + LF));
  EXPECT_EQ(profile().offeredCodeTables(),
            QStringList({"CP866", "CP1251", "UTF-8", "ASCII", "CP850", "CP852", "CP858", "CP1252",
                         "ISO-8859-1", "ISO-8859-2"}));
}

TEST(EscPosBuilder, TextsSendOnlyTheStyleChangesThenTheCodeTable) {
  EscPosBuilder plain(PaperSize::mm80, profile());
  // No code table chosen yet: none is sent.
  EXPECT_TRUE(sameBytes(plain.text(latin1("A"), PosStyles{}), at(0) + FS_DOT + "A" + LF));

  EscPosBuilder b(PaperSize::mm80, profile());
  b.setGlobalCodeTable("CP1251");
  const QByteArray t = table(46);
  const auto title = style(PosAlign::center, PosFont::b, true, 2);
  EXPECT_TRUE(sameBytes(b.text(latin1("Hi"), title), at(0) + alignCenter + boldOn + fontB +
                                                         doubleSize + FS_DOT + t + "Hi" + LF));
  EXPECT_TRUE(sameBytes(b.text(latin1("Yo"), title), at(0) + FS_DOT + t + "Yo" + LF));
  EXPECT_TRUE(
      sameBytes(b.text(latin1("Z"), style(PosAlign::left, PosFont::b, false, 1, true)),
                at(0) + alignLeft + boldOff + reverseOn + normalSize + FS_DOT + t + "Z" + LF));
  // A style without a font keeps the printer's.
  EXPECT_TRUE(sameBytes(b.text(latin1("W"), style(PosAlign::left, std::nullopt)),
                        at(0) + reverseOff + FS_DOT + t + "W" + LF));
  EXPECT_EQ(b.currentStyles().font, PosFont::b);
  // A reset forgets the style but not the code table.
  EXPECT_EQ(b.reset(), init(46));
  EXPECT_TRUE(sameBytes(b.text(latin1("V"), style(PosAlign::left, PosFont::a)),
                        at(0) + fontA + FS_DOT + t + "V" + LF));
}

TEST(EscPosBuilder, RulesFillTheLineInTheCurrentFont) {
  struct Case {
    PaperSize paper;
    std::optional<PosFont> font;
    int length;
  };
  const Case cases[] = {
      {PaperSize::mm58, std::nullopt, 32}, {PaperSize::mm58, PosFont::b, 42},
      {PaperSize::mm72, PosFont::a, 42},   {PaperSize::mm72, PosFont::b, 56},
      {PaperSize::mm80, std::nullopt, 48}, {PaperSize::mm80, PosFont::b, 64},
  };
  for (const auto& c : cases) {
    EscPosBuilder b(c.paper, profile());
    if (c.font) b.text(latin1(""), style(PosAlign::left, c.font));
    EXPECT_TRUE(sameBytes(b.hr('='), at(0) + FS_DOT + QByteArray(c.length, '=') + LF))
        << int(c.paper) << " " << c.length;
    EXPECT_EQ(b.hr(), at(0) + FS_DOT + QByteArray(c.length, '-') + LF);
  }
}

TEST(EscPosBuilder, RowsPlaceColumnsByTwelfthsOfTheLine) {
  // 80 mm, font A: 12 dots a character; the right column ends 5 dots before 575.
  EscPosBuilder b80(PaperSize::mm80, profile());
  EXPECT_TRUE(sameBytes(
      b80.row({{latin1("Staff"), 6, style(PosAlign::left, PosFont::a)},
               {latin1("Anna Lee"), 6, style(PosAlign::right, PosFont::a)}}),
      at(0) + fontA + FS_DOT + "Staff" + at(474) + alignRight + FS_DOT + "Anna Lee" + LF));

  // 72 mm: a third of 512 dots is not whole; edges round down (P(4) = 169), and so does the
  // start of a right-aligned text 10 characters of 18.29 dots wide (323.14).
  EscPosBuilder b72(PaperSize::mm72, profile());
  EXPECT_TRUE(
      sameBytes(b72.row({{latin1("TOTAL"), 4, style(PosAlign::left, PosFont::b, true, 2)},
                         {latin1("36,000 sum"), 8, style(PosAlign::right, PosFont::b, true, 2)}}),
                at(0) + boldOn + fontB + doubleSize + FS_DOT + "TOTAL" + at(323) + alignRight +
                    FS_DOT + "36,000 sum" + LF));

  // 58 mm, centred in the last nine twelfths: from 95 to 378, 36 dots of text start at 218.
  // An empty column writes nothing.
  EscPosBuilder b58(PaperSize::mm58, profile());
  b58.setGlobalCodeTable("CP866");
  EXPECT_TRUE(sameBytes(b58.row({{latin1(""), 3, style(PosAlign::left, PosFont::a)},
                                 {latin1("abc"), 9, style(PosAlign::center, PosFont::a)}}),
                        at(218) + alignCenter + fontA + FS_DOT + table(17) + "abc" + LF));

  EXPECT_EQ(errorOf([&] {
              b80.row({{latin1("a"), 6, {}}, {latin1("b"), 5, {}}});
            }),
            "Total columns width must be equal to 12");
}

TEST(EscPosBuilder, TextBeyondAColumnContinuesBelowItAndNeverSplitsACharacter) {
  // 80 mm, font A: the left half holds 23 characters.
  EscPosBuilder b80(PaperSize::mm80, profile());
  EXPECT_TRUE(sameBytes(
      b80.row({{latin1("ABCDEFGHIJKLMNOPQRSTUVWXY"), 6, style(PosAlign::left, PosFont::a)},
               {latin1("1"), 6, style(PosAlign::right, PosFont::a)}}),
      at(0) + fontA + FS_DOT + "ABCDEFGHIJKLMNOPQRSTUVW" + at(558) + alignRight + FS_DOT + "1" +
          LF + at(0) + alignLeft + FS_DOT + "XY" + LF));

  // 58 mm, font B: the left half holds 20 characters; in UTF-8 the Cyrillic ones take two bytes
  // each, so 20 characters are 39 bytes here, and the cut falls between two of them.
  EscPosBuilder b58(PaperSize::mm58, profile());
  b58.setGlobalCodeTable("UTF-8");
  CodePageConverter utf8("UTF-8");
  const QString name = QStringLiteral("a") + QString(21, QChar(0x0416));  // "aЖЖЖ…"
  const QByteArray zh = QStringLiteral("Ж").toUtf8();
  EXPECT_TRUE(sameBytes(b58.row({{utf8.encode(name), 6, style(PosAlign::left, PosFont::b)},
                                 {utf8.encode("9"), 6, style(PosAlign::right, PosFont::b)}}),
                        at(0) + fontB + FS_DOT + table(0) + "a" + zh.repeated(19) + at(368) +
                            alignRight + FS_DOT + table(0) + "9" + LF + at(0) + alignLeft + FS_DOT +
                            table(0) + zh.repeated(2) + LF));

  // A column too narrow for one double-width character still moves on, one at a time.
  EscPosBuilder narrow(PaperSize::mm58, profile());
  const QByteArray out = narrow.row({{latin1("XY"), 1, style(PosAlign::left, PosFont::a, false, 4)},
                                     {latin1(""), 11, style(PosAlign::left, PosFont::a)}});
  EXPECT_TRUE(sameBytes(out, at(0) + fontA + seq({0x1d, 0x21, 0x33}) + FS_DOT + "X" + LF + at(0) +
                                 FS_DOT + "Y" + LF));
}

TEST(EscPosBuilder, ImagesPrintInStripsOf24DotsAndTheLastStripIsPaddedWhite) {
  QImage image(3, 26, QImage::Format_Grayscale8);
  image.fill(255);
  for (int x = 0; x < 3; ++x) image.setPixel(x, 0, qRgb(0, 0, 0));
  image.scanLine(7)[1] = 127;  // dark enough
  image.scanLine(8)[2] = 128;  // too light
  image.scanLine(23)[0] = 0;
  image.scanLine(24)[1] = 0;
  image.scanLine(25)[2] = 0;

  EscPosBuilder b(PaperSize::mm80, profile());
  const QByteArray strip = seq({0x1b, 0x2a, 33, 3, 0});
  EXPECT_TRUE(
      sameBytes(b.image(image), alignCenter + seq({0x1b, 0x33, 0}) +                             //
                                    strip + seq({0x80, 0, 0x01, 0x81, 0, 0, 0x80, 0, 0}) + LF +  //
                                    strip + seq({0, 0, 0, 0x80, 0, 0, 0x40, 0, 0}) + LF +        //
                                    seq({0x1b, 0x32})));
  // The image left the alignment centred.
  EXPECT_TRUE(sameBytes(b.text(latin1("x"), style(PosAlign::left, std::nullopt)),
                        at(0) + alignLeft + FS_DOT + "x" + LF));
}

}  // namespace
