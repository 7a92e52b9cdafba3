#pragma once
// Beside the cashier login page: its own login state holder from the registry, sent its first
// load at once and closed with the page. The QML type
// "CashierLoginPageModel" of "Kelvu.CashierLogin".

#include <QObject>
#include <QString>
#include <memory>

#include "application/cashier_login_form/cashier_login_form_bloc.h"

namespace kelvu {

class CashierLoginPageModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(kelvu::CashierLoginFormBloc* bloc READ bloc CONSTANT)
 public:
  explicit CashierLoginPageModel(QObject* parent = nullptr);
  ~CashierLoginPageModel() override;

  CashierLoginFormBloc* bloc() const { return m_bloc.get(); }

 private:
  std::shared_ptr<CashierLoginFormBloc> m_bloc;
};

}  // namespace kelvu
