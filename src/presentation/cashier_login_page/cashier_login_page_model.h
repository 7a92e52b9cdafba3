#pragma once
// Beside the cashier login page: its own login state holder from the registry, sent its first
// load at once and closed with the page, and the addresses of the cashiers' avatars. The QML type
// "CashierLoginPageModel" of "Kelvu.CashierLogin".

#include <QObject>
#include <QString>
#include <memory>

#include "application/cashier_login_form/cashier_login_form_bloc.h"

namespace kelvu {

// A staff member's avatar address: a path on the back office's media host, or a full address
// as it is; empty for none.
QString staffAvatarUrl(const QString& path);

class CashierLoginPageModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(kelvu::CashierLoginFormBloc* bloc READ bloc CONSTANT)
 public:
  explicit CashierLoginPageModel(QObject* parent = nullptr);
  ~CashierLoginPageModel() override;

  CashierLoginFormBloc* bloc() const { return m_bloc.get(); }
  // The avatar's address: a path on the back office's media host; empty for none.
  Q_INVOKABLE QString avatarUrl(const QString& path) const;

 private:
  std::shared_ptr<CashierLoginFormBloc> m_bloc;
};

}  // namespace kelvu
