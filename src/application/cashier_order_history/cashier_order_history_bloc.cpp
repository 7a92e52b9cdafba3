/*
 * Shows one page of stored orders and keeps it current. The opening events queue a fetch, which
 * empties the list, reads the page and then starts a watch on the same page; what the watch
 * reports comes back as PageChanged events. A fetch number ties reads, watches and events
 * together, so results of an older choice are dropped. A small process-wide slot beside the class
 * hands one staff member over to this section.
 */
#include "application/cashier_order_history/cashier_order_history_bloc.h"

#include "core/error_text.h"
#include "core/logging.h"

namespace kelvu {

template class Bloc<CashierOrderHistoryEvent, CashierOrderHistoryState>;

namespace {
const QString kCashierOrderHistoryBlocSource = QStringLiteral("CashierOrderHistoryBloc");

// A static inside the function is built on first use, so it does not depend on the initialisation
// order of other files. The three functions below share it.
std::optional<StaffUser>& handOverSlot() {
  static std::optional<StaffUser> slot;
  return slot;
}
}  // namespace

void setSelectedStaffForOrders(const StaffUser& staff) { handOverSlot() = staff; }

std::optional<StaffUser> takeSelectedStaffForOrders(const std::optional<StaffUser>& signedIn) {
  // The slot is emptied before the administrator check, so a refused call uses up the hand-over
  // too. Moving alone would not do: a moved-from optional still counts as holding a value.
  auto taken = std::exchange(handOverSlot(), std::nullopt);
  if (!signedIn || !signedIn->isAdmin) return std::nullopt;
  return taken;
}

void clearSelectedStaffForOrders() { handOverSlot().reset(); }

CashierOrderHistoryBloc::CashierOrderHistoryBloc(std::shared_ptr<IOrdersLocalRepository> orders)
    : Bloc(CashierOrderHistoryState{}), m_orders(std::move(orders)) {
  on<cashier_order_history_event::Initialized>(&CashierOrderHistoryBloc::onInitialized);
  on<cashier_order_history_event::StaffSelected>(&CashierOrderHistoryBloc::onStaffSelected);
  on<cashier_order_history_event::FetchOrders>(&CashierOrderHistoryBloc::onFetchOrders);
  on<cashier_order_history_event::FetchAllOrders>(&CashierOrderHistoryBloc::onFetchAllOrders);
  on<cashier_order_history_event::PageChanged>(&CashierOrderHistoryBloc::onPageChanged);
}

// The watch is cancelled before the base class closes, so that it stops queuing events for a
// closing bloc.
void CashierOrderHistoryBloc::close() {
  m_follow.cancel();
  Bloc::close();
}

QCoro::Task<> CashierOrderHistoryBloc::onInitialized(cashier_order_history_event::Initialized e,
                                                     Emit emitter) {
  devLog(QStringLiteral("Initialized triggered, staff: ") +
             (e.staff ? QString::number(e.staff->id) : QStringLiteral("null")),
         kCashierOrderHistoryBlocSource);
  // An administrator starts with everybody's orders, and fetch clears the selection in that mode.
  // Anyone else is stored as the selection first, because fetch takes the staff id from the state.
  // Without a staff member nothing is fetched.
  if (e.staff && e.staff->isAdmin) {
    add(cashier_order_history_event::FetchAllOrders{true, 0});
    co_return;
  }
  emitter.update([&](CashierOrderHistoryState& s) { s.selectedStaff = e.staff; });
  if (e.staff) add(cashier_order_history_event::FetchOrders{true, 0});
}

QCoro::Task<> CashierOrderHistoryBloc::onStaffSelected(cashier_order_history_event::StaffSelected e,
                                                       Emit emitter) {
  emitter.update([&](CashierOrderHistoryState& s) { s.selectedStaff = e.staff; });
  add(cashier_order_history_event::FetchOrders{true, 0});
  co_return;
}

QCoro::Task<> CashierOrderHistoryBloc::onFetchOrders(cashier_order_history_event::FetchOrders e,
                                                     Emit emitter) {
  return fetch(e.page, false, std::move(emitter));
}

QCoro::Task<> CashierOrderHistoryBloc::onFetchAllOrders(
    cashier_order_history_event::FetchAllOrders e, Emit emitter) {
  return fetch(e.page, true, std::move(emitter));
}

// Serves both modes; allMode chooses the query, the watch filter and whether the selection is
// dropped. currentPage keeps its old value until the read has succeeded.
QCoro::Task<> CashierOrderHistoryBloc::fetch(int page, bool allMode, Emit emitter) {
  devLog(QStringLiteral("FetchOrders triggered, page: %1, reset: true").arg(page),
         kCashierOrderHistoryBlocSource);
  // Taken before the wait. If page 1 gets number 4 and page 2 number 5, the read of page 1 finds 4
  // against 5 on its return and ends without touching the list.
  const quint64 ticket = ++m_lastFetch;
  m_follow.cancel();
  emitter.update([&](CashierOrderHistoryState& s) {
    s.orders.clear();
    s.isLoading = false;
    s.isFailed = false;
    s.errorMessage.clear();
    s.offset = 0;
    s.hasReachedEnd = false;
    s.allOrdersLoaded = allMode;
    if (allMode) s.selectedStaff.reset();
  });
  emitter.update([](CashierOrderHistoryState& s) { s.isLoading = true; });

  // Pages count from 0: page 0 starts at order 0, page 2 at order 100.
  const int offset = page * kPageSize;
  // Read once before the wait, so the query and the later watch concern the same staff member.
  const qint64 staffId = emitter.state().selectedStaff ? emitter.state().selectedStaff->id : 0;
  auto orders = m_orders;
  // Stays empty only when the read raised; a page without orders is still a successful read.
  std::optional<OrderHistoryEntity> read;
  QString failure;
  try {
    read = allMode ? co_await orders->getAllOrders(kPageSize, offset)
                   : co_await orders->getCashierOrders(kPageSize, offset, staffId);
  } catch (...) {
    failure = errorText(std::current_exception());
  }
  // A newer page choice or mode owns the list now; this read would put a stale page there.
  if (emitter.isDone() || ticket != m_lastFetch) co_return;

  if (!read) {
    devLogError(QStringLiteral("Error fetching orders: ") + failure,
                kCashierOrderHistoryBlocSource);
    emitter.update([&](CashierOrderHistoryState& s) {
      s.isLoading = false;
      s.isFailed = true;
      s.errorMessage = failure;
    });
    co_return;
  }
  devLog(QStringLiteral("Fetched %1 orders, total count: %2")
             .arg(read->orders.size())
             .arg(read->count),
         kCashierOrderHistoryBlocSource);
  // offset now holds the end of this page. With 120 orders, page 1 ends at 100 and more follow,
  // while page 2 ends at 150 and is the last. With exactly 100, page 1 is already the last.
  emitter.update([&](CashierOrderHistoryState& s) {
    s.currentPage = page;
    s.totalOrdersCount = int(read->count);
    s.isLoading = false;
    s.orders = read->orders;
    s.offset = offset + kPageSize;
    s.hasReachedEnd = offset + kPageSize >= read->count;
  });
  // Started only after the read was accepted, with the same size, offset and staff filter. The
  // callbacks just queue events carrying the ticket, so the state changes in onPageChanged, where
  // outdated tickets are dropped.
  m_follow = orders->watchOrderHistory(
      kPageSize, offset, allMode ? std::nullopt : std::optional<qint64>(staffId), this,
      [this, ticket](const OrderHistoryEntity& now) {
        add(cashier_order_history_event::PageChanged{ticket, now, {}});
      },
      [this, ticket](const LocalFailureException& e) {
        add(cashier_order_history_event::PageChanged{ticket, std::nullopt, e.message()});
      });
}

QCoro::Task<> CashierOrderHistoryBloc::onPageChanged(cashier_order_history_event::PageChanged e,
                                                     Emit emitter) {
  // A newer page choice or mode owns the list now.
  if (e.fetch != m_lastFetch || emitter.state().isLoading) co_return;
  if (!e.page) {
    devLogError(QStringLiteral("Error fetching orders: ") + e.failure,
                kCashierOrderHistoryBlocSource);
    // The orders already shown stay on screen beside the error, unlike a failed fetch, which
    // emptied the list before reading.
    emitter.update([&](CashierOrderHistoryState& s) {
      s.isFailed = true;
      s.errorMessage = e.failure;
    });
    co_return;
  }
  emitter.update([&](CashierOrderHistoryState& s) {
    s.isFailed = false;
    s.errorMessage.clear();
    s.totalOrdersCount = int(e.page->count);
    s.orders = e.page->orders;
    // s.offset is already the end of the page, so no page size is added: on page 1 it is 100, and
    // a count growing from 100 to 101 turns the flag off.
    s.hasReachedEnd = s.offset >= e.page->count;
  });
}

}  // namespace kelvu

#include "moc_cashier_order_history_bloc.cpp"
