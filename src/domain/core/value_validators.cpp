#include "domain/core/value_validators.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <limits>

#include "domain/core/money.h"
#include "generated/messages.h"

namespace kelvu {

namespace {

// ASCII digits only: other scripts' digits ("٣") are not numbers here. anchoredPattern keeps a
// trailing line break from matching.
const QRegularExpression& numberPattern() {
  static const QRegularExpression pattern(
      QRegularExpression::anchoredPattern(QStringLiteral("-?[0-9]+(\\.[0-9]+)?")));
  return pattern;
}

// Reads a text that isPlainNumber() accepted. Too many digits give an infinite value (which no
// maximum admits) rather than a wrong finite one; too small a fraction gives zero.
double readNumber(const QString& input) {
  const QByteArray text = input.toLatin1();
  double value = 0;
  const auto [end, error] =
      std::from_chars(text.constData(), text.constData() + text.size(), value);
  if (error == std::errc::result_out_of_range) {
    const bool negative = text.startsWith('-');
    const QByteArray digits = text.mid(negative ? 1 : 0);
    bool integerPartNonZero = false;
    const qsizetype point = digits.indexOf('.');
    for (char c : point < 0 ? digits : digits.left(point))
      if (c >= '1' && c <= '9') integerPartNonZero = true;
    const double magnitude = integerPartNonZero ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
  }
  return value;
}

std::optional<QString> notANumberMessage() { return S().onlyNumbersCanBeWrittenHere(); }

}  // namespace

bool isPlainNumber(const QString& input) { return numberPattern().match(input).hasMatch(); }

Result<QString, ValueFailure<QString>> validateUsername(const QString& input) {
  if (input.isEmpty()) return failure(ValueFailure<QString>(FieldIsEmpty<QString>{input}));
  return input;
}

Result<double, ValueFailure<double>> validateQuantity(const QString& input, Measurement unit,
                                                      double maximum) {
  using F = ValueFailure<double>;
  if (!isPlainNumber(input))
    return failure(F(InvalidQuantityOrOverflow<double>{-1.0, notANumberMessage()}));
  const double typed = readNumber(input);
  const double quantity = typed / divisorOf(unit);
  if (quantity <= 0) return failure(F(ZeroQuantity<double>{quantity}));
  // Weighed in whole thousandths of the unit typed in, the grain in which the dialog shows the
  // stock: the stock it offers (1.001 kg as 1001 g) is always accepted, never a residue above.
  if (!std::isfinite(typed) ||
      Money::fromDouble(typed).thousandths() > Money::times(maximum, divisorOf(unit)).thousandths())
    return failure(F(InvalidQuantityOrOverflow<double>{quantity, std::nullopt}));
  // Within half a thousandth of the stock: no more than the stock is put in the cart.
  return std::min(quantity, maximum);
}

Result<QString, ValueFailure<QString>> validatePrice(const QString& input, double maximum,
                                                     double productPrice) {
  using F = ValueFailure<QString>;
  if (productPrice == 0) return failure(F(ProductPriceZero<QString>{input}));
  if (!isPlainNumber(input))
    return failure(F(InvalidQuantityOrOverflow<QString>{input, notANumberMessage()}));
  const double amount = readNumber(input);
  const double quantity = amount / productPrice;
  if (quantity <= 0) return failure(F(ZeroQuantity<QString>{input}));
  // The amount against what the whole stock costs, in whole thousandths: the maximum amount the
  // dialog offers (2,300 × 1.001 kg as 2302.300) is always accepted.
  if (!std::isfinite(amount) ||
      Money::fromDouble(amount).thousandths() > Money::times(productPrice, maximum).thousandths())
    return failure(F(InvalidQuantityOrOverflow<QString>{input, std::nullopt}));
  return input;
}

Result<double, ValueFailure<double>> validateCustomPrice(const QString& input,
                                                         double productPrice) {
  using F = ValueFailure<double>;
  if (!isPlainNumber(input))
    return failure(F(InvalidQuantityOrOverflow<double>{0.0, notANumberMessage()}));
  const double price = readNumber(input);
  if (price > productPrice) return failure(F(CustomPriceOverProductPrice<double>{price}));
  // A price below zero would pay the customer for taking the goods.
  if (price < 0) return failure(F(InvalidQuantityOrOverflow<double>{price, notANumberMessage()}));
  return price;
}

}  // namespace kelvu
