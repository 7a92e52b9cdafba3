#pragma once
// What the receipt screens read of the signed-in terminal: its id and its organisation row.

#include <QObject>
#include <optional>
#include <type_traits>

#include "application/terminal_watcher/terminal_watcher_bloc.h"
#include "infrastructure/datasources/tables/tables.h"

namespace kelvu {

namespace detail {
// The watcher's state may hold the whole organisation row, or only its id and name.
template <typename O>
LOrganization asOrganizationRow(const O& organization) {
  if constexpr (std::is_same_v<O, LOrganization>) {
    return organization;
  } else {
    LOrganization row;
    row.id = organization.id;
    row.name = organization.name;
    return row;
  }
}
}  // namespace detail

inline std::optional<LOrganization> organizationOf(const TerminalWatcherState& state) {
  if (!state.organization) return std::nullopt;
  return detail::asOrganizationRow(*state.organization);
}

inline std::optional<qint64> terminalIdOf(const TerminalWatcherState& state) {
  if (!state.terminal) return std::nullopt;
  return qint64(state.terminal->id);
}

// The watcher as QML hands it over (app.terminalWatcherBloc), or null.
inline TerminalWatcherBloc* terminalWatcherOf(QObject* object) {
  return dynamic_cast<TerminalWatcherBloc*>(object);
}

}  // namespace kelvu
