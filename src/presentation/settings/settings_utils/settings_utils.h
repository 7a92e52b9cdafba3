#pragma once
// What the passcode lock and the settings screens share: ending the current cashier's session,
// and the staff members' PIN list.

#include <qcoro/qcorotask.h>

#include <QString>
#include <functional>

namespace kelvu {

class AppRouter;
class AuthBloc;

class SettingsUtils {
 public:
  // Ends the session cashier's shift and forgets the cashier; then the cashier login alone
  // takes the screen. Returns at once; `onFailure` gets the reason when the session could not
  // be ended, and the screen stays.
  static void endSession(AuthBloc& auth, AppRouter& router,
                         std::function<void(QString)> onFailure);

  // Writes every stored staff member with the PIN into "cashiers_list.txt" in a folder the
  // user picks. Only for an administrator's session: anyone else gets the reason and no
  // picker. Answers the file's path; empty with nothing written when the picker was
  // cancelled. Raises with the reason when the list cannot be read or written. The list's
  // text is never logged.
  static QCoro::Task<QString> generateCashierList();
};

}  // namespace kelvu
