// The order history state holder: its modes, the page figures, failures, overlapping reads and
// the hand-over from a shift; and the texts the order and shift lists show.
// ctest-label: unit

#include <gtest/gtest.h>

#include <QMap>
#include <memory>

#include "application/cashier_order_history/cashier_order_history_bloc.h"
#include "presentation/orders_list/orders_history_view.h"
#include "presentation/settings/staff_shifts/staff_shifts_view.h"
#include "support/async.h"
#include "support/qt_gtest_printers.h"

using namespace kelvu;
using test::waitUntil;
namespace ev = cashier_order_history_event;

namespace {

// The fixed date and time are what the search test looks for; the two prices are equal, so the
// order has no discount.
Order order(const QString& id, qint64 staffId, double total = 10) {
  Order o;
  o.id = id;
  o.staffId = staffId;
  o.totalPrice = total;
  o.totalPriceWithoutDiscount = total;
  o.date = QDateTime(QDate(2026, 3, 14), QTime(9, 30));
  return o;
}

// Serves `total` orders of staff 1 (odd positions) and 2; a read may be held at a gate.
class FakeOrders : public IOrdersLocalRepository {
 public:
  // Set by the test before or between reads; the orders are made anew for each read, so a change
  // counts from the next one.
  int total = 0;
  bool fail = false;
  QList<std::pair<QString, int>> reads;          // ("all" or the staff id, offset)
  QMap<int, std::shared_ptr<test::Gate>> gates;  // by offset

  // Serves both kinds of read; no staff id means all orders. The read is noted before any waiting,
  // so a test can see that it has arrived while it is still held.
  QCoro::Task<OrderHistoryEntity> page(int limit, int offset, std::optional<qint64> staff) {
    reads.append({staff ? QString::number(*staff) : QStringLiteral("all"), offset});
    // An offset without a gate gives a null pointer and the read goes straight on. The local copy
    // keeps the gate alive even if the test removes it from the map meanwhile.
    if (auto gate = gates.value(offset)) co_await gate->wait();
    if (fail) throw std::runtime_error("disk I/O error");
    OrderHistoryEntity e;
    QList<Order> all;
    for (int i = 0; i < total; ++i) {
      // Counted from 0, even orders belong to staff 1 and odd ones to staff 2, so 120 orders give
      // 60 to each.
      const qint64 owner = i % 2 ? 2 : 1;
      if (!staff || *staff == owner) all << order(QStringLiteral("o-%1").arg(i), owner);
    }
    // The count is taken before the page is cut out: 51 orders at offset 50 give a count of 51 and
    // one order.
    e.count = all.size();
    e.orders = all.mid(offset, limit);
    co_return e;
  }
  QCoro::Task<OrderHistoryEntity> getCashierOrders(int limit, int offset, qint64 staff) override {
    return page(limit, offset, staff);
  }
  QCoro::Task<OrderHistoryEntity> getAllOrders(int limit, int offset) override {
    return page(limit, offset, std::nullopt);
  }
  QCoro::Task<OrderWithDetails> orderSubmitted(OrdersCompanion, QList<OrdersProductsCompanion>,
                                               QList<OrderPaymentMethodsCompanion>) override {
    throw std::logic_error("unused");
  }
  QCoro::Task<OrderWithDetails> refundOrder(QString) override { throw std::logic_error("unused"); }
  QCoro::Task<OrderWithDetails> getOrderDetails(QString) override {
    throw std::logic_error("unused");
  }
  QCoro::Task<> hideOrder(QString) override { co_return; }
  // Gives an empty subscription and never calls back, so the state in these tests changes through
  // the reads above alone.
  db::Subscription watchOrders(qint64, QObject*, std::function<void(const QList<Order>&)>,
                               std::function<void(const LocalFailureException&)>) override {
    return {};
  }
  db::Subscription watchOrderHistory(int, int, std::optional<qint64>, QObject*,
                                     std::function<void(const OrderHistoryEntity&)>,
                                     std::function<void(const LocalFailureException&)>) override {
    return {};
  }
};

// Everything follows from the arguments, so two calls with the same ones give equal staff and the
// tests can compare whole values.
StaffUser staff(qint64 id, bool admin) {
  StaffUser s;
  s.id = id;
  s.firstName = QStringLiteral("Staff");
  s.lastName = QString::number(id);
  s.isAdmin = admin;
  return s;
}

class CashierOrderHistory : public ::testing::Test {
 protected:
  // Declared before the bloc, whose initialiser uses it.
  std::shared_ptr<FakeOrders> repo = std::make_shared<FakeOrders>();
  std::shared_ptr<CashierOrderHistoryBloc> bloc = std::make_shared<CashierOrderHistoryBloc>(repo);
  const CashierOrderHistoryState& s() const { return bloc->state(); }
  // A bloc that has read nothing is not loading either, so orders or a failure are needed as well.
  // A read that finds no orders would therefore never count as loaded.
  bool loaded() const { return !s().isLoading && (!s().orders.isEmpty() || s().isFailed); }
};

// The role decides the mode: an administrator gets all orders with no staff selected, a cashier is
// selected as their own filter, and without a user nothing is read.
TEST_F(CashierOrderHistory, AnAdminSeesEveryOrderACashierTheirOwnAndNobodyNothing) {
  repo->total = 120;
  bloc->add(ev::Initialized{staff(9, true)});
  ASSERT_TRUE(waitUntil([&] { return loaded(); }));
  EXPECT_TRUE(s().allOrdersLoaded);
  EXPECT_FALSE(s().selectedStaff);
  EXPECT_EQ(s().totalOrdersCount, 120);
  EXPECT_EQ(s().orders.size(), 50);
  // The offset points past the page just read, to where the next one starts.
  EXPECT_EQ(s().offset, 50);
  EXPECT_FALSE(s().hasReachedEnd);

  auto cashier = std::make_shared<CashierOrderHistoryBloc>(repo);
  cashier->add(ev::Initialized{staff(2, false)});
  ASSERT_TRUE(waitUntil([&] { return !cashier->state().orders.isEmpty(); }));
  EXPECT_FALSE(cashier->state().allOrdersLoaded);
  EXPECT_EQ(cashier->state().selectedStaff, staff(2, false));
  EXPECT_EQ(cashier->state().totalOrdersCount, 60);
  for (const auto& o : cashier->state().orders) EXPECT_EQ(o.staffId, 2);

  repo->reads.clear();
  auto nobody = std::make_shared<CashierOrderHistoryBloc>(repo);
  nobody->add(ev::Initialized{std::nullopt});
  // There is no state change to wait for here, so the test lets all pending work finish before it
  // checks that nothing was read.
  ASSERT_TRUE(test::waitIdle());
  EXPECT_TRUE(repo->reads.isEmpty());
  EXPECT_TRUE(nobody->state().orders.isEmpty());
  EXPECT_FALSE(nobody->state().isLoading);
}

TEST_F(CashierOrderHistory, PagesOfFiftyAndTheLastPageReachesTheEnd) {
  struct Case {
    int total, page, shown;
    bool end;
  };
  // Pages count from 0. Exactly 50 orders fill page 0 and end there; with 51 the last one is alone
  // on page 1. Of 240, page 4 starts at 200 and shows the remaining 40.
  for (const Case c : {Case{50, 0, 50, true}, Case{51, 0, 50, false}, Case{51, 1, 1, true},
                       Case{240, 4, 40, true}}) {
    repo->total = c.total;
    bloc->add(ev::FetchAllOrders{true, c.page});
    // The total is part of the wait because the first two cases share page 0: without it the
    // second could be checked against the first one's state.
    ASSERT_TRUE(waitUntil(
        [&] { return loaded() && s().currentPage == c.page && s().totalOrdersCount == c.total; }));
    EXPECT_EQ(s().orders.size(), c.shown) << c.total << "/" << c.page;
    EXPECT_EQ(s().hasReachedEnd, c.end) << c.total << "/" << c.page;
    EXPECT_EQ(OrdersPaginationAdapter::from(s()), (PaginationData{c.total, c.page, false}));
  }
}

// The failure must leave the loading state and show the text of the exception; the next successful
// read must clear both the flag and the message.
TEST_F(CashierOrderHistory, AFailedReadShowsItsErrorAndTheNextChoiceReadsAgain) {
  repo->total = 10;
  repo->fail = true;
  bloc->add(ev::FetchAllOrders{true, 0});
  ASSERT_TRUE(waitUntil([&] { return s().isFailed; }));
  EXPECT_TRUE(s().errorMessage.contains("disk I/O error"));
  EXPECT_TRUE(s().orders.isEmpty());
  EXPECT_FALSE(s().isLoading);

  repo->fail = false;
  bloc->add(ev::StaffSelected{staff(1, false)});
  ASSERT_TRUE(waitUntil([&] { return !s().orders.isEmpty(); }));
  EXPECT_FALSE(s().isFailed);
  EXPECT_EQ(s().errorMessage, "");
  EXPECT_EQ(s().selectedStaff, staff(1, false));
}

// Answers may come in another order than the questions. An answer to an older question must be
// dropped, whether it differs in the page or in the staff member.
TEST_F(CashierOrderHistory, OverlappingReadsEndOnTheOneAskedForLast) {
  repo->total = 200;
  // Page 1 is asked for first and answers last; page 2 was asked for last and must stay.
  repo->gates[50] = std::make_shared<test::Gate>();
  bloc->add(ev::FetchAllOrders{true, 1});
  // Page 1 has now reached its gate at offset 50, so page 2 is certain to be the later question.
  ASSERT_TRUE(waitUntil([&] { return repo->reads.size() == 1; }));
  bloc->add(ev::FetchAllOrders{true, 2});
  ASSERT_TRUE(waitUntil([&] { return loaded() && s().currentPage == 2; }));
  repo->gates[50]->open();
  ASSERT_TRUE(waitUntil([&] { return repo->reads.size() == 2; }));
  // Gives the late answer of page 1 time to arrive; only then do the checks show that it changed
  // nothing.
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(s().currentPage, 2);
  // Page 2 covers the orders 100 to 149 of the 200.
  EXPECT_EQ(s().orders.first().id, "o-100");
  EXPECT_FALSE(s().isLoading);

  // A staff member chosen while all orders still load keeps that staff member's page.
  auto allOrders = std::make_shared<test::Gate>();
  repo->gates[0] = allOrders;
  bloc->add(ev::FetchAllOrders{true, 0});
  ASSERT_TRUE(waitUntil([&] { return repo->reads.size() == 3; }));
  // The staff member's page starts at offset 0 too and would be held at the same gate. The read
  // already waiting has its own copy and stays held.
  repo->gates.remove(0);
  bloc->add(ev::StaffSelected{staff(1, false)});
  ASSERT_TRUE(waitUntil([&] { return loaded() && s().selectedStaff.has_value(); }));
  allOrders->open();
  ASSERT_TRUE(test::waitIdle());
  // The answer for all orders has arrived by now and must not have replaced the selection or its
  // orders.
  EXPECT_TRUE(s().selectedStaff.has_value());
  EXPECT_FALSE(s().allOrdersLoaded);
  for (const auto& o : s().orders) EXPECT_EQ(o.staffId, 1);
}

// The slot lies outside any object and outlives a single call, so each part sets it anew and
// leaves it empty. Taking it empties it even when a cashier asks and gets nothing.
TEST(OrdersHandOver, OnlyAnAdministratorTakesItAndTheSlotEmpties) {
  setSelectedStaffForOrders(staff(4, false));
  EXPECT_EQ(takeSelectedStaffForOrders(staff(1, true)), staff(4, false));
  EXPECT_EQ(takeSelectedStaffForOrders(staff(1, true)), std::nullopt) << "taken once";

  setSelectedStaffForOrders(staff(4, false));
  EXPECT_EQ(takeSelectedStaffForOrders(staff(2, false)), std::nullopt);
  EXPECT_EQ(takeSelectedStaffForOrders(staff(1, true)), std::nullopt) << "a cashier voids it";

  setSelectedStaffForOrders(staff(4, false));
  clearSelectedStaffForOrders();
  // An administrator could have taken it, so only the clearing explains the empty result.
  EXPECT_EQ(takeSelectedStaffForOrders(staff(1, true)), std::nullopt);
}

// The staff name is passed in beside the order, which holds only the id: "ann" matches through it.
TEST(OrderSearch, MatchesWhatTheRowShowsNotFieldNames) {
  Order o = order(QStringLiteral("7f3a-19c2-44be"), 3, 125000.5);
  o.externalId = 98123;
  struct Case {
    const char* query;
    bool matches;
  };
  // The price is found both with and without the thousands separator, and the letters of the id in
  // either case. The queries that must fail are field names, a flag's value and the start of a
  // text dump, which would match if the search ran over such a dump of the order.
  for (const Case c :
       {Case{"", true}, Case{"44BE", true}, Case{"19c2", true}, Case{"98123", true},
        Case{"125,000.5", true}, Case{"125000", true}, Case{"2026-03-14", true},
        Case{"09:30", true}, Case{"ann", true}, Case{"total", false}, Case{"staffid", false},
        Case{"isrefunded", false}, Case{"false", false}, Case{"order(", false}}) {
    EXPECT_EQ(orderMatches(o, QStringLiteral("Ann Lee"), QString::fromUtf8(c.query)), c.matches)
        << c.query;
  }
}

}  // namespace
