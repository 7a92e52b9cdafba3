// ctest-label: integration
#include <gtest/gtest.h>

#include "domain/clients/i_clients_local_repository.h"
#include "domain/sessions/i_sessions_repository.h"
#include "domain/sessions/i_user_sessions_local_repository.h"
#include "domain/staff/i_staff_local_repository.h"
#include "infrastructure/clients/clients_dao.h"
#include "infrastructure/clients/clients_sync_dao.h"
#include "infrastructure/core/network_time/network_clock.h"
#include "injection.h"
#include "support/async.h"
#include "support/in_memory_secure_store.h"
#include "support/ntp_responder.h"

using namespace kelvu;

namespace {

// Configures the injector with an in-memory secure store and checks which objects it shares:
// asking twice gives the same clients, staff and sessions repositories, but new user sessions
// repositories and DAOs. It then reads the network clock, which has to use the time server whose
// address was put in the store before configuration. The responder is declared first so that it
// outlives the injector.
TEST(PeopleRegistry, LifetimesAndTheTimeServerSetting) {
  test::NtpResponder ntp;
  ntp.offset = std::chrono::hours(3);
  Injector injector;
  auto store = std::make_shared<test::InMemorySecureStore>(
      QHash<QString, QString>{{StorageKeys::timeServer, ntp.address()}});
  test::await(configureInjection(injector, [store] { return store; }));

  EXPECT_EQ(injector.get<IClientsLocalRepository>(), injector.get<IClientsLocalRepository>());
  EXPECT_EQ(injector.get<IStaffLocalRepository>(), injector.get<IStaffLocalRepository>());
  EXPECT_EQ(injector.get<ISessionsRepository>(), injector.get<ISessionsRepository>());
  EXPECT_NE(injector.get<IUserSessionsLocalRepository>(),
            injector.get<IUserSessionsLocalRepository>());
  EXPECT_NE(injector.get<ClientsDao>(), injector.get<ClientsDao>());
  EXPECT_NE(injector.get<ClientsSyncDao>(), injector.get<ClientsSyncDao>());

  const QDateTime t = test::await(injector.get<NetworkClock>()->now());
  // The responder runs three hours ahead, so the difference has to be about 10800 seconds; two
  // seconds allow for the time the exchange takes.
  EXPECT_NEAR(QDateTime::currentDateTime().secsTo(t), 3 * 3600, 2);
  // Shows that the time came from the responder, and with a single request.
  EXPECT_EQ(ntp.requests, 1);
}

}  // namespace
