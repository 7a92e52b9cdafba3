#pragma once
// The Retry of the no-connection cover: synchronise the current terminal at once.

#include "application/sync/sync_bloc.h"
#include "application/terminal_watcher/terminal_watcher_bloc.h"

namespace kelvu {

// Does nothing while no terminal is known.
inline void retrySynchronisation(const TerminalWatcherBloc& terminal, SyncBloc& sync) {
  const auto& s = terminal.state();
  if (!s.terminal) return;
  sync.add(sync_event::TimerStarted{s.terminal->id, true, s.organization});
}

}  // namespace kelvu
