// Two shops on one back office, with ids of their own for the same kinds of things, and two
// terminals in the first. A till that sold in the first shop while its uploads could not go, and
// whose session the back office then ended, is signed in again: what it made there goes to that
// terminal of that shop only, and never into the books of another shop or terminal, whichever
// set-up follows, killed at any moment or not.
// ctest-label: integration
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUuid>
#include <cstdlib>

#include "application/auth/cashier_session.h"
#include "core/injector.h"
#include "core/storage/storage_helper.h"
#include "domain/authentication/sign_in_navigator.h"
#include "domain/sync/i_sync_repository.h"
#include "generated/messages.h"
#include "infrastructure/datasources/app_database.h"
#include "infrastructure/sessions/user_sessions_local_repository.h"
#include "infrastructure/sync/till_owner_repository.h"
#include "support/async.h"
#include "support/fake_server/fake_back_office.h"
#include "support/first_download_rig.h"
#include "support/kill_before_writes.h"
#include "support/sync_harness.h"

using namespace kelvu;
using namespace kelvu::test;
using namespace std::chrono_literals;

namespace {

constexpr qint64 kShopA = 1;
constexpr qint64 kTillA1 = 1;
constexpr qint64 kTillA2 = 2;
constexpr qint64 kShopB = 1001;
constexpr qint64 kTillB = 1001;

const char* const kOwnerFolder = "KELVU_OWNER_CHILD_DIR";
const char* const kOwnerApi = "KELVU_OWNER_CHILD_API";
const char* const kOwnerAccess = "KELVU_OWNER_CHILD_ACCESS";
const char* const kOwnerRefresh = "KELVU_OWNER_CHILD_REFRESH";
const char* const kOwnerWrites = "KELVU_OWNER_CHILD_WRITES";
const char* const kOwnerAgreed = "KELVU_OWNER_CHILD_AGREED";

// The child: the set-up of shop B's till over the folder's till, with the records named agreed
// to be lost, killed before the write the test names. It runs before main() when the test
// starts it.
int setUpShopBUntilKilled(const QString& folder) {
  int argc = 1;
  char name[] = "owner_child";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  auto settings = settingsFileIn(folder, true);
  useBackOffice(settings, qEnvironmentVariable(kOwnerApi));
  FirstDownloadRig rig(settings, folder);
  countCommitsAsWrites(*rig.db);
  auto choice = FirstDownloadRig::choose(
      Tokens{qEnvironmentVariable(kOwnerRefresh), qEnvironmentVariable(kOwnerAccess)}, kShopB,
      kTillB);
  choice.agreedLosses = qEnvironmentVariable(kOwnerAgreed).split(u',', Qt::SkipEmptyParts);
  auto bloc = rig.makeBloc();
  killBeforeWrite(qEnvironmentVariableIntValue(kOwnerWrites));
  if (!FirstDownloadRig::runToTheEnd(*bloc, choice)) return 2;
  return bloc->state().isAllDataSaved ? 0 : 3;
}

const bool g_ownerChild = [] {
  const QString folder = qEnvironmentVariable(kOwnerFolder);
  if (folder.isEmpty()) return false;
  std::_Exit(setUpShopBUntilKilled(folder));
}();

// The sign-in page the back office's ended session sends the till to, counted.
struct SignInPages : ISignInNavigator {
  void replaceWithSignIn() override { ++shown; }
  int shown = 0;
};

void copyFolder(const QString& from, const QString& to) {
  QDir().mkpath(to);
  for (const auto& entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QString target = to + QLatin1Char('/') + entry.fileName();
    if (entry.isDir())
      copyFolder(entry.filePath(), target);
    else
      ASSERT_TRUE(QFile::copy(entry.filePath(), target)) << target.toStdString();
  }
}

class ShopsOnOneTill : public ::testing::Test {
 protected:
  void SetUp() override {
    server.serve(FakeOrganization::generate(kShop));
    server.organization().name = QStringLiteral("Corner shop");
    FakeOrganization second = FakeOrganization::generate({.products = 8,
                                                          .categories = 2,
                                                          .customers = 3,
                                                          .seed = 77})
                                  .renumbered(kShopB - kShopA);
    second.name = QStringLiteral("Market hall");
    server.addOrganization(std::move(second));
  }
  void TearDown() override { appInjector().reset(); }

  // The till living in `folder`, as the program opens it at a start.
  struct Till {
    Till(const QString& folder, const QString& api)
        : settings(settingsFileIn(folder)), api(api) {
      useBackOffice(settings, api);
      rig = std::make_unique<FirstDownloadRig>(settings, folder);
      registerSyncData(rig->db);
      appInjector().registerSingleton<ISignInNavigator>(std::make_shared<SessionEndedNavigator>(
          [s = settings] { return s; }, [r = rig.get()] { return r->sessions; },
          [p = pages] { p->replaceWithSignIn(); }));
    }
    ~Till() {
      EXPECT_TRUE(waitIdle());
      appInjector().reset();
    }
    QString start() { return startUpDecision(rig->db, settings); }
    // What the question before a set-up for that till lists.
    OtherTillRecords question(qint64 organization, qint64 terminal) {
      return await(TillOwnerRepository(rig->db).recordsOfOtherTills({organization, terminal}));
    }
    // The first download of that till on the account's new sign-in; its end state.
    SyncOrganizationState setUp(const TokenPair& pair, qint64 organization, qint64 terminal,
                                QStringList agreed = {}) {
      auto choice =
          FirstDownloadRig::choose(Tokens{pair.refresh, pair.access}, organization, terminal);
      choice.agreedLosses = std::move(agreed);
      auto bloc = rig->makeBloc();
      EXPECT_TRUE(FirstDownloadRig::runToTheEnd(*bloc, choice));
      return bloc->state();
    }
    // One synchronisation, as the sales screen starts it for the stored terminal.
    SyncOutcome synchronise() {
      const auto terminal = settings->getInt(StorageKeys::selectedPosTerminalId).value_or(0);
      return await(appInjector().get<ISyncRepository>()->syncAndUpdate(std::nullopt, terminal),
                   60s);
    }
    QVariant scalar(const QString& sql, const QVariantList& params = {}) {
      return rig->scalar(sql, params);
    }
    QStringList column(const QString& sql) {
      QStringList out;
      for (const auto& row : await(rig->db->run([&](db::Connection& c) { return c.select(sql); })))
        out << row.first().toString();
      return out;
    }

    // What shop A's cashier made: a sale in cash, a new customer with a top-up, and her shift.
    struct Made {
      QString sale;
      QString customer;
      QString topUp;
      QString shift;
      QStringList all() const { return {sale, customer, topUp, shift}; }
    };
    Made makeEverything() {
      Made made;
      const qint64 staff =
          scalar("SELECT id FROM staff_members WHERE cashier_external_id IS NOT NULL ORDER BY id "
                 "LIMIT 1")
              .toLongLong();
      await(cashier_session::logIn(*settings, *rig->sessions, staff, QDateTime::currentDateTime()));
      made.shift = scalar("SELECT id FROM sessions WHERE end_session_time IS NULL").toString();
      made.sale = sellInCash(*rig->db, 6000);
      ClientsCompanion customer;
      made.customer = QUuid::createUuid().toString(QUuid::WithoutBraces);
      customer.id = made.customer;
      customer.firstName = QStringLiteral("Aziza");
      customer.lastName = QStringLiteral("Tursunova");
      await(rig->clients->addClient(customer));
      await(rig->clients->updateClientBalance(made.customer, 50000.0, QStringLiteral("Top-up"),
                                              staff, std::nullopt));
      made.topUp = scalar("SELECT id FROM client_transactions WHERE client_id = ?",
                          {made.customer})
                       .toString();
      return made;
    }

    std::shared_ptr<StorageHelper> settings;
    QString api;
    std::unique_ptr<FirstDownloadRig> rig;
    std::shared_ptr<SignInPages> pages = std::make_shared<SignInPages>();
  };

  // Every record id the uploads to `terminal` carried: orders, customers, their ledger entries
  // and shifts, taken or not.
  QSet<QString> sentTo(qint64 terminal) const {
    QSet<QString> ids;
    const QString prefix = QStringLiteral("/api/v1.0/pos/%1/").arg(terminal);
    for (const auto& request : server.requests()) {
      if (request.method != "POST" || !request.path.startsWith(prefix)) continue;
      for (const auto& value : request.json().toArray()) {
        const auto record = value.toObject();
        ids.insert(record.value(QLatin1String("offline_id")).toString());
        for (const auto& entry : record.value(QLatin1String("balance_history")).toArray())
          ids.insert(entry.toObject().value(QLatin1String("offline_id")).toString());
      }
    }
    return ids;
  }
  // None of `made` ever went to shop B or to shop A's other terminal.
  void expectKeptFromTheOthers(const QStringList& made) {
    for (const qint64 terminal : {kTillB, kTillA2}) {
      const auto sent = sentTo(terminal);
      for (const auto& id : made)
        EXPECT_FALSE(sent.contains(id)) << "sent to terminal " << terminal << ": "
                                        << id.toStdString();
    }
    auto* b = server.organizationById(kShopB);
    for (const auto& id : made) {
      EXPECT_FALSE(b->orders.contains(id) || b->shifts.contains(id) ||
                   b->customerByOfflineId(id))
          << "in shop B's books: " << id.toStdString();
      for (const auto& customer : b->customers)
        for (const auto& entry : customer.history)
          EXPECT_NE(entry.offlineId, id) << "in shop B's ledger";
    }
  }

  // Shop A's till set up, sold, its uploads not gone, and its session ended by the back office;
  // then the program started again. Gives what it made there.
  Till::Made soldInShopAThenSessionEnded(const QString& folder) {
    Till::Made made;
    {
      Till till(folder, server.baseUrl());
      const auto pair = server.issueTokens();
      EXPECT_TRUE(till.setUp(pair, kShopA, kTillA1).isAllDataSaved);
      EXPECT_TRUE(await(till.settings->setString(StorageKeys::language, QStringLiteral("en"))));
      EXPECT_EQ(till.start(), QLatin1String("cashierPasscodeNotSaved"));
      made = till.makeEverything();
      // Every upload fails for a while; then the back office ends the session.
      server.addFault(FakeEndpoint::terminals, FakeFault{FakeReply::detail(503, "Down")});
      EXPECT_TRUE(till.synchronise().failed());
      server.clearFaults();
      server.endSessions();
      EXPECT_TRUE(till.synchronise().failed());
      EXPECT_TRUE(waitUntil([&] { return till.pages->shown > 0; }));
    }
    // The session stays ended through a restart, in the language chosen; nothing is lost.
    Till till(folder, server.baseUrl());
    EXPECT_EQ(till.start(), QLatin1String("unauthenticated"));
    EXPECT_EQ(till.settings->getString(StorageKeys::language), QStringLiteral("en"));
    EXPECT_EQ(till.scalar("SELECT COUNT(*) FROM orders WHERE external_id IS NULL").toInt(), 1);
    return made;
  }

  static constexpr OrganizationShape kShop{.products = 8, .categories = 2, .customers = 3};
  FakeBackOffice server;
  QTemporaryDir dir;
};

TEST_F(ShopsOnOneTill, AnotherShopIsAskedAboutAndWhatIsLostThereNeverReachesIt) {
  const auto made = soldInShopAThenSessionEnded(dir.path());
  Till till(dir.path(), server.baseUrl());
  const auto pair = server.issueTokens();

  const auto asked = till.question(kShopB, kTillB);
  EXPECT_EQ(asked.owner.organizationId, kShopA);
  EXPECT_EQ(asked.owner.posTerminalId, kTillA1);
  EXPECT_EQ(asked.owner.organizationName, QStringLiteral("Corner shop"));
  EXPECT_EQ(asked.owner.posTerminalName, QStringLiteral("Till 1"));
  // Counted as a log-out would lose them: the sale, the customer with her money, the shift.
  QStringList listed;
  for (const auto& record : asked.records) listed << record.id;
  listed.sort();
  QStringList expected{made.sale, made.customer, made.shift};
  expected.sort();
  EXPECT_EQ(listed, expected);
  for (const auto& record : asked.records)
    if (record.kind == LostRecord::Kind::customer) EXPECT_EQ(record.amount, 50000.0);

  // Not agreed: the download stops before it removes or fetches anything.
  const int catalogues = server.countOf(FakeEndpoint::products);
  const auto stopped = till.setUp(pair, kShopB, kTillB);
  EXPECT_TRUE(stopped.isCategoriesFailed);
  EXPECT_EQ(stopped.categoriesErrorMessage, S().otherTillRecordsStopSetUp(3));
  EXPECT_FALSE(stopped.isAllDataSaved);
  EXPECT_EQ(till.scalar("SELECT COUNT(*) FROM orders").toInt(), 1);
  EXPECT_EQ(server.countOf(FakeEndpoint::products), catalogues);

  // Agreed: shop B's till, with nothing of shop A's, sells and sends only its own.
  ASSERT_TRUE(till.setUp(pair, kShopB, kTillB, listed).isAllDataSaved);
  for (const auto& table : {"orders", "clients", "client_transactions", "sessions", "carts"})
    EXPECT_EQ(till.column(QStringLiteral("SELECT id FROM %1 WHERE id IN ('%2')")
                              .arg(QLatin1String(table), made.all().join(QStringLiteral("','"))))
                  .size(),
              0)
        << table;
  EXPECT_EQ(till.scalar("SELECT COUNT(*) FROM products WHERE id < 1000").toInt(), 0)
      << "no goods of shop A";
  EXPECT_EQ(till.start(), QLatin1String("cashierPasscodeNotSaved"));
  EXPECT_EQ(till.settings->getString(StorageKeys::language), QStringLiteral("en"));
  const auto own = till.makeEverything();
  for (int pass = 0; pass < 2; ++pass) EXPECT_FALSE(till.synchronise().failed());
  const auto* b = server.organizationById(kShopB);
  ASSERT_TRUE(b->orders.contains(own.sale));
  EXPECT_EQ(b->orders.value(own.sale).terminalId, kTillB);
  expectKeptFromTheOthers(made.all());
  EXPECT_TRUE(server.organization().orders.isEmpty()) << "lost, as agreed";
}

TEST_F(ShopsOnOneTill, ItsOwnTillChosenAgainSendsEachRecordOnceToIt) {
  const auto made = soldInShopAThenSessionEnded(dir.path());
  Till till(dir.path(), server.baseUrl());
  EXPECT_TRUE(till.question(kShopA, kTillA1).isEmpty());
  ASSERT_TRUE(till.setUp(server.issueTokens(), kShopA, kTillA1).isAllDataSaved);
  for (int pass = 0; pass < 2; ++pass) EXPECT_FALSE(till.synchronise().failed());

  auto& a = server.organization();
  ASSERT_TRUE(a.orders.contains(made.sale));
  EXPECT_EQ(a.orders.value(made.sale).receipts, 1);
  EXPECT_EQ(a.orders.value(made.sale).terminalId, kTillA1);
  const auto* customer = a.customerByOfflineId(made.customer);
  ASSERT_TRUE(customer);
  EXPECT_EQ(customer->terminalId, kTillA1);
  ASSERT_EQ(customer->history.size(), 1);
  EXPECT_EQ(customer->history.first().offlineId, made.topUp);
  EXPECT_EQ(customer->history.first().receipts, 1);
  EXPECT_EQ(customer->history.first().amount, 50000.0);
  ASSERT_TRUE(a.shifts.contains(made.shift));
  EXPECT_EQ(a.shifts.value(made.shift).terminalId, kTillA1);
  expectKeptFromTheOthers(made.all());
}

TEST_F(ShopsOnOneTill, TheOtherTerminalOfTheSameShopIsAnotherTill) {
  const auto made = soldInShopAThenSessionEnded(dir.path());
  Till till(dir.path(), server.baseUrl());
  const auto asked = till.question(kShopA, kTillA2);
  EXPECT_EQ(asked.owner.posTerminalId, kTillA1);
  EXPECT_EQ(asked.records.size(), 3);
  const auto pair = server.issueTokens();
  EXPECT_TRUE(till.setUp(pair, kShopA, kTillA2).isCategoriesFailed);
  ASSERT_TRUE(till.setUp(pair, kShopA, kTillA2, QStringList(asked.ids().values())).isAllDataSaved);
  for (int pass = 0; pass < 2; ++pass) EXPECT_FALSE(till.synchronise().failed());
  expectKeptFromTheOthers(made.all());
}

// A brand-new till whose account is a cashier of shop A: the download, cut before its end,
// opened her shift there. That shift is shop A's: a set-up for shop B asks about it, and one for
// shop A sends it there.
TEST_F(ShopsOnOneTill, TheShiftACutFirstDownloadOpenedIsItsShops) {
  const auto& cashier = server.organization().staff.first();
  ASSERT_NE(cashier.cashierId, 0);
  const QJsonObject claims{{QStringLiteral("user_id"), cashier.userId}};
  QString shift;
  {
    Till till(dir.path(), server.baseUrl());
    const auto pair = server.issueTokens(1h, claims);
    auto choice = FirstDownloadRig::choose(Tokens{pair.refresh, pair.access}, kShopA, kTillA1);
    auto bloc = till.rig->makeBloc();
    bloc->add(choice.start());
    ASSERT_TRUE(waitUntil([&] { return bloc->state().isStaffLoaded; }, 60s));
    ASSERT_TRUE(FirstDownloadRig::waitForChainEnd(*bloc));
    shift = till.scalar("SELECT id FROM sessions WHERE end_session_time IS NULL").toString();
    ASSERT_FALSE(shift.isEmpty()) << "the account's cashier took the till";
  }
  Till till(dir.path(), server.baseUrl());
  EXPECT_EQ(till.start(), QLatin1String("unauthenticated"));
  const auto asked = till.question(kShopB, kTillB);
  EXPECT_EQ(asked.owner.organizationId, kShopA);
  EXPECT_EQ(asked.ids(), QSet<QString>{shift});
  ASSERT_TRUE(till.setUp(server.issueTokens(1h, claims), kShopA, kTillA1).isAllDataSaved);
  EXPECT_NE(till.start(), QLatin1String("unauthenticated"));
  for (int pass = 0; pass < 2; ++pass) EXPECT_FALSE(till.synchronise().failed());
  ASSERT_TRUE(server.organization().shifts.contains(shift));
  EXPECT_EQ(server.organization().shifts.value(shift).terminalId, kTillA1);
  expectKeptFromTheOthers({shift});
}

// Shop B's set-up over shop A's unsent records, agreed to be lost, killed before each of its
// writes: whatever it left, the next start and the set-ups that follow never send a record of A
// to B, and never lose one that was not agreed to.
TEST_F(ShopsOnOneTill, ASetUpOfAnotherShopKilledAnywhereNeverSendsItTheRecordsBefore) {
  const QString sold = dir.filePath(QStringLiteral("sold"));
  const auto made = soldInShopAThenSessionEnded(sold);
  QStringList agreed;
  {
    Till till(sold, server.baseUrl());
    agreed = QStringList(till.question(kShopB, kTillB).ids().values());
  }
  ASSERT_EQ(agreed.size(), 3);
  int kills = 0, movedByTheChild = 0;
  for (int writes = 0;; ++writes) {
    SCOPED_TRACE(testing::Message() << "killed before write " << writes + 1);
    ASSERT_LT(writes, 200) << "the set-up never ended";
    const QString folder = dir.filePath(QStringLiteral("kill%1").arg(writes));
    ASSERT_NO_FATAL_FAILURE(copyFolder(sold, folder));
    const auto pair = server.issueTokens();
    const bool killed = runChild({{kOwnerFolder, folder},
                                  {kOwnerApi, server.baseUrl()},
                                  {kOwnerAccess, pair.access},
                                  {kOwnerRefresh, pair.refresh},
                                  {kOwnerWrites, QString::number(writes)},
                                  {kOwnerAgreed, agreed.join(u',')}});

    Till till(folder, server.baseUrl());
    const QString page = till.start();
    const auto left = till.column(QStringLiteral("SELECT id FROM orders UNION ALL SELECT id FROM "
                                                 "clients UNION ALL SELECT id FROM sessions"));
    const bool moved = !left.contains(made.sale);
    if (moved) {
      // All of A's went together, as agreed, and the till is B's.
      for (const auto& id : made.all()) EXPECT_FALSE(left.contains(id)) << id.toStdString();
      movedByTheChild += killed;
    } else {
      for (const auto& id : agreed) EXPECT_TRUE(left.contains(id)) << id.toStdString();
    }
    if (page == QLatin1String("unauthenticated")) {
      // Set up again: still asked while A's records are there; then B's.
      const auto asked = till.question(kShopB, kTillB);
      EXPECT_EQ(asked.ids(), moved ? QSet<QString>() : QSet<QString>(agreed.begin(), agreed.end()));
      ASSERT_TRUE(till.setUp(server.issueTokens(), kShopB, kTillB, agreed).isAllDataSaved);
      EXPECT_NE(till.start(), QLatin1String("unauthenticated"));
    } else {
      EXPECT_TRUE(moved) << "a till set up for B with A's records at " << page.toStdString();
    }
    EXPECT_EQ(till.settings->getInt(StorageKeys::selectedOrganizationId), kShopB);
    EXPECT_FALSE(till.synchronise().failed());
    expectKeptFromTheOthers(made.all());
    if (!killed) break;
    ++kills;
  }
  EXPECT_GE(kills, 10);
  EXPECT_GE(movedByTheChild, 1) << "no kill came after the move";
}

}  // namespace
