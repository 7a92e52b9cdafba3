// The price type selection over the real encrypted database and an in-memory settings store:
// the remembered choice, vanished price types, reloads and the download on request.
// ctest-label: integration
#include "application/price_type/price_type_bloc.h"

#include <gtest/gtest.h>

#include "generated/messages.h"
#include "support/async.h"
#include "support/catalogue_db.h"
#include "support/in_memory_secure_store.h"
#include "support/qt_gtest_printers.h"

using namespace kelvu;
using namespace kelvu::price_type_event;
using test::await;
using test::waitUntil;
using namespace std::chrono_literals;

namespace {

// Every bloc a test makes reports into the same `seen` list, so its indexes follow the order of
// emission across blocs. `t` is declared before `dao` because the dao is built from the open
// database.
class PriceTypeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    S::load(QStringLiteral("en"));
    // Two active types and one inactive one: 1 and 2 can be offered for selection, while 3 may
    // appear in the full list alone.
    await(dao->syncOrgPriceTypes({{1, QStringLiteral("Wholesale"), true},
                                  {2, QStringLiteral("Retail"), true},
                                  {3, QStringLiteral("Archive"), false}}));
  }
  // Each call replaces `settings`, so storedId() looks into the store of the bloc made last. A
  // test with several blocs has to finish its store checks on one before it makes the next.
  std::shared_ptr<PriceTypeBloc> makeBloc(QHash<QString, QString> stored = {}) {
    settings = test::makeTestSettings(std::move(stored));
    auto bloc = std::make_shared<PriceTypeBloc>(dao, settings.helper, [this] { return sync(); });
    // The lambda holds a raw pointer: a shared one, kept by a connection of the bloc itself, would
    // keep the bloc alive for good.
    QObject::connect(bloc.get(), &BlocBase::stateChanged, &receiver,
                     [this, b = bloc.get()] { seen << b->state(); });
    return bloc;
  }
  QCoro::Task<NetworkResult<Unit>> sync() {
    ++syncs;
    if (syncFails) co_return failure(NetworkFailure(NoInternetException()));
    co_await dao->syncOrgPriceTypes(afterSync);
    co_return Unit{};
  }
  static QList<qint64> ids(const QList<OrgPriceType>& types) {
    QList<qint64> out;
    for (const auto& t : types) out << t.id;
    return out;
  }
  // An absent key gives nullopt, which keeps it apart from a key stored with an empty value.
  std::optional<QString> storedId() {
    return settings.store->entries.contains("selectedPriceTypeId")
               ? std::optional(settings.store->entries.value("selectedPriceTypeId"))
               : std::nullopt;
  }
  // The end of the start is recognised by a non-empty list, so this needs at least one active
  // price type in the database and a bloc that has not loaded yet.
  bool started(PriceTypeBloc& bloc) {
    bloc.add(Started{});
    return waitUntil([&] { return !bloc.state().availablePriceTypes.isEmpty(); });
  }

  test::TestDatabase t;
  std::shared_ptr<ProductsDao> dao = std::make_shared<ProductsDao>(t.db);
  test::TestSettings settings;
  QObject receiver;
  QList<PriceTypeState> seen;
  QList<RemoteOrgPriceTypeEntity> afterSync;
  bool syncFails = false;
  int syncs = 0;
};

TEST_F(PriceTypeTest, TheChoiceIsRememberedUntilItsPriceTypeIsGone) {
  auto fresh = makeBloc();
  ASSERT_TRUE(started(*fresh));
  EXPECT_EQ(fresh->state().selectedPriceTypeId, std::nullopt);
  // Retail (2) sorts before Wholesale (1), and the inactive Archive (3) is left out.
  EXPECT_EQ(ids(fresh->state().availablePriceTypes), (QList<qint64>{2, 1})) << "active, by name";
  EXPECT_TRUE(fresh->state().allPriceTypes.isEmpty());
  fresh->add(LoadedAll{});
  ASSERT_TRUE(waitUntil([&] { return fresh->state().allPriceTypes.size() == 3; }));

  auto remembered = makeBloc({{"selectedPriceTypeId", "1"}});
  ASSERT_TRUE(started(*remembered));
  EXPECT_EQ(remembered->state().selectedPriceTypeId, 1);

  // Id 3 still has its row but is inactive, which counts as gone: the choice leaves both the state
  // and the store.
  auto inactive = makeBloc({{"selectedPriceTypeId", "3"}});
  ASSERT_TRUE(started(*inactive));
  EXPECT_EQ(inactive->state().selectedPriceTypeId, std::nullopt);
  EXPECT_EQ(storedId(), std::nullopt);

  // The products' own price: the key goes, the state holds -1, a restart finds nothing.
  auto own = makeBloc({{"selectedPriceTypeId", "2"}});
  ASSERT_TRUE(started(*own));
  own->add(PriceTypeSelected{-1});
  ASSERT_TRUE(waitUntil([&] { return own->state().selectedPriceTypeId == -1; }));
  EXPECT_EQ(storedId(), std::nullopt);
  // Choosing a real price type after -1 writes the key again, so giving up the choice is not
  // final.
  own->add(PriceTypeSelected{2});
  ASSERT_TRUE(waitUntil([&] { return storedId() == "2"; }));
}

TEST_F(PriceTypeTest, AReloadWarnsOnceWhenTheSelectionVanished) {
  auto bloc = makeBloc({{"selectedPriceTypeId", "1"}});
  ASSERT_TRUE(started(*bloc));
  int warnings = 0;
  std::optional<qint64> selectionWhenWarned;
  // The selection is copied at the moment of the call, because by the time the test looks at it
  // the bloc has already dropped it.
  const auto warn = [&] {
    ++warnings;
    selectionWhenWarned = bloc->state().selectedPriceTypeId;
  };
  bloc->add(Reloaded{warn});
  // `isSyncing` can still be false before the reload has begun, so the wait also asks for a second
  // state after the one from the start.
  ASSERT_TRUE(waitUntil([&] { return seen.size() >= 2 && !bloc->state().isSyncing; }));
  EXPECT_EQ(warnings, 0);
  EXPECT_EQ(bloc->state().selectedPriceTypeId, 1);

  // This goes straight to the database, past the bloc, which still shows type 1 until it is told
  // to reload.
  await(dao->syncOrgPriceTypes({{2, QStringLiteral("Retail"), true}}));
  bloc->add(Reloaded{warn});
  ASSERT_TRUE(waitUntil([&] { return !bloc->state().selectedPriceTypeId; }));
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(selectionWhenWarned, 1) << "the warning comes before the selection is dropped";
  EXPECT_EQ(storedId(), std::nullopt);
  EXPECT_FALSE(bloc->state().isSyncing);
}

TEST_F(PriceTypeTest, ASyncShowsItsOutcomeAndDropsAVanishedSelection) {
  auto bloc = makeBloc({{"selectedPriceTypeId", "1"}});
  ASSERT_TRUE(started(*bloc));
  bloc->add(LoadedAll{});
  ASSERT_TRUE(waitUntil([&] { return bloc->state().allPriceTypes.size() == 3; }));
  // Types 1 and 3 disappear and 4 is new, so the selected type 1 has no row after this download.
  afterSync = {{2, QStringLiteral("Retail"), true}, {4, QStringLiteral("New"), true}};
  // With the earlier states removed, seen[0] is the start of the download and seen[1] its outcome.
  seen.clear();
  bloc->add(SyncRequested{});
  ASSERT_TRUE(waitUntil([&] { return bloc->state().syncFailureOrSuccessOption.has_value(); }));
  ASSERT_EQ(seen.size(), 2);
  EXPECT_TRUE(seen[0].isSyncing);
  EXPECT_FALSE(seen[0].syncFailureOrSuccessOption);
  EXPECT_FALSE(seen[1].isSyncing);
  EXPECT_TRUE(seen[1].syncFailureOrSuccessOption->isOk());
  EXPECT_EQ(seen[1].selectedPriceTypeId, std::nullopt);
  // By name again: New (4) comes before Retail (2).
  EXPECT_EQ(ids(seen[1].availablePriceTypes), (QList<qint64>{4, 2}));
  EXPECT_EQ(seen[1].allPriceTypes.size(), 3) << "the settings list waits for the next load";

  syncFails = true;
  // -1 has no row in the table, yet it must outlive a download; only a selection whose price type
  // vanished is dropped.
  bloc->add(PriceTypeSelected{-1});
  bloc->add(SyncRequested{});
  ASSERT_TRUE(waitUntil([&] {
    // The outcome of the first download was a success, so waiting for a value alone could end on
    // that old one. The wait asks for an error.
    const auto& o = bloc->state().syncFailureOrSuccessOption;
    return o && o->hasError() && bloc->state().selectedPriceTypeId == -1;
  }));
  EXPECT_EQ(bloc->syncFailureMessage(), NoInternetException().message());
  EXPECT_EQ(bloc->state().selectedPriceTypeId, -1);
}

TEST_F(PriceTypeTest, ARequestWhileADownloadRunsStartsNoSecondOne) {
  auto bloc = makeBloc();
  ASSERT_TRUE(started(*bloc));
  bloc->add(SyncRequested{});
  bloc->add(SyncRequested{});
  ASSERT_TRUE(waitUntil([&] { return bloc->state().syncFailureOrSuccessOption.has_value(); }));
  // The first outcome alone proves little: a second download wrongly queued behind it needs time
  // to run before the count is read.
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(syncs, 1);
  bloc->add(SyncRequested{});
  ASSERT_TRUE(waitUntil([&] { return syncs == 2; })) << "a later request runs";
}

TEST_F(PriceTypeTest, AFailedReadEndsTheSyncingState) {
  auto bloc = makeBloc({{"selectedPriceTypeId", "2"}});
  ASSERT_TRUE(started(*bloc));
  // Without the tables each later read of price types fails, and so does the storing step inside
  // sync(), which then ends in an exception instead of a returned failure.
  t.exec(QStringLiteral("DROP TABLE product_price_types"));
  t.exec(QStringLiteral("DROP TABLE org_price_types"));
  bloc->add(Reloaded{[] {}});
  ASSERT_TRUE(waitUntil([&] { return seen.size() >= 2 && !bloc->state().isSyncing; }));
  bloc->add(SyncRequested{});
  ASSERT_TRUE(waitUntil([&] { return bloc->state().syncFailureOrSuccessOption.has_value(); }));
  EXPECT_FALSE(bloc->state().isSyncing);
  EXPECT_EQ(bloc->state().selectedPriceTypeId, 2);
  // No table is left to supply these rows, so they can only be the ones kept from the first read.
  EXPECT_EQ(ids(bloc->state().availablePriceTypes), (QList<qint64>{2, 1}));
}

}  // namespace
