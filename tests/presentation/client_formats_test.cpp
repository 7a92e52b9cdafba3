// How the customer screens write balances, dates, phone numbers and card texts, what the
// amount field takes, and the card codes as images that an independent reader decodes back.
// ctest-label: unit

#include "presentation/client/client_formats.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <limits>

#include "domain/clients/client_phone.h"
#include "generated/messages.h"
#include "presentation/client/balance/balance_adjustment_form.h"
#include "presentation/client/card/client_code.h"
#include "support/qt_gtest_printers.h"

using namespace kelvu;
namespace f = kelvu::client_formats;

namespace {


TEST(ClientFormats, OrderChipAndTheAvatar) {
  // The chip is the part after the last hyphen; a text without one is shown whole.
  EXPECT_EQ(f::orderChip("3f2a9b10-77aa-4c1e-9d2b-9c1e0a77d4b2"), "9c1e0a77d4b2");
  EXPECT_EQ(f::orderChip("plain"), "plain");

  // The index is the first character's code modulo 18, so "A" (65) and "a" (97) give different
  // colours, and an empty name falls back to 0.
  EXPECT_EQ(f::avatarColorIndex(""), 0);
  EXPECT_EQ(f::avatarColorIndex("Anna"), 11) << "65 % 18";
  EXPECT_EQ(f::avatarColorIndex("anna"), 7) << "97 % 18";
  // An empty name is skipped instead of leaving a gap, and the letters are put in upper case,
  // Cyrillic ones too.
  EXPECT_EQ(f::initials("", "Smith"), "S");
  EXPECT_EQ(f::initials("anna", "berg"), "AB");
  EXPECT_EQ(f::initials("Анна", ""), "А");
}

// The entries the till writes itself read in the user's language; a person's comment as written.
TEST(ClientFormats, ALedgerEntryReadsInTheUsersLanguage) {
  struct Case {
    const char* description;
    double amount;
    const char* en;
    const char* ru;
  };
  // A known beginning is translated and the "#" part after it kept. An empty description is titled
  // by its amount: 250 reads as added, while 0 already reads as withdrawn.
  const Case cases[] = {
      {"Order payment #5a6b7c8d9e0f", -20000, "Order payment #5a6b7c8d9e0f",
       "Оплата заказа #5a6b7c8d9e0f"},
      {"Order debt #5a6b7c8d9e0f", -300, "Order debt #5a6b7c8d9e0f", "Долг по заказу #5a6b7c8d9e0f"},
      {"Order refund #5a6b7c8d9e0f", 200, "Order refund #5a6b7c8d9e0f",
       "Возврат заказа #5a6b7c8d9e0f"},
      {"Debt refund #5a6b7c8d9e0f", 300, "Debt refund #5a6b7c8d9e0f", "Возврат долга #5a6b7c8d9e0f"},
      {"Balance sync from backend", 5000, "Balance sync from backend",
       "Синхронизация баланса с сервером"},
      {"", 250, "Funds added", "Баланс пополнен"},
      {"", 0, "Funds withdrawn", "Средства списаны"},
      // A comment that only starts like one of them, or names one, is the cashier's own.
      {"Order payment", -10, "Order payment", "Order payment"},
      {"за Order debt #1", -10, "за Order debt #1", "за Order debt #1"},
      {"Balance sync from backend!", 1, "Balance sync from backend!", "Balance sync from backend!"},
  };
  for (const char* language : {"en", "ru"}) {
    kelvu::S::load(QString::fromLatin1(language));
    for (const auto& c : cases)
      EXPECT_EQ(f::ledgerTitle(QString::fromUtf8(c.description), c.amount),
                QString::fromUtf8(language == std::string("en") ? c.en : c.ru))
          << language << ": " << c.description;
  }
  // The loaded language is shared by the whole process, so English is put back for the tests that
  // follow.
  kelvu::S::load(QStringLiteral("en"));
}

TEST(ClientFormats, CardTextsAndASafeFileName) {
  // A "3" goes in front of the code, which is handled as text: "0042" keeps its zeros and becomes
  // "30042".
  EXPECT_EQ(f::barcodeText("1042"), "31042");
  EXPECT_EQ(f::barcodeText("0042"), "30042");
  EXPECT_EQ(f::qrText("A B", "U"), "A B;U");
  // The trailing space of the name is kept, so the text before the semicolon is exactly what was
  // passed in.
  EXPECT_EQ(f::qrText("A ", "U"), "A ;U");
  EXPECT_EQ(f::cardFileName("Anna Berg", "barcode", 1700000000000),
            "Anna Berg_barcode_1700000000000.png");
  // Each separator, wildcard, quote, bracket, bar and tab becomes one underscore, while dots and
  // spaces stay. With its slash replaced, ".." is just the start of the file name.
  EXPECT_EQ(f::cardFileName("../a/b\\c:d*e?f\"g<h>i|j\tk", "qrcode", 1),
            ".._a_b_c_d_e_f_g_h_i_j_k_qrcode_1.png");
}

TEST(ClientPhone, TypedGroupedStoredAndRefusedPastNineDigits) {
  // Edits go from the field's old text to the new one and give what is then shown, grouped
  // 2-3-2-2. With more than nine digits the old text comes back, so "+998901234567" pasted into an
  // empty field leaves it empty.
  const struct {
    const char* before;
    const char* after;
    const char* shown;
  } edits[] = {
      {"", "9", "9"},
      {"90", "901", "90 1"},
      {"90 123 4", "90 123 45", "90 123 45"},
      {"90 123 45", "90 123 456", "90 123 45 6"},
      {"90 123 45 67", "90 123 45 678", "90 123 45 67"},  // a tenth digit is refused
      {"", "+998901234567", ""},                          // twelve digits: refused too
      {"90 1", "", ""},
  };
  for (const auto& e : edits)
    EXPECT_EQ(client_phone::edited(e.before, e.after), e.shown) << e.before << " -> " << e.after;

  EXPECT_EQ(client_phone::stored("901234567"), "90-123-45-67");
  // Hyphens are added to a full nine-digit number; a shorter one is stored as it is.
  EXPECT_EQ(client_phone::stored("90123"), "90123");
  EXPECT_EQ(client_phone::digitsOf("90-123-45-67"), "901234567");
  // Unlike the edited field, this drops the leading 998 of a twelve-digit number and keeps the
  // nine digits after it.
  EXPECT_EQ(client_phone::digitsOf("+998901234567"), "901234567");
  EXPECT_EQ(client_phone::spaced("9012345678"), "90 123 45 678") << "no limit when shown";
}

TEST(BalanceAmount, OnlyWholeAmountsAboveZeroOfAFewDigits) {
  const S s;
  const struct {
    const char* text;
    // An empty error means the text is accepted. Leading zeros do not count towards the length:
    // fifteen nines pass even behind four zeros, sixteen do not. "1e400", "inf" and "nan" are
    // forms a number parser may take, so they show that plain digits are required.
    QString error;
  } cases[] = {
      {"", s.amountIsRequired()},
      {"   ", s.amountIsRequired()},
      {"0", s.pleaseEnterValidAmount()},
      {"000", s.pleaseEnterValidAmount()},
      {"007", ""},
      {"500", ""},
      {"999999999999999", ""},
      {"0000999999999999999", ""},
      {"9999999999999999", s.pleaseEnterValidAmount()},
      {"1e400", s.pleaseEnterValidAmount()},
      {"inf", s.pleaseEnterValidAmount()},
      {"nan", s.pleaseEnterValidAmount()},
      {"-5", s.pleaseEnterValidAmount()},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BalanceAdjustmentForm::validateAmount(c.text), c.error) << c.text;
}

// What a scanner reads off the saved image, through an independent decoder.
QString decode(const QImage& transparent) {
  // The reader wants an opaque picture: the code goes on white as on a printed card.
  QImage opaque(transparent.size(), QImage::Format_RGB32);
  opaque.fill(Qt::white);
  // The painter is a temporary that ends with this statement, so it has let go of the image before
  // the image is saved.
  QPainter(&opaque).drawImage(0, 0, transparent);
  QTemporaryDir dir;
  const QString file = dir.filePath("code.png");
  // Failures come back as texts in brackets that match none of the expected codes, so the
  // comparison fails and shows the reason.
  if (!opaque.save(file)) return "(not saved)";
  QProcess reader;
  // Binary: the bytes as encoded, not recoded from a guessed character set.
  reader.start("zbarimg", {"--raw", "-q", "-Sbinary", file});
  // Also false when the program could not be started; otherwise it waits up to a minute.
  if (!reader.waitForFinished(60000)) return "(no answer)";
  // Trimming removes white space around the output, so a code text with outer spaces would not
  // compare equal here.
  return QString::fromUtf8(reader.readAllStandardOutput()).trimmed();
}

TEST(ClientCard, SavedCodesDecodeBackToTheirTextsOnATransparentGround) {
  // A missing decoder fails the test instead of skipping it, so the check cannot silently drop
  // out.
  if (QStandardPaths::findExecutable("zbarimg").isEmpty())
    GTEST_FAIL() << "zbarimg (zbar-tools) is not installed";
  QFont font;
  font.setPixelSize(14);
  // Mixes Cyrillic and Latin letters, so the QR code has to carry UTF-8 bytes through unchanged.
  const QString fullName = QString::fromUtf8("Анна Berg");
  const QString qrId = "5b3f1c2e-8d4a-4f7b-9e21-0c6d7a8b9f10";
  const struct {
    ClientCodeKind kind;
    QString text;
  } codes[] = {
      {ClientCodeKind::Barcode, f::barcodeText("1042")},
      {ClientCodeKind::Barcode, f::barcodeText("000123456789")},
      {ClientCodeKind::Qr, f::qrText(fullName, qrId)},
  };
  for (const auto& c : codes) {
    const ClientCode code = ClientCode::encode(c.kind, c.text);
    ASSERT_TRUE(code.valid) << c.text.toStdString();
    const QImage image = code.capture(3, font, "error");
    // The margin lies on both sides, so twice its width is added to each dimension before the
    // scale of 3 is applied.
    const QSizeF logical = code.size() + QSizeF(2, 2) * ClientCode::kCaptureMargin;
    EXPECT_EQ(image.size(), (logical * 3).toSize());
    // Pixel (1, 1) lies in the corner of the margin, outside the code itself.
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0) << "the margin is transparent";
    EXPECT_EQ(decode(image), c.text);
  }
  // A letter the barcode cannot carry is reported through the valid flag, which callers have to
  // check before capturing.
  EXPECT_FALSE(ClientCode::encode(ClientCodeKind::Barcode, QString::fromUtf8("3ж")).valid);
}

}  // namespace
