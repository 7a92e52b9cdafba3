// The quantity and custom price dialogs' state holders: units, amounts, prices and what a
// submission writes into the cart line of a real encrypted database.
// ctest-label: integration
#include <gtest/gtest.h>

#include "application/cart_quantity_form/cart_quantity_form_bloc.h"
#include "application/custom_price_form/custom_price_form_bloc.h"
#include "support/async.h"
#include "support/flaky_buyers_repository.h"
#include "support/sales_data.h"

using namespace kelvu;
using test::waitUntil;
using M = Measurement;

namespace {

const QString kNotANumber = QStringLiteral("Only numbers can be written here.");

// Asks for the number only when there is one, so valid and failed cases can share a single
// comparison, with nullopt standing for any failure.
std::optional<double> valueOf(const Quantity& q) {
  return q.isValid() ? std::optional<double>(q.getOrCrash()) : std::nullopt;
}
bool isZero(const Quantity& q) {
  return !q.isValid() && q.value().error().as<ZeroQuantity<double>>();
}
// Too much and not a number are the same failure type. Only the message tells them apart: it is
// absent when the stock is exceeded and holds the text above when the input cannot be read.
bool isOverflow(const Quantity& q) {
  if (q.isValid()) return false;
  auto* f = q.value().error().as<InvalidQuantityOrOverflow<double>>();
  return f && !f->message;
}
bool isNotANumber(const Quantity& q) {
  if (q.isValid()) return false;
  auto* f = q.value().error().as<InvalidQuantityOrOverflow<double>>();
  return f && f->message == kNotANumber;
}

TEST(Measurements, UnitsGroupsAndDivisors) {
  // Code 0 has no type and gives nullopt, so a caller has to handle a missing type instead of
  // getting a default one.
  EXPECT_EQ(measurementTypeOfCode(0), std::nullopt);
  EXPECT_EQ(measurementTypeOfCode(1), MeasurementType::weight);
  EXPECT_EQ(measurementTypeOfCode(2), MeasurementType::length);
  EXPECT_EQ(measurementTypeOfCode(3), MeasurementType::area);
  EXPECT_EQ(measurementTypeOfCode(4), MeasurementType::liquid);
  EXPECT_EQ(measurementTypeOfCode(9), MeasurementType::piece);
  EXPECT_EQ(subUnitOf(MeasurementType::area), M::cmSquare);
  EXPECT_EQ(baseUnitOf(MeasurementType::liquid), M::liter);
  EXPECT_EQ(stockUnitSymbol(MeasurementType::area), "m²");
  EXPECT_EQ(unitName(M::liter), "Liter");
  EXPECT_EQ(unitName(M::piece), "");
  EXPECT_EQ(toString(M::cmSquare), "Measurement.cmSquare");
  EXPECT_EQ(toString(MeasurementType::weight), "MeasurementType.weight");
}

TEST(QuantityValue, TypedInAUnitAndCheckedAgainstTheStock) {
  struct Case {
    const char* input;
    M unit;
    // In the base unit, whatever unit the input is typed in: 1500 g is checked as 1.5 kg against a
    // stock of 2.
    double stock;
    // Also in the base unit, and empty when the input must fail.
    std::optional<double> valid;
    const char* failure;  // zero, over, nan
  };
  // The input is converted first and compared with the stock second: 2500 g becomes 2.5 and is
  // over 2, and 15000 cm² is divided by 10000 to give 1.5. A negative number counts as zero, not
  // as unreadable. A decimal needs a point with digits on both sides, so "1,5", "1." and ".5" are
  // all refused.
  const std::vector<Case> cases{
      {"1.5", M::kg, 2, 1.5, ""},         {"1500", M::g, 2, 1.5, ""},
      {"2500", M::g, 2, {}, "over"},      {"150", M::cm, 2, 1.5, ""},
      {"15000", M::cmSquare, 2, 1.5, ""}, {"750", M::milliliter, 1, 0.75, ""},
      {"333", M::g, 1, 0.333, ""},        {"0", M::piece, 5, {}, "zero"},
      {"0.0", M::kg, 5, {}, "zero"},      {"-3", M::piece, 5, {}, "zero"},
      {"1,5", M::kg, 5, {}, "nan"},       {"1.", M::kg, 5, {}, "nan"},
      {".5", M::kg, 5, {}, "nan"},        {"", M::piece, 5, {}, "nan"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const Quantity q(QString::fromUtf8(c.input), c.unit, c.stock);
    EXPECT_EQ(valueOf(q), c.valid);
    const QString failure = QString::fromUtf8(c.failure);
    // All three kinds are checked for each case, so a failure that is reported as the wrong kind,
    // or as two kinds at once, shows up.
    EXPECT_EQ(isZero(q), failure == "zero");
    EXPECT_EQ(isOverflow(q), failure == "over");
    EXPECT_EQ(isNotANumber(q), failure == "nan");
  }
}

class FormsTest : public ::testing::Test {
 protected:
  test::SalesData data;
  std::shared_ptr<test::FlakyBuyersRepository> repo =
      std::make_shared<test::FlakyBuyersRepository>(data.db);
  // Adds a row through the database above, so it has to be declared after it.
  qint64 cart = data.addCart();
  CartItem line;

  // Leaves one line of quantity 1 with a custom price of 15000, for a product that costs 20000
  // with 2 in stock. The line is read back from the database before it is changed, so the tests
  // submit the stored row and not one made up by hand.
  void SetUp() override {
    data.addProduct(1, 20000, 2);
    data.addCartItem(cart, 1, 1);
    line = test::await(repo->getBuyerCartItem(cart, 1)).value();
    line.customPrice = 15000;
    test::await(repo->updateCartItem(line));
  }
  // Reads the row afresh each time, so a check sees what was written and not what a form holds.
  CartItem stored() { return test::await(repo->getBuyerCartItem(cart, 1)).value(); }
};

TEST_F(FormsTest, AQuantityOrAnAmountIsCheckedAsTyped) {
  auto bloc = std::make_shared<CartQuantityFormBloc>(repo);
  // Nothing has been typed yet, and an untouched form already counts as invalid.
  EXPECT_FALSE(bloc->quantityValid());
  bloc->quantityChanged("abc", 2, int(M::kg));
  ASSERT_TRUE(waitUntil([&] { return bloc->listenQuantityChanges(); }));
  EXPECT_EQ(bloc->quantityError(), kNotANumber);

  // 30000 at 20000 a kilo buys 1.5 kg; the dialog sends the weight with the amount.
  bloc->pricedChanged("30000", "1.5", 2, int(M::kg), 20000);
  ASSERT_TRUE(waitUntil([&] { return bloc->listenPriceChanges(); }));
  // The last edit decides which field is listened to: typing an amount turns the quantity's flag
  // off again.
  EXPECT_FALSE(bloc->listenQuantityChanges());
  EXPECT_TRUE(bloc->priceValid());
  EXPECT_EQ(bloc->quantity(), 1.5);
  // 50000 at 20000 a kilo is 2.5 kg, more than the 2 in stock, and both the amount and the
  // quantity report it.
  bloc->pricedChanged("50000", "2.5", 2, int(M::kg), 20000);
  ASSERT_TRUE(waitUntil([&] { return bloc->priceOverStock(); }));
  EXPECT_TRUE(bloc->quantityOverStock());
  bloc->pricedChanged("100", "0", 2, int(M::kg), 0);
  // With a product price of 0 the amount fails with a kind of its own, whatever was typed.
  ASSERT_TRUE(waitUntil([&] {
    return !bloc->state().price.isValid() &&
           bloc->state().price.value().error().as<ProductPriceZero<QString>>();
  }));
}

TEST_F(FormsTest, ASubmittedQuantityIsWrittenWithTheLinesCustomPrice) {
  auto bloc = std::make_shared<CartQuantityFormBloc>(repo);
  bloc->add(cart_quantity_form_event::QuantityChanged{"1250", 2, M::g});
  ASSERT_TRUE(waitUntil([&] { return bloc->quantityValid(); }));
  bloc->add(cart_quantity_form_event::Submitted{line});
  ASSERT_TRUE(waitUntil([&] { return bloc->succeeded(); }));
  EXPECT_FALSE(bloc->isUpdating());
  // 1250 g is stored as 1.25, in the base unit.
  EXPECT_EQ(stored().quantity, 1.25);
  // The form knows only the quantity; the custom price comes from the line handed over with the
  // submission, so that line must carry it.
  EXPECT_EQ(stored().customPrice, 15000);

  // A second submission starts afresh and writes again.
  test::await(repo->updateCartItem(line));
  // Notes at each state change whether the result is absent. The first entry must be true: the old
  // result has to go before the new one comes, or a listener would take the first success for the
  // second.
  QList<bool> absent;
  QObject::connect(bloc.get(), &BlocBase::stateChanged,
                   [&] { absent << !bloc->state().failureOrSuccess.has_value(); });
  bloc->add(cart_quantity_form_event::Submitted{line});
  // The success alone may still be the first submission's, so at least two changes are awaited as
  // well: the reset and the new result.
  ASSERT_TRUE(waitUntil([&] { return absent.size() >= 2 && bloc->succeeded(); }));
  EXPECT_TRUE(absent.first());
  // The line was put back to a quantity of 1 in between, so 1.25 can only come from the second
  // write.
  EXPECT_EQ(stored().quantity, 1.25);
}

TEST_F(FormsTest, AQuantityThatCannotBeWrittenIsAFailureNotASuccess) {
  auto bloc = std::make_shared<CartQuantityFormBloc>(repo);
  // 5 kg against a stock of 2 is no valid quantity, so the submission ends in a failure without a
  // write.
  bloc->add(cart_quantity_form_event::QuantityChanged{"5", 2, M::kg});
  bloc->add(cart_quantity_form_event::Submitted{line});
  ASSERT_TRUE(waitUntil([&] { return !bloc->failureMessage().isEmpty(); }));
  EXPECT_FALSE(bloc->succeeded());
  EXPECT_EQ(stored().quantity, 1) << "nothing was written";

  repo->failWrites = true;
  bloc->add(cart_quantity_form_event::QuantityChanged{"1", 2, M::kg});
  bloc->add(cart_quantity_form_event::Submitted{line});
  // Compares the exact text, because the message left by the first failure is not empty either.
  ASSERT_TRUE(waitUntil([&] { return bloc->failureMessage() == "disk I/O error"; }));
  EXPECT_FALSE(bloc->isUpdating());
}

TEST_F(FormsTest, ACustomPriceLiesBetweenZeroAndTheProductPrice) {
  struct Case {
    const char* input;
    bool valid;
    const char* message;
  };
  // Both ends of the range are allowed: 0, and the product price of 12000 itself. A negative price
  // is reported as something that is not a number, not as a price that is too low.
  const std::vector<Case> cases{
      {"11500", true, ""},
      {"12000", true, ""},
      {"0", true, ""},
      {"12000.5", false, "The custom price cannot be higher than the product price"},
      {"", false, "Only numbers can be written here."},
      {"-100", false, "Only numbers can be written here."},
  };
  auto bloc = std::make_shared<CustomPriceFormBloc>(repo);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    bloc->priceChanged(QString::fromUtf8(c.input), 12000);
    // Waits for the value built from this very input. Waiting for validity would not do, since two
    // valid inputs in a row look the same.
    ASSERT_TRUE(waitUntil([&] {
      return bloc->state().customPrice == CustomPrice(QString::fromUtf8(c.input), 12000);
    }));
    EXPECT_EQ(bloc->valid(), c.valid);
    EXPECT_EQ(bloc->errorMessage(), QString::fromUtf8(c.message));
  }
}

TEST_F(FormsTest, SavingACustomPriceWritesItAndAFailedSaveIsReported) {
  // The holders' callbacks keep a reference to this list, so it is declared before them and
  // outlives them.
  QStringList notices;
  auto bloc = std::make_shared<CustomPriceFormBloc>(
      repo, [&](const QString& message) { notices << message; });
  // An invalid price shows its errors and writes nothing.
  bloc->add(custom_price_form_event::PriceChanged{"-5", 20000});
  bloc->add(custom_price_form_event::SubmittedCustomPrice{line});
  ASSERT_TRUE(waitUntil([&] { return bloc->showErrorMessages(); }));
  // The errors may show before a stray write would have run, so the test waits until idle before
  // it reads the row.
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(stored().customPrice, 15000) << "the stored price stays";
  EXPECT_FALSE(bloc->saved()) << "the dialog stays open";

  // 0 removes a custom price; the quantity written is the line's own.
  CartItem withPrice = line;
  test::await(repo->updateCartItem(withPrice));
  bloc->add(custom_price_form_event::PriceChanged{"0", 20000});
  // A new valid price also hides the errors that the refused submission brought up.
  ASSERT_TRUE(waitUntil([&] { return bloc->valid() && !bloc->showErrorMessages(); }));
  bloc->add(custom_price_form_event::SubmittedCustomPrice{withPrice});
  ASSERT_TRUE(waitUntil([&] { return bloc->saved(); })) << "stored: the dialog may close";
  EXPECT_EQ(stored().customPrice, 0);
  EXPECT_EQ(stored().quantity, 1);

  // A failed write leaves the dialog open to try again, and is told.
  auto open = std::make_shared<CustomPriceFormBloc>(
      repo, [&](const QString& message) { notices << message; });
  // Stays on to the end of the test, so the save of the closed dialog below fails too.
  repo->failWrites = true;
  open->add(custom_price_form_event::PriceChanged{"18000", 20000});
  open->add(custom_price_form_event::SubmittedCustomPrice{line});
  ASSERT_TRUE(waitUntil([&] { return notices.size() == 1; }));
  ASSERT_TRUE(test::waitIdle());
  // Checked on a new holder, because the first one already counts as saved.
  EXPECT_FALSE(open->saved());
  EXPECT_FALSE(open->saving());
  // Emptied so that the wait below counts only the notice from the closed dialog.
  notices.clear();

  // A dialog closed while its save runs closes the holder: the save still runs, and its
  // failure still reaches the cashier.
  LogCapture log;
  bloc->add(custom_price_form_event::PriceChanged{"18000", 20000});
  bloc->add(custom_price_form_event::SubmittedCustomPrice{line});
  // Called straight after the submission, with no wait between, so the save has not been seen to
  // end when the holder closes.
  bloc->close();
  ASSERT_TRUE(waitUntil([&] { return notices.size() == 1; }));
  // The cashier gets a readable sentence, while the log keeps the database's own words.
  EXPECT_EQ(notices.first(), "Something went wrong (a disk read or write failed)");
  EXPECT_TRUE(log.contains("custom price not saved: disk I/O error"));
}

TEST(CartLineFormValues, TextForms) {
  // The default state holds a failed quantity, which is why a new form is invalid before anything
  // is typed.
  EXPECT_TRUE(CartQuantityFormState{}.toString().startsWith(
      "CartQuantityFormState(quantity: Value(ValueFailure<double>.invalidQuantityOrOverflow("));
  EXPECT_TRUE(CustomPriceFormState{}.toString().startsWith("CustomPriceFormState(customPrice: "));
  // The stock is a double and prints as 1.0 although it was given as 1, while the input is printed
  // as typed.
  EXPECT_EQ((cart_quantity_form_event::QuantityChanged{"250", 1, M::g}).toString(),
            "CartQuantityFormEvent.quantityChanged(input: 250, inStock: 1.0, unit: Measurement.g)");
}

}  // namespace
