#include "presentation/settings/staff_shifts/staff_shifts_view.h"

#include <QCoreApplication>
#include <QQmlEngine>

#include "application/cashier_login_form/cashier_login_form_bloc.h"
#include "application/cashier_order_history/cashier_order_history_bloc.h"
#include "core/injector.h"
#include "core/logging.h"

namespace kelvu {

namespace ev = staff_shifts_watcher_event;

QString shiftDurationText(qint64 seconds) {
  const bool negative = seconds < 0;
  quint64 left = negative ? quint64(-(seconds + 1)) + 1 : quint64(seconds);
  struct Unit {
    quint64 size;
    const char* suffix;
  };
  static constexpr Unit units[] = {
      {7 * 24 * 3600, "w"}, {24 * 3600, "d"}, {3600, "h"}, {60, "min"}, {1, "s"}};
  QStringList parts;
  for (const auto& u : units) {
    const quint64 n = left / u.size;
    left %= u.size;
    if (n) parts << QString::number(n) + QLatin1String(u.suffix);
  }
  const QString text = parts.isEmpty() ? QStringLiteral("0s") : parts.join(QStringLiteral(", "));
  return negative && !parts.isEmpty() ? QLatin1Char('-') + text : text;
}

QString shiftSumText(double sum) {
  QString text = QString::number(sum, 'f', 6);
  while (text.endsWith(QLatin1Char('0'))) text.chop(1);
  if (text.endsWith(QLatin1Char('.'))) text += QLatin1Char('0');
  return text;
}

StaffShiftsView::StaffShiftsView(QObject* parent)
    : QObject(parent),
      m_bloc(appInjector().get<StaffShiftsWatcherBloc>()),
      m_staff(appInjector().get<CashierLoginFormBloc>()),
      m_shifts(new DiffingListModel({"id", "staffId", "name", "orderCount", "sumText", "start",
                                     "end", "active", "synced", "durationText"},
                                    this)) {
  connect(m_bloc.get(), &BlocBase::stateChanged, this, &StaffShiftsView::refreshRows);
  connect(m_staff.get(), &BlocBase::stateChanged, this, &StaffShiftsView::staffChanged);
}

StaffShiftsView::~StaffShiftsView() {
  m_bloc->close();
  m_staff->close();
}

void StaffShiftsView::start() {
  if (m_started) return;
  m_started = true;
  m_staff->add(cashier_login_form_event::FetchedAllStaffMembersList{});
  m_bloc->add(ev::FetchSessions{0, true});
}

void StaffShiftsView::search(const QString& query) { m_bloc->add(ev::SearchSessions{query}); }
void StaffShiftsView::refresh() { m_bloc->add(ev::RefreshSessions{}); }
void StaffShiftsView::goToPage(int page) { m_bloc->add(ev::FetchSessions{page, true}); }

QString StaffShiftsView::view() const {
  const auto& s = m_bloc->state();
  if (s.isFailed) return QStringLiteral("failed");
  if (!s.sessions.isEmpty()) return QStringLiteral("list");
  if (s.isLoading) return QStringLiteral("loading");
  return s.searchQuery.isEmpty() ? QStringLiteral("empty") : QStringLiteral("noResults");
}

QString StaffShiftsView::staffStatus() const {
  const auto& s = m_staff->state();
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
  const QDateTime now = QDateTime::currentDateTime();
  m_shifts->setItems(m_bloc->state().sessions, [&](const SessionWithOrderStatsEntity& e) {
    const auto& s = e.session;
    const bool active = !s.endSessionTime.has_value();
    QString duration;
    if (s.startSessionTime)
      duration = shiftDurationText(s.startSessionTime->secsTo(s.endSessionTime.value_or(now)));
    return DiffingListModel::Row{
        s.id,
        {s.id, s.staffId, e.cashierName, e.orderCount, shiftSumText(e.totalAmount),
         s.startSessionTime ? QVariant(*s.startSessionTime) : QVariant(),
         s.endSessionTime ? QVariant(*s.endSessionTime) : QVariant(), active, s.synced, duration}};
  });
  emit changed();
}

}  // namespace kelvu

namespace {
void registerStaffShiftsTypes() {
  qmlRegisterType<kelvu::StaffShiftsView>("Kelvu.Orders", 1, 0, "StaffShiftsView");
}
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(registerStaffShiftsTypes)
