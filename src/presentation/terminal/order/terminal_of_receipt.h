#pragma once
// The organisation a receipt names: that of the signed-in terminal.

#include <QObject>
#include <optional>

#include "application/terminal_watcher/terminal_watcher_bloc.h"

namespace kelvu {

// `watcher` is the terminal watcher as QML hands it over (app.terminalWatcherBloc), or null.
inline std::optional<LOrganization> organizationOf(QObject* watcher) {
  auto* bloc = qobject_cast<TerminalWatcherBloc*>(watcher);
  return bloc ? bloc->state().organization : std::nullopt;
}

}  // namespace kelvu
