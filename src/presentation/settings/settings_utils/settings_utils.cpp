#include "presentation/settings/settings_utils/settings_utils.h"

#include <QPointer>

#include "application/auth/auth_bloc.h"
#include "presentation/router/app_router.h"

namespace kelvu {

void SettingsUtils::endSession(AuthBloc& auth, AppRouter& router) {
  QPointer<AppRouter> target(&router);
  auth.add(auth_event::LoggedOut{EventCallback([target] {
    if (target) target->replaceAll(CashierLoginRoute());
  })});
}

}  // namespace kelvu
