#pragma once
// Behind the cashier login: the terminal's staff with its cashiers, a search over them, the
// selected member and the check of a typed PIN against that member's local PIN. A correct PIN
// makes the member the session cashier, resets the auto-lock delay and opens a shift. On request
// the staff list is refreshed from the server, keeping the PINs held on the terminal.
//
// PINs are compared in constant time and never appear in a text form or a log.

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <variant>

#include "application/core/event_callback.h"
#include "application/core/exclusive_sync.h"
#include "core/bloc.h"
#include "core/value_text.h"
#include "domain/staff/staff_records.h"

namespace kelvu {

class IOrganizationsRemoteRepository;
class IStaffLocalRepository;
class IUserSessionsLocalRepository;
class StorageHelper;

struct CashierLoginFormState {
  bool isLoading = false;
  QList<StaffUser> staffMembers;
  QList<StaffUser> cashiers;
  bool isFailed = false;
  QString errorMessage;
  bool passwordError = false;
  QString searchQuery;
  QList<StaffUser> filteredCashiers;
  std::optional<StaffUser> selectedStaff;
  std::optional<QString> tokenUsername;
  // A correct PIN whose login could not be completed (the session or the shift not stored).
  QString loginErrorMessage;

  bool operator==(const CashierLoginFormState&) const = default;
  KELVU_VALUE_TEXT("CashierLoginFormState", isLoading, staffMembers, cashiers, isFailed,
                   errorMessage, passwordError, searchQuery, filteredCashiers, selectedStaff,
                   tokenUsername, loginErrorMessage)
};

namespace cashier_login_form_event {
struct FetchedAllStaffMembersList {
  bool operator==(const FetchedAllStaffMembersList&) const = default;
  KELVU_VALUE_TEXT("CashierLoginFormEvent.fetchedAllStaffMembersList")
};
struct FetchedAllRemoteStaffMembersList {
  bool operator==(const FetchedAllRemoteStaffMembersList&) const = default;
  KELVU_VALUE_TEXT("CashierLoginFormEvent.fetchedAllRemoteStaffMembersList")
};
struct StaffMemberSelected {
  StaffUser staff;
  bool operator==(const StaffMemberSelected&) const = default;
  KELVU_VALUE_TEXT("CashierLoginFormEvent.staffMemberSelected", staff)
};
struct PinputChanged {
  QString pin;
  EventCallback onError;
  EventCallback onSuccess;
  bool operator==(const PinputChanged&) const = default;
  // How many characters, never which.
  QString toString() const {
    return QStringLiteral(
               "CashierLoginFormEvent.pinputChanged(pin: <%1 characters>, onError: %2, "
               "onSuccess: %3)")
        .arg(pin.size())
        .arg(onError.toString(), onSuccess.toString());
  }
};
struct SearchQueryChanged {
  QString query;
  bool operator==(const SearchQueryChanged&) const = default;
  KELVU_VALUE_TEXT("CashierLoginFormEvent.searchQueryChanged", query)
};
struct UnselectStaffMember {
  bool operator==(const UnselectStaffMember&) const = default;
  KELVU_VALUE_TEXT("CashierLoginFormEvent.unselectStaffMember")
};
}  // namespace cashier_login_form_event

using CashierLoginFormEvent = std::variant<
    cashier_login_form_event::FetchedAllStaffMembersList,
    cashier_login_form_event::FetchedAllRemoteStaffMembersList,
    cashier_login_form_event::StaffMemberSelected, cashier_login_form_event::PinputChanged,
    cashier_login_form_event::SearchQueryChanged, cashier_login_form_event::UnselectStaffMember>;

extern template class Bloc<CashierLoginFormEvent, CashierLoginFormState>;
class CashierLoginFormBloc : public Bloc<CashierLoginFormEvent, CashierLoginFormState> {
  Q_OBJECT
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
  Q_PROPERTY(bool isFailed READ isFailed NOTIFY stateChanged)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
  Q_PROPERTY(bool passwordError READ passwordError NOTIFY stateChanged)
  Q_PROPERTY(QString searchQuery READ searchQuery NOTIFY stateChanged)
  // One map per cashier shown: id, fullName, username, initials, isAdmin, avatarPath and
  // isTokenAccount (the account that signed the terminal in).
  Q_PROPERTY(QVariantList filteredCashiers READ filteredCashiers NOTIFY stateChanged)
  Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY stateChanged)
  // The selected member as one of the maps above (empty without a selection), whether the search
  // still shows it or not.
  Q_PROPERTY(QVariantMap selectedCashier READ selectedCashier NOTIFY stateChanged)
  Q_PROPERTY(qint64 selectedStaffId READ selectedStaffId NOTIFY stateChanged)
  Q_PROPERTY(bool selectedIsAdmin READ selectedIsAdmin NOTIFY stateChanged)
  // The selected member is the administrator whose account signed the terminal in.
  Q_PROPERTY(bool selectedIsTokenAdmin READ selectedIsTokenAdmin NOTIFY stateChanged)
  Q_PROPERTY(QString loginErrorMessage READ loginErrorMessage NOTIFY stateChanged)
 public:
  CashierLoginFormBloc(std::shared_ptr<IStaffLocalRepository> staff,
                       std::shared_ptr<StorageHelper> settings,
                       std::shared_ptr<IUserSessionsLocalRepository> sessions,
                       std::shared_ptr<IOrganizationsRemoteRepository> remote,
                       ExclusiveSync exclusive = {});

  bool isLoading() const { return state().isLoading; }
  bool isFailed() const { return state().isFailed; }
  QString errorMessage() const { return state().errorMessage; }
  bool passwordError() const { return state().passwordError; }
  QString searchQuery() const { return state().searchQuery; }
  QVariantList filteredCashiers() const;
  QVariantMap selectedCashier() const;
  bool hasSelection() const { return state().selectedStaff.has_value(); }
  qint64 selectedStaffId() const { return hasSelection() ? state().selectedStaff->id : 0; }
  bool selectedIsAdmin() const { return hasSelection() && state().selectedStaff->isAdmin; }
  bool selectedIsTokenAdmin() const;
  QString loginErrorMessage() const { return state().loginErrorMessage; }

  Q_INVOKABLE void fetchedAllStaffMembersList() {
    add(cashier_login_form_event::FetchedAllStaffMembersList{});
  }
  Q_INVOKABLE void fetchedAllRemoteStaffMembersList() {
    add(cashier_login_form_event::FetchedAllRemoteStaffMembersList{});
  }
  // Selects a member of the staff list by id; an unknown id changes nothing.
  Q_INVOKABLE void staffMemberSelected(qint64 staffId);
  Q_INVOKABLE void unselectStaffMember() { add(cashier_login_form_event::UnselectStaffMember{}); }
  Q_INVOKABLE void searchQueryChanged(const QString& query) {
    add(cashier_login_form_event::SearchQueryChanged{query});
  }
  Q_INVOKABLE void pinputChanged(const QString& pin, const QJSValue& onError,
                                 const QJSValue& onSuccess) {
    add(cashier_login_form_event::PinputChanged{pin, EventCallback::fromJs(onError),
                                                EventCallback::fromJs(onSuccess)});
  }

 private:
  QVariantMap cashierMap(const StaffUser& cashier) const;
  QCoro::Task<> onFetched(cashier_login_form_event::FetchedAllStaffMembersList, Emit emitter);
  QCoro::Task<> onFetchedRemote(cashier_login_form_event::FetchedAllRemoteStaffMembersList,
                                Emit emitter);
  QCoro::Task<> onSelected(cashier_login_form_event::StaffMemberSelected e, Emit emitter);
  QCoro::Task<> onUnselected(cashier_login_form_event::UnselectStaffMember, Emit emitter);
  QCoro::Task<> onSearch(cashier_login_form_event::SearchQueryChanged e, Emit emitter);
  QCoro::Task<> onPin(cashier_login_form_event::PinputChanged e, Emit emitter);
  // Stores the session of the member whose PIN matched and opens a shift; on failure takes the
  // session back and raises.
  QCoro::Task<> logIn(qint64 staffId);

  std::shared_ptr<IStaffLocalRepository> m_staff;
  std::shared_ptr<StorageHelper> m_settings;
  std::shared_ptr<IUserSessionsLocalRepository> m_sessions;
  std::shared_ptr<IOrganizationsRemoteRepository> m_remote;
  // The staff download writes the organisation's staff: it takes its turn among the
  // synchronisations.
  ExclusiveSync m_exclusive;
};

// The cashiers among the members whose full name or user name holds the query, letter case
// ignored; every cashier for an empty query.
QList<StaffUser> filterCashiers(const QList<StaffUser>& cashiers, const QString& query);

}  // namespace kelvu
