/*
 * Declares the events, the three states and the holder that screens read the connection from. The
 * start event leads to a first report and a subscription, and each report arrives as a change
 * event that selects online or offline. Until the first report has been handled the state stays
 * initial.
 */
#pragma once
// Whether the device has any network connection, as the operating system reports it. Whether
// the server answers is the synchronisation's business.

#include <QMetaObject>
#include <variant>

#include "application/connectivity/reachability_client.h"
#include "core/bloc.h"
#include "core/value_text.h"

namespace kelvu {

namespace connectivity_event {
struct Started {
  bool operator==(const Started&) const = default;
  KELVU_VALUE_TEXT("ConnectivityEvent.started")
};
// Carries the full list of connection kinds, not a difference, so handling the latest one is
// enough to set the state.
struct ConnectionChanged {
  QList<ConnectivityResult> connectivityResults;
  bool operator==(const ConnectionChanged&) const = default;
  KELVU_VALUE_TEXT("ConnectivityEvent.connectionChanged", connectivityResults)
};
}  // namespace connectivity_event
using ConnectivityEvent =
    std::variant<connectivity_event::Started, connectivity_event::ConnectionChanged>;

// Nothing is known yet, so this should be read neither as online nor as offline.
struct ConnectivityInitialState {
  bool operator==(const ConnectivityInitialState&) const = default;
  KELVU_VALUE_TEXT("ConnectivityState.initial")
};
struct ConnectivityOnlineState {
  bool operator==(const ConnectivityOnlineState&) const = default;
  KELVU_VALUE_TEXT("ConnectivityState.online")
};
struct ConnectivityOfflineState {
  bool operator==(const ConnectivityOfflineState&) const = default;
  KELVU_VALUE_TEXT("ConnectivityState.offline")
};
using ConnectivityState =
    std::variant<ConnectivityInitialState, ConnectivityOnlineState, ConnectivityOfflineState>;

// Equal events have to give equal hashes, so a field that takes part in operator== may only be
// hashed by its value.
size_t qHash(const connectivity_event::Started&, size_t seed = 0);
size_t qHash(const connectivity_event::ConnectionChanged& e, size_t seed = 0);

extern template class Bloc<ConnectivityEvent, ConnectivityState>;
class ConnectivityBloc : public Bloc<ConnectivityEvent, ConnectivityState> {
  Q_OBJECT
  // "initial", "online" or "offline", for QML.
  Q_PROPERTY(QString status READ status NOTIFY stateChanged)
 public:
  explicit ConnectivityBloc(std::shared_ptr<ReachabilityClient> client);
  ~ConnectivityBloc() override;

  QString status() const;
  // Has to be called once for reports to flow; constructing the holder neither asks the client nor
  // subscribes.
  Q_INVOKABLE void started() { add(connectivity_event::Started{}); }
  void close() override;

 private:
  QCoro::Task<> onStarted(connectivity_event::Started, Emit emitter);
  QCoro::Task<> onConnectionChanged(connectivity_event::ConnectionChanged e, Emit emitter);

  std::shared_ptr<ReachabilityClient> m_client;
  // Empty until the first answer has arrived; disconnecting it then does nothing, so closing
  // before that is fine.
  QMetaObject::Connection m_subscription;
};

}  // namespace kelvu
