/*
 * Handles the login page's events by editing one CashierLoginFormState, which the getters turn
 * into maps and flags for the page. The lists on screen come from the local staff store: a
 * download writes that store first and then queues the same local read the page uses, so both
 * routes end in onFetched. Selecting by id needs a loaded staff list, and the PIN handler needs a
 * selection, since it compares the entry with the PIN inside the selected record. A match stores
 * the session before the page is told to move on.
 */
#include "application/cashier_login_form/cashier_login_form_bloc.h"

#include <QVariantMap>
#include <stdexcept>

#include "application/auth/cashier_session.h"
#include "core/error_text.h"
#include "core/logging.h"
#include "core/storage/storage_helper.h"
#include "core/utils/custom_jwt_decoder.h"
#include "domain/organizations/i_organizations_remote_repository.h"
#include "domain/sessions/i_user_sessions_local_repository.h"
#include "domain/staff/i_staff_local_repository.h"
#include "domain/staff/pin_code.h"
#include "generated/messages.h"
#include "infrastructure/staff/staff_mapper.h"

namespace kelvu {

// The header declares this instantiation extern, so the base class members are generated here;
// without this line their uses would not link.
template class Bloc<CashierLoginFormEvent, CashierLoginFormState>;

namespace {

const QString kCashierLoginFormBlocSource = QStringLiteral("CashierLoginFormBloc");

// The "username" claim of the stored access token; none without a token or without the claim.
// A token that cannot be read raises.
std::optional<QString> usernameClaim(const std::optional<QString>& token) {
  // A missing and an empty token both mean that no account is known, which the caller stores as an
  // empty tokenUsername rather than as a failure.
  if (!token || token->isEmpty()) return std::nullopt;
  const auto payload = CustomJwtDecoder::payloadOf(*token);
  if (!payload) throw std::runtime_error("The stored access token is not a readable token");
  const QJsonValue username = payload->value(QStringLiteral("username"));
  // An absent claim and a JSON null count alike as no name, while a number or an object raises
  // below.
  if (username.isUndefined() || username.isNull()) return std::nullopt;
  if (!username.isString())
    throw std::runtime_error("The stored access token's user name is not a text");
  return username.toString();
}

QString initialsOf(const StaffUser& s) {
  // left(1) of an empty name is empty, so a missing name shortens the result instead of failing:
  // "Ana" and "lopez" give "AL", "Ana" alone gives "A".
  return (s.firstName.left(1) + s.lastName.left(1)).toUpper();
}

}  // namespace

QList<StaffUser> filterCashiers(const QList<StaffUser>& cashiers, const QString& query) {
  // Both sides are lowered before the comparison, so "AN" finds "Ana Lopez" as well as the user
  // name "jan1". An empty query keeps everybody because a string contains the empty string. The
  // order of the input is kept, and spaces in the query count as typed.
  const QString wanted = query.toLower();
  QList<StaffUser> out;
  for (const auto& c : cashiers)
    if (c.fullName().toLower().contains(wanted) || c.username.toLower().contains(wanted)) out << c;
  return out;
}

CashierLoginFormBloc::CashierLoginFormBloc(std::shared_ptr<IStaffLocalRepository> staff,
                                           std::shared_ptr<StorageHelper> settings,
                                           std::shared_ptr<IUserSessionsLocalRepository> sessions,
                                           std::shared_ptr<IOrganizationsRemoteRepository> remote,
                                           ExclusiveSync exclusive)
    : Bloc(CashierLoginFormState{}),
      m_staff(std::move(staff)),
      m_settings(std::move(settings)),
      m_sessions(std::move(sessions)),
      m_remote(std::move(remote)),
      m_exclusive(std::move(exclusive)) {
  on<cashier_login_form_event::FetchedAllStaffMembersList>(&CashierLoginFormBloc::onFetched);
  // Two downloads at once would both write the staff list: a request while one runs is dropped.
  on<cashier_login_form_event::FetchedAllRemoteStaffMembersList>(
      &CashierLoginFormBloc::onFetchedRemote, EventMode::Droppable);
  on<cashier_login_form_event::StaffMemberSelected>(&CashierLoginFormBloc::onSelected);
  on<cashier_login_form_event::UnselectStaffMember>(&CashierLoginFormBloc::onUnselected);
  on<cashier_login_form_event::SearchQueryChanged>(&CashierLoginFormBloc::onSearch);
  on<cashier_login_form_event::PinputChanged>(&CashierLoginFormBloc::onPin, EventMode::Debounced);
}

// The page's view of one member. isTokenAccount compares a string with an optional: an empty
// tokenUsername equals no string, so nobody is marked when the token gave no name. A member
// without an avatar gets an empty path.
QVariantMap CashierLoginFormBloc::cashierMap(const StaffUser& c) const {
  return QVariantMap{{QStringLiteral("id"), c.id},
                     {QStringLiteral("fullName"), c.fullName()},
                     {QStringLiteral("username"), c.username},
                     {QStringLiteral("initials"), initialsOf(c)},
                     {QStringLiteral("isAdmin"), c.isAdmin},
                     {QStringLiteral("avatarPath"), c.avatarUrl.value_or(QString())},
                     {QStringLiteral("isTokenAccount"), c.username == state().tokenUsername}};
}

QVariantList CashierLoginFormBloc::filteredCashiers() const {
  QVariantList out;
  for (const auto& c : state().filteredCashiers) out << cashierMap(c);
  return out;
}

// The selection is an optional, so it is dereferenced only after hasSelection; the page gets an
// empty map otherwise.
QVariantMap CashierLoginFormBloc::selectedCashier() const {
  return hasSelection() ? cashierMap(*state().selectedStaff) : QVariantMap{};
}

// The checks run left to right: selectedIsAdmin is false without a selection, and tokenUsername is
// tested before it is read, so neither optional is dereferenced while empty.
bool CashierLoginFormBloc::selectedIsTokenAdmin() const {
  return selectedIsAdmin() && state().tokenUsername &&
         state().selectedStaff->username == *state().tokenUsername;
}

// Looks through staffMembers, not the filtered cashiers, so a search that hides a member does not
// stop the selection. The event carries a copy of the record, and the first match ends the loop.
void CashierLoginFormBloc::staffMemberSelected(qint64 staffId) {
  for (const auto& member : state().staffMembers)
    if (member.id == staffId) return add(cashier_login_form_event::StaffMemberSelected{member});
}

QCoro::Task<> CashierLoginFormBloc::onFetched(cashier_login_form_event::FetchedAllStaffMembersList,
                                              Emit emitter) {
  // Both reads and the token decoding finish before the state is touched. If one of them raises,
  // the lists of the previous load stay as they were.
  try {
    const auto members = co_await m_staff->getStaffMembers();
    QList<StaffUser> cashiers;
    for (const auto& m : members)
      if (m.isCashier()) cashiers << m;
    const auto username =
        usernameClaim(co_await m_settings->getSecureString(StorageKeys::accessToken));
    // One update keeps the parts consistent: the filtered list is back to all cashiers, so the
    // search text has to be emptied with it. The selection is left alone. Clearing isLoading here
    // also ends the loading that onFetchedRemote began.
    emitter.update([&](CashierLoginFormState& s) {
      s.isLoading = false;
      s.isFailed = false;
      s.errorMessage.clear();
      s.staffMembers = members;
      s.cashiers = cashiers;
      s.filteredCashiers = cashiers;
      s.searchQuery.clear();
      s.tokenUsername = username;
    });
  } catch (...) {
    const QString message = errorText(std::current_exception());
    // A failed reload must lower isLoading too, or a download that queued it would leave the page
    // loading.
    emitter.update([&](CashierLoginFormState& s) {
      s.isLoading = false;
      s.isFailed = true;
      s.errorMessage = message;
    });
  }
}

QCoro::Task<> CashierLoginFormBloc::onFetchedRemote(
    cashier_login_form_event::FetchedAllRemoteStaffMembersList, Emit emitter) {
  // Shared by the early exits and the catch below. It holds the emitter by reference, which is
  // valid because it is called only inside this coroutine, whose frame owns the emitter.
  const auto fail = [&emitter](const QString& message) {
    emitter.update([&](CashierLoginFormState& s) {
      s.isLoading = false;
      s.isFailed = true;
      s.errorMessage = message;
    });
  };
  // Emitted before the first wait, so the page shows the loading and loses an earlier error at
  // once.
  emitter.update([](CashierLoginFormState& s) {
    s.isLoading = true;
    s.isFailed = false;
    s.errorMessage.clear();
  });
  try {
    const auto access = co_await m_settings->getSecureString(StorageKeys::accessToken);
    const auto organizationId = m_settings->getInt(StorageKeys::selectedOrganizationId);
    const auto terminalId = m_settings->getInt(StorageKeys::selectedPosTerminalId);
    // The ids are optionals and are tested for presence, not for value. All three have to be there
    // before they are dereferenced for the request.
    if (!access || access->isEmpty() || !organizationId || !terminalId) {
      fail(S().terminalSignInDataMissing());
      co_return;
    }
    // Stays in scope until the try block ends, so the turn covers the download, the local write
    // and the queued reload. Without an m_exclusive function the download runs straight away; an
    // empty turn means it was refused, and nothing is fetched.
    std::shared_ptr<void> turn;
    if (m_exclusive && !(turn = co_await m_exclusive())) {
      fail(S().tillIsBeingLoggedOut());
      co_return;
    }
    const auto list =
        co_await m_remote->fetchStaffMembersList(*organizationId, *terminalId, Tokens{{}, *access});
    // A failed request comes back as a value with its message, not as an exception, and leaves the
    // stored staff untouched.
    if (!list) {
      fail(list.error().message());
      co_return;
    }
    // Each member yields one row for either list, added in the same pass, so equal positions
    // belong to the same person: three members give three staff rows and three user rows.
    QList<StaffMembersCompanion> staffRows;
    QList<UsersCompanion> userRows;
    for (const auto& member : list.value()) {
      auto [staffRow, userRow] = StaffMapper::toLocalDatabase(member);
      staffRows << staffRow;
      userRows << userRow;
    }
    // The write is awaited before the reload is queued; otherwise the reload could read the old
    // list.
    co_await m_staff->updateStaffList(staffRows, userRows);
    // Still loading until the reload has emitted.
    add(cashier_login_form_event::FetchedAllStaffMembersList{});
  } catch (...) {
    fail(errorText(std::current_exception()));
  }
}

QCoro::Task<> CashierLoginFormBloc::onSelected(cashier_login_form_event::StaffMemberSelected e,
                                               Emit emitter) {
  emitter.update([&](CashierLoginFormState& s) { s.selectedStaff = e.staff; });
  co_return;
}

QCoro::Task<> CashierLoginFormBloc::onUnselected(cashier_login_form_event::UnselectStaffMember,
                                                 Emit emitter) {
  emitter.update([](CashierLoginFormState& s) { s.selectedStaff.reset(); });
  co_return;
}

QCoro::Task<> CashierLoginFormBloc::onSearch(cashier_login_form_event::SearchQueryChanged e,
                                             Emit emitter) {
  // Filters the full cashier list rather than the last result, so shortening "ana" to "an" brings
  // back those the longer text had hidden. List and query change in one update and so agree.
  emitter.update([&](CashierLoginFormState& s) {
    s.filteredCashiers = filterCashiers(s.cashiers, e.query);
    s.searchQuery = e.query;
  });
  co_return;
}

// An entry of "123" only clears the errors. "1234" is checked, and a mismatch leaves passwordError
// raised without a callback. A mismatch on "12345" also calls onError and then lowers the flag
// again.
QCoro::Task<> CashierLoginFormBloc::onPin(cashier_login_form_event::PinputChanged e, Emit emitter) {
  if (e.pin.size() < 4) {
    emitter.update([](CashierLoginFormState& s) {
      s.passwordError = false;
      s.loginErrorMessage.clear();
    });
    co_return;
  }
  // Nobody selected, or a member without a PIN of their own, never matches.
  const auto selected = emitter.state().selectedStaff;
  // The empty PIN is ruled out before the comparison, and the selection before its password is
  // read. The selected record is a copy, so the login below concerns the member checked here even
  // if the selection changes during the wait.
  const bool matched =
      selected && !selected->password.isEmpty() && pinsMatch(e.pin, selected->password);
  emitter.update([matched](CashierLoginFormState& s) {
    s.passwordError = !matched;
    s.loginErrorMessage.clear();
  });
  if (!matched) {
    if (e.onError && e.pin.size() > 4) {
      // Runs between the two updates, so passwordError is still raised while the callback
      // executes.
      e.onError();
      emitter.update([](CashierLoginFormState& s) { s.passwordError = false; });
    }
    co_return;
  }
  try {
    co_await cashier_session::logIn(*m_settings, *m_sessions, selected->id,
                                    QDateTime::currentDateTime());
  } catch (...) {
    // The PIN was right, so passwordError stays down and the failure goes to loginErrorMessage
    // instead; onSuccess is not called.
    const QString message = S().errorOccurred(errorText(std::current_exception()));
    devLogError(QStringLiteral("The login could not be completed: ") + message,
                kCashierLoginFormBlocSource);
    emitter.update([&](CashierLoginFormState& s) { s.loginErrorMessage = message; });
    co_return;
  }
  // The session is stored: the page moves on even when a newer entry came meanwhile.
  if (!isClosed()) e.onSuccess();
}

}  // namespace kelvu

#include "moc_cashier_login_form_bloc.cpp"
