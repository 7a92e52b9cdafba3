/*
 * Follows customer lists in the local repository, plain and with balances, narrows them by a
 * search text and shows the lists with balances as model rows. A start event opens a subscription
 * whose callback queues a received event; receivePlain or receiveWithBalance then stores the list
 * next to its filtered copy. The two kinds have their own subscription and counter, so restarting
 * one does not discard lists of the other. A status change is written to the repository and leaves
 * the lists in the state untouched.
 */
#include "application/clients/clients_bloc.h"

#include "core/error_text.h"
#include "domain/sync/sync_backlog.h"

namespace kelvu {

template class Bloc<ClientsEvent, ClientsState>;

// Tests first name, last name and phone separately, the names without regard to case. "ANN" finds
// Joanna, but "ann lee" does not find Ann Lee, because neither name contains the whole text. An
// empty query matches everyone.
bool clientMatchesQuery(const Client& client, const QString& query) {
  if (query.isEmpty()) return true;
  const QString lower = query.toLower();
  return client.firstName.toLower().contains(lower) || client.lastName.toLower().contains(lower) ||
         (client.phoneNumber && client.phoneNumber->contains(lower));
}

QList<Client> filterClients(const QList<Client>& clients, const QString& query) {
  // Returning the list itself shares its data instead of building a second copy entry by entry.
  // The loop below keeps the order of the source.
  if (query.isEmpty()) return clients;
  QList<Client> out;
  for (const auto& c : clients)
    if (clientMatchesQuery(c, query)) out.append(c);
  return out;
}

// Same rule as filterClients, applied to the customer inside each entry; the balance plays no part
// in the match.
QList<ClientWithBalance> filterClientsWithBalance(const QList<ClientWithBalance>& clients,
                                                  const QString& query) {
  if (query.isEmpty()) return clients;
  QList<ClientWithBalance> out;
  for (const auto& c : clients)
    if (clientMatchesQuery(c.client, query)) out.append(c);
  return out;
}

// The order is tied to the values in clientRow. A role added or moved here needs the same change
// there, or views read the wrong column.
QList<QByteArray> clientRowRoles() {
  return {"id",        "firstName", "lastName", "fullName", "phoneNumber", "gender",     "status",
          "barcodeId", "qrCodeId",  "avatar",   "balance",  "refused",     "unconfirmed"};
}

// Builds one row keyed by the customer's id. The last two values are flags: refused is true once a
// refusal reason is present, and unconfirmed turns true when the count reaches the limit, not
// first when it passes it.
DiffingListModel::Row clientRow(const ClientWithBalance& entry) {
  const Client& c = entry.client;
  return DiffingListModel::Row{
      c.id,
      {c.id, c.firstName, c.lastName, c.firstName + QLatin1Char(' ') + c.lastName,
       c.phoneNumber.value_or(QString()), c.gender, c.status, c.barcodeId, c.qrCodeId,
       c.avatar.value_or(QString()), entry.balance, c.refusalReason.has_value(),
       c.unconfirmedUploads >= kUnconfirmedUploadsLimit}};
}

ClientsBloc::ClientsBloc(std::shared_ptr<IClientsLocalRepository> repository)
    : Bloc(ClientsState{}),
      m_repository(std::move(repository)),
      m_clientsWithBalance(new DiffingListModel(clientRowRoles(), this)) {
  on<clients_event::WatchAllStarted>(&ClientsBloc::onWatchAll);
  on<clients_event::WatchActiveStarted>(&ClientsBloc::onWatchActive);
  on<clients_event::WatchAllWithBalanceStarted>(&ClientsBloc::onWatchAllWithBalance);
  on<clients_event::WatchActiveWithBalanceStarted>(&ClientsBloc::onWatchActiveWithBalance);
  on<clients_event::ClientsReceived>(&ClientsBloc::onClients);
  on<clients_event::ActiveClientsReceived>(&ClientsBloc::onActiveClients);
  on<clients_event::ClientsWithBalanceReceived>(&ClientsBloc::onClientsWithBalance);
  on<clients_event::ActiveClientsWithBalanceReceived>(&ClientsBloc::onActiveClientsWithBalance);
  on<clients_event::SearchQueryChanged>(&ClientsBloc::onSearch);
  on<clients_event::UpdateClientStatus>(&ClientsBloc::onUpdateStatus);
  connect(this, &BlocBase::stateChanged, this, &ClientsBloc::refreshModel);
}

// The callbacks capture this, so an object destroyed without close() must still cancel its
// subscriptions. The qualified call states that the version of this class runs, as a virtual call
// from a destructor would do anyway.
ClientsBloc::~ClientsBloc() { ClientsBloc::close(); }

void ClientsBloc::close() {
  m_plain.cancel();
  m_balance.cancel();
  Bloc::close();
}

// Prefers the filtered list, then the full one, then no rows. A search without matches gives a
// filtered list that is present but empty, so the model shows nothing instead of falling back to
// the full list.
void ClientsBloc::refreshModel() {
  static const QList<ClientWithBalance> none;
  const auto& s = state();
  const auto& shown = s.filteredClientsWithBalance ? *s.filteredClientsWithBalance
                      : s.clientsWithBalance       ? *s.clientsWithBalance
                                                   : none;
  m_clientsWithBalance->setItems(shown, clientRow);
}

namespace {
// The flag is shared by plain and balance watches, and the first accepted list of either kind
// lowers it.
void startLoading(const ClientsBloc::Emit& emitter) {
  emitter.update([](ClientsState& s) { s.isLoading = true; });
}
}  // namespace

QCoro::Task<> ClientsBloc::onWatchAll(clients_event::WatchAllStarted, Emit emitter) {
  startLoading(emitter);
  // Numbers this watch so that lists still queued from an earlier one can be told apart. The
  // counter rises before subscribing, so even a list delivered at once carries the current number.
  const int watch = ++m_plainWatch;
  m_plain = m_repository->watchClients(this, [this, watch](const QList<Client>& clients) {
    add(clients_event::ClientsReceived{clients, watch});
  });
  co_return;
}

QCoro::Task<> ClientsBloc::onWatchActive(clients_event::WatchActiveStarted, Emit emitter) {
  startLoading(emitter);
  const int watch = ++m_plainWatch;
  // Shares the subscription and counter with onWatchAll, so whichever of the two was started last
  // decides which plain lists are accepted.
  m_plain = m_repository->watchActiveClients(this, [this, watch](const QList<Client>& clients) {
    add(clients_event::ActiveClientsReceived{clients, watch});
  });
  co_return;
}

QCoro::Task<> ClientsBloc::onWatchAllWithBalance(clients_event::WatchAllWithBalanceStarted,
                                                 Emit emitter) {
  startLoading(emitter);
  // Counted apart from the plain watches: starting this one leaves queued plain lists valid.
  const int watch = ++m_balanceWatch;
  m_balance = m_repository->watchClientsWithBalance(
      this, [this, watch](const QList<ClientWithBalance>& clients) {
        add(clients_event::ClientsWithBalanceReceived{clients, watch});
      });
  co_return;
}

QCoro::Task<> ClientsBloc::onWatchActiveWithBalance(clients_event::WatchActiveWithBalanceStarted,
                                                    Emit emitter) {
  startLoading(emitter);
  const int watch = ++m_balanceWatch;
  // Replaces the balance watch of onWatchAllWithBalance, just as the two plain watches replace one
  // another.
  m_balance = m_repository->watchActiveClientsWithBalance(
      this, [this, watch](const QList<ClientWithBalance>& clients) {
        add(clients_event::ActiveClientsWithBalanceReceived{clients, watch});
      });
  co_return;
}

void ClientsBloc::receivePlain(const QList<Client>& clients, int watch, const Emit& emitter) {
  // Drops a list from a superseded watch. If watch 1 queued a list and watch 2 started before it
  // was handled, 1 differs from 2 and the list is ignored. A number of 0 skips the check.
  if (watch != 0 && watch != m_plainWatch) return;
  emitter.update([&](ClientsState& s) {
    s.clients = clients;
    // Filters with the stored query, so a list arriving during a search stays narrowed.
    s.filteredClients = filterClients(clients, s.searchQuery);
    s.isLoading = false;
  });
}

void ClientsBloc::receiveWithBalance(const QList<ClientWithBalance>& clients, int watch,
                                     const Emit& emitter) {
  // The same check as in receivePlain, against the counter of the balance watches.
  if (watch != 0 && watch != m_balanceWatch) return;
  emitter.update([&](ClientsState& s) {
    s.clientsWithBalance = clients;
    s.filteredClientsWithBalance = filterClientsWithBalance(clients, s.searchQuery);
    s.isLoading = false;
  });
}

QCoro::Task<> ClientsBloc::onClients(clients_event::ClientsReceived e, Emit emitter) {
  receivePlain(e.clients, e.watch, emitter);
  co_return;
}

QCoro::Task<> ClientsBloc::onActiveClients(clients_event::ActiveClientsReceived e, Emit emitter) {
  receivePlain(e.clients, e.watch, emitter);
  co_return;
}

QCoro::Task<> ClientsBloc::onClientsWithBalance(clients_event::ClientsWithBalanceReceived e,
                                                Emit emitter) {
  receiveWithBalance(e.clientsWithBalance, e.watch, emitter);
  co_return;
}

QCoro::Task<> ClientsBloc::onActiveClientsWithBalance(
    clients_event::ActiveClientsWithBalanceReceived e, Emit emitter) {
  receiveWithBalance(e.clientsWithBalance, e.watch, emitter);
  co_return;
}

QCoro::Task<> ClientsBloc::onSearch(clients_event::SearchQueryChanged e, Emit emitter) {
  emitter.update([&](ClientsState& s) {
    s.searchQuery = e.query;
    s.filteredClients = filterClients(s.clients, e.query);
    // A balance list that has not arrived counts as empty, so the filtered list becomes present
    // with no entries. The stored query is applied once receiveWithBalance gets the real list.
    s.filteredClientsWithBalance = filterClientsWithBalance(
        s.clientsWithBalance.value_or(QList<ClientWithBalance>{}), e.query);
  });
  co_return;
}

QCoro::Task<> ClientsBloc::onUpdateStatus(clients_event::UpdateClientStatus e, Emit emitter) {
  emitter.update([](ClientsState& s) { s.isSaving = true; });
  // This object may be destroyed during the await. The pointer lets the end of the handler detect
  // that, and the local copy keeps the repository alive for the call.
  QPointer<ClientsBloc> self(this);
  auto repository = m_repository;
  std::optional<QString> failure;
  try {
    co_await repository->updateClientStatus(e.id, e.status);
  } catch (...) {
    failure = errorText(std::current_exception());
    devLogError(QStringLiteral("status change failed: ") + *failure, QStringLiteral("ClientsBloc"));
  }
  // A failed change must not leave the list looking busy for ever.
  emitter.update([](ClientsState& s) { s.isSaving = false; });
  // Emitted after isSaving is lowered, so a slot reading the state no longer finds it busy with
  // this change.
  if (failure && self && !emitter.isDone()) emit statusChangeFailed(*failure);
}

}  // namespace kelvu

#include "moc_clients_bloc.cpp"
