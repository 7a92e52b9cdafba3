/*
 * Reads one page of shifts from the repository and turns it into table rows. showPage() moves the
 * current page at once and starts fetch(), a coroutine nobody awaits; its ticket lets only the
 * newest read change the rows, total and loading flag. A failed read is logged and leaves the
 * former rows and total.
 */
#include "presentation/sessions/sessions_page_model.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlEngine>

#include "core/error_text.h"
#include "core/injector.h"
#include "core/logging.h"
#include "domain/sessions/i_sessions_repository.h"
#include "presentation/settings/staff_shifts/staff_shifts_view.h"

namespace kelvu {

// The role names match by position the ten values fetch() puts into each row; change both
// together.
SessionsPageModel::SessionsPageModel(QObject* parent)
    : QObject(parent),
      m_rows(new DiffingListModel(
          {"id", "name", "start", "end", "active", "synced", "durationSeconds", "orderCount", "total",
           "unknownCashier"},
          this)) {}

void SessionsPageModel::showPage(int page) {
  m_page = page;
  emit changed();
  fetch(page);
}

QCoro::Task<> SessionsPageModel::fetch(int page) {
  QPointer<SessionsPageModel> self(this);
  const quint64 ticket = ++m_lastFetch;
  m_loading = true;
  emit changed();
  std::optional<SessionListEntity> read;
  try {
    auto repository = appInjector().get<ISessionsRepository>();
    // Pages count from 0: page 2 asks for 50 shifts from offset 2 * 50 = 100.
    read = co_await repository->getSessionsWithStats(kPageSize, page * kPageSize, std::nullopt);
  } catch (...) {
    devLogError(QStringLiteral("Error fetching sessions: ") + errorText(std::current_exception()),
                QStringLiteral("SessionsPage"));
  }
  // The table shows the page marked current, not one pressed before it.
  if (!self || ticket != m_lastFetch) co_return;
  if (read) {
    m_total = read->totalCount;
    // Taken once, so all rows of a page are measured against the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    m_rows->setItems(read->sessions, [&](const SessionWithOrderStatsEntity& e) {
      const auto& s = e.session;
      return DiffingListModel::Row{
          s.id,
          {s.id, e.cashierName, s.startSessionTime ? QVariant(*s.startSessionTime) : QVariant(),
           s.endSessionTime ? QVariant(*s.endSessionTime) : QVariant(),
           !s.endSessionTime.has_value(), s.synced, shiftSeconds(e, now), e.orderCount, e.totalAmount,
           e.cashierUnknown()}};
    });
  }
  m_loading = false;
  emit changed();
}

}  // namespace kelvu

namespace {
void registerSessionsTypes() {
  qmlRegisterType<kelvu::SessionsPageModel>("Kelvu.Orders", 1, 0, "SessionsPageModel");
}
}  // namespace
// Runs when the QCoreApplication is constructed, so the type is registered before QML loaded later
// imports it.
Q_COREAPP_STARTUP_FUNCTION(registerSessionsTypes)

#include "moc_sessions_page_model.cpp"
