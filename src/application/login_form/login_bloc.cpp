/*
 * Turns typing and submitting in the sign-in form into new LoginState values. Each handler copies
 * the current state, changes the copy and emits it; typing also clears the last outcome. A
 * submission emits a busy state, asks the repository only when both fields are valid, then emits
 * the finished state with the result.
 */
#include "application/login_form/login_bloc.h"

namespace kelvu {

template class Bloc<LoginEvent, LoginState>;

QString LoginState::toString() const {
  QString outcome = QStringLiteral("null");
  if (failureOrSuccess)
    outcome = failureOrSuccess->isOk() ? failureOrSuccess->value().toString()
                                       : failureOrSuccess->error().toString();
  return ValueTextBuilder("LoginState")
      .field("isSubmitting", isSubmitting)
      .field("showError", showError)
      .field("username", username)
      .field("password", password)
      .field("failureOrSuccess", outcome)
      .str();
}

LoginBloc::LoginBloc(std::shared_ptr<IAuthRemoteRepository> repository)
    : Bloc(LoginState{}), m_repository(std::move(repository)) {
  on<login_event::UsernameChanged>(&LoginBloc::onUsernameChanged);
  on<login_event::PasswordChanged>(&LoginBloc::onPasswordChanged);
  // A second submission while one waits for the server (Enter pressed again) is ignored: it
  // would only send the same credentials twice.
  on<login_event::Submitted>(&LoginBloc::onSubmitted, EventMode::Droppable);
}

QCoro::Task<> LoginBloc::onUsernameChanged(login_event::UsernameChanged e, Emit emitter) {
  auto s = emitter.state();
  s.username = Username(e.username);
  s.failureOrSuccess.reset();
  emitter(s);
  co_return;
}

QCoro::Task<> LoginBloc::onPasswordChanged(login_event::PasswordChanged e, Emit emitter) {
  auto s = emitter.state();
  s.password = Password(e.password);
  s.failureOrSuccess.reset();
  emitter(s);
  co_return;
}

QCoro::Task<> LoginBloc::onSubmitted(login_event::Submitted, Emit emitter) {
  auto s = emitter.state();
  s.isSubmitting = true;
  s.showError = false;
  s.failureOrSuccess.reset();
  emitter(s);

  std::optional<SignInResult> result;
  // With an invalid field nothing is sent and result stays empty, so the final state has showError
  // set but no failureOrSuccess.
  if (s.username.isValid() && s.password.isValid()) {
    auto repository = m_repository;
    result = co_await repository->signIn(s.username, s.password);
  }
  if (emitter.isDone()) co_return;

  // Read again after the wait, because text typed meanwhile has changed the state and writing back
  // s would undo it.
  auto done = emitter.state();
  done.isSubmitting = false;
  done.showError = true;
  done.failureOrSuccess = std::move(result);
  emitter(done);
}

}  // namespace kelvu

#include "moc_login_bloc.cpp"
