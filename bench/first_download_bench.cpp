// The first download of a large organisation from the fake back office over loopback HTTP into
// the encrypted database: 100,000 products with three price types, 1,000 categories and 10,000
// customers. The server runs on a thread of its own and writes each product's JSON before the
// first run, so that its pages cost it little; a probe timer on the UI thread records the
// longest stall of the event loop during the whole download.
//
// The time of a run is the download: from the first request until the customers are stored.
// As in the first download, the search index and the other derived tables are built after that
// on the database thread (the search reads the products until they are); `indexed_ms` is when
// they are done, and the next run starts only then. The machine is shared: each figure is given as
// the best and the median of the runs.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <map>
#include <memory>

#include "bench_support.h"
#include "domain/organizations/i_organizations_remote_repository.h"
#include "infrastructure/clients/clients_dao.h"
#include "infrastructure/clients/clients_repository.h"
#include "infrastructure/datasources/migrations/schema_migrations.h"
#include "infrastructure/products/products_dao.h"
#include "infrastructure/products/products_repository.h"
#include "support/api_harness.h"
#include "support/fake_server/fake_back_office_thread.h"

using namespace kelvu;
using namespace kelvu::test;

namespace {

using kelvu::bench::await;

// A 1 ms timer on the UI thread: the longest gap between two of its ticks beyond the interval
// is the longest stall of the event loop. The thread's own CPU time over the same gap tells work
// that held the loop from time the operating system gave to other processes. Gaps are kept per
// phase of the download.
class StallProbe {
 public:
  struct Phase {
    double stallMs = 0;
    double busyMs = 0;
  };

  StallProbe() {
    m_timer.setInterval(1);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    m_clock.start();
    m_timer.start();
  }
  // Ends the current phase under `name`.
  void endPhase(const QString& name) {
    tick();
    m_phases.append({name, m_current});
    m_current = {};
  }
  Phase longest() const {
    Phase all;
    for (const auto& [_, p] : m_phases) {
      all.stallMs = std::max(all.stallMs, p.stallMs);
      all.busyMs = std::max(all.busyMs, p.busyMs);
    }
    return all;
  }
  const QList<QPair<QString, Phase>>& phases() const { return m_phases; }

 private:
  static qint64 threadCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
  }
  void tick() {
    const qint64 now = m_clock.nsecsElapsed();
    const qint64 cpu = threadCpuNs();
    if (m_last >= 0) {
      m_current.stallMs = std::max(m_current.stallMs, (now - m_last) / 1e6 - 1.0);
      m_current.busyMs = std::max(m_current.busyMs, (cpu - m_lastCpu) / 1e6);
    }
    m_last = now;
    m_lastCpu = cpu;
  }

  QTimer m_timer;
  QElapsedTimer m_clock;
  qint64 m_last = -1;
  qint64 m_lastCpu = 0;
  Phase m_current;
  QList<QPair<QString, Phase>> m_phases;
};

void BM_FirstDownloadOverHttp(benchmark::State& state) {
  FakeBackOfficeThread server;
  OrganizationShape shape;
  shape.products = 100'000;
  shape.categories = 1'000;
  shape.customers = 10'000;
  shape.priceTypes = 3;
  TokenPair tokens;
  server.call([&](FakeBackOffice& s) {
    s.serve(FakeOrganization::generate(shape));
    s.writeProductJsonOnce();
    tokens = s.issueTokens(std::chrono::hours(2));
  });
  ApiHarness api;
  api.config.apiEndpoint = server.baseUrl();
  api.config.receiveTimeout = std::chrono::seconds(60);
  api.put(QStringLiteral("accessToken"), tokens.access);
  const Tokens callerTokens{tokens.refresh, tokens.access};

  // Every figure of every run, for the best and the median.
  std::map<std::string, std::vector<double>> runs;
  const auto keep = [&](const std::string& name, double value) { runs[name].push_back(value); };

  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir dir;
    AppDatabaseOptions options;
    options.documentsDir = dir.path();
    options.passphrase = QStringLiteral("bench passphrase");
    options.schema = db::appSchemaHooks({});
    auto db = std::make_shared<AppDatabase>(std::move(options));
    await(db->waitForMigration());
    auto products = std::make_shared<ProductsRepository>(db, std::make_shared<ProductsDao>(db));
    auto clients = std::make_shared<ClientsRepository>(std::make_shared<ClientsDao>(db));
    auto remote = appInjector().get<IOrganizationsRemoteRepository>();
    state.ResumeTiming();

    // As the first download does: the search index waits until every list is stored.
    auto holdDerivedBuilds = db->holdDerivedBuilds();
    StallProbe probe;
    QElapsedTimer whole;
    whole.start();
    QElapsedTimer clock;
    clock.start();
    auto categories = await(remote->fetchAllCategoriesList(1, 1, callerTokens));
    if (categories.hasError()) return state.SkipWithError("categories failed");
    await(products->updateAllCategories(categories->results));
    const double categoriesMs = clock.elapsed();
    probe.endPhase(QStringLiteral("categories"));

    clock.restart();
    auto priceTypes = await(remote->fetchPriceTypes(1, callerTokens));
    if (priceTypes.hasError()) return state.SkipWithError("price types failed");
    await(products->syncOrgPriceTypes(*priceTypes));
    auto list = await(remote->fetchAllProductsList(1, 1, callerTokens, std::nullopt));
    if (list.hasError()) return state.SkipWithError("products failed");
    const double productsFetchMs = clock.elapsed();
    probe.endPhase(QStringLiteral("products_fetch"));
    await(products->updateAllProducts(list->results));
    const double productsMs = clock.elapsed();
    probe.endPhase(QStringLiteral("products_store"));

    clock.restart();
    auto customers = await(remote->fetchAllClientsList(1, callerTokens, std::nullopt));
    if (customers.hasError()) return state.SkipWithError("customers failed");
    const double customersFetchMs = clock.elapsed();
    probe.endPhase(QStringLiteral("customers_fetch"));
    await(clients->updateAllClients(customers->results));
    const double customersMs = clock.elapsed();
    probe.endPhase(QStringLiteral("customers_store"));

    const double downloadMs = whole.nsecsElapsed() / 1e6;
    state.SetIterationTime(downloadMs / 1e3);
    holdDerivedBuilds.reset();
    // Closed once the database thread is done: the derived tables are built by then.
    db.reset();
    products.reset();
    clients.reset();
    if (!kelvu::test::waitIdle(std::chrono::minutes(2)))
      return state.SkipWithError("the database did not finish its work");
    const double indexedMs = whole.nsecsElapsed() / 1e6;

    state.counters["products"] = double(list->results.size());
    keep("download_ms", downloadMs);
    keep("indexed_ms", indexedMs);
    keep("products_ms", productsMs);
    keep("products_fetch_ms", productsFetchMs);
    keep("categories_ms", categoriesMs);
    keep("customers_ms", customersMs);
    keep("customers_fetch_ms", customersFetchMs);
    keep("ui_stall_ms", probe.longest().stallMs);
    keep("ui_busy_ms", probe.longest().busyMs);
    for (const auto& [name, phase] : probe.phases()) {
      keep(("stall_" + name).toStdString(), phase.stallMs);
      keep(("busy_" + name).toStdString(), phase.busyMs);
    }
  }
  for (auto& [name, values] : runs) {
    std::sort(values.begin(), values.end());
    state.counters[name + "_best"] = values.front();
    state.counters[name + "_median"] = values[values.size() / 2];
    state.counters[name + "_worst"] = values.back();
  }
  state.counters["aim_download_ms"] = 2500;
  state.counters["aim_ui_stall_ms"] = 16;
}

}  // namespace

BENCHMARK(BM_FirstDownloadOverHttp)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

KELVU_BENCHMARK_MAIN()
