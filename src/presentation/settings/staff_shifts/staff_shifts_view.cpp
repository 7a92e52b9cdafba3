/*
 * Shows QML the shifts of one bloc and the loading status of a second bloc's staff list. Calls
 * from QML become events to the shift bloc; its answers return through stateChanged, which
 * rebuilds the rows and then emits changed. The staff list is read only to find the member whose
 * orders are to be shown. start() must be called once to send the first events, as the constructor
 * only connects.
 */
#include "presentation/settings/staff_shifts/staff_shifts_view.h"

#include <QCoreApplication>
#include <QQmlEngine>

#include "application/cashier_login_form/cashier_login_form_bloc.h"
#include "application/cashier_order_history/cashier_order_history_bloc.h"
#include "core/injector.h"
#include "core/logging.h"

namespace kelvu {

namespace ev = staff_shifts_watcher_event;

// A shift from 09:00 to 17:30 gives 30600; without an end, `now` takes the end's place. Without a
// start the result is an invalid QVariant, not 0.
QVariant shiftSeconds(const SessionWithOrderStatsEntity& shift, const QDateTime& now) {
  const auto& s = shift.session;
  if (!s.startSessionTime) return {};
  return static_cast<double>(s.startSessionTime->secsTo(s.endSessionTime.value_or(now)));
}

StaffShiftsView::StaffShiftsView(QObject* parent)
    : QObject(parent),
      m_bloc(appInjector().get<StaffShiftsWatcherBloc>()),
      m_staff(appInjector().get<CashierLoginFormBloc>()),
      m_shifts(new DiffingListModel({"id", "staffId", "name", "orderCount", "total", "start",
                                     "end", "active", "synced", "durationSeconds", "unknownCashier"},
                                    this)) {
  connect(m_bloc.get(), &BlocBase::stateChanged, this, &StaffShiftsView::refreshRows);
  connect(m_staff.get(), &BlocBase::stateChanged, this, &StaffShiftsView::staffChanged);
}

StaffShiftsView::~StaffShiftsView() {
  m_bloc->close();
  m_staff->close();
}

void StaffShiftsView::start() {
  // The flag is never cleared, so a repeated start does not fetch again or go back to the first
  // page.
  if (m_started) return;
  m_started = true;
  m_staff->add(cashier_login_form_event::FetchedAllStaffMembersList{});
  m_bloc->add(ev::FetchSessions{0, true});
}

void StaffShiftsView::search(const QString& query) { m_bloc->add(ev::SearchSessions{query}); }
void StaffShiftsView::refresh() { m_bloc->add(ev::RefreshSessions{}); }
// The number is passed on unchanged and counts from 0, as in start().
void StaffShiftsView::goToPage(int page) { m_bloc->add(ev::FetchSessions{page, true}); }

// Failure hides rows already held, but loading does not: while sessions are held, a reload keeps
// the list up. "loading" therefore shows only when there are no rows.
QString StaffShiftsView::view() const {
  const auto& s = m_bloc->state();
  if (s.isFailed) return QStringLiteral("failed");
  if (!s.sessions.isEmpty()) return QStringLiteral("list");
  if (s.isLoading) return QStringLiteral("loading");
  return s.searchQuery.isEmpty() ? QStringLiteral("empty") : QStringLiteral("noResults");
}

QString StaffShiftsView::staffStatus() const {
  const auto& s = m_staff->state();
  // Loading is tested before failure here, the other way round from view().
  if (s.isLoading) return QStringLiteral("loading");
  if (s.isFailed) return QStringLiteral("failed");
  return QStringLiteral("ready");
}

bool StaffShiftsView::handOverOrdersOf(qint64 staffId, const QString& name) {
  const auto& staff = m_staff->state();
  const auto& members = staff.staffMembers;
  devLog(QStringLiteral("Orders button pressed for session: %1, staff: %2, loading: %3, "
                        "failed: %4")
             .arg(staffId)
             .arg(members.size())
             .arg(staff.isLoading)
             .arg(staff.isFailed),
         QStringLiteral("StaffShifts"));
  if (members.isEmpty()) {
    devLog(QStringLiteral("No staff found in database, proceeding without staff filter"),
           QStringLiteral("StaffShifts"));
    return false;
  }
  // The whole list is searched by id before any name is compared, so a namesake earlier in the
  // list cannot win over the right id. The pointer refers into the bloc's state and is used only
  // within this call.
  const StaffUser* found = nullptr;
  for (const auto& m : members)
    if (m.id == staffId) {
      found = &m;
      break;
    }
  // The list read when the section opened may predate the shift's staff row.
  if (!found)
    for (const auto& m : members)
      if (m.fullName().trimmed() == name.trimmed()) {
        // Of two members with the same name, the first in the list is taken.
        found = &m;
        break;
      }
  if (!found) {
    devLog(QStringLiteral("No matching staff found for id: %1, name: %2").arg(staffId).arg(name),
           QStringLiteral("StaffShifts"));
    return false;
  }
  devLog(QStringLiteral("Orders handed over for staff: %1").arg(found->id),
         QStringLiteral("StaffShifts"));
  setSelectedStaffForOrders(*found);
  return true;
}

void StaffShiftsView::refreshRows() {
  // Taken once, so all running shifts are measured to the same moment. Their durations move on
  // only when the bloc's next state brings a rebuild.
  const QDateTime now = QDateTime::currentDateTime();
  m_shifts->setItems(m_bloc->state().sessions, [&](const SessionWithOrderStatsEntity& e) {
    const auto& s = e.session;
    const bool active = !s.endSessionTime.has_value();
    // The values must stay in the order of the role names given to the model in the constructor:
    // the tenth value is durationSeconds, the eleventh unknownCashier. A role added there needs
    // its value at the same place here.
    return DiffingListModel::Row{
        s.id,
        {s.id, s.staffId, e.cashierName, e.orderCount, e.totalAmount,
         s.startSessionTime ? QVariant(*s.startSessionTime) : QVariant(),
         s.endSessionTime ? QVariant(*s.endSessionTime) : QVariant(), active, s.synced, shiftSeconds(e, now),
         e.cashierUnknown()}};
  });
  // Sent after the rows are set, since shiftCount reads the model's row count.
  emit changed();
}

}  // namespace kelvu

namespace {
void registerStaffShiftsTypes() {
  qmlRegisterType<kelvu::StaffShiftsView>("Kelvu.Orders", 1, 0, "StaffShiftsView");
}
}  // namespace
// Runs while the application object is constructed, so the type is known before any QML is loaded.
Q_COREAPP_STARTUP_FUNCTION(registerStaffShiftsTypes)

#include "moc_staff_shifts_view.cpp"
