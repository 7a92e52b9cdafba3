#pragma once
// Beside the account sign-in page: its sign-in state holder, and what each completed sign-in
// leads to (an error notice, or the organisation and terminal selection with the tokens).

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "application/login_form/login_bloc.h"

namespace kelvu {

class SelectionSheetModel;

class LoginFormPageModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(kelvu::LoginBloc* loginBloc READ loginBloc CONSTANT)
 public:
  // Takes its state holder from the registry.
  explicit LoginFormPageModel(QObject* parent = nullptr);
  ~LoginFormPageModel() override;

  LoginBloc* loginBloc() const { return m_login.get(); }
  // A new selection sheet's state for the tokens of the last sign-in; the caller owns it.
  Q_INVOKABLE kelvu::SelectionSheetModel* newSelectionSheet();

 signals:
  void failure(const QString& message);
  void signedIn();

 private:
  void onLoginState();

  std::shared_ptr<LoginBloc> m_login;
  std::optional<SignInResult> m_lastOutcome;
  Tokens m_tokens;
};

}  // namespace kelvu
