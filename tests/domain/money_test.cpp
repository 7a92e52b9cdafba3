// Money is added and compared as a cashier does on paper, without binary residue.
#include "domain/core/money.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kelvu;

namespace {

TEST(Money, SumsAndProductsAreTheDecimalResults) {
  EXPECT_EQ(addAmounts(0.1, 0.2), 0.3);
  EXPECT_EQ(compareAmounts(0.1 + 0.2, 0.3), 0);
  EXPECT_EQ(compareAmounts(0.3, 0.301), -1);
  EXPECT_EQ(compareAmounts(100.0005, 100), 1) << "half a thousandth rounds up";
  EXPECT_EQ(Money::times(12000, 0.333).toDouble(), 3996);
  EXPECT_EQ(Money::times(7, 0.001).millionths(), 7000);
  EXPECT_EQ(Money::fromDouble(-0.0005).thousandths(), -1);
  Money sum;
  for (int i = 0; i < 10; ++i) sum += Money::fromDouble(0.1);
  EXPECT_EQ(sum.toDouble(), 1.0);
  EXPECT_EQ((Money::fromDouble(5) - Money::fromDouble(7.25)).toDouble(), -2.25);
}

TEST(Money, WholePricesRoundHalvesAwayFromZero) {
  for (auto [in, out] : std::vector<std::pair<double, double>>{
           {2.5, 3}, {-2.5, -3}, {2.49, 2}, {9.99, 10}, {12.4, 12}, {0, 0}})
    EXPECT_EQ(roundHalfAwayFromZero(in), out) << in;
}

TEST(Money, AmountsBeyondAnyTillSaturateInsteadOfWrapping) {
  EXPECT_GT(Money::fromDouble(1e300), Money::fromDouble(1e12));
  EXPECT_LT(Money::fromDouble(-1e300), Money::fromDouble(-1e12));
}

// Every amount a field lets through comes back from money as the same decimal, to the last
// digit; beyond that a field refuses it.
TEST(Money, EveryAmountMoneyHoldsComesBackExactly) {
  for (double amount : {999999999999.0, 999999984999.0, 123456789012.5, 9007199254.741, -5e11})
    EXPECT_EQ(Money::fromDouble(amount).toDouble(), amount) << std::fixed << amount;
  EXPECT_EQ((Money::fromDouble(999999999999) - Money::fromDouble(15000)).toDouble(),
            999999984999.0);
  for (double amount : {1e12, -1e12, 1e300, std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::quiet_NaN()})
    EXPECT_FALSE(moneyHolds(amount)) << amount;
  EXPECT_TRUE(moneyHolds(999999999999.999));
}

}  // namespace
