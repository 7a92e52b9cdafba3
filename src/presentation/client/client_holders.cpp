/*
 * Ties the life of two state holders to the QML items that expose them: a constructor takes one
 * from the injector, the destructor closes it, and a changed, non-empty client id starts a load.
 */
#include "presentation/client/client_holders.h"

#include <QQmlEngine>

#include "core/injector.h"

namespace kelvu {

namespace {
template <typename T>
std::shared_ptr<T> screenHolder() {
  auto bloc = appInjector().get<T>();
  // The shared_ptr owns the object, so the QML garbage collector must never delete it.
  QQmlEngine::setObjectOwnership(bloc.get(), QQmlEngine::CppOwnership);
  return bloc;
}
}  // namespace

ClientDetailsPageModel::ClientDetailsPageModel(QObject* parent)
    : QObject(parent), m_bloc(screenHolder<ClientDetailsBloc>()) {}

ClientDetailsPageModel::~ClientDetailsPageModel() { m_bloc->close(); }

void ClientDetailsPageModel::setClientId(const QString& id) {
  if (id == m_clientId) return;
  m_clientId = id;
  emit clientIdChanged();
  if (!id.isEmpty()) m_bloc->loadClient(id);
}

ClientFormModel::ClientFormModel(QObject* parent)
    : QObject(parent), m_bloc(screenHolder<ClientFormBloc>()) {}

ClientFormModel::~ClientFormModel() { m_bloc->close(); }

}  // namespace kelvu

#include "moc_client_holders.cpp"
