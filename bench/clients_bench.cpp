// Customers on the encrypted database: the bulk update of 10,000 downloaded customers (first
// time, with a reconciliation entry each, and again when every balance already agrees), and the
// customer list with balances summed from 20,000 ledger entries.
#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <memory>

#include "infrastructure/clients/clients_dao.h"
#include "infrastructure/datasources/migrations/schema_migrations.h"

using namespace kelvu;

namespace {

constexpr int kClients = 10'000;

using kelvu::bench::await;

// Each instance is a new, empty database in its own temporary directory. The constructor returns
// only after the migration, so callers that build it outside the measured time don't count the
// schema's creation.
struct Customers {
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db;
  std::shared_ptr<ClientsDao> dao;
  Customers() {
    AppDatabaseOptions options;
    options.documentsDir = dir.path();
    options.schema = db::appSchemaHooks({});
    db = std::make_shared<AppDatabase>(std::move(options));
    dao = std::make_shared<ClientsDao>(db);
    await(db->waitForMigration());
  }
};

// Built on the first call and then shared. Callers that need other balances change a copy, which
// leaves this list as it was.
const QList<RemoteClientEntity>& downloaded() {
  static const QList<RemoteClientEntity> list = [] {
    QList<RemoteClientEntity> l;
    for (int i = 1; i <= kClients; ++i) {
      RemoteClientEntity c;
      c.id = i;
      c.firstName = QStringLiteral("First%1").arg(i);
      c.lastName = QStringLiteral("Last%1").arg(i);
      c.phone = QStringLiteral("99890%1").arg(i, 7, 10, QLatin1Char('0'));
      c.gender = i % 2 ? QStringLiteral("male") : QStringLiteral("female");
      // From 100 to 1099 and never zero, so each customer of an empty database has a balance to
      // reconcile.
      c.balance = 100.0 + i % 1000;
      c.barcodeId = QStringLiteral("C%1").arg(i, 8, 10, QLatin1Char('0'));
      c.uuid = QStringLiteral("qr-%1").arg(i);
      l.append(c);
    }
    return l;
  }();
  return list;
}

void BM_FirstCustomerDownload10k(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto c = std::make_unique<Customers>();
    state.ResumeTiming();
    await(c->dao->updateAllClients(downloaded()));
    state.PauseTiming();
    // Destroyed here while the clock is stopped; left to the end of the scope, the clean-up would
    // fall after ResumeTiming and be measured.
    c.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kClients);
}

// Filled by whichever benchmark asks first, so each can also run alone. Customer 1 arrives with
// 101 and then with 106, and the second update finds a balance that no longer agrees.
Customers& filled() {
  static std::unique_ptr<Customers> c;
  if (!c) {
    c = std::make_unique<Customers>();
    await(c->dao->updateAllClients(downloaded()));
    // A second entry per customer, so 20,000 entries are summed.
    auto moved = downloaded();
    for (auto& m : moved) m.balance += 5.0;
    await(c->dao->updateAllClients(moved));
  }
  return *c;
}

// Every balance already agrees: only the upserts and the sums, no entry.
void BM_RepeatedCustomerDownload10k(benchmark::State& state) {
  auto& c = filled();
  auto same = downloaded();
  // The same 5.0 as in filled(), so that the balances match what it stored last. Another amount
  // would make the first pass write entries and add to the ledger that the list benchmark sums.
  for (auto& m : same) m.balance += 5.0;
  for (auto _ : state) await(c.dao->updateAllClients(same));
  state.SetItemsProcessed(state.iterations() * kClients);
}

void BM_CustomersWithBalanceList(benchmark::State& state) {
  auto& c = filled();
  QObject receiver;
  qsizetype n = 0;
  for (auto _ : state) {
    bool got = false;
    // Declared after got, the subscription is destroyed before the flag that its callback writes
    // through a reference.
    auto s = c.dao->watchClientsWithBalance(std::nullopt, &receiver,
                                            [&](const QList<ClientWithBalance>& l) {
                                              n = l.size();
                                              got = true;
                                            });
    while (!got) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  }
  state.counters["customers"] = double(n);
}

}  // namespace

// The count is fixed because each iteration also builds and removes a whole database outside the
// measured time, which a count chosen by measured time would not take into account.
BENCHMARK(BM_FirstCustomerDownload10k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_RepeatedCustomerDownload10k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CustomersWithBalanceList)->Unit(benchmark::kMillisecond)->UseRealTime();

// The macro creates the QCoreApplication before it runs the benchmarks, and filled() makes its
// database only when called from one, so the event loop's application exists by the first await.
KELVU_BENCHMARK_MAIN()
