/*
 * Checks the validators that turn typed text into a quantity, a price or a username, or into a
 * failure that says why not. Results are compared whole, so the failure's variant, the value it
 * carries and its message all count. The later tests cover the value object built on such a
 * result, and the failures' text form, hashing and dispatch by variant. The message language is
 * state shared between tests, so the fixture resets it before each one.
 */
#include "domain/core/value_validators.h"

#include <gtest/gtest.h>

#include <QSet>
#include <limits>

#include "core/l10n/message_lookup.h"
#include "domain/core/value_object.h"
#include "generated/messages.h"
#include "support/qt_gtest_printers.h"

using namespace kelvu;

namespace {

const QString kNotANumber = QStringLiteral("Only numbers can be written here.");

using DoubleResult = Result<double, ValueFailure<double>>;
using TextResult = Result<QString, ValueFailure<QString>>;

// The same variant serves two refusals, told apart by the message: a text for input that is not an
// acceptable number, nullopt for an amount above the maximum.
DoubleResult invalidDouble(double value, std::optional<QString> message) {
  return failure(ValueFailure<double>(InvalidQuantityOrOverflow<double>{value, message}));
}
TextResult invalidText(const QString& value, std::optional<QString> message) {
  return failure(ValueFailure<QString>(InvalidQuantityOrOverflow<QString>{value, message}));
}

class Validators : public ::testing::Test {
 protected:
  // One test loads Russian. Without this reset, kNotANumber, which is English, would match or not
  // depending on the order of the tests.
  void SetUp() override { l10n::resetMessageLookupForTests(); }
};

TEST_F(Validators, TextsThatAreNotNumbersForEveryNumericValidator) {
  // Stricter than a usual double parser, which takes +2, 1e3 or inf: digits are ASCII, and a point
  // needs digits on both sides. The "5\n" case catches a pattern ending in $, which also matches
  // before a final newline.
  const char* notNumbers[] = {"",    "1,5", "1.",    ".5", "+2", "1e3", " 1",   "1 ",  "5\n",
                              "--1", "-",   "1.2.3", "٣",  "１", "abc", "0x10", "NaN", "inf"};
  for (const char* text : notNumbers) {
    const QString input = QString::fromUtf8(text);
    SCOPED_TRACE(text);
    EXPECT_FALSE(isPlainNumber(input));
    // The three validators report the same bad text differently: a quantity fails with -1.0, a
    // custom price with 0.0, and a price keeps the text as typed.
    EXPECT_EQ(validateQuantity(input, Measurement::piece, 100), invalidDouble(-1.0, kNotANumber));
    EXPECT_EQ(validateCustomPrice(input, 100), invalidDouble(0.0, kNotANumber));
    EXPECT_EQ(validatePrice(input, 100, 10), invalidText(input, kNotANumber));
  }
  for (const char* text : {"0", "-0", "12", "-3.25", "007", "0.0001"})
    EXPECT_TRUE(isPlainNumber(QString::fromUtf8(text))) << text;
}

TEST_F(Validators, NotANumberMessageFollowsTheLanguage) {
  S::load(QStringLiteral("ru"));
  EXPECT_EQ(validateCustomPrice(QStringLiteral("x"), 10),
            invalidDouble(0.0, QStringLiteral("Здесь можно вводить только числа.")));
}

TEST_F(Validators, Username) {
  // Only the empty text is refused. A single space passes, and surrounding spaces come back
  // untrimmed.
  EXPECT_EQ(validateUsername(QString()),
            TextResult(failure(ValueFailure<QString>(FieldIsEmpty<QString>{QString()}))));
  for (const char* text : {" ", "admin", "  pass word "})
    EXPECT_EQ(validateUsername(QString::fromUtf8(text)), TextResult(QString::fromUtf8(text)));
}

TEST_F(Validators, QuantityConvertsToTheBaseUnitAndChecksTheBounds) {
  // The input is in the unit shown, while the maximum and the result are in the base unit: 501 g
  // against 0.5 becomes 0.501 and is refused with that converted value.
  struct Case {
    const char* input;
    Measurement unit;
    double maximum;
    DoubleResult expected;
  };
  auto zero = [](double v) {
    return DoubleResult(failure(ValueFailure<double>(ZeroQuantity<double>{v})));
  };
  // Square units convert by 10,000, so 5000 cm² is 0.5 m². A stock of 1.0005 kg is offered as
  // 1.001; typing that is accepted but yields 1.0005, the stock itself. Against a stock of 1.001,
  // 1.002 is a full thousandth over and is refused. Negative input fails as ZeroQuantity, just as
  // zero does.
  const Case cases[] = {
      {"500", Measurement::g, 0.5, 0.5},
      {"501", Measurement::g, 0.5, invalidDouble(0.501, std::nullopt)},
      {"250", Measurement::milliliter, 1, 0.25},
      {"150", Measurement::cm, 2, 1.5},
      {"5000", Measurement::cmSquare, 1, 0.5},
      {"2.5", Measurement::kg, 3, 2.5},
      {"3", Measurement::meter, 3, 3.0},
      {"1.5", Measurement::liter, 3, 1.5},
      {"2", Measurement::mSquare, 3, 2.0},
      {"-2", Measurement::piece, 10, zero(-2.0)},
      {"0", Measurement::piece, 10, zero(0.0)},
      {"0.5", Measurement::g, 10, 0.0005},
      {"11", Measurement::piece, 10, invalidDouble(11.0, std::nullopt)},
      // The stock as the dialog offers it, in three decimals of the unit shown, is accepted
      // and never puts more than the stock in the cart.
      {"1001", Measurement::g, 1.001, 1.001},
      {"300", Measurement::milliliter, 0.3, 0.3},
      {"0.700", Measurement::kg, 0.7, 0.7},
      {"1.001", Measurement::kg, 1.0005, 1.0005},
      {"1.002", Measurement::kg, 1.001, invalidDouble(1.002, std::nullopt)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(validateQuantity(QString::fromUtf8(c.input), c.unit, c.maximum), c.expected)
        << c.input;
  // Too many digits for a double: infinite, so no maximum admits it.
  const QString huge = QStringLiteral("1") + QString(400, QLatin1Char('0'));
  EXPECT_EQ(validateQuantity(huge, Measurement::piece, 1e300),
            invalidDouble(std::numeric_limits<double>::infinity(), std::nullopt));
  // Minus infinity is below zero, so it takes the refusal for negative prices and keeps its value
  // in the failure.
  EXPECT_EQ(validateCustomPrice(QStringLiteral("-") + huge, 10),
            invalidDouble(-std::numeric_limits<double>::infinity(), kNotANumber));
  // A fraction too small for a double reads as zero.
  EXPECT_EQ(validateQuantity(QStringLiteral("0.") + QString(400, QLatin1Char('0')) + "1",
                             Measurement::piece, 10),
            DoubleResult(failure(ValueFailure<double>(ZeroQuantity<double>{0.0}))));
}

TEST_F(Validators, MoneyAmountTypedInsteadOfAQuantity) {
  auto text = [](const char* t) { return QString::fromUtf8(t); };
  // A product without a price refuses every input, numbers or not.
  for (const char* input : {"abc", "", "50"})
    EXPECT_EQ(validatePrice(text(input), 1, 0),
              TextResult(failure(ValueFailure<QString>(ProductPriceZero<QString>{text(input)}))));
  // The amount is turned into a quantity through the price: 50 at 100 each needs 0.5, more than a
  // stock of 0.4 but exactly a stock of 0.5. An accepted amount comes back as typed, so 50.00
  // keeps its decimals.
  EXPECT_EQ(validatePrice(text("50"), 0.4, 100), invalidText(text("50"), std::nullopt));
  EXPECT_EQ(validatePrice(text("50"), 0.5, 100), TextResult(text("50")));
  EXPECT_EQ(validatePrice(text("50.00"), 0.5, 100), TextResult(text("50.00")));
  // The maximum amount the dialog offers (price × stock in three decimals) is accepted,
  // a thousandth more is not.
  struct Max {
    const char* amount;
    double stock, price;
    bool accepted;
  };
  // Products such as 0.3 × 2303 have no exact binary form, so comparing raw doubles could refuse
  // the very amount offered. The second row, 0.001 above 1.001 × 2300 = 2302.3, limits how much
  // leeway the comparison may give.
  for (const Max& m : {Max{"2302.300", 1.001, 2300, true}, Max{"2302.301", 1.001, 2300, false},
                       Max{"3996", 0.333, 12000, true}, Max{"0.300", 0.1, 3, true},
                       Max{"690.900", 0.3, 2303, true}}) {
    EXPECT_EQ(validatePrice(text(m.amount), m.stock, m.price).isOk(), m.accepted) << m.amount;
  }
  for (const char* input : {"0", "-5"})
    EXPECT_EQ(validatePrice(text(input), 1, 100),
              TextResult(failure(ValueFailure<QString>(ZeroQuantity<QString>{text(input)}))));
}

TEST_F(Validators, CustomPriceLiesBetweenZeroAndTheProductPrice) {
  // Below zero the line would pay the customer: refused like any text that is not a price.
  EXPECT_EQ(validateCustomPrice(QStringLiteral("-5"), 10), invalidDouble(-5.0, kNotANumber));
  EXPECT_EQ(validateCustomPrice(QStringLiteral("-0.01"), 10), invalidDouble(-0.01, kNotANumber));
  // Both bounds are included: 0 and the full price of 10 pass. Going over the price has its own
  // failure variant, without a message.
  EXPECT_EQ(validateCustomPrice(QStringLiteral("0"), 10), DoubleResult(0.0));
  EXPECT_EQ(validateCustomPrice(QStringLiteral("10"), 10), DoubleResult(10.0));
  EXPECT_EQ(
      validateCustomPrice(QStringLiteral("10.01"), 10),
      DoubleResult(failure(ValueFailure<double>(CustomPriceOverProductPrice<double>{10.01}))));
}

// A small value object for the tests: the constructor hands the validator's result to the base,
// which then holds either the number or the failure.
class Quantity : public ValueObject<double> {
 public:
  Quantity(const QString& input, double maximum)
      : ValueObject(validateQuantity(input, Measurement::piece, maximum)) {}
};

TEST_F(Validators, ValueObjectsAndFailures) {
  const Quantity valid(QStringLiteral("2"), 5);
  EXPECT_TRUE(valid.isValid());
  EXPECT_EQ(valid.getOrCrash(), 2.0);
  EXPECT_EQ(valid.toString(), "Value(2.0)");

  const Quantity refused(QStringLiteral("x"), 5);
  EXPECT_FALSE(refused.isValid());
  // FAIL covers the case where nothing is thrown; without it a readable refused value would pass
  // unnoticed. The expected text includes the failure's own text form and is wrapped in quotation
  // marks.
  try {
    refused.getOrCrash();
    FAIL() << "a refused value was read";
  } catch (const UnexpectedValueError& e) {
    EXPECT_EQ(e.toString(),
              "\"a ValueFailure ran into an unrecoverable point. Terminating. Failure was "
              "ValueFailure<double>.invalidQuantityOrOverflow(failedValue: -1.0, message: Only "
              "numbers can be written here.)\"");
  }

  // Equality looks at the validated result, not at the typed text or the maximum, so 2 of 5 equals
  // 2.0 of 9. Two refused values differ when their failures carry different numbers, here 6 and 7.
  EXPECT_EQ(Quantity(QStringLiteral("2"), 5), Quantity(QStringLiteral("2.0"), 9));
  EXPECT_NE(Quantity(QStringLiteral("2"), 5), Quantity(QStringLiteral("3"), 5));
  EXPECT_NE(Quantity(QStringLiteral("6"), 5), Quantity(QStringLiteral("7"), 5));
  EXPECT_EQ(qHash(Quantity(QStringLiteral("6"), 5)), qHash(Quantity(QStringLiteral("6"), 5)));

  const ValueFailure<QString> empty = FieldIsEmpty<QString>{QString()};
  // QString appears as String in the type name, and an empty value prints as nothing after the
  // colon.
  EXPECT_EQ(empty.toString(), "ValueFailure<String>.fieldIsEmpty(failedValue: )");
  EXPECT_EQ(ValueFailure<double>(ZeroQuantity<double>{0.0}).toString(),
            "ValueFailure<double>.zeroQuantity(failedValue: 0.0)");
  EXPECT_EQ(ValueFailure<QString>(InvalidQuantityOrOverflow<QString>{"5", std::nullopt}).toString(),
            "ValueFailure<String>.invalidQuantityOrOverflow(failedValue: 5, message: null)");
  EXPECT_NE(ValueFailure<double>(ZeroQuantity<double>{1.0}),
            ValueFailure<double>(ProductPriceZero<double>{1.0}));
  // Both failures carry 1.0, so two distinct hashes mean that the variant takes part in the hash
  // as well as the value.
  const QSet<size_t> hashes{qHash(ValueFailure<double>(ZeroQuantity<double>{1.0})),
                            qHash(ValueFailure<double>(ProductPriceZero<double>{1.0}))};
  EXPECT_EQ(hashes.size(), 2);
}

TEST_F(Validators, MaybeMapCallsTheGivenHandlerOrElse) {
  const auto describe = [](const ValueFailure<double>& f) {
    // Handlers are named by designated initializers, which C++ requires in the order of
    // declaration. The one for fieldIsEmpty is left out, so that variant falls through to the
    // first argument.
    return f.maybeMap<QString>(
        [] { return QStringLiteral("else"); },
        {.invalidQuantityOrOverflow = [](const auto& x) { return x.message.value_or("overflow"); },
         .zeroQuantity = [](const auto&) { return QStringLiteral("zero"); }});
  };
  // A bare variant converts to ValueFailure when passed to the lambda.
  EXPECT_EQ(describe(ZeroQuantity<double>{0}), "zero");
  EXPECT_EQ(describe(InvalidQuantityOrOverflow<double>{9, std::nullopt}), "overflow");
  EXPECT_EQ(describe(FieldIsEmpty<double>{0}), "else");  // no handler given
  // These two variants always reach orElse.
  EXPECT_EQ(describe(ProductPriceZero<double>{0}), "else");
  EXPECT_EQ(describe(CustomPriceOverProductPrice<double>{11}), "else");
}

}  // namespace
