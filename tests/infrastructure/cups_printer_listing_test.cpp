// ctest-label: integration
#include <gtest/gtest.h>

#include "infrastructure/core/printer_listing/printer_listing.h"
#include "support/async.h"
#include "support/cups_scheduler.h"
#include "support/qt_gtest_printers.h"

using namespace kelvu;

namespace {

// Lists printers through a real cupsd started for the test, first with no queues and then with two
// raw ones, and afterwards through a socket path that has no scheduler behind it. Both tests pick
// the scheduler with the CUPS_SERVER variable, so it must be set before the first listing call.
TEST(CupsPrinterListing, ListsTheSchedulersQueuesAndNoneWithoutQueues) {
  if (!test::CupsScheduler::isInstalled()) GTEST_SKIP() << "cupsd is not installed";
  test::CupsScheduler scheduler;
  ASSERT_TRUE(scheduler.start()) << scheduler.errorLog().toStdString();
  // Read once per thread by the print library: set before this process first asks.
  qputenv("CUPS_SERVER", scheduler.serverAddress().toUtf8());

  CupsPrinterListing listing;
  EXPECT_TRUE(listing.canListPrinters());
  EXPECT_TRUE(test::await(listing.listPrinters()).isEmpty());

  ASSERT_TRUE(scheduler.addRawQueue("Kitchen", "file:///dev/null"));
  ASSERT_TRUE(scheduler.addRawQueue("Front", "file:///dev/null", true));
  const auto printers = test::await(listing.listPrinters());
  QStringList names;
  for (const auto& p : printers) names << p.name;
  // Sorted so that the check does not depend on the order in which the queues are listed.
  names.sort();
  EXPECT_EQ(names, (QStringList{"Front", "Kitchen"}));
  for (const auto& p : printers) {
    // Only Front was added with the flag true, so Kitchen has to come back as not default.
    EXPECT_EQ(p.isDefault, p.name == "Front") << p.name.toStdString();
    EXPECT_EQ(p.model, "Local Raw Printer") << "the scheduler's maker and model of a raw queue";
  }
}

TEST(CupsPrinterListing, AMachineWithoutASchedulerHasNoPrinters) {
  // Nothing listens on this socket.
  qputenv("CUPS_SERVER", "/tmp/kelvu-no-scheduler.sock");
  CupsPrinterListing listing;
  EXPECT_TRUE(test::await(listing.listPrinters()).isEmpty());
}

}  // namespace
