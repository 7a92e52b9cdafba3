#pragma once
// Stand-in until the terminal data is built: holds the current terminal and organisation,
// which the no-connection cover's Retry needs. With nothing stored both are none.

#include <QString>
#include <optional>
#include <variant>

#include "core/bloc.h"
#include "core/value_text.h"

namespace kelvu {

// The fields of the terminal and organisation rows that the shell reads.
struct TerminalRef {
  int id = 0;
  bool operator==(const TerminalRef&) const = default;
  KELVU_VALUE_TEXT("Terminal", id)
};
struct OrganizationRef {
  int id = 0;
  QString name;
  bool operator==(const OrganizationRef&) const = default;
  KELVU_VALUE_TEXT("LOrganization", id, name)
};

namespace terminal_watcher_event {
struct FetchedTerminalAndStaffData {
  bool operator==(const FetchedTerminalAndStaffData&) const = default;
  KELVU_VALUE_TEXT("TerminalWatcherEvent.fetchedTerminalAndStaffData")
};
// Lets tests and the sign-in stand-in put a terminal in place.
struct TerminalSet {
  std::optional<TerminalRef> terminal;
  std::optional<OrganizationRef> organization;
  bool operator==(const TerminalSet&) const = default;
  KELVU_VALUE_TEXT("TerminalWatcherEvent.terminalSet", terminal, organization)
};
}  // namespace terminal_watcher_event
using TerminalWatcherEvent = std::variant<terminal_watcher_event::FetchedTerminalAndStaffData,
                                          terminal_watcher_event::TerminalSet>;

struct TerminalWatcherState {
  std::optional<TerminalRef> terminal;
  std::optional<OrganizationRef> organization;
  bool fetched = false;
  bool operator==(const TerminalWatcherState&) const = default;
  KELVU_VALUE_TEXT("TerminalWatcherState", terminal, organization, fetched)
};

class TerminalWatcherBloc : public Bloc<TerminalWatcherEvent, TerminalWatcherState> {
 public:
  TerminalWatcherBloc() : Bloc(TerminalWatcherState{}) {
    using namespace terminal_watcher_event;
    on<FetchedTerminalAndStaffData>(std::function<QCoro::Task<>(FetchedTerminalAndStaffData, Emit)>(
        [](FetchedTerminalAndStaffData, Emit emitter) -> QCoro::Task<> {
          auto s = emitter.state();
          s.fetched = true;
          emitter(s);
          co_return;
        }));
    on<TerminalSet>(std::function<QCoro::Task<>(TerminalSet, Emit)>(
        [](TerminalSet e, Emit emitter) -> QCoro::Task<> {
          emitter(TerminalWatcherState{e.terminal, e.organization, true});
          co_return;
        }));
  }
};

}  // namespace kelvu
