/*
 * Stands up a terminal's local database beside the fake back office and gives tests short ways to
 * make orders, customers and shifts, synchronise them and read back the result. The constructor
 * fills the process registry and copies the served organisation's catalogue into the database, so
 * a pass starts from a terminal that has already had its first download. Some helpers write
 * through the same repositories and DAOs as the program, others put rows in with plain SQL. All of
 * them wait for their work with await(), so a test can call them one after another without a loop
 * of its own.
 */
#include "support/sync_harness.h"

#include <QUuid>

#include "infrastructure/clients/clients_dao.h"
#include "infrastructure/clients/clients_sync_dao.h"
#include "infrastructure/core/network_time/network_clock.h"
#include "infrastructure/orders/order_dao.h"
#include "infrastructure/orders/orders_dao.h"
#include "infrastructure/orders/orders_repository.h"
#include "infrastructure/organizations/organization_local_repository.h"
#include "infrastructure/products/products_dao.h"
#include "infrastructure/products/products_repository.h"
#include "infrastructure/sessions/user_sessions_local_repository.h"
#include "support/async.h"

namespace kelvu::test {

namespace {
// Answers with the machine's own time at once, so that opening or closing sessions through the
// repository needs no time server.
class LocalClock : public NetworkClock {
 public:
  QCoro::Task<QDateTime> now() override { co_return QDateTime::currentDateTime(); }
};

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
}  // namespace

OrganizationShape SyncHarness::smallShop() {
  OrganizationShape shape;
  shape.products = 10;
  shape.categories = 2;
  shape.customers = 3;
  return shape;
}

// Each closure holds its own shared pointer to the database, so the database lives at least as
// long as these registrations do, even if the caller lets go of it.
void registerSyncData(std::shared_ptr<AppDatabase> db) {
  auto& r = appInjector();
  r.registerSingleton<AppDatabase>(db);
  r.registerFactory<OrderDao>([db] { return std::make_shared<OrderDao>(db); });
  r.registerFactory<ClientsSyncDao>([db] { return std::make_shared<ClientsSyncDao>(db); });
  r.registerLazySingleton<IClientsLocalRepository>(
      [db] { return std::make_shared<ClientsRepository>(std::make_shared<ClientsDao>(db)); });
  r.registerLazySingleton<IProductsLocalRepository>([db] {
    return std::make_shared<ProductsRepository>(
        db, std::make_shared<ProductsDao>(db, QStringLiteral("http://media/placeholder.png")));
  });
  r.registerFactory<IOrganizationsLocalRepository>(
      [db] { return std::make_shared<OrganizationLocalRepository>(db); });
  r.registerFactory<IUserSessionsLocalRepository>([db] {
    return std::make_shared<UserSessionsLocalRepository>(db, std::make_shared<LocalClock>());
  });
}

// The registry gets the local stores before the last steps, because the categories and price types
// are written through the repository taken from it. The products go in through the sales data
// helper instead.
SyncHarness::SyncHarness(OrganizationShape shape) {
  server.serve(FakeOrganization::generate(shape));
  registerSyncData(data.db);
  api.signIn();
  await(api.settings->setInt(StorageKeys::selectedOrganizationId, 1));
  await(api.settings->setInt(StorageKeys::selectedPosTerminalId, kPosId));
  data.addStaff(kStaffId, QStringLiteral("Ann"), 501);
  // What the first download left: the categories, price types and products.
  QList<RemoteCategoryEntity> categories;
  for (const auto& c : server.organization().categories)
    categories.append({c.id, c.name, c.status, c.mainImage});
  await(appInjector().get<IProductsLocalRepository>()->updateAllCategories(categories));
  QList<RemoteOrgPriceTypeEntity> priceTypes;
  for (const auto& p : server.organization().priceTypes)
    priceTypes.append({p.id, p.name, p.status});
  await(appInjector().get<IProductsLocalRepository>()->syncOrgPriceTypes(priceTypes));
  for (const auto& product : server.organization().products)
    data.addProduct(product.id, product.price, 1e6, product.name);
}

std::shared_ptr<ISyncRepository> SyncHarness::repository() const {
  return appInjector().get<ISyncRepository>();
}

// Gives the pass 60 seconds. The outcome comes back as it is, with its failure inside if there was
// one, so a test can look at both.
SyncOutcome SyncHarness::pass(std::optional<LOrganization> organization) {
  return await(repository()->syncAndUpdate(std::move(organization), kPosId),
               std::chrono::seconds(60));
}

// On failure only the failure is kept and the rest of the outcome is dropped; use pass() when a
// test needs what was done before it failed.
NetworkResult<SyncOutcome> SyncHarness::sync(std::optional<LOrganization> organization) {
  auto outcome = pass(std::move(organization));
  if (outcome.failure) return failure(*outcome.failure);
  return outcome;
}

std::shared_ptr<IClientsLocalRepository> SyncHarness::clients() const {
  return appInjector().get<IClientsLocalRepository>();
}

// Writes the rows directly, past the sales code, so no ledger entry is made here for the customer;
// sell() is for that. With three lines the order holds products 1, 2 and 3, one of each at 10, a
// total of 30 and one cash payment of 30. The order, its lines and its payment go in as one
// transaction, so a failing insert leaves no half order.
QString SyncHarness::addOrder(int lines, qint64 secondsAgo, std::optional<QString> clientId) {
  const QString id = newId();
  const qint64 cart = ++m_cart;
  await(data.db->run([&](db::Connection& c) {
    const qint64 date = QDateTime::currentSecsSinceEpoch() - secondsAgo;
    c.transaction([&] {
      c.execute(
          "INSERT INTO orders (id, cart_id, staff_id, client_id, total_price,"
          " total_price_without_discount, date) VALUES (?, ?, ?, ?, ?, ?, ?)",
          {id, cart, kStaffId, clientId ? QVariant(*clientId) : QVariant(), 10.0 * lines,
           10.0 * lines, date});
      for (int i = 1; i <= lines; ++i)
        c.execute(
            "INSERT INTO orders_products (cart_id, product_id, product_price, product_name,"
            " quantity, order_id, date) VALUES (?, ?, 10, 'P', 1, ?, ?)",
            {cart, i, id, date});
      c.execute(
          "INSERT INTO order_payment_methods (order_id, payment_method, payment_method_id, amount)"
          " VALUES (?, 'Cash', 1, ?)",
          {id, 10.0 * lines});
    });
  }));
  return id;
}

// The payments set the price: 30 from the balance (method 0) and 20 in cash (method 1) make one
// line of product 1 at 50, with two payment rows.
QString SyncHarness::sell(std::optional<QString> clientId,
                          const QList<QPair<qint64, double>>& payments) {
  double total = 0.0;
  for (const auto& [method, amount] : payments) total += amount;
  const QDateTime now = QDateTime::currentDateTime();
  OrdersCompanion order;
  order.id = newId();
  // The counter is shared with addOrder(), but these carts are numbered above a million: after one
  // addOrder() took cart 1, the first sale here takes 1000002.
  order.cartId = ++m_cart + 1000000;
  order.clientId = clientId;
  order.salesmanId = std::optional<qint64>();
  order.staffId = std::optional<qint64>(kStaffId);
  order.totalPrice = total;
  order.totalPriceWithoutDiscount = total;
  order.changeAmount = std::optional<double>();
  order.date = now;
  OrdersProductsCompanion line;
  line.cartId = order.cartId.value();
  line.productId = 1;
  line.productPrice = total;
  line.customProductPrice = total;
  line.effectiveProductPrice = std::optional<double>(total);
  line.productName = QStringLiteral("P");
  line.quantity = 1.0;
  line.priceTypeId = std::optional<qint64>();
  line.date = now;
  QList<OrderPaymentMethodsCompanion> rows;
  for (const auto& [method, amount] : payments) {
    OrderPaymentMethodsCompanion row;
    // Zero is the balance and a negative id is debt; whatever positive id is given, the row is
    // named Cash.
    row.paymentMethod = method == 0
                            ? QStringLiteral("Balance")
                            : (method < 0 ? QStringLiteral("Debt") : QStringLiteral("Cash"));
    row.paymentMethodId = method;
    row.amount = amount;
    rows.append(row);
  }
  OrdersDao dao(data.db);
  return await(dao.submitOrderEfficiently(order, {line}, rows)).order.id;
}

// Builds its own repository over the same database, so it needs no order repository in the
// registry.
void SyncHarness::refund(const QString& orderId) {
  OrdersRepository orders(data.db, std::make_shared<OrdersDao>(data.db));
  await(orders.refundOrder(orderId));
}

QString SyncHarness::addCustomer(const QString& firstName) {
  ClientsCompanion client;
  client.id = newId();
  client.firstName = firstName;
  client.lastName = QStringLiteral("Soak");
  client.createdAt = QDateTime::currentDateTime();
  client.updatedAt = QDateTime::currentDateTime();
  await(clients()->addClient(client));
  return client.id.value();
}

void SyncHarness::topUp(const QString& clientId, double amount) {
  await(clients()->updateClientBalance(clientId, amount, QStringLiteral("Top-up"), kStaffId,
                                       std::nullopt));
}

// The start lies in the past and the end, if closed, is now: addShift(3600, true) is a shift of
// one hour just ended. An open shift has a null end.
QString SyncHarness::addShift(qint64 startedSecondsAgo, bool closed) {
  const QString id = newId();
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  await(data.db->run([&](db::Connection& c) {
    c.execute(
        "INSERT INTO sessions (id, staff_id, start_session_time, end_session_time, synced)"
        " VALUES (?, ?, ?, ?, 0)",
        {id, kStaffId, now - startedSecondsAgo, closed ? QVariant(now) : QVariant()});
  }));
  return id;
}

// Clears the synced mark as well, so a shift that was already uploaded while open counts as unsent
// again. An unknown id changes nothing and raises no error here.
void SyncHarness::closeShift(const QString& shiftId) {
  await(data.db->run([&](db::Connection& c) {
    c.execute("UPDATE sessions SET end_session_time = ?, synced = 0 WHERE id = ?",
              {QDateTime::currentSecsSinceEpoch(), shiftId});
  }));
}

// No row gives a null variant, which count() turns into 0, so count() cannot tell a missing row
// from a stored zero.
QVariant SyncHarness::scalar(const QString& sql, const QVariantList& params) {
  return await(data.db->run([&](db::Connection& c) {
    const auto row = c.selectOne(sql, params);
    return row && !row->isEmpty() ? row->first() : QVariant();
  }));
}

}  // namespace kelvu::test
