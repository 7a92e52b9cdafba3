#pragma once
// The stored orders, fifty to a page, newest first: every staff member's for an administrator
// (optionally narrowed to one of them), or the signed-in staff member's own. Behind the orders
// section of the settings and the full-window order history.

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include "core/bloc.h"
#include "core/value_text.h"
#include "domain/orders/i_orders_local_repository.h"
#include "domain/staff/staff_records.h"

namespace kelvu {

struct CashierOrderHistoryState {
  int currentPage = 0;
  int totalOrdersCount = 0;
  bool isLoading = false;
  QList<Order> orders;
  bool isFailed = false;
  QString errorMessage;
  int offset = 0;
  bool hasReachedEnd = false;
  bool allOrdersLoaded = false;
  std::optional<StaffUser> selectedStaff;

  bool operator==(const CashierOrderHistoryState&) const = default;
  KELVU_VALUE_TEXT("CashierOrderHistoryState", currentPage, totalOrdersCount, isLoading, orders,
                   isFailed, errorMessage, offset, hasReachedEnd, allOrdersLoaded, selectedStaff)
};

namespace cashier_order_history_event {
struct Initialized {
  std::optional<StaffUser> staff;
  bool operator==(const Initialized&) const = default;
  KELVU_VALUE_TEXT("CashierOrderHistoryEvent.initialized", staff)
};
// `reset` takes no part in equality: every fetch replaces the page.
struct FetchOrders {
  bool reset = true;
  int page = 0;
  bool operator==(const FetchOrders& o) const { return page == o.page; }
  KELVU_VALUE_TEXT("CashierOrderHistoryEvent.fetchOrders", reset, page)
};
struct FetchAllOrders {
  bool reset = true;
  int page = 0;
  bool operator==(const FetchAllOrders& o) const { return page == o.page; }
  KELVU_VALUE_TEXT("CashierOrderHistoryEvent.fetchAllOrders", reset, page)
};
struct StaffSelected {
  StaffUser staff;
  bool operator==(const StaffSelected&) const = default;
  KELVU_VALUE_TEXT("CashierOrderHistoryEvent.staffSelected", staff)
};
// The page on screen as it is stored now, after a change of the orders (none, with the
// failure's text, when it could not be read again). `fetch` numbers the read it follows.
struct PageChanged {
  quint64 fetch = 0;
  std::optional<OrderHistoryEntity> page;
  QString failure;
  bool operator==(const PageChanged&) const = default;
  KELVU_VALUE_TEXT("CashierOrderHistoryEvent.pageChanged", fetch, page, failure)
};
}  // namespace cashier_order_history_event

using CashierOrderHistoryEvent =
    std::variant<cashier_order_history_event::Initialized, cashier_order_history_event::FetchOrders,
                 cashier_order_history_event::FetchAllOrders,
                 cashier_order_history_event::StaffSelected,
                 cashier_order_history_event::PageChanged>;

extern template class Bloc<CashierOrderHistoryEvent, CashierOrderHistoryState>;
class CashierOrderHistoryBloc : public Bloc<CashierOrderHistoryEvent, CashierOrderHistoryState> {
  Q_OBJECT
 public:
  static constexpr int kPageSize = 50;

  explicit CashierOrderHistoryBloc(std::shared_ptr<IOrdersLocalRepository> orders);
  void close() override;

 private:
  QCoro::Task<> onInitialized(cashier_order_history_event::Initialized e, Emit emitter);
  QCoro::Task<> onStaffSelected(cashier_order_history_event::StaffSelected e, Emit emitter);
  QCoro::Task<> onFetchOrders(cashier_order_history_event::FetchOrders e, Emit emitter);
  QCoro::Task<> onFetchAllOrders(cashier_order_history_event::FetchAllOrders e, Emit emitter);
  QCoro::Task<> onPageChanged(cashier_order_history_event::PageChanged e, Emit emitter);
  QCoro::Task<> fetch(int page, bool allMode, Emit emitter);

  std::shared_ptr<IOrdersLocalRepository> m_orders;
  // Numbers the reads; only the newest may show its page, so overlapping page choices and
  // mode changes end on the one asked for last.
  quint64 m_lastFetch = 0;
  // The page on screen, read again whenever the orders change: a refund, an upload or a resend
  // shows in the open list without choosing it again.
  db::Subscription m_follow;
};

// The one staff member a shift hands to the orders section. Process-wide, holds at most one.
void setSelectedStaffForOrders(const StaffUser& staff);
// Empties the slot and gives what it held, but only to an administrator: a cashier who
// opens the section afterwards sees their own orders.
std::optional<StaffUser> takeSelectedStaffForOrders(const std::optional<StaffUser>& signedIn);
// The session has ended: a hand-over left behind is void.
void clearSelectedStaffForOrders();

}  // namespace kelvu
