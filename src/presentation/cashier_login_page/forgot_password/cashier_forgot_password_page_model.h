#pragma once
// Beside the forgot-password page: the administrator who set the terminal up signs in again,
// and the cashiers' list with their PINs is saved into a folder of their choice. The sign-in
// only unlocks the list: its tokens are not stored and nothing else on the terminal changes.

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "application/login_form/login_bloc.h"
#include "core/folder_picker.h"
#include "core/storage/storage_helper.h"
#include "domain/staff/i_staff_local_repository.h"

namespace kelvu {

class CashierForgotPasswordPageModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(kelvu::LoginBloc* loginBloc READ loginBloc CONSTANT)
  Q_PROPERTY(QString username READ username NOTIFY usernameFilled)
  Q_PROPERTY(bool usernameReadOnly READ usernameReadOnly NOTIFY usernameFilled)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
 public:
  // Takes its sign-in state holder, the staff store, the settings and the folder picker from
  // the registry.
  explicit CashierForgotPasswordPageModel(QObject* parent = nullptr);
  ~CashierForgotPasswordPageModel() override;

  LoginBloc* loginBloc() const { return m_login.get(); }
  QString username() const { return m_username; }
  bool usernameReadOnly() const { return m_usernameReadOnly; }
  // Signing in or saving the list.
  bool busy() const { return m_login->isSubmitting() || m_exporting; }

  // Fills the user name in from the stored access token; the page calls it after its first
  // frame.
  Q_INVOKABLE void start();

 signals:
  void usernameFilled();
  void busyChanged();
  // kind: "success", "error", "info" or "warning".
  void notice(const QString& kind, const QString& message);
  // The page is done and goes back.
  void leave();

 private:
  void onLoginState();
  QCoro::Task<> fillUsername();
  QCoro::Task<> exportCashierList(Tokens tokens);
  void setExporting(bool exporting);

  std::shared_ptr<LoginBloc> m_login;
  std::shared_ptr<IStaffLocalRepository> m_staff;
  std::shared_ptr<StorageHelper> m_settings;
  std::shared_ptr<FolderPicker> m_picker;
  std::optional<SignInResult> m_lastOutcome;
  QString m_username;
  bool m_usernameReadOnly = false;
  bool m_exporting = false;
  bool m_lastBusy = false;
};

}  // namespace kelvu
