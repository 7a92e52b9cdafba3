// ctest-label: integration
// A hundred synchronisations against a back office that fails, stalls, cuts connections, sends
// broken bodies and expires the token at random (fixed seed), while orders, customers, top-ups
// and shifts are made between and during the passes. Once the faults stop, two more passes must
// leave every order, customer, ledger entry and shift on the server exactly once, and nothing
// missing here; and no token or PIN may have reached the log.

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <iostream>

#include "application/sync/sync_bloc.h"
#include "core/logging.h"
#include "support/async.h"
#include "support/sync_harness.h"

using namespace kelvu;
using namespace kelvu::test;
using namespace std::chrono_literals;

namespace {

enum class Fault { none, refused, stalled, cut, malformed, truncated };

TEST(SyncSoak, AHundredPassesThroughFaultsLoseAndDoubleNothing) {
  LogCapture log;
  SyncHarness h;
  h.api.config.receiveTimeout = 1s;  // read when the services make their clients
  const QString pin = QStringLiteral("4321");
  h.scalar("UPDATE staff_members SET password = ?", {pin});
  QRandomGenerator rng(20240607);

  bool faultsOn = true;
  Fault current = Fault::none;
  int faults = 0, expiries = 0;
  // The first fault draws what happens to the request; the others read the draw.
  auto draw = [&](const FakeRequest& r) {
    current = Fault::none;
    if (!faultsOn || r.path.contains("/account/")) return false;
    if (rng.bounded(100) < 3) {
      h.server.expireAccessTokens();
      ++expiries;
    }
    if (rng.bounded(100) < 15) {
      current = static_cast<Fault>(1 + rng.bounded(5));
      ++faults;
    }
    return current == Fault::refused;
  };
  auto is = [&](Fault f) { return [&current, f](const FakeRequest&) { return current == f; }; };
  h.server.addFault("/api/", {FakeReply::detail(503, "Busy"), 0ms, false, -1, draw});
  h.server.addFault("/api/", {std::nullopt, 1500ms, false, -1, is(Fault::stalled)});
  h.server.addFault("/api/", {std::nullopt, 0ms, true, -1, is(Fault::cut)});
  h.server.addFault("/api/", {FakeReply::text("{\"results\": [", "application/json"), 0ms, false,
                              -1, is(Fault::malformed)});
  h.server.addFault("/api/", {std::nullopt, 0ms, false, -1, is(Fault::truncated), true});

  QStringList customers, shifts;
  QList<QString> openShifts;
  int orders = 0, topUps = 0, edits = 0;
  auto act = [&] {
    switch (rng.bounded(6)) {
      case 0:
        customers << h.addCustomer(QStringLiteral("C%1").arg(customers.size()));
        break;
      case 1:
        if (!customers.isEmpty()) {
          h.topUp(customers[rng.bounded(customers.size())], 5.0 * (1 + rng.bounded(20)));
          ++topUps;
        }
        break;
      case 2:
        if (!customers.isEmpty()) {
          const QString id = customers[rng.bounded(customers.size())];
          auto row = await(h.clients()->getClientById(id));
          row->lastName = QStringLiteral("Edited %1").arg(++edits);
          await(h.clients()->updateClient(*row));
        }
        break;
      case 3:
        if (openShifts.isEmpty() || rng.bounded(2)) {
          openShifts << h.addShift(60, false);
          shifts << openShifts.last();
        } else {
          h.closeShift(openShifts.takeFirst());
        }
        break;
      default: {
        std::optional<QString> customer;
        if (!customers.isEmpty() && rng.bounded(3) == 0)
          customer = customers[rng.bounded(customers.size())];
        h.addOrder(1 + rng.bounded(3), 0, customer);
        ++orders;
      }
    }
  };

  auto bloc = std::make_shared<SyncBloc>(h.repository(), h.api.settings,
                                         appInjector().get<IOrganizationsLocalRepository>());
  int passes = 0, failed = 0;
  auto pass = [&] {
    bool started = false;
    auto c = QObject::connect(bloc.get(), &BlocBase::stateChanged,
                              [&] { started = started || bloc->isSyncing(); });
    bloc->add(sync_event::TimerStarted{SyncHarness::kPosId, true, std::nullopt});
    ASSERT_TRUE(waitUntil([&] { return started; }, 10s));
    // Made while the pass is on its way (not during the last two, which must leave nothing).
    if (faultsOn)
      for (int i = rng.bounded(3); i > 0; --i) act();
    ASSERT_TRUE(waitUntil([&] { return !bloc->isSyncing(); }, 30s));
    QObject::disconnect(c);
    ++passes;
    failed += bloc->stopAppUsage() ? 1 : 0;
  };

  for (int i = 0; i < 100; ++i) {
    for (int j = rng.bounded(4); j > 0; --j) act();
    pass();
  }
  faultsOn = false;
  pass();
  pass();
  ASSERT_FALSE(bloc->stopAppUsage()) << bloc->failureMessage().toStdString();
  bloc->close();

  auto& org = h.server.organization();
  // Orders: every one accepted here and held once there.
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM orders WHERE external_id IS NULL OR external_id < 1"), 0);
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM orders"), orders);
  EXPECT_EQ(org.orders.size(), orders);
  for (const auto& id : org.orders.keys())
    EXPECT_EQ(h.count("SELECT external_id FROM orders WHERE id = ?", {id}), org.orders[id].id);
  // Customers and their ledgers: each once there, with the same entries and the same balance.
  int onServer = 0, entries = 0;
  for (const auto& c : org.customers) onServer += c.offlineId ? 1 : 0;
  EXPECT_EQ(onServer, customers.size());
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM clients WHERE synced = 0 OR external_id < 1"), 0);
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM client_transactions WHERE synced = 0"), 0);
  for (const auto& id : customers) {
    const auto* remote = org.customerByOfflineId(id);
    ASSERT_TRUE(remote) << id.toStdString();
    QSet<QString> remoteEntries;
    for (const auto& e : remote->history) remoteEntries.insert(e.offlineId);
    EXPECT_EQ(remoteEntries.size(), remote->history.size()) << "no entry twice";
    const auto rows = await(h.data.db->run([&](db::Connection& c) {
      return c.select(
          "SELECT id FROM client_transactions WHERE client_id = ? AND description != "
          "'Balance sync from backend'",
          {id});
    }));
    EXPECT_EQ(rows.size(), remote->history.size());
    for (const auto& row : rows) EXPECT_TRUE(remoteEntries.contains(row.value("id").toString()));
    entries += rows.size();
    EXPECT_NEAR(h.scalar("SELECT SUM(amount) FROM client_transactions WHERE client_id = ?", {id})
                    .toDouble(),
                remote->balance(), 1e-6);
    EXPECT_EQ(h.scalar("SELECT last_name FROM clients WHERE id = ?", {id}).toString(),
              remote->lastName);
  }
  // Shifts: each there with its end as it stands here.
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM sessions WHERE synced = 0"), 0);
  EXPECT_EQ(org.shifts.size(), shifts.size());
  for (const auto& id : shifts) {
    ASSERT_TRUE(org.shifts.contains(id));
    EXPECT_EQ(org.shifts[id].body.value("finished_at").isNull(), openShifts.contains(id));
  }
  // Nothing secret was logged.
  EXPECT_FALSE(log.contains("eyJ")) << "a token in the log";
  EXPECT_FALSE(log.contains("\"" + pin + "\"")) << "a PIN in the log";

  std::cout << "soak: " << passes << " passes (" << failed << " failed), " << faults << " faults, "
            << expiries << " token expiries; " << orders << " orders, " << customers.size()
            << " customers, " << entries << " ledger entries (" << topUps << " top-ups), " << edits
            << " edits, " << shifts.size() << " shifts\n";
}

}  // namespace
