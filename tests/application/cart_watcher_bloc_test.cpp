// The selected buyer's cart over the real encrypted database: watching, totals, adds, scans,
// steps, deletes, clearing, and the busy marks.
// ctest-label: integration
#include "application/cart_watcher/cart_watcher_bloc.h"

#include <gtest/gtest.h>

#include "support/async.h"
#include "support/flaky_buyers_repository.h"
#include "support/sales_data.h"

using namespace kelvu;
using namespace kelvu::cart_watcher_event;
using test::waitUntil;

namespace {

class CartWatcherTest : public ::testing::Test {
 protected:
  test::SalesData data;
  std::shared_ptr<test::FlakyBuyersRepository> repo =
      std::make_shared<test::FlakyBuyersRepository>(data.db);
  std::shared_ptr<CartWatcherBloc> bloc = std::make_shared<CartWatcherBloc>(repo);
  qint64 cart = data.addCart();

  // The second product's price has a fraction on purpose of the sums: a line of it shows whether
  // the unit price was rounded before it was multiplied.
  void SetUp() override {
    data.addProduct(1, 100, 10, QStringLiteral("Tea"));
    data.addProduct(2, 9.99, 3, QStringLiteral("Rice"));
  }
  // Waits only for the selected cart. The lines come from a watch of their own, so a test that
  // needs them waits for them separately.
  void watch(std::optional<qint64> priceType = std::nullopt) {
    bloc->add(WatchCartItems{cart, priceType});
    ASSERT_TRUE(waitUntil([&] { return bloc->state().selectedCart.has_value(); }));
  }
  // Nullopt means that the product has no line, which is not the same as a line with a quantity of
  // 0.
  std::optional<double> lineOf(qint64 product) {
    for (const auto& l : bloc->state().cartList)
      if (l.cartItem.productId == product) return l.cartItem.quantity;
    return std::nullopt;
  }
  bool showsQuantity(qint64 product, double quantity) {
    return waitUntil([&] { return lineOf(product) == quantity; });
  }
  // What a tile or a scan hands to the bloc. The stock here is only what the sender believes and
  // may differ from the one stored, which a test below relies on.
  ProductWithPrice product(qint64 id, double inStock) {
    ProductWithPrice p;
    p.id = id;
    p.inStock = inStock;
    return p;
  }
};

// Builds a line in memory with just the four numbers the totals use: the quantity, the custom
// price, the price under the price type and the default price.
CartItemWithProduct line(double quantity, double customPrice, double effective, double byDefault) {
  CartItemWithProduct l;
  l.cartItem.quantity = quantity;
  l.cartItem.customPrice = customPrice;
  l.product.effectivePrice = effective;
  l.product.defaultPrice = byDefault;
  return l;
}

TEST(CartTotals, WholeUnitPricesTimesQuantitiesAddUpAsACashierWould) {
  struct Case {
    const char* name;
    QList<CartItemWithProduct> lines;
    double total;
    // The same sum over the default prices, with neither the custom price nor the price type taken
    // into account.
    double withoutDiscount;
  };
  // The quantity is never rounded, only the price: 0.25 kg at 18999.5 is 0.25 × 19000 = 4750, and
  // 0.333 kg at 12000 is 3996. The case of tenths expects exactly 0.3, where adding 0.1 and 0.2 as
  // doubles gives slightly more.
  const std::vector<Case> cases{
      {"empty cart", {}, 0, 0},
      {"custom price rounds up", {line(2, 12.5, 99, 99)}, 26, 198},
      {"custom price 0 means none", {line(3, 0, 4000, 4500)}, 12000, 13500},
      {"half a kilo", {line(0.5, 0, 9.99, 12.4)}, 5, 6},
      {"negative halves round away from zero", {line(1, 0, -2.5, 0)}, -3, 0},
      // A custom price counts only below the price type's price: one set before the price type
      // changed to a lower price would otherwise charge more than the line shows.
      {"custom price above the price is ignored", {line(2, 120, 100, 150)}, 200, 300},
      {"custom price equal to the price", {line(2, 100, 100, 100)}, 200, 200},
      {"negative custom price counts as none", {line(1, -5, 40, 40)}, 40, 40},
      {"0.25 kg, 1.5 m², 3 pieces",
       {line(0.25, 0, 18999.5, 18999.5), line(1.5, 0, 73333.33, 80000), line(3, 0, 1999.99, 2000)},
       4750 + 109999.5 + 6000,
       4750 + 120000 + 6000},
      {"thousandths of a kilo",
       {line(0.333, 0, 12000, 12000), line(0.001, 0, 7, 7)},
       3996.007,
       3996.007},
      {"tenths that binary cannot hold", {line(0.1, 0, 1, 1), line(0.2, 0, 1, 1)}, 0.3, 0.3},
      {"square centimetres", {line(0.0001, 0, 12345.678, 12345.678)}, 1.2346, 1.2346},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CartWatcherState state;
    state.cartList = c.lines;
    // Exact equality: the totals are the doubles nearest to the decimal sums.
    EXPECT_EQ(state.cartTotalPrice(), c.total);
    EXPECT_EQ(state.cartTotalPriceWithoutDiscount(), c.withoutDiscount);
  }
}

TEST_F(CartWatcherTest, FollowsTheWatchedCartAndItsPriceType) {
  test::await(data.db->run([&](db::Connection& c) {
    c.execute("INSERT INTO org_price_types (id, name) VALUES (5, 'Wholesale')");
    c.execute(
        "INSERT INTO product_price_types (id, product_id, price_type_id, price)"
        " VALUES (1, 1, 5, 80)");
  }));
  data.addCartItem(cart, 1, 2);
  const qint64 other = data.addCart(QStringLiteral("Other"));
  data.addCartItem(other, 2, 1);

  watch();
  ASSERT_TRUE(showsQuantity(1, 2));
  EXPECT_EQ(bloc->totalPrice(), 200);
  // Price type 5 sells product 1 at 80, so two cost 160. The total without discount stays at the
  // default price, 2 × 100.
  bloc->add(PriceTypeIdChanged{5});
  ASSERT_TRUE(waitUntil([&] { return bloc->totalPrice() == 160; }));
  EXPECT_EQ(bloc->totalPriceWithoutDiscount(), 200);
  EXPECT_EQ(bloc->buyerId(), cart);
  // An id of -1 takes the price type off again, and the default price counts once more.
  bloc->add(PriceTypeIdChanged{-1});
  ASSERT_TRUE(waitUntil([&] { return bloc->totalPrice() == 200; }));

  // Another buyer: its lines replace the first buyer's; the first buyer's writes no longer show.
  bloc->add(WatchCartItems{other, std::nullopt});
  // The lines and the selected cart come from two watches: wait for both.
  ASSERT_TRUE(waitUntil([&] {
    const auto& selected = bloc->state().selectedCart;
    return lineOf(2) == 1.0 && !lineOf(1) && selected && selected->cart.name == "Other";
  }));
  data.addCartItem(cart, 2, 5);
  // Both carts now have a line of product 2, with 5 in the first and 1 in the watched one. The
  // step must find the watched cart's line and make it 2.
  bloc->add(IncrementProductQuantity{2});
  ASSERT_TRUE(showsQuantity(2, 2));
  EXPECT_EQ(bloc->lines()->rowCount(), 1);
  // 9.99 is rounded to 10 before it is multiplied by 2, as in the cart's total.
  EXPECT_EQ(bloc->lines()->value(0, "lineTotal").toDouble(), 20);
}

TEST_F(CartWatcherTest, OverlappingAddsAndScansOfOneProductAllCount) {
  watch();
  // None of them waits for another: each is an add of the product that is not yet a line.
  for (int i = 0; i < 5; ++i) bloc->add(AddedProductToCart{product(1, 10), std::nullopt, cart, {}});
  // A scan gives its quantity in thousandths, so 1250 adds 1.25.
  bloc->add(ProductFoundByBarCode{product(1, 10), 1250, cart, {}, {}});
  bloc->add(ProductFoundByBarCode{product(1, 10), 1000, cart, {}, {}});
  // Five adds of 1, as an add without a quantity counts as one, then 1.25 and 1: 7.25. A write
  // that replaced another instead of adding to it would leave less.
  ASSERT_TRUE(showsQuantity(1, 7.25));
  ASSERT_TRUE(waitUntil([&] { return bloc->state().loadingProductIds.isEmpty(); }));
  EXPECT_EQ(data.cartQuantity(cart, 1), 7.25);
}

TEST_F(CartWatcherTest, AStepStartsFromTheStoredQuantityNotFromTheListOnScreen) {
  data.addCartItem(cart, 1, 2);
  watch();
  ASSERT_TRUE(showsQuantity(1, 2));
  // Holds the step inside the repository until it is opened, so that another write can get in
  // between.
  test::Gate gate;
  repo->stepGate = &gate;
  bloc->add(IncrementProductQuantity{1});
  // Makes sure the step has reached the repository before the scan is written; otherwise the order
  // of the two would be left to chance.
  ASSERT_TRUE(waitUntil([&] { return repo->steps == 1; }));
  // A scan lands while the step waits: both count.
  test::await(repo->addOrUpdateProductToCart([&] {
    CartItemsCompanion c;
    c.cartId = cart;
    c.productId = 1;
    c.quantity = 3.0;
    return c;
  }()));
  gate.open();
  // 2 in the cart, 3 scanned and 1 stepped make 6. A step worked out from the 2 on screen would
  // have written 3 and lost the scan.
  ASSERT_TRUE(showsQuantity(1, 6));
}

TEST_F(CartWatcherTest, StepsStayWithinTheStockAndAboveZero) {
  struct Case {
    const char* name;
    double stock, quantity;
    bool increment;
    double expected;
  };
  // One rule covers these cases. A step up aims at the smaller of quantity + 1 and the stock, so 2
  // with a stock of 2.5 becomes 2.5 and 3 with a stock of 2 comes down to 2. A step down aims at
  // quantity - 1. A target below 0 is not written, which is why 0.4 stays as it is, and so does 2
  // when the stock is -1.
  const std::vector<Case> cases{
      {"up to a fractional stock", 2.5, 2, true, 2.5},
      {"above the stock comes down to it", 2, 3, true, 2},
      {"no stock sets 0", 0, 1, true, 0},
      {"down from 1 keeps a line of 0", 5, 1, false, 0},
      {"down from 0.4 writes nothing", 5, 0.4, false, 0.4},
      {"down from 0 writes nothing", 5, 0, false, 0},
      {"a negative stock writes nothing", -1, 2, true, 2},
  };
  // The loops add one before they use the id, so the products are 11 to 17 and keep clear of 1 and
  // 2 from the set-up. Each loop must start from 10 again to match its cases.
  qint64 id = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    data.addProduct(++id, 10, c.stock);
    data.addCartItem(cart, id, c.quantity);
  }
  watch();
  ASSERT_TRUE(waitUntil([&] { return bloc->state().cartList.size() == qsizetype(cases.size()); }));
  id = 10;
  for (const auto& c : cases) {
    ++id;
    if (c.increment)
      bloc->add(IncrementProductQuantity{id});
    else
      bloc->add(DecrementProductQuantity{id});
  }
  // Steps that write nothing are counted too, so the count reaches the number of cases. The wait
  // for the busy marks then makes sure the last write is over.
  ASSERT_TRUE(waitUntil([&] { return repo->steps == int(cases.size()); }));
  ASSERT_TRUE(waitUntil([&] { return bloc->state().loadingProductIds.isEmpty(); }));
  id = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Read from the table, because a step that writes nothing gives the list no change to wait
    // for.
    EXPECT_EQ(data.cartQuantity(cart, ++id), c.expected);
  }
}

TEST_F(CartWatcherTest, APressWhileTheSameProductIsBusyIsDropped) {
  data.addCartItem(cart, 1, 1);
  watch();
  ASSERT_TRUE(showsQuantity(1, 1));
  // Keeps the first step running, so the product stays busy while the other presses arrive.
  test::Gate gate;
  repo->stepGate = &gate;
  bloc->add(IncrementProductQuantity{1});
  ASSERT_TRUE(waitUntil([&] { return bloc->isBusy(1); }));
  EXPECT_TRUE(bloc->lines()->value(0, "busy").toBool());
  bloc->add(IncrementProductQuantity{1});
  bloc->add(DecrementProductQuantity{1});
  // Both presses have to be dealt with while the mark is still set. If the gate opened earlier,
  // they might find the product free.
  ASSERT_TRUE(test::waitIdle());
  gate.open();
  ASSERT_TRUE(showsQuantity(1, 2));
  ASSERT_TRUE(waitUntil([&] { return !bloc->isBusy(1); }));
  // The quantity alone proves little: had the presses been queued, one up and one down would also
  // end at 2. The single step shows that they were dropped.
  EXPECT_EQ(repo->steps, 1);
}

TEST_F(CartWatcherTest, AFailedWriteReleasesTheBusyMark) {
  data.addCartItem(cart, 1, 1);
  watch();
  ASSERT_TRUE(showsQuantity(1, 1));
  repo->failWrites = true;
  LogCapture log;
  // The add and the step are for different products, so neither is dropped because of the other's
  // busy mark.
  bloc->add(AddedProductToCart{product(2, 3), 1.0, cart, {}});
  bloc->add(IncrementProductQuantity{1});
  ASSERT_TRUE(waitUntil([&] { return log.text().count("disk I/O error") == 2; }));
  EXPECT_TRUE(bloc->state().loadingProductIds.isEmpty());
  // The product can be pressed again.
  repo->failWrites = false;
  // A mark left over from the failure would make this press disappear without a trace.
  bloc->add(IncrementProductQuantity{1});
  EXPECT_TRUE(showsQuantity(1, 2));
}

TEST_F(CartWatcherTest, ScansStopAtTheStockButAddTheWholeWeight) {
  data.addProduct(3, 10, 0.5);
  data.addCartItem(cart, 2, 3);
  watch();
  ASSERT_TRUE(showsQuantity(2, 3));
  QStringList failures;
  auto onFailure = [&](const QString& m) { failures << m; };
  // The cart already holds 3 of a stock of 3, so the scan is refused as a whole.
  bloc->add(ProductFoundByBarCode{product(2, 3), 1000, cart, {}, onFailure});
  ASSERT_TRUE(waitUntil([&] { return failures.size() == 1; }));
  EXPECT_EQ(failures.first(), "No more products left");
  // Below the stock, the whole weight goes in even past it.
  bloc->add(ProductFoundByBarCode{product(3, 0.5), 800, cart, {}, onFailure});
  ASSERT_TRUE(showsQuantity(3, 0.8));
  // The count is still one: going past the stock with a weighed quantity is not reported as a
  // failure.
  EXPECT_EQ(failures.size(), 1);
  EXPECT_EQ(data.cartQuantity(cart, 2), 3);
}

TEST_F(CartWatcherTest, TwoScansOfTheLastPieceAddItOnce) {
  data.addProduct(4, 50, 1);
  data.addProduct(5, 50, 1.5);
  watch();
  QStringList failures;
  auto onFailure = [&](const QString& m) { failures << m; };
  // Sent together: neither sees the other's line in the list on screen.
  bloc->add(ProductFoundByBarCode{product(4, 1), 1000, cart, {}, onFailure});
  bloc->add(ProductFoundByBarCode{product(4, 1), 1000, cart, {}, onFailure});
  // The stock is 1.5. The first scan finds 0 in the cart and makes it 1, the second finds 1, still
  // below the stock, and makes it 2, and the third finds 2 and is refused.
  for (int i = 0; i < 3; ++i)
    bloc->add(ProductFoundByBarCode{product(5, 1.5), 1000, cart, {}, onFailure});
  ASSERT_TRUE(waitUntil([&] { return failures.size() == 2; }));
  ASSERT_TRUE(waitUntil([&] { return bloc->state().loadingProductIds.isEmpty(); }));
  EXPECT_EQ(failures, QStringList({"No more products left", "No more products left"}));
  EXPECT_EQ(data.cartQuantity(cart, 4), 1);
  EXPECT_EQ(data.cartQuantity(cart, 5), 2) << "below the stock a scan adds its whole quantity";
  // The stock as it is now, not as the scan found it: a sale elsewhere that took the rest.
  data.addProduct(6, 50, 0);
  // The scan brings a stock of 3 but the table says 0, and the table decides.
  bloc->add(ProductFoundByBarCode{product(6, 3), 1000, cart, {}, onFailure});
  ASSERT_TRUE(waitUntil([&] { return failures.size() == 3; }));
  // A refused scan leaves no line behind, not even one with a quantity of 0.
  EXPECT_FALSE(data.cartQuantity(cart, 6).has_value());
}

// Two quick taps on a tile: the second comes before the list on screen shows the first, so the
// tile's own check passes both; the stock is weighed again as the line is written.
TEST_F(CartWatcherTest, TwoTapsOfTheLastPieceAddItOnceAndATapAddsAtMostWhatIsLeft) {
  data.addProduct(4, 50, 1);
  data.addProduct(5, 50, 1.5);
  data.addProduct(6, 50, 0.4);
  data.addCartItem(cart, 5, 1);
  watch();
  QStringList failures;
  auto onFailure = [&](const QString& m) { failures << m; };
  // Unlike a scan, a tap is cut to what is left. Product 5 has 1 in the cart and a stock of 1.5,
  // so the first tap adds 0.5; product 6 goes from nothing to 0.4. The second tap on each of the
  // three finds nothing left, which makes three failures.
  for (int i = 0; i < 2; ++i) {
    bloc->add(AddedProductToCart{product(4, 1), std::nullopt, cart, {}, onFailure});
    bloc->add(AddedProductToCart{product(5, 1.5), std::nullopt, cart, {}, onFailure});
    bloc->add(AddedProductToCart{product(6, 0.4), std::nullopt, cart, {}, onFailure});
  }
  ASSERT_TRUE(waitUntil([&] { return failures.size() == 3; }));
  ASSERT_TRUE(waitUntil([&] { return bloc->state().loadingProductIds.isEmpty(); }));
  EXPECT_EQ(failures, QStringList(3, "No more products left"));
  EXPECT_EQ(data.cartQuantity(cart, 4), 1);
  EXPECT_EQ(data.cartQuantity(cart, 5), 1.5);
  EXPECT_EQ(data.cartQuantity(cart, 6), 0.4);
}

TEST_F(CartWatcherTest, AnAddKeepsTheCustomPriceAndADeleteRemovesTheLine) {
  data.addCartItem(cart, 1, 1);
  // The custom price is set before the watch starts, so the first list already carries it.
  test::await(data.db->run([&](db::Connection& c) {
    c.execute("UPDATE cart_items SET custom_price = 40 WHERE product_id = 1");
  }));
  watch();
  ASSERT_TRUE(showsQuantity(1, 1));
  bloc->add(AddedProductToCart{product(1, 10), std::nullopt, cart, {}});
  ASSERT_TRUE(showsQuantity(1, 2));
  EXPECT_EQ(bloc->state().cartList.first().cartItem.customPrice, 40);
  // 40 is below the product's price of 100 and therefore counts: 2 × 40 = 80.
  EXPECT_EQ(bloc->totalPrice(), 80);

  // Takes the id of the cart line, not that of the product.
  bloc->deleteLine(bloc->state().cartList.first().cartItem.id);
  ASSERT_TRUE(waitUntil([&] { return bloc->state().cartList.isEmpty(); }));
  EXPECT_TRUE(bloc->isEmpty());
}

TEST_F(CartWatcherTest, ClearingACartKeepsItsCustomerAndSalesmanForTheNextOrder) {
  data.addStaff(7, QStringLiteral("Sam"));
  const QString client = data.addClient(QStringLiteral("Bob"));
  data.addLedgerEntry(client, 250);
  data.addCartItem(cart, 1, 2);
  data.addCartItem(cart, 2, 1);
  watch();
  bloc->setClient(client);
  bloc->setSalesman(7);
  ASSERT_TRUE(waitUntil([&] { return bloc->clientId() == client && bloc->salesmanId() == 7; }));
  EXPECT_EQ(bloc->clientName(), "Bob Kay");
  EXPECT_EQ(bloc->clientBalance(), 250);
  // Both lines must be on screen first, so that the empty list awaited later can only come from
  // the clearing.
  ASSERT_TRUE(waitUntil([&] { return bloc->state().cartList.size() == 2; }));

  // Records for each state change whether a cart row was present. The moment without one is short,
  // and a look at the end state would miss it.
  QList<bool> hadCart;
  QObject::connect(bloc.get(), &BlocBase::stateChanged,
                   [&] { hadCart << bloc->state().selectedCart.has_value(); });
  bloc->clearCart();
  // Read again at once, without waiting for some later change of the carts or customers.
  ASSERT_TRUE(waitUntil([&] {
    return bloc->state().cartList.isEmpty() && bloc->clientId() == client &&
           bloc->salesmanId() == 7 && bloc->state().loadingProductIds.isEmpty();
  }));
  EXPECT_TRUE(hadCart.contains(false)) << "the cleared state drops the row until it is read";
  // Clearing leaves one cart, with no second one beside it.
  EXPECT_EQ(data.count("carts"), 1);

  // An empty client id takes the customer off the cart.
  bloc->setClient(QString());
  ASSERT_TRUE(waitUntil([&] { return bloc->clientId().isEmpty(); }));
}

TEST_F(CartWatcherTest, ADeletedCartKeepsItsLastRow) {
  data.addCartItem(cart, 1, 1);
  watch();
  ASSERT_TRUE(showsQuantity(1, 1));
  // Goes through the repository and not the bloc, as if the cart had ended elsewhere.
  test::await(repo->removeBuyer(cart));
  ASSERT_TRUE(waitUntil([&] { return bloc->state().cartList.isEmpty(); }));
  // The lines go, but the selected cart keeps the last row it was given instead of becoming empty,
  // so code that reads it after the deletion still finds the old id.
  EXPECT_EQ(bloc->state().selectedCart->cart.id, cart);
}

TEST_F(CartWatcherTest, ClosingEndsBothSubscriptions) {
  watch();
  bloc->close();
  // The cart was empty when the holder closed, so a line in its state could only come from a
  // subscription that is still running.
  data.addCartItem(cart, 1, 1);
  ASSERT_TRUE(test::waitIdle());
  EXPECT_TRUE(bloc->state().cartList.isEmpty());
}

TEST(CartWatcherValues, EventsAndStatesHaveTheirTextForms) {
  EXPECT_TRUE(CartWatcherState{}.toString().startsWith("CartWatcherState(cartList: []"));
  EXPECT_EQ(ClearCart{4}.toString(), "CartWatcherEvent.clearCart(buyerId: 4)");
  // A price type that is not set is printed as null.
  EXPECT_EQ((WatchCartItems{7, std::nullopt}).toString(),
            "CartWatcherEvent.watchCartItems(buyerId: 7, priceTypeId: null)");
}

}  // namespace
