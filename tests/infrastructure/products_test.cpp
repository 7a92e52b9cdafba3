// The catalogue on a real encrypted database: the reads with their price rule and filters,
// the scanner look-ups, the watches, and the bulk writers with their cart clean-up.
// ctest-label: integration

#include <gtest/gtest.h>

#include <QObject>

#include "infrastructure/products/products_dao.h"
#include "infrastructure/products/products_repository.h"
#include "support/async.h"
#include "support/catalogue_db.h"
#include "support/qt_gtest_printers.h"

using namespace kelvu;
using kelvu::test::await;
using kelvu::test::idsOf;
using kelvu::test::remoteCategory;
using kelvu::test::remotePrice;
using kelvu::test::remoteProduct;

namespace {

// Every value a watch delivers, in order.
template <typename T>
struct Emissions {
  // Handed to the watch call next to the callbacks; it lives exactly as long as the lists they
  // fill.
  QObject receiver;
  QList<T> values;
  QList<QString> errors;
  // The callback captures this, so the object has to outlive the watch. The tests declare it
  // before the subscription, which is therefore destroyed first.
  OnWatchData<T> onData() {
    return [this](const T& v) { values << v; };
  }
  OnWatchError onError() {
    return [this](const LocalFailureException& e) { errors << e.message(); };
  }
  // At least n values satisfy it, so a surplus emission goes unnoticed here. A test that needs an
  // exact number also waits for idle and then compares the size.
  bool waitFor(qsizetype n) {
    return test::waitUntil([&] { return values.size() >= n; });
  }
};

// Google Test builds a new fixture for each test, so no rows are left over from another one.
// Products and categories are written through the dao, whose rules are under test; carts are set
// up with plain SQL.
class ProductsTest : public ::testing::Test {
 protected:
  // The second argument is the image that comes back for the "Others" row of the category list.
  ProductsTest() : dao(std::make_shared<ProductsDao>(t.db, QStringLiteral("ph.png"))) {}

  // await raises the write's failure in the test, so a rejected list shows up as a
  // LocalFailureException from store().
  void store(const QList<RemoteProductEntity>& products) {
    await(dao->updateAllProductsUltraEfficient(products));
  }
  // Has to run before store() when products name a category: one unknown category id makes the
  // whole product write fail.
  void categories(const QList<RemoteCategoryEntity>& list) {
    await(dao->updateAllCategoriesEfficiently(list));
  }
  // A cart with lines {product id, quantity}; returns the cart id.
  qint64 cart(const QList<std::pair<qint64, double>>& lines) {
    t.exec(QStringLiteral("INSERT INTO carts (name) VALUES ('cart')"));
    // No cart is ever deleted here, so the highest id belongs to the row inserted just above.
    const qint64 id = t.scalar(QStringLiteral("SELECT MAX(id) FROM carts")).toLongLong();
    // Plain inserts do not pass through the dao's cart clean-up, so a line may exceed the stock
    // until the next product write trims it.
    for (const auto& [product, quantity] : lines)
      t.exec(
          QStringLiteral("INSERT INTO cart_items (cart_id, product_id, quantity) VALUES (?, ?, ?)"),
          {id, product, quantity});
    return id;
  }
  std::optional<double> cartQuantity(qint64 cartId, qint64 productId) {
    const QVariant q = t.scalar(
        QStringLiteral("SELECT quantity FROM cart_items WHERE cart_id = ? AND product_id = ?"),
        {cartId, productId});
    if (!q.isValid()) return std::nullopt;
    return q.toDouble();
  }
  qint64 count(const QString& table) {
    // A table name cannot be bound as a parameter, so it is joined to the text; pass literal names
    // only.
    return t.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
  }

  // Has to stay above dao: members are built in declaration order and the constructor reads t.db
  // to make the dao.
  test::TestDatabase t;
  std::shared_ptr<ProductsDao> dao;
};

// The argument of the paged read is a row offset, not a page number: offsets 0, 50 and 100 over
// 120 products give 50, 50 and 20 rows.
TEST_F(ProductsTest, PagesHoldFiftyProductsPinnedFirstWhateverTheirStatusOrStock) {
  QList<RemoteProductEntity> list;
  for (int id = 1; id <= 120; ++id) {
    auto p = remoteProduct(id);
    // Both pinned ids lie beyond the first 50, so they reach page one only if pinning is sorted
    // before the rows are cut into pages.
    p.isPinned = id == 77 || id == 110;
    // Every third product is disabled and every fourth sold out. Product 120 is both, and it still
    // has to close the third page.
    p.status = id % 3 != 0;
    p.inStock = id % 4 == 0 ? 0.0 : 5.0;
    list << p;
  }
  store(list);

  const auto first = await(dao->getPaginatedProducts(0));
  const auto second = await(dao->getPaginatedProducts(50));
  const auto third = await(dao->getPaginatedProducts(100));
  EXPECT_EQ(first.size(), 50);
  EXPECT_EQ(second.size(), 50);
  EXPECT_EQ(third.size(), 20);
  EXPECT_EQ(idsOf(first).mid(0, 4), (QList<qint64>{77, 110, 1, 2}));
  EXPECT_EQ(third.last().id, 120);
  EXPECT_EQ(await(dao->getTotalProductsCount()), 120);
}

// A type's price counts as custom only if the product has an entry for that type, the entry holds
// a price, and the price differs from the default.
TEST_F(ProductsTest, EffectivePriceFollowsTheRequestedPriceType) {
  auto p = remoteProduct(1);
  p.price = 1000.0;
  // Type 2 has a price of its own, type 3 an entry without a price, and type 4 a price equal to
  // the default of 1000.
  p.priceTypes = {remotePrice(11, 2, 900.0), remotePrice(12, 3, std::nullopt),
                  remotePrice(13, 4, 1000.0)};
  store({p});

  struct Case {
    std::optional<qint64> priceType;
    double effective;
    bool custom;
  };
  // Only type 2 changes the price. No type, -1, the empty entry of type 3 and the unknown type 99
  // fall back to 1000, and type 4 yields 1000 without being marked custom.
  const Case cases[] = {{2, 900.0, true},    {std::nullopt, 1000.0, false},
                        {-1, 1000.0, false}, {3, 1000.0, false},
                        {4, 1000.0, false},  {99, 1000.0, false}};
  for (const auto& c : cases) {
    // The trace shows -100 for "no price type", because -1 is a case of its own.
    SCOPED_TRACE(c.priceType.value_or(-100));
    const auto found = await(dao->getProductById(1, c.priceType));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->defaultPrice, 1000.0);
    EXPECT_EQ(found->effectivePrice, c.effective);
    EXPECT_EQ(found->isCustomPrice, c.custom);
    // The requested type is returned as it was asked for, even when the default price was used, as
    // with 99.
    EXPECT_EQ(found->priceTypeId, c.priceType);
  }
  EXPECT_EQ(await(dao->getProductById(2, 2)), std::nullopt);
}

TEST_F(ProductsTest, BarcodeLookUpTriesTheExactCodeThenASingleContainingOne) {
  // Product ids are the index plus one: the two 478 codes are products 1 and 2, the codes ending
  // in 12345 are 3 and 4, 5 and 6 have no code, and 7 holds both wildcard characters.
  const QStringList codes = {QStringLiteral("4780001"),
                             QStringLiteral("47800012"),
                             QStringLiteral("99912345"),
                             QStringLiteral("88812345"),
                             QString(),
                             QString(),
                             QStringLiteral("50%_off")};
  QList<RemoteProductEntity> list;
  for (int i = 0; i < codes.size(); ++i) {
    auto p = remoteProduct(i + 1);
    p.barCode = codes[i];
    list << p;
  }
  list[2].status = false;  // found all the same: the scanner reports it as disabled
  list[2].inStock = 0.0;
  store(list);

  struct Case {
    const char* code;
    std::optional<qint64> found;  // none: no product
    bool ambiguous = false;
  };
  // The exact code is tried before the containing ones. "4780001" is also part of "47800012", so a
  // search by containment alone would find two products and fail.
  const Case cases[] = {
      {" 4780001\t", 1},    // exact wins although another code contains it
      {"9912", 3},          // contained in one code only
      {"12345", {}, true},  // contained in two
      {"8000", {}, true},
      {"nothing", {}},
      {"", {}},  // blank codes match nothing, not the products without a code
      {"   ", {}},
      {"%", 7},  // wildcards are taken literally
      {"_", 7},
      {"0%_o", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // Several containing codes raise an error instead of returning one of them, so the caller can
    // tell "ambiguous" from "not found", which is an empty result.
    if (c.ambiguous) {
      EXPECT_THROW(await(dao->getProductWithBarcodeId(QString::fromUtf8(c.code), std::nullopt)),
                   LocalFailureException);
      continue;
    }
    const auto found = await(dao->getProductWithBarcodeId(QString::fromUtf8(c.code), 2));
    // Comparing optional ids covers both outcomes in one check: a wrong product and a missing one
    // each fail with the ids shown.
    EXPECT_EQ(found ? std::optional<qint64>(found->id) : std::nullopt, c.found);
    if (found) EXPECT_EQ(found->priceTypeId, 2);
  }
}

// Exact matches can be ambiguous too. The write accepts the repeated code, as store() stands
// outside the expectation; it is the look-up that raises.
TEST_F(ProductsTest, TwoProductsWithTheSameCodeMakeTheLookUpFail) {
  auto a = remoteProduct(1);
  auto b = remoteProduct(2);
  b.barCode = a.barCode;
  store({a, b});
  EXPECT_THROW(await(dao->getProductWithBarcodeId(a.barCode, std::nullopt)), LocalFailureException);
}

// Unlike the paged search, this one leaves out disabled and sold-out products. Pinned products
// come first, the rest by name.
TEST_F(ProductsTest, SalesSearchOffersSellableProductsMatchingNameCodeDescriptionOrCategory) {
  categories({remoteCategory(1, QStringLiteral("Drinks")),
              remoteCategory(2, QStringLiteral("Hidden"), false)});
  auto coffee = remoteProduct(1, QStringLiteral("Coffee"), 1);
  auto tea = remoteProduct(2, QStringLiteral("Tea"), 1);
  auto soldOut = remoteProduct(3, QStringLiteral("Coffee beans"), 1);
  soldOut.inStock = 0.0;
  auto disabled = remoteProduct(4, QStringLiteral("Coffee cup"));
  disabled.status = false;
  // SQLite's built-in LIKE ignores case only for ASCII letters by default, so a Cyrillic name
  // shows whether the search folds case beyond that.
  auto cyrillic = remoteProduct(5, QStringLiteral("Кофе"));
  auto pinned = remoteProduct(6, QStringLiteral("Zebra coffee"));
  pinned.isPinned = true;
  auto percent = remoteProduct(7, QStringLiteral("Sale 50% off"), 2);
  auto described = remoteProduct(8, QStringLiteral("Mug"));
  described.description = QStringLiteral("for coffee");
  store({coffee, tea, soldOut, disabled, cyrillic, pinned, percent, described});

  struct Case {
    const char* text;
    QList<qint64> expected;
  };
  // For "coffee", product 6 leads because it is pinned, then "Coffee" (1) comes before "Mug" (8),
  // which matches by its description. Product 3 is sold out and 4 is disabled. "_" finds nothing,
  // since no searched text holds an underscore; as a wildcard it would match every product.
  const Case cases[] = {
      {"coffee", {6, 1, 8}},  // pinned first, then by name; sold-out and disabled left out
      {"drinks", {1, 2}},     // by the category's name
      {"hidden", {7}},        // an inactive category's name matches too
      {"BC000002", {2}},      // by bar code
      {"кофе", {5}},          // letter case is ignored in Cyrillic too
      {"КОФЕ", {5}},
      {"%", {7}},  // wildcards are taken literally
      {"_", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(idsOf(await(dao->searchProductsWithPrice(std::nullopt, QString::fromUtf8(c.text)))),
              c.expected);
  }
}

// The count and the pages have to use the same filter, or a list would show the wrong number of
// pages. Here half the products are disabled and all are sold out, yet they match.
TEST_F(ProductsTest, PagedSearchCountsAndPagesEveryStoredMatch) {
  QList<RemoteProductEntity> list;
  for (int id = 1; id <= 60; ++id) {
    // The number is padded to two digits so that order by name equals order by number, which puts
    // "Item 60" at the end.
    auto p = remoteProduct(id, QStringLiteral("Item %1").arg(id, 2, 10, QLatin1Char('0')));
    p.status = id % 2 == 0;  // status and stock play no part here
    p.inStock = 0.0;
    list << p;
  }
  // Renaming product 1 takes it out of the "item" matches, leaving 59: 50 on the first page and 9
  // from offset 50.
  list[0].name = QStringLiteral("100% juice");
  list[1].description = QStringLiteral("a_b");
  store(list);

  EXPECT_EQ(await(dao->searchProductsCount(QStringLiteral("item"))), 59);
  const auto page2 = await(dao->searchPaginatedProducts(50, QStringLiteral("item")));
  EXPECT_EQ(page2.size(), 9);
  EXPECT_EQ(page2.last().name, QStringLiteral("Item 60"));
  EXPECT_EQ(await(dao->searchProductsCount(QStringLiteral("%"))), 1);
  EXPECT_EQ(await(dao->searchProductsCount(QStringLiteral("a_b"))), 1);
  // Only the description "a_b" holds an underscore. Read as a wildcard, the pattern would count
  // all 60 products.
  EXPECT_EQ(await(dao->searchProductsCount(QStringLiteral("_"))), 1);
  EXPECT_EQ(idsOf(await(dao->searchPaginatedProducts(0, QStringLiteral("%")))), (QList<qint64>{1}));
}

TEST_F(ProductsTest, CategoryListCountsSellableProductsAndPutsOthersLast) {
  categories({remoteCategory(1, QStringLiteral("bakery")),
              remoteCategory(2, QStringLiteral("Dairy")),
              remoteCategory(3, QStringLiteral("Empty")),
              remoteCategory(4, QStringLiteral("Closed"), false)});
  // Category 1 has three products, 2, 3 and 4 have one each, and products 7 to 9 have none.
  // Product 6 is sellable, but its category is inactive, so it appears neither there nor under
  // "Others".
  QList<RemoteProductEntity> list = {
      remoteProduct(1, {}, 1), remoteProduct(2, {}, 1), remoteProduct(3, {}, 1),
      remoteProduct(4, {}, 2), remoteProduct(5, {}, 3), remoteProduct(6, {}, 4),
      remoteProduct(7),        remoteProduct(8),        remoteProduct(9)};
  list[2].inStock = 0.0;   // sold out: not counted
  list[4].status = false;  // the only product of "Empty" is disabled
  store(list);

  Emissions<QList<CategoryWithProductCount>> seen;
  auto sub = dao->watchCategoriesWithProductCount(&seen.receiver, seen.onData(), seen.onError());
  ASSERT_TRUE(seen.waitFor(1));
  // The reference points into the list of values and would not survive another append, so nothing
  // after it writes or waits.
  const auto& rows = seen.values.first();
  QList<std::tuple<qint64, QString, qint64>> got;
  for (const auto& r : rows) got << std::tuple(r.category.id, r.category.name, r.productCount);
  // Byte-wise by name: capitals first.
  EXPECT_EQ(got, (QList<std::tuple<qint64, QString, qint64>>{{2, QStringLiteral("Dairy"), 1},
                                                             {1, QStringLiteral("bakery"), 2},
                                                             {-1, QStringLiteral("Others"), 3}}));
  // The "Others" row is not stored in the categories table: it carries id -1, external id 0 and
  // the placeholder given to the dao.
  EXPECT_EQ(rows.last().category.mainImage, QStringLiteral("ph.png"));
  EXPECT_EQ(rows.last().category.externalId, 0);
  EXPECT_EQ(rows.first().category.mainImage, QStringLiteral("cat2.png"));
  EXPECT_TRUE(seen.errors.isEmpty());
}

// Category id -1 asks for the products without a category, matching the id of the "Others" row in
// the category list.
TEST_F(ProductsTest, CategoryGridListsSellableProductsOfOneCategoryOrOfNone) {
  categories({remoteCategory(1)});
  QList<RemoteProductEntity> list = {remoteProduct(1, {}, 1), remoteProduct(2, {}, 1),
                                     remoteProduct(3, {}, 1), remoteProduct(4), remoteProduct(5)};
  list[1].isPinned = true;
  list[2].inStock = 0.0;
  list[0].priceTypes = {remotePrice(1, 7, 55.0)};
  store(list);

  Emissions<QList<ProductWithPrice>> cat1, none;
  auto s1 = dao->watchProductsWithPriceByCategoryId(1, 7, &cat1.receiver, cat1.onData());
  auto s2 =
      dao->watchProductsWithPriceByCategoryId(-1, std::nullopt, &none.receiver, none.onData());
  ASSERT_TRUE(cat1.waitFor(1));
  ASSERT_TRUE(none.waitFor(1));
  // Product 2 is pinned and comes first, 3 is sold out and missing. That leaves product 1 last,
  // with its price of 55 for type 7.
  EXPECT_EQ(idsOf(cat1.values.first()), (QList<qint64>{2, 1}));
  EXPECT_EQ(cat1.values.first().last().effectivePrice, 55.0);
  QList<qint64> others = idsOf(none.values.first());
  std::sort(others.begin(), others.end());  // unpinned products come in SQLite's order
  EXPECT_EQ(others, (QList<qint64>{4, 5}));
}

TEST_F(ProductsTest, WatchesEmitOnceAfterABulkWriteWithTheNewRows) {
  categories({remoteCategory(1)});
  store({remoteProduct(1, {}, 1), remoteProduct(2, {}, 1)});
  Emissions<QList<ProductWithPrice>> grid;
  Emissions<QList<CategoryWithProductCount>> counts;
  auto s1 = dao->watchProductsWithPriceByCategoryId(1, std::nullopt, &grid.receiver, grid.onData());
  auto s2 = dao->watchCategoriesWithProductCount(&counts.receiver, counts.onData());
  // The first values have to arrive before the next write; otherwise the initial read could
  // already include it and the counts of emissions below would not hold.
  ASSERT_TRUE(grid.waitFor(1));
  ASSERT_TRUE(counts.waitFor(1));

  auto sold = remoteProduct(2, {}, 1);
  sold.inStock = 0.0;
  store({remoteProduct(3, {}, 1), sold});
  ASSERT_TRUE(grid.waitFor(2));
  ASSERT_TRUE(counts.waitFor(2));
  // Waiting for idle gives a surplus emission time to arrive. Without it the size checks could
  // pass too early.
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(grid.values.size(), 2);
  EXPECT_EQ(counts.values.size(), 2);
  QList<qint64> now = idsOf(grid.values.last());
  std::sort(now.begin(), now.end());
  EXPECT_EQ(now, (QList<qint64>{1, 3}));
  // Products 1 and 2 counted before, 1 and 3 count now. The number is 2 both times, so the watch
  // emits after a write even when its result is unchanged.
  EXPECT_EQ(counts.values.last().first().productCount, 2);

  // Nothing to write: no statement, no emission.
  store({});
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(grid.values.size(), 2);
  EXPECT_EQ(counts.values.size(), 2);
}

// Each hostile text would close its SQL literal if it were pasted into a statement. The texts must
// come back unchanged and the tables must keep their rows.
TEST_F(ProductsTest, ServerTextsAreStoredAsGivenAndNeverRunAsSql) {
  auto baker = remoteProduct(1, QStringLiteral("Baker's Bread"));
  auto hostile = remoteProduct(2, QStringLiteral("'; DROP TABLE products; --"));
  hostile.barCode = QStringLiteral("1'); DELETE FROM categories; --");
  hostile.description = QStringLiteral("\"quoted\" and \\ back");
  hostile.mainImage = QStringLiteral("x' || '");
  // Joined into an insert, this name would add a second price type with id 10; the list of types
  // below therefore has to hold exactly one.
  hostile.priceTypes = {remotePrice(5, 9, 1.5, QStringLiteral("VIP'), (10, 'x"))};
  categories({remoteCategory(1)});
  store({baker, hostile});

  // value() raises if the product is missing, so a lost row fails the test instead of being read
  // through an empty optional.
  const auto byId = [&](qint64 id) { return await(dao->getProductById(id, 9)).value(); };
  EXPECT_EQ(byId(1).name, QStringLiteral("Baker's Bread"));
  const auto h = byId(2);
  EXPECT_EQ(h.name, hostile.name);
  EXPECT_EQ(h.barCode, hostile.barCode);
  EXPECT_EQ(h.description, hostile.description);
  EXPECT_EQ(h.image, hostile.mainImage);
  EXPECT_EQ(h.effectivePrice, 1.5);
  EXPECT_EQ(count(QStringLiteral("products")), 2);
  EXPECT_EQ(count(QStringLiteral("categories")), 1);
  const auto types = await(dao->getAllOrgPriceTypes());
  ASSERT_EQ(types.size(), 1);
  EXPECT_EQ(types.first().name, QStringLiteral("VIP'), (10, 'x"));
}

// The list is long enough to test writing in several statements; the row counts and the last
// product show that no part is dropped at a boundary.
TEST_F(ProductsTest, LargeListsAreWrittenWholeAcrossStatements) {
  QList<RemoteProductEntity> list;
  for (int id = 1; id <= 12001; ++id) {
    auto p = remoteProduct(id);
    // Entry ids are spaced by ten so that they stay unique: product 1 gets 10 and 11, product 2
    // gets 20 and 21. An entry without a price is stored as well, hence 24002 rows.
    p.priceTypes = {remotePrice(id * 10, 1, id + 0.5), remotePrice(id * 10 + 1, 2, std::nullopt)};
    list << p;
  }
  list.last().name = QStringLiteral("last");
  store(list);
  EXPECT_EQ(count(QStringLiteral("products")), 12001);
  EXPECT_EQ(count(QStringLiteral("product_price_types")), 24002);
  EXPECT_EQ(await(dao->getProductById(12001, 1))->name, QStringLiteral("last"));
  EXPECT_EQ(await(dao->getProductById(12001, 1))->effectivePrice, 12001.5);

  // The complete list of all but the first product leaves exactly those.
  list.removeFirst();
  await(dao->syncOrgProducts(list));
  EXPECT_EQ(count(QStringLiteral("products")), 12000);
  EXPECT_EQ(await(dao->getProductById(1, std::nullopt)), std::nullopt);
}

// A product write ends with a clean-up of the carts: lines above the stock are lowered to it, and
// lines whose product is sold out or deleted go.
TEST_F(ProductsTest, CartsAreTrimmedToTheStockThatIsLeft) {
  store({remoteProduct(1), remoteProduct(2), remoteProduct(3), remoteProduct(4), remoteProduct(5)});
  const qint64 a = cart({{1, 3.0}, {2, 1.0}, {3, 2.0}, {4, 1.0}});
  const qint64 b = cart({{1, 1.0}, {5, 7.0}});
  // Lowers the stock behind the dao's back, so cart b keeps 7 of product 5 until the next store(),
  // whose list does not mention that product.
  t.exec(QStringLiteral("UPDATE products SET in_stock = 3 WHERE id = 5"));  // changed elsewhere

  auto soldOut = remoteProduct(1);
  soldOut.inStock = 0.0;
  auto lower = remoteProduct(2);
  lower.inStock = 0.5;
  auto plenty = remoteProduct(3);
  plenty.inStock = 4.0;
  auto gone = remoteProduct(4);
  gone.isDeleted = true;
  store({soldOut, lower, plenty, gone});

  EXPECT_EQ(cartQuantity(a, 1), std::nullopt);
  EXPECT_EQ(cartQuantity(b, 1), std::nullopt);
  EXPECT_EQ(cartQuantity(a, 2), 0.5);
  EXPECT_EQ(cartQuantity(a, 3), 2.0);
  EXPECT_EQ(cartQuantity(a, 4), std::nullopt);
  EXPECT_EQ(cartQuantity(b, 5), 3.0);  // every cart line, not only those of the list
  EXPECT_EQ(await(dao->getProductById(4, std::nullopt)), std::nullopt);
  EXPECT_EQ(count(QStringLiteral("products")), 4);
}

TEST_F(ProductsTest, PriceEntriesAreRenewedOnlyForTheProductsOfTheList) {
  auto one = remoteProduct(1);
  one.priceTypes = {remotePrice(1, 1, 90.0)};
  auto two = remoteProduct(2);
  two.priceTypes = {remotePrice(2, 1, 80.0)};
  auto gone = remoteProduct(3);
  gone.priceTypes = {remotePrice(3, 1, 70.0)};
  store({one, two, gone});
  await(dao->syncOrgPriceTypes({{1, QStringLiteral("Wholesale"), true}}));

  // An empty price list is a statement, not an omission: product 1 loses its entry. Product 2 is
  // not in the list and keeps its own, so one row remains.
  one.priceTypes.clear();
  gone.isDeleted = true;
  store({one, gone});
  EXPECT_EQ(t.rows(QStringLiteral("SELECT id FROM product_price_types")).size(), 1);
  EXPECT_EQ(await(dao->getProductById(2, 1))->effectivePrice, 80.0);
  EXPECT_FALSE(await(dao->getProductById(1, 1))->isCustomPrice);
  // A name from a price list does not switch a type's status back off.
  two.priceTypes = {remotePrice(2, 1, 80.0, QStringLiteral("Renamed"))};
  // The sync above switched type 1 on. This write changes only its name; had it reset the status,
  // the list of available types would be empty.
  store({two});
  const auto available = await(dao->getAllAvailableOrgPriceTypes());
  ASSERT_EQ(available.size(), 1);
  EXPECT_EQ(available.first().name, QStringLiteral("Renamed"));
}

TEST_F(ProductsTest, PriceTypesSeenFirstInAPriceListWaitForThePriceTypeSync) {
  auto p = remoteProduct(1);
  // The name order is the reverse of the id order, so the check on the first type can tell sorting
  // by name from sorting by id.
  p.priceTypes = {remotePrice(1, 5, 10.0, QStringLiteral("b-new")),
                  remotePrice(2, 6, 11.0, QStringLiteral("a-new"))};
  store({p});
  EXPECT_TRUE(await(dao->getAllAvailableOrgPriceTypes()).isEmpty());
  const auto all = await(dao->getAllOrgPriceTypes());
  ASSERT_EQ(all.size(), 2);
  EXPECT_EQ(all.first().name, QStringLiteral("a-new"));  // by name
  EXPECT_FALSE(all.first().status);

  // The list is taken as complete: type 5 gets its new name and is switched on, type 6 is missing
  // and is deleted.
  await(dao->syncOrgPriceTypes({{5, QStringLiteral("Retail"), true}}));
  const auto after = await(dao->getAllOrgPriceTypes());
  ASSERT_EQ(after.size(), 1);
  EXPECT_EQ(after.first(), (OrgPriceType{5, QStringLiteral("Retail"), true}));
  EXPECT_EQ(count(QStringLiteral("product_price_types")), 1);  // type 6 took its entry along

  // An empty list of price types clears everything, whereas an empty list passed to
  // syncOrgProducts() changes nothing.
  await(dao->syncOrgPriceTypes({}));
  EXPECT_EQ(count(QStringLiteral("org_price_types")), 0);
  EXPECT_EQ(count(QStringLiteral("product_price_types")), 0);
}

TEST_F(ProductsTest, FullProductSyncDeletesWhatTheListLacksWithItsCartLines) {
  store({remoteProduct(1), remoteProduct(2), remoteProduct(3)});
  const qint64 c = cart({{3, 1.0}, {1, 1.0}});
  // An empty list must not be read as "delete all": the three products stay.
  await(dao->syncOrgProducts({}));
  EXPECT_EQ(count(QStringLiteral("products")), 3);

  await(dao->syncOrgProducts({remoteProduct(1), remoteProduct(2)}));
  EXPECT_EQ(idsOf(await(dao->getPaginatedProducts(0))), (QList<qint64>{1, 2}));
  EXPECT_EQ(cartQuantity(c, 3), std::nullopt);
  EXPECT_EQ(cartQuantity(c, 1), 1.0);
}

TEST_F(ProductsTest, WritingACategoryAgainUpdatesItInPlace) {
  categories({remoteCategory(4, QStringLiteral("Old"))});
  store({remoteProduct(1, {}, 4)});
  const qint64 date =
      t.scalar(QStringLiteral("SELECT date FROM categories WHERE id = 4")).toLongLong();
  // Moves the date back by 1000 so that a write which set it anew would leave a different value;
  // the check below expects the shifted one.
  t.exec(QStringLiteral("UPDATE categories SET date = ? WHERE id = 4"), {date - 1000});

  auto renamed = remoteCategory(4, QStringLiteral("New"), true);
  renamed.mainImage.clear();
  categories({renamed, remoteCategory(5)});
  const auto row = t.rows(QStringLiteral("SELECT * FROM categories WHERE id = 4")).first();
  EXPECT_EQ(row.value(QStringLiteral("name")).toString(), QStringLiteral("New"));
  EXPECT_EQ(row.value(QStringLiteral("external_id")).toLongLong(), 4);
  EXPECT_EQ(row.value(QStringLiteral("main_image")).toString(), QString(""));
  EXPECT_EQ(row.value(QStringLiteral("date")).toLongLong(), date - 1000);
  // The product still points at category 4, so updating the row did not cut the link.
  EXPECT_EQ(await(dao->getProductById(1, std::nullopt))->categoryId, 4);
  EXPECT_EQ(count(QStringLiteral("categories")), 2);
}

// The list is written as a whole or not at all. The valid rename of product 1 stands before the
// faulty product 2, and it has to be undone as well.
TEST_F(ProductsTest, AnUnknownCategoryFailsTheWholeWriteAndWakesNoWatch) {
  categories({remoteCategory(1)});
  store({remoteProduct(1, QStringLiteral("kept"), 1)});
  Emissions<QList<ProductWithPrice>> grid;
  auto sub =
      dao->watchProductsWithPriceByCategoryId(1, std::nullopt, &grid.receiver, grid.onData());
  ASSERT_TRUE(grid.waitFor(1));

  auto renamed = remoteProduct(1, QStringLiteral("changed"), 1);
  EXPECT_THROW(store({renamed, remoteProduct(2, {}, 99)}), LocalFailureException);
  // An emission caused by the failed write would arrive by now; the grid must still hold only its
  // first value.
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(grid.values.size(), 1);
  EXPECT_EQ(await(dao->getProductById(1, std::nullopt))->name, QStringLiteral("kept"));
  EXPECT_EQ(count(QStringLiteral("products")), 1);
}

TEST_F(ProductsTest, RepositoryCategoryListWaitsForTheDatabase) {
  ProductsRepository repository(t.db, dao);
  // Keep this ahead of all reads and writes in the test: the watch has to be requested while the
  // database is not ready.
  ASSERT_FALSE(t.db->isReady());
  Emissions<QList<CategoryWithProductCount>> seen;
  bool readyAtFirstValue = false;
  auto sub = repository.watchCategoriesWithProductCount(
      &seen.receiver, [&](const QList<CategoryWithProductCount>& v) {
        // The state is taken inside the callback. Asked after the wait, isReady() would say
        // nothing about the moment the value arrived.
        readyAtFirstValue = t.db->isReady();
        seen.values << v;
      });
  ASSERT_TRUE(seen.waitFor(1));
  EXPECT_TRUE(readyAtFirstValue);
  EXPECT_TRUE(seen.values.first().isEmpty());

  await(repository.updateAllCategories({remoteCategory(1)}));
  await(repository.updateAllProducts({remoteProduct(1, {}, 1)}));
  // Checks the latest value instead of a number of emissions, since the category write may emit a
  // list that is still empty: a category shows up only once it has a sellable product.
  EXPECT_TRUE(test::waitUntil([&] { return seen.values.last().size() == 1; }));
}

}  // namespace
