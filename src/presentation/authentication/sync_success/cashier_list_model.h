#pragma once
// Beside the cashier-list card: its own state holder, which builds the list at once, and where
// "All done" leads.

#include <QObject>
#include <memory>

#include "application/sync_success_page_bloc/sync_success_page_bloc.h"

namespace kelvu {

class CashierListModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(kelvu::SyncSuccessPageBloc* bloc READ bloc CONSTANT)
 public:
  // Takes its state holder from the registry and asks it for the list.
  explicit CashierListModel(QObject* parent = nullptr);
  ~CashierListModel() override;

  SyncSuccessPageBloc* bloc() const { return m_bloc.get(); }

  // The terminal when a cashier's session is open, else the cashier login, in place of every
  // page.
  Q_INVOKABLE void allDone();

 private:
  std::shared_ptr<SyncSuccessPageBloc> m_bloc;
};

}  // namespace kelvu
