/*
 * Handles the change-PIN events: typed PINs go into the state, the current one is checked as soon
 * as it is complete, and saving checks everything again before the write. The handlers share one
 * state and pause at storage reads, so after a pause they look at whether the emitter is done and
 * take the latest state before emitting. Failures end up as text in the state and in the log, not
 * as exceptions leaving the handlers.
 */
#include "application/local_auth/create_passcode_form/create_passcode_form_bloc.h"

#include "core/error_text.h"
#include "core/logging.h"
#include "domain/staff/pin_code.h"
#include "generated/messages.h"

namespace kelvu {

template class Bloc<CreatePasscodeFormEvent, CreatePasscodeFormState>;

namespace {

const QString kCreatePasscodeFormBlocSource = QStringLiteral("CreatePasscodeFormBloc");

// The session cashier's id; null when none is stored or the stored text is not a number.
QCoro::Task<std::optional<qint64>> sessionCashierId(std::shared_ptr<StorageHelper> settings) {
  const auto stored = co_await settings->getSecureString(StorageKeys::sessionUserId);
  if (!stored) co_return std::nullopt;
  bool ok = false;
  // The whole text has to be a number: "42" gives 42, while "42a" clears `ok` and counts as no
  // cashier.
  const qint64 id = stored->toLongLong(&ok);
  if (!ok) co_return std::nullopt;
  co_return id;
}

// The state after a digit typed into one of the three PINs: typing clears the step's error.
CreatePasscodeFormState typedInto(CreatePasscodeFormState s, QString CreatePasscodeFormState::*pin,
                                  const QString& value) {
  // The member pointer picks which PIN is replaced, so the three typing handlers share the same
  // clearing of errors.
  s.*pin = value;
  s.showError = false;
  s.errorMessage.clear();
  return s;
}

}  // namespace

QString CreatePasscodeFormState::toString() const {
  // Only how many digits were typed: the digits themselves are the cashier's secret.
  const auto digits = [](const QString& pin) {
    // A typed "1234" is shown as "<4 digits>".
    return QStringLiteral("<%1 digits>").arg(pin.size());
  };
  return ValueTextBuilder("CreatePasscodeFormState")
      .field("currentPasscode", digits(currentPasscode))
      .field("passcode", digits(passcode))
      .field("confirmPasscode", digits(confirmPasscode))
      .field("isSubmitting", isSubmitting)
      .field("isSubmitSuccess", isSubmitSuccess)
      .field("showError", showError)
      .field("errorMessage", errorMessage)
      .str();
}

CreatePasscodeFormBloc::CreatePasscodeFormBloc(std::shared_ptr<IStaffLocalRepository> staff,
                                               std::shared_ptr<StorageHelper> settings)
    : Bloc(CreatePasscodeFormState{}), m_staff(std::move(staff)), m_settings(std::move(settings)) {
  using namespace create_passcode_form_event;
  on<CurrentPasscodeChanged>(&CreatePasscodeFormBloc::onCurrentPasscodeChanged);
  on<PasscodeChanged>(&CreatePasscodeFormBloc::onPasscodeChanged);
  on<ConfirmPasscodeChanged>(&CreatePasscodeFormBloc::onConfirmPasscodeChanged);
  on<SavedPassword>(&CreatePasscodeFormBloc::onSavedPassword);
  on<ShowedError>(&CreatePasscodeFormBloc::onShowedError);
}

void CreatePasscodeFormBloc::currentPasscodeChanged(const QString& passcode,
                                                    const QJSValue& onSuccess,
                                                    const QJSValue& onError) {
  add(create_passcode_form_event::CurrentPasscodeChanged{passcode, EventCallback::fromJs(onSuccess),
                                                         EventCallback::fromJs(onError)});
}

// Stores the typed text first, then, at four characters, compares it with the session cashier's
// stored PIN and answers through one of the two callbacks. Shorter text ends early without calling
// either.
QCoro::Task<> CreatePasscodeFormBloc::onCurrentPasscodeChanged(
    create_passcode_form_event::CurrentPasscodeChanged e, Emit emitter) {
  emitter(typedInto(emitter.state(), &CreatePasscodeFormState::currentPasscode, e.passcode));
  if (e.passcode.size() != 4) co_return;

  // Local copies keep both objects alive across the awaits, even if the bloc lets go of its own
  // pointers.
  auto settings = m_settings;
  auto staff = m_staff;
  bool matches = false;
  QString failure;
  try {
    const auto id = co_await sessionCashierId(settings);
    if (!id) co_return;  // nobody is signed in: there is no PIN to check against
    const auto member = co_await staff->getStaffMember(*id);
    if (emitter.isDone()) co_return;
    // Read again after the look-up, so a digit changed meanwhile is judged as it stands now, not
    // as the event carried it.
    const QString entered = emitter.state().currentPasscode;
    matches = member && isWellFormedPin(entered) && pinsMatch(entered, member->password);
  } catch (...) {
    failure = errorText(std::current_exception());
    devLogError(QStringLiteral("current PIN not checked: ") + failure,
                kCreatePasscodeFormBlocSource);
  }
  if (emitter.isDone()) co_return;
  auto checked = emitter.state();
  // A look-up that threw leaves `matches` false, so it shows as an error too; the message is
  // filled for that case alone, and a plain mismatch leaves it empty.
  checked.showError = !matches;
  if (!failure.isEmpty()) checked.errorMessage = S::current().errorOccurred(failure);
  // Emitted before the callbacks, so that they run after the new state has been handed over.
  emitter(checked);
  if (matches)
    e.onSuccess();
  else
    e.onError();
}

QCoro::Task<> CreatePasscodeFormBloc::onPasscodeChanged(
    create_passcode_form_event::PasscodeChanged e, Emit emitter) {
  emitter(typedInto(emitter.state(), &CreatePasscodeFormState::passcode, e.passcode));
  co_return;
}

QCoro::Task<> CreatePasscodeFormBloc::onConfirmPasscodeChanged(
    create_passcode_form_event::ConfirmPasscodeChanged e, Emit emitter) {
  emitter(typedInto(emitter.state(), &CreatePasscodeFormState::confirmPasscode, e.confirmPasscode));
  co_return;
}

// The dialog checks the confirmation too, but the PIN that unlocks the terminal is only
// replaced when every rule holds here: the current PIN is the signed-in cashier's own, and the
// new one is four digits typed the same twice.
QCoro::Task<> CreatePasscodeFormBloc::onSavedPassword(create_passcode_form_event::SavedPassword e,
                                                      Emit emitter) {
  auto submitting = emitter.state();
  submitting.isSubmitting = true;
  submitting.showError = false;
  submitting.errorMessage.clear();
  emitter(submitting);
  // A fixed copy of the three PINs: digits typed while the storage calls run change neither what
  // is checked nor what is written.
  const CreatePasscodeFormState form = submitting;

  // Starts from the latest state, so text typed during the wait is kept, and ends the submitting
  // phase along with showing the reason.
  const auto refuse = [&emitter](const QString& message) {
    if (emitter.isDone()) return;
    auto s = emitter.state();
    s.isSubmitting = false;
    s.showError = true;
    s.errorMessage = message;
    emitter(s);
  };

  auto settings = m_settings;
  auto staff = m_staff;
  try {
    const auto id = co_await sessionCashierId(settings);
    std::optional<StaffUser> member;
    // A staff id other than the session cashier's leaves `member` empty and is refused with the
    // same message as a wrong PIN.
    if (id && *id == e.staffId) member = co_await staff->getStaffMember(e.staffId);
    if (!member || !isWellFormedPin(form.currentPasscode) ||
        !pinsMatch(form.currentPasscode, member->password)) {
      refuse(S::current().incorrectPincode());
      co_return;
    }
    if (!isWellFormedPin(form.passcode)) {
      refuse(S::current().pincodeMustBeFourDigits());
      co_return;
    }
    // Compared after the format check, so "12" typed twice is refused for its length, not accepted
    // as a match.
    if (form.confirmPasscode != form.passcode) {
      refuse(S::current().pincodesDoNotMatch());
      co_return;
    }
    // The single write, reached when no rule above has refused. A throw here lands in the catch
    // below and is reported as not changed.
    co_await staff->updateStaffPasscode(e.staffId, form.passcode);
  } catch (...) {
    const QString failure = errorText(std::current_exception());
    devLogError(QStringLiteral("PIN not changed: ") + failure, kCreatePasscodeFormBlocSource);
    refuse(S::current().errorOccurred(failure));
    co_return;
  }
  // If the bloc was closed during the write, the new PIN is stored but no success state follows.
  if (emitter.isDone()) co_return;
  auto done = emitter.state();
  done.isSubmitting = false;
  done.isSubmitSuccess = true;
  emitter(done);
}

// Raises the error flag alone and leaves `errorMessage` as it was.
QCoro::Task<> CreatePasscodeFormBloc::onShowedError(create_passcode_form_event::ShowedError,
                                                    Emit emitter) {
  auto s = emitter.state();
  s.showError = true;
  emitter(s);
  co_return;
}

}  // namespace kelvu

#include "moc_create_passcode_form_bloc.cpp"
