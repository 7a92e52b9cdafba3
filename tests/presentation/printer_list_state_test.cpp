// The printer settings' own printer listing, and the code tables they offer.
#include "presentation/settings/general_settings/printer_settings_components/printer_list_state.h"

#include <gtest/gtest.h>

#include <deque>

#include "support/async.h"
#include "support/qt_gtest_printers.h"

using namespace kelvu;
using test::waitUntil;

namespace {

// Each listing waits for its own gate and then gives what it was set up with.
class SlowListing : public PrinterListing {
 public:
  struct Answer {
    test::Gate gate;
    QList<Printer> printers;
    bool fail = false;
  };
  bool canListPrinters() const override { return true; }
  QCoro::Task<QList<Printer>> listPrinters() override {
    Answer& answer = answers.at(calls++);
    co_await answer.gate.wait();
    if (answer.fail) throw std::runtime_error("scheduler not answering");
    QList<Printer> printers = answer.printers;
    co_return printers;
  }
  std::deque<Answer> answers;
  size_t calls = 0;
};

QStringList names(const PrinterListState& state) {
  QStringList out;
  for (const auto& p : state.printers()) out << p.toMap().value("name").toString();
  return out;
}

TEST(PrinterListState, TheNewestListingDecidesAndAFailureKeepsTheList) {
  auto listing = std::make_shared<SlowListing>();
  listing->answers.resize(3);
  listing->answers[0].printers = {Printer{"Gone"}};
  listing->answers[1].printers = {Printer{"Counter"}};
  listing->answers[2].fail = true;
  PrinterListState state(listing);

  state.load();
  state.load();  // a refresh while the first listing still runs
  EXPECT_TRUE(state.isLoading());
  listing->answers[1].gate.open();
  ASSERT_TRUE(waitUntil([&] { return !state.isLoading(); }));
  EXPECT_EQ(names(state), QStringList{"Counter"});
  listing->answers[0].gate.open();  // the older listing ends later: it changes nothing
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(names(state), QStringList{"Counter"});

  state.load();
  listing->answers[2].gate.open();
  ASSERT_TRUE(waitUntil([&] { return !state.isLoading(); }));
  EXPECT_EQ(names(state), QStringList{"Counter"});
}

TEST(CodeTables, OfferTheTenTablesAndKnowOnlyTheProfilesSpelling) {
  EXPECT_EQ(CodeTables::offered(),
            (QStringList{"CP866", "CP1251", "UTF-8", "ASCII", "CP850", "CP852", "CP858", "CP1252",
                         "ISO-8859-1", "ISO-8859-2"}));
  for (const char* name : {"CP866", "CP437", "ISO-8859-15"}) EXPECT_TRUE(CodeTables::isKnown(name));
  for (const char* name : {"", "cp866", "CP866x", "KOI8-R"})
    EXPECT_FALSE(CodeTables::isKnown(name));
}

}  // namespace
