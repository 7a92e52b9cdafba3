/*
 * Sends events one at a time to the bloc behind the printer and language settings and compares the
 * whole state, the stored entries and the signals afterwards. The bloc works over an in-memory
 * settings store and a fake list of installed printers, both of which can be made to fail. A test
 * first sends Initialized, which merges stored values, defaults and the printer list into the
 * state; the change events follow. A change reaches the state only if the store took it, so the
 * two are checked together.
 */
#include "application/settings_page/settings_page_bloc.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "support/async.h"
#include "support/in_memory_secure_store.h"
#include "support/qt_gtest_printers.h"
#include "support/shell_fakes.h"

using namespace kelvu;
using namespace settings_page_event;

namespace {

// The bloc is built from `settings` and `printers`, so they have to stay declared before it.
struct SettingsFixture {
  explicit SettingsFixture(QHash<QString, QString> stored = {}, QList<Printer> installed = {})
      : settings(test::makeTestSettings(std::move(stored))),
        printers(std::make_shared<test::FakePrinterListing>(std::move(installed))),
        bloc(std::make_shared<SettingsPageBloc>(settings.helper, printers)) {}

  // Sends the event, waits until it has been handled and tells whether the state changed.
  bool send(SettingsPageEvent e) {
    // A copy is needed here, since the comparison below sets the old state against the one the
    // bloc holds after the event.
    const SettingsPageState before = bloc->state();
    bloc->add(std::move(e));
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(test::waitIdle());
    return bloc->state() != before;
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
  // The language shown when none is stored, and the one whose name stands in for an unknown code.
  const CustomLocale ru{"ru", "Русский"};
  // Missing values fall back one by one: the first installed printer, page size 3, CP866. A stored
  // "Gone" is not among the installed printers, so Kitchen is taken, or an empty name if the list
  // is empty. The unknown "de" keeps its code but is shown under the Russian name.
  const std::vector<Case> cases{
      {"fresh installation",
       {},
       {kKitchen, kFront},
       {ru, "Kitchen", {kKitchen, kFront}, 3, "CP866", true}},
      {"stored printer installed",
       {{"printer", "Front"}, {"pageSize", "1"}, {"globalCodeTable", "CP1251"}, {"language", "uz"}},
       {kKitchen, kFront},
       {{"uz", "Oʻzbek tili"}, "Front", {kKitchen, kFront}, 1, "CP1251", true}},
      {"stored printer no longer installed",
       {{"printer", "Gone"}},
       {kKitchen, kFront},
       {ru, "Kitchen", {kKitchen, kFront}, 3, "CP866", true}},
      {"no printer installed", {{"printer", "Gone"}}, {}, {ru, "", {}, 3, "CP866", true}},
      {"unknown language", {{"language", "de"}}, {}, {{"de", "Русский"}, "", {}, 3, "CP866", true}},
      {"english",
       {{"language", "en"}},
       {kFront},
       {{"en", "English"}, "Front", {kFront}, 3, "CP866", true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsFixture f(c.stored, c.installed);
    // The assertion on the result also requires that each expected state differs from the one
    // before initialisation.
    ASSERT_TRUE(f.send(settings_page_event::Initialized{}));
    EXPECT_EQ(f.bloc->state(), c.expected) << f.bloc->state().toString().toStdString();
  }
}

// Defaults are shown without being written, so an absent key keeps meaning that nothing was
// chosen.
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
  // The spy is attached after the initialisation, so it counts the four changes alone.
  QSignalSpy written(f.bloc.get(), &SettingsPageBloc::written);
  ASSERT_TRUE(f.send(PrinterPageSizeChanged{1}));
  ASSERT_TRUE(f.send(PrinterChanged{kFront}));
  ASSERT_TRUE(f.send(PrinterGlobalCodeTableChanged{"CP1251"}));
  ASSERT_TRUE(f.send(settings_page_event::LanguageChanged{{"uz", "Oʻzbek tili"}}));
  // The store holds text, so page size 1 is expected as "1".
  const auto& store = f.settings.store->entries;
  EXPECT_EQ(store.value("pageSize"), "1");
  EXPECT_EQ(store.value("printer"), "Front");
  EXPECT_EQ(store.value("globalCodeTable"), "CP1251");
  EXPECT_EQ(store.value("language"), "uz");
  EXPECT_EQ(f.bloc->state(),
            (SettingsPageState{{"uz", "Oʻzbek tili"}, "Front", {kKitchen, kFront}, 1, "CP1251", true}));
  EXPECT_EQ(written.count(), 4);
}

TEST(SettingsPageBloc, AChangeThatWasNotStoredIsNotShown) {
  SettingsFixture f({}, {kKitchen, kFront});
  ASSERT_TRUE(f.send(settings_page_event::Initialized{}));
  const auto before = f.bloc->state();
  // Set after the initialisation, so that only the changes meet the failing store.
  f.settings.store->failWrites = true;
  // Each refused change is reported, so that the screen can say so.
  QSignalSpy failed(f.bloc.get(), &SettingsPageBloc::writeFailed);
  // Each value differs from the one shown (1 against 3, Front against Kitchen, CP1251 against
  // CP866, English against Russian), so an unchanged state can only come from the refused write.
  EXPECT_FALSE(f.send(PrinterPageSizeChanged{1}));
  EXPECT_FALSE(f.send(PrinterChanged{kFront}));
  EXPECT_FALSE(f.send(PrinterGlobalCodeTableChanged{"CP1251"}));
  EXPECT_FALSE(f.send(settings_page_event::LanguageChanged{{"en", "English"}}));
  EXPECT_EQ(f.bloc->state(), before);
  EXPECT_EQ(failed.count(), 4);
}

// Printers that cannot be listed change nothing of what is stored: the stored paper size, code
// table and printer show, and no printer is offered; the first time as after a good listing.
TEST(SettingsPageBloc, AFailedPrinterListingShowsWhatIsStoredWithNoPrinters) {
  const QHash<QString, QString> stored{
      {"printer", "Front"}, {"pageSize", "1"}, {"globalCodeTable", "CP1251"}};
  // Front stays selected although the list is empty. A listing that works and finds no printer
  // gives an empty name instead.
  const SettingsPageState expected{{"ru", "Русский"}, "Front", {}, 1, "CP1251", true};
  SettingsFixture first(stored, {kKitchen, kFront});
  first.printers->fail = true;
  ASSERT_TRUE(first.send(settings_page_event::Initialized{}));
  EXPECT_EQ(first.bloc->state(), expected) << first.bloc->state().toString().toStdString();

  SettingsFixture later(stored, {kKitchen, kFront});
  ASSERT_TRUE(later.send(settings_page_event::Initialized{}));
  // The second initialisation has to remove the printers that the first one listed, not keep them
  // on offer.
  later.printers->fail = true;
  ASSERT_TRUE(later.send(settings_page_event::Initialized{}));
  EXPECT_EQ(later.bloc->state(), expected) << later.bloc->state().toString().toStdString();
  for (const char* key : {"printer", "pageSize", "globalCodeTable"})
    EXPECT_EQ(later.settings.store->entries.value(key), stored.value(key)) << key;
}

TEST(SettingsPageBloc, AMachineThatCannotListPrintersOffersNone) {
  SettingsFixture f({{"printer", "Kitchen"}}, {kKitchen});
  f.printers->canList = false;
  ASSERT_TRUE(f.send(settings_page_event::Initialized{}));
  // The bloc asks whether listing is possible first and then does not try. Unlike after a failed
  // listing, the stored Kitchen is not shown.
  EXPECT_EQ(f.printers->listings, 0);
  EXPECT_EQ(f.bloc->state().printer, "");
  EXPECT_TRUE(f.bloc->state().printers.isEmpty());
}

}  // namespace
