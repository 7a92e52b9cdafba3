/*
 * Runs one customer list download as a single coroutine that reports through the holder's state.
 * It reads the stored access token and organisation id, takes a turn among the synchronisations,
 * fetches the list, writes it to the local database, and only then announces the result. A missing
 * credential, a refused turn or a failed request ends the run at once with the failed state, while
 * an attempted write is followed by a pause and the loaded state.
 */
#include "application/clients_list_sync/clients_list_sync_bloc.h"

#include <qcoro/qcorotimer.h>

#include "core/error_text.h"
#include "core/storage/storage_helper.h"
#include "domain/clients/i_clients_local_repository.h"
#include "domain/organizations/i_organizations_remote_repository.h"
#include "generated/messages.h"

namespace kelvu {

template class Bloc<ClientsListSyncEvent, ClientsListSyncState>;

// Gives only the two totals, never the customers themselves: a count of 120 with 120 results reads
// "RemoteClientsEntity(count: 120, results: 120)".
QString ClientsListSyncLoadedState::toString() const {
  return ValueTextBuilder("ClientsListSyncState.loaded")
      .field("success", QStringLiteral("RemoteClientsEntity(count: %1, results: %2)")
                            .arg(success.count)
                            .arg(success.results.size()))
      .str();
}

ClientsListSyncBloc::ClientsListSyncBloc(std::shared_ptr<IOrganizationsRemoteRepository> remote,
                                         std::shared_ptr<StorageHelper> settings,
                                         std::shared_ptr<IClientsLocalRepository> clients,
                                         std::chrono::milliseconds resultHold,
                                         ExclusiveAccess exclusive)
    : Bloc(ClientsListSyncInitialState{}),
      m_remote(std::move(remote)),
      m_settings(std::move(settings)),
      m_clients(std::move(clients)),
      m_resultHold(resultHold),
      m_exclusive(std::move(exclusive)) {
  on<clients_list_sync_event::FetchAllClientsList>(&ClientsListSyncBloc::onFetch);
}

bool ClientsListSyncBloc::isBusy() const {
  return isLoading() || std::holds_alternative<ClientsListSyncLoadedSuccessIdleState>(state());
}

QString ClientsListSyncBloc::errorMessage() const {
  const auto* failed = std::get_if<ClientsListSyncFailedState>(&state());
  return failed ? failed->errorMessage : QString();
}

QCoro::Task<> ClientsListSyncBloc::onFetch(clients_list_sync_event::FetchAllClientsList,
                                           Emit emitter) {
  // Emitted ahead of the first wait, so isBusy() already holds while the token is being read.
  emitter(ClientsListSyncLoadingState{});
  try {
    const auto accessToken = co_await m_settings->getSecureString(StorageKeys::accessToken);
    const auto organizationId = m_settings->getInt(StorageKeys::selectedOrganizationId);
    if (!accessToken || !organizationId) {
      emitter(
          ClientsListSyncFailedState{QStringLiteral("Access token or organization ID is null")});
      co_return;
    }
    // A synchronisation between its customer upload and the marking of what went up would
    // let this download count an entry twice, or cancel it: the download waits for it and
    // keeps it out until the list is written.
    std::shared_ptr<void> alone;
    // An empty function means no turn has to be taken; testing it first matters, since calling an
    // empty std::function throws.
    if (m_exclusive && !(alone = co_await m_exclusive())) {
      // A log-out is emptying the till: nothing may be written into it now.
      emitter(ClientsListSyncFailedState{S::current().tillIsBeingLoggedOut()});
      co_return;
    }
    const auto downloaded =
        co_await m_remote->fetchAllClientsList(*organizationId, Tokens{{}, *accessToken});
    // Returning here, or an exception from the request, gives up the turn as well, because `alone`
    // is destroyed on leaving the block.
    if (!downloaded) {
      emitter(ClientsListSyncFailedState{downloaded.error().message()});
      co_return;
    }
    try {
      co_await m_clients->updateAllClients(downloaded->results);
      // Given back before the result is shown; otherwise the other synchronisations would also be
      // kept waiting through the pause below.
      alone.reset();
      emitter(ClientsListSyncLoadedSuccessIdleState{});
    } catch (...) {
      alone.reset();
      emitter(ClientsListSyncFailedState{errorText(std::current_exception())});
    }
    // Stands outside the handler because co_await is not allowed inside a catch block. A failed
    // write comes through here too, so its error stays for the pause and then gives way to the
    // loaded state.
    co_await QCoro::sleepFor(m_resultHold);
    emitter(ClientsListSyncLoadedState{downloaded.value()});
  } catch (...) {
    emitter(ClientsListSyncFailedState{errorText(std::current_exception())});
  }
}

}  // namespace kelvu

#include "moc_clients_list_sync_bloc.cpp"
