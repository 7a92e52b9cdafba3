/*
 * Turns a successful sign-in into a file export. State changes of the login holder reach
 * onLoginState, which passes a new outcome on as an error notice or as tokens for
 * exportCashierList; that coroutine compares the accounts, reads the staff, asks for a folder and
 * writes the file. The page may be destroyed while a coroutine waits, so both coroutines keep
 * their own shared pointers and check a QPointer before touching it.
 */
#include "presentation/cashier_login_page/forgot_password/cashier_forgot_password_page_model.h"

#include <QPointer>

#include "core/error_text.h"
#include "core/injector.h"
#include "core/logging.h"
#include "core/utils/custom_jwt_decoder.h"
#include "core/utils/saved_file.h"
#include "generated/messages.h"
#include "infrastructure/staff/cashier_list_file.h"

namespace kelvu {

namespace {
const QString kSource = QStringLiteral("CashierForgotPasswordPage");
const QString kSuccess = QStringLiteral("success");
const QString kError = QStringLiteral("error");
const QString kInfo = QStringLiteral("info");
const QString kWarning = QStringLiteral("warning");
}  // namespace

CashierForgotPasswordPageModel::CashierForgotPasswordPageModel(QObject* parent)
    : QObject(parent),
      m_login(appInjector().get<LoginBloc>()),
      m_staff(appInjector().get<IStaffLocalRepository>()),
      m_settings(appInjector().get<StorageHelper>()),
      m_picker(appInjector().get<FolderPicker>()) {
  connect(m_login.get(), &BlocBase::stateChanged, this,
          &CashierForgotPasswordPageModel::onLoginState);
}

CashierForgotPasswordPageModel::~CashierForgotPasswordPageModel() { m_login->close(); }

void CashierForgotPasswordPageModel::start() { fillUsername(); }

QCoro::Task<> CashierForgotPasswordPageModel::fillUsername() {
  QPointer<CashierForgotPasswordPageModel> self(this);
  auto settings = m_settings;
  std::optional<QString> token;
  try {
    token = co_await settings->getSecureString(StorageKeys::accessToken);
  } catch (...) {
    devLogError(QStringLiteral("stored token not read: ") + errorText(std::current_exception()),
                kSource);
  }
  if (!self) co_return;
  // A missing token, or one that yields no name, leaves the field empty and editable; a decoded
  // name locks it.
  m_username = token ? CustomJwtDecoder::decodeUsername(*token) : QString();
  m_usernameReadOnly = !m_username.isEmpty();
  emit usernameFilled();
  m_login->usernameChanged(m_username);
}

// busy() also depends on the login holder, so the last value told is kept and the signal goes out
// only when the combined result changes.
void CashierForgotPasswordPageModel::setExporting(bool exporting) {
  m_exporting = exporting;
  if (busy() != m_lastBusy) {
    m_lastBusy = busy();
    emit busyChanged();
  }
}

void CashierForgotPasswordPageModel::onLoginState() {
  // The flag is passed back unchanged, only to work out busy() again from the holder's new state.
  setExporting(m_exporting);
  const auto& outcome = m_login->state().failureOrSuccess;
  // A state that still carries the outcome already handled stops here and repeats neither notice
  // nor export. An emptied outcome is remembered too, so an equal one counts as new afterwards.
  if (outcome == m_lastOutcome) return;
  m_lastOutcome = outcome;
  if (!outcome) return;
  if (outcome->hasError()) {
    emit notice(kError, outcome->error().message());
    return;
  }
  exportCashierList(outcome->value());
}

QCoro::Task<> CashierForgotPasswordPageModel::exportCashierList(Tokens tokens) {
  // The page may close while the picker is open: the list is still saved then, but nothing is
  // shown, so only the guarded steps touch the page.
  QPointer<CashierForgotPasswordPageModel> self(this);
  auto settings = m_settings;
  auto staff = m_staff;
  auto picker = m_picker;
  // `leave` decides whether the page closes: account and staff read failures keep it open for
  // another try, while an empty list, a cancelled picker, a failed write and a success end it.
  const auto report = [&self](const QString& kind, const QString& message, bool leave) {
    if (!self) return;
    self->setExporting(false);
    emit self->notice(kind, message);
    if (leave) emit self->leave();
  };
  setExporting(true);

  // The PINs go only to the account that set this terminal up, whatever user name was typed.
  std::optional<QString> known;
  try {
    known = co_await settings->getSecureString(StorageKeys::accessToken);
  } catch (...) {
    report(kError, S::current().errorOccurred(errorText(std::current_exception())), false);
    co_return;
  }
  // A terminal with no stored token refuses as well.
  if (!known || !CustomJwtDecoder::sameAccount(*known, tokens.access)) {
    report(kError, S::current().signInWithTheTerminalAccount(), false);
    co_return;
  }

  QList<StaffUser> cashiers;
  try {
    for (const auto& member : co_await staff->getStaffMembers())
      if (member.isCashier()) cashiers << member;
  } catch (...) {
    const QString error = errorText(std::current_exception());
    devLogError(QStringLiteral("staff not read: ") + error, kSource);
    report(kError, S::current().errorLoadingStaff() + QStringLiteral(": ") + error, false);
    co_return;
  }
  if (cashiers.isEmpty()) {
    report(kWarning, S::current().noStaffMembersFound(), true);
    co_return;
  }
  const QString text = CashierListFile::text(cashiers);

  QString saved;
  // One handler covers both picking and writing, so either failure gives the file notice.
  try {
    const auto folder = co_await picker->pickFolder();
    if (!folder) {
      report(kInfo, S::current().userCanceledSaving(), true);
      co_return;
    }
    saved = CashierListFile::write(*folder, text);
  } catch (...) {
    report(kError, fileNotSavedNotice(std::current_exception()), true);
    co_return;
  }
  report(kSuccess, savedFileNotice(saved), true);
}

}  // namespace kelvu

#include "moc_cashier_forgot_password_page_model.cpp"
