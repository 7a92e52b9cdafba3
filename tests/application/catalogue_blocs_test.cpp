// The catalogue's state holders: the category tiles following the database, the products of a
// category under a price type, and the search that shows only the newest text's results.
// ctest-label: integration
#include <gtest/gtest.h>

#include <QObject>
#include <map>

#include "application/categories_watcher/categories_watcher_bloc.h"
#include "application/products_watcher/products_watcher_bloc.h"
#include "application/search_product/search_product_bloc.h"
#include "infrastructure/products/products_repository.h"
#include "support/async.h"
#include "support/catalogue_db.h"
#include "support/qt_gtest_printers.h"

using namespace kelvu;
using kelvu::test::idsOf;
using test::await;
using test::remoteCategory;
using test::remotePrice;
using test::remoteProduct;
using test::waitUntil;

namespace {

// Every state a holder publishes, in order.
template <typename Bloc>
struct States {
  // Recording starts at construction, so the state the holder already has is not in the list.
  // Tests that expect a loading state first must therefore create this before they add the event.
  explicit States(Bloc& bloc) {
    QObject::connect(&bloc, &BlocBase::stateChanged, &receiver,
                     [this, &bloc] { seen << bloc.state(); });
  }
  // Context object of the connection: when this struct goes away the connection goes with it, so
  // the lambda cannot write to a dead list. Declare it after the holder it listens to.
  QObject receiver;
  QList<typename Bloc::StateType> seen;
};

// Seeds a real database with two categories and three products. Drinks holds tea and juice, Bread
// holds one bun. Tea alone has a price under price type 2, so a reload under that type shows one
// changed price and one fallback.
class CatalogueBlocsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Categories are written before the products that refer to them by id.
    await(dao->updateAllCategoriesEfficiently(
        {remoteCategory(1, QStringLiteral("Drinks")), remoteCategory(2, QStringLiteral("Bread"))}));
    auto tea = remoteProduct(1, QStringLiteral("Tea"), 1);
    // Under price type 2 tea costs 80; juice has no entry for that type and keeps the base price
    // of 100.
    tea.priceTypes = {remotePrice(10, 2, 80.0)};
    auto juice = remoteProduct(2, QStringLiteral("Juice"), 1);
    auto bun = remoteProduct(3, QStringLiteral("Bun"), 2);
    // A single bun in stock, so setting its stock to zero leaves its category with nothing to
    // sell.
    bun.inStock = 1.0;
    await(dao->updateAllProductsUltraEfficient({tea, juice, bun}));
  }

  // Declared first because the DAO and the repository are both built from its database, and
  // members are initialised in declaration order and destroyed in reverse.
  test::TestDatabase t;
  std::shared_ptr<ProductsDao> dao = std::make_shared<ProductsDao>(t.db);
  std::shared_ptr<ProductsRepository> repository = std::make_shared<ProductsRepository>(t.db, dao);
};

// Runs the category list through load, opening and sell-out against live database watches. Each
// step waits for the state it needs, because results arrive through the event loop and not within
// the add call.
TEST_F(CatalogueBlocsTest, TheOpenedCategoryFollowsTheDatabaseUntilItSellsOut) {
  auto bloc = std::make_shared<CategoriesWatcherBloc>(repository);
  States states(*bloc);
  bloc->add(categories_watcher_event::FetchedCategoryList{});
  ASSERT_TRUE(waitUntil([&] { return bloc->state().categories.size() == 2; }));
  EXPECT_TRUE(states.seen.first().isLoading);
  EXPECT_FALSE(bloc->state().isLoading);

  bloc->add(categories_watcher_event::CategoryOpened{2});
  ASSERT_TRUE(waitUntil([&] { return bloc->state().category.has_value(); }));
  EXPECT_EQ(bloc->state().category->category.name, "Bread");
  EXPECT_EQ(bloc->state().category->productCount, 1);

  // Written as plain SQL, past the repository, so the holder can learn of the change through its
  // database watch alone.
  t.exec(QStringLiteral("UPDATE products SET in_stock = 0 WHERE id = 3"));  // the last bun sold
  ASSERT_TRUE(waitUntil([&] { return bloc->state().categories.size() == 1; }));
  // The opened category loses its value once it drops out of the list, while the selected id stays
  // at 2.
  EXPECT_FALSE(bloc->state().category);
  EXPECT_EQ(bloc->state().selectedCategoryId, 2);
}

// Loads category 1 without a price type, then again under type 2, and checks both the state in
// between and the final prices.
TEST_F(CatalogueBlocsTest, AnotherPriceTypeKeepsTheOldTilesWhileTheNewPricesLoad) {
  auto bloc = std::make_shared<ProductsWatcherBloc>(repository);
  bloc->add(products_watcher_event::StartedListeningProducts{1, std::nullopt});
  ASSERT_TRUE(waitUntil([&] { return bloc->state().products.size() == 2; }));
  EXPECT_EQ(bloc->state().products.first().effectivePrice, 100.0);

  // Attached after the first load has finished, so the first recorded state belongs to the change
  // of price type.
  States states(*bloc);
  bloc->add(products_watcher_event::StartedListeningProducts{1, 2});
  // The count matters: right after the add, isLoading may still be false from the first load, and
  // that flag alone could end the wait before the reload has begun.
  ASSERT_TRUE(waitUntil([&] { return states.seen.size() >= 2 && !bloc->state().isLoading; }));
  EXPECT_TRUE(states.seen.first().isLoading);
  EXPECT_EQ(states.seen.first().products.size(), 2) << "the old tiles stay while loading";
  QList<double> prices;
  for (const auto& p : bloc->state().products) prices << p.effectivePrice;
  // Sorted because the test is about the prices, not the order in which the tiles arrive. Tea
  // gives 80 and juice falls back to 100.
  std::sort(prices.begin(), prices.end());
  EXPECT_EQ(prices, (QList<double>{80.0, 100.0}));
  EXPECT_EQ(bloc->state().priceTypeId, 2);
}

// The repository's deliveries and searches under the test's control.
class ControlledProducts : public IProductsLocalRepository {
 public:
  // One subscription as the repository sees it, reduced to the callback that a test calls by hand
  // to play a database delivery.
  struct Watch {
    OnWatchData<QList<ProductWithPrice>> onData;
  };
  // In order of subscription and not pruned when one is replaced, so index 0 can still deliver
  // after index 1 exists.
  QList<Watch> watches;
  // Keyed by search text. The gates are not owned here and must outlive the searches that wait on
  // them; a text without a gate is answered without waiting.
  std::map<QString, test::Gate*> searchGates;
  std::map<QString, QList<ProductWithPrice>> results;

  // The returned subscription is empty, so dropping it does not disconnect the callback.
  // Discarding late deliveries is thus left to the holder under test.
  db::Subscription watchProductsWithPriceByCategoryId(qint64, std::optional<qint64>, QObject*,
                                                      OnWatchData<QList<ProductWithPrice>> onData,
                                                      OnWatchError) override {
    watches << Watch{std::move(onData)};
    return {};
  }
  // The superseded callback is ignored on purpose for these tests: an outdated search still runs
  // to its end and returns its rows, and the holder has to drop them. A text with no entry in the
  // results yields an empty list.
  QCoro::Task<QList<ProductWithPrice>> searchProductsWithPrice(std::optional<qint64>, QString text,
                                                               SearchSuperseded) override {
    if (auto it = searchGates.find(text); it != searchGates.end()) co_await it->second->wait();
    // A copy: the coroutine's return moves from what it is given.
    co_return QList<ProductWithPrice>(results[text]);
  }

  // From here on the overrides give empty answers or do nothing; the tests using this class drive
  // it through the product watch and the search above.
  QCoro::Task<QList<Product>> getPaginatedProducts(int, int) override { co_return {}; }
  QCoro::Task<int> getTotalProductsCount() override { co_return 0; }
  QCoro::Task<QList<Product>> searchPaginatedProducts(int, int, QString) override { co_return {}; }
  QCoro::Task<int> searchProductsCount(QString) override { co_return 0; }
  QCoro::Task<std::optional<ProductWithPrice>> getProductWithBarcodeId(
      QString, std::optional<qint64>) override {
    co_return std::nullopt;
  }
  QCoro::Task<std::optional<ProductWithPrice>> getProduct(std::optional<qint64>, qint64) override {
    co_return std::nullopt;
  }
  db::Subscription watchCategoriesWithProductCount(QObject*,
                                                   OnWatchData<QList<CategoryWithProductCount>>,
                                                   OnWatchError) override {
    return {};
  }
  QCoro::Task<> updateAllProducts(QList<RemoteProductEntity>) override { co_return; }
  QCoro::Task<> syncOrgProducts(QList<RemoteProductEntity>) override { co_return; }
  QCoro::Task<> updateAllCategories(QList<RemoteCategoryEntity>) override { co_return; }
  QCoro::Task<> syncOrgPriceTypes(QList<RemoteOrgPriceTypeEntity>) override { co_return; }
  QCoro::Task<> addAllOrgPriceTypes(QList<OrgPriceTypesCompanion>) override { co_return; }
  QCoro::Task<> addAllPaymentMethods(QList<RemotePaymentMethodsEntity>, qint64) override {
    co_return;
  }
};

// Builds rows that differ in their id and leave the other fields at their defaults, which is
// enough because the tests compare ids.
QList<ProductWithPrice> products(QList<qint64> idList) {
  QList<ProductWithPrice> out;
  for (qint64 id : idList) {
    ProductWithPrice p;
    p.id = id;
    out << p;
  }
  return out;
}

// Lists 1 to 4 mark who delivered and when: 1 before the replacement, 2 right after it was
// requested, 3 once the new subscription exists, 4 from the new subscription itself. List 1 may or
// may not be shown, so nothing is asserted about it.
TEST(CatalogueHolders, AReplacedSubscriptionNeverReachesTheState) {
  auto repository = std::make_shared<ControlledProducts>();
  auto bloc = std::make_shared<ProductsWatcherBloc>(repository);
  States states(*bloc);
  bloc->add(products_watcher_event::StartedListeningProducts{1, std::nullopt});
  ASSERT_TRUE(waitUntil([&] { return repository->watches.size() == 1; }));
  // The first subscription delivers just before, and again just after, the replacement.
  repository->watches[0].onData(products({1}));
  bloc->add(products_watcher_event::StartedListeningProducts{1, 2});
  // No wait since the add above, so this delivery can arrive while the replacement is still
  // queued.
  repository->watches[0].onData(products({2}));
  ASSERT_TRUE(waitUntil([&] { return repository->watches.size() == 2; }));
  repository->watches[0].onData(products({3}));
  repository->watches[1].onData(products({4}));
  ASSERT_TRUE(waitUntil([&] { return idsOf(bloc->state().products) == QList<qint64>{4}; }));
  // Lets anything still queued reach the state before the history is judged.
  ASSERT_TRUE(test::waitIdle());
  // The whole history is checked, since a stale list that flashed up and was then overwritten
  // would not show in the final state.
  QList<QList<qint64>> shown;
  for (const auto& s : states.seen) shown << idsOf(s.products);
  EXPECT_EQ(shown.last(), QList<qint64>{4});
  EXPECT_FALSE(shown.contains(QList<qint64>{2}));
  EXPECT_FALSE(shown.contains(QList<qint64>{3}));
}

// Gates make the searches finish in a chosen order: "milk" is asked for last but answers first,
// and "mi" answers after it with rows 1 and 2, which must not replace row 2.
TEST(CatalogueHolders, OnlyTheNewestSearchTextIsShown) {
  auto repository = std::make_shared<ControlledProducts>();
  test::Gate slow, fast, cleared;
  repository->searchGates = {{"mi", &slow}, {"milk", &fast}, {"bread", &cleared}};
  repository->results = {{"mi", products({1, 2})},
                         {"milk", products({2})},
                         {"bread", products({3})},
                         {"  ", products({5})}};
  auto bloc = std::make_shared<SearchProductBloc>(repository);
  using search_product_event::SearchedProducts;

  bloc->add(SearchedProducts{"mi", std::nullopt});
  bloc->add(SearchedProducts{"milk", 2});
  // The state carries the new text while its search is still held at the gate, so the running
  // search can be observed before any result.
  ASSERT_TRUE(waitUntil([&] { return bloc->state().lastSearchString == "milk"; }));
  EXPECT_TRUE(bloc->state().isSearching);
  fast.open();
  ASSERT_TRUE(waitUntil([&] { return !bloc->state().isSearching; }));
  slow.open();  // the older search ends last
  // Without this pause the check below could pass simply because the older result had not arrived
  // yet.
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(idsOf(bloc->state().foundedProducts), QList<qint64>{2});
  EXPECT_EQ(bloc->state().priceTypeId, 2);

  // Cleared while a search runs: empty at once, and it stays empty.
  bloc->add(SearchedProducts{"bread", std::nullopt});
  ASSERT_TRUE(waitUntil([&] { return bloc->state().isSearching; }));
  bloc->add(SearchedProducts{"", std::nullopt});
  ASSERT_TRUE(waitUntil([&] { return bloc->state().foundedProducts.isEmpty(); }));
  EXPECT_FALSE(bloc->state().isSearching);
  // The abandoned "bread" search now returns product 3, which must not fill the cleared list
  // again.
  cleared.open();
  ASSERT_TRUE(test::waitIdle());
  EXPECT_TRUE(bloc->state().foundedProducts.isEmpty());

  bloc->add(SearchedProducts{"  ", std::nullopt});  // blanks are searched as typed
  ASSERT_TRUE(waitUntil([&] { return idsOf(bloc->state().foundedProducts) == QList<qint64>{5}; }));
}

// One letter may match most of a catalogue: the grid gets a page and asks for the next ones as
// it scrolls to its end, until the last page.
TEST(CatalogueHolders, TheSearchShowsAPageAndTheGridAsksForMore) {
  auto repository = std::make_shared<ControlledProducts>();
  // Two full pages and a last one of ten rows, so the loop below sees both a full page and a short
  // one.
  const int total = 2 * SearchProductBloc::kPageSize + 10;
  QList<qint64> all;
  for (int id = 1; id <= total; ++id) all << id;
  repository->results = {{"a", products(all)}, {"b", products({7})}};
  auto bloc = std::make_shared<SearchProductBloc>(repository);
  auto* model = bloc->foundedProducts();

  bloc->search(QStringLiteral("a"));
  ASSERT_TRUE(waitUntil([&] { return model->rowCount() == SearchProductBloc::kPageSize; }));
  EXPECT_EQ(idsOf(bloc->state().foundedProducts), all.mid(0, SearchProductBloc::kPageSize));
  for (const int shown : {2 * SearchProductBloc::kPageSize, total}) {
    ASSERT_TRUE(model->canFetchMore({}));
    model->fetchMore({});
    // The request is still running, so a view that asks again while scrolling cannot start a
    // second page alongside it.
    EXPECT_FALSE(model->canFetchMore({})) << "one page at a time";
    ASSERT_TRUE(waitUntil([&] { return model->rowCount() == shown; }));
  }
  EXPECT_EQ(idsOf(bloc->state().foundedProducts), all);
  // Waited for separately, because the row count can reach the total before the state says that no
  // more pages follow.
  ASSERT_TRUE(waitUntil([&] { return !bloc->state().hasMore; }));
  EXPECT_FALSE(model->canFetchMore({}));

  // A new text starts from its own first page.
  bloc->search(QStringLiteral("b"));
  ASSERT_TRUE(waitUntil([&] { return idsOf(bloc->state().foundedProducts) == QList<qint64>{7}; }));
  EXPECT_FALSE(model->canFetchMore({}));
}

}  // namespace
