/*
 * Sends the unlock and the fresh read before the route changes, so both events are already out
 * when the terminal replaces every page.
 */
#include "presentation/cashier_login_page/enter_terminal.h"

#include "application/local_auth/local_auth_bloc.h"
#include "application/terminal_watcher/terminal_watcher_bloc.h"
#include "presentation/router/app_router.h"

namespace kelvu {

void enterTerminal(LocalAuthBloc& lock, TerminalWatcherBloc& terminal, AppRouter& router) {
  lock.add(local_auth_event::AppUnlocked{});
  terminal.add(terminal_watcher_event::FetchedTerminalAndStaffData{});
  router.replaceAll(TerminalRoute());
}

}  // namespace kelvu
