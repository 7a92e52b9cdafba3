/*
 * Gives a button its own download bloc and turns its states into failed() signals. Only entering
 * the failed state emits: failed, failed tells once; failed, another state, failed tells twice.
 */
#include "presentation/settings/clients/clients_list_sync_holder.h"

#include "core/injector.h"

namespace kelvu {

ClientsListSyncHolder::ClientsListSyncHolder(QObject* parent)
    : QObject(parent), m_bloc(appInjector().get<ClientsListSyncBloc>()) {
  connect(m_bloc.get(), &BlocBase::stateChanged, this, [this] {
    const auto* failure = std::get_if<ClientsListSyncFailedState>(&m_bloc->state());
    if (failure && !m_wasFailed) emit failed(failure->errorMessage);
    m_wasFailed = failure != nullptr;
  });
}

ClientsListSyncHolder::~ClientsListSyncHolder() { m_bloc->close(); }

}  // namespace kelvu

#include "moc_clients_list_sync_holder.cpp"
