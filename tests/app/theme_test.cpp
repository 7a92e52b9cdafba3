/*
 * Runs AppTheme over a fake terminal source and an in-memory settings store, and counts its
 * changed signal to see when listeners are told. A Fixture wires the three together; init() then
 * takes the mode from the terminal source, while toggleTheme, setDarkTheme and changeLang act on
 * the theme directly. Persistence is checked by handing one fixture's stored entries to a second
 * fixture. The last two tests need no fixture and compare plain values: the palettes and
 * CustomLocale.
 */
#include "theme.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include "application/settings_page/custom_locale.h"
#include "support/async.h"
#include "support/in_memory_secure_store.h"
#include "support/qt_gtest_printers.h"
#include "support/shell_fakes.h"

using namespace kelvu;

namespace {

struct Fixture {
  explicit Fixture(std::optional<QString> mode = std::nullopt, QHash<QString, QString> stored = {})
      : terminals(std::make_shared<test::FakeTerminalThemeModeSource>(std::move(mode))),
        settings(test::makeTestSettings(std::move(stored))),
        theme(std::make_unique<AppTheme>(terminals, settings.helper)) {
    // The lambda holds this, so a fixture has to stay where it was built. Signals sent during
    // construction are not counted.
    QObject::connect(theme.get(), &AppTheme::changed, [this] { ++notifications; });
  }
  // The theme is built from the two members above it, so terminals and settings must be declared
  // first.
  std::shared_ptr<test::FakeTerminalThemeModeSource> terminals;
  test::TestSettings settings;
  std::unique_ptr<AppTheme> theme;
  int notifications = 0;
};

TEST(AppTheme, TakesTheDarkThemeOnlyFromAFirstTerminalRowMarkedDark) {
  struct Case {
    const char* name;
    std::optional<QString> mode;
    bool fail;
    bool dark;
    int notifications;
  };
  // The match is exact and case-sensitive: "Dark" gives the light theme. A row that was read
  // notifies even when the theme stays light, while a missing row or a failed read leaves the
  // default and stays silent.
  const std::vector<Case> cases{
      {"dark row", "dark", false, true, 1},      {"light row", "light", false, false, 1},
      {"other text", "Dark", false, false, 1},   {"empty text", "", false, false, 1},
      {"no row", std::nullopt, false, false, 0}, {"unreadable database", "dark", true, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(c.mode);
    f.terminals->fail = c.fail;
    EXPECT_FALSE(f.theme->isDarkTheme());
    test::await(f.theme->init());
    EXPECT_EQ(f.theme->isDarkTheme(), c.dark);
    EXPECT_EQ(f.theme->theme().dark, c.dark);
    EXPECT_EQ(f.notifications, c.notifications);
  }
}

TEST(AppTheme, TogglingTwiceReturnsAndNotifiesEachTime) {
  Fixture f;
  f.theme->toggleTheme();
  EXPECT_TRUE(f.theme->isDarkTheme());
  EXPECT_EQ(f.theme->theme().scaffoldBackground, QColor(0x2D2D2D));
  f.theme->toggleTheme();
  EXPECT_FALSE(f.theme->isDarkTheme());
  EXPECT_EQ(f.theme->theme().scaffoldBackground, QColor(0xDDE2E5));
  EXPECT_EQ(f.notifications, 2);
  // The theme is light again here. The second call changes nothing but still notifies, so two
  // toggles and two sets make 4.
  f.theme->setDarkTheme();
  f.theme->setDarkTheme();
  EXPECT_TRUE(f.theme->isDarkTheme());
  EXPECT_EQ(f.notifications, 4);
}

TEST(AppTheme, TheLanguageIsRussianUntilOneIsChosenAndStaysChosen) {
  Fixture f;
  EXPECT_EQ(f.theme->locale(), "ru");
  test::await(f.theme->changeLang("uz"));
  EXPECT_EQ(f.theme->locale(), "uz");
  EXPECT_EQ(f.notifications, 1);
  EXPECT_EQ(f.settings.store->entries.value("language"), "uz");

  // The next process reads it back from the store.
  Fixture next(std::nullopt, f.settings.store->entries);
  EXPECT_EQ(next.theme->locale(), "uz");
}

TEST(AppTheme, AFailedLanguageWriteSwitchesForTheRunOnly) {
  Fixture f;
  f.settings.store->failWrites = true;
  test::await(f.theme->changeLang("en"));
  EXPECT_EQ(f.theme->locale(), "en");
  EXPECT_EQ(f.notifications, 1);
  EXPECT_FALSE(f.settings.store->entries.contains("language"));

  // With a language read earlier, that one still answers.
  Fixture stored(std::nullopt, {{"language", "uz"}});
  EXPECT_EQ(stored.theme->locale(), "uz");
  stored.settings.store->failWrites = true;
  test::await(stored.theme->changeLang("en"));
  // A stored language wins over the one chosen in memory, so the failed write leaves "uz" in
  // force, though listeners were notified. Above, with nothing stored, the choice "en" could
  // answer.
  EXPECT_EQ(stored.theme->locale(), "uz");
  EXPECT_EQ(stored.notifications, 1);
}

TEST(AppTheme, StoresTheLanguagePartOfALocale) {
  Fixture f;
  test::await(f.theme->changeLang("en_US"));
  EXPECT_EQ(f.settings.store->entries.value("language"), "en");
}

TEST(AppTheme, ThemesCarryTheirPalettes) {
  const auto light = ThemeData::light(), dark = ThemeData::darkTheme();
  EXPECT_EQ(light.primary, QColor(0x1B8834));
  EXPECT_EQ(dark.primary, QColor(0x1B8834));
  EXPECT_EQ(light.error, QColor(0xB00020));
  EXPECT_EQ(dark.error, QColor(0xCF6679));
  EXPECT_EQ(dark.card, QColor(0x3C3C3C));
  EXPECT_EQ(light.fontFamily, "Inter");
  EXPECT_NE(light, dark);
}

TEST(CustomLocale, IsAValue) {
  const CustomLocale a{"ru", "Русский"}, b{"ru", "Русский"}, c{"ru", "Russian"};
  EXPECT_EQ(a, b);
  EXPECT_EQ(qHash(a), qHash(b));
  EXPECT_NE(a, c);
  // Equal values must also hash alike, or a and b would both stay and the size would be 3.
  std::unordered_set<CustomLocale> set{a, b, c};
  EXPECT_EQ(set.size(), 2u);
  EXPECT_EQ(a.toString(), "CustomLocale(languageCode: ru, language: Русский)");
  const auto offered = CustomLocale::supported();
  // Stops the test on a wrong size, since the lines below index the list.
  ASSERT_EQ(offered.size(), 3);
  EXPECT_EQ(offered[0].languageCode, "ru");
  EXPECT_EQ(offered[1], (CustomLocale{"uz", "Oʻzbek tili"}));
  EXPECT_EQ(offered[2].languageCode, "en");
}

}  // namespace
