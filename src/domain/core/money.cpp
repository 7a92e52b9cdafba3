#include "domain/core/money.h"

#include <cmath>
#include <limits>

namespace kelvu {

namespace {
constexpr long double kMillion = 1e6L;

// Amounts beyond what a till ever holds (about 9 × 10^12) saturate instead of wrapping round.
qint64 toMillionths(long double scaled) {
  constexpr long double kLimit = 9.2e18L;
  if (std::isnan(scaled)) return 0;
  if (scaled >= kLimit) return std::numeric_limits<qint64>::max();
  if (scaled <= -kLimit) return std::numeric_limits<qint64>::min();
  return static_cast<qint64>(std::llroundl(scaled));
}
}  // namespace

Money Money::fromDouble(double amount) {
  return Money(toMillionths(static_cast<long double>(amount) * kMillion));
}

Money Money::times(double unitPrice, double quantity) {
  return Money(toMillionths(static_cast<long double>(unitPrice) *
                            static_cast<long double>(quantity) * kMillion));
}

qint64 Money::thousandths() const {
  const qint64 whole = m_millionths / 1000;
  const qint64 rest = m_millionths % 1000;
  if (rest >= 500) return whole + 1;
  if (rest <= -500) return whole - 1;
  return whole;
}

double Money::toDouble() const {
  // One correctly rounded division: the double nearest to the decimal amount.
  constexpr qint64 kExactInDouble = qint64(1) << 53;
  if (m_millionths > -kExactInDouble && m_millionths < kExactInDouble)
    return static_cast<double>(m_millionths) / 1e6;
  // Beyond nine thousand million the millionths no longer fit a double: divided as they are,
  // 999,999,984,999 would come back as 999,999,984,999.0001.
  return static_cast<double>(static_cast<long double>(m_millionths) / 1e6L);
}

bool moneyHolds(double amount) {
  return std::isfinite(amount) && std::fabs(amount) < kMaxMoneyAmount;
}

double roundHalfAwayFromZero(double value) { return std::round(value); }

int compareAmounts(double a, double b) {
  const qint64 x = Money::fromDouble(a).thousandths();
  const qint64 y = Money::fromDouble(b).thousandths();
  return x < y ? -1 : (x > y ? 1 : 0);
}

double addAmounts(double a, double b) {
  return (Money::fromDouble(a) + Money::fromDouble(b)).toDouble();
}

}  // namespace kelvu
