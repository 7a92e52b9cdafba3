#pragma once
// Where the application goes at start: account sign-in, the re-download of a migrated database,
// the cashier-list page, the cashier login or straight to the terminal, decided from what the
// terminal has stored; and the end of a cashier's session. Once decided, a shift the till left
// open before it last stopped, anyone's but the session cashier's, is ended.
//
// A till counts as set up only when everything the set-up stores is there: both tokens, the
// organisation, a terminal among the stored terminals and the time its data dates from. The
// set-up stores them last, in one write, so a till killed before that write starts the set-up
// again, and one killed after it is whole.
//
// Nothing is wiped unless the settings store has loaded and the keys are really absent: a store
// or database that cannot be read ends the decision in `AuthFailedState`, from which checkedAuth
// tries again. Nor is anything wiped that the back office does not have: a till that holds such
// records keeps its database for the set-up that follows, which keeps them too.

#include <QString>
#include <memory>
#include <variant>

#include "application/core/event_callback.h"
#include "core/bloc.h"
#include "core/value_text.h"
#include "domain/authentication/tokens.h"
#include "domain/organizations/organization.h"

namespace kelvu {

class AppDatabase;
class IOrganizationsLocalRepository;
class IStaffLocalRepository;
class ISyncBacklogRepository;
class ITillOwnerRepository;
class ITerminalLocalRepository;
class IUserSessionsLocalRepository;
class StorageHelper;

namespace auth_event {
struct CheckedAuth {
  bool operator==(const CheckedAuth&) const = default;
  KELVU_VALUE_TEXT("AuthEvent.checkedAuth")
};
struct LoggedOut {
  EventCallback onSuccess;
  // Called instead of onSuccess when the session could not be ended; the cashier stays.
  FailureCallback onFailure;
  bool operator==(const LoggedOut&) const = default;
  KELVU_VALUE_TEXT("AuthEvent.loggedOut", onSuccess, onFailure)
};
}  // namespace auth_event
using AuthEvent = std::variant<auth_event::CheckedAuth, auth_event::LoggedOut>;

struct AuthInitialState {
  bool operator==(const AuthInitialState&) const = default;
  KELVU_VALUE_TEXT("AuthState.initial")
};
struct AuthenticatedState {
  bool operator==(const AuthenticatedState&) const = default;
  KELVU_VALUE_TEXT("AuthState.authenticated")
};
struct CashierNotSelectedState {
  bool operator==(const CashierNotSelectedState&) const = default;
  KELVU_VALUE_TEXT("AuthState.cashierNotSelected")
};
struct CashierPasscodeNotSavedState {
  bool operator==(const CashierPasscodeNotSavedState&) const = default;
  KELVU_VALUE_TEXT("AuthState.cashierPasscodeNotSaved")
};
struct UnauthenticatedState {
  bool operator==(const UnauthenticatedState&) const = default;
  KELVU_VALUE_TEXT("AuthState.unauthenticated")
};
struct MigrationRequiredState {
  Tokens tokens;
  Organization organization;
  PosTerminal terminal;
  QList<Organization> organizations;
  QList<PosTerminal> terminals;
  bool operator==(const MigrationRequiredState&) const = default;
  KELVU_VALUE_TEXT("AuthState.migrationRequired", tokens, organization, terminal, organizations,
                   terminals)
};
// The stored data could not be read; nothing was changed.
struct AuthFailedState {
  QString errorMessage;
  // The message key of the cause when it can be told in the user's language, else empty.
  QString causeKey;
  bool operator==(const AuthFailedState&) const = default;
  KELVU_VALUE_TEXT("AuthState.failed", errorMessage, causeKey)
};
using AuthState = std::variant<AuthInitialState, AuthenticatedState, CashierNotSelectedState,
                               CashierPasscodeNotSavedState, UnauthenticatedState,
                               MigrationRequiredState, AuthFailedState>;

extern template class Bloc<AuthEvent, AuthState>;
class AuthBloc : public Bloc<AuthEvent, AuthState> {
  Q_OBJECT
  // "initial", "authenticated", "cashierNotSelected", "cashierPasscodeNotSaved",
  // "unauthenticated", "migrationRequired" or "failed".
  Q_PROPERTY(QString status READ status NOTIFY stateChanged)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
  Q_PROPERTY(QString errorCause READ errorCause NOTIFY stateChanged)
 public:
  AuthBloc(std::shared_ptr<ITerminalLocalRepository> terminals,
           std::shared_ptr<IOrganizationsLocalRepository> organizations,
           std::shared_ptr<StorageHelper> settings, std::shared_ptr<IStaffLocalRepository> staff,
           std::shared_ptr<IUserSessionsLocalRepository> sessions,
           std::shared_ptr<AppDatabase> database,
           std::shared_ptr<ISyncBacklogRepository> backlog,
           std::shared_ptr<ITillOwnerRepository> tillOwner);

  QString status() const;
  QString errorMessage() const;
  QString errorCause() const;
  // Decides again, after a failure.
  Q_INVOKABLE void checkedAuth() { add(auth_event::CheckedAuth{}); }

 private:
  QCoro::Task<> onCheckedAuth(auth_event::CheckedAuth, Emit emitter);
  QCoro::Task<> onLoggedOut(auth_event::LoggedOut e, Emit emitter);
  QCoro::Task<> wipe(const Emit& emitter);
  // Ends every open shift but the session cashier's: the till left it before it last stopped.
  QCoro::Task<> endShiftsLeftOpen(std::optional<qint64> sessionCashier);
  // The migration run's state when both the selected terminal and organisation are stored.
  QCoro::Task<std::optional<MigrationRequiredState>> migration(Tokens tokens,
                                                               qint64 organizationId);

  std::shared_ptr<ITerminalLocalRepository> m_terminals;
  std::shared_ptr<IOrganizationsLocalRepository> m_organizations;
  std::shared_ptr<StorageHelper> m_settings;
  std::shared_ptr<IStaffLocalRepository> m_staff;
  std::shared_ptr<IUserSessionsLocalRepository> m_sessions;
  std::shared_ptr<AppDatabase> m_database;
  std::shared_ptr<ISyncBacklogRepository> m_backlog;
  std::shared_ptr<ITillOwnerRepository> m_tillOwner;
};

}  // namespace kelvu
