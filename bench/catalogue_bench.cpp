// The catalogue on the encrypted database: a first download of 100,000 products with three
// price types each, with and without the search index and category counts that the writes keep,
// the sales search over a catalogue of shop-like names, the scanner look-up, and the re-run of
// the category watches after one product changes.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <memory>
#include <random>

#include "application/search_product/search_product_bloc.h"
#include "bench_support.h"
#include "infrastructure/datasources/migrations/schema_migrations.h"
#include "infrastructure/products/products_dao.h"
#include "support/async.h"

using namespace kelvu;

namespace {

constexpr int kProducts = 100'000;
constexpr int kCategories = 40;

using kelvu::bench::await;

// Sleeps between deliveries, so that the UI thread takes no core from the database's worker.
void pumpUntil(const std::function<bool()>& condition) {
  while (!condition()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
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
    test::waitIdle(std::chrono::minutes(1));  // and the indices built after it
  }
  return *c;
}

// The first download of the whole catalogue into an empty file, category counts included, until
// it has committed; then_index_ms is the build of the tables' indices, the search index and the
// short search counts that follows, next_call_ms how long a database call sent right after the
// write (the customers of a download) waits behind that build.
void BM_FirstDownload100k(benchmark::State& state) {
  const auto& products = allProducts();
  double indexMs = 0, nextCallMs = 0, cpuMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto c = std::make_unique<Catalogue>();
    state.ResumeTiming();
    const double cpuBefore = bench::processCpuMs();
    await(c->dao->updateAllProductsUltraEfficient(products));
    cpuMs += bench::processCpuMs() - cpuBefore;
    state.PauseTiming();
    // The search index, built after the products have committed, while the download goes on.
    QElapsedTimer clock;
    clock.start();
    await(c->db->run([](db::Connection&) {}));
    nextCallMs += double(clock.nsecsElapsed()) / 1e6;
    test::waitIdle(std::chrono::minutes(1));
    indexMs += double(clock.nsecsElapsed()) / 1e6;
    c.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kProducts);
  state.counters["then_index_ms"] = indexMs / double(state.iterations());
  state.counters["next_call_ms"] = nextCallMs / double(state.iterations());
  // The processor time of the write (the database thread's, the UI thread only waits), which
  // the load of a shared machine stretches less than the clock.
  state.counters["cpu_ms"] = cpuMs / double(state.iterations());
  state.counters["aim_ms"] = 1000;
}

// A catalogue of 100,000 shop-like products: Russian and Latin names built from kinds, brands
// and sizes, EAN-13 bar codes, the brand as description on a third of them.
const QList<RemoteProductEntity>& shopProducts() {
  static const QList<RemoteProductEntity> list = [] {
    const QStringList kinds =
        QString::fromUtf8(
            "Молоко|Хлеб|Сыр|Кефир|Йогурт|Масло сливочное|Сок|Вода минеральная|Чай чёрный|Кофе "
            "молотый|Сахар|Соль|Мука|Рис|Гречка|Макароны|Колбаса|Сосиски|Яйца|Печенье|Шоколад|"
            "Конфеты|Пельмени|Творог|Сметана|Майонез|Кетчуп|Бананы|Яблоки|Апельсины|Shampoo|Soap|"
            "Toothpaste|Coffee beans|Green tea|Chips|Cola|Juice|Ice cream|Detergent")
            .split(QLatin1Char('|'));
    const QStringList brands =
        QString::fromUtf8(
            "Простоквашино|Домик в деревне|Весёлый молочник|Савушкин|Nestle|Lipton|Jacobs|Барилла|"
            "Makfa|Agusha|Danone|Milka|Alpen Gold|Красный Октябрь|Бабаевский|Мираторг|Черкизово|"
            "Coca-Cola|Pepsi|Lays|Pringles|Head&Shoulders|Colgate|Dove|Ariel|Persil|Тамак|Hochland|"
            "President|Valio|Экомилк|Останкино|Махеев|Heinz|Greenfield|Tess|Ahmad|Nescafe|Жокей|"
            "Uzbegim")
            .split(QLatin1Char('|'));
    const QStringList sizes =
        QString::fromUtf8(
            "1 л|0,5 л|0,9 л|2 л|200 г|250 г|400 г|500 г|1 кг|5 кг|3,2%|2,5%|1,5%|15%|20%|"
            "без сахара|классический|шоколадный|ванильный|клубничный|100 g|250 ml|0.33 l|1.5 l|"
            "family pack|light|zero|extra|original|mini")
            .split(QLatin1Char('|'));
    std::mt19937 random(20);
    auto pick = [&](const QStringList& from) { return from[int(random() % from.size())]; };
    QList<RemoteProductEntity> l;
    l.reserve(kProducts);
    for (int id = 1; id <= kProducts; ++id) {
      RemoteProductEntity p = product(id);
      const QString brand = pick(brands);
      p.name = pick(kinds) + QLatin1Char(' ') + brand + QLatin1Char(' ') + pick(sizes);
      p.description = id % 3 == 0 ? brand : QString();
      QString code = QStringLiteral("478");
      while (code.size() < 13) code += QChar(char16_t(u'0' + random() % 10));
      p.barCode = code;
      l.append(p);
    }
    return l;
  }();
  return list;
}

Catalogue& shop() {
  static std::unique_ptr<Catalogue> c;
  if (!c) {
    c = std::make_unique<Catalogue>();
    await(c->dao->updateAllProductsUltraEfficient(shopProducts()));
    test::waitIdle(std::chrono::minutes(1));  // and the indices built after it
  }
  return *c;
}

// The sales search as the search field sends it, keystroke by keystroke; the argument picks the
// text: a 1- to 8-character fragment of the name or of the bar code of product 4242.
void BM_SalesSearch(benchmark::State& state) {
  auto& c = shop();
  const RemoteProductEntity& target = shopProducts()[4241];
  const int length = int(state.range(0) % 10);
  const bool byCode = state.range(0) >= 10;
  const QString from = byCode ? target.barCode : target.name;
  const QString text = from.mid(byCode ? 4 : 0, length);
  state.SetLabel((byCode ? "code \"" : "name \"") + text.toStdString() + "\"");
  qsizetype hits = 0;
  const double cpuBefore = bench::processCpuMs();
  for (auto _ : state) {
    auto found = await(c.dao->searchProductsWithPricePage(2, text, std::nullopt,
                                                          SearchProductBloc::kPageSize));
    hits = found.size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["cpu_ms"] = (bench::processCpuMs() - cpuBefore) / double(state.iterations());
  state.counters["shown"] = double(hits);
  state.counters["aim_ms"] = 16;
}

// Every result at once, as the search read them before it read them a page at a time.
void BM_SalesSearchEveryResult(benchmark::State& state) {
  auto& c = shop();
  const QString text = shopProducts()[4241].name.left(int(state.range(0)));
  state.SetLabel("name \"" + text.toStdString() + "\"");
  qsizetype hits = 0;
  for (auto _ : state) {
    auto found = await(c.dao->searchProductsWithPrice(2, text));
    hits = found.size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["hits"] = double(hits);
}

// The settings' paged search: one page and the count of every match.
void BM_SettingsSearch(benchmark::State& state) {
  auto& c = shop();
  const QString text = shopProducts()[4241].name.left(int(state.range(0)));
  state.SetLabel("name \"" + text.toStdString() + "\"");
  QElapsedTimer clock;
  double pageMs = 0, countMs = 0;
  const double cpuBefore = bench::processCpuMs();
  for (auto _ : state) {
    clock.start();
    auto page = await(c.dao->searchPaginatedProducts(0, text));
    pageMs += clock.nsecsElapsed() / 1e6;
    clock.start();
    auto count = await(c.dao->searchProductsCount(text));
    countMs += clock.nsecsElapsed() / 1e6;
    benchmark::DoNotOptimize(page);
    state.counters["hits"] = count;
  }
  const double n = double(state.iterations());
  state.counters["page_ms"] = pageMs / n;
  state.counters["count_ms"] = countMs / n;
  state.counters["cpu_ms"] = (bench::processCpuMs() - cpuBefore) / n;
  state.counters["aim_ms"] = 16;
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
BENCHMARK(BM_FirstDownload100k)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_SalesSearch)
    ->DenseRange(1, 3)
    ->Arg(5)
    ->Arg(8)
    ->Arg(13)
    ->Arg(15)
    ->Arg(18)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SalesSearchEveryResult)
    ->DenseRange(1, 3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SettingsSearch)->Arg(1)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchByName)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchByBarcode)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CategoryRerunAfterOneChange)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CategoryCountsQuery)->Unit(benchmark::kMillisecond)->UseRealTime();

KELVU_BENCHMARK_MAIN()
