// A sale reported as stored survives the process being killed right afterwards, and no order
// is ever found without its lines, stock change and ledger entry.
// ctest-label: integration
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <cstdio>
#include <cstdlib>

#include "infrastructure/orders/orders_repository.h"
#include "support/async.h"
#include "support/sales_data.h"

using namespace kelvu;
using kelvu::test::await;

namespace {

const char* const kChildFolderVariable = "KELVU_ORDERS_CRASH_CHILD_DIR";
constexpr double kStock = 1e6;

// The child: sells one piece after another, each paid from the customer's balance, and prints
// the id of every order once the call has returned. It runs before main() when the test
// starts it, so it never shows up among the tests.
void sellUntilKilled(const QString& folder) {
  int argc = 1;
  char name[] = "orders_crash_child";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  test::SalesData data(folder);
  data.addStaff(3);
  data.addProduct(7, 10.0, kStock);
  const QString client = data.addClient();
  OrdersRepository repo(data.db, std::make_shared<OrdersDao>(data.db));
  for (;;) {
    const qint64 cart = data.addCart();
    data.addCartItem(cart, 7, 1.0);
    OrdersCompanion order;
    order.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    order.cartId = cart;
    order.clientId = std::optional<QString>(client);
    order.staffId = std::optional<qint64>(3);
    order.totalPrice = 10.0;
    order.totalPriceWithoutDiscount = 10.0;
    order.date = QDateTime::currentDateTime();
    OrdersProductsCompanion line;
    line.cartId = cart;
    line.productId = 7;
    line.productPrice = 10.0;
    line.productName = QStringLiteral("P");
    line.quantity = 1.0;
    OrderPaymentMethodsCompanion pay;
    pay.paymentMethod = QStringLiteral("Balance");
    pay.paymentMethodId = 0;
    pay.amount = 10.0;
    const auto stored = await(repo.orderSubmitted(order, {line}, {pay}));
    std::printf("submitted %s\n", qPrintable(stored.order.id));
    std::fflush(stdout);
  }
}

const bool g_ordersChild = [] {
  const QString folder = qEnvironmentVariable(kChildFolderVariable);
  if (folder.isEmpty()) return false;
  sellUntilKilled(folder);
  std::_Exit(1);
}();

TEST(OrdersCrash, ASubmittedOrderAndItsLedgerSurviveAKill) {
  QTemporaryDir dir;
  QProcess child;
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert(kChildFolderVariable, dir.path());
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(), {});
  ASSERT_TRUE(child.waitForStarted());
  QByteArray out;
  while (!out.contains("submitted ")) {
    ASSERT_TRUE(child.waitForReadyRead(30000)) << out.toStdString();
    out += child.readAllStandardOutput();
  }
  // Wait for the end of the first id's line, then kill at once.
  while (!out.mid(out.indexOf("submitted ")).contains('\n')) {
    ASSERT_TRUE(child.waitForReadyRead(30000));
    out += child.readAllStandardOutput();
  }
  ::kill(pid_t(child.processId()), SIGKILL);
  ASSERT_TRUE(child.waitForFinished(10000));
  ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
  out += child.readAllStandardOutput();

  QStringList reported;
  for (const auto& l : out.split('\n'))
    if (l.startsWith("submitted ")) reported << QString::fromLatin1(l.mid(10));
  ASSERT_FALSE(reported.isEmpty());

  test::SalesData reopened(dir.path());
  const auto rows = await(reopened.db->run([](db::Connection& c) {
    return c.select(
        "SELECT o.id, (SELECT count(*) FROM orders_products l WHERE l.order_id = o.id) AS lines,"
        " (SELECT count(*) FROM order_payment_methods p WHERE p.order_id = o.id) AS payments,"
        " (SELECT sum(amount) FROM client_transactions t WHERE t.order_id = o.id) AS ledger"
        " FROM orders o");
  }));
  QStringList stored;
  for (const auto& r : rows) {
    stored << r.value("id").toString();
    EXPECT_EQ(r.value("lines").toInt(), 1);
    EXPECT_EQ(r.value("payments").toInt(), 1);
    EXPECT_EQ(r.value("ledger").toDouble(), -10.0) << r.value("id").toString().toStdString();
  }
  for (const auto& id : reported) EXPECT_TRUE(stored.contains(id)) << id.toStdString();
  EXPECT_EQ(reopened.stock(7), kStock - stored.size());
}

}  // namespace
