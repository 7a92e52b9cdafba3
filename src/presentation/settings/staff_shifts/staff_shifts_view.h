#pragma once
// What the staff shifts section shows of a StaffShiftsWatcherBloc of its own, and the hand-over
// of a shift's staff member to the orders section. QML: import Kelvu.Orders, type
// StaffShiftsView.

#include <QAbstractItemModel>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <memory>

#include "application/staff_shifts_watcher/staff_shifts_watcher_bloc.h"
#include "core/list_model/diffing_list_model.h"
#include "presentation/widgets/pagination.h"

namespace kelvu {

class CashierLoginFormBloc;

using StaffShiftsPaginationAdapter =
    PaginationAdapter<StaffShiftsWatcherState, &StaffShiftsWatcherState::totalSessionsCount>;

// A shift's length in seconds, from its start to its end or, while it runs, to now; none
// without a start. The screens write it with Format.shortDuration.
QVariant shiftSeconds(const SessionWithOrderStatsEntity& shift, const QDateTime& now);

class StaffShiftsView : public QObject {
  Q_OBJECT
  // Roles: id, staffId, name, orderCount, sumText, start, end, active, synced, durationText.
  Q_PROPERTY(QAbstractItemModel* shifts READ shifts CONSTANT)
  Q_PROPERTY(int shiftCount READ shiftCount NOTIFY changed)
  // "failed", "loading", "noResults", "empty" or "list".
  Q_PROPERTY(QString view READ view NOTIFY changed)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
  Q_PROPERTY(QString searchQuery READ searchQuery NOTIFY changed)
  Q_PROPERTY(int totalCount READ totalCount NOTIFY changed)
  Q_PROPERTY(int currentPage READ currentPage NOTIFY changed)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
  // The staff list behind the Orders buttons: "loading", "failed" or "ready".
  Q_PROPERTY(QString staffStatus READ staffStatus NOTIFY staffChanged)

 public:
  explicit StaffShiftsView(QObject* parent = nullptr);
  ~StaffShiftsView() override;

  DiffingListModel* shifts() const { return m_shifts; }
  int shiftCount() const { return m_shifts->rowCount(); }
  QString view() const;
  QString errorMessage() const { return m_bloc->state().errorMessage; }
  QString searchQuery() const { return m_bloc->state().searchQuery; }
  PaginationData pagination() const { return StaffShiftsPaginationAdapter::from(m_bloc->state()); }
  int totalCount() const { return pagination().totalCount; }
  int currentPage() const { return pagination().currentPage; }
  bool isLoading() const { return pagination().isLoading; }
  QString staffStatus() const;
  StaffShiftsWatcherBloc* bloc() const { return m_bloc.get(); }

  Q_INVOKABLE void start();
  Q_INVOKABLE void search(const QString& query);
  Q_INVOKABLE void refresh();
  Q_INVOKABLE void goToPage(int page);
  // Hands the shift's staff member to the orders section: the one with the shift's staff id,
  // else the first whose full name, trimmed, is the shift's display name, trimmed; false
  // (nothing handed over) when neither is found.
  Q_INVOKABLE bool handOverOrdersOf(qint64 staffId, const QString& name);

 signals:
  void changed();
  void staffChanged();

 private:
  void refreshRows();

  std::shared_ptr<StaffShiftsWatcherBloc> m_bloc;
  std::shared_ptr<CashierLoginFormBloc> m_staff;
  DiffingListModel* m_shifts;
  bool m_started = false;
};

}  // namespace kelvu
