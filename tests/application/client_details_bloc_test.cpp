// One customer's details over a real database: loads, edits, the soft delete, the ledger and
// balance adjustments, and what each failure leaves; the balance is always the ledger's sum.
// ctest-label: integration

#include "application/client_details/client_details_bloc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "infrastructure/orders/orders_dao.h"
#include "infrastructure/orders/orders_repository.h"
#include "support/async.h"
#include "support/flaky_clients_repository.h"
#include "support/qt_gtest_printers.h"
#include "support/sales_data.h"

using namespace kelvu;
using test::waitUntil;
namespace ev = client_details_event;

namespace {

// Each test starts with one staff member, one customer "c-1" with an empty ledger, and a
// repository whose reads, writes and balance reads can be made to fail separately.
class ClientDetailsBlocTest : public ::testing::Test {
 protected:
  ClientDetailsBlocTest() {
    sales.addStaff(1, QStringLiteral("Dilnoza"));
    ClientsCompanion c;
    c.id = QStringLiteral("c-1");
    c.firstName = QStringLiteral("Anna");
    c.lastName = QStringLiteral("Berg");
    test::await(repository->addClient(c));
    // Collects each failure message in order, so tests can check how often an error was told as
    // well as what the state holds.
    QObject::connect(bloc.get(), &ClientDetailsBloc::failed,
                     [this](const QString& m) { failures << m; });
  }
  // Closes the holder while the members are still alive; the list its failure signal writes to is
  // destroyed before the holder itself.
  ~ClientDetailsBlocTest() override { bloc->close(); }

  // Goes back to the holder on each call, so a condition inside a wait sees the current state.
  const ClientDetailsState& s() const { return bloc->state(); }
  // Sends the event and waits until the holder has none of its flags set.
  void run(ClientDetailsEvent event) {
    // Not usable while a gate holds a write, since the saving flag would still be set. A failed
    // assertion here leaves this helper but not the calling test, which continues with its own
    // checks.
    bloc->add(std::move(event));
    ASSERT_TRUE(test::waitIdle());
    ASSERT_TRUE(!s().isLoading && !s().isSaving && !s().isDeleting);
  }
  // Asks the database and not the holder, which gives the tests a second figure to compare the
  // shown balance with.
  double ledgerSum() { return sales.balance(QStringLiteral("c-1")); }

  // Order matters: the repository is built on this database and the holder on the repository.
  test::SalesData sales;
  std::shared_ptr<test::FlakyClientsRepository> repository =
      std::make_shared<test::FlakyClientsRepository>(sales.db);
  std::shared_ptr<ClientDetailsBloc> bloc = std::make_shared<ClientDetailsBloc>(repository);
  QStringList failures;
};

// Covers a load with nothing shown before and a reload of a customer deleted in the meantime. Both
// report the same error, but the second keeps the old row on screen.
TEST_F(ClientDetailsBlocTest, ACustomerThatIsNotThereIsNotFoundAndAReloadKeepsTheOneShown) {
  bloc->loadClient(QStringLiteral("nobody"));
  ASSERT_TRUE(waitUntil([&] { return s().errorMessage.has_value(); }));
  EXPECT_FALSE(s().isLoading);
  EXPECT_FALSE(s().client.has_value());
  EXPECT_EQ(s().errorMessage, QStringLiteral("Client not found"));

  run(ev::LoadClient{QStringLiteral("c-1")});
  ASSERT_TRUE(s().client.has_value());
  // A successful load clears the error left by the failed one.
  EXPECT_EQ(s().errorMessage, std::nullopt);
  EXPECT_EQ(s().currentBalance, 0.0);
  EXPECT_FALSE(s().balanceHistory.has_value()) << "the ledger is read only when asked for";

  bloc->loadBalanceHistory(QStringLiteral("c-1"));
  ASSERT_TRUE(waitUntil([&] { return s().balanceHistoryWithStaff.has_value(); }));
  // An empty list that has a value means the ledger was read and has no entries, unlike the
  // missing value checked above.
  EXPECT_TRUE(s().balanceHistory->isEmpty());

  // Deleted meanwhile, elsewhere: the reload says so and keeps the row shown.
  test::await(repository->deleteClient(QStringLiteral("c-1")));
  run(ev::LoadClient{QStringLiteral("c-1")});
  EXPECT_EQ(s().client->firstName, "Anna");
  EXPECT_EQ(s().errorMessage, QStringLiteral("Client not found"));
  EXPECT_EQ(failures, (QStringList{"Client not found", "Client not found"}));
}

// Fails an update, a delete and a ledger read in turn, then repeats each with the fault switched
// off, so the same events are seen both failing and succeeding.
TEST_F(ClientDetailsBlocTest, FailedWritesKeepWhatWasThereAndAreToldOnceEach) {
  run(ev::LoadClient{QStringLiteral("c-1")});
  // A copy, because the state it comes from is replaced by the events that follow.
  const Client before = *s().client;
  Client edited = before;
  edited.firstName = QStringLiteral("Anne");

  repository->failWrites = true;
  run(ev::UpdateClient{edited});
  EXPECT_EQ(s().client, before);
  EXPECT_EQ(s().errorMessage, QStringLiteral("disk I/O error"));

  bool deleted = false;
  // The callback runs after a delete that succeeded; the repeated delete further down does set the
  // flag.
  run(ev::DeleteClient{QStringLiteral("c-1"), [&] { deleted = true; }});
  EXPECT_FALSE(deleted);
  EXPECT_EQ(failures, (QStringList{"disk I/O error", "disk I/O error"}));

  // A ledger read that fails says so once; one that succeeds later does not repeat it.
  repository->failWrites = false;
  repository->failReads = true;
  bloc->loadBalanceHistory(QStringLiteral("c-1"));
  // Two failed writes and this read make three messages. The count must still be three after the
  // read that succeeds.
  ASSERT_TRUE(waitUntil([&] { return failures.size() == 3; }));
  repository->failReads = false;
  bloc->loadBalanceHistory(QStringLiteral("c-1"));
  ASSERT_TRUE(waitUntil([&] { return s().balanceHistory.has_value(); }));
  EXPECT_EQ(failures.size(), 3);

  // The next edit clears the error when it starts.
  run(ev::UpdateClient{edited});
  EXPECT_EQ(s().client->firstName, "Anne");
  EXPECT_EQ(s().errorMessage, std::nullopt);
  run(ev::DeleteClient{QStringLiteral("c-1"), [&] { deleted = true; }});
  EXPECT_TRUE(deleted);
  // The repository no longer returns the customer, although the row counted below is still in the
  // table.
  EXPECT_FALSE(test::await(repository->getClientById(QStringLiteral("c-1"))).has_value());
  EXPECT_EQ(sales.count(QStringLiteral("clients")), 1) << "a soft delete keeps the row";
}

// Follows one ledger through five entries: 120, then -50, -30 for the sale, +30 for its refund and
// +5, which leaves 75. At several points the shown balance is compared with the sum taken from the
// database.
TEST_F(ClientDetailsBlocTest, AdjustmentsWriteOneEntryEachAndTheBalanceIsTheLedgersSum) {
  run(ev::LoadClient{QStringLiteral("c-1")});
  run(ev::UpdateBalance{QStringLiteral("c-1"), 120, QStringLiteral("Top-up"), 1, std::nullopt});
  EXPECT_EQ(s().currentBalance, 120.0);
  run(ev::UpdateBalance{QStringLiteral("c-1"), -50, QString(), 1, std::nullopt});
  EXPECT_EQ(s().currentBalance, 70.0);
  EXPECT_FALSE(s().balanceHistory.has_value()) << "an adjustment does not read the ledger";

  // A sale paid partly from the balance, and its refund, through the orders repository.
  sales.addProduct(7, 100.0, 5.0);
  const qint64 cart = sales.addCart();
  sales.addCartItem(cart, 7, 1.0);
  OrdersRepository orders(sales.db, std::make_shared<OrdersDao>(sales.db));
  OrdersCompanion order;
  order.id = QStringLiteral("o-1");
  order.cartId = cart;
  order.clientId = std::optional<QString>(QStringLiteral("c-1"));
  order.staffId = std::optional<qint64>(1);
  order.totalPrice = 100.0;
  order.totalPriceWithoutDiscount = 100.0;
  order.date = QDateTime::currentDateTime();
  OrdersProductsCompanion line;
  line.cartId = cart;
  line.productId = 7;
  line.productPrice = 100.0;
  line.customProductPrice = 0.0;
  line.productName = QStringLiteral("Product");
  line.quantity = 1.0;
  line.date = QDateTime::currentDateTime();
  // The order of 100 is split into 30 from the balance and 70 in cash, so the ledger should change
  // by 30 and not by the full price.
  OrderPaymentMethodsCompanion fromBalance;
  fromBalance.paymentMethod = QStringLiteral("Balance");
  fromBalance.paymentMethodId = 0;
  fromBalance.amount = 30.0;
  OrderPaymentMethodsCompanion cash;
  cash.paymentMethod = QStringLiteral("Cash");
  cash.paymentMethodId = 5;
  cash.amount = 70.0;
  test::await(orders.orderSubmitted(order, {line}, {fromBalance, cash}));
  // The sale went through another repository, past this holder, so the customer is loaded again
  // before the balance is checked: 70 - 30 = 40.
  run(ev::LoadClient{QStringLiteral("c-1")});
  EXPECT_EQ(s().currentBalance, 40.0);
  EXPECT_EQ(s().currentBalance, ledgerSum());
  // The refund gives back the 30 taken from the balance; the 70 paid in cash does not enter the
  // ledger, so the result is 70 and not 140.
  test::await(orders.refundOrder(QStringLiteral("o-1")));
  run(ev::LoadClient{QStringLiteral("c-1")});
  EXPECT_EQ(s().currentBalance, 70.0);
  EXPECT_EQ(s().currentBalance, ledgerSum());

  // Amounts that would poison every later balance are refused; nothing is written.
  for (double bad : {std::numeric_limits<double>::infinity(), std::nan("")}) {
    // One such entry would make the sum infinite or not a number, and no later finite entry could
    // bring it back.
    run(ev::UpdateBalance{QStringLiteral("c-1"), bad, QString(), 1, std::nullopt});
    EXPECT_TRUE(s().errorMessage.has_value());
  }
  EXPECT_EQ(ledgerSum(), 70.0);

  // A repeated press while the entry is written writes nothing more.
  test::Gate gate;
  repository->gate = &gate;
  // The counter already includes the earlier adjustments, so the check below uses the difference.
  const int writes = repository->balanceWrites;
  // Two presses are queued before the first has been handled, and a third follows once saving has
  // begun, so both timings are covered. They are added directly because the helper expects saving
  // to have ended.
  bloc->add(ev::UpdateBalance{QStringLiteral("c-1"), 5, QString(), 1, std::nullopt});
  bloc->add(ev::UpdateBalance{QStringLiteral("c-1"), 5, QString(), 1, std::nullopt});
  ASSERT_TRUE(waitUntil([&] { return s().isSaving; }));
  bloc->add(ev::UpdateBalance{QStringLiteral("c-1"), 5, QString(), 1, std::nullopt});
  // With the gate still shut, this gives the repeated presses time to be handled; opening it at
  // once could let a press count as a new adjustment.
  ASSERT_TRUE(test::waitIdle());
  gate.open();
  ASSERT_TRUE(waitUntil([&] { return !s().isSaving; }));
  EXPECT_EQ(repository->balanceWrites - writes, 1);
  // One press of 5 on top of 70; a second entry would have given 80.
  EXPECT_EQ(s().currentBalance, 75.0);
  EXPECT_EQ(ledgerSum(), 75.0);

  bloc->loadBalanceHistory(QStringLiteral("c-1"));
  ASSERT_TRUE(waitUntil([&] { return s().balanceHistoryWithStaff.has_value(); }));
  // Three adjustments, the sale and the refund. The refused amounts and repeated presses left no
  // entry.
  ASSERT_EQ(s().balanceHistoryWithStaff->size(), 5);
  EXPECT_EQ(s().balanceHistoryWithStaff->first().staff->fullName(), "Dilnoza Lee");
}

// An adjustment has two steps, writing the entry and reading the new balance. Here the second step
// fails, and the user must not be told that the first did, or they might enter the amount again.
TEST_F(ClientDetailsBlocTest, AnAdjustmentWrittenIsDoneEvenWhenTheBalanceCannotBeReadAgain) {
  run(ev::LoadClient{QStringLiteral("c-1")});
  run(ev::UpdateBalance{QStringLiteral("c-1"), 100, QString(), 1, std::nullopt});
  QStringList unread;
  QObject::connect(bloc.get(), &ClientDetailsBloc::balanceNotRead,
                   [&](const QString& m) { unread << m; });
  // Set after the first adjustment, so a balance of 100 has been read and there is a last known
  // value to keep.
  repository->failBalanceReads = true;
  run(ev::UpdateBalance{QStringLiteral("c-1"), 30, QString(), 1, std::nullopt});
  EXPECT_EQ(ledgerSum(), 130.0) << "the entry is written";
  EXPECT_FALSE(s().errorMessage.has_value()) << "the adjustment is not reported as failed";
  EXPECT_TRUE(failures.isEmpty());
  EXPECT_EQ(unread, QStringList{QStringLiteral("database disk image is malformed")})
      << "the unread balance is told on its own";
  EXPECT_EQ(s().currentBalance, 100.0) << "the last balance read stays";
  repository->failBalanceReads = false;
  // Once balance reads work again, a plain reload brings the shown 100 up to the ledger's 130.
  run(ev::LoadClient{QStringLiteral("c-1")});
  EXPECT_EQ(s().currentBalance, 130.0);
}

}  // namespace
