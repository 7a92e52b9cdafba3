/*
 * Declares the events, the state and the holder that pages through the shifts. FetchSessions is
 * the event that leads to a read; SearchSessions and RefreshSessions change the state and then
 * queue one. The state carries the filter along with the rows, so a later page is read with the
 * same search text as the first.
 */
#pragma once
// The shifts recorded on this terminal, twenty to a page, newest first, optionally filtered by
// the cashier's name: the state behind the settings' staff shifts section.

#include <QList>
#include <QString>
#include <memory>
#include <variant>

#include "core/bloc.h"
#include "core/value_text.h"
#include "domain/sessions/i_sessions_repository.h"

namespace kelvu {

namespace staff_shifts_watcher_event {
struct FetchSessions {
  // Counted from 0; page 2 starts after the first 40 shifts.
  int page = 0;
  // Empties the list first and gets past the loading and end checks, which otherwise drop the
  // fetch.
  bool reset = false;
  bool operator==(const FetchSessions&) const = default;
  KELVU_VALUE_TEXT("StaffShiftsWatcherEvent.fetchSessions", page, reset)
};
struct SearchSessions {
  QString query;
  bool operator==(const SearchSessions&) const = default;
  KELVU_VALUE_TEXT("StaffShiftsWatcherEvent.searchSessions", query)
};
struct RefreshSessions {
  bool operator==(const RefreshSessions&) const = default;
  KELVU_VALUE_TEXT("StaffShiftsWatcherEvent.refreshSessions")
};
}  // namespace staff_shifts_watcher_event
using StaffShiftsWatcherEvent = std::variant<staff_shifts_watcher_event::FetchSessions,
                                             staff_shifts_watcher_event::SearchSessions,
                                             staff_shifts_watcher_event::RefreshSessions>;

struct StaffShiftsWatcherState {
  int currentPage = 0;
  // The count the last successful fetch reported; a reset leaves it as it is.
  int totalSessionsCount = 0;
  bool isLoading = false;
  QList<SessionWithOrderStatsEntity> sessions;
  bool isFailed = false;
  QString errorMessage;
  // True once the page shown reaches the total; a fetch without reset then does nothing.
  bool hasReachedEnd = false;
  QString searchQuery;

  bool operator==(const StaffShiftsWatcherState&) const = default;
  KELVU_VALUE_TEXT("StaffShiftsWatcherState", currentPage, totalSessionsCount, isLoading, sessions,
                   isFailed, errorMessage, hasReachedEnd, searchQuery)
};

extern template class Bloc<StaffShiftsWatcherEvent, StaffShiftsWatcherState>;
class StaffShiftsWatcherBloc : public Bloc<StaffShiftsWatcherEvent, StaffShiftsWatcherState> {
  Q_OBJECT
 public:
  static constexpr int kPageSize = 20;

  explicit StaffShiftsWatcherBloc(std::shared_ptr<ISessionsRepository> sessions);

 private:
  QCoro::Task<> onFetch(staff_shifts_watcher_event::FetchSessions e, Emit emitter);
  QCoro::Task<> onSearch(staff_shifts_watcher_event::SearchSessions e, Emit emitter);
  QCoro::Task<> onRefresh(staff_shifts_watcher_event::RefreshSessions e, Emit emitter);

  std::shared_ptr<ISessionsRepository> m_sessions;
  // Numbers the fetches; only the newest one may show its page.
  quint64 m_lastFetch = 0;
};

}  // namespace kelvu
