#pragma once
// After a correct PIN: the lock comes off, the terminal reads its cashier again and the terminal
// alone takes the screen.

namespace kelvu {

class AppRouter;
class LocalAuthBloc;
class TerminalWatcherBloc;

void enterTerminal(LocalAuthBloc& lock, TerminalWatcherBloc& terminal, AppRouter& router);

}  // namespace kelvu
