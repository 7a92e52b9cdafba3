// The whole customer list on request, from the fake back office into the real database: the
// states a press goes through, the hold of the result, and its failures.
// ctest-label: integration
#include "application/clients_list_sync/clients_list_sync_bloc.h"

#include <gtest/gtest.h>

#include "domain/organizations/i_organizations_remote_repository.h"
#include "infrastructure/clients/clients_dao.h"
#include "infrastructure/clients/clients_repository.h"
#include "support/api_harness.h"
#include "support/async.h"
#include "support/qt_gtest_printers.h"
#include "support/temp_app_database.h"

using namespace kelvu;
using namespace kelvu::test;
using namespace std::chrono_literals;

namespace {

// Turns whichever state is held into its text, so a whole sequence can be compared as a list of
// strings.
QString stateName(const ClientsListSyncState& s) {
  return std::visit([](const auto& v) { return v.toString(); }, s);
}

class ClientsListSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument is how long a finished result is held before the button returns. At 300 ms
    // it is long enough for a test to observe and short enough to wait out.
    bloc = std::make_shared<ClientsListSyncBloc>(
        appInjector().get<IOrganizationsRemoteRepository>(), api.settings,
        std::make_shared<ClientsRepository>(std::make_shared<ClientsDao>(data.db)), 300ms);
    api.signIn();
    api.put("selectedOrganizationId", "1");
    // Records the text of each state as it is published; the initial state is not in the list,
    // since nothing announces it.
    QObject::connect(bloc.get(), &BlocBase::stateChanged, bloc.get(),
                     [this] { states << stateName(bloc->state()); });
  }
  qint64 storedClients() { return data.scalar("SELECT COUNT(*) FROM clients").toLongLong(); }

  ApiHarness api;
  TempAppDatabase data;
  std::shared_ptr<ClientsListSyncBloc> bloc;
  QStringList states;
};

TEST_F(ClientsListSyncTest, ADownloadIsWrittenAndItsSuccessHeldBeforeTheButtonReturns) {
  bloc->fetchAllClientsList();
  // Busy but no longer loading is the hold itself, so the checks that follow run inside those 300
  // ms. The rows must already be stored here, because success may not be shown before the write is
  // done.
  ASSERT_TRUE(waitUntil([&] { return bloc->isBusy() && !bloc->isLoading(); }));
  // Shown as done: the button stays disabled meanwhile.
  EXPECT_EQ(storedClients(), api.server.organization().customers.size());
  ASSERT_TRUE(
      waitUntil([&] { return std::holds_alternative<ClientsListSyncLoadedState>(bloc->state()); }));
  EXPECT_FALSE(bloc->isBusy());
  // A press passes through three states: loading, the held success, and the loaded result that
  // frees the button.
  EXPECT_EQ(states, (QStringList{"ClientsListSyncState.loading()",
                                 "ClientsListSyncState.loadedSuccessIdle()",
                                 "ClientsListSyncState.loaded(success: RemoteClientsEntity(count: "
                                 "10, results: 10))"}));
  EXPECT_EQ(std::get<ClientsListSyncLoadedState>(bloc->state()).success.results.size(), 10);
}

TEST_F(ClientsListSyncTest, WithoutAnOrganisationOrTokenNothingIsAsked) {
  for (const char* missing : {"selectedOrganizationId", "accessToken"}) {
    SCOPED_TRACE(missing);
    // Signing in and choosing the organisation again restores what the previous round erased, so
    // exactly one value is missing each time.
    api.signIn();
    api.put("selectedOrganizationId", "1");
    api.erase(missing);
    api.server.clearRequests();
    states.clear();
    bloc->fetchAllClientsList();
    // Two states and no third: this failure is not held, so the button is free again at once.
    ASSERT_TRUE(waitUntil([&] { return states.size() == 2; }));
    EXPECT_EQ(api.server.countOf(FakeEndpoint::customers), 0);
    EXPECT_FALSE(bloc->isBusy());
    EXPECT_EQ(states, (QStringList{"ClientsListSyncState.loading()",
                                   "ClientsListSyncState.failed(errorMessage: Access token or "
                                   "organization ID is null)"}));
  }
}

TEST_F(ClientsListSyncTest, ADownloadWaitsUntilNoSynchronisationRuns) {
  Gate passRunning;
  bool inside = false;
  // This bloc holds its result for 0 ms and takes a coroutine that it awaits before downloading.
  // The gate inside plays the part of a running synchronisation.
  auto waiting = std::make_shared<ClientsListSyncBloc>(
      appInjector().get<IOrganizationsRemoteRepository>(), api.settings,
      std::make_shared<ClientsRepository>(std::make_shared<ClientsDao>(data.db)), 0ms,
      [&]() -> QCoro::Task<std::shared_ptr<void>> {
        co_await passRunning.wait();
        inside = true;
        // The pointer is a lease, not an owner: it points at the local flag, and its deleter frees
        // nothing but clears the flag once the last copy is dropped. The flag thus tells how long
        // the bloc keeps others out.
        co_return std::shared_ptr<void>(&inside, [&](void*) { inside = false; });
      });
  waiting->fetchAllClientsList();
  // Everything that can run has run by now, so a request that ignored the gate would already have
  // been counted.
  ASSERT_TRUE(waitIdle());
  EXPECT_TRUE(waiting->isLoading());
  EXPECT_EQ(api.server.countOf(FakeEndpoint::customers), 0) << "nothing asked while a pass runs";
  passRunning.open();
  ASSERT_TRUE(waitUntil([&] { return !waiting->isLoading(); }));
  EXPECT_EQ(storedClients(), api.server.organization().customers.size());
  // The lease must be given back after the write; keeping it would hold up the next
  // synchronisation.
  EXPECT_FALSE(inside) << "others may go once the list is written";
}

// The service takes its time-outs when it is made.
class ClientsListSyncTimeOutTest : public ClientsListSyncTest {
 protected:
  void SetUp() override {
    // Must come before the base SetUp, which is where the repository is fetched from the injector;
    // a later change would leave the old time-out in force.
    api.config.receiveTimeout = 300ms;
    ClientsListSyncTest::SetUp();
  }
};

TEST_F(ClientsListSyncTimeOutTest, ATimeOutEndsAtOnceAndAFailedWriteIsHeldLikeASuccess) {
  // The answer takes 3 s against a time-out of 300 ms. The fault applies once, so the second
  // download below is answered normally.
  api.server.addFault(FakeEndpoint::customers, {.delay = 3s, .times = 1});
  bloc->fetchAllClientsList();
  ASSERT_TRUE(waitUntil([&] { return !bloc->errorMessage().isEmpty(); }));
  EXPECT_EQ(bloc->errorMessage(),
            "The server is taking too long to respond. Please try again later.");
  // A time-out is not held: the bloc is free as soon as the message is there.
  EXPECT_FALSE(bloc->isBusy());
  EXPECT_EQ(storedClients(), 0);

  // Storing the list needs the ledger table too, so dropping it makes the write fail after a
  // download that went through.
  data.exec("DROP TABLE client_transactions");
  states.clear();
  bloc->fetchAllClientsList();
  // Even a failed write ends in the loaded state. The failure shows in the middle of the three
  // states, in the place where a success would be held.
  ASSERT_TRUE(
      waitUntil([&] { return std::holds_alternative<ClientsListSyncLoadedState>(bloc->state()); }));
  ASSERT_EQ(states.size(), 3);
  EXPECT_EQ(states[0], "ClientsListSyncState.loading()");
  // Compares only the beginning, since the name of the missing table follows in the database's own
  // message.
  EXPECT_TRUE(states[1].startsWith("ClientsListSyncState.failed(errorMessage: no such table"))
      << states[1].toStdString();
}

}  // namespace
