// The catalogue on the encrypted database: a first download of 100,000 products with three
// price types each, the sales search and the scanner look-up over them, and the re-run of the
// category watches after one product changes.
#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <memory>

#include "infrastructure/datasources/migrations/schema_migrations.h"
#include "infrastructure/products/products_dao.h"

using namespace kelvu;

namespace {

constexpr int kProducts = 100'000;
constexpr int kCategories = 40;

using kelvu::bench::await;

void pumpUntil(const std::function<bool()>& condition) {
  while (!condition()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

struct Catalogue {
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db;
  std::shared_ptr<ProductsDao> dao;
  Catalogue() {
    AppDatabaseOptions options;
    options.documentsDir = dir.path();
    options.schema = db::appSchemaHooks({});
    db = std::make_shared<AppDatabase>(std::move(options));
    dao = std::make_shared<ProductsDao>(db);
    await(db->waitForMigration());
    QList<RemoteCategoryEntity> categories;
    for (int i = 1; i <= kCategories; ++i)
      categories.append({i, QStringLiteral("Category %1").arg(i), true, {}});
    await(dao->updateAllCategoriesEfficiently(categories));
  }
};

RemoteProductEntity product(int id) {
  RemoteProductEntity p;
  p.id = id;
  p.name = QStringLiteral("Product %1 item").arg(id);
  p.description = QStringLiteral("Description of product number %1").arg(id);
  p.category = RemoteCategoryEntity{id % kCategories + 1, {}, true, {}};
  p.price = 1000.0 + id % 977;
  p.inStock = double(id % 50);
  p.barCode = QStringLiteral("478%1").arg(id, 10, 10, QLatin1Char('0'));
  p.mainImage = QStringLiteral("/media/products/%1.png").arg(id);
  p.status = true;
  p.isPinned = id % 500 == 0;
  for (int t = 1; t <= 3; ++t)
    p.priceTypes.append({qint64(id) * 3 + t,
                         {t, QStringLiteral("Type %1").arg(t), true},
                         t == 3 ? std::nullopt : std::optional<double>(900.0 + t)});
  return p;
}

const QList<RemoteProductEntity>& allProducts() {
  static const QList<RemoteProductEntity> list = [] {
    QList<RemoteProductEntity> l;
    l.reserve(kProducts);
    for (int i = 1; i <= kProducts; ++i) l.append(product(i));
    return l;
  }();
  return list;
}

// The shared catalogue of the read benchmarks, downloaded once.
Catalogue& filled() {
  static std::unique_ptr<Catalogue> c;
  if (!c) {
    c = std::make_unique<Catalogue>();
    await(c->dao->updateAllProductsUltraEfficient(allProducts()));
  }
  return *c;
}

void BM_FirstDownload100k(benchmark::State& state) {
  const auto& products = allProducts();
  for (auto _ : state) {
    state.PauseTiming();
    auto c = std::make_unique<Catalogue>();
    state.ResumeTiming();
    await(c->dao->updateAllProductsUltraEfficient(products));
    state.PauseTiming();
    c.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kProducts);
}

void BM_SearchByName(benchmark::State& state) {
  auto& c = filled();
  int n = 0;
  for (auto _ : state) {
    auto found = await(c.dao->searchProductsWithPrice(2, QStringLiteral("Product 4242 ")));
    benchmark::DoNotOptimize(found);
    n = int(found.size());
  }
  state.counters["hits"] = n;
}

void BM_SearchByBarcode(benchmark::State& state) {
  auto& c = filled();
  const QString code = state.range(0) ? QStringLiteral("4780000054321")  // exact
                                      : QStringLiteral("00054321");      // contained
  for (auto _ : state) {
    auto found = await(c.dao->getProductWithBarcodeId(code, 2));
    if (!found) state.SkipWithError("not found");
    benchmark::DoNotOptimize(found);
  }
}

// From sending the change of one product to the delivery of the category list's watch, and,
// with the argument 1, of the grid of the product's category (2,450 products) as well.
void BM_CategoryRerunAfterOneChange(benchmark::State& state) {
  auto& c = filled();
  QObject receiver;
  int counts = 0, grid = 0;
  const bool withGrid = state.range(0) == 1;
  auto s1 = c.dao->watchCategoriesWithProductCount(
      &receiver, [&](const QList<CategoryWithProductCount>&) { ++counts; });
  db::Subscription s2;
  if (withGrid)
    s2 = c.dao->watchProductsWithPriceByCategoryId(8, 2, &receiver,
                                                   [&](const QList<ProductWithPrice>&) { ++grid; });
  pumpUntil([&] { return counts > 0 && (!withGrid || grid > 0); });
  auto changed = product(7);  // category 8
  for (auto _ : state) {
    changed.inStock = changed.inStock == 0.0 ? 5.0 : 0.0;
    const int before = counts, beforeGrid = grid;
    await(c.dao->updateAllProductsUltraEfficient({changed}));
    pumpUntil([&] { return counts > before && (!withGrid || grid > beforeGrid); });
  }
}

// The category list query alone, as the watch runs it.
void BM_CategoryCountsQuery(benchmark::State& state) {
  auto& c = filled();
  QObject receiver;
  for (auto _ : state) {
    bool got = false;
    auto s = c.dao->watchCategoriesWithProductCount(
        &receiver, [&](const QList<CategoryWithProductCount>&) { got = true; });
    pumpUntil([&] { return got; });
  }
}

// The write of one changed product alone.
void BM_OneProductWrite(benchmark::State& state) {
  auto& c = filled();
  auto changed = product(9);
  for (auto _ : state) {
    changed.inStock = changed.inStock == 1.0 ? 2.0 : 1.0;
    await(c.dao->updateAllProductsUltraEfficient({changed}));
  }
}

// The grid of one category (2,450 sellable products) alone, as its watch runs it.
void BM_CategoryGridQuery(benchmark::State& state) {
  auto& c = filled();
  QObject receiver;
  for (auto _ : state) {
    bool got = false;
    auto s = c.dao->watchProductsWithPriceByCategoryId(
        8, 2, &receiver, [&](const QList<ProductWithPrice>&) { got = true; });
    pumpUntil([&] { return got; });
  }
}

}  // namespace

BENCHMARK(BM_OneProductWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CategoryGridQuery)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstDownload100k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SearchByName)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchByBarcode)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CategoryRerunAfterOneChange)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CategoryCountsQuery)->Unit(benchmark::kMillisecond)->UseRealTime();

KELVU_BENCHMARK_MAIN()
