// Open carts ("buyers") and their lines over the real encrypted database: the first buyer,
// adding to a line, prices under a price type, and the two watched cart joins.
// ctest-label: integration
#include <gtest/gtest.h>

#include "core/logging.h"
#include "infrastructure/buyers/buyers_repository.h"
#include "support/async.h"
#include "support/sales_data.h"
#include "support/watch_recorder.h"

using namespace kelvu;
using kelvu::test::await;
using kelvu::test::WatchRecorder;

namespace {

// Runs the cart repository over a real database and checks both what its calls return and what
// ends up in the tables. Rows get there through the repository itself, through the helpers of the
// sales data, or as plain SQL, so the tests also cover writes the repository did not make. Results
// are read back by a one-off call, a row count or a watch; the tests that follow changes subscribe
// first, write next, then wait for a value that matches. Googletest builds a new fixture for each
// test, which lets the tests rely on exact ids and counts.
class BuyersTest : public ::testing::Test {
 protected:
  // Declaration order matters: the DAO's initializer reads `data.db` and the repository's reads
  // `dao`, so each must be constructed after the one it uses.
  test::SalesData data;
  std::shared_ptr<CartsDao> dao = std::make_shared<CartsDao>(data.db);
  BuyersRepository repo{dao};

  // Leaves the custom price unset, so adding such an item to an existing line carries no price
  // that could replace the stored one.
  static CartItemsCompanion item(qint64 cartId, qint64 productId, double quantity) {
    CartItemsCompanion c;
    c.cartId = cartId;
    c.productId = productId;
    c.quantity = quantity;
    return c;
  }
  // Reads through the DAO because `getBuyers()` without an argument creates a buyer when there is
  // none, which would hide a missing one.
  QStringList cartNames() {
    QStringList names;
    for (const auto& cart : await(dao->getAllCarts())) names << cart.name;
    return names;
  }
};

TEST_F(BuyersTest, FirstBuyerIsCreatedOnlyWhenAskedAndNoneIsLeft) {
  // With `true` the call only reads: an empty table stays empty. This has to come before the plain
  // call below, which inserts the first buyer.
  EXPECT_TRUE(await(repo.getBuyers(true)).isEmpty());
  EXPECT_EQ(data.count("carts"), 0);

  const auto first = await(repo.getBuyers());
  ASSERT_EQ(first.size(), 1);
  EXPECT_EQ(first[0].name, "Buyer 1");
  EXPECT_FALSE(first[0].clientId);
  EXPECT_FALSE(first[0].salesmanId);

  await(repo.addNewBuyer("Second"));
  const auto both = await(repo.getBuyers());
  ASSERT_EQ(both.size(), 2);
  EXPECT_LT(both[0].id, both[1].id);
  EXPECT_EQ(both[1].name, "Second");
}

TEST_F(BuyersTest, ConcurrentFirstCallsCreateOneBuyer) {
  // All three calls are started before any is awaited, so they overlap on an empty table. Awaiting
  // each in turn would let the later ones simply find the first one's buyer.
  auto a = repo.getBuyers();
  auto b = repo.getBuyers();
  auto c = repo.getBuyers();
  EXPECT_EQ(await(std::move(a)).size(), 1);
  EXPECT_EQ(await(std::move(b)).size(), 1);
  EXPECT_EQ(await(std::move(c)).size(), 1);
  EXPECT_EQ(cartNames(), QStringList{"Buyer 1"});
}

TEST_F(BuyersTest, CartIdsAreNeverReused) {
  for (int i = 0; i < 3; ++i) await(repo.addNewBuyer("B"));
  // The ids so far are 1, 2 and 3, and the highest is removed. A plain SQLite rowid would be the
  // highest remaining one plus one, 3 again; the new cart must get 4, leaving 1, 2 and 4.
  await(repo.removeBuyer(3));
  await(repo.addNewBuyer("New"));
  const auto carts = await(repo.getBuyers(true));
  ASSERT_EQ(carts.size(), 3);
  EXPECT_EQ(carts.last().id, 4);
}

TEST_F(BuyersTest, AddingToALineAddsTheQuantityAndKeepsTheCustomPrice) {
  data.addProduct(7, 1000.0, 50.0);
  const qint64 cart = data.addCart();
  ASSERT_TRUE(await(repo.addOrUpdateProductToCart(item(cart, 7, 2.0))));
  auto line = *await(repo.getBuyerCartItem(cart, 7));
  // A line added without a custom price reads back as 0.0, not as the product's price.
  EXPECT_EQ(line.customPrice, 0.0);
  await(repo.updateCartItem(line.withCustomPrice(900.0)));

  // The second add goes to the line that now holds 900.0: 2.0 + 1.5 gives 3.5, and the price stays
  // because the item does not set one.
  ASSERT_TRUE(await(repo.addOrUpdateProductToCart(item(cart, 7, 1.5))));
  line = *await(repo.getBuyerCartItem(cart, 7));
  EXPECT_EQ(line.quantity, 3.5);
  EXPECT_EQ(line.customPrice, 900.0);
  EXPECT_EQ(data.count("cart_items"), 1);
}

TEST_F(BuyersTest, ConcurrentAddsOfOneProductEndAsOneLine) {
  data.addProduct(7, 1000.0, 50.0);
  const qint64 cart = data.addCart();
  // The tasks are collected first and awaited afterwards so that the adds overlap. A lost update
  // would show as a quantity below 5.0, and a second insert as more than one row.
  std::vector<QCoro::Task<bool>> adds;
  for (int i = 0; i < 5; ++i) adds.push_back(repo.addOrUpdateProductToCart(item(cart, 7, 1.0)));
  for (auto& add : adds) EXPECT_TRUE(await(std::move(add)));
  EXPECT_EQ(data.count("cart_items"), 1);
  EXPECT_EQ(data.cartQuantity(cart, 7), 5.0);
}

TEST_F(BuyersTest, AddingToAMissingCartOrProductReportsNotAdded) {
  data.addProduct(7, 1000.0, 50.0);
  const qint64 cart = data.addCart();
  struct Case {
    const char* what;
    qint64 cartId;
    qint64 productId;
  };
  // Only one cart and product 7 exist, so `cart + 1` and product 8 each break one foreign key
  // while the other id is valid.
  const Case cases[] = {{"deleted cart", cart + 1, 7}, {"missing product", cart, 8}};
  for (const auto& c : cases) {
    // A new capture per case keeps the first case's message from satisfying the second.
    LogCapture log;
    EXPECT_FALSE(await(repo.addOrUpdateProductToCart(item(c.cartId, c.productId, 1.0)))) << c.what;
    EXPECT_TRUE(
        log.contains("CartsDao: Ignoring cart item update/insert due to missing "
                     "cart/product (FK failed)"))
        << c.what;
  }
  EXPECT_EQ(data.count("cart_items"), 0);
}

TEST_F(BuyersTest, AChangeSetWithoutQuantityIsRefused) {
  data.addProduct(7, 1000.0, 50.0);
  const qint64 cart = data.addCart();
  CartItemsCompanion partial;
  partial.cartId = cart;
  partial.productId = 7;
  // A missing quantity raises, unlike a missing cart or product, which returns false.
  EXPECT_THROW(await(repo.addOrUpdateProductToCart(partial)), LocalFailureException);
  EXPECT_EQ(data.count("cart_items"), 0);
}

TEST_F(BuyersTest, CartItemIsLookedUpByCartThenProduct) {
  data.addProduct(5, 10.0, 50.0);
  data.addProduct(12, 10.0, 50.0);
  // Twelve carts make both 5 and 12 valid as cart and as product. Swapped arguments would then
  // find the other line, with quantity 2.0, instead of nothing.
  for (int i = 0; i < 12; ++i) data.addCart();
  data.addCartItem(5, 12, 1.0);
  data.addCartItem(12, 5, 2.0);
  const auto line = await(repo.getBuyerCartItem(5, 12));
  ASSERT_TRUE(line);
  EXPECT_EQ(line->cartId, 5);
  EXPECT_EQ(line->productId, 12);
  EXPECT_EQ(line->quantity, 1.0);
  // Cart 5 has a line and product 5 is on one, but no line has both.
  EXPECT_FALSE(await(repo.getBuyerCartItem(5, 5)));
}

TEST_F(BuyersTest, LinesArePricedUnderThePriceType) {
  const qint64 cart = data.addCart();
  await(data.db->run([](db::Connection& c) {
    c.execute("INSERT INTO org_price_types (id, name) VALUES (1, 'Wholesale'), (2, 'Staff')");
  }));
  // Product 1: a different price for type 1; 2: the same price; 3: a null price; 4: none.
  const double prices[] = {100.0, 200.0, 300.0, 400.0};
  for (int p = 1; p <= 4; ++p) {
    data.addProduct(p, prices[p - 1], 10.0);
    data.addCartItem(cart, p, 1.0);
  }
  await(data.db->run([](db::Connection& c) {
    c.execute(
        "INSERT INTO product_price_types (id, product_id, price_type_id, price) VALUES"
        " (1, 1, 1, 80.0), (2, 2, 1, 200.0), (3, 3, 1, NULL), (4, 1, 2, 90.0)");
  }));

  // `custom` is expected only where the type's price differs from the default: 80.0 against 100.0
  // counts, 200.0 against 200.0 does not. A null price, no price row or the unknown type 7 falls
  // back to the default.
  struct Case {
    std::optional<qint64> priceType;
    qint64 product;
    double effective;
    bool custom;
  };
  const Case cases[] = {
      {std::nullopt, 1, 100.0, false},
      {1, 1, 80.0, true},
      {2, 1, 90.0, true},
      {1, 2, 200.0, false},
      {1, 3, 300.0, false},
      {1, 4, 400.0, false},
      {7, 1, 100.0, false},
  };
  for (const auto& c : cases) {
    WatchRecorder<QList<CartItemWithProduct>> lines;
    lines.subscription =
        repo.watchBuyerCartItems(cart, c.priceType, nullptr, lines.onData(), lines.onError());
    ASSERT_TRUE(lines.waitForFirst());
    ASSERT_EQ(lines.last().size(), 4);
    // Newest line first.
    EXPECT_EQ(lines.last()[0].product.id, 4);
    for (const auto& line : lines.last()) {
      if (line.product.id != c.product) continue;
      EXPECT_EQ(line.product.defaultPrice, prices[c.product - 1]);
      EXPECT_EQ(line.product.effectivePrice, c.effective)
          << "type " << c.priceType.value_or(-1) << " product " << c.product;
      EXPECT_EQ(line.product.isCustomPrice, c.custom)
          << "type " << c.priceType.value_or(-1) << " product " << c.product;
      // The requested type is reported even when it supplied no price, as with type 7.
      EXPECT_EQ(line.product.priceTypeId, c.priceType);
      EXPECT_EQ(line.cartItem.cartId, cart);
    }
  }
}

TEST_F(BuyersTest, LinesFollowStockChangesAndTheCartsEnd) {
  data.addProduct(1, 10.0, 10.0);
  data.addProduct(2, 10.0, 10.0);
  const qint64 cart = data.addCart();
  data.addCartItem(cart, 1, 1.0);
  data.addCartItem(cart, 2, 1.0);
  WatchRecorder<QList<CartItemWithProduct>> lines;
  lines.subscription =
      repo.watchBuyerCartItems(cart, std::nullopt, nullptr, lines.onData(), lines.onError());
  WatchRecorder<std::optional<CartWithClient>> buyer;
  buyer.subscription = repo.watchCartWithClient(cart, nullptr, buyer.onData(), buyer.onError());
  // Both watches must have delivered the starting state before the writes, so that the later waits
  // see changes.
  ASSERT_TRUE(lines.waitFor([](const auto& l) { return l.size() == 2; }));
  ASSERT_TRUE(buyer.waitFor([](const auto& b) { return b.has_value(); }));

  await(data.db->run(
      [](db::Connection& c) { c.execute("UPDATE products SET in_stock = 4 WHERE id = 1"); }));
  // Newest line first puts product 2 at index 0 and product 1 at index 1; the size is tested first
  // to keep the index in range.
  EXPECT_TRUE(
      lines.waitFor([](const auto& l) { return l.size() == 2 && l[1].product.inStock == 4.0; }));

  // A deleted product takes its line from every cart.
  await(data.db->run([](db::Connection& c) { c.execute("DELETE FROM products WHERE id = 2"); }));
  EXPECT_TRUE(lines.waitFor([](const auto& l) { return l.size() == 1; }));

  await(repo.removeBuyer(cart));
  EXPECT_TRUE(lines.waitFor([](const auto& l) { return l.isEmpty(); }));
  // A removed cart arrives as an empty value, not as an error.
  EXPECT_TRUE(buyer.waitFor([](const auto& b) { return !b.has_value(); }));
  EXPECT_EQ(data.count("cart_items"), 0);
  EXPECT_TRUE(lines.errors.isEmpty());
}

TEST_F(BuyersTest, CartWithClientCarriesTheBalanceAndTheSalesman) {
  const qint64 cart = data.addCart("Buyer 1");
  WatchRecorder<std::optional<CartWithClient>> buyer;
  buyer.subscription = repo.watchCartWithClient(cart, nullptr, buyer.onData(), buyer.onError());
  ASSERT_TRUE(buyer.waitForFirst());
  ASSERT_TRUE(buyer.last());
  EXPECT_EQ(buyer.last()->cart.name, "Buyer 1");
  EXPECT_FALSE(buyer.last()->client);
  EXPECT_FALSE(buyer.last()->salesman);

  const QString client = data.addClient("Bob");
  await(repo.updateCartClient(cart, client));
  ASSERT_TRUE(buyer.waitFor([](const auto& b) { return b && b->client; }));
  EXPECT_EQ(buyer.last()->client->balance, 0.0);
  EXPECT_EQ(buyer.last()->client->client.firstName, "Bob");
  EXPECT_EQ(buyer.last()->client->client.id, client);

  data.addLedgerEntry(client, 100.0);
  data.addLedgerEntry(client, -30.0);
  // Two entries may produce an intermediate balance of 100.0, so the test waits for 100.0 - 30.0 =
  // 70.0 instead of checking the next value.
  EXPECT_TRUE(buyer.waitFor([](const auto& b) { return b->client->balance == 70.0; }));

  data.addStaff(4, "Sam", 77);
  await(repo.updateCartSalesman(cart, 4));
  ASSERT_TRUE(buyer.waitFor([](const auto& b) { return b && b->salesman; }));
  const StaffMemberEntity& salesman = *buyer.last()->salesman;
  EXPECT_EQ(salesman.id, 4);
  EXPECT_EQ(salesman.staff.id, 4);
  EXPECT_EQ(salesman.staff.user.firstName, "Sam");
  EXPECT_EQ(salesman.staff.user.username, "user4");
  ASSERT_TRUE(salesman.staff.asCashier);
  EXPECT_EQ(salesman.staff.asCashier->id, 77);
  EXPECT_EQ(salesman.staff.asCashier->date, "");
  EXPECT_FALSE(salesman.toString().contains("1234"));

  // Clearing the customer keeps the name and the salesman.
  await(repo.updateCartClient(cart, std::nullopt));
  ASSERT_TRUE(buyer.waitFor([](const auto& b) { return b && !b->client; }));
  EXPECT_EQ(buyer.last()->cart.name, "Buyer 1");
  EXPECT_EQ(buyer.last()->cart.salesmanId, 4);

  // Deleting the salesman's staff record leaves the cart without one.
  await(data.db->run([](db::Connection& c) { c.execute("DELETE FROM users WHERE id = 4"); }));
  // Requiring `b` as well means a vanished cart would not pass for one without a salesman.
  EXPECT_TRUE(buyer.waitFor([](const auto& b) { return b && !b->salesman; }));
  EXPECT_TRUE(buyer.errors.isEmpty());
}

TEST_F(BuyersTest, ClearingACartKeepsTheCart) {
  data.addProduct(1, 10.0, 10.0);
  const qint64 cart = data.addCart();
  data.addCartItem(cart, 1, 2.0);
  const auto line = await(repo.getBuyerCartItem(cart, 1));
  // Removal takes the line's own id, not the product's, hence the lookup before it.
  await(repo.removeCartItem(line->id));
  EXPECT_EQ(data.count("cart_items"), 0);
  // The line is put back so that `clearCart` has something to delete.
  data.addCartItem(cart, 1, 2.0);
  await(repo.clearCart(cart));
  EXPECT_EQ(data.count("cart_items"), 0);
  EXPECT_EQ(data.count("carts"), 1);
}

}  // namespace
