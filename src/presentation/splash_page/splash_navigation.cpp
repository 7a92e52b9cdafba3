/*
 * Turns the authentication state into the first route and opens it. The choice is a function of
 * the state alone; the second function adds the effects on lock and router.
 */
#include "presentation/splash_page/splash_navigation.h"

#include "application/local_auth/local_auth_bloc.h"
#include "presentation/router/app_router.h"

namespace kelvu {

std::optional<PageRouteInfo> routeForStartUp(const AuthState& state) {
  return std::visit(
      [](const auto& s) -> std::optional<PageRouteInfo> {
        using T = std::decay_t<decltype(s)>;
        // The branches compare exact types at compile time, so a state type not named here falls
        // through to no route.
        if constexpr (std::is_same_v<T, AuthenticatedState>)
          return TerminalRoute();
        else if constexpr (std::is_same_v<T, CashierNotSelectedState>)
          return CashierLoginRoute();
        else if constexpr (std::is_same_v<T, CashierPasscodeNotSavedState>)
          return SyncSuccessRoute();
        else if constexpr (std::is_same_v<T, UnauthenticatedState>)
          return LoginFormRoute();
        else if constexpr (std::is_same_v<T, MigrationRequiredState>)
          return SyncDataRoute(s.tokens, s.organization, s.terminal, s.organizations, s.terminals,
                               true);
        else
          return std::nullopt;
      },
      state);
}

bool followStartUpDecision(const AuthState& state, LocalAuthBloc& lock, AppRouter& router) {
  const auto route = routeForStartUp(state);
  // Leaves before any effect: while there is no route, the lock stays untouched too.
  if (!route) return false;
  // Of the states with a route, only this one sends the unlock event, and it does so before the
  // router changes the screen.
  if (std::holds_alternative<MigrationRequiredState>(state))
    lock.add(local_auth_event::AppUnlocked{});
  router.replaceAll(*route);
  return true;
}

}  // namespace kelvu
