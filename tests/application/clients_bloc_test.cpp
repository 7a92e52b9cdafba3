// The customer list holder over a real database: watched lists with and without balances,
// the in-memory search, status changes and their failures, and replaced watches.
// ctest-label: integration

#include "application/clients/clients_bloc.h"

#include <gtest/gtest.h>

#include "support/async.h"
#include "support/flaky_clients_repository.h"
#include "support/qt_gtest_printers.h"
#include "support/sales_data.h"

using namespace kelvu;
using test::waitUntil;

namespace {

// The first name doubles as the id, so expected results can be written as plain lists of names.
Client client(const QString& first, const QString& last, std::optional<QString> phone) {
  Client c;
  c.id = first;
  c.firstName = first;
  c.lastName = last;
  c.phoneNumber = std::move(phone);
  return c;
}

// Keeps the order of the list, so comparing the result checks the sorting as well as the members.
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

TEST(ClientSearch, NamesIgnoreCaseThePhoneIsTakenAsStoredNothingIsTrimmed) {
  const QList<Client> all{client("Anna", "Berg", "11-222-33-44"),
                          client("Мария", "Петрова", std::nullopt),
                          client("Boris", "de Vries", "90-555-01-02")};
  // The two names are searched separately, not as one joined text: "anna " and " berg" would both
  // match "Anna Berg" but find nothing here. "de v" matches because that blank lies inside the
  // last name. "222-33" is part of the stored 11-222-33-44, while "22233" is not, as the hyphens
  // count. An empty query returns the whole list in its order.
  const struct {
    const char* query;
    QStringList found;
  } cases[] = {
      {"", {"Anna", "Мария", "Boris"}},
      {"ANNA", {"Anna"}},
      {"мар", {"Мария"}},
      {"ПЕТ", {"Мария"}},
      {"222-33", {"Anna"}},
      {"22233", {}},
      {"90", {"Boris"}},
      {"de v", {"Boris"}},
      {"anna ", {}},
      {" berg", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ids(filterClients(all, QString::fromUtf8(c.query))), c.found) << c.query;
}

// Members are built in the order they are declared: the database, the repository over it, then the
// bloc over the repository. Changing that order would hand one of them something not yet made.
class ClientsBlocTest : public ::testing::Test {
 protected:
  ClientsBlocTest() : repository(std::make_shared<test::FlakyClientsRepository>(sales.db)) {
    // Staff member 1 is the one named by the ledger entry that a test below writes.
    sales.addStaff(1);
  }
  // Closes the bloc while the repository and database still exist, since members are destroyed
  // after this body. The last test has already closed it by then, so close() must bear a second
  // call.
  ~ClientsBlocTest() override { bloc->close(); }

  // Waits until the customer is written, so a watch started afterwards finds it at once. The first
  // name serves as the id and must therefore differ between the customers of one test.
  QString add(const QString& first, const QString& last, qint64 status = 1,
              std::optional<QString> phone = std::nullopt) {
    ClientsCompanion c;
    c.id = first;
    c.firstName = first;
    c.lastName = last;
    c.status = status;
    // Without a phone the field is not set at all, rather than set to an empty text.
    if (phone) c.phoneNumber = std::optional<QString>(*phone);
    test::await(repository->addClient(c));
    return first;
  }

  test::SalesData sales;
  std::shared_ptr<test::FlakyClientsRepository> repository;
  std::shared_ptr<ClientsBloc> bloc = std::make_shared<ClientsBloc>(repository);
};

TEST_F(ClientsBlocTest, ListsArriveFilteredByTheQueryAndFollowTheDatabase) {
  add("Boris", "Chen");
  add("Anna", "Berg", 0);
  // Reads the state anew at every call, so a wait sees the current lists and not a reference taken
  // before they changed.
  const auto& s = [&]() -> const ClientsState& { return bloc->state(); };

  // A search before any list: the balance list is empty, no longer absent.
  bloc->search(QStringLiteral("an"));
  ASSERT_TRUE(waitUntil([&] { return s().filteredClientsWithBalance.has_value(); }));
  EXPECT_TRUE(s().filteredClientsWithBalance->isEmpty());
  // The full list stays absent until a watch delivers it, so "not loaded yet" can still be told
  // from "no customers".
  EXPECT_FALSE(s().clientsWithBalance.has_value());

  bloc->watchAllWithBalance();
  bloc->watchAll();
  // The two watches deliver independently, so both are awaited. The plain list is no optional, so
  // its size shows that it has arrived.
  ASSERT_TRUE(waitUntil([&] { return s().clientsWithBalance && s().clients.size() == 2; }));
  EXPECT_FALSE(s().isLoading);
  EXPECT_EQ(ids(*s().clientsWithBalance), (QStringList{"Anna", "Boris"})) << "by first name";
  // The query "an" was given before the lists came and is applied as they arrive: Anna matches,
  // Boris Chen does not. Anna's status is 0, so these watches include inactive customers.
  EXPECT_EQ(ids(*s().filteredClientsWithBalance), QStringList{"Anna"});
  EXPECT_EQ(ids(*s().filteredClients), QStringList{"Anna"});
  EXPECT_EQ(bloc->clientsWithBalanceModel()->rowCount(), 1) << "the picker shows the search";

  // A ledger entry and a new customer arrive through the watches, filtered at once.
  add("Andrei", "Ivanov");
  test::await(repository->updateClientBalance("Anna", -300, "", 1, std::nullopt));
  // The new customer and the balance may come in separate deliveries, so the wait covers both.
  // Andrei sorts before Anna, which makes Anna the last entry; the size is tested first so that
  // last() is not called on an empty list.
  ASSERT_TRUE(waitUntil([&] {
    return s().filteredClientsWithBalance && s().filteredClientsWithBalance->size() == 2 &&
           s().filteredClientsWithBalance->last().balance == -300;
  }));
  EXPECT_EQ(ids(*s().filteredClientsWithBalance), (QStringList{"Andrei", "Anna"}));

  // Clearing the query brings back all three customers without a new watch, and the filtered list
  // then equals the full one.
  bloc->search(QString());
  ASSERT_TRUE(waitUntil([&] { return s().filteredClientsWithBalance->size() == 3; }));
  EXPECT_EQ(*s().filteredClientsWithBalance, *s().clientsWithBalance);
}

TEST_F(ClientsBlocTest, AStatusChangeArrivesThroughTheListAndAFailureIsToldOnceAndClearsSaving) {
  add("Anna", "Berg");
  bloc->watchAllWithBalance();
  ASSERT_TRUE(waitUntil([&] { return bloc->state().clientsWithBalance.has_value(); }));

  QStringList failures;
  QObject::connect(bloc.get(), &ClientsBloc::statusChangeFailed,
                   [&](const QString& m) { failures << m; });
  // The second argument is the status the customer has now, and the other one is written: 1 turns
  // into 0 here, and 0 back into 1 below.
  bloc->toggleStatus(QStringLiteral("Anna"), 1);
  ASSERT_TRUE(
      waitUntil([&] { return bloc->state().clientsWithBalance->first().client.status == 0; }));
  EXPECT_FALSE(bloc->state().isSaving);
  bloc->toggleStatus(QStringLiteral("Anna"), 0);
  ASSERT_TRUE(
      waitUntil([&] { return bloc->state().clientsWithBalance->first().client.status == 1; }));

  repository->failWrites = true;
  bloc->toggleStatus(QStringLiteral("Anna"), 1);
  ASSERT_TRUE(waitUntil([&] { return !failures.isEmpty(); }));
  // Letting the work run out gives a second message time to arrive; the comparison with a list of
  // one would then fail.
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(failures, QStringList{"disk I/O error"});
  EXPECT_FALSE(bloc->state().isSaving);
  // The failed write leaves the status in the list as it was.
  EXPECT_EQ(bloc->state().clientsWithBalance->first().client.status, 1);
}

// The customer picker asks for active customers while its screen's request for all customers
// is still on its way: the request received last is the one that stays, alone.
TEST_F(ClientsBlocTest, OverlappingWatchesLeaveOneSubscriptionTheOneAskedLast) {
  add("Anna", "Berg");
  add("Boris", "Chen", 0);
  bloc->watchAllWithBalance();
  bloc->watchActiveWithBalance();
  ASSERT_TRUE(waitUntil([&] { return bloc->state().clientsWithBalance.has_value(); }));
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(ids(*bloc->state().clientsWithBalance), QStringList{"Anna"});
  // Both requests reached the repository, so the first one was replaced and not merely skipped.
  EXPECT_EQ(repository->balanceWatches, 2);
  EXPECT_TRUE(bloc->balanceWatchActive());

  // A change reaches the holder once, through the active watch only.
  int deliveries = 0;
  // Attached after the lists have settled, so it counts only what the change below causes.
  QObject::connect(bloc.get(), &BlocBase::stateChanged, [&] { ++deliveries; });
  // Making Boris active brings him into the watched list. A leftover watch for all customers would
  // report the change too and push the count past one.
  test::await(repository->updateClientStatus(QStringLiteral("Boris"), 1));
  ASSERT_TRUE(waitUntil([&] { return bloc->state().clientsWithBalance->size() == 2; }));
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(deliveries, 1);
  EXPECT_EQ(ids(*bloc->state().clientsWithBalance), (QStringList{"Anna", "Boris"}));

  bloc->close();
  EXPECT_FALSE(bloc->balanceWatchActive());
  EXPECT_FALSE(bloc->plainWatchActive());
}

}  // namespace
