#pragma once
// The PIN change dialog's own form state holder: made from the registry with the dialog and
// closed with it, so that a dialog closed half-way stores nothing and leaves nothing behind.

#include <QObject>
#include <memory>

#include "application/local_auth/create_passcode_form/create_passcode_form_bloc.h"

namespace kelvu {

class PincodeChangeForm : public QObject {
  Q_OBJECT
  Q_PROPERTY(kelvu::CreatePasscodeFormBloc* bloc READ bloc CONSTANT)
 public:
  explicit PincodeChangeForm(QObject* parent = nullptr);
  ~PincodeChangeForm() override;

  CreatePasscodeFormBloc* bloc() const { return m_bloc.get(); }

 private:
  std::shared_ptr<CreatePasscodeFormBloc> m_bloc;
};

}  // namespace kelvu
