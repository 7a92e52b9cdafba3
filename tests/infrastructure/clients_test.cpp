// Customers, their ledger, the bulk update from the server and the upload queries, on a real
// encrypted database. Every scenario that writes ledger entries checks that each customer's
// balance, wherever it is read, is the sum of its ledger.
// ctest-label: integration

#include <gtest/gtest.h>

#include <QObject>

#include "core/logging.h"
#include "infrastructure/clients/clients_dao.h"
#include "infrastructure/clients/clients_repository.h"
#include "infrastructure/clients/clients_sync_dao.h"
#include "support/async.h"
#include "support/qt_gtest_printers.h"
#include "support/temp_app_database.h"

using namespace kelvu;
using kelvu::test::await;
using namespace std::chrono_literals;

namespace {

// Records what a repository watch delivers, in order, so a test can wait for a delivery and then
// look at it. The callbacks capture this, so a collector has to outlive its subscription. The
// tests get that by declaring collectors before the subscriptions, which are then destroyed first.
template <typename T>
struct Collector {
  QList<T> values;
  std::optional<LocalFailureException> error;
  // Needs at least one delivery, since QList::last() on an empty list is invalid. Call waitFor(1)
  // first.
  const T& last() const { return values.last(); }
  auto onData() {
    return [this](const T& v) { values.append(v); };
  }
  auto onError() {
    return [this](const LocalFailureException& e) { error = e; };
  }
  // The count is the total since the subscription began, not the number of new deliveries. After
  // the initial snapshot, waitFor(2) therefore means one further delivery.
  bool waitFor(int count) {
    return test::waitUntil([&] { return values.size() >= count; });
  }
};

// Keeps the order of the list, so comparing the result with expected ids checks the sorting as
// well as the selection.
QStringList ids(const QList<Client>& clients) {
  QStringList out;
  for (const auto& c : clients) out << c.id;
  return out;
}
QStringList ids(const QList<ClientWithBalance>& clients) {
  QStringList out;
  for (const auto& c : clients) out << c.client.id;
  return out;
}

// Gives each test its own database, with the repository, the DAO below it and the sync DAO all
// working on that one connection object. Tests write through the repository, or through raw SQL
// where they need a state or a timestamp that it would not produce, and read back through the
// helpers below.
class ClientsTest : public ::testing::Test {
 protected:
  ClientsTest() : dao(std::make_shared<ClientsDao>(tdb.db)), repo(dao), sync(tdb.db) {
    test::ownTill(*tdb.db);
  }

  // A customer with a chosen id; the other columns take their defaults.
  void addClient(const QString& id, const QString& first, const QString& last = QStringLiteral("X"),
                 qint64 status = 1, const QString& barcode = {}) {
    ClientsCompanion c;
    c.id = id;
    c.firstName = first;
    c.lastName = last;
    c.status = status;
    // A null barcode leaves the column unset so that its default applies. An empty but non-null
    // string would be written explicitly.
    if (!barcode.isNull()) c.barcodeId = barcode;
    await(repo.addClient(c));
  }
  // Creates the user first, because the staff row refers to it by user_id. The username is built
  // from the user id, so user 50 becomes anna50, which the ledger test relies on. Without a
  // cashierId the column is bound as NULL.
  void addStaff(qint64 staffId, qint64 userId, std::optional<qint64> cashierId) {
    tdb.exec(QStringLiteral("INSERT INTO users (id, username, first_name, last_name) VALUES (?, "
                            "?, 'Anna', 'Berg')"),
             {userId, QStringLiteral("anna%1").arg(userId)});
    tdb.exec(QStringLiteral("INSERT INTO staff_members (id, user_id, cashier_external_id, "
                            "password) VALUES (?, ?, ?, '')"),
             {staffId, userId, cashierId ? QVariant(*cashierId) : QVariant()});
  }
  // Reads the row with plain SQL, so it also returns deleted customers, which the repository's
  // look-ups hide. The result is dereferenced unchecked, so the id must exist.
  Client stored(const QString& id) {
    return Client::fromRow(*await(tdb.db->run([id](db::Connection& c) {
      return c.selectOne(QStringLiteral("SELECT * FROM clients WHERE id = ?"), {id});
    })));
  }
  QList<ClientTransaction> ledger(const QString& id) {
    return await(repo.getClientBalanceHistory(id));
  }

  // Every customer's balance, as each reader gives it, equals the sum of its ledger.
  void expectBalancesAreLedgerSums() {
    // Compares three readings: the watched list, the single balance query and a sum made here from
    // the history. The watched list leaves out deleted customers, so a test that deletes one has
    // to check that balance itself.
    Collector<QList<ClientWithBalance>> all;
    QObject receiver;
    auto sub = repo.watchClientsWithBalance(&receiver, all.onData());
    ASSERT_TRUE(all.waitFor(1));
    for (const auto& row : all.last()) {
      double sum = 0.0;
      for (const auto& entry : ledger(row.client.id)) sum += entry.amount;
      // Balances are doubles and may be added up in a different order by the database, hence a
      // tolerance instead of equality.
      EXPECT_NEAR(row.balance, sum, 1e-9) << row.client.id.toStdString();
      EXPECT_NEAR(await(repo.getClientBalance(row.client.id)), sum, 1e-9);
    }
  }

  // Has to stay the first member: the DAOs are built from tdb.db, and members are constructed in
  // declaration order and destroyed in reverse, so the database also outlives them.
  test::TempAppDatabase tdb;
  std::shared_ptr<ClientsDao> dao;
  ClientsRepository repo;
  ClientsSyncDao sync;
};

TEST_F(ClientsTest, ANewCustomerTakesItsDefaults) {
  // Stored times are whole seconds. Were the milliseconds kept here, a row created at 12:00:00.700
  // would read back as 12:00:00 and seem older than the moment before it.
  const QDateTime before = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
  ClientsCompanion c;
  c.firstName = QStringLiteral("Anna");
  c.lastName = QStringLiteral("Berg");
  c.gender = 2;
  c.phoneNumber = std::optional<QString>(QStringLiteral("998901234567"));
  await(repo.addClient(c));
  const Client row = Client::fromRow(tdb.rows(QStringLiteral("SELECT * FROM clients")).first());
  // QUuid::fromString gives a null UUID for malformed text, so this checks that the generated id
  // is well formed, not merely present.
  EXPECT_FALSE(QUuid::fromString(row.id).isNull());
  EXPECT_FALSE(QUuid::fromString(row.qrCodeId).isNull());
  EXPECT_NE(row.id, row.qrCodeId);
  EXPECT_EQ(row.externalId, 0);
  EXPECT_EQ(row.barcodeId, QString());
  EXPECT_EQ(row.status, 1);
  EXPECT_FALSE(row.synced);
  EXPECT_FALSE(row.isDeleted);
  EXPECT_GE(row.createdAt, before);
  EXPECT_EQ(row.createdAt, row.updatedAt);

  // The last name has no default, so an insert without it must fail and reach the caller as a
  // LocalFailureException.
  ClientsCompanion nameless;
  nameless.firstName = QStringLiteral("Only");
  EXPECT_THROW(await(repo.addClient(nameless)), LocalFailureException);
}

TEST_F(ClientsTest, ListsAndLookUpsHideDeletedAndInactiveCustomersWhereTheyShould) {
  addStaff(5, 50, 500);
  addClient(QStringLiteral("a"), QStringLiteral("Bob"), QStringLiteral("Zed"), 1,
            QStringLiteral("111"));
  addClient(QStringLiteral("b"), QStringLiteral("Bob"), QStringLiteral("Abe"), 0,
            QStringLiteral("222"));
  addClient(QStringLiteral("c"), QStringLiteral("Alf"), QStringLiteral("Q"), 1,
            QStringLiteral("333"));
  addClient(QStringLiteral("d"), QStringLiteral("Dan"), QStringLiteral("Q"), 1,
            QStringLiteral("444"));
  // Entries name staff member 5, added above. Customer c ends at 30 - 5 = 25, and d gets an entry
  // before its deletion so that there is a ledger left to check.
  await(repo.updateClientBalance(QStringLiteral("c"), 30.0, {}, 5, std::nullopt));
  await(repo.updateClientBalance(QStringLiteral("c"), -5.0, {}, 5, std::nullopt));
  await(repo.updateClientBalance(QStringLiteral("d"), 10.0, {}, 5, std::nullopt));
  await(repo.deleteClient(QStringLiteral("d")));

  QObject receiver;
  Collector<QList<Client>> all, active;
  Collector<QList<ClientWithBalance>> allBalances, activeBalances;
  auto s1 = repo.watchClients(&receiver, all.onData());
  auto s2 = repo.watchActiveClients(&receiver, active.onData());
  auto s3 = repo.watchClientsWithBalance(&receiver, allBalances.onData());
  auto s4 = repo.watchActiveClientsWithBalance(&receiver, activeBalances.onData());
  ASSERT_TRUE(all.waitFor(1) && active.waitFor(1) && allBalances.waitFor(1) &&
              activeBalances.waitFor(1));
  // Sorted by first name, then last name: Alf Q, Bob Abe, Bob Zed. The two Bobs were inserted in
  // the opposite order, so insertion order would not pass.
  EXPECT_EQ(ids(all.last()), QStringList({"c", "b", "a"}));
  EXPECT_EQ(ids(active.last()), QStringList({"c", "a"}));
  EXPECT_EQ(ids(allBalances.last()), QStringList({"c", "b", "a"}));
  EXPECT_EQ(ids(activeBalances.last()), QStringList({"c", "a"}));
  EXPECT_EQ(allBalances.last()[0].balance, 25.0);
  // Customer b has no ledger entries at all. It must still be listed, with a balance of zero, and
  // not drop out of the query that adds the ledger.
  EXPECT_EQ(allBalances.last()[1].balance, 0.0);
  EXPECT_EQ(allBalances.last()[1].client, stored(QStringLiteral("b")));

  const Client a = stored(QStringLiteral("a"));
  const Client b = stored(QStringLiteral("b"));
  const Client d = stored(QStringLiteral("d"));
  // The look-ups differ on purpose: by id an inactive customer is still found, while a QR code or
  // barcode finds active ones only. A deleted customer is found by none of them. The expected rows
  // come from stored(), which bypasses these filters.
  struct Case {
    const char* what;
    std::optional<Client> found;
    std::optional<Client> expected;
  } cases[] = {
      {"by id, active", await(repo.getClientById("a")), a},
      {"by id, inactive", await(repo.getClientById("b")), b},
      {"by id, deleted", await(repo.getClientById("d")), std::nullopt},
      {"by id, unknown", await(repo.getClientById("zz")), std::nullopt},
      {"by QR, active", await(repo.getClientByQRCodeId(a.qrCodeId)), a},
      {"by QR, inactive", await(repo.getClientByQRCodeId(b.qrCodeId)), std::nullopt},
      {"by QR, deleted", await(repo.getClientByQRCodeId(d.qrCodeId)), std::nullopt},
      {"by barcode, active", await(repo.getClientByBarcodeId("111")), a},
      {"by barcode, inactive", await(repo.getClientByBarcodeId("222")), std::nullopt},
      {"by barcode, deleted", await(repo.getClientByBarcodeId("444")), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(c.found, c.expected) << c.what;

  // Deletion is soft: the row and its ledger stay.
  EXPECT_TRUE(d.isDeleted);
  EXPECT_FALSE(d.synced);
  EXPECT_EQ(ledger(QStringLiteral("d")).size(), 1);
  EXPECT_EQ(await(repo.getClientBalance(QStringLiteral("d"))), 10.0);
  // An unknown id gives the sum of no entries, which is zero and not a failure.
  EXPECT_EQ(await(repo.getClientBalance(QStringLiteral("nobody"))), 0.0);
  expectBalancesAreLedgerSums();
}

TEST_F(ClientsTest, BarcodeLookUp) {
  addClient(QStringLiteral("plain"), QStringLiteral("A"), QStringLiteral("A"), 1,
            QStringLiteral("ABC123"));
  addClient(QStringLiteral("longer"), QStringLiteral("B"), QStringLiteral("B"), 1,
            QStringLiteral("XABC123X"));
  addClient(QStringLiteral("percent"), QStringLiteral("C"), QStringLiteral("C"), 1,
            QStringLiteral("70%OFF"));
  addClient(QStringLiteral("underscore"), QStringLiteral("D"), QStringLiteral("D"), 1,
            QStringLiteral("A_B"));
  // Has no barcode, so it is the row that an unguarded search for an empty code would pick up.
  addClient(QStringLiteral("nocard"), QStringLiteral("E"), QStringLiteral("E"));

  struct Case {
    QString code;
    std::optional<QString> id;
  } cases[] = {
      {"ABC123", "plain"},      // exact wins over the longer code that contains it
      {"  ABC123\t", "plain"},  // blanks around the scan are ignored
      {"BC12", "plain"},        // contained; either holder would do, see below
      {"XABC", "longer"},       // contained in one code only
      {"xabc123x", "longer"},   // LIKE folds ASCII case
      {"", std::nullopt},       // an empty scan matches nobody, not the customers
      {"   ", std::nullopt},    //   without a card
      {"%", "percent"},         // % and _ match only themselves, where a wildcard would
      {"7%F", std::nullopt},    //   match 70%OFF, and A_ would match ABC123 first
      {"0%O", "percent"},       //
      {"_", "underscore"},      //
      {"A_", "underscore"},     //
      {"ZZZ", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto found = await(repo.getClientByBarcodeId(c.code));
    // BC12 lies inside both ABC123 and XABC123X and equals neither, so no rule prefers one holder.
    // The test accepts both instead of fixing an order.
    if (c.code == QLatin1String("BC12")) {
      ASSERT_TRUE(found.has_value());
      EXPECT_TRUE(found->id == QLatin1String("plain") || found->id == QLatin1String("longer"));
      continue;
    }
    // Reduces the found customer to its id, so that a miss and an expected miss compare as two
    // empty optionals.
    EXPECT_EQ(found ? std::optional<QString>(found->id) : std::nullopt, c.id)
        << "code '" << c.code.toStdString() << "'";
  }
}

TEST_F(ClientsTest, LocalWritesMarkTheCustomerUnsyncedAndWatchesFollow) {
  addStaff(5, 50, 500);
  addClient(QStringLiteral("a"), QStringLiteral("Ann"));
  // Puts the customer in the state it has after a synchronisation. The update time lies far in the
  // past, so a fresh stamp can be told from an untouched one.
  tdb.exec(QStringLiteral("UPDATE clients SET synced = 1, external_id = 9, updated_at = 1000"));
  tdb.exec(QStringLiteral("INSERT INTO accounts (id, name, type) VALUES (3, 'Cash', 0)"));

  QObject receiver;
  Collector<QList<Client>> plain;
  Collector<QList<ClientWithBalance>> balances;
  auto s1 = repo.watchClients(&receiver, plain.onData());
  auto s2 = repo.watchClientsWithBalance(&receiver, balances.onData());
  ASSERT_TRUE(plain.waitFor(1) && balances.waitFor(1));

  // A manual entry: the customer goes up again with it.
  const QDateTime before = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
  await(repo.updateClientBalance(QStringLiteral("a"), 40.0, QStringLiteral("top-up"), 5, 3));
  // Both watches must deliver again: the balance changes through the new ledger entry, the plain
  // list through the synced mark on the customer's own row.
  ASSERT_TRUE(balances.waitFor(2) && plain.waitFor(2));
  EXPECT_EQ(balances.last().first().balance, 40.0);
  EXPECT_FALSE(plain.last().first().synced);
  Client a = stored(QStringLiteral("a"));
  EXPECT_FALSE(a.synced);
  EXPECT_GE(a.updatedAt, before);
  ClientTransaction entry = ledger(QStringLiteral("a")).first();
  EXPECT_EQ(entry.amount, 40.0);
  EXPECT_EQ(entry.description, QStringLiteral("top-up"));
  EXPECT_EQ(entry.staffId, 5);
  EXPECT_EQ(entry.accountId, std::optional<qint64>(3));
  EXPECT_EQ(entry.orderId, std::nullopt);
  EXPECT_FALSE(entry.synced);
  expectBalancesAreLedgerSums();

  // A withdrawal beyond the balance is written as it is.
  await(repo.updateClientBalance(QStringLiteral("a"), -100.0, {}, 5, std::nullopt));
  // 40 - 100 = -60: the balance is neither clamped at zero nor is the entry refused.
  EXPECT_EQ(await(repo.getClientBalance(QStringLiteral("a"))), -60.0);
  expectBalancesAreLedgerSums();

  // An order's entry leaves the customer alone.
  tdb.exec(QStringLiteral("UPDATE clients SET synced = 1, updated_at = 1000"));
  tdb.exec(
      QStringLiteral("INSERT INTO orders (id, cart_id, total_price, total_price_without_discount, "
                     "date) VALUES ('o1', 1, 5, 5, 0)"));
  await(repo.updateClientBalanceWithOrder(QStringLiteral("a"), -5.0, QStringLiteral("order"),
                                          QStringLiteral("o1"), 5));
  // Waits for the value, -60 - 5 = -65, and not for a number of deliveries, because the earlier
  // withdrawal may have caused deliveries of its own.
  ASSERT_TRUE(test::waitUntil([&] { return balances.last().first().balance == -65.0; }));
  a = stored(QStringLiteral("a"));
  EXPECT_TRUE(a.synced);
  EXPECT_EQ(a.updatedAt.toSecsSinceEpoch(), 1000);
  const auto entries = ledger(QStringLiteral("a"));
  // Looked up by its order id, not by position: the entries can fall within the same second, so
  // the newest-first order need not tell them apart.
  entry = *std::find_if(entries.begin(), entries.end(),
                        [](const ClientTransaction& t) { return t.orderId.has_value(); });
  EXPECT_EQ(entry.orderId, std::optional<QString>(QStringLiteral("o1")));
  EXPECT_EQ(entry.accountId, std::nullopt);
  EXPECT_FALSE(entry.synced);
  expectBalancesAreLedgerSums();

  // Updates write what the customer form edits, stamped now and unsynced, over a row that a
  // synchronisation changed since the form read it; unknown ids change nothing.
  a = stored(QStringLiteral("a"))
          .withFirstName(QStringLiteral("Anne"))
          .withLastName(QStringLiteral("Berg"))
          .withGender(2)
          .withStatus(0)
          .withSynced(true);
  // Runs after the copy in a was taken, so the copy is now stale: it still has external id 9 where
  // the row has 77. Writing the whole copy back would undo these columns. The copy also claims
  // synced and status 0, and neither may reach the row.
  tdb.exec(
      QStringLiteral("UPDATE clients SET external_id = 77, barcode_id = 'S-77', "
                     "qr_code_id = 'q-77', is_deleted = 1, synced = 1 WHERE id = 'a'"));
  await(repo.updateClient(a));
  const Client saved = stored(QStringLiteral("a"));
  EXPECT_EQ(saved.firstName, QStringLiteral("Anne"));
  EXPECT_EQ(saved.lastName, QStringLiteral("Berg"));
  EXPECT_EQ(saved.gender, 2);
  EXPECT_FALSE(saved.synced);
  EXPECT_EQ(saved.externalId, 77);
  EXPECT_EQ(saved.barcodeId, QStringLiteral("S-77"));
  EXPECT_EQ(saved.qrCodeId, QStringLiteral("q-77"));
  EXPECT_TRUE(saved.isDeleted) << "a deletion from the server is not undone";
  EXPECT_EQ(saved.status, 1) << "the status has its own write";
  // These calls go to the DAO directly because its result tells whether a row was changed.
  EXPECT_FALSE(await(dao->updateClientStatus(QStringLiteral("zz"), 1)));
  EXPECT_FALSE(await(dao->deleteClient(QStringLiteral("zz"))));
  Client ghost = a;
  ghost.id = QStringLiteral("zz");
  EXPECT_FALSE(await(dao->updateClient(ghost)));
}

TEST_F(ClientsTest, AManualEntryAndItsUnsyncedMarkAreWrittenTogetherOrNotAtAll) {
  addStaff(5, 50, 500);
  addClient(QStringLiteral("a"), QStringLiteral("Ann"));
  tdb.exec(QStringLiteral("UPDATE clients SET synced = 1"));
  // A temporary trigger exists only on the connection that created it, so this works because the
  // repository shares tdb's database. RAISE(ABORT) undoes just the failing statement. An entry
  // already inserted disappears only if both writes share one transaction that is rolled back.
  tdb.exec(
      QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON clients BEGIN "
                     "SELECT RAISE(ABORT, 'customer locked'); END"));
  EXPECT_THROW(await(repo.updateClientBalance(QStringLiteral("a"), 10.0, {}, 5, std::nullopt)),
               LocalFailureException);
  EXPECT_TRUE(ledger(QStringLiteral("a")).isEmpty());
  EXPECT_TRUE(stored(QStringLiteral("a")).synced);
  tdb.exec(QStringLiteral("DROP TRIGGER refuse"));

  // An entry for a customer that does not exist breaks the foreign key.
  EXPECT_THROW(await(repo.updateClientBalance(QStringLiteral("ghost"), 1.0, {}, 5, std::nullopt)),
               LocalFailureException);
  expectBalancesAreLedgerSums();
}

TEST_F(ClientsTest, LedgerWithStaffNewestFirst) {
  addStaff(5, 50, 500);
  addStaff(6, 60, std::nullopt);
  addClient(QStringLiteral("a"), QStringLiteral("Ann"));
  // Inserts by SQL because the test needs chosen times, and an entry without staff. The times 300,
  // 200 and 100 are distinct, so newest first has one possible order.
  const auto entry = [&](const char* id, qint64 at, QVariant staff) {
    tdb.exec(QStringLiteral("INSERT INTO client_transactions (id, client_id, staff_id, amount, "
                            "created_at) VALUES (?, 'a', ?, 1.5, ?)"),
             {QString::fromLatin1(id), staff, at});
  };
  entry("cashier", 300, 5);
  entry("nobody", 200, QVariant());
  entry("admin", 100, 6);

  const auto rows = await(repo.getClientBalanceHistoryWithStaff(QStringLiteral("a")));
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0].transaction.id, QStringLiteral("cashier"));
  EXPECT_EQ(rows[1].transaction.id, QStringLiteral("nobody"));
  EXPECT_EQ(rows[2].transaction.id, QStringLiteral("admin"));

  // The expected staff member mirrors addStaff(5, 50, 500): user 50 is anna50, and the cashier
  // part carries the external id 500. Staff member 6 has no cashier id, so its cashier part must
  // be absent altogether.
  StaffMemberEntity cashier;
  cashier.id = 5;
  cashier.staff.id = 5;
  cashier.staff.user = UserEntity{50, "anna50", "Anna", "Berg", std::nullopt, std::nullopt};
  cashier.staff.asCashier = StaffInfoEntity{500, QString()};
  EXPECT_EQ(rows[0].staff, cashier);
  EXPECT_EQ(rows[1].staff, std::nullopt);
  ASSERT_TRUE(rows[2].staff.has_value());
  EXPECT_EQ(rows[2].staff->staff.asCashier, std::nullopt);
  // Index 2 is used in both histories, so this checks that they agree on the order as well as on
  // the entry's content.
  EXPECT_EQ(rows[2].transaction, await(repo.getClientBalanceHistory(QStringLiteral("a")))[2]);

  // Removing the staff member keeps the entry and the balance, without staff.
  tdb.exec(QStringLiteral("DELETE FROM users WHERE id = 50"));
  // Deleting the user takes its staff row along and sets staff_id on the entry to null. The entry
  // itself must survive: three entries of 1.5 still add up to 4.5.
  const auto after = await(repo.getClientBalanceHistoryWithStaff(QStringLiteral("a")));
  EXPECT_EQ(after[0].staff, std::nullopt);
  EXPECT_EQ(after[0].transaction.staffId, std::nullopt);
  EXPECT_EQ(await(repo.getClientBalance(QStringLiteral("a"))), 4.5);
  expectBalancesAreLedgerSums();
}

// Derives the names, QR code and barcode from the id, so two calls with the same id describe the
// same customer: 9 gives R9, qr-9 and B9. Without an offlineId the customer is one that was not
// created on this device.
RemoteClientEntity remote(qint64 id, double balance, std::optional<QString> offlineId = {}) {
  RemoteClientEntity r;
  r.id = id;
  r.firstName = QStringLiteral("R%1").arg(id);
  r.lastName = QStringLiteral("L");
  r.balance = balance;
  r.offlineId = offlineId;
  r.uuid = QStringLiteral("qr-%1").arg(id);
  r.barcodeId = QStringLiteral("B%1").arg(id);
  r.date = QDateTime::fromSecsSinceEpoch(1700000000);
  return r;
}

TEST_F(ClientsTest, DownloadsBringEachBalanceToTheServersWithOneEntry) {
  addStaff(5, 50, 500);
  // A customer made here, uploaded, with 100.0 in its ledger.
  addClient(QStringLiteral("local-1"), QStringLiteral("Own"));
  await(repo.updateClientBalance(QStringLiteral("local-1"), 100.0, {}, 5, std::nullopt));
  tdb.exec(QStringLiteral("UPDATE client_transactions SET synced = 1"));
  tdb.exec(QStringLiteral("UPDATE clients SET synced = 1, external_id = 9"));

  // The steps build on each other, so their order matters. The entries field is the total length
  // of the customer's ledger after the step, not the number added by it.
  struct Step {
    const char* what;
    QList<RemoteClientEntity> list;
    QString id;
    double balance;
    int entries;
  } steps[] = {
      {"an unknown customer becomes reversed_57", {remote(57, 0.0)}, "reversed_57", 0.0, 0},
      {"the same download again touches its row", {remote(57, 0.0)}, "reversed_57", 0.0, 0},
      {"a negative server balance", {remote(58, -20.0)}, "reversed_58", -20.0, 1},
      {"our customer: 150 on the server, 100 here",
       {remote(9, 150.0, "local-1")},
       "local-1",
       150.0,
       2},
      {"an identical download adds nothing", {remote(9, 150.0, "local-1")}, "local-1", 150.0, 2},
      {"rounding noise adds nothing", {remote(9, 150.004, "local-1")}, "local-1", 150.0, 2},
      {"a minor unit does", {remote(9, 150.01, "local-1")}, "local-1", 150.01, 3},
      {"a list naming one customer twice is reconciled once, by the last",
       {remote(60, 5.0), remote(60, 7.0)},
       "reversed_60",
       7.0,
       1},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    await(repo.updateAllClients(step.list));
    const Client row = stored(step.id);
    EXPECT_TRUE(row.synced);
    EXPECT_FALSE(row.isDeleted);
    // The reconciling entry is the server's balance minus the local one: 150 - 100 = 50. At
    // 150.004 the difference of 0.004 is ignored and the balance must stay exactly 150.0, which
    // this tight tolerance can tell apart. At 150.01 an entry of 0.01 follows. Customer 60 gets a
    // single entry of 7, not 5 and then 2.
    EXPECT_NEAR(await(repo.getClientBalance(step.id)), step.balance, 1e-9);
    EXPECT_EQ(ledger(step.id).size(), step.entries);
    expectBalancesAreLedgerSums();
  }
  // local-1, reversed_57, reversed_58 and reversed_60: repeated downloads and the doubled customer
  // made no extra rows.
  EXPECT_EQ(tdb.scalar(QStringLiteral("SELECT COUNT(*) FROM clients")).toInt(), 4);

  // The server's values overwrite ours; reconciliation entries are synced and carry no one.
  const Client own = stored(QStringLiteral("local-1"));
  EXPECT_EQ(own.externalId, 9);
  EXPECT_EQ(own.qrCodeId, QStringLiteral("qr-9"));
  EXPECT_EQ(own.barcodeId, QStringLiteral("B9"));
  EXPECT_EQ(own.createdAt.toSecsSinceEpoch(), 1700000000);
  for (const auto& entry : ledger(QStringLiteral("reversed_58"))) {
    EXPECT_EQ(entry.description, QStringLiteral("Balance sync from backend"));
    EXPECT_TRUE(entry.synced);
    EXPECT_EQ(entry.staffId, std::nullopt);
    EXPECT_EQ(entry.orderId, std::nullopt);
    EXPECT_EQ(entry.accountId, std::nullopt);
  }

  // Deleted on the server: soft-deleted here, ledger kept, no entry added.
  RemoteClientEntity gone = remote(9, 999.0, "local-1");
  // The balance of 999 differs from the local 150.01 on purpose: if deleted customers were
  // reconciled too, a fourth ledger entry would appear.
  gone.isDeleted = true;
  await(repo.updateAllClients({gone, remote(404, 0.0)}));
  const Client deleted = stored(QStringLiteral("local-1"));
  EXPECT_TRUE(deleted.isDeleted);
  EXPECT_TRUE(deleted.synced);
  EXPECT_EQ(ledger(QStringLiteral("local-1")).size(), 3);
  EXPECT_FALSE(await(repo.getClientById(QStringLiteral("local-1"))).has_value());
  expectBalancesAreLedgerSums();

  // A deletion that carries no server id hides no customer that the server never accepted.
  addClient(QStringLiteral("fresh"), QStringLiteral("Fresh"));
  // Id 0 is also the external id of a customer not yet uploaded, such as fresh. Matching the
  // deletion on that number alone would delete every such customer.
  RemoteClientEntity noId = remote(0, 0.0);
  noId.isDeleted = true;
  RemoteClientEntity noQr = remote(99, 0.0);
  noQr.uuid.clear();
  await(repo.updateAllClients({noId, noQr}));
  EXPECT_FALSE(stored(QStringLiteral("fresh")).isDeleted);

  // A customer downloaded without a QR code is no match for an empty scan.
  EXPECT_TRUE(stored(QStringLiteral("reversed_99")).qrCodeId.isEmpty());
  // The stored code and the scan are both empty here, so a plain equality test would find
  // reversed_99.
  EXPECT_EQ(await(repo.getClientByQRCodeId(QString())), std::nullopt);

  // An empty list changes nothing.
  const auto before = tdb.rows(QStringLiteral("SELECT * FROM clients ORDER BY id"));
  await(repo.updateAllClients({}));
  EXPECT_EQ(tdb.rows(QStringLiteral("SELECT * FROM clients ORDER BY id")), before);
}

TEST_F(ClientsTest, AFailedDownloadWritesNothing) {
  tdb.exec(
      QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON client_transactions "
                     "BEGIN SELECT RAISE(ABORT, 'ledger locked'); END"));
  // The first customer needs no ledger entry and could be written before the second one, with its
  // 10.0, hits the trigger. Finding no customers afterwards shows that the whole list is one
  // transaction.
  EXPECT_THROW(await(repo.updateAllClients({remote(1, 0.0), remote(2, 10.0)})),
               LocalFailureException);
  EXPECT_EQ(tdb.scalar(QStringLiteral("SELECT COUNT(*) FROM clients")).toInt(), 0);
  EXPECT_EQ(tdb.scalar(QStringLiteral("SELECT COUNT(*) FROM client_transactions")).toInt(), 0);
}

// Needs no database, as the mapping is a static function. Only whole words or their initials
// count: males gives 0, like an empty or missing word.
TEST(ClientsDaoGender, GenderWordsIgnoreCase) {
  const struct {
    std::optional<QString> word;
    qint64 code;
  } cases[] = {{"Male", 1}, {"m", 1}, {"F", 2},          {"female", 2},
               {"", 0},     {"x", 0}, {std::nullopt, 0}, {"males", 0}};
  for (const auto& c : cases) EXPECT_EQ(ClientsDao::mapGenderToInt(c.word), c.code);
}

TEST_F(ClientsTest, UploadSelectsWhatTheServerLacksAndMarksOnlyWhatWentUp) {
  addStaff(5, 50, 500);
  addClient(QStringLiteral("new"), QStringLiteral("N"));
  addClient(QStringLiteral("known"), QStringLiteral("K"));
  addClient(QStringLiteral("never"), QStringLiteral("V"));
  addClient(QStringLiteral("gone"), QStringLiteral("G"));
  // Makes this customer the oldest. The upload list is expected oldest first, so gone must come
  // before new although it was added last.
  tdb.exec(QStringLiteral("UPDATE clients SET created_at = 10 WHERE id = 'gone'"));
  tdb.exec(QStringLiteral("UPDATE clients SET synced = 1, external_id = 3 WHERE id = 'known'"));
  // Marked as synced but with external id 0: the server never gave it an id, so it must be
  // uploaded in spite of the mark.
  tdb.exec(QStringLiteral("UPDATE clients SET synced = 1 WHERE id = 'never'"));
  await(repo.deleteClient(QStringLiteral("gone")));
  // Three different reasons to be selected: a deletion not yet reported, a customer never sent,
  // and one without a server id. Only known, synced and with external id 3, is left out.
  EXPECT_EQ(ids(await(sync.getUnsyncedClients(test::kTestTill))), QStringList({"gone", "new", "never"}));

  await(repo.updateClientBalance(QStringLiteral("new"), 10.0, {}, 5, std::nullopt));
  tdb.exec(
      QStringLiteral("INSERT INTO orders (id, cart_id, total_price, "
                     "total_price_without_discount, date) VALUES ('o1', 1, 5, 5, 0)"));
  await(
      repo.updateClientBalanceWithOrder(QStringLiteral("new"), -5.0, {}, QStringLiteral("o1"), 5));
  const auto sent = await(sync.getUnsyncedClientTransactionsForClient(QStringLiteral("new"), test::kTestTill));
  // The ledger holds 10 and -5, but the entry that belongs to an order is not part of the
  // customer's upload, so only the 10 is returned.
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0].amount, 10.0);
  // The customer as the upload read it. It is handed back with the answer below, next to the ids
  // of the entries that were sent.
  const Client read = stored(QStringLiteral("new"));

  // While the upload is under way the cashier adds funds.
  await(repo.updateClientBalance(QStringLiteral("new"), 2.0, {}, 5, std::nullopt));

  SyncedClientsEntity answer;
  answer.offlineId = QStringLiteral("new");
  answer.externalId = 77;
  answer.barcodeId = QStringLiteral("SRV-77");
  // Pairs the local id of the one entry that was sent with the number the server answers for it.
  // The entry of 2.0 is not named, so it has to stay unsynced.
  answer.balanceHistory = {{sent[0].id, 301}};
  const qint64 updatedBefore = stored(QStringLiteral("new")).updatedAt.toSecsSinceEpoch();
  EXPECT_EQ(await(sync.storeUploadAnswers({answer}, {{read, {sent[0].id}}})).confirmed,
            QStringList{"new"});

  // The server has the customer, but the entry made meanwhile keeps it for the next upload.
  const Client accepted = stored(QStringLiteral("new"));
  EXPECT_EQ(accepted.externalId, 77);
  EXPECT_FALSE(accepted.synced);
  // Storing an answer is not an edit of the customer, so the update time must not move.
  EXPECT_EQ(accepted.updatedAt.toSecsSinceEpoch(), updatedBefore);
  EXPECT_EQ(await(repo.getClientByBarcodeId(QStringLiteral("SRV-77"))), accepted);
  EXPECT_TRUE(ids(await(sync.getUnsyncedClients(test::kTestTill))).contains(QStringLiteral("new")));
  const auto left = await(sync.getUnsyncedClientTransactionsForClient(QStringLiteral("new"), test::kTestTill));
  ASSERT_EQ(left.size(), 1);
  // The 10 was confirmed and is no longer offered, while the 2 still waits. The balance counts
  // both and the order's entry: 10 - 5 + 2 = 7.
  EXPECT_EQ(left[0].amount, 2.0);
  expectBalancesAreLedgerSums();
}

TEST_F(ClientsTest, ARefusedUploadKeepsTheCustomersAndTheirLedgers) {
  addStaff(5, 50, 500);
  addClient(QStringLiteral("a"), QStringLiteral("A"));
  addClient(QStringLiteral("b"), QStringLiteral("B"));
  await(repo.updateClientBalance(QStringLiteral("a"), 10.0, {}, 5, std::nullopt));
  // Has to exist before the calls below, whose log output it is meant to catch.
  LogCapture log;
  EXPECT_EQ(await(sync.markInvalidatedClients({})), 0);
  // The result counts customers actually marked. The id nobody matches no row and is skipped
  // without failing the call, hence 1 of 2.
  EXPECT_EQ(await(sync.markInvalidatedClients(
                {{QStringLiteral("a"), QStringLiteral("Bad phone")}, {QStringLiteral("nobody"), {}}})),
            1);
  EXPECT_TRUE(log.contains(QStringLiteral("refused")));
  // Kept, marked with the server's words, and out of the periodic upload until a resend.
  EXPECT_EQ(stored(QStringLiteral("a")).refusalReason, QStringLiteral("Bad phone"));
  EXPECT_FALSE(stored(QStringLiteral("b")).refusalReason);
  EXPECT_EQ(ids(await(sync.getUnsyncedClients(test::kTestTill))), QStringList({"b"}));
  // Asked for by id, the refused customer's entry is still returned unsynced, so a later resend
  // can take it along.
  EXPECT_EQ(await(sync.getUnsyncedClientTransactionsForClient(QStringLiteral("a"), test::kTestTill)).size(), 1);
  EXPECT_EQ(await(repo.getClientBalance(QStringLiteral("a"))), 10.0);
  // Unlike the periodic list, this look-up still returns a refused customer, which is what makes a
  // resend possible.
  EXPECT_EQ(await(sync.getClientForUpload(QStringLiteral("a")))->id, QStringLiteral("a"));
  expectBalancesAreLedgerSums();
  // An answer for it (a resend the server took) clears the mark.
  SyncedClientsEntity answer;
  answer.offlineId = QStringLiteral("a");
  answer.externalId = 12;
  const auto entries = await(sync.getUnsyncedClientTransactionsForClient(QStringLiteral("a"), test::kTestTill));
  answer.balanceHistory = {{entries[0].id, 40}};
  // The customer is read again right here, so the snapshot passed with the answer is the row as it
  // stands after the refusal, together with its single entry.
  await(sync.storeUploadAnswers({answer}, {{stored(QStringLiteral("a")), {entries[0].id}}}));
  EXPECT_FALSE(stored(QStringLiteral("a")).refusalReason);
}

}  // namespace
