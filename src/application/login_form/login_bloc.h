#pragma once
// The account sign-in form: the user name and password as typed, and the outcome of the last
// sign-in (the failure, or the account's tokens). Nothing is stored here; whoever drives the
// form decides what the tokens are for.

#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include "core/bloc.h"
#include "core/value_text.h"
#include "domain/authentication/i_auth_remote_repository.h"
#include "domain/authentication/sign_in_values.h"

namespace kelvu {

namespace login_event {
struct UsernameChanged {
  QString username;
  bool operator==(const UsernameChanged&) const = default;
  KELVU_VALUE_TEXT("LoginEvent.usernameChanged", username)
};
struct PasswordChanged {
  QString password;
  bool operator==(const PasswordChanged&) const = default;
  QString toString() const {
    return QStringLiteral("LoginEvent.passwordChanged(password: <hidden>)");
  }
};
struct Submitted {
  bool operator==(const Submitted&) const = default;
  KELVU_VALUE_TEXT("LoginEvent.submitted")
};
}  // namespace login_event
using LoginEvent = std::variant<login_event::UsernameChanged, login_event::PasswordChanged,
                                login_event::Submitted>;

using SignInResult = NetworkResult<Tokens>;

struct LoginState {
  bool isSubmitting = false;
  // Field errors are shown from the first submission on.
  bool showError = false;
  Username username{QString()};
  Password password{QString()};
  // The outcome of the last completed submission; absent before it and after any typing.
  std::optional<SignInResult> failureOrSuccess;

  bool operator==(const LoginState&) const = default;
  QString toString() const;
};

extern template class Bloc<LoginEvent, LoginState>;
class LoginBloc : public Bloc<LoginEvent, LoginState> {
  Q_OBJECT
  Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY stateChanged)
  Q_PROPERTY(bool showError READ showError NOTIFY stateChanged)
  Q_PROPERTY(bool usernameIsEmpty READ usernameIsEmpty NOTIFY stateChanged)
  Q_PROPERTY(bool passwordIsEmpty READ passwordIsEmpty NOTIFY stateChanged)
 public:
  explicit LoginBloc(std::shared_ptr<IAuthRemoteRepository> repository);

  bool isSubmitting() const { return state().isSubmitting; }
  bool showError() const { return state().showError; }
  bool usernameIsEmpty() const { return !state().username.isValid(); }
  bool passwordIsEmpty() const { return !state().password.isValid(); }

  Q_INVOKABLE void usernameChanged(const QString& username) {
    add(login_event::UsernameChanged{username});
  }
  Q_INVOKABLE void passwordChanged(const QString& password) {
    add(login_event::PasswordChanged{password});
  }
  Q_INVOKABLE void submitted() { add(login_event::Submitted{}); }

 private:
  QCoro::Task<> onUsernameChanged(login_event::UsernameChanged e, Emit emitter);
  QCoro::Task<> onPasswordChanged(login_event::PasswordChanged e, Emit emitter);
  QCoro::Task<> onSubmitted(login_event::Submitted e, Emit emitter);

  std::shared_ptr<IAuthRemoteRepository> m_repository;
};

}  // namespace kelvu
