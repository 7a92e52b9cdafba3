#pragma once
// What the order history screens show of a CashierOrderHistoryBloc of their own: the page of
// orders narrowed by the screen's search, the staff members to choose from, what the list area
// shows and the page bar's figures. QML: import Kelvu.Orders, type OrdersHistoryView.

#include <QAbstractItemModel>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <memory>

#include "application/cashier_order_history/cashier_order_history_bloc.h"
#include "core/list_model/diffing_list_model.h"
#include "presentation/widgets/pagination.h"

namespace kelvu {

class CashierLoginFormBloc;
class TerminalWatcherBloc;

using OrdersPaginationAdapter =
    PaginationAdapter<CashierOrderHistoryState, &CashierOrderHistoryState::totalOrdersCount>;

// The lower-cased text a search is matched against: what an order's row shows (its id, number,
// server number, date and total) and its cashier's name, never the field names of its text form.
QString orderSearchText(const Order& order, const QString& cashierName);
// Whether the order passes the query (empty passes everything).
bool orderMatches(const Order& order, const QString& cashierName, const QString& query);

class OrdersHistoryView : public QObject {
  Q_OBJECT
  // The signed-in staff member is read from it once, by start().
  Q_PROPERTY(kelvu::TerminalWatcherBloc* terminal MEMBER m_terminal)
  // Whether a staff member handed over by a shift is taken (the settings' orders section).
  Q_PROPERTY(bool takesHandOver MEMBER m_takesHandOver)
  Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
  // Roles: id, number, date, totalPrice, isRefunded, invalidated, externalId, cashierName.
  Q_PROPERTY(QAbstractItemModel* orders READ orders CONSTANT)
  Q_PROPERTY(int shownCount READ shownCount NOTIFY changed)
  // "empty", "failed", "loading", "noResults" or "list".
  Q_PROPERTY(QString view READ view NOTIFY changed)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
  // The page bar's source.
  Q_PROPERTY(int totalCount READ totalCount NOTIFY changed)
  Q_PROPERTY(int currentPage READ currentPage NOTIFY changed)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
  Q_PROPERTY(bool allOrdersLoaded READ allOrdersLoaded NOTIFY changed)
  // -1 while no staff member is selected.
  Q_PROPERTY(qint64 selectedStaffId READ selectedStaffId NOTIFY changed)
  Q_PROPERTY(QString selectedStaffName READ selectedStaffName NOTIFY changed)
  // The staff list, one map each: id and fullName (first then last name, as every screen and
  // the receipt write a person).
  Q_PROPERTY(QVariantList staffMembers READ staffMembers NOTIFY staffChanged)
  // The cashier filter's value: "all", a staff member's id as text, or "" for nothing.
  Q_PROPERTY(QString filterValue READ filterValue NOTIFY changed)

 public:
  explicit OrdersHistoryView(QObject* parent = nullptr);
  ~OrdersHistoryView() override;

  QString query() const { return m_query; }
  void setQuery(const QString& query);
  DiffingListModel* orders() const { return m_orders; }
  int shownCount() const { return m_orders->rowCount(); }
  QString view() const { return m_view; }
  QString errorMessage() const { return m_bloc->state().errorMessage; }
  PaginationData pagination() const { return OrdersPaginationAdapter::from(m_bloc->state()); }
  int totalCount() const { return pagination().totalCount; }
  int currentPage() const { return pagination().currentPage; }
  bool isLoading() const { return pagination().isLoading; }
  bool allOrdersLoaded() const { return m_bloc->state().allOrdersLoaded; }
  qint64 selectedStaffId() const;
  QString selectedStaffName() const;
  QVariantList staffMembers() const;
  QString filterValue() const;
  CashierOrderHistoryBloc* bloc() const { return m_bloc.get(); }

  // Loads the staff list and the first page: of the handed-over staff member when there is one
  // for this screen, else in the signed-in staff member's usual mode.
  Q_INVOKABLE void start();
  Q_INVOKABLE void showAllOrders();
  Q_INVOKABLE void showStaff(qint64 staffId);
  // "all" or a staff member's id as text.
  Q_INVOKABLE void chooseFilter(const QString& value);
  Q_INVOKABLE void goToPage(int page);

 signals:
  void queryChanged();
  void changed();
  void staffChanged();

 private:
  void refresh();
  QString cashierName(std::optional<qint64> staffId) const;

  TerminalWatcherBloc* m_terminal = nullptr;
  bool m_takesHandOver = false;
  bool m_started = false;
  QMetaObject::Connection m_waitingForTerminal;
  QString m_query;
  QString m_view = QStringLiteral("empty");
  std::shared_ptr<CashierOrderHistoryBloc> m_bloc;
  std::shared_ptr<CashierLoginFormBloc> m_staff;
  DiffingListModel* m_orders;
};

}  // namespace kelvu
