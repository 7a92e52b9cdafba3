// The product list of the settings over the real encrypted catalogue: pages and counts, the
// search, requests that overlap, failed reads and the download of the catalogue.
// ctest-label: integration
#include "application/settings_products/settings_products_bloc.h"

#include <gtest/gtest.h>

#include <QHash>

#include "infrastructure/products/products_repository.h"
#include "support/async.h"
#include "support/catalogue_db.h"
#include "support/qt_gtest_printers.h"
#include "support/shell_fakes.h"

using namespace kelvu;
using namespace kelvu::settings_products_event;
using test::await;
using test::waitUntil;
using namespace std::chrono_literals;

namespace {

// The real repository; reads can be held at a gate, and the counts can be made to fail.
class HeldProducts : public ProductsRepository {
 public:
  using ProductsRepository::ProductsRepository;
  // The wait comes before the query, so a held search reads the database as it is once the gate
  // opens. A text without an entry yields a null gate and passes straight through; the match is on
  // the exact text, so holding "mi" does not hold "milk".
  QCoro::Task<QList<Product>> searchPaginatedProducts(int limit, int offset,
                                                      QString text) override {
    if (auto gate = searchGates.value(text)) co_await gate->wait();
    co_return co_await ProductsRepository::searchPaginatedProducts(limit, offset, text);
  }
  // The key is the row offset, not the page number: with pages of fifty, page 1 is held under 50.
  QCoro::Task<QList<Product>> getPaginatedProducts(int limit, int offset) override {
    if (auto gate = pageGates.value(offset)) co_await gate->wait();
    co_return co_await ProductsRepository::getPaginatedProducts(limit, offset);
  }
  // Thrown inside the coroutine, the exception reaches whoever awaits the count, as a failed
  // database read would.
  QCoro::Task<int> getTotalProductsCount() override {
    if (failCounts) throw LocalFailureException(QStringLiteral("database disk image is malformed"));
    co_return co_await ProductsRepository::getTotalProductsCount();
  }
  QHash<QString, std::shared_ptr<test::Gate>> searchGates;
  QHash<int, std::shared_ptr<test::Gate>> pageGates;
  bool failCounts = false;
};

// A download that stores `catalogue` in place of every product, or fails; it may be held.
class ProductsDownload : public test::FakeSyncRepository {
 public:
  explicit ProductsDownload(std::shared_ptr<ProductsRepository> products)
      : FakeSyncRepository({}), m_products(std::move(products)) {}
  // The id is noted before the gate and before the failure, so held and failed downloads count as
  // started. `fails` and `catalogue` are read after the gate, so a test may still change them
  // while the download is held.
  QCoro::Task<NetworkResult<Unit>> syncProducts(qint64 posId) override {
    posIds << posId;
    if (gate) co_await gate->wait();
    if (fails) co_return failure(NetworkFailure(NoInternetException()));
    co_await m_products->syncOrgProducts(catalogue);
    co_return Unit{};
  }
  QList<RemoteProductEntity> catalogue;
  bool fails = false;
  // Null means that the download is not held.
  std::shared_ptr<test::Gate> gate;
  QList<qint64> posIds;

 private:
  std::shared_ptr<ProductsRepository> m_products;
};

// Ids run without gaps from `firstId`: numbered(70, 500) gives 500 to 569. A count of zero gives
// an empty list, which stands for an empty catalogue.
QList<RemoteProductEntity> numbered(int count, int firstId = 1) {
  QList<RemoteProductEntity> out;
  for (int i = 0; i < count; ++i) out << test::remoteProduct(firstId + i);
  return out;
}

// The bloc and the fake download share one repository, so what a download stores is what the bloc
// reads next. The members are declared in the order they depend on each other: database,
// repository, download.
class SettingsProducts : public ::testing::Test {
 protected:
  void store(const QList<RemoteProductEntity>& products) {
    await(products_->syncOrgProducts(products));
  }
  std::shared_ptr<SettingsProductsBloc> makeBloc() {
    auto bloc = std::make_shared<SettingsProductsBloc>(products_, download);
    QObject::connect(
        bloc.get(), &SettingsProductsBloc::remoteSyncFinished, &receiver,
        [this](bool ok, const QString& failure) { finished << qMakePair(ok, failure); });
    return bloc;
  }
  // A new holder sent its first event, once that read has ended.
  std::shared_ptr<SettingsProductsBloc> opened() {
    auto bloc = makeBloc();
    // The counter is shared because the connection outlives this function: later states of the
    // returned bloc still increment it, and a reference to a local would dangle.
    auto changes = std::make_shared<int>(0);
    QObject::connect(bloc.get(), &BlocBase::stateChanged, &receiver, [changes] { ++*changes; });
    bloc->add(settings_products_event::Initialized{});
    // The loading state, then the result.
    EXPECT_TRUE(waitUntil([&] { return *changes >= 2 && !bloc->state().isLoading; }));
    return bloc;
  }
  // This is true at once if an event has not begun yet. Tests therefore wait first for a sign that
  // the event took effect, such as a new page or query, and only then for idleness.
  static bool idle(SettingsProductsBloc& bloc) {
    return waitUntil([&] { return !bloc.state().isLoading && !bloc.state().isSyncing; });
  }

  test::TestDatabase t;
  std::shared_ptr<HeldProducts> products_ =
      std::make_shared<HeldProducts>(t.db, std::make_shared<ProductsDao>(t.db));
  std::shared_ptr<ProductsDownload> download = std::make_shared<ProductsDownload>(products_);
  QObject receiver;
  QList<QPair<bool, QString>> finished;
};

TEST_F(SettingsProducts, PagesOfFiftyWithTheCatalogueCount) {
  struct Case {
    int products;
    int secondPageRows;  // -1: there is no second page
  };
  // The cases sit around the page size: 50 rows fill one page exactly, 51 leave a single row for
  // the second, and 120 fill the second page and leave 20 beyond it.
  for (const Case c : {Case{0, -1}, Case{50, -1}, Case{51, 1}, Case{120, 50}}) {
    SCOPED_TRACE(c.products);
    store(numbered(c.products));
    auto bloc = opened();
    EXPECT_EQ(bloc->state().totalProductsCount, c.products);
    EXPECT_EQ(bloc->state().products.size(), std::min(c.products, 50));
    EXPECT_EQ(bloc->state().currentPage, 0);
    EXPECT_TRUE(bloc->state().errorMessage.isEmpty());
    if (c.secondPageRows < 0) continue;
    bloc->add(ChangePage{1});
    ASSERT_TRUE(waitUntil([&] { return bloc->state().currentPage == 1; }));
    ASSERT_TRUE(idle(*bloc));
    EXPECT_EQ(bloc->state().products.size(), c.secondPageRows);
    // Page 1 skips fifty rows, and the ids start at 1, so its first row is 51.
    EXPECT_EQ(bloc->state().products.first().id, 51);
    EXPECT_EQ(bloc->state().totalProductsCount, c.products) << "the count is not read again";
  }
}

TEST_F(SettingsProducts, PinnedProductsLeadEachList) {
  auto products = numbered(3);
  products[0].name = QStringLiteral("Black tea");
  products[1].name = QStringLiteral("Apple tea");
  products[2].name = QStringLiteral("Zucchini tea");
  // The pinned product has the last id and the last name, so neither order alone would put it
  // first.
  products[2].isPinned = true;
  store(products);
  auto bloc = opened();
  EXPECT_EQ(test::idsOf(bloc->state().products), (QList<qint64>{3, 1, 2})) << "then by id";
  bloc->add(SearchChanged{QStringLiteral("tea")});
  ASSERT_TRUE(waitUntil([&] { return bloc->state().searchQuery == QStringLiteral("tea"); }));
  ASSERT_TRUE(idle(*bloc));
  // Apple tea (2) now comes before Black tea (1), the reverse of the order by id in the full list.
  EXPECT_EQ(test::idsOf(bloc->state().products), (QList<qint64>{3, 2, 1})) << "then by name";
}

TEST_F(SettingsProducts, SearchMatchesNameBarcodeAndDescriptionLiterally) {
  auto products = numbered(5);
  products[0].name = QStringLiteral("Green tea");
  products[1].name = QStringLiteral("Steamed milk");
  products[1].description = QStringLiteral("hot tea latte");
  products[2].name = QStringLiteral("Sale 50% off");
  products[3].name = QStringLiteral("a_b");
  products[4].name = QStringLiteral("Молоко");
  products[4].barCode = QStringLiteral("4780001112223");
  store(products);
  auto bloc = opened();
  const QList<QPair<QString, QList<qint64>>> cases = {
      {QStringLiteral("tea"), {1, 2}},   // inside a word and in a description
      {QStringLiteral("0011122"), {5}},  // inside a bar code
      {QStringLiteral("%"), {3}},        // no wildcard
      {QStringLiteral("_"), {4}},        // no wildcard
      {QStringLiteral("50%"), {3}},
      {QStringLiteral("молоко"), {5}},  // letter case in every script
      {QStringLiteral("coffee"), {}},
  };
  for (const auto& c : cases) {
    const QString query = c.first;
    const QList<qint64> ids = c.second;
    SCOPED_TRACE(query.toStdString());
    bloc->add(SearchChanged{query});
    ASSERT_TRUE(waitUntil([&] { return bloc->state().searchQuery == query; }));
    ASSERT_TRUE(idle(*bloc));
    auto found = test::idsOf(bloc->state().products);
    // Matches arrive by name, while the cases list ids in ascending order. This test is about
    // which products match, not their order.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, ids);
    EXPECT_EQ(bloc->state().totalProductsCount, ids.size());
  }
  bloc->add(SearchChanged{QString()});
  // The last case found nothing, so a count of 5 can only come from the emptied search.
  ASSERT_TRUE(waitUntil([&] { return bloc->state().totalProductsCount == 5; }));
  ASSERT_TRUE(idle(*bloc));
  EXPECT_EQ(bloc->state().products.size(), 5) << "an empty search shows the whole catalogue";
}

TEST_F(SettingsProducts, PagingDuringASearchPagesThroughTheMatches) {
  auto products = numbered(60);
  // Odd indexes become Tea and even ones Cake, as in "Tea 001" and "Cake 002", which gives 30
  // matches among the first 60.
  for (int i = 0; i < 60; ++i)
    products[i].name =
        QStringLiteral("%1 %2").arg(i % 2 ? "Tea" : "Cake").arg(i, 3, 10, QChar('0'));
  // Indexes 60 to 99 hold the ids 100 to 139 and are all named Tea. With the 30 above that makes
  // 70 matches among 100 products.
  products << numbered(40, 100);
  for (int i = 60; i < 100; ++i) products[i].name = QStringLiteral("Tea x%1").arg(i);
  store(products);
  auto bloc = opened();
  bloc->add(SearchChanged{QStringLiteral("tea")});
  ASSERT_TRUE(waitUntil([&] { return bloc->state().totalProductsCount == 70; }));
  ASSERT_TRUE(idle(*bloc));
  bloc->add(ChangePage{1});
  // The second page of 70 matches has 20 rows. Paging through the whole catalogue of 100 would
  // give 50, so the size tells the two apart.
  ASSERT_TRUE(waitUntil([&] { return bloc->state().products.size() == 20; }));
  for (const auto& p : bloc->state().products)
    EXPECT_TRUE(p.name.startsWith("Tea")) << p.name.toStdString();
}

TEST_F(SettingsProducts, TheLatestRequestDecidesWhatIsShown) {
  auto products = numbered(120);
  products[0].name = QStringLiteral("Milk");
  products[1].name = QStringLiteral("Mint");
  store(products);
  auto bloc = opened();

  // An earlier search that answers last is not shown.
  auto slow = std::make_shared<test::Gate>();
  // "mi" matches both Milk and Mint, so its late answer would be visible as a wrong list if it
  // replaced that of "milk".
  products_->searchGates.insert(QStringLiteral("mi"), slow);
  bloc->add(SearchChanged{QStringLiteral("mi")});
  bloc->add(SearchChanged{QStringLiteral("milk")});
  ASSERT_TRUE(waitUntil([&] { return bloc->state().totalProductsCount == 1; }));
  ASSERT_TRUE(idle(*bloc));
  slow->open();
  // The late answer needs time to arrive before the checks; without this wait they could pass
  // merely because it had not come yet.
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(test::idsOf(bloc->state().products), (QList<qint64>{1}));
  EXPECT_EQ(bloc->state().searchQuery, QStringLiteral("milk"));

  // A page of the whole catalogue that answers after a newer search is not shown either.
  bloc->add(SearchChanged{QString()});
  ASSERT_TRUE(waitUntil([&] { return bloc->state().totalProductsCount == 120; }));
  ASSERT_TRUE(idle(*bloc));
  auto page = std::make_shared<test::Gate>();
  products_->pageGates.insert(50, page);
  bloc->add(ChangePage{1});
  // The page number changes while the rows are still held, so it shows that the request is under
  // way, not that it is done.
  ASSERT_TRUE(waitUntil([&] { return bloc->state().currentPage == 1; }));
  bloc->add(ChangePage{2});  // dropped: a page is loading
  bloc->add(SearchChanged{QStringLiteral("mint")});
  ASSERT_TRUE(waitUntil([&] { return bloc->state().totalProductsCount == 1; }));
  page->open();
  ASSERT_TRUE(test::waitIdle());
  ASSERT_TRUE(idle(*bloc));
  EXPECT_EQ(test::idsOf(bloc->state().products), (QList<qint64>{2}));
  // The new search starts from its first page, and the dropped request for page 2 was not kept for
  // later.
  EXPECT_EQ(bloc->state().currentPage, 0);
}

TEST_F(SettingsProducts, AFailedFirstReadIsAnErrorNotAnEmptyCatalogue) {
  store(numbered(3));
  // Set before the bloc is opened, so that its very first read fails. opened() also waits for the
  // loading state to end, which a failed read must therefore do too.
  products_->failCounts = true;
  auto bloc = opened();
  EXPECT_TRUE(bloc->state().products.isEmpty());
  // The text of the exception reaches the screen's state, which tells a broken database from a
  // catalogue with no products.
  EXPECT_TRUE(bloc->state().errorMessage.contains(QStringLiteral("malformed")));
  // A later read that works clears it.
  products_->failCounts = false;
  bloc->add(Refresh{});
  ASSERT_TRUE(waitUntil([&] { return bloc->state().products.size() == 3; }));
  EXPECT_TRUE(bloc->state().errorMessage.isEmpty());
}

TEST_F(SettingsProducts, ADownloadShowsTheNewCatalogueFromItsFirstPage) {
  store(numbered(120));
  download->catalogue = numbered(70, 500);
  auto bloc = opened();
  // A search and a second page are set up first, so that the return to an unfiltered first page
  // after the download can be seen.
  bloc->add(SearchChanged{QStringLiteral("Product 1")});
  ASSERT_TRUE(waitUntil([&] { return !bloc->state().searchQuery.isEmpty(); }));
  ASSERT_TRUE(idle(*bloc));
  bloc->add(ChangePage{1});
  ASSERT_TRUE(waitUntil([&] { return bloc->state().currentPage == 1; }));
  ASSERT_TRUE(idle(*bloc));

  bloc->add(FetchRemoteProducts{5, 1});
  bloc->add(FetchRemoteProducts{5, 1});  // a second press while it runs starts nothing
  ASSERT_TRUE(waitUntil([&] { return bloc->state().disableRemoteSyncButton; }));
  ASSERT_TRUE(idle(*bloc));
  // The id is noted at each start, so a single entry proves that the second press started nothing.
  EXPECT_EQ(download->posIds, (QList<qint64>{5}));
  EXPECT_EQ(bloc->state().currentPage, 0);
  EXPECT_TRUE(bloc->state().searchQuery.isEmpty());
  EXPECT_EQ(bloc->state().totalProductsCount, 70);
  // All old ids lie below 500, so the first row shows that the list was read again after the
  // download.
  EXPECT_EQ(bloc->state().products.first().id, 500);
  EXPECT_EQ(finished, (QList<QPair<bool, QString>>{{true, QString()}}));
}

TEST_F(SettingsProducts, AFailedDownloadKeepsTheRowsAndMayBeTriedAgain) {
  store(numbered(60));
  download->fails = true;
  auto bloc = opened();
  bloc->add(ChangePage{1});
  // The second page of 60 products has 10 rows, which makes the kept page easy to tell from a
  // reset one of 50.
  ASSERT_TRUE(waitUntil([&] { return bloc->state().products.size() == 10; }));
  ASSERT_TRUE(idle(*bloc));
  const auto before = bloc->state();
  bloc->add(FetchRemoteProducts{5, std::nullopt});
  // The wait is on the signal because a failed download leaves rows, page and button as they were.
  ASSERT_TRUE(waitUntil([&] { return finished.size() == 1; }));
  ASSERT_TRUE(idle(*bloc));
  EXPECT_FALSE(finished.first().first);
  EXPECT_FALSE(finished.first().second.isEmpty());
  // The button is disabled by a successful download alone; after a failure it stays usable for
  // another try.
  EXPECT_FALSE(bloc->state().disableRemoteSyncButton);
  EXPECT_EQ(bloc->state().products, before.products);
  EXPECT_EQ(bloc->state().currentPage, 1);
}

TEST_F(SettingsProducts, ASearchTypedDuringADownloadWinsAndIsReadFromTheNewCatalogue) {
  auto old = numbered(10);
  old[0].name = QStringLiteral("Old tea");
  store(old);
  auto fresh = numbered(10, 100);
  fresh[0].name = QStringLiteral("New tea");
  fresh[1].name = QStringLiteral("Tea cake");
  download->catalogue = fresh;
  // The gate keeps the download running until the test opens it, which leaves room for a search in
  // between.
  download->gate = std::make_shared<test::Gate>();
  auto bloc = opened();
  bloc->add(FetchRemoteProducts{5, 1});
  ASSERT_TRUE(waitUntil([&] { return bloc->state().isSyncing; }));
  bloc->add(SearchChanged{QStringLiteral("tea")});
  // One match, Old tea: while the download is held, the search is answered from the old catalogue.
  ASSERT_TRUE(waitUntil([&] { return bloc->state().totalProductsCount == 1; }));
  EXPECT_TRUE(bloc->state().isSyncing) << "the download still runs";
  download->gate->open();
  // No further event is sent. The end of the download reads the list again with the query typed
  // meanwhile, and the new catalogue has two matches, New tea (100) and Tea cake (101).
  ASSERT_TRUE(waitUntil([&] { return bloc->state().totalProductsCount == 2; }));
  ASSERT_TRUE(idle(*bloc));
  EXPECT_EQ(bloc->state().searchQuery, QStringLiteral("tea"));
  auto ids = test::idsOf(bloc->state().products);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (QList<qint64>{100, 101}));
  // The download counts as done even though a search came in between.
  EXPECT_TRUE(bloc->state().disableRemoteSyncButton);
}

}  // namespace
