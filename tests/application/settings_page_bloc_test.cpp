#include "application/settings_page/settings_page_bloc.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "support/async.h"
#include "support/in_memory_secure_store.h"
#include "support/qt_gtest_printers.h"
#include "support/shell_fakes.h"

using namespace kelvu;
using namespace settings_page_event;
using test::waitUntil;

namespace {

struct SettingsFixture {
  explicit SettingsFixture(QHash<QString, QString> stored = {}, QList<Printer> installed = {})
      : settings(test::makeTestSettings(std::move(stored))),
        printers(std::make_shared<test::FakePrinterListing>(std::move(installed))),
        bloc(std::make_shared<SettingsPageBloc>(settings.helper, printers)) {}

  // Sends the event and waits until the bloc published a new state (or the time ran out).
  bool send(SettingsPageEvent e) {
    int changes = 0;
    auto c = QObject::connect(bloc.get(), &BlocBase::stateChanged, [&] { ++changes; });
    bloc->add(std::move(e));
    const bool changed = waitUntil([&] { return changes > 0; }, std::chrono::milliseconds(300));
    QObject::disconnect(c);
    return changed;
  }

  test::TestSettings settings;
  std::shared_ptr<test::FakePrinterListing> printers;
  std::shared_ptr<SettingsPageBloc> bloc;
};

const Printer kKitchen{"Kitchen"}, kFront{"Front"};

TEST(SettingsPageBloc, InitialisesFromTheStoreAndTheInstalledPrinters) {
  struct Case {
    const char* name;
    QHash<QString, QString> stored;
    QList<Printer> installed;
    SettingsPageState expected;
  };
  const CustomLocale ru{"ru", "Русский"};
  const std::vector<Case> cases{
      {"fresh installation",
       {},
       {kKitchen, kFront},
       {ru, "Kitchen", {kKitchen, kFront}, 3, "CP866"}},
      {"stored printer installed",
       {{"printer", "Front"}, {"pageSize", "1"}, {"globalCodeTable", "CP1251"}, {"language", "uz"}},
       {kKitchen, kFront},
       {{"uz", "Oʻzbek tili"}, "Front", {kKitchen, kFront}, 1, "CP1251"}},
      {"stored printer no longer installed",
       {{"printer", "Gone"}},
       {kKitchen, kFront},
       {ru, "Kitchen", {kKitchen, kFront}, 3, "CP866"}},
      {"no printer installed", {{"printer", "Gone"}}, {}, {ru, "", {}, 3, "CP866"}},
      {"unknown language", {{"language", "de"}}, {}, {{"de", "Русский"}, "", {}, 3, "CP866"}},
      {"english",
       {{"language", "en"}},
       {kFront},
       {{"en", "English"}, "Front", {kFront}, 3, "CP866"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsFixture f(c.stored, c.installed);
    ASSERT_TRUE(f.send(settings_page_event::Initialized{}));
    EXPECT_EQ(f.bloc->state(), c.expected) << f.bloc->state().toString().toStdString();
  }
}

TEST(SettingsPageBloc, TheSelectionOfAFreshInstallationStaysOutOfTheStore) {
  SettingsFixture f({}, {kKitchen});
  EXPECT_EQ(f.bloc->state().locale, (CustomLocale{"en", "English"}));  // before initialised
  ASSERT_TRUE(f.send(settings_page_event::Initialized{}));
  for (const char* key : {"language", "printer", "pageSize", "globalCodeTable"})
    EXPECT_FALSE(f.settings.store->entries.contains(key)) << key;
}

TEST(SettingsPageBloc, AChangeIsStoredAndThenShown) {
  SettingsFixture f({}, {kKitchen, kFront});
  ASSERT_TRUE(f.send(settings_page_event::Initialized{}));
  QSignalSpy written(f.bloc.get(), &SettingsPageBloc::written);
  ASSERT_TRUE(f.send(PrinterPageSizeChanged{1}));
  ASSERT_TRUE(f.send(PrinterChanged{kFront}));
  ASSERT_TRUE(f.send(PrinterGlobalCodeTableChanged{"CP1251"}));
  ASSERT_TRUE(f.send(settings_page_event::LanguageChanged{{"uz", "Oʻzbek tili"}}));
  const auto& store = f.settings.store->entries;
  EXPECT_EQ(store.value("pageSize"), "1");
  EXPECT_EQ(store.value("printer"), "Front");
  EXPECT_EQ(store.value("globalCodeTable"), "CP1251");
  EXPECT_EQ(store.value("language"), "uz");
  EXPECT_EQ(f.bloc->state(),
            (SettingsPageState{{"uz", "Oʻzbek tili"}, "Front", {kKitchen, kFront}, 1, "CP1251"}));
  EXPECT_EQ(written.count(), 4);
}

TEST(SettingsPageBloc, AChangeThatWasNotStoredIsNotShown) {
  SettingsFixture f({}, {kKitchen, kFront});
  ASSERT_TRUE(f.send(settings_page_event::Initialized{}));
  const auto before = f.bloc->state();
  f.settings.store->failWrites = true;
  // Each refused change is reported, so that the screen can say so.
  QSignalSpy failed(f.bloc.get(), &SettingsPageBloc::writeFailed);
  EXPECT_FALSE(f.send(PrinterPageSizeChanged{1}));
  EXPECT_FALSE(f.send(PrinterChanged{kFront}));
  EXPECT_FALSE(f.send(PrinterGlobalCodeTableChanged{"CP1251"}));
  EXPECT_FALSE(f.send(settings_page_event::LanguageChanged{{"en", "English"}}));
  EXPECT_EQ(f.bloc->state(), before);
  EXPECT_EQ(failed.count(), 4);
}

TEST(SettingsPageBloc, AFailedPrinterListingKeepsThePreviousState) {
  SettingsFixture f({}, {kKitchen});
  ASSERT_TRUE(f.send(settings_page_event::Initialized{}));
  const auto before = f.bloc->state();
  f.printers->fail = true;
  f.printers->printers = {};
  EXPECT_FALSE(f.send(settings_page_event::Initialized{}));
  EXPECT_EQ(f.bloc->state(), before);
}

TEST(SettingsPageBloc, AMachineThatCannotListPrintersOffersNone) {
  SettingsFixture f({{"printer", "Kitchen"}}, {kKitchen});
  f.printers->canList = false;
  ASSERT_TRUE(f.send(settings_page_event::Initialized{}));
  EXPECT_EQ(f.printers->listings, 0);
  EXPECT_EQ(f.bloc->state().printer, "");
  EXPECT_TRUE(f.bloc->state().printers.isEmpty());
}

}  // namespace
