// The buyers bar's state over the real encrypted database: the first buyer, adding, removing
// and selecting, and what a failed change leaves behind.
// ctest-label: integration
#include "application/buyers_watcher/buyers_watcher_bloc.h"

#include <gtest/gtest.h>

#include "support/async.h"
#include "support/flaky_buyers_repository.h"
#include "support/sales_data.h"

using namespace kelvu;
using namespace kelvu::buyers_watcher_event;
using test::waitUntil;

namespace {

// Members are built in the order they are declared: the repository needs the database and the bloc
// needs the repository, so keep this order when adding fields.
class BuyersWatcherTest : public ::testing::Test {
 protected:
  test::SalesData data;
  std::shared_ptr<test::FlakyBuyersRepository> repo =
      std::make_shared<test::FlakyBuyersRepository>(data.db);
  std::shared_ptr<BuyersWatcherBloc> bloc = std::make_shared<BuyersWatcherBloc>(repo);

  QStringList names() const {
    QStringList out;
    for (const auto& b : bloc->state().buyers) out << b.name;
    return out;
  }
  // A list of the right length is not enough: a change may still be running, or the selection may
  // not have followed yet. Waiting for all three together lets a test read the selected id
  // straight afterwards.
  bool settled(int count) {
    return waitUntil([&] {
      return bloc->buyerCount() == count && !bloc->isChanging() && bloc->selectedBuyerId() > 0;
    });
  }
};

TEST_F(BuyersWatcherTest, AnEmptyTableGetsOneInitialBuyerHoweverOftenItIsSeenEmpty) {
  LogCapture log;
  bloc->watch();
  // Further empty lists before the first buyer is stored must not create more.
  bloc->add(BuyersListUpdated{{}});
  bloc->add(BuyersListUpdated{{}});
  ASSERT_TRUE(settled(1));
  // One buyer on screen does not rule out a second insert still on its way. Letting the work run
  // dry first makes the row count below final.
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(data.count("carts"), 1);
  EXPECT_EQ(names(), QStringList{"Initial Buyer"});
  EXPECT_EQ(bloc->selectedBuyerName(), "Initial Buyer");
  EXPECT_FALSE(bloc->isChanging()) << "the first buyer's change ends with its list";
  EXPECT_EQ(bloc->buyers()->rowCount(), 1);
  EXPECT_TRUE(bloc->buyers()->value(0, "selected").toBool());
}

TEST_F(BuyersWatcherTest, RemovingSelectsTheNeighbourAndTheLastRemovalStartsAgain) {
  const qint64 one = data.addCart("Buyer 1"), two = data.addCart("Buyer 2"),
               three = data.addCart("Buyer 3");
  bloc->watch();
  ASSERT_TRUE(settled(3));
  EXPECT_EQ(bloc->selectedBuyerId(), one);
  bloc->selectBuyer(two);
  // The selection must have landed before the removal, or this would test removing a buyer who is
  // not selected.
  ASSERT_TRUE(waitUntil([&] { return bloc->selectedBuyerId() == two; }));

  // Of one, two and three, removing two moves the selection forward to three. Three is then the
  // last in the list, so removing it moves the selection back to one.
  bloc->removeBuyer(two);
  ASSERT_TRUE(
      waitUntil([&] { return bloc->buyerCount() == 2 && bloc->selectedBuyerId() == three; }));
  bloc->removeBuyer(three);
  ASSERT_TRUE(waitUntil([&] { return bloc->buyerCount() == 1 && bloc->selectedBuyerId() == one; }));

  LogCapture log;
  bloc->removeBuyer(one);
  // Waits for the name, as a count of one already holds before the removal, while Buyer 1 is still
  // there.
  ASSERT_TRUE(waitUntil([&] {
    return names() == QStringList{"Initial Buyer"} && bloc->selectedBuyerName() == "Initial Buyer";
  }));
  ASSERT_TRUE(settled(1));
  EXPECT_EQ(data.count("carts"), 1);
  EXPECT_TRUE(log.contains("_RemovedBuyer called"));
}

TEST_F(BuyersWatcherTest, ACartEndedByItsSaleGivesWayToItsNeighbourAndOtherSelectionsStay) {
  const qint64 one = data.addCart("Buyer 1"), two = data.addCart("Buyer 2"),
               three = data.addCart("Buyer 3");
  // Deletes the row straight in the database, past both the bloc and the repository, so the bloc
  // can learn of it only from its watch on the table.
  auto endCart = [&](qint64 id) {
    test::await(data.db->run(
        [id](db::Connection& c) { c.execute(QStringLiteral("DELETE FROM carts WHERE id = ?"), {id}); }));
  };
  bloc->watch();
  ASSERT_TRUE(settled(3));
  bloc->selectBuyer(two);
  ASSERT_TRUE(waitUntil([&] { return bloc->selectedBuyerId() == two; }));
  // The sale's transaction ends the cart: the list alone moves the selection on.
  endCart(two);
  ASSERT_TRUE(waitUntil([&] { return bloc->buyerCount() == 2 && bloc->selectedBuyerId() == three; }));
  // The screen's removal of the sold cart that follows changes nothing more.
  bloc->removeBuyer(two);
  ASSERT_TRUE(settled(2));
  EXPECT_EQ(bloc->selectedBuyerId(), three);

  // A sale of buyer 3 told after buyer 1 was selected keeps buyer 1.
  bloc->selectBuyer(one);
  ASSERT_TRUE(waitUntil([&] { return bloc->selectedBuyerId() == one; }));
  // Buyer 3 is not the selected one here, so neither the shorter list nor the removal that follows
  // may move the selection.
  endCart(three);
  bloc->removeBuyer(three);
  ASSERT_TRUE(settled(1));
  EXPECT_EQ(bloc->selectedBuyerId(), one);
}

TEST_F(BuyersWatcherTest, AnAddedBuyerIsSelectedAndAChangedRowKeepsTheSelection) {
  data.addCart("Buyer 1");
  const qint64 second = data.addCart("Buyer 2");
  bloc->watch();
  ASSERT_TRUE(settled(2));
  bloc->addBuyer();
  // With Buyer 1 and Buyer 2 stored, the new buyer is named Buyer 3 and takes the selection from
  // the one who had it.
  ASSERT_TRUE(waitUntil([&] { return bloc->selectedBuyerName() == "Buyer 3"; }));
  ASSERT_TRUE(settled(3));

  bloc->selectBuyer(second);
  ASSERT_TRUE(waitUntil([&] { return bloc->selectedBuyerId() == second; }));
  int changes = 0;
  // Connected only once the selection has landed, so a signal counted here comes from the repeated
  // tap.
  QObject::connect(bloc.get(), &BlocBase::stateChanged, [&] { ++changes; });
  bloc->selectBuyer(second);
  // A signal that must not come cannot be waited for, so the test runs until idle and then checks
  // the count.
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(changes, 0) << "a tap on the selected buyer";

  // A copy taken before the row changes, to compare with afterwards.
  const Cart selected = *bloc->state().selectedBuyer;
  const QString client = data.addClient();
  test::await(repo->updateCartClient(second, client));
  // Shows that the changed row has reached the list. Without this wait the comparison below would
  // also hold if no update had arrived yet. The client is now in the list's entry but not in the
  // selected buyer.
  ASSERT_TRUE(waitUntil([&] { return bloc->state().buyers[1].clientId == client; }));
  EXPECT_EQ(bloc->state().selectedBuyer, selected) << "kept as it was when selected";
}

TEST_F(BuyersWatcherTest, AFailedChangeLeavesNothingUnderWay) {
  const qint64 first = data.addCart("Buyer 1");
  data.addCart("Buyer 2");
  bloc->watch();
  ASSERT_TRUE(settled(2));
  // Set only after the list has settled; from here on the add and the removal both fail.
  repo->failWrites = true;
  LogCapture log;
  bloc->addBuyer();
  bloc->removeBuyer(first);
  // One logged error for the add and one for the removal: both must have failed before the flag
  // and the table are read.
  ASSERT_TRUE(waitUntil([&] { return log.text().count("disk I/O error") == 2; }));
  EXPECT_FALSE(bloc->isChanging());
  EXPECT_EQ(data.count("carts"), 2);
}

TEST(BuyersWatcherValues, TextForms) {
  EXPECT_EQ(BuyersWatcherState{}.toString(),
            "BuyersWatcherState(buyers: [], selectedBuyer: null, isLoading: false, "
            "isChanging: false)");
  EXPECT_EQ(AddedNewBuyer{"Buyer 2"}.toString(),
            "BuyersWatcherEvent.addedNewBuyer(buyerName: Buyer 2)");
}

}  // namespace
