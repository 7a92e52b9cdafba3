// A sale of a 50-line cart while four other carts hold lines of the same products, its refund,
// and the re-run of the recent-orders watch over 10,000 stored orders, all on the real
// encrypted database.
#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QUuid>
#include <memory>
#include <optional>

#include "infrastructure/datasources/migrations/schema_migrations.h"
#include "infrastructure/orders/orders_repository.h"
#include "infrastructure/sync/till_owner_repository.h"

using namespace kelvu;

namespace {

// The totals in `sell` depend on this count: 50 lines of 1 unit at price 10 make the 500 written
// there as a literal. Change it and the totals and the two payments have to change too.
constexpr int kLines = 50;
constexpr int kOtherCarts = 4;
// Also passed as a benchmark argument, where it makes every stored order a recent one.
constexpr int kStoredOrders = 10'000;
constexpr qint64 kCashier = 3;

using kelvu::bench::await;

// `dir` is declared first and so destroyed last, after the repository and this struct's hold on
// the database are gone.
struct Shop {
  QTemporaryDir dir;
  std::shared_ptr<AppDatabase> db;
  std::unique_ptr<OrdersRepository> repo;
  QString client;

  Shop() {
    AppDatabaseOptions options;
    options.documentsDir = dir.path();
    options.schema = db::appSchemaHooks({});
    db = std::make_shared<AppDatabase>(std::move(options));
    repo = std::make_unique<OrdersRepository>(db, std::make_shared<OrdersDao>(db));
    client = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The lambda captures this frame by reference, which relies on `await` not returning before
    // the job has finished.
    await(db->run([&](db::Connection& c) {
      c.transaction([&] {
        c.execute("INSERT INTO users (id, username) VALUES (?, 'cashier')", {kCashier});
        c.execute("INSERT INTO staff_members (id, user_id, password) VALUES (?, ?, '1234')",
                  {kCashier, kCashier});
        c.execute(
            "INSERT INTO clients (id, first_name, last_name, qr_code_id, created_at,"
            " updated_at) VALUES (?, 'A', 'B', 'q', 0, 0)",
            {client});
        // Ids are given explicitly as 1 to 50, so that cart lines and sale lines can name a
        // product by its loop counter. The stock of 1e9 dwarfs the single unit each sale takes per
        // line.
        for (int p = 1; p <= kLines; ++p)
          c.execute("INSERT INTO products (id, name, price, in_stock) VALUES (?, ?, 10, 1e9)",
                    {p, QStringLiteral("Product %1").arg(p)});
        // Four carts with 3 units a line: 200 foreign cart lines, 12 units of each product held
        // outside the cart being sold.
        for (int cart = 0; cart < kOtherCarts; ++cart) fillCart(c, 3.0);
      });
    }));
  }

  // Opens no transaction of its own; both callers wrap it in one, so a cart and its lines are
  // stored together.
  static qint64 fillCart(db::Connection& c, double quantity) {
    c.execute("INSERT INTO carts (name) VALUES ('Buyer')");
    // Read before the lines go in, since each insert into `cart_items` may replace the last row
    // id.
    const qint64 cart = c.lastInsertRowId();
    for (int p = 1; p <= kLines; ++p)
      c.execute("INSERT INTO cart_items (cart_id, product_id, quantity) VALUES (?, ?, ?)",
                {cart, p, quantity});
    return cart;
  }

  // 10,000 orders of the cashier, of which `listed` are recent; the rest were uploaded days ago.
  void storeOrders(int listed) {
    await(db->run([&](db::Connection& c) {
      c.transaction([&] {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // Dates step back one second per order. With `listed` = 100, order 99 is dated 99 s ago
        // and has no external id, while order 100 is dated 3 days and 100 s ago with external id
        // 101. Cart ids start at 100000, so order 0 can be found by that number.
        for (int i = 0; i < kStoredOrders; ++i) {
          const bool recent = i < listed;
          c.execute(
              "INSERT INTO orders (id, cart_id, staff_id, total_price, "
              "total_price_without_discount, date, external_id) VALUES (?, ?, ?, 1, 1, ?, ?)",
              {QUuid::createUuid().toString(QUuid::WithoutBraces), 100000 + i, kCashier,
               recent ? now - i : now - 3 * 86400 - i, recent ? QVariant() : QVariant(i + 1)});
        }
      });
    }));
  }

  qint64 newCart() {
    return await(db->run([](db::Connection& c) {
      qint64 cart = 0;
      c.transaction([&] { cart = fillCart(c, 1.0); });
      return cart;
    }));
  }

  // Expects a cart from `newCart`: the lines built here repeat its products and its quantity of 1
  // rather than reading them from the database.
  OrderWithDetails sell(qint64 cart) {
    OrdersCompanion order;
    order.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    order.cartId = cart;
    order.clientId = std::optional<QString>(client);
    order.staffId = std::optional<qint64>(kCashier);
    order.totalPrice = 500.0;
    order.totalPriceWithoutDiscount = 500.0;
    order.date = QDateTime::currentDateTime();
    QList<OrdersProductsCompanion> lines;
    for (int p = 1; p <= kLines; ++p) {
      OrdersProductsCompanion line;
      line.cartId = cart;
      line.productId = p;
      line.productPrice = 10.0;
      line.productName = QStringLiteral("Product %1").arg(p);
      line.quantity = 1.0;
      line.date = QDateTime::currentDateTime();
      lines << line;
    }
    // The sale is split over two payments, 300 + 200, which add up to the order's total of 500.
    OrderPaymentMethodsCompanion cash, balance;
    cash.paymentMethod = QStringLiteral("Cash");
    cash.paymentMethodId = 5;
    cash.amount = 300.0;
    balance.paymentMethod = QStringLiteral("Balance");
    balance.paymentMethodId = 0;
    balance.amount = 200.0;
    return await(repo->orderSubmitted(order, lines, {cash, balance}));
  }
};

void BM_SubmitFiftyLineCart(benchmark::State& state) {
  Shop shop;
  for (auto _ : state) {
    state.PauseTiming();
    // Each sale gets a cart of its own, filled while the clock is paused. The shop is shared by
    // the iterations, so the sold orders pile up in it.
    const qint64 cart = shop.newCart();
    state.ResumeTiming();
    benchmark::DoNotOptimize(shop.sell(cart));
  }
}

void BM_RefundFiftyLineOrder(benchmark::State& state) {
  Shop shop;
  for (auto _ : state) {
    state.PauseTiming();
    // The sale runs off the clock; only the refund of the order it returns is timed.
    const QString id = shop.sell(shop.newCart()).order.id;
    state.ResumeTiming();
    benchmark::DoNotOptimize(await(shop.repo->refundOrder(id)));
  }
}

// Arg: how many of the stored orders the watch lists (the rest were uploaded days ago).
void BM_RecentOrdersWatchRerun(benchmark::State& state) {
  Shop shop;
  shop.storeOrders(int(state.range(0)));
  int deliveries = 0;
  qsizetype size = 0;
  // The callback writes to `deliveries` and `size`, which are declared before `sub` and therefore
  // outlive it.
  auto sub = shop.repo->watchOrders(kCashier, nullptr, [&](const QList<Order>& orders) {
    ++deliveries;
    size = orders.size();
  });
  while (deliveries == 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  for (auto _ : state) {
    // Taken before the write, because the watch may deliver while `await` is still running. Read
    // afterwards, it could already include that delivery and the loop below would wait for another
    // one.
    const int before = deliveries;
    // Touches one row, order 0 of `storeOrders`, which is recent for both arguments and so belongs
    // to the watched list.
    await(shop.db->run([](db::Connection& c) {
      c.execute("UPDATE orders SET total_price = total_price + 1 WHERE cart_id = 100000");
    }));
    while (deliveries == before) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  state.counters["listed"] = double(size);
}

// The watch's query alone, as it re-runs on the database's worker.
void BM_RecentOrdersQuery(benchmark::State& state) {
  Shop shop;
  shop.storeOrders(int(state.range(0)));
  // One day back. Even with all 10,000 orders recent, the oldest is about 10,000 s old and stays
  // inside the 86,400 s; the uploaded ones, at 259,200 s or more, fall outside.
  const qint64 cutOff = QDateTime::currentSecsSinceEpoch() - 86400;
  for (auto _ : state) {
    benchmark::DoNotOptimize(await(shop.db->run(
        [&](db::Connection& c) { return OrdersDao::recentOrdersOn(c, kCashier, cutOff); })));
  }
}

// The start-up's check of which till the stored records are of, on a till set up long ago with
// 10,000 orders stored.
void BM_StartUpTillCheck(benchmark::State& state) {
  Shop shop;
  TillOwnerRepository tills(shop.db);
  // The first adoption happens off the clock and before any order exists, so the timed calls
  // repeat the same pair on a till already set up.
  await(tills.adopt(7, 3));
  shop.storeOrders(100);
  for (auto _ : state) await(tills.adopt(7, 3));
}

// What one write costs before anything else runs: the durable commit of a one-row update.
void BM_OneRowCommit(benchmark::State& state) {
  Shop shop;
  for (auto _ : state) {
    await(shop.db->run([](db::Connection& c) {
      c.execute("UPDATE products SET price = price + 1 WHERE id = 1");
    }));
  }
}

BENCHMARK(BM_SubmitFiftyLineCart)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RefundFiftyLineOrder)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RecentOrdersWatchRerun)->Arg(100)->Arg(kStoredOrders)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecentOrdersQuery)->Arg(100)->Arg(kStoredOrders)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpTillCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneRowCommit)->Unit(benchmark::kMillisecond);

}  // namespace

KELVU_BENCHMARK_MAIN()
