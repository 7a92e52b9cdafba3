// Every offered code table prints every receipt: the test receipts in each interface language
// and an order whose names carry every kind of character a table may lack, on 58 and 80 mm
// paper. What the printer gets is read back the way the printer reads it: as ESC/POS commands,
// and the text between them through the same code table.
#include <gtest/gtest.h>

#include "core/escpos/capability_profile.h"
#include "generated/messages.h"
#include "infrastructure/orders/receipt_generator/receipt_generator.h"
#include "presentation/settings/general_settings/printer_settings_components/test_data_generator.h"
#include "support/async.h"
#include "support/escpos_bytes.h"
#include "support/in_memory_secure_store.h"
#include "support/qt_gtest_printers.h"

using namespace kelvu;
using namespace kelvu::test::escpos;

namespace {

// Answers every lookup with no picture, so these receipts hold text and commands only and the text
// checks need not step over raster data.
class NoImages : public ReceiptImages {
 public:
  QCoro::Task<std::optional<QByteArray>> get(QString) override { co_return std::nullopt; }
};

// A receipt taken apart command by command. Any byte sequence that is no command this
// application sends, or a control byte inside a text, is a fault.
struct ParsedReceipt {
  QList<QByteArray> texts;  // the bytes between a command and the next command or line feed
  QList<int> tablesChosen;  // every ESC t n
  QList<qsizetype> inits;   // where each ESC @ starts
  int utf8Switches = 0;     // FS ( C function 48 with m = 2
  // Empty means the whole stream was understood. The first fault ends the walk, so everything
  // collected after that point is missing and the other fields are then only partial.
  QString fault;
};

// Walks the bytes once with `i` on the start of the next command or text byte. Each branch must
// skip exactly the command and its parameters: one byte too few and a parameter would be read as
// text, one too many and the start of a text would be lost.
ParsedReceipt parse(const QByteArray& b) {
  ParsedReceipt r;
  QByteArray text;
  // Commands follow one another with no text between them, so an empty run is not recorded; a line
  // printed with an empty name therefore adds nothing to `texts`.
  const auto endText = [&] {
    if (!text.isEmpty()) r.texts.append(text);
    text.clear();
  };
  // The cast to uchar keeps bytes from 0x80 up positive, as in 0x88 giving 136, where a signed
  // char would give a negative number. Past the end the result is -1, which matches no command, so
  // the look-ahead below needs no bounds checks.
  const auto at = [&](qsizetype i) { return i < b.size() ? int(uchar(b[i])) : -1; };
  qsizetype i = 0;
  while (i < b.size() && r.fault.isEmpty()) {
    const int c = at(i);
    if (c == 0x1b || c == 0x1d || c == 0x1c) {
      endText();
      const int command = at(i + 1);
      if (c == 0x1b && command == '@') {
        r.inits.append(i);
        i += 2;
      } else if (c == 0x1b && command == 't') {
        // If the stream ends before the table number, -1 is recorded here and `i` moves past the
        // end, which the check after the loop reports.
        r.tablesChosen.append(at(i + 2));
        i += 3;
      } else if (c == 0x1b && command == '$') {
        i += 4;
      } else if (c == 0x1b && QByteArray("aEM3d").contains(char(command))) {
        // These five commands share one shape, ESC, a letter and a single parameter byte. A new
        // one-parameter command only needs its letter added to the list.
        i += 3;
      } else if (c == 0x1b && command == '2') {
        i += 2;
      } else if (c == 0x1b && command == 'p') {
        i += 5;
      } else if (c == 0x1b && command == '*') {
        // A 24-dot strip has five bytes of header, with the column count low byte first, then
        // three bytes a column. For 576 columns the count is 64 + 256 * 2, so the step is 5 + 1728
        // = 1733 bytes.
        i += 5 + 3 * (at(i + 3) + 256 * at(i + 4));
      } else if (c == 0x1d && QByteArray("B!V").contains(char(command))) {
        i += 3;
      } else if (c == 0x1c && command == '.') {
        i += 2;
      } else if (c == 0x1c && command == '(' && at(i + 2) == 'C') {
        // The length counts only what follows its own two bytes, so the whole command takes 5 +
        // length bytes. The UTF-8 switch has length 2, function and mode, and is 7 bytes long.
        const int length = at(i + 3) + 256 * at(i + 4);
        if (length == 2 && at(i + 5) == 48 && at(i + 6) == 2) ++r.utf8Switches;
        i += 5 + length;
      } else {
        r.fault = QStringLiteral("unknown command %1 %2 at %3").arg(c).arg(command).arg(i);
      }
    } else if (c == '\n') {
      endText();
      ++i;
    } else if (c < 0x20 || c == 0x7f) {
      // Bytes from 0x80 up are let through as text because the code tables keep their own letters
      // there; whether they are the right letters shows only after decoding.
      r.fault = QStringLiteral("control byte %1 inside a text at %2").arg(c).arg(i);
    } else {
      text.append(char(c));
      ++i;
    }
  }
  endText();
  // A stream that ends properly leaves `i` equal to the size. Only a command whose parameters
  // reach beyond the last byte can carry it further.
  if (i > b.size()) r.fault = QStringLiteral("the last command is cut short");
  return r;
}

// What the order's names print as, table by table.
struct Printed {
  const char* table;
  const char* organisation;
  const char* cashier;
  const char* customer;
  const char* payment;
  const char* products[4];
};

// The sample order: « » and „ “ ” ‘ ’ ʻ ʼ, dashes, "…", "№", non-breaking spaces, the Uzbek
// letters Қ Ғ Ҳ, Latin letters with accents, Russian letters, and a character no table but
// UTF-8 has.
constexpr const char* kOrganisation = "ООО «Ref Savdo» (1)";
// First name and last name. Each holds a different apostrophe-like letter, U+02BB and U+02BC, and
// the receipt joins the two names with a space into one text.
constexpr const char* kCashier[] = {"Oʻlmas", "Toʼrayev"};
constexpr const char* kCustomer[] = {"Ҳилола", "Ғаниева"};
constexpr const char* kPayment = "Наличные";
// The order must match `products` in each row of kPrinted. The third name has both a narrow and an
// ordinary non-breaking space, which tables treat differently, and the fourth holds the one
// character that may turn into "?".
constexpr const char* kProducts[] = {"Қовун — 1 кг", "Crème brûlée №2…",
                                     "Choy ‘Ahmad’ 1\u202F000\u00A0g", "Tort 🎂"};

// A character the table has stays as it is, and one it lacks becomes the nearest the table can
// show. Tables with Russian letters turn Ҳ into Х, while the others romanise the whole name, so
// "Ҳилола" reads "Хилола" or "Hilola". The choice is made letter by letter: CP852 has é but
// neither è nor û, hence "Creme brulée". CP1252 keeps the long dash, the ellipsis and the curly
// quotes, where ISO-8859-1 falls back to "-", "..." and "'".
const Printed kPrinted[] = {
    {"CP866",
     "ООО \"Ref Savdo\" (1)",
     "O'lmas To'rayev",
     "Хилола Ганиева",
     "Наличные",
     {"Ковун - 1 кг", "Creme brulee №2...", "Choy 'Ahmad' 1 000\u00A0g", "Tort ?"}},
    {"CP1251",
     "ООО «Ref Savdo» (1)",
     "O'lmas To'rayev",
     "Хилола Ганиева",
     "Наличные",
     {"Ковун — 1 кг", "Creme brulee №2…", "Choy ‘Ahmad’ 1 000\u00A0g", "Tort ?"}},
    {"UTF-8",
     "ООО «Ref Savdo» (1)",
     "Oʻlmas Toʼrayev",
     "Ҳилола Ғаниева",
     "Наличные",
     {"Қовун — 1 кг", "Crème brûlée №2…", "Choy ‘Ahmad’ 1\u202F000\u00A0g", "Tort 🎂"}},
    {"ASCII",
     "OOO \"Ref Savdo\" (1)",
     "O'lmas To'rayev",
     "Hilola G'aniyeva",
     "Nalichnyye",
     {"Qovun - 1 kg", "Creme brulee N2...", "Choy 'Ahmad' 1 000 g", "Tort ?"}},
    {"CP850",
     "OOO «Ref Savdo» (1)",
     "O'lmas To'rayev",
     "Hilola G'aniyeva",
     "Nalichnyye",
     {"Qovun - 1 kg", "Crème brûlée N2...", "Choy 'Ahmad' 1 000\u00A0g", "Tort ?"}},
    {"CP852",
     "OOO «Ref Savdo» (1)",
     "O'lmas To'rayev",
     "Hilola G'aniyeva",
     "Nalichnyye",
     {"Qovun - 1 kg", "Creme brulée N2...", "Choy 'Ahmad' 1 000\u00A0g", "Tort ?"}},
    {"CP858",
     "OOO «Ref Savdo» (1)",
     "O'lmas To'rayev",
     "Hilola G'aniyeva",
     "Nalichnyye",
     {"Qovun - 1 kg", "Crème brûlée N2...", "Choy 'Ahmad' 1 000\u00A0g", "Tort ?"}},
    {"CP1252",
     "OOO «Ref Savdo» (1)",
     "O'lmas To'rayev",
     "Hilola G'aniyeva",
     "Nalichnyye",
     {"Qovun — 1 kg", "Crème brûlée N2…", "Choy ‘Ahmad’ 1 000\u00A0g", "Tort ?"}},
    {"ISO-8859-1",
     "OOO «Ref Savdo» (1)",
     "O'lmas To'rayev",
     "Hilola G'aniyeva",
     "Nalichnyye",
     {"Qovun - 1 kg", "Crème brûlée N2...", "Choy 'Ahmad' 1 000\u00A0g", "Tort ?"}},
    {"ISO-8859-2",
     "OOO \"Ref Savdo\" (1)",
     "O'lmas To'rayev",
     "Hilola G'aniyeva",
     "Nalichnyye",
     {"Qovun - 1 kg", "Creme brulée N2...", "Choy 'Ahmad' 1 000\u00A0g", "Tort ?"}},
};

// Builds a consistent sale, four lines of 12000 each and one payment of 48000. With a single
// payment its name prints in the detail rows, which is where the test finds it.
OrderWithDetails everyCharacterClass() {
  OrderWithDetails order;
  order.order.id = QStringLiteral("0b6b1a52-3a8c-4c4e-9a43-77d0c1b2e3f4");
  order.order.date = QDateTime(QDate(2025, 3, 21), QTime(10, 15));
  StaffUser cashier;
  cashier.firstName = QString::fromUtf8(kCashier[0]);
  cashier.lastName = QString::fromUtf8(kCashier[1]);
  order.cashier = cashier;
  Client client;
  client.firstName = QString::fromUtf8(kCustomer[0]);
  client.lastName = QString::fromUtf8(kCustomer[1]);
  order.client = client;
  for (const char* name : kProducts) {
    OrdersProduct line;
    line.productName = QString::fromUtf8(name);
    line.productPrice = 12000;
    line.quantity = 1;
    order.products.append(line);
  }
  OrderPaymentMethod payment;
  payment.paymentMethod = QString::fromUtf8(kPayment);
  payment.amount = 48000;
  order.payments = {payment};
  return order;
}

// Only the name is set, with no logo or bottom picture, so the receipt opens with the code table
// selection that expectStructure looks for.
LOrganization organisation() {
  LOrganization shop;
  shop.name = QString::fromUtf8(kOrganisation);
  return shop;
}

struct Receipt {
  QByteArray bytes;
  ParsedReceipt parsed;
  QStringList texts;  // each text read back through the table
};

// The labels come from the interface language loaded at the time, so call S::load before this.
// Page size "1" is 58 mm paper and "3" is 80 mm.
Receipt print(const OrderWithDetails& order, const QString& table, const char* pageSize) {
  auto settings = test::makeTestSettings({{"pageSize", pageSize}, {"globalCodeTable", table}});
  Receipt r;
  // The generator is a temporary that lives to the end of this statement, so it is still there
  // while await runs its coroutine.
  r.bytes = test::await(ReceiptGenerator::create(order, organisation(), *settings.helper,
                                                 std::make_shared<NoImages>())
                            ->generate());
  r.parsed = parse(r.bytes);
  for (const auto& text : r.parsed.texts) r.texts << decoded(table, text);
  return r;
}

// Chosen at the start, after every ESC @ and before every text, always the same table; cut,
// drawer and a last ESC @ at the end.
void expectStructure(const Receipt& r, const QString& table, const std::string& what) {
  // What the printer must receive to use the table: ESC t with the table's number, then the extra
  // encoding command, which is empty for tables that need none.
  const auto& page = escpos::CapabilityProfile::load().codePage(table);
  const QByteArray selection = seq({0x1b, 0x74, page.id}) + page.encodingCommand;
  EXPECT_EQ(r.parsed.fault.toStdString(), "") << what;
  EXPECT_TRUE(r.bytes.startsWith(selection)) << what;
  EXPECT_TRUE(r.bytes.endsWith(cut + drawer + seq({0x1b, 0x40}) + selection)) << what;
  EXPECT_EQ(r.parsed.inits.size(), 3) << what;  // after the title, the totals and at the end
  // ESC @ puts the printer back to its defaults and with them the code table, so the selection has
  // to come directly after those two bytes, before anything prints.
  for (const qsizetype init : r.parsed.inits)
    EXPECT_EQ(r.bytes.mid(init + 2, selection.size()), selection) << what << " at " << init;
  // Each text brings its own selection, and the start and the three resets add more, so the count
  // must be strictly above the number of texts.
  EXPECT_GT(r.parsed.tablesChosen.size(), r.parsed.texts.size()) << what;
  for (const int chosen : r.parsed.tablesChosen) EXPECT_EQ(chosen, page.id) << what;
  // The encoding command goes out once at the start and once after each of the three resets, 1 + 3
  // = 4, and unlike ESC t is not repeated for each text.
  EXPECT_EQ(r.parsed.utf8Switches, page.encodingCommand.isEmpty() ? 0 : 4) << what;
}

class ReceiptCodeTables : public ::testing::Test {
 protected:
  // The loaded language is shared by the whole process, so a test that ends on "uz" would
  // otherwise change the labels seen by the next one.
  void TearDown() override { S::load(QStringLiteral("en")); }
};

TEST_F(ReceiptCodeTables, EveryOfferedTablePrintsEveryCharacterClassAsItsClosestEquivalent) {
  // Equal counts, together with the check that each row is an offered table, make the rows cover
  // the whole list, since no name appears twice. A newly offered table fails here until it gets a
  // row of its own.
  ASSERT_EQ(std::size(kPrinted),
            size_t(escpos::CapabilityProfile::load().offeredCodeTables().size()));
  const OrderWithDetails order = everyCharacterClass();
  for (const auto& expected : kPrinted) {
    const QString table = QString::fromLatin1(expected.table);
    ASSERT_TRUE(escpos::CapabilityProfile::load().offeredCodeTables().contains(table))
        << expected.table;
    for (const char* language : {"en", "ru", "uz"}) {
      S::load(QString::fromLatin1(language));
      for (const char* pageSize : {"1", "3"}) {
        const std::string what =
            std::string(expected.table) + ", " + language + ", pageSize " + pageSize;
        const Receipt r = print(order, table, pageSize);
        expectStructure(r, table, what);
        // Compares whole texts, not parts of them, so a name that is split, wrapped or printed
        // with a mark in front does not count as shown.
        const auto shows = [&](const char* text) {
          return r.texts.contains(QString::fromUtf8(text));
        };
        EXPECT_TRUE(shows(expected.organisation)) << what << "\n"
                                                  << r.texts.join('|').toStdString();
        EXPECT_TRUE(shows(expected.cashier)) << what << "\n" << r.texts.join('|').toStdString();
        EXPECT_TRUE(shows(expected.customer)) << what << "\n" << r.texts.join('|').toStdString();
        EXPECT_TRUE(shows(expected.payment)) << what << "\n" << r.texts.join('|').toStdString();
        for (const char* product : expected.products)
          EXPECT_TRUE(shows(product)) << what << ": " << product << "\n"
                                      << r.texts.join('|').toStdString();
        // The interface's own texts never need a "?": only the cake does.
        const bool utf8 = table == QStringLiteral("UTF-8");
        EXPECT_EQ(r.texts.join(QString()).count(QLatin1Char('?')), utf8 ? 0 : 1)
            << what << "\n"
            << r.texts.join('|').toStdString();
      }
    }
  }
}

TEST_F(ReceiptCodeTables, TheTestReceiptsPrintInEveryLanguageOnEveryTable) {
  const OrderWithDetails samples[] = {TestDataGenerator::generateEnglishTestOrder(),
                                      TestDataGenerator::generateRussianTestOrder()};
  for (const auto& table : escpos::CapabilityProfile::load().offeredCodeTables()) {
    // These three tables hold the Russian letters, so the sample dish prints as written; on the
    // others its romanised form is expected. The star in front marks a line whose price differs
    // from the list price.
    const bool cyrillic = table == QStringLiteral("CP866") || table == QStringLiteral("CP1251") ||
                          table == QStringLiteral("UTF-8");
    for (const char* language : {"en", "ru", "uz"}) {
      S::load(QString::fromLatin1(language));
      for (const char* pageSize : {"1", "3"}) {
        const std::string what = table.toStdString() + ", " + language + ", pageSize " + pageSize;
        const Receipt english = print(samples[0], table, pageSize);
        expectStructure(english, table, what + ", English sample");
        EXPECT_TRUE(english.texts.contains(QStringLiteral("*Coffee Americano"))) << what;
        const Receipt russian = print(samples[1], table, pageSize);
        expectStructure(russian, table, what + ", Russian sample");
        EXPECT_TRUE(russian.texts.contains(cyrillic ? QStringLiteral("*Борщ украинский")
                                                    : QStringLiteral("*Borshch ukrainskiy")))
            << what << "\n"
            << russian.texts.join('|').toStdString();
        // A "?" stands for a character with no equivalent, so none may appear in either sample, in
        // its data or in the labels around it.
        for (const Receipt* r : {&english, &russian})
          EXPECT_FALSE(r->texts.join(QString()).contains(QLatin1Char('?')))
              << what << "\n"
              << r->texts.join('|').toStdString();
      }
    }
  }
}

// The English label of the single payment is English, so an English receipt prints on tables
// without Cyrillic letters exactly as it reads on screen.
TEST_F(ReceiptCodeTables, TheEnglishPaymentMethodLabelIsEnglish) {
  const struct {
    const char* language;
    const char* label;
  } labels[] = {{"en", "Payment method:"}, {"ru", "Способ оплаты:"}, {"uz", "To'lov usuli:"}};
  for (const auto& l : labels) {
    S::load(QString::fromLatin1(l.language));
    EXPECT_EQ(S::current().payment_method(), QString::fromUtf8(l.label)) << l.language;
  }
  // The loop above ends with Uzbek loaded. ASCII is used because a Cyrillic label would be
  // romanised there and so would not match the English words.
  S::load(QStringLiteral("en"));
  const Receipt r =
      print(TestDataGenerator::generateEnglishTestOrder(), QStringLiteral("ASCII"), "3");
  EXPECT_TRUE(r.texts.contains(QStringLiteral("Payment method:")))
      << r.texts.join('|').toStdString();
}

}  // namespace
