/*
 * Ends a cashier's session and exports the staff PIN list. Ending hands the auth bloc one event
 * with two callbacks, so the route changes only once the bloc calls back. The export is a chain of
 * awaits in which each step depends on the one before: session id, member record, administrator
 * check, staff list, folder, file.
 */
#include "presentation/settings/settings_utils/settings_utils.h"

#include <QPointer>

#include "application/auth/auth_bloc.h"
#include "core/folder_picker.h"
#include "core/injector.h"
#include "core/storage/storage_helper.h"
#include "domain/staff/i_staff_local_repository.h"
#include "infrastructure/staff/cashier_list_file.h"
#include "presentation/router/app_router.h"

namespace kelvu {

void SettingsUtils::endSession(AuthBloc& auth, AppRouter& router,
                               std::function<void(QString)> onFailure) {
  // Held weakly because the callback runs later: if the router is gone by then, the navigation is
  // skipped.
  QPointer<AppRouter> target(&router);
  auth.add(auth_event::LoggedOut{EventCallback([target] {
                                   if (target) target->replaceAll(CashierLoginRoute());
                                 }),
                                 FailureCallback(std::move(onFailure))});
}

QCoro::Task<QString> SettingsUtils::generateCashierList() {
  auto staff = appInjector().get<IStaffLocalRepository>();
  auto settings = appInjector().get<StorageHelper>();
  auto picker = appInjector().get<FolderPicker>();
  // The list holds every PIN in clear: the session's staff member must be an administrator,
  // whatever screen asked.
  const auto session = co_await settings->getSecureString(StorageKeys::sessionUserId);
  // A missing or non-numeric id leaves this false, so nobody is looked up under the stand-by 0 and
  // the check below refuses.
  bool parsed = false;
  const qint64 sessionId = session ? session->toLongLong(&parsed) : 0;
  const auto member = parsed ? co_await staff->getStaffMember(sessionId) : std::nullopt;
  if (!member || !member->isAdmin)
    throw std::runtime_error("only an administrator may export the PIN codes");
  // Built before the picker opens, so a failed read raises without asking for a folder.
  const QString text = CashierListFile::text(co_await staff->getStaffMembers());
  const auto folder = co_await picker->pickFolder();
  if (!folder) co_return QString();
  co_return CashierListFile::write(*folder, text);
}

}  // namespace kelvu
