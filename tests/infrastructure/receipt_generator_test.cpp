/*
 * Checks the receipt generator against the exact ESC/POS bytes it should send. The fixture holds
 * one simple sale in English, and each test changes the order, the organisation, the pictures or
 * the settings before it asks for a receipt. The expected bytes are put together from small
 * helpers that follow the generator's own order: position, styles, FS ., code table, text. Styles
 * are listed only where they change from the text before, so moving or adding a row can alter the
 * bytes expected of the row after it. Where the whole receipt is not compared, a test looks for
 * one run of bytes or for its absence.
 */
#include "infrastructure/orders/receipt_generator/receipt_generator.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QImage>

#include "core/logging.h"
#include "generated/messages.h"
#include "support/async.h"
#include "support/escpos_bytes.h"
#include "support/in_memory_secure_store.h"
#include "support/qt_gtest_printers.h"

using namespace kelvu;
using namespace kelvu::test::escpos;
using escpos::PaperSize;

namespace {

// Holds pictures by address in a map the tests fill directly. An address that is not in the map
// gives nullopt, which is how a picture missing from the cache is played.
class FakeImages : public ReceiptImages {
 public:
  QCoro::Task<std::optional<QByteArray>> get(QString url) override {
    if (auto it = images.constFind(url); it != images.constEnd()) co_return *it;
    co_return std::nullopt;
  }
  QHash<QString, QByteArray> images;
};

// The size matters to the picture test: 4 x 2 dots enlarged to a paper width of 576 grow 144
// times, to a height of 288, which is a whole number of 24-dot strips.
QImage filled(QImage::Format format, QColor colour) {
  QImage image(4, 2, format);
  image.fill(colour);
  return image;
}

// A picture of `columns` x `rows` dots at 24 dots a strip, every dot black or every one white.
QByteArray raster(int columns, int strips, bool black) {
  // ESC 3 0 sets the line spacing to nothing, so that the line feed after each strip leaves no
  // white gap between it and the next.
  QByteArray out = alignCenter + seq({0x1b, 0x33, 0});
  // The width goes out low byte first, 576 as 0x40 0x02, and each column takes three bytes, one
  // bit a dot, so a strip carries 1728 bytes of picture.
  for (int i = 0; i < strips; ++i)
    out += seq({0x1b, 0x2a, 33, columns & 0xff, columns >> 8}) +
           QByteArray(3 * columns, black ? '\xff' : '\0') + LF;
  // ESC 2 brings back the default line spacing; without it the text lines after the picture would
  // keep the spacing of zero.
  return out + seq({0x1b, 0x32});
}

const QByteArray kPaymentMethod = "Payment method:";
const QByteArray T = table(17);  // CP866

// FS . leaves the printer's Kanji mode, in which high bytes would be read in pairs, and the code
// table is chosen again before each text. Pass in `styles` only what differs from the text before,
// in the order the generator sends it.
QByteArray line(const QByteArray& styles, const QByteArray& text) {
  return at(0) + styles + FS_DOT + T + text + LF;
}
// One cell of a row with no line feed, so that a label and its right-hand value share a line; the
// caller adds LF after the last cell.
QByteArray column(int x, const QByteArray& styles, const QByteArray& text) {
  return at(x) + styles + FS_DOT + T + text;
}

// A custom price of 0 means there is none, and an empty effective price means no price type
// applies. With both left out the line sells at its list price.
OrdersProduct product(QString name, double price, double quantity, double custom = 0,
                      std::optional<double> effective = std::nullopt) {
  OrdersProduct p;
  p.productName = std::move(name);
  p.productPrice = price;
  p.quantity = quantity;
  p.customProductPrice = custom;
  p.effectiveProductPrice = effective;
  return p;
}

OrderPaymentMethod payment(QString name, double amount) {
  OrderPaymentMethod p;
  p.paymentMethod = std::move(name);
  p.amount = amount;
  return p;
}

// The default sale is 3 x 12000 = 36000, paid in full by one cash payment, with no client,
// salesman or pictures. Tests that need those add them to the members.
class ReceiptGeneratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    S::load(QStringLiteral("en"));
    // Only the last group prints, as "#a1b2c3d4e5f6", so a change to the end of this id also
    // changes the expected rows and their right-hand positions.
    order.order.id = QStringLiteral("5f0c7a8e-1b2c-4d3e-9f40-a1b2c3d4e5f6");
    order.order.date = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    StaffUser cashier;
    cashier.firstName = QStringLiteral("Anna");
    cashier.lastName = QStringLiteral("Lee");
    order.cashier = cashier;
    order.products = {product(QStringLiteral("Tea"), 12000, 3)};
    order.payments = {payment(QStringLiteral("Cash"), 36000)};
    LOrganization shop;
    shop.name = QStringLiteral("Corner Shop");
    organization = shop;
  }

  // Builds from the members as they stand, so change the order, organisation or pictures before
  // calling it. An empty map leaves the settings unset and so tests the defaults.
  std::unique_ptr<ReceiptGenerator> generator(QHash<QString, QString> settings = {}) {
    auto store = test::makeTestSettings(std::move(settings));
    return ReceiptGenerator::create(order, organization, *store.helper, images);
  }
  QByteArray generate(QHash<QString, QString> settings = {}) {
    return test::await(generator(std::move(settings))->generate());
  }

  OrderWithDetails order;
  // Reset it for a receipt without an organisation, which is different from one whose name is
  // empty.
  std::optional<LOrganization> organization;
  // Kept as FakeImages, not as the interface, so that a test can reach the map while the generator
  // shares the same object.
  std::shared_ptr<FakeImages> images = std::make_shared<FakeImages>();
};

TEST_F(ReceiptGeneratorTest, PaperSizeAndCodeTableComeFromTheSettings) {
  struct Case {
    QHash<QString, QString> settings;
    PaperSize paper;
    int imageWidth;
    const char* codeTable;
  };
  // Page sizes are the codes "1", "2" and "3", so "80" is not read as millimetres and falls back
  // to 80 mm paper just as "wide" does. A code table that was never set becomes CP866, but one set
  // to an empty text stays empty.
  const Case cases[] = {
      {{}, PaperSize::mm80, 576, "CP866"},
      {{{"pageSize", "80"}}, PaperSize::mm80, 576, "CP866"},
      {{{"pageSize", "wide"}}, PaperSize::mm80, 576, "CP866"},
      {{{"pageSize", "1"}}, PaperSize::mm58, 384, "CP866"},
      {{{"pageSize", "2"}, {"globalCodeTable", "CP1251"}}, PaperSize::mm72, 512, "CP1251"},
      {{{"pageSize", "3"}, {"globalCodeTable", ""}}, PaperSize::mm80, 576, ""},
  };
  for (const auto& c : cases) {
    const auto g = generator(c.settings);
    EXPECT_EQ(g->paperSize(), c.paper);
    EXPECT_EQ(g->imageWidth(), c.imageWidth);
    EXPECT_EQ(g->codeTable(), c.codeTable);
  }
}

// One line, one payment, no images, in CP866 (the default table).
TEST_F(ReceiptGeneratorTest, AWholeReceiptOnEachPaperSize) {
  // Right-hand cells in the receipts below start at the paper width less 6 dots less the text's
  // width, rounded down. On 80 mm "Cash" gives 576 - 6 - 4 * 12 = 522. On 58 mm a character is 384
  // / 42 dots wide, so it gives 384 - 6 - 36.57 = 341. The 80 mm total is in double-size font B,
  // 18 dots a character, so "36,000 sum" starts at 576 - 6 - 180 = 390.
  const QByteArray tea =
      line(alignLeft + boldOn, "Tea") + line(boldOff, "   3 x 12,000 = 36,000 sum");
  // The closing reset also chooses the code table again, which leaves the printer ready for the
  // next receipt with no style carried over.
  const QByteArray ending = feed(1) + cut + drawer + init(17);
  const QByteArray thanks = "THANK YOU FOR YOUR PURCHASE!";

  // 80 mm: body in font A (48 characters, 12 dots each), title double-size in font B.
  const QByteArray mm80 =
      T + line(alignCenter + boldOn + fontB + doubleSize, "Corner Shop") + init(17) +
      line({}, QByteArray(48, '-')) +                                                 //
      column(0, fontA, "Sale ID:") + column(414, alignRight, "#a1b2c3d4e5f6") + LF +  //
      column(0, alignLeft, "Staff") + column(474, alignRight, "Anna Lee") + LF +      //
      column(0, alignLeft, kPaymentMethod) + column(522, alignRight, "Cash") + LF +   //
      column(0, alignLeft, "Date:") + column(342, alignRight, "2024-03-05 14:07:09") + LF +
      line({}, QByteArray(48, '-')) + tea + line({}, QByteArray(48, '-')) +
      column(0, boldOn + fontB + doubleSize, "TOTAL") + column(390, alignRight, "36,000 sum") + LF +
      init(17) + feed(2) + line(alignCenter + fontB + doubleSize, thanks) + ending;

  // 58 mm: body in font B (42 characters of 9.14 dots), title at normal size in font A.
  const QByteArray mm58 =
      T + line(alignCenter + boldOn + fontA, "Corner Shop") + init(17) +
      line({}, QByteArray(32, '-')) +                                                 //
      column(0, fontB, "Sale ID:") + column(259, alignRight, "#a1b2c3d4e5f6") + LF +  //
      column(0, alignLeft, "Staff") + column(304, alignRight, "Anna Lee") + LF +      //
      column(0, alignLeft, kPaymentMethod) + column(341, alignRight, "Cash") + LF +   //
      column(0, alignLeft, "Date:") + column(204, alignRight, "2024-03-05 14:07:09") + LF +
      line({}, QByteArray(42, '-')) + tea + line({}, QByteArray(42, '-')) +
      column(0, boldOn + fontA, "TOTAL") + column(258, alignRight, "36,000 sum") + LF + init(17) +
      feed(2) + line(alignCenter + fontA, thanks) + ending;

  // 72 mm: body in font A (42 characters of 12.19 dots), title double-size in font B.
  const QByteArray mm72 =
      T + line(alignCenter + boldOn + fontB + doubleSize, "Corner Shop") + init(17) +
      line({}, QByteArray(42, '-')) +                                                 //
      column(0, fontA, "Sale ID:") + column(347, alignRight, "#a1b2c3d4e5f6") + LF +  //
      column(0, alignLeft, "Staff") + column(408, alignRight, "Anna Lee") + LF +      //
      column(0, alignLeft, kPaymentMethod) + column(457, alignRight, "Cash") + LF +   //
      column(0, alignLeft, "Date:") + column(274, alignRight, "2024-03-05 14:07:09") + LF +
      line({}, QByteArray(42, '-')) + tea + line({}, QByteArray(42, '-')) +
      column(0, boldOn + fontB + doubleSize, "TOTAL") + column(323, alignRight, "36,000 sum") + LF +
      init(17) + feed(2) + line(alignCenter + fontB + doubleSize, thanks) + ending;

  // On 58 mm the first rule has 32 dashes and the later ones 42. The reset after the title leaves
  // the printer in font A, which fits 32 characters, and font B starts only with the first detail
  // row.
  EXPECT_TRUE(sameBytes(generate(), mm80)) << "80 mm, nothing set";
  EXPECT_TRUE(sameBytes(generate({{"pageSize", "1"}}), mm58)) << "58 mm";
  EXPECT_TRUE(sameBytes(generate({{"pageSize", "2"}, {"globalCodeTable", "CP866"}}), mm72))
      << "72 mm";
}

TEST_F(ReceiptGeneratorTest, PaymentsShowAsOneDetailRowOrAsRowsUnderTheTotal) {
  // Several payments: no payment-method row, one row each after the total.
  order.payments = {payment("Cash", 20000), payment("Card", 16000)};
  // The reset after the total drops its font and size, so the first payment row names font A
  // again, while the second only has to turn the alignment back to the left.
  QByteArray receipt = generate();
  EXPECT_FALSE(receipt.contains(kPaymentMethod));
  EXPECT_TRUE(receipt.contains(
      init(17) + column(0, fontA, "Cash") + column(450, alignRight, "20,000 sum") + LF +
      column(0, alignLeft, "Card") + column(450, alignRight, "16,000 sum") + LF + feed(2)))
      << escaped(receipt).toStdString();

  // None: neither.
  order.payments = {};
  receipt = generate();
  EXPECT_FALSE(receipt.contains(kPaymentMethod));
  // The total is followed directly by the reset and the feed, which proves that no payment row,
  // not even an empty one, slips in between.
  EXPECT_TRUE(receipt.contains("36,000 sum" + LF + init(17) + feed(2)));
}

TEST_F(ReceiptGeneratorTest, ARefundIsMarkedReversedAndThanksNobody) {
  order.order.isRefunded = true;
  // The banner sits between the title's reset and the first rule. Its padding spaces belong to the
  // reversed text, so they print as a dark bar on both sides of the word.
  const QByteArray refunded = generate();
  EXPECT_TRUE(refunded.contains(
      init(17) + line(alignCenter + boldOn + reverseOn + fontA, "       REFUNDED       ") +
      line({}, QByteArray(48, '-'))));
  EXPECT_FALSE(refunded.contains("THANK YOU"));

  // Only the flag changes back, so the banner and the missing thanks can depend on nothing else in
  // the order.
  order.order.isRefunded = false;
  const QByteArray sold = generate();
  EXPECT_FALSE(sold.contains("REFUNDED"));
  EXPECT_TRUE(sold.contains("THANK YOU FOR YOUR PURCHASE!"));
}

TEST_F(ReceiptGeneratorTest, ACustomPriceIsMarkedTotalledAndExplainedAtTheFoot) {
  // The list total is 3 x 12000 = 36000 and the custom one 3 x 10000 = 30000, so the discount row
  // must show -6,000 and the total 30,000.
  order.products = {product("Tea", 12000, 3, 10000)};
  // Cuts the receipt at the first bold text on the left, which is the product name because the
  // title is centred, and compares all the rest. The total's row starts with the same bytes but
  // comes later, so indexOf does not stop there.
  const QByteArray receipt = generate();
  // The discount line names its currency once.
  EXPECT_TRUE(
      sameBytes(receipt.mid(receipt.indexOf(at(0) + alignLeft + boldOn)),
                line(alignLeft + boldOn, "*Tea") + line(boldOff, "   3 x 12,000 = 36,000 sum") +
                    line({}, "   With discount = 30,000 UZS") + line({}, QByteArray(48, '-')) +
                    column(0, {}, "Subtotal") + column(450, alignRight, "36,000 sum") + LF +
                    column(0, alignLeft, "Discount") + column(450, alignRight, "-6,000 sum") + LF +
                    column(0, alignLeft + boldOn + fontB + doubleSize, "TOTAL") +
                    column(390, alignRight, "30,000 sum") + LF + init(17) + feed(1) +
                    line({}, QByteArray(48, '=')) +
                    line(alignCenter + boldOn + fontA, "* Products with discounts or promotions") +
                    line({}, QByteArray(48, '=')) + feed(2) +
                    line(boldOff + fontB + doubleSize, "THANK YOU FOR YOUR PURCHASE!") + feed(1) +
                    cut + drawer + init(17)));
}

TEST_F(ReceiptGeneratorTest, PriceTypePricesAdjustTheTotalWithoutTheFootNote) {
  struct Case {
    const char* what;
    QList<OrdersProduct> lines;
    QByteArray adjustment;  // empty: no subtotal and adjustment rows
  };
  // The first two cases differ from the list by 3 x 1000, down and up. In the last one the list
  // prices add up to 0.6 and the effective ones to 0.6000000000000001, so testing the two sums for
  // plain inequality would print an adjustment of nothing.
  const Case cases[] = {
      {"cheaper", {product("Tea", 12000, 3, 0, 11000)}, "-3,000 sum"},
      {"dearer", {product("Tea", 12000, 3, 0, 13000)}, "+3,000 sum"},
      {"list price", {product("Tea", 12000, 3, 0, 12000)}, {}},
      // The same sums added in another order differ in the last bit: no "+0" line.
      {"rounding noise",
       {product("A", 0.3, 1, 0, 0.1), product("B", 0.2, 1, 0, 0.2), product("C", 0.1, 1, 0, 0.3)},
       {}},
  };
  for (const auto& c : cases) {
    order.products = c.lines;
    const QByteArray receipt = generate();
    EXPECT_FALSE(receipt.contains("* Products with discounts")) << c.what;
    // The subtotal and adjustment rows come as a pair or not at all, so the subtotal alone tells
    // whether the receipt took the total as adjusted.
    EXPECT_EQ(receipt.contains("Subtotal"), !c.adjustment.isEmpty()) << c.what;
    if (!c.adjustment.isEmpty()) {
      const QByteArray label = c.adjustment.startsWith('-') ? "Discount" : "Markup";
      EXPECT_TRUE(receipt.contains(column(0, alignLeft, label) +
                                   column(450, alignRight, c.adjustment) + LF))
          << c.what;
      // The star marks a dearer line as well as a cheaper one, although the note explaining it at
      // the foot is printed only for custom prices.
      EXPECT_TRUE(receipt.contains(line(alignLeft + boldOn, "*Tea"))) << c.what;
    }
  }
}

TEST_F(ReceiptGeneratorTest, CyrillicNamesPrintThroughTheCodeTable) {
  // A fractional quantity prints with three decimals, 0.25 as "0.250", where a whole one prints as
  // plain "3". The price and the sum keep only the decimals they need: 1500.5 x 0.25 = 375.125.
  order.products = {product(QStringLiteral("Чай зелёный"), 1500.5, 0.25)};
  Client client;
  client.firstName = QStringLiteral("Иван");
  client.lastName = QStringLiteral("Петров");
  order.client = client;
  order.payments = {};
  // The position counts characters, not UTF-8 bytes: 11 x 12 = 132 dots, so the name starts at 576
  // - 6 - 132 = 438. In CP866 the small letters are not in one run, о being 0xae but р 0xe0, and ё
  // stands apart at 0xf1, so the expected bytes cover each of these ranges.
  const QByteArray receipt = generate();
  // "Иван Петров", 11 characters, right-aligned.
  EXPECT_TRUE(receipt.contains(
      column(0, alignLeft, "Client") +
      column(438, alignRight,
             seq({0x88, 0xa2, 0xa0, 0xad, 0x20, 0x8f, 0xa5, 0xe2, 0xe0, 0xae, 0xa2})) +
      LF));
  EXPECT_TRUE(receipt.contains(line(alignLeft + boldOn, seq({0x97, 0xa0, 0xa9, 0x20, 0xa7, 0xa5,
                                                             0xab, 0xf1, 0xad, 0xeb, 0xa9})) +
                               line(boldOff, "   0.250 x 1,500.5 = 375.125 sum")));
}

TEST_F(ReceiptGeneratorTest,
       ATableWithoutTheLettersPrintsTheirClosestEquivalentsAndAnUnknownOneStops) {
  // Cyrillic names on an ASCII printer: transliterated, the receipt prints.
  order.products = {product(QStringLiteral("Хлеб «Бородинский»"), 12000, 3)};
  // The guillemets turn into plain double quotes along with the letters, and ASCII goes out as
  // table 0 in place of the default 17.
  const QByteArray ascii = generate({{"globalCodeTable", "ASCII"}});
  EXPECT_TRUE(ascii.startsWith(table(0)));
  EXPECT_TRUE(ascii.contains(boldOn + FS_DOT + table(0) + "Khleb \"Borodinskiy\"" + LF))
      << escaped(ascii).toStdString();

  // The helper both creates the generator and awaits the receipt, so the error is caught whichever
  // step raises it. The name must come back unchanged, in the message and on its own.
  try {
    generate({{"globalCodeTable", "CP437x"}});
    FAIL() << "printed with an unknown code table";
  } catch (const escpos::UnknownCodeTableError& e) {
    EXPECT_STREQ(e.what(), "Code Page 'CP437x' isn't defined for this profile");
    EXPECT_EQ(e.codeTable(), "CP437x");
  }
}

TEST_F(ReceiptGeneratorTest, ImagesPrintScaledOnWhiteOrAreLeftOutWithOneLogLine) {
  const QString logo = QStringLiteral("https://media.example/logo.png");
  const QString bottom = QStringLiteral("https://media.example/bottom.png");
  organization->mainLogo = logo;
  // 4 x 2 pictures become 576 x 288 dots: 12 strips.
  const QByteArray black = raster(576, 12, true);
  const QByteArray white = raster(576, 12, false);
  struct Case {
    const char* what;
    std::optional<QByteArray> bytes;
    QByteArray printed;
    QString logged;
  };
  // The grey picture must come out fully black, so no dot pattern is used for this shade.
  // Qt::transparent is black with zero alpha, so it prints white only if the picture is first laid
  // on a white ground. The oversized one is just a header with no pixel data, and its log line
  // shows that the size was read from that header.
  const Case cases[] = {
      {"opaque black", png(filled(QImage::Format_RGB32, Qt::black)), black, {}},
      {"grey, one channel",
       png(filled(QImage::Format_Grayscale8, QColor(100, 100, 100))),
       black,
       {}},
      {"transparent", png(filled(QImage::Format_ARGB32, Qt::transparent)), white, {}},
      {"missing",
       std::nullopt,
       {},
       "Image not found in cache for https://media.example/logo.png. Skipping."},
      {"not an image", QByteArray("<html>gone</html>"), {}, "Error processing cached image: "},
      {"too large to decode",
       QByteArray("P5\n20000 20000\n255\n"),
       {},
       "Error processing cached image: 20000 x 20000 pixels"},
  };
  for (const auto& c : cases) {
    images->images.clear();
    if (c.bytes) images->images.insert(logo, *c.bytes);
    // The generator is made before the capture starts, so only lines logged while the receipt is
    // generated are counted.
    auto receiptGenerator = generator();
    LogCapture log;
    const QByteArray receipt = test::await(receiptGenerator->generate());
    // The picture comes before the first code table selection. When it is left out `printed` is
    // empty, so the receipt has to open with the selection itself, with no centring or feed left
    // behind.
    EXPECT_TRUE(sameBytes(receipt.left(c.printed.size() + T.size()), c.printed + T)) << c.what;
    if (c.logged.isEmpty()) {
      EXPECT_TRUE(log.lines().isEmpty()) << c.what << log.text().toStdString();
    } else {
      // Must be an ASSERT, because the next line reads the first entry and would go out of bounds
      // on an empty log.
      ASSERT_EQ(log.lines().size(), 1) << c.what << log.text().toStdString();
      EXPECT_TRUE(log.lines()[0].contains(c.logged)) << c.what << log.text().toStdString();
    }
  }

  // The bottom image follows the thanks line after one feed.
  organization->mainLogo.reset();
  // With the logo reset and the map replaced, only the bottom picture can print. Its bytes begin
  // with their own centring command although the thanks line before them is centred already.
  organization->bottomImage = bottom;
  images->images = {{bottom, png(filled(QImage::Format_RGB32, Qt::black))}};
  EXPECT_TRUE(
      generate().endsWith("PURCHASE!" + LF + feed(1) + black + feed(1) + cut + drawer + init(17)));
}

TEST_F(ReceiptGeneratorTest, NoOrganisationGivesAnEmptyTitleAndNoImages) {
  organization.reset();
  order.salesman.reset();
  // The title line is still sent, with its styles and line feed but no text, so the rows below it
  // keep their place.
  const QByteArray receipt = generate();
  EXPECT_TRUE(
      receipt.startsWith(T + line(alignCenter + boldOn + fontB + doubleSize, {}) + init(17)));
  EXPECT_FALSE(receipt.contains("Consultant"));
  EXPECT_FALSE(receipt.contains("Client"));

  // The consultant row appears only once a salesman is set. "Bob Kim" has 7 characters, so it
  // starts at 576 - 6 - 84 = 486.
  StaffUser salesman;
  salesman.firstName = QStringLiteral("Bob");
  salesman.lastName = QStringLiteral("Kim");
  order.salesman = salesman;
  EXPECT_TRUE(generate().contains(column(0, alignLeft, "Consultant") +
                                  column(486, alignRight, "Bob Kim") + LF));
}

}  // namespace
