#pragma once
// Every list of customers: watched from the local database with or without balances, narrowed
// in memory by a search text, and a customer switched between active and inactive. A new
// instance per screen; the screen that made it closes it.

#include <QAbstractItemModel>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include "core/bloc.h"
#include "core/list_model/diffing_list_model.h"
#include "domain/clients/i_clients_local_repository.h"

namespace kelvu {

struct ClientsState {
  QList<Client> clients;
  // A watch was asked for and its first list has not arrived.
  bool isLoading = false;
  bool isSaving = false;
  bool isDeleting = false;
  // As typed: neither trimmed nor case-folded.
  QString searchQuery;
  std::optional<QList<Client>> filteredClients;
  // Absent until the first list with balances arrived.
  std::optional<QList<ClientWithBalance>> clientsWithBalance;
  std::optional<QList<ClientWithBalance>> filteredClientsWithBalance;

  bool operator==(const ClientsState&) const = default;
  KELVU_VALUE_TEXT("ClientsState", clients, isLoading, isSaving, isDeleting, searchQuery,
                   filteredClients, clientsWithBalance, filteredClientsWithBalance)
};

namespace clients_event {
struct WatchAllStarted {
  bool operator==(const WatchAllStarted&) const = default;
  KELVU_VALUE_TEXT("ClientsEvent.watchAllStarted")
};
struct WatchActiveStarted {
  bool operator==(const WatchActiveStarted&) const = default;
  KELVU_VALUE_TEXT("ClientsEvent.watchActiveStarted")
};
struct WatchAllWithBalanceStarted {
  bool operator==(const WatchAllWithBalanceStarted&) const = default;
  KELVU_VALUE_TEXT("ClientsEvent.watchAllWithBalanceStarted")
};
struct WatchActiveWithBalanceStarted {
  bool operator==(const WatchActiveWithBalanceStarted&) const = default;
  KELVU_VALUE_TEXT("ClientsEvent.watchActiveWithBalanceStarted")
};
// `watch` numbers the subscription that delivered the list: a list still queued from a
// subscription that was replaced meanwhile is dropped. 0 is taken as the current one.
struct ClientsReceived {
  QList<Client> clients;
  int watch = 0;
  bool operator==(const ClientsReceived&) const = default;
  KELVU_VALUE_TEXT("ClientsEvent.clientsReceived", clients)
};
struct ActiveClientsReceived {
  QList<Client> clients;
  int watch = 0;
  bool operator==(const ActiveClientsReceived&) const = default;
  KELVU_VALUE_TEXT("ClientsEvent.activeClientsReceived", clients)
};
struct ClientsWithBalanceReceived {
  QList<ClientWithBalance> clientsWithBalance;
  int watch = 0;
  bool operator==(const ClientsWithBalanceReceived&) const = default;
  KELVU_VALUE_TEXT("ClientsEvent.clientsWithBalanceReceived", clientsWithBalance)
};
struct ActiveClientsWithBalanceReceived {
  QList<ClientWithBalance> clientsWithBalance;
  int watch = 0;
  bool operator==(const ActiveClientsWithBalanceReceived&) const = default;
  KELVU_VALUE_TEXT("ClientsEvent.activeClientsWithBalanceReceived", clientsWithBalance)
};
struct SearchQueryChanged {
  QString query;
  bool operator==(const SearchQueryChanged&) const = default;
  KELVU_VALUE_TEXT("ClientsEvent.searchQueryChanged", query)
};
struct UpdateClientStatus {
  QString id;
  qint64 status = 0;
  bool operator==(const UpdateClientStatus&) const = default;
  KELVU_VALUE_TEXT("ClientsEvent.updateClientStatus", id, status)
};
}  // namespace clients_event

using ClientsEvent =
    std::variant<clients_event::WatchAllStarted, clients_event::WatchActiveStarted,
                 clients_event::WatchAllWithBalanceStarted,
                 clients_event::WatchActiveWithBalanceStarted, clients_event::ClientsReceived,
                 clients_event::ActiveClientsReceived, clients_event::ClientsWithBalanceReceived,
                 clients_event::ActiveClientsWithBalanceReceived, clients_event::SearchQueryChanged,
                 clients_event::UpdateClientStatus>;

// The search rule of every customer list: an empty query keeps everything; otherwise the query,
// lower-cased but not trimmed, must be part of the lower-cased first or last name, or of the
// phone number as stored.
bool clientMatchesQuery(const Client& client, const QString& query);
QList<Client> filterClients(const QList<Client>& clients, const QString& query);
QList<ClientWithBalance> filterClientsWithBalance(const QList<ClientWithBalance>& clients,
                                                  const QString& query);

// One customer with its balance as a list row, keyed by the customer's id. Roles: id,
// firstName, lastName, fullName, phoneNumber ("" without one), gender, status, barcodeId,
// qrCodeId, avatar ("" without one), balance.
QList<QByteArray> clientRowRoles();
DiffingListModel::Row clientRow(const ClientWithBalance& entry);

extern template class Bloc<ClientsEvent, ClientsState>;
class ClientsBloc : public Bloc<ClientsEvent, ClientsState> {
  Q_OBJECT
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
  Q_PROPERTY(bool isSaving READ isSaving NOTIFY stateChanged)
  Q_PROPERTY(QString searchQuery READ searchQuery NOTIFY stateChanged)
  // The customers with balances as a picker shows them: the searched list, else the whole
  // list, else nothing. Roles: those of clientRowRoles().
  Q_PROPERTY(QAbstractItemModel* clientsWithBalance READ clientsWithBalanceModel CONSTANT)
  // A list with balances has arrived (it may be empty).
  Q_PROPERTY(
      bool hasReceivedClientsWithBalance READ hasReceivedClientsWithBalance NOTIFY stateChanged)
  // The number of customers in the list that arrived, before any search; 0 before one.
  Q_PROPERTY(int receivedClientsCount READ receivedClientsCount NOTIFY stateChanged)

 public:
  explicit ClientsBloc(std::shared_ptr<IClientsLocalRepository> repository);
  ~ClientsBloc() override;

  // Ends both subscriptions, then stops the holder.
  void close() override;

  bool isLoading() const { return state().isLoading; }
  bool isSaving() const { return state().isSaving; }
  QString searchQuery() const { return state().searchQuery; }
  DiffingListModel* clientsWithBalanceModel() const { return m_clientsWithBalance; }
  bool hasReceivedClientsWithBalance() const { return state().clientsWithBalance.has_value(); }
  int receivedClientsCount() const {
    return state().clientsWithBalance ? int(state().clientsWithBalance->size()) : 0;
  }

  // The live subscriptions, for tests: at most one of each kind.
  bool plainWatchActive() const { return m_plain.isActive(); }
  bool balanceWatchActive() const { return m_balance.isActive(); }

  Q_INVOKABLE void watchAll() { add(clients_event::WatchAllStarted{}); }
  Q_INVOKABLE void watchActive() { add(clients_event::WatchActiveStarted{}); }
  Q_INVOKABLE void watchAllWithBalance() { add(clients_event::WatchAllWithBalanceStarted{}); }
  Q_INVOKABLE void watchActiveWithBalance() { add(clients_event::WatchActiveWithBalanceStarted{}); }
  Q_INVOKABLE void search(const QString& query) { add(clients_event::SearchQueryChanged{query}); }
  Q_INVOKABLE void updateClientStatus(const QString& id, qint64 status) {
    add(clients_event::UpdateClientStatus{id, status});
  }
  // What a row's status chip sends: an active customer becomes inactive, any other active.
  Q_INVOKABLE void toggleStatus(const QString& id, qint64 currentStatus) {
    updateClientStatus(id, currentStatus == 1 ? 0 : 1);
  }

 signals:
  // A status change could not be written; once per failed change.
  void statusChangeFailed(const QString& message);

 private:
  QCoro::Task<> onWatchAll(clients_event::WatchAllStarted, Emit emitter);
  QCoro::Task<> onWatchActive(clients_event::WatchActiveStarted, Emit emitter);
  QCoro::Task<> onWatchAllWithBalance(clients_event::WatchAllWithBalanceStarted, Emit emitter);
  QCoro::Task<> onWatchActiveWithBalance(clients_event::WatchActiveWithBalanceStarted,
                                         Emit emitter);
  QCoro::Task<> onClients(clients_event::ClientsReceived e, Emit emitter);
  QCoro::Task<> onActiveClients(clients_event::ActiveClientsReceived e, Emit emitter);
  QCoro::Task<> onClientsWithBalance(clients_event::ClientsWithBalanceReceived e, Emit emitter);
  QCoro::Task<> onActiveClientsWithBalance(clients_event::ActiveClientsWithBalanceReceived e,
                                           Emit emitter);
  QCoro::Task<> onSearch(clients_event::SearchQueryChanged e, Emit emitter);
  QCoro::Task<> onUpdateStatus(clients_event::UpdateClientStatus e, Emit emitter);

  void receivePlain(const QList<Client>& clients, int watch, const Emit& emitter);
  void receiveWithBalance(const QList<ClientWithBalance>& clients, int watch, const Emit& emitter);
  void refreshModel();

  std::shared_ptr<IClientsLocalRepository> m_repository;
  // Replacing a subscription happens in one step on the UI thread, so two watch requests can
  // never leave two of a kind; the numbers tell stale deliveries apart.
  db::Subscription m_plain;
  db::Subscription m_balance;
  int m_plainWatch = 0;
  int m_balanceWatch = 0;
  DiffingListModel* m_clientsWithBalance;
};

}  // namespace kelvu
