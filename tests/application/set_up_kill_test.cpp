// The end of a till's set-up, and a download over a till that has sold, each killed in a child
// process before every write it makes (to the settings and to the database alike), then the real
// start-up check over what it left. The till either starts the set-up again, keeping every sale
// the back office lacks, or is whole; and a sale made on a whole till reaches the back office
// with the next synchronisation, once.
// ctest-label: integration
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdlib>

#include "core/injector.h"
#include "core/storage/storage_helper.h"
#include "domain/sync/i_sync_repository.h"
#include "infrastructure/datasources/app_database.h"
#include "support/async.h"
#include "support/fake_server/fake_back_office.h"
#include "support/first_download_rig.h"
#include "support/kill_before_writes.h"
#include "support/sync_harness.h"
#include "support/temp_app_database.h"

using namespace kelvu;
using namespace kelvu::test;
using namespace std::chrono_literals;

namespace {

const char* const kSetUpFolder = "KELVU_SET_UP_CHILD_DIR";
const char* const kSetUpApi = "KELVU_SET_UP_CHILD_API";
const char* const kSetUpAccess = "KELVU_SET_UP_CHILD_ACCESS";
const char* const kSetUpRefresh = "KELVU_SET_UP_CHILD_REFRESH";
const char* const kSetUpWrites = "KELVU_SET_UP_CHILD_WRITES";
// Which writes count: "end", those of the set-up's end; "all", every write of the download.
const char* const kSetUpCounted = "KELVU_SET_UP_CHILD_COUNTED";

// The child: the first-download page's download of organisation 1 with its final step, killed
// before the write the test names. It runs before main() when the test starts it, so it never
// shows up among the tests.
int setUpUntilKilled(const QString& folder) {
  int argc = 1;
  char name[] = "set_up_child";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  auto settings = settingsFileIn(folder, true);
  useBackOffice(settings, qEnvironmentVariable(kSetUpApi));
  FirstDownloadRig rig(settings, folder);
  countCommitsAsWrites(*rig.db);
  const auto choice = FirstDownloadRig::choose(
      Tokens{qEnvironmentVariable(kSetUpRefresh), qEnvironmentVariable(kSetUpAccess)}, 1);
  auto bloc = rig.makeBloc();
  const int writes = qEnvironmentVariableIntValue(kSetUpWrites);
  const bool everyWrite = qEnvironmentVariable(kSetUpCounted) == QLatin1String("all");
  if (everyWrite) killBeforeWrite(writes);
  bool started = false;
  QObject::connect(bloc.get(), &BlocBase::stateChanged, [&] { started = true; });
  bloc->add(choice.start());
  if (!waitUntil([&] { return started && !bloc->isChainRunning(); }, 60s)) return 2;
  if (!bloc->state().isReadyForAllData()) return 3;
  if (!everyWrite) killBeforeWrite(writes);
  bloc->add(choice.setAllData());
  const auto& s = bloc->state();
  if (!waitUntil([&] { return s.isAllDataSaved || !s.allDataErrorMessage.isEmpty(); }, 60s))
    return 4;
  return s.isAllDataSaved ? 0 : 5;
}

const bool g_setUpChild = [] {
  const QString folder = qEnvironmentVariable(kSetUpFolder);
  if (folder.isEmpty()) return false;
  std::_Exit(setUpUntilKilled(folder));
}();

class SetUpKill : public ::testing::Test {
 protected:
  void SetUp() override { server.serve(FakeOrganization::generate(kShop)); }
  void TearDown() override { appInjector().reset(); }

  // Runs the child's download into `folder` on a new sign-in; whether it was killed.
  bool download(const QString& folder, int writes, const char* counted) {
    const auto pair = server.issueTokens();
    return runChild({{kSetUpFolder, folder},
                     {kSetUpApi, server.baseUrl()},
                     {kSetUpAccess, pair.access},
                     {kSetUpRefresh, pair.refresh},
                     {kSetUpWrites, QString::number(writes)},
                     {kSetUpCounted, QString::fromLatin1(counted)}});
  }

  // The till a child left in `folder`, as the program finds it at its next start.
  struct Till {
    explicit Till(const QString& folder)
        : settings(settingsFileIn(folder)),
          db(std::make_shared<AppDatabase>(testDatabaseOptions(folder))) {}
    QString start() { return startUpDecision(db, settings); }
    QVariant scalar(const QString& sql, const QVariantList& params = {}) {
      const auto rows = await(db->run([&](db::Connection& c) { return c.select(sql, params); }));
      return rows.isEmpty() || rows.first().isEmpty() ? QVariant() : rows.first().first();
    }
    QString sell() { return sellInCash(*db, 10); }
    // One synchronisation, as the sales screen starts it for the stored terminal.
    void synchronise(const QString& api) {
      useBackOffice(settings, api);
      registerSyncData(db);
      const auto terminal = settings->getInt(StorageKeys::selectedPosTerminalId);
      ASSERT_TRUE(terminal);
      const auto outcome = await(
          appInjector().get<ISyncRepository>()->syncAndUpdate(std::nullopt, *terminal), 60s);
      EXPECT_FALSE(outcome.failed()) << outcome.toString().toStdString();
      EXPECT_FALSE(outcome.refusedAny()) << outcome.toString().toStdString();
      appInjector().reset();
    }
    bool unsent(const QString& order) {
      return scalar("SELECT COUNT(*) FROM orders WHERE id = ? AND external_id IS NULL", {order})
                 .toInt() == 1;
    }

    std::shared_ptr<StorageHelper> settings;
    std::shared_ptr<AppDatabase> db;
  };

  // The back office holds the sale, from one upload.
  void expectTakenOnce(const QString& order) {
    const auto& orders = server.organization().orders;
    ASSERT_TRUE(orders.contains(order)) << "the sale never reached the back office";
    EXPECT_EQ(orders.value(order).receipts, 1);
  }

  static bool whole(const QString& page) {
    return page == QLatin1String("cashierPasscodeNotSaved") ||
           page == QLatin1String("cashierNotSelected") || page == QLatin1String("authenticated");
  }
  // A till that went on sells the whole catalogue, and its cashiers can log in.
  void expectUsable(Till& till) {
    EXPECT_EQ(till.scalar("SELECT COUNT(*) FROM products").toInt(),
              server.organization().products.size());
    EXPECT_EQ(till.scalar("SELECT COUNT(*) FROM staff_members WHERE cashier_external_id IS NOT "
                          "NULL AND COALESCE(password, '') = ''")
                  .toInt(),
              0)
        << "cashiers without a PIN";
  }

  static constexpr OrganizationShape kShop{.products = 8, .categories = 2, .customers = 3};
  FakeBackOffice server;
};

TEST_F(SetUpKill, TheSetUpsEndKilledBeforeAnyWriteStartsTheSetUpAgainOrIsWholeAndUploads) {
  int kills = 0, setUpsAgain = 0, wholeAfterAKill = 0;
  for (int writes = 0;; ++writes) {
    SCOPED_TRACE(testing::Message() << "killed before write " << writes + 1 << " of the end");
    ASSERT_LT(writes, 12) << "the set-up's end never ended";
    QTemporaryDir dir;
    const bool killed = download(dir.path(), writes, "end");
    Till till(dir.path());
    const QString page = till.start();
    if (page == QLatin1String("unauthenticated")) {
      EXPECT_TRUE(killed);
      ++setUpsAgain;
      EXPECT_EQ(till.settings->getInt(StorageKeys::selectedOrganizationId), std::nullopt);
      EXPECT_EQ(till.scalar("SELECT COUNT(*) FROM products").toInt(), 0) << "nothing was sold";
    } else {
      // Whole: it sells, and the next synchronisation takes the sale up.
      ASSERT_TRUE(whole(page)) << page.toStdString();
      if (killed) ++wholeAfterAKill;
      expectUsable(till);
      const QString sale = till.sell();
      till.synchronise(server.baseUrl());
      expectTakenOnce(sale);
      EXPECT_FALSE(till.unsent(sale));
    }
    if (!killed) break;
    ++kills;
  }
  // The terminals' rows, then the settings: there was something to cut short.
  EXPECT_GE(kills, 3);
  EXPECT_GE(setUpsAgain, 2);
  EXPECT_GE(wholeAfterAKill, 1);
}

// The back office ended the session of a till that had sold; the cashier signed in again and the
// download that followed was killed before any of its writes.
TEST_F(SetUpKill, ADownloadOverATillThatSoldKilledAnywhereLosesNoSale) {
  int kills = 0, setUpsAgain = 0;
  for (int writes = 0;; ++writes) {
    SCOPED_TRACE(testing::Message() << "killed before write " << writes + 1);
    ASSERT_LT(writes, 200) << "the download never ended";
    QTemporaryDir dir;
    ASSERT_FALSE(download(dir.path(), -1, "all"));
    QString sale;
    {
      Till sold(dir.path());
      ASSERT_TRUE(whole(sold.start()));
      sale = sold.sell();
    }
    const bool killed = download(dir.path(), writes, "all");
    Till till(dir.path());
    const QString page = till.start();
    ASSERT_TRUE(till.unsent(sale)) << "the sale was lost at " << page.toStdString();
    if (page == QLatin1String("unauthenticated")) {
      // Set up again, it sends the sale.
      ++setUpsAgain;
      ASSERT_FALSE(download(dir.path(), -1, "all"));
      Till again(dir.path());
      ASSERT_TRUE(whole(again.start()));
      expectUsable(again);
      ASSERT_TRUE(again.unsent(sale));
      again.synchronise(server.baseUrl());
      expectTakenOnce(sale);
    } else {
      ASSERT_TRUE(whole(page)) << page.toStdString();
      expectUsable(till);
      till.synchronise(server.baseUrl());
      expectTakenOnce(sale);
    }
    if (!killed) break;
    ++kills;
  }
  EXPECT_GE(setUpsAgain, 1);
  EXPECT_GE(kills, 10);
}

}  // namespace
