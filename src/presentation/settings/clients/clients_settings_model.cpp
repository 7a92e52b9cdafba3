/*
 * Shows the customers a bloc watches, narrowed by the search text. Each new state or query runs
 * refresh(), which sets the rows and the view together before viewChanged() goes out.
 */
#include "presentation/settings/clients/clients_settings_model.h"

#include "core/injector.h"
#include "generated/messages.h"

namespace kelvu {

ClientsSettingsModel::ClientsSettingsModel(QObject* parent)
    : QObject(parent),
      m_bloc(appInjector().get<ClientsBloc>()),
      m_clients(new DiffingListModel(clientRowRoles(), this)) {
  connect(m_bloc.get(), &BlocBase::stateChanged, this, &ClientsSettingsModel::refresh);
  connect(m_bloc.get(), &ClientsBloc::statusChangeFailed, this, [this](const QString& message) {
    emit notice(QStringLiteral("error"), S().errorOccurred(message));
  });
  m_bloc->watchAllWithBalance();
  // Gives `m_view` a value at once; it would otherwise stay empty until the first state change.
  refresh();
}

ClientsSettingsModel::~ClientsSettingsModel() { m_bloc->close(); }

void ClientsSettingsModel::setQuery(const QString& query) {
  if (query == m_query) return;
  m_query = query;
  emit queryChanged();
  refresh();
}

void ClientsSettingsModel::refresh() {
  const auto& s = m_bloc->state();
  QString view;
  if (!s.clientsWithBalance) {
    // Nothing has arrived yet: the first list is on its way, never "no results".
    view = QStringLiteral("loading");
    m_clients->setRows({});
  } else if (s.clientsWithBalance->isEmpty()) {
    view = s.isLoading ? QStringLiteral("loading") : QStringLiteral("empty");
    m_clients->setRows({});
  } else {
    m_clients->setItems(filterClientsWithBalance(*s.clientsWithBalance, m_query), clientRow);
    // Customers exist here, so no rows after the filter means the search left none.
    view = m_clients->rowCount() == 0 ? QStringLiteral("noResults") : QStringLiteral("list");
  }
  if (view != m_view) m_view = view;
  // Emitted even for the same view, because `count` shares this signal: going from 5 rows to 3
  // keeps "list".
  emit viewChanged();
}

}  // namespace kelvu

#include "moc_clients_settings_model.cpp"
