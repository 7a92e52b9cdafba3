#pragma once
// QML items that take a new state holder from the registry for the screen that declares them
// and close it when the screen goes.

#include <QObject>
#include <QString>
#include <memory>

#include "application/client_details/client_details_bloc.h"
#include "application/client_form/client_form_bloc.h"

namespace kelvu {

// The customer details page's holder; sends the first load once the id is set.
class ClientDetailsPageModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(kelvu::ClientDetailsBloc* bloc READ bloc CONSTANT)
  Q_PROPERTY(QString clientId READ clientId WRITE setClientId NOTIFY clientIdChanged)
 public:
  explicit ClientDetailsPageModel(QObject* parent = nullptr);
  ~ClientDetailsPageModel() override;
  ClientDetailsBloc* bloc() const { return m_bloc.get(); }
  QString clientId() const { return m_clientId; }
  void setClientId(const QString& id);
 signals:
  void clientIdChanged();

 private:
  std::shared_ptr<ClientDetailsBloc> m_bloc;
  QString m_clientId;
};

// The add-customer dialog's holder.
class ClientFormModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(kelvu::ClientFormBloc* bloc READ bloc CONSTANT)
 public:
  explicit ClientFormModel(QObject* parent = nullptr);
  ~ClientFormModel() override;
  ClientFormBloc* bloc() const { return m_bloc.get(); }

 private:
  std::shared_ptr<ClientFormBloc> m_bloc;
};

}  // namespace kelvu
