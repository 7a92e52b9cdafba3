/*
 * Turns the states of two blocs, one for a page of orders and one for the staff list, into what a
 * QML screen binds to. User choices go out as events to the orders bloc, and each state that comes
 * back runs refresh(), which rebuilds the rows and picks the view name. The search is local: it
 * narrows the loaded page and asks the bloc for nothing. The terminal and hand-over properties
 * must be set before start(), which reads them once.
 */
#include "presentation/orders_list/orders_history_view.h"

#include <QCoreApplication>
#include <QQmlEngine>

#include "application/cashier_login_form/cashier_login_form_bloc.h"
#include "application/terminal_watcher/terminal_watcher_bloc.h"
#include "core/injector.h"
#include "core/l10n/formatting.h"
#include "infrastructure/orders/order_ledger.h"

namespace kelvu {

namespace ev = cashier_order_history_event;

QString orderSearchText(const Order& order, const QString& cashierName) {
  // The total goes in twice, so a sum of 12.5 is found by its formatted text and also as "12.50".
  QStringList parts{order.id,
                    orders::orderIdLastGroup(order.id),
                    cashierName,
                    formatNumber(order.totalPrice),
                    QString::number(order.totalPrice, 'f', 2),
                    formatNumericDateTime(order.date, QStringLiteral("yyyy-MM-dd"))};
  if (order.externalId) parts << QString::number(*order.externalId);
  // The line break between parts keeps a one-line query from matching across the end of one field
  // and the start of the next.
  return parts.join(QLatin1Char('\n')).toLower();
}

bool orderMatches(const Order& order, const QString& cashierName, const QString& query) {
  // A query of blanks alone trims to nothing and so passes every order.
  const QString q = query.trimmed().toLower();
  return q.isEmpty() || orderSearchText(order, cashierName).contains(q);
}

OrdersHistoryView::OrdersHistoryView(QObject* parent)
    : QObject(parent),
      m_bloc(appInjector().get<CashierOrderHistoryBloc>()),
      m_staff(appInjector().get<CashierLoginFormBloc>()),
      m_orders(new DiffingListModel({"id", "number", "date", "totalPrice", "isRefunded",
                                     "invalidated", "externalId", "cashierName"},
                                    this)) {
  connect(m_bloc.get(), &BlocBase::stateChanged, this, &OrdersHistoryView::refresh);
  // Rows carry cashier names and filterValue() looks into the staff list, so a new list needs a
  // refresh as well as its own signal.
  connect(m_staff.get(), &BlocBase::stateChanged, this, [this] {
    emit staffChanged();
    refresh();
  });
}

OrdersHistoryView::~OrdersHistoryView() {
  m_bloc->close();
  m_staff->close();
}

void OrdersHistoryView::start() {
  if (m_started) return;
  // The screen may open while the signed-in staff member is still being read: wait for it,
  // or an administrator would be shown nobody's orders.
  if (m_terminal && m_terminal->state().isLoading) {
    // A second start() during the wait must not connect again.
    if (!m_waitingForTerminal)
      m_waitingForTerminal = connect(m_terminal, &BlocBase::stateChanged, this, [this] {
        if (m_terminal->state().isLoading) return;
        // Dropped before start() runs, so later terminal states no longer come here.
        disconnect(m_waitingForTerminal);
        start();
      });
    return;
  }
  m_started = true;
  const std::optional<StaffUser> signedIn =
      m_terminal ? m_terminal->state().staff : std::optional<StaffUser>();
  m_staff->add(cashier_login_form_event::FetchedAllStaffMembersList{});
  // The hand-over is asked for only by a screen that takes it; other screens leave it untouched.
  const auto handedOver =
      m_takesHandOver ? takeSelectedStaffForOrders(signedIn) : std::optional<StaffUser>();
  if (handedOver)
    m_bloc->add(ev::StaffSelected{*handedOver});
  else
    m_bloc->add(ev::Initialized{signedIn});
}

void OrdersHistoryView::setQuery(const QString& query) {
  if (query == m_query) return;
  m_query = query;
  emit queryChanged();
  refresh();
}

qint64 OrdersHistoryView::selectedStaffId() const {
  const auto& staff = m_bloc->state().selectedStaff;
  return staff ? staff->id : -1;
}

QString OrdersHistoryView::selectedStaffName() const {
  const auto& staff = m_bloc->state().selectedStaff;
  return staff ? staff->fullName() : QString();
}

QVariantList OrdersHistoryView::staffMembers() const {
  QVariantList out;
  for (const auto& s : m_staff->state().staffMembers)
    out << QVariantMap{{QStringLiteral("id"), s.id}, {QStringLiteral("fullName"), s.fullName()}};
  return out;
}

QString OrdersHistoryView::filterValue() const {
  const auto& s = m_bloc->state();
  if (!s.selectedStaff) return s.allOrdersLoaded ? QStringLiteral("all") : QString();
  const auto& members = m_staff->state().staffMembers;
  // A selected member who is not in the staff list, as before that list has loaded, shows as
  // "all", since the filter has no entry for them.
  const bool listed = std::any_of(members.cbegin(), members.cend(),
                                  [&](const StaffUser& m) { return m.id == s.selectedStaff->id; });
  return listed ? QString::number(s.selectedStaff->id) : QStringLiteral("all");
}

void OrdersHistoryView::showAllOrders() { m_bloc->add(ev::FetchAllOrders{true, 0}); }

// An id that is not in the loaded staff list changes nothing.
void OrdersHistoryView::showStaff(qint64 staffId) {
  for (const auto& s : m_staff->state().staffMembers)
    if (s.id == staffId) {
      m_bloc->add(ev::StaffSelected{s});
      return;
    }
}

void OrdersHistoryView::chooseFilter(const QString& value) {
  if (value == QStringLiteral("all"))
    showAllOrders();
  else
    showStaff(value.toLongLong());
}

void OrdersHistoryView::goToPage(int page) {
  // Paging keeps to the current mode: the selected member's orders, or everybody's when no one is
  // selected.
  if (m_bloc->state().selectedStaff)
    m_bloc->add(ev::FetchOrders{true, page});
  else
    m_bloc->add(ev::FetchAllOrders{true, page});
}

// Empty for an order without a staff id and for an id not in the list; the order still gets its
// row.
QString OrdersHistoryView::cashierName(std::optional<qint64> staffId) const {
  if (!staffId) return {};
  for (const auto& s : m_staff->state().staffMembers)
    if (s.id == *staffId) return s.fullName();
  return {};
}

void OrdersHistoryView::refresh() {
  const auto& s = m_bloc->state();
  QList<DiffingListModel::Row> rows;
  for (const auto& o : s.orders) {
    const QString cashier = cashierName(o.staffId);
    if (!orderMatches(o, cashier, m_query)) continue;
    rows.append({o.id,
                 {o.id, orders::orderIdLastGroup(o.id), o.date, o.totalPrice, o.isRefunded,
                  o.invalidated, o.externalId ? QVariant(*o.externalId) : QVariant(), cashier}});
  }
  // The rows must be set before the view name is chosen, because rowCount() below counts what
  // passed the search.
  m_orders->setRows(std::move(rows));
  // Failure wins over everything else. "empty" and "loading" look at the unfiltered page, so
  // "noResults" means that orders were loaded but the search hid them all. Reloading over a page
  // that still has orders keeps the list up.
  if (s.isFailed)
    m_view = QStringLiteral("failed");
  else if (s.orders.isEmpty())
    m_view = s.isLoading ? QStringLiteral("loading") : QStringLiteral("empty");
  else
    m_view = m_orders->rowCount() == 0 ? QStringLiteral("noResults") : QStringLiteral("list");
  emit changed();
}

}  // namespace kelvu

namespace {
void registerOrdersTypes() {
  qmlRegisterType<kelvu::OrdersHistoryView>("Kelvu.Orders", 1, 0, "OrdersHistoryView");
}
}  // namespace
// Runs while the QCoreApplication is being constructed, so the type is known before QML is loaded.
Q_COREAPP_STARTUP_FUNCTION(registerOrdersTypes)

#include "moc_orders_history_view.cpp"
