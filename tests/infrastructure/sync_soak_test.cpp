// ctest-label: integration
// A hundred synchronisations against a back office that fails, stalls, cuts connections, sends
// broken bodies and expires the token at random (fixed seed), while orders, customers, top-ups
// and shifts are made between and during the passes. Once the faults stop, two more passes must
// leave every order, customer, ledger entry and shift on the server exactly once, and nothing
// missing here; and no token or PIN may have reached the log.

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QSet>
#include <iostream>

#include "application/clients_list_sync/clients_list_sync_bloc.h"
#include "application/sync/sync_bloc.h"
#include "core/logging.h"
#include "domain/organizations/i_organizations_remote_repository.h"
#include "infrastructure/clients/clients_dao.h"
#include "infrastructure/organizations/organization_local_repository.h"
#include "infrastructure/products/products_dao.h"
#include "infrastructure/products/products_repository.h"
#include "infrastructure/sessions/user_sessions_local_repository.h"
#include "infrastructure/staff/staff_repository.h"
#include "infrastructure/sync/sync_gate.h"
#include "infrastructure/terminal/terminal_repository_impl.h"
#include "support/async.h"
#include "support/first_download_rig.h"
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

// The model-based test: a seeded random run of what a till does (sales with and without
// customers, paid in cash, from the balance or on debt; refunds, also while their order is on
// its way; customers made and edited from a stale form; top-ups; "Sync Clients"; periodic
// passes; signing in again with its first download; shifts) while the back office fails
// (500s, closed connections, answers lost after it applied the request, stalls past the
// time-out, a refused customer batch) and answers are held back while the till goes on. After
// the faults stop and passes settle, the till and the back office must agree on everything.
// KELVU_SYNC_MODEL_SEED picks the first seed (fixed otherwise) and KELVU_SYNC_MODEL_RUNS the
// number of seeds run one after the other; a failure prints the seed and the steps.

enum class Trouble { none, error500, closed, lost, stalled, refused, held };

struct ModelCustomer {
  QString id;
  QString lastName;
  int ownEntries = 0;  // top-ups made here
  Client form;         // the row as the customer form last loaded it
};

struct ModelOrder {
  QString id;
  std::optional<QString> customer;
  bool refunded = false;
};

class SyncModel {
 public:
  explicit SyncModel(quint32 seed) : rng(seed), seed(seed) {}

  void install();
  void run(int steps);
  void settle();
  void check();

  QRandomGenerator rng;
  quint32 seed;
  QStringList log;

 private:
  void step(bool duringPass);
  void sale();
  void refund();
  void newCustomer();
  void edit();
  void topUp();
  void shift();
  void syncClients();
  void pass(bool faults);
  void signInAgain();
  void draw(const FakeRequest& r);
  void say(const QString& what) { log << what; }
  template <typename T>
  const T& pick(const QList<T>& list) {
    return list[rng.bounded(int(list.size()))];
  }

  SyncHarness h;
  bool faults = false;
  Trouble current = Trouble::none;
  std::function<void()> release;
  QList<ModelCustomer> customers;
  QList<ModelOrder> orders;
  QStringList shifts;
  QStringList openShifts;
  QList<std::shared_ptr<ClientsListSyncBloc>> downloads;
  int passes = 0;
};

void SyncModel::install() {
  h.api.config.receiveTimeout = 400ms;  // read when the services make their clients
  h.server.route("GET", QStringLiteral("/v1.0/account/"), [](const FakeRequest&) {
    return FakeReply::json(QJsonObject{{"id", 1001},
                                       {"first_name", "Dilnoza"},
                                       {"last_name", "Karimova"},
                                       {"date_joined", "2024-03-01T09:00:00Z"}});
  });
  auto is = [this](Trouble t) { return [this, t](const FakeRequest&) { return current == t; }; };
  // The first fault draws what happens to the request; the others read the draw.
  h.server.addFault("/api/", {FakeReply::detail(500, "Server error"), 0ms, false, -1,
                              [this](const FakeRequest& r) {
                                draw(r);
                                return current == Trouble::error500;
                              }});
  h.server.addFault("/api/", {std::nullopt, 0ms, true, -1, is(Trouble::closed)});
  h.server.addFault("/api/", {std::nullopt, 0ms, false, -1, is(Trouble::lost), true});
  h.server.addFault("/api/", {std::nullopt, 700ms, false, -1, is(Trouble::stalled)});
  h.server.addFault("/api/", {std::nullopt, 0ms, false, -1, is(Trouble::held), false,
                              [this](std::function<void()> send) { release = std::move(send); }});
  h.server.refuseCustomer = [this](const QString&) { return current == Trouble::refused; };
}

void SyncModel::draw(const FakeRequest& r) {
  current = Trouble::none;
  if (!faults || r.path.contains("/account/")) return;
  const bool upload = r.method == "POST";
  const int roll = rng.bounded(100);
  if (roll < 5)
    current = Trouble::error500;
  else if (roll < 9)
    current = Trouble::closed;
  else if (roll < 15 && upload)
    current = Trouble::lost;
  else if (roll < 18)
    current = Trouble::stalled;
  else if (roll < 22 && r.path.contains(FakeEndpoint::customersUpload))
    current = Trouble::refused;
  else if (roll < 45 && upload)
    current = Trouble::held;
  if (current != Trouble::none)
    say(QStringLiteral("  server: %1 %2")
            .arg(int(current))
            .arg(r.path.section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty)));
}

void SyncModel::run(int steps) {
  install();
  faults = true;
  for (int i = 0; i < steps; ++i) step(false);
}

void SyncModel::step(bool duringPass) {
  const int roll = rng.bounded(duringPass ? 90 : 100);
  if (roll < 20)
    sale();
  else if (roll < 30)
    refund();
  else if (roll < 40)
    newCustomer();
  else if (roll < 48)
    edit();
  else if (roll < 58)
    topUp();
  else if (roll < 66)
    shift();
  else if (roll < 72)
    syncClients();
  else if (roll < 90)
    duringPass ? sale() : pass(true);
  else if (roll < 97)
    pass(true);
  else
    signInAgain();
}

void SyncModel::sale() {
  std::optional<QString> customer;
  QList<QPair<qint64, double>> payments;
  const double amount = 10.0 * (1 + rng.bounded(9));
  if (!customers.isEmpty() && rng.bounded(2)) {
    customer = pick(customers).id;
    switch (rng.bounded(4)) {
      case 0:
        payments = {{1, amount}};
        break;
      case 1:
        payments = {{0, amount}};
        break;
      case 2:
        payments = {{1, amount}, {0, 10.0}};
        break;
      default:
        payments = {{-1, amount}};
    }
  } else {
    payments = {{1, amount}};
  }
  const QString id = h.sell(customer, payments);
  orders.append({id, customer, false});
  QStringList paid;
  for (const auto& [method, sum] : payments) paid << QStringLiteral("%1:%2").arg(method).arg(sum);
  say(QStringLiteral("sale %1 to %2 paid %3")
          .arg(id.left(8), customer.value_or("nobody").left(8), paid.join(',')));
}

void SyncModel::refund() {
  QList<int> open;
  for (int i = 0; i < orders.size(); ++i)
    if (!orders[i].refunded) open << i;
  if (open.isEmpty()) return;
  auto& order = orders[pick(open)];
  h.refund(order.id);
  order.refunded = true;
  say(QStringLiteral("refund %1").arg(order.id.left(8)));
}

void SyncModel::newCustomer() {
  const QString id = h.addCustomer(QStringLiteral("C%1").arg(customers.size()));
  customers.append({id, QStringLiteral("Soak"), 0, *await(h.clients()->getClientById(id))});
  say(QStringLiteral("customer %1").arg(id.left(8)));
}

void SyncModel::edit() {
  if (customers.isEmpty()) return;
  auto& c = customers[rng.bounded(int(customers.size()))];
  // Half the time the form still shows the row as it was loaded long ago.
  if (rng.bounded(2)) {
    if (auto fresh = await(h.clients()->getClientById(c.id))) c.form = *fresh;
  }
  c.lastName = QStringLiteral("Edited %1").arg(rng.bounded(1000));
  await(h.clients()->updateClient(c.form.withLastName(c.lastName)));
  say(QStringLiteral("edit %1 to %2").arg(c.id.left(8), c.lastName));
}

void SyncModel::topUp() {
  if (customers.isEmpty()) return;
  auto& c = customers[rng.bounded(int(customers.size()))];
  const double amount = 5.0 * (1 + rng.bounded(20)) * (rng.bounded(4) ? 1 : -1);
  h.topUp(c.id, amount);
  ++c.ownEntries;
  say(QStringLiteral("top-up %1 by %2").arg(c.id.left(8)).arg(amount));
}

void SyncModel::shift() {
  if (openShifts.isEmpty() || rng.bounded(2)) {
    openShifts << h.addShift(60, false);
    shifts << openShifts.last();
    say(QStringLiteral("shift opened %1").arg(openShifts.last().left(8)));
  } else {
    const QString id = openShifts.takeFirst();
    h.closeShift(id);
    say(QStringLiteral("shift closed %1").arg(id.left(8)));
  }
}

void SyncModel::syncClients() {
  auto gate = appInjector().get<SyncGate>();
  auto bloc = std::make_shared<ClientsListSyncBloc>(
      appInjector().get<IOrganizationsRemoteRepository>(), h.api.settings, h.clients(), 0ms,
      [gate]() -> QCoro::Task<std::shared_ptr<void>> { co_return co_await gate->enter(); });
  bloc->fetchAllClientsList();
  downloads << bloc;
  say(QStringLiteral("Sync Clients"));
}

void SyncModel::pass(bool withFaults) {
  faults = withFaults;
  say(QStringLiteral("pass %1").arg(++passes));
  bool done = false;
  auto runner = [&]() -> QCoro::Task<> {
    co_await h.repository()->syncAndUpdate(std::nullopt, SyncHarness::kPosId);
    done = true;
  };
  auto running = runner();
  while (!done) {
    ASSERT_TRUE(waitUntil([&] { return done || bool(release); }, 30s)) << "a pass never ended";
    if (!release) continue;
    // An answer is held back: the till goes on meanwhile.
    say(QStringLiteral("  while an answer is held:"));
    for (int i = rng.bounded(3); i > 0; --i) step(true);
    std::exchange(release, nullptr)();
  }
}

void SyncModel::signInAgain() {
  say(QStringLiteral("sign in again"));
  const bool wereOn = faults;
  faults = false;
  const auto pair = h.server.issueTokens();
  const Tokens tokens{pair.refresh, pair.access};
  const auto choice = FirstDownloadRig::choose(tokens, 1);
  auto db = h.data.db;
  auto clock = std::make_shared<LocalNetworkClock>();
  auto bloc = std::make_shared<SyncOrganizationBloc>(
      appInjector().get<IOrganizationsRemoteRepository>(),
      std::make_shared<ProductsRepository>(db, std::make_shared<ProductsDao>(db)),
      std::make_shared<StaffRepository>(db), h.clients(), db,
      std::make_shared<UserSessionsLocalRepository>(db, clock),
      std::make_shared<OrganizationLocalRepository>(db),
      std::make_shared<TerminalRepositoryImpl>(db), h.api.settings);
  ASSERT_TRUE(FirstDownloadRig::runToTheEnd(*bloc, choice));
  ASSERT_TRUE(bloc->state().isAllDataSaved);
  faults = wereOn;
}

void SyncModel::settle() {
  faults = false;
  current = Trouble::none;
  say(QStringLiteral("faults stop"));
  for (auto& bloc : downloads) ASSERT_TRUE(waitUntil([&] { return !bloc->isLoading(); }, 30s));
  for (int i = 0; i < 3; ++i) pass(false);
  for (auto& bloc : downloads) ASSERT_TRUE(waitUntil([&] { return !bloc->isLoading(); }, 30s));
  downloads.clear();
}

void SyncModel::check() {
  auto& org = h.server.organization();
  // Orders: each on the server once, with its refund state and its customer.
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM orders"), orders.size()) << "no order lost";
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM orders WHERE external_id IS NULL OR external_id < 1"), 0);
  EXPECT_EQ(org.orders.size(), orders.size());
  for (const auto& order : orders) {
    const auto it = org.orders.constFind(order.id);
    if (it == org.orders.constEnd()) {
      ADD_FAILURE() << "order not on the server: " << order.id.toStdString();
      continue;
    }
    EXPECT_EQ(h.count("SELECT external_id FROM orders WHERE id = ?", {order.id}), it->id);
    EXPECT_EQ(!it->body.value("refund_datetime").isNull(), order.refunded)
        << "refund state of " << order.id.toStdString();
    EXPECT_EQ(h.count("SELECT is_refunded FROM orders WHERE id = ?", {order.id}),
              order.refunded ? 1 : 0);
    const qint64 sentCustomer = it->body.value("client_id").toInteger(0);
    if (order.customer) {
      const auto* remote = org.customerByOfflineId(*order.customer);
      EXPECT_TRUE(remote && sentCustomer == remote->id) << "customer of " << order.id.toStdString();
    } else {
      EXPECT_TRUE(it->body.value("client_id").isNull()) << order.id.toStdString();
    }
  }
  // Customers, their ledgers and balances.
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM clients WHERE synced = 0 OR external_id < 1"), 0);
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM client_transactions WHERE synced = 0 AND order_id IS "
                    "NULL"),
            0);
  for (const auto& c : customers) {
    const auto* remote = org.customerByOfflineId(c.id);
    if (!remote) {
      ADD_FAILURE() << "customer not on the server: " << c.id.toStdString();
      continue;
    }
    EXPECT_EQ(h.count("SELECT external_id FROM clients WHERE id = ?", {c.id}), remote->id);
    EXPECT_EQ(h.scalar("SELECT barcode_id FROM clients WHERE id = ?", {c.id}).toString(),
              remote->barcodeId);
    EXPECT_EQ(h.scalar("SELECT last_name FROM clients WHERE id = ?", {c.id}).toString(),
              c.lastName);
    EXPECT_EQ(remote->lastName, c.lastName);
    QSet<QString> entryIds;
    for (const auto& e : remote->history) entryIds.insert(e.offlineId);
    EXPECT_EQ(entryIds.size(), remote->history.size()) << "no ledger entry twice";
    EXPECT_EQ(remote->history.size(), c.ownEntries) << c.id.toStdString();
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM client_transactions WHERE client_id = ? AND "
                      "order_id IS NULL AND description != 'Balance sync from backend'",
                      {c.id}),
              c.ownEntries)
        << "no top-up lost";
    const double local =
        h.scalar("SELECT COALESCE(SUM(amount), 0) FROM client_transactions WHERE client_id = ?",
                 {c.id})
            .toDouble();
    EXPECT_NEAR(local, org.balanceOf(*remote), 1e-6) << "balance of " << c.id.toStdString();
    // Made here, so every cent of it was made here: no correction was ever needed.
    EXPECT_NEAR(h.scalar("SELECT COALESCE(SUM(amount), 0) FROM client_transactions WHERE "
                         "client_id = ? AND description = 'Balance sync from backend'",
                         {c.id})
                    .toDouble(),
                0.0, 1e-6)
        << "corrections of " << c.id.toStdString();
  }
  // Shifts: every one here is there, once.
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM sessions WHERE synced = 0"), 0);
  for (const auto& id : shifts) {
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM sessions WHERE id = ?", {id}), 1) << "shift kept";
    ASSERT_TRUE(org.shifts.contains(id));
    EXPECT_EQ(org.shifts[id].body.value("finished_at").isNull(), openShifts.contains(id));
  }
  EXPECT_EQ(h.count("SELECT COUNT(*) FROM sessions"), org.shifts.size());
}

int envNumber(const char* name, int fallback) {
  bool ok = false;
  const int value = qEnvironmentVariableIntValue(name, &ok);
  return ok ? value : fallback;
}

TEST(SyncModel, RandomInterleavingsLeaveTheTillAndTheBackOfficeInStep) {
  const quint32 first = quint32(envNumber("KELVU_SYNC_MODEL_SEED", 20261215));
  const int runs = envNumber("KELVU_SYNC_MODEL_RUNS", 1);
  const int steps = envNumber("KELVU_SYNC_MODEL_STEPS", 40);
  int failedRuns = 0;
  for (int run = 0; run < runs; ++run) {
    const quint32 seed = first + quint32(run);
    const bool failedBefore = ::testing::Test::HasFailure();
    {
      SyncModel model(seed);
      model.run(steps);
      if (!::testing::Test::HasFatalFailure()) model.settle();
      if (!::testing::Test::HasFatalFailure()) model.check();
      if (qEnvironmentVariableIsSet("KELVU_SYNC_MODEL_LOG"))
        std::cout << "sync model: seed " << seed << ":\n"
                  << model.log.join('\n').toStdString() << "\n";
      if (::testing::Test::HasFailure() && !failedBefore) {
        ++failedRuns;
        std::cout << "sync model: seed " << seed << " failed after these steps:\n"
                  << model.log.join('\n').toStdString() << "\n";
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
    if (::testing::Test::HasFailure()) break;
  }
  std::cout << "sync model: " << runs << " seeds from " << first << ", " << steps << " steps each, "
            << failedRuns << " failed\n";
}

}  // namespace
