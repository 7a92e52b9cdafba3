// The settings screens' number texts and input rules, and the process-wide section index.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cmath>

#include "generated/messages.h"
#include "presentation/settings/settings_actions.h"
#include "presentation/settings/settings_section_index.h"
#include "support/qt_gtest_printers.h"

using namespace kelvu;

namespace {

// Spaces around the number are dropped, so " 7 " gives 7, and there is no cap at 100. A comma, a
// sign, an exponent or a second point gets the whole text refused.
TEST(SettingsTexts, PercentageInputTakesNumbersAboveZeroWithAPoint) {
  const SettingsActions actions;
  const struct {
    const char* text;
    double expected;  // NaN: refused
  } cases[] = {
      {"12.5", 12.5}, {" 7 ", 7},   {"150", 150},    {"0.5", 0.5}, {"12,5", NAN},
      {"0", NAN},     {"-5", NAN},  {"", NAN},       {"abc", NAN}, {"1e3", NAN},
      {"nan", NAN},   {"inf", NAN}, {"12.5.1", NAN}, {"  ", NAN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const QVariant parsed = actions.parsePercentage(QString::fromUtf8(c.text));
    if (std::isnan(c.expected))
      EXPECT_FALSE(parsed.isValid());
    else
      EXPECT_DOUBLE_EQ(parsed.toDouble(), c.expected);
  }
}

TEST(SettingsTexts, ChipsRoundHalvesUpAndDelaysReadInSecondsOrWholeMinutes) {
  // The labels below are compared with English words, so the English texts are loaded first.
  S::load(QStringLiteral("en"));
  const SettingsActions actions;
  // 12.5 and 0.5 are exact in binary, so these are true ties; rounding half to even would give 12%
  // and 0%.
  EXPECT_EQ(actions.percentageLabel(12.5), "13%");
  EXPECT_EQ(actions.percentageLabel(12.49), "12%");
  EXPECT_EQ(actions.percentageLabel(0.5), "1%");
  EXPECT_EQ(actions.percentageLabel(150), "150%");
  QStringList labels;
  // Part minutes are dropped, not rounded: 150 seconds is 2.5 minutes and reads "2 minutes". -1
  // stands for no auto-lock.
  for (int seconds : {-1, 5, 10, 15, 30, 60, 150}) labels << actions.autoLockLabel(seconds);
  EXPECT_EQ(labels, (QStringList{"Disabled", "5 seconds", "10 seconds", "15 seconds", "30 seconds",
                                 "1 minute", "2 minutes"}));
}

TEST(SettingsTexts, LayoutOptionGridHasOneToFourColumnsBy220Pixels) {
  const SettingsActions actions;
  // Both sides of each step: 439 / 220 is just under 2 and gives one column, 440 gives two. 5000
  // would fit 22 but stops at four, while 0 and NaN still get one.
  const std::pair<double, int> cases[] = {{0, 1},   {100, 1}, {439, 1}, {440, 2},  {659, 2},
                                          {660, 3}, {879, 3}, {880, 4}, {5000, 4}, {NAN, 1}};
  for (const auto& [width, columns] : cases)
    EXPECT_EQ(actions.optionColumns(width), columns) << width;
}

TEST(SettingsTexts, TheCurrentLanguageIsTheOfferedOneOfTheLocaleOrRussian) {
  const SettingsActions actions;
  EXPECT_EQ(actions.languageIndex("ru"), 0);
  // The region is ignored, so uz_UZ finds the Uzbek entry.
  EXPECT_EQ(actions.languageIndex("uz_UZ"), 1);
  EXPECT_EQ(actions.languageIndex("en"), 2);
  EXPECT_EQ(actions.languageIndex("de"), 0);
  EXPECT_EQ(actions.languageIndex(""), 0);
}

TEST(SettingsSectionIndexTest, TellsListenersInOrderUntilRemovedAndKeepsTheIndex) {
  auto& held = SettingsSectionIndex::instance();
  QList<QString> calls;
  // Both listeners capture the local `calls` by reference in an object that outlives this test, so
  // each must be removed before it returns.
  const int first = held.addListener([&](int i) { calls << QStringLiteral("a%1").arg(i); });
  const int second = held.addListener([&](int i) { calls << QStringLiteral("b%1").arg(i); });
  held.setSelectedSectionIndex(5);
  held.removeListener(first);
  held.setSelectedSectionIndex(5);  // the same index is told again
  held.removeListener(second);
  // With nobody listening the index is still stored, and `calls` gains no entry.
  held.setSelectedSectionIndex(1);
  EXPECT_EQ(calls, (QList<QString>{"a5", "b5", "b5"}));
  EXPECT_EQ(held.selectedSectionIndex(), 1);
}

}  // namespace
