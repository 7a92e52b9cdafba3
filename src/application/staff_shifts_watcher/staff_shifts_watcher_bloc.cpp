/*
 * Loads one page of shifts at a time into the state, replacing the rows held rather than adding to
 * them. Searches and refreshes read nothing themselves: they empty the list and queue a
 * FetchSessions for page 0 with reset set. The search text travels through the state, not through
 * that event, so it has to be emitted before the fetch is queued. Overlapping fetches are told
 * apart by m_lastFetch, which counts up only when a read really starts.
 */
#include "application/staff_shifts_watcher/staff_shifts_watcher_bloc.h"

#include "core/error_text.h"
#include "core/logging.h"

namespace kelvu {

template class Bloc<StaffShiftsWatcherEvent, StaffShiftsWatcherState>;

namespace {
const QString kStaffShiftsWatcherBlocSource = QStringLiteral("StaffShiftsWatcherBloc");
}

StaffShiftsWatcherBloc::StaffShiftsWatcherBloc(std::shared_ptr<ISessionsRepository> sessions)
    : Bloc(StaffShiftsWatcherState{}), m_sessions(std::move(sessions)) {
  using namespace staff_shifts_watcher_event;
  on<FetchSessions>(&StaffShiftsWatcherBloc::onFetch);
  on<SearchSessions>(&StaffShiftsWatcherBloc::onSearch);
  on<RefreshSessions>(&StaffShiftsWatcherBloc::onRefresh);
}

QCoro::Task<> StaffShiftsWatcherBloc::onFetch(staff_shifts_watcher_event::FetchSessions e,
                                              Emit emitter) {
  devLog(QStringLiteral("FetchSessions triggered, page: %1, reset: %2")
             .arg(e.page)
             .arg(e.reset ? QStringLiteral("true") : QStringLiteral("false")),
         kStaffShiftsWatcherBlocSource);
  // A reset drops the loading and end marks, so the check below lets it through even while an
  // older fetch runs. The total count stays as the last answer left it until a new one arrives.
  if (e.reset) {
    auto cleared = emitter.state();
    cleared.currentPage = 0;
    cleared.sessions.clear();
    cleared.isLoading = false;
    cleared.isFailed = false;
    cleared.errorMessage.clear();
    cleared.hasReachedEnd = false;
    emitter(cleared);
  }
  auto loading = emitter.state();
  // A request dropped here has taken no ticket, so the running fetch stays the newest.
  if (loading.isLoading || loading.hasReachedEnd) co_return;
  loading.isLoading = true;
  loading.isFailed = false;
  loading.errorMessage.clear();
  emitter(loading);

  // Fetches overlap while the cashier types a search; a slower, older one must not replace the
  // page of a newer one.
  const quint64 ticket = ++m_lastFetch;
  const QString query = loading.searchQuery;
  auto sessions = m_sessions;
  std::optional<SessionListEntity> page;
  QString failure;
  try {
    page = co_await sessions->getSessionsWithStats(
        kPageSize, e.page * kPageSize,
        query.isEmpty() ? std::nullopt : std::optional<QString>(query));
  } catch (...) {
    failure = errorText(std::current_exception());
  }
  // An overtaken fetch leaves isLoading alone, since the newer one still has to clear it; its
  // error is dropped too.
  if (emitter.isDone() || ticket != m_lastFetch) co_return;

  auto done = emitter.state();
  done.isLoading = false;
  if (page) {
    devLog(QStringLiteral("Fetched %1 sessions, total count: %2")
               .arg(page->sessions.size())
               .arg(page->totalCount),
           kStaffShiftsWatcherBlocSource);
    done.currentPage = e.page;
    done.totalSessionsCount = page->totalCount;
    done.sessions = page->sessions;
    // With 45 shifts, page 1 gives 40 >= 45, false, and page 2 gives 60 >= 45, true; with none,
    // page 0 already ends the list.
    done.hasReachedEnd = qint64(e.page + 1) * kPageSize >= page->totalCount;
  } else {
    devLogError(QStringLiteral("Error fetching sessions: ") + failure,
                kStaffShiftsWatcherBlocSource);
    done.isFailed = true;
    done.errorMessage = failure;
  }
  emitter(done);
}

QCoro::Task<> StaffShiftsWatcherBloc::onSearch(staff_shifts_watcher_event::SearchSessions e,
                                               Emit emitter) {
  auto s = emitter.state();
  s.currentPage = 0;
  s.sessions.clear();
  s.hasReachedEnd = false;
  s.searchQuery = e.query;
  emitter(s);
  add(staff_shifts_watcher_event::FetchSessions{0, true});
  co_return;
}

QCoro::Task<> StaffShiftsWatcherBloc::onRefresh(staff_shifts_watcher_event::RefreshSessions,
                                                Emit emitter) {
  // searchQuery is kept, so the refresh repeats the current filter.
  auto s = emitter.state();
  s.currentPage = 0;
  s.sessions.clear();
  s.hasReachedEnd = false;
  emitter(s);
  add(staff_shifts_watcher_event::FetchSessions{0, true});
  co_return;
}

}  // namespace kelvu

#include "moc_staff_shifts_watcher_bloc.cpp"
