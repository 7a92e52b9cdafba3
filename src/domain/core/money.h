#pragma once
// Money and quantities are doubles where they are stored, but a cashier adds them as decimals:
// 0.1 + 0.2 is 0.3 and 12000 × 0.333 kg is 3996, not 3995.9999999999995. Amounts are summed
// here as whole millionths of the currency unit, exactly, and turned back into the double
// nearest to the decimal result, so no binary residue is ever shown, compared or stored.

#include <QtGlobal>
#include <compare>

namespace kelvu {

class Money {
 public:
  constexpr Money() = default;

  // The nearest millionth of `amount`.
  static Money fromDouble(double amount);
  // `unitPrice` × `quantity`, rounded to the nearest millionth only once, at the end.
  static Money times(double unitPrice, double quantity);

  static constexpr Money fromMillionths(qint64 millionths) { return Money(millionths); }
  constexpr qint64 millionths() const { return m_millionths; }
  // The amount in whole thousandths (half away from zero): the grain in which amounts are
  // compared, so that two sums that differ only by binary residue compare equal.
  qint64 thousandths() const;
  double toDouble() const;

  constexpr Money operator+(Money other) const { return Money(m_millionths + other.m_millionths); }
  constexpr Money operator-(Money other) const { return Money(m_millionths - other.m_millionths); }
  constexpr Money operator-() const { return Money(-m_millionths); }
  Money& operator+=(Money other) {
    m_millionths += other.m_millionths;
    return *this;
  }
  Money& operator-=(Money other) {
    m_millionths -= other.m_millionths;
    return *this;
  }
  constexpr auto operator<=>(const Money&) const = default;

 private:
  constexpr explicit Money(qint64 millionths) : m_millionths(millionths) {}
  qint64 m_millionths = 0;
};

// Whether an amount typed or received is one that money can hold exactly to the thousandth
// (below a trillion either way): beyond it sums would saturate or lose their last digits.
constexpr double kMaxMoneyAmount = 1e12;
bool moneyHolds(double amount);

// A whole number, halves away from zero: 2.5 → 3, -2.5 → -3.
double roundHalfAwayFromZero(double value);

// The two amounts in whole thousandths: <0, 0 or >0.
int compareAmounts(double a, double b);

// `a + b` without binary residue.
double addAmounts(double a, double b);

}  // namespace kelvu
