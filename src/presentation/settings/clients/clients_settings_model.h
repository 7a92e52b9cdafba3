#pragma once
// Beside the customer settings pages: every customer with its balance, watched through a
// customer list holder of the page's own, narrowed by the page's search text, and what the
// list area shows.

#include <QAbstractItemModel>
#include <QObject>
#include <QString>
#include <memory>

#include "application/clients/clients_bloc.h"
#include "core/list_model/diffing_list_model.h"

namespace kelvu {

class ClientsSettingsModel : public QObject {
  Q_OBJECT
  // For the rows' status toggles.
  Q_PROPERTY(kelvu::ClientsBloc* bloc READ bloc CONSTANT)
  Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
  // The customers that pass the search, in the list's order. Roles: those of clientRowRoles().
  Q_PROPERTY(QAbstractItemModel* clients READ clients CONSTANT)
  Q_PROPERTY(int count READ count NOTIFY viewChanged)
  // What the list area shows: "loading", "empty" (no customer at all), "noResults" or "list".
  Q_PROPERTY(QString view READ view NOTIFY viewChanged)

 public:
  // Takes a new customer list holder from the registry and starts watching every customer with
  // its balance.
  explicit ClientsSettingsModel(QObject* parent = nullptr);
  ~ClientsSettingsModel() override;

  ClientsBloc* bloc() const { return m_bloc.get(); }
  QString query() const { return m_query; }
  void setQuery(const QString& query);
  DiffingListModel* clients() const { return m_clients; }
  int count() const { return m_clients->rowCount(); }
  QString view() const { return m_view; }

 signals:
  void queryChanged();
  void viewChanged();
  // kind: "error".
  void notice(const QString& kind, const QString& message);

 private:
  void refresh();
  std::shared_ptr<ClientsBloc> m_bloc;
  QString m_query;
  QString m_view;
  DiffingListModel* m_clients;
};

}  // namespace kelvu
