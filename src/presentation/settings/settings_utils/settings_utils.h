#pragma once
// What the passcode lock and the settings screens share: ending the current cashier's session.

namespace kelvu {

class AppRouter;
class AuthBloc;

class SettingsUtils {
 public:
  // Ends the session cashier's shift and forgets the cashier; then the cashier login alone
  // takes the screen. Returns at once.
  static void endSession(AuthBloc& auth, AppRouter& router);
};

}  // namespace kelvu
