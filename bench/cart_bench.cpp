// A scan reaching the cart: the product looked up by its bar code among 100,000 products with
// three price types each, the cart holder's add, and the cart watch delivering the new line,
// with four open carts of 20 lines each on the real encrypted database.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <memory>

#include "application/cart_watcher/cart_watcher_bloc.h"
#include "bench_support.h"
#include "infrastructure/buyers/buyers_repository.h"
#include "infrastructure/datasources/migrations/schema_migrations.h"
#include "infrastructure/products/products_dao.h"

using namespace kelvu;

namespace {

constexpr int kProducts = 100'000;
constexpr int kCarts = 4;
constexpr int kLinesPerCart = 20;
// One of the type ids 1 to 3 that product() gives each product, so each product has a price of
// this type.
constexpr qint64 kPriceType = 2;

using kelvu::bench::await;

// The condition is tested before events are handled, so one that already holds returns at once.
// There is no time-out: a delivery that never comes keeps the loop running.
void pumpUntil(const std::function<bool()>& condition) {
  while (!condition()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// The id is padded with zeros to ten digits, so 50000 gives 4780000050000 and no two products
// share a code.
QString barCode(int id) { return QStringLiteral("478%1").arg(id, 10, 10, QLatin1Char('0')); }

RemoteProductEntity product(int id) {
  RemoteProductEntity p;
  p.id = id;
  p.name = QStringLiteral("Product %1 item").arg(id);
  p.category = RemoteCategoryEntity{id % 40 + 1, {}, true, {}};
  p.price = 1000.0 + id % 977;
  p.inStock = 1e6;
  p.barCode = barCode(id);
  p.status = true;
  // Each product takes three row ids that no other product uses: product 1 has 4 to 6, product 2
  // has 7 to 9.
  for (int t = 1; t <= 3; ++t)
    p.priceTypes.append({qint64(id) * 3 + t,
                         {t, QStringLiteral("Type %1").arg(t), true},
                         std::optional<double>(900.0 + t)});
  return p;
}

// The directory is declared first and so destroyed last, after the pointers to the database that
// lives in it.
struct Shop {
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db;
  std::shared_ptr<ProductsDao> products;
  std::shared_ptr<BuyersRepository> buyers;
  QList<qint64> carts;

  Shop() {
    AppDatabaseOptions options;
    options.documentsDir = dir.path();
    options.schema = db::appSchemaHooks({});
    db = std::make_shared<AppDatabase>(std::move(options));
    products = std::make_shared<ProductsDao>(db);
    buyers = std::make_shared<BuyersRepository>(std::make_shared<CartsDao>(db));
    await(db->waitForMigration());
    QList<RemoteCategoryEntity> categories;
    for (int i = 1; i <= 40; ++i)
      categories.append({i, QStringLiteral("Category %1").arg(i), true, {}});
    await(products->updateAllCategoriesEfficiently(categories));
    QList<RemoteProductEntity> all;
    all.reserve(kProducts);
    for (int i = 1; i <= kProducts; ++i) all.append(product(i));
    await(products->updateAllProductsUltraEfficient(all));
    for (int c = 0; c < kCarts; ++c) {
      await(buyers->addNewBuyer(QStringLiteral("Buyer %1").arg(c + 1)));
    }
    for (const auto& cart : await(buyers->getBuyers(true))) {
      carts.append(cart.id);
      for (int l = 0; l < kLinesPerCart; ++l) {
        CartItemsCompanion item;
        item.cartId = cart.id;
        // The step of 131 gives a cart 20 different products: cart id 1 gets 998, 1129 and so on
        // up to 3487. With small cart ids these stay far below the 50,000 where the scans begin,
        // so a scan adds a new line.
        item.productId = 1 + (cart.id * 997 + l * 131) % kProducts;
        item.quantity = 1.0;
        await(buyers->addOrUpdateProductToCart(item));
      }
    }
  }
};

void BM_ScanToCartLine(benchmark::State& state) {
  static Shop shop;
  auto bloc = std::make_shared<CartWatcherBloc>(shop.buyers);
  const qint64 cart = shop.carts.first();
  bloc->add(cart_watcher_event::WatchCartItems{cart, kPriceType});
  // The first delivery must arrive before the loop, or the first scan would also be timed for
  // loading the cart.
  pumpUntil([&] { return bloc->state().cartList.size() == kLinesPerCart; });
  // Each scan takes a fresh id, which must not pass kProducts because the result is dereferenced:
  // 50,001 scans fit in one run.
  int next = 50'000;
  for (auto _ : state) {
    const int id = next++;
    auto found = await(shop.products->getProductWithBarcodeId(barCode(id), kPriceType));
    bloc->add(cart_watcher_event::ProductFoundByBarCode{*found, 1000, cart, kPriceType, {}});
    // A scan ends when its product heads the delivered list, so this relies on the watch putting
    // the newest line first.
    pumpUntil([&] {
      const auto& lines = bloc->state().cartList;
      return !lines.isEmpty() && lines.first().cartItem.productId == id;
    });
    // The cart goes back to its 20 lines, outside the measured time.
    state.PauseTiming();
    await(shop.buyers->removeCartItem(bloc->state().cartList.first().cartItem.id));
    // Waiting for the removal's own delivery keeps it out of the next scan's time.
    pumpUntil([&] { return bloc->state().cartList.size() == kLinesPerCart; });
    state.ResumeTiming();
  }
  // The static shop lives on for the next run, so each run closes the bloc it made.
  bloc->close();
}
BENCHMARK(BM_ScanToCartLine)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The look-up alone, for telling the look-up from the cart's part of a scan.
void BM_BarCodeLookUp(benchmark::State& state) {
  // A shop of its own, filled on the first call and apart from the one the scan benchmark adds
  // lines to.
  static Shop& shop = *new Shop;
  int next = 60'000;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        await(shop.products->getProductWithBarcodeId(barCode(next++), kPriceType)));
}
BENCHMARK(BM_BarCodeLookUp)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

KELVU_BENCHMARK_MAIN()
