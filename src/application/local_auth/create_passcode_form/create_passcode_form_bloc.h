/*
 * Declares the events, the state and the bloc that QML drives to change a passcode. Invokable
 * calls wrap their arguments in events, private handlers turn these into new states, and the
 * properties read the current state, all announcing changes through `stateChanged`. Text forms are
 * written by hand wherever a type holds a PIN, and generated from the fields elsewhere.
 */
#pragma once
// Behind the change-PIN dialog: the session cashier types the current PIN, which is checked
// against the local one, then the new PIN twice; the new PIN is written to the local staff
// store only. PINs never appear in a text form or a log.

#include <QJSValue>
#include <QString>
#include <functional>
#include <memory>
#include <variant>

#include "application/core/event_callback.h"
#include "core/bloc.h"
#include "core/storage/storage_helper.h"
#include "core/value_text.h"
#include "domain/staff/i_staff_local_repository.h"

namespace kelvu {

using PasscodeCallback = EventCallback;

namespace create_passcode_form_event {
// Carries the callbacks with the text, so the answer goes to the caller that typed this very
// value.
struct CurrentPasscodeChanged {
  QString passcode;
  PasscodeCallback onSuccess;
  PasscodeCallback onError;
  bool operator==(const CurrentPasscodeChanged&) const = default;
  // Written by hand because the generated text form would list the field values, and with them the
  // PIN.
  QString toString() const {
    return QStringLiteral(
        "CreatePasscodeFormEvent.currentPasscodeChanged(passcode: <hidden>, onSuccess: Closure, "
        "onError: Closure)");
  }
};
struct PasscodeChanged {
  QString passcode;
  bool operator==(const PasscodeChanged&) const = default;
  QString toString() const {
    return QStringLiteral("CreatePasscodeFormEvent.passcodeChanged(passcode: <hidden>)");
  }
};
// The repeated PIN is just stored; whether it equals the new one is decided on saving.
struct ConfirmPasscodeChanged {
  QString confirmPasscode;
  bool operator==(const ConfirmPasscodeChanged&) const = default;
  QString toString() const {
    return QStringLiteral(
        "CreatePasscodeFormEvent.confirmPasscodeChanged(confirmPasscode: <hidden>)");
  }
};
struct SavedPassword {
  // Whose PIN to replace. It has to equal the stored session cashier's id, or the save is refused;
  // the default 0 is checked like other ids.
  qint64 staffId = 0;
  bool operator==(const SavedPassword&) const = default;
  KELVU_VALUE_TEXT("CreatePasscodeFormEvent.savedPassword", staffId)
};
// Lets the dialog raise the error flag itself, for a rule it has checked on its own.
struct ShowedError {
  bool operator==(const ShowedError&) const = default;
  KELVU_VALUE_TEXT("CreatePasscodeFormEvent.showedError")
};
}  // namespace create_passcode_form_event
using CreatePasscodeFormEvent = std::variant<
    create_passcode_form_event::CurrentPasscodeChanged, create_passcode_form_event::PasscodeChanged,
    create_passcode_form_event::ConfirmPasscodeChanged, create_passcode_form_event::SavedPassword,
    create_passcode_form_event::ShowedError>;

// Holds what was typed in the three steps plus the progress of the save. A state is copied,
// changed and emitted as a whole.
struct CreatePasscodeFormState {
  QString currentPasscode;
  QString passcode;
  QString confirmPasscode;
  // True from the start of a save until it is refused or has succeeded.
  bool isSubmitting = false;
  bool isSubmitSuccess = false;
  // May be true with an empty `errorMessage`: a wrong current PIN found while typing sets the flag
  // without a text.
  bool showError = false;
  // Why the new PIN was not written, in the interface language; empty when nothing failed.
  QString errorMessage;

  // Compares the PINs themselves, so "1234" and "5678" make different states although both print
  // as "<4 digits>".
  bool operator==(const CreatePasscodeFormState&) const = default;
  QString toString() const;
};

// The base is instantiated once, in the .cpp; other users of this header link to that code instead
// of generating their own.
extern template class Bloc<CreatePasscodeFormEvent, CreatePasscodeFormState>;
class CreatePasscodeFormBloc : public Bloc<CreatePasscodeFormEvent, CreatePasscodeFormState> {
  Q_OBJECT
  Q_PROPERTY(bool showError READ showError NOTIFY stateChanged)
  Q_PROPERTY(QString passcode READ passcode NOTIFY stateChanged)
  Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY stateChanged)
  Q_PROPERTY(bool isSubmitSuccess READ isSubmitSuccess NOTIFY stateChanged)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
 public:
  CreatePasscodeFormBloc(std::shared_ptr<IStaffLocalRepository> staff,
                         std::shared_ptr<StorageHelper> settings);

  bool showError() const { return state().showError; }
  // The new PIN is the one of the three that QML can read back.
  QString passcode() const { return state().passcode; }
  bool isSubmitting() const { return state().isSubmitting; }
  bool isSubmitSuccess() const { return state().isSubmitSuccess; }
  QString errorMessage() const { return state().errorMessage; }

  // For QML: the callbacks are functions without arguments.
  Q_INVOKABLE void currentPasscodeChanged(const QString& passcode, const QJSValue& onSuccess,
                                          const QJSValue& onError);
  Q_INVOKABLE void passcodeChanged(const QString& passcode) {
    add(create_passcode_form_event::PasscodeChanged{passcode});
  }
  Q_INVOKABLE void confirmPasscodeChanged(const QString& confirmPasscode) {
    add(create_passcode_form_event::ConfirmPasscodeChanged{confirmPasscode});
  }
  // Takes just the id; the PINs come from the state, so they must have been sent through the
  // typing calls before.
  Q_INVOKABLE void savedPassword(qint64 staffId) {
    add(create_passcode_form_event::SavedPassword{staffId});
  }
  Q_INVOKABLE void showedError() { add(create_passcode_form_event::ShowedError{}); }

 private:
  // The handlers take events by value, so the data and callbacks stay valid in the coroutine while
  // it is paused.
  QCoro::Task<> onCurrentPasscodeChanged(create_passcode_form_event::CurrentPasscodeChanged e,
                                         Emit emitter);
  QCoro::Task<> onPasscodeChanged(create_passcode_form_event::PasscodeChanged e, Emit emitter);
  QCoro::Task<> onConfirmPasscodeChanged(create_passcode_form_event::ConfirmPasscodeChanged e,
                                         Emit emitter);
  QCoro::Task<> onSavedPassword(create_passcode_form_event::SavedPassword e, Emit emitter);
  QCoro::Task<> onShowedError(create_passcode_form_event::ShowedError e, Emit emitter);

  // Shared ownership lets a handler keep its own copy across an await.
  std::shared_ptr<IStaffLocalRepository> m_staff;
  std::shared_ptr<StorageHelper> m_settings;
};

}  // namespace kelvu
