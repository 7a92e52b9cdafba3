/*
 * Turns the client's reports into an online or offline state. Starting asks once for the present
 * connections and then subscribes to changes; both routes feed the same event, so the state is
 * decided in one handler.
 */
#include "application/connectivity/connectivity_bloc.h"

namespace kelvu {

template class Bloc<ConnectivityEvent, ConnectivityState>;

size_t qHash(const connectivity_event::Started&, size_t seed) {
  return qHash(QStringLiteral("ConnectivityEvent.started"), seed);
}

// Mixes in the kinds in list order, in line with operator==, for which a different order is a
// different event.
size_t qHash(const connectivity_event::ConnectionChanged& e, size_t seed) {
  seed = qHash(QStringLiteral("ConnectivityEvent.connectionChanged"), seed);
  for (auto r : e.connectivityResults) seed = qHashMulti(seed, static_cast<int>(r));
  return seed;
}

ConnectivityBloc::ConnectivityBloc(std::shared_ptr<ReachabilityClient> client)
    : Bloc(ConnectivityInitialState{}), m_client(std::move(client)) {
  on<connectivity_event::Started>(&ConnectivityBloc::onStarted);
  on<connectivity_event::ConnectionChanged>(&ConnectivityBloc::onConnectionChanged);
}

ConnectivityBloc::~ConnectivityBloc() { QObject::disconnect(m_subscription); }

// The subscription goes first, so no later report adds an event to a closed holder.
void ConnectivityBloc::close() {
  QObject::disconnect(m_subscription);
  Bloc::close();
}

QString ConnectivityBloc::status() const {
  if (std::holds_alternative<ConnectivityOnlineState>(state())) return QStringLiteral("online");
  if (std::holds_alternative<ConnectivityOfflineState>(state())) return QStringLiteral("offline");
  return QStringLiteral("initial");
}

QCoro::Task<> ConnectivityBloc::onStarted(connectivity_event::Started, Emit emitter) {
  // The holder may be destroyed while the answer is awaited. The guard notices that, and the local
  // copy keeps the client alive meanwhile.
  QPointer<ConnectivityBloc> self(this);
  auto client = m_client;
  const auto results = co_await client->checkConnectivity();
  // `self` has to be tested first, since isClosed() would read a destroyed object.
  if (!self || isClosed()) co_return;
  add(connectivity_event::ConnectionChanged{results});
  // A second start replaces the subscription; without this each change would be handled twice.
  QObject::disconnect(m_subscription);
  m_subscription = connect(client.get(), &ReachabilityClient::connectivityChanged, this,
                           [this](const QList<ConnectivityResult>& changed) {
                             add(connectivity_event::ConnectionChanged{changed});
                           });
}

QCoro::Task<> ConnectivityBloc::onConnectionChanged(connectivity_event::ConnectionChanged e,
                                                    Emit emitter) {
  devLog(QStringLiteral("connectivityResults ->> ") + valueText(e.connectivityResults));
  // Only a list containing `none` is offline: {other}, and even an empty list, counts as online.
  if (noConnection(e.connectivityResults))
    emitter(ConnectivityOfflineState{});
  else
    emitter(ConnectivityOnlineState{});
  // Nothing is awaited here; this statement is what makes the function a coroutine.
  co_return;
}

}  // namespace kelvu

#include "moc_connectivity_bloc.cpp"
