/*
 * Declares the event, the states and the holder behind the sync button. A run goes from loading to
 * the success being shown, then after a pause to the loaded state that carries the downloaded
 * entity; the failed state replaces the success when something goes wrong. The holder is in
 * exactly one state at a time, and its properties are worked out from that state, so no separate
 * flags have to be kept in step.
 */
#pragma once
// The whole customer list downloaded on request from the customer settings, written into the
// local database. A finished download holds its success (or the write's error) for a while
// before the button offers the next one.

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <variant>

#include "application/core/exclusive_sync.h"
#include "core/bloc.h"
#include "core/value_text.h"
#include "domain/clients/client_records.h"

namespace kelvu {

// Declaring the names is enough here, as the holder only keeps shared pointers to them; the source
// file includes the definitions it calls.
class IClientsLocalRepository;
class IOrganizationsRemoteRepository;
class StorageHelper;

namespace clients_list_sync_event {
struct FetchAllClientsList {
  bool operator==(const FetchAllClientsList&) const = default;
  KELVU_VALUE_TEXT("ClientsListSyncEvent.fetchAllClientsList")
};
}  // namespace clients_list_sync_event
using ClientsListSyncEvent = std::variant<clients_list_sync_event::FetchAllClientsList>;

struct ClientsListSyncInitialState {
  bool operator==(const ClientsListSyncInitialState&) const = default;
  KELVU_VALUE_TEXT("ClientsListSyncState.initial")
};
struct ClientsListSyncLoadingState {
  bool operator==(const ClientsListSyncLoadingState&) const = default;
  KELVU_VALUE_TEXT("ClientsListSyncState.loading")
};
// The list has been written and the pause is running. It counts as busy, which is what keeps a
// second download from being offered.
struct ClientsListSyncLoadedSuccessIdleState {
  bool operator==(const ClientsListSyncLoadedSuccessIdleState&) const = default;
  KELVU_VALUE_TEXT("ClientsListSyncState.loadedSuccessIdle")
};
// Follows the pause and no longer counts as busy. It carries what the server sent, also when
// writing that to the database failed.
struct ClientsListSyncLoadedState {
  RemoteClientsEntity success;
  bool operator==(const ClientsListSyncLoadedState&) const = default;
  QString toString() const;
};
struct ClientsListSyncFailedState {
  QString errorMessage;
  bool operator==(const ClientsListSyncFailedState&) const = default;
  KELVU_VALUE_TEXT("ClientsListSyncState.failed", errorMessage)
};
using ClientsListSyncState = std::variant<ClientsListSyncInitialState, ClientsListSyncLoadingState,
                                          ClientsListSyncLoadedSuccessIdleState,
                                          ClientsListSyncLoadedState, ClientsListSyncFailedState>;

extern template class Bloc<ClientsListSyncEvent, ClientsListSyncState>;
class ClientsListSyncBloc : public Bloc<ClientsListSyncEvent, ClientsListSyncState> {
  Q_OBJECT
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
  // The sync button is disabled while a download runs and while its success is shown.
  Q_PROPERTY(bool isBusy READ isBusy NOTIFY stateChanged)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
 public:
  // Five seconds; the constructor takes another length, for instance zero to have the loaded state
  // follow without a noticeable pause.
  static constexpr std::chrono::milliseconds kResultHold{5000};

  using ExclusiveAccess = ExclusiveSync;

  // Without `exclusive` the download starts without waiting for any synchronisation, so a caller
  // that shares the database with them has to pass it.
  ClientsListSyncBloc(std::shared_ptr<IOrganizationsRemoteRepository> remote,
                      std::shared_ptr<StorageHelper> settings,
                      std::shared_ptr<IClientsLocalRepository> clients,
                      std::chrono::milliseconds resultHold = kResultHold,
                      ExclusiveAccess exclusive = {});

  bool isLoading() const { return std::holds_alternative<ClientsListSyncLoadingState>(state()); }
  bool isBusy() const;
  // Empty in every state but the failed one.
  QString errorMessage() const;
  Q_INVOKABLE void fetchAllClientsList() { add(clients_list_sync_event::FetchAllClientsList{}); }

 private:
  QCoro::Task<> onFetch(clients_list_sync_event::FetchAllClientsList, Emit emitter);

  std::shared_ptr<IOrganizationsRemoteRepository> m_remote;
  std::shared_ptr<StorageHelper> m_settings;
  std::shared_ptr<IClientsLocalRepository> m_clients;
  std::chrono::milliseconds m_resultHold;
  // Asked once per run, after the credentials were found; the pass it returns is held until the
  // write has ended.
  ExclusiveAccess m_exclusive;
};

}  // namespace kelvu
