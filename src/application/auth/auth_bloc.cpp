#include "application/auth/auth_bloc.h"

#include <algorithm>

#include "application/auth/cashier_session.h"
#include "application/cashier_order_history/cashier_order_history_bloc.h"
#include "core/error_text.h"
#include "core/logging.h"
#include "core/storage/storage_helper.h"
#include "domain/organizations/i_organizations_local_repository.h"
#include "domain/sessions/i_user_sessions_local_repository.h"
#include "domain/staff/i_staff_local_repository.h"
#include "domain/sync/sync_backlog.h"
#include "domain/sync/till_owner.h"
#include "domain/terminal/i_terminal_local_repository.h"
#include "infrastructure/datasources/app_database.h"

namespace kelvu {

template class Bloc<AuthEvent, AuthState>;

namespace {

const QString kAuthBlocSource = QStringLiteral("AuthBloc");

using cashier_session::staffIdOf;

}  // namespace

AuthBloc::AuthBloc(std::shared_ptr<ITerminalLocalRepository> terminals,
                   std::shared_ptr<IOrganizationsLocalRepository> organizations,
                   std::shared_ptr<StorageHelper> settings,
                   std::shared_ptr<IStaffLocalRepository> staff,
                   std::shared_ptr<IUserSessionsLocalRepository> sessions,
                   std::shared_ptr<AppDatabase> database,
                   std::shared_ptr<ISyncBacklogRepository> backlog,
                   std::shared_ptr<ITillOwnerRepository> tillOwner)
    : Bloc(AuthInitialState{}),
      m_terminals(std::move(terminals)),
      m_organizations(std::move(organizations)),
      m_settings(std::move(settings)),
      m_staff(std::move(staff)),
      m_sessions(std::move(sessions)),
      m_database(std::move(database)),
      m_backlog(std::move(backlog)),
      m_tillOwner(std::move(tillOwner)) {
  on<auth_event::CheckedAuth>(&AuthBloc::onCheckedAuth);
  on<auth_event::LoggedOut>(&AuthBloc::onLoggedOut);
}

QString AuthBloc::status() const {
  static const char* const names[] = {"initial",
                                      "authenticated",
                                      "cashierNotSelected",
                                      "cashierPasscodeNotSaved",
                                      "unauthenticated",
                                      "migrationRequired",
                                      "failed"};
  return QString::fromLatin1(names[state().index()]);
}

QString AuthBloc::errorMessage() const {
  const auto* failed = std::get_if<AuthFailedState>(&state());
  return failed ? failed->errorMessage : QString();
}

QString AuthBloc::errorCause() const {
  const auto* failed = std::get_if<AuthFailedState>(&state());
  return failed ? failed->causeKey : QString();
}

QCoro::Task<> AuthBloc::onCheckedAuth(auth_event::CheckedAuth, Emit emitter) {
  // A retry after a failure shows the wait again.
  emitter(AuthInitialState{});
  std::optional<qint64> sessionCashier;
  try {
    const auto terminals = co_await m_terminals->getTerminals();
    // The secure reads wait for the settings store and raise when it could not be loaded, so
    // nothing below takes an unreadable store for an empty one.
    const QString access =
        (co_await m_settings->getSecureString(StorageKeys::accessToken)).value_or(QString());
    const QString refresh =
        (co_await m_settings->getSecureString(StorageKeys::refreshToken)).value_or(QString());
    const auto organizationId = m_settings->getInt(StorageKeys::selectedOrganizationId);
    const auto terminalId = m_settings->getInt(StorageKeys::selectedPosTerminalId);
    const auto datedFrom = m_settings->getString(StorageKeys::lastSyncDate);
    const auto stored = staffIdOf(co_await m_settings->getSecureString(StorageKeys::sessionUserId));
    const bool passcodeSaved = m_settings->getBool(StorageKeys::passcodeSaved).value_or(false);
    devLog(QStringLiteral("organization: %1, terminal: %2, data from: %3, session staff: %4, "
                          "terminals: %5")
               .arg(valueText(organizationId), valueText(terminalId), valueText(datedFrom),
                    valueText(stored), valueText(terminals)),
           kAuthBlocSource);
    // Before anything may forget which till this is: records stored before they knew where
    // they were made are of the till the settings name.
    if (organizationId && terminalId) co_await m_tillOwner->adopt(*organizationId, *terminalId);

    // Without any one of these the till neither sells to a terminal nor synchronises.
    const bool terminalStored =
        terminalId && std::any_of(terminals.begin(), terminals.end(),
                                  [&](const Terminal& t) { return t.id == *terminalId; });
    if (access.isEmpty() || refresh.isEmpty() || !organizationId || !terminalStored ||
        datedFrom.value_or(QString()).isEmpty()) {
      co_await wipe(emitter);
      co_return;
    }

    const bool needsMigration =
        m_settings->getBool(StorageKeys::needsMigrationSync).value_or(false);
    devLog(QStringLiteral("needsMigrationSync: ") + valueText(needsMigration), kAuthBlocSource);
    if (needsMigration) {
      if (auto required = co_await migration(Tokens{refresh, access}, *organizationId)) {
        emitter(*required);
        co_return;
      }
    }

    // A change of cashier a kill cut short is finished before anyone takes the till.
    const auto staffId = co_await cashier_session::resume(*m_settings, *m_sessions);
    if (!staffId) {
      if (passcodeSaved)
        emitter(CashierNotSelectedState{});
      else
        emitter(CashierPasscodeNotSavedState{});
    } else {
      const auto member = co_await m_staff->getStaffMember(*staffId);
      if (!passcodeSaved)
        emitter(CashierPasscodeNotSavedState{});
      else if (member)
        emitter(AuthenticatedState{});
      else
        emitter(CashierNotSelectedState{});
      if (member) sessionCashier = staffId;
    }
  } catch (...) {
    const QString message = errorText(std::current_exception());
    devLogError(QStringLiteral("The start-up check failed: ") + message, kAuthBlocSource);
    emitter(AuthFailedState{message, knownCauseKey(std::current_exception())});
    co_return;
  }
  co_await endShiftsLeftOpen(sessionCashier);
}

QCoro::Task<> AuthBloc::endShiftsLeftOpen(std::optional<qint64> sessionCashier) {
  // Only the session cashier's shift may be open. Another one was left before the till last
  // stopped (its end waiting for the network time, or left by an earlier version) and ends at
  // its moment, or now when it has none.
  try {
    co_await m_sessions->leaveSessions(sessionCashier, QDateTime::currentDateTime());
  } catch (...) {
    devLogError(QStringLiteral("The shifts left open could not be ended: ") +
                    errorText(std::current_exception()),
                kAuthBlocSource);
  }
}

QCoro::Task<> AuthBloc::wipe(const Emit& emitter) {
  // A till whose set-up was cut short, or whose session the back office ended, may still hold
  // what it sold before: that stays, with the organisation and terminal it was made at. A set-up
  // for them keeps it and sends it; one for another asks first.
  const SyncBacklog backlog = co_await m_backlog->getBacklog();
  if (backlog.isEmpty())
    co_await m_database->clearDatabase();
  else
    devLogError(QStringLiteral("Not set up, with %1 records waiting and %2 refused: the database "
                               "is kept for the set-up")
                    .arg(backlog.waiting())
                    .arg(backlog.losses.size()),
                kAuthBlocSource);
  // Before the state, so that the sign-in never starts over settings of the terminal before.
  // The language stays: it is the person's at the till, chosen on the sign-in page before a
  // first download that was cut short.
  co_await m_settings->clearAll({StorageKeys::language});
  emitter(UnauthenticatedState{});
}

QCoro::Task<std::optional<MigrationRequiredState>> AuthBloc::migration(Tokens tokens,
                                                                       qint64 organizationId) {
  MigrationRequiredState required;
  required.tokens = std::move(tokens);
  for (const auto& row : co_await m_terminals->getTerminals())
    required.terminals << PosTerminal::fromRow(row);
  const auto terminalId = m_settings->getInt(StorageKeys::selectedPosTerminalId);
  const auto terminal = std::find_if(required.terminals.begin(), required.terminals.end(),
                                     [&](const PosTerminal& t) { return t.id == terminalId; });

  const auto rows = co_await m_organizations->getAllOrganizations();
  if (rows.isOk())
    for (const auto& row : rows.value()) required.organizations << Organization::fromRow(row);
  const auto organization =
      std::find_if(required.organizations.begin(), required.organizations.end(),
                   [&](const Organization& o) { return o.id == organizationId; });

  if (!terminalId || terminal == required.terminals.end() ||
      organization == required.organizations.end())
    co_return std::nullopt;
  required.terminal = *terminal;
  required.organization = *organization;
  co_return required;
}

QCoro::Task<> AuthBloc::onLoggedOut(auth_event::LoggedOut e, Emit emitter) {
  const QDateTime leftAt = QDateTime::currentDateTime();
  // A staff member handed over to the orders section belongs to the session that ends here.
  clearSelectedStaffForOrders();
  try {
    co_await cashier_session::end(*m_settings, *m_sessions, leftAt);
  } catch (...) {
    const QString message = errorText(std::current_exception());
    devLogError(QStringLiteral("The session could not be ended: ") + message, kAuthBlocSource);
    e.onFailure(message);
    co_return;
  }
  e.onSuccess();
  emitter(CashierNotSelectedState{});
}

}  // namespace kelvu

#include "moc_auth_bloc.cpp"
