#pragma once
// Beside a customer list download button: a download holder of the button's own, taken from
// the registry when the button is made and closed with it, and one notice per failed pull.

#include <QObject>
#include <QString>
#include <memory>

#include "application/clients_list_sync/clients_list_sync_bloc.h"

namespace kelvu {

class ClientsListSyncHolder : public QObject {
  Q_OBJECT
  Q_PROPERTY(kelvu::ClientsListSyncBloc* bloc READ bloc CONSTANT)

 public:
  explicit ClientsListSyncHolder(QObject* parent = nullptr);
  ~ClientsListSyncHolder() override;

  ClientsListSyncBloc* bloc() const { return m_bloc.get(); }

 signals:
  // A pull failed; once per failure, with the error's text.
  void failed(const QString& message);

 private:
  std::shared_ptr<ClientsListSyncBloc> m_bloc;
  bool m_wasFailed = false;
};

}  // namespace kelvu
