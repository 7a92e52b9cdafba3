#pragma once
// Where the splash page goes for each start-up decision.

#include <optional>

#include "application/auth/auth_bloc.h"
#include "presentation/router/route_args.h"

namespace kelvu {

class AppRouter;
class LocalAuthBloc;

// The route that takes the whole screen for a decision; none while nothing is decided or the
// decision failed.
std::optional<PageRouteInfo> routeForStartUp(const AuthState& state);

// Opens that route in place of everything shown; the re-download of a migrated database first
// takes the passcode lock off. False when there is nothing to open.
bool followStartUpDecision(const AuthState& state, LocalAuthBloc& lock, AppRouter& router);

}  // namespace kelvu
