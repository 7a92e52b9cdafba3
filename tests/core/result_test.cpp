// A two-sided result read on the side it does not hold fails loudly in every build, rather than
// hand on a value that was never made.

#include <gtest/gtest.h>

#include <QString>

#include "core/result.h"

using namespace kelvu;

namespace {

TEST(Result, ReadingTheSideItDoesNotHoldRaises) {
  using Text = Result<QString, int>;
  const Text ok(QStringLiteral("made"));
  const Text failed(failure(7));
  EXPECT_EQ(ok.value(), "made");
  EXPECT_EQ(*ok, "made");
  EXPECT_EQ(ok->size(), 4);
  EXPECT_EQ(failed.error(), 7);
  EXPECT_THROW((void)failed.value(), WrongResultSide);
  EXPECT_THROW((void)*failed, WrongResultSide);
  EXPECT_THROW((void)failed->size(), WrongResultSide);
  EXPECT_THROW((void)Text(failure(8)).value(), WrongResultSide) << "a temporary too";
  Text changing(failure(9));
  EXPECT_THROW((void)changing.value(), WrongResultSide);
  EXPECT_THROW((void)ok.error(), WrongResultSide);
  // Reading the side it holds, as fold does, never raises.
  EXPECT_EQ(failed.fold([](int e) { return QString::number(e); }, [](const QString& v) { return v; }),
            "7");
}

}  // namespace
