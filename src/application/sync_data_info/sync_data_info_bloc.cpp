/*
 * Asks the server for the update check of one organisation and terminal and keeps the answer,
 * success or failure, in the state. A check that runs first puts back the initial state, then
 * waits, then stores the answer with the ids it was asked for, which lets answers() tell whose it
 * is. The getters read that one stored result.
 */
#include "application/sync_data_info/sync_data_info_bloc.h"

#include "domain/organizations/i_organizations_remote_repository.h"

namespace kelvu {

template class Bloc<SyncDataInfoEvent, SyncDataInfoState>;

QString SyncDataInfoState::toString() const {
  ValueTextBuilder text("SyncDataInfoState");
  if (!failureOrSuccess)
    text.field("failureOrSuccess", nullptr);
  else if (failureOrSuccess->isOk())
    text.field("failureOrSuccess", failureOrSuccess->value());
  else
    text.field("failureOrSuccess", failureOrSuccess->error());
  return text.str();
}

SyncDataInfoBloc::SyncDataInfoBloc(std::shared_ptr<IOrganizationsRemoteRepository> repository)
    : Bloc(SyncDataInfoState::initial()), m_repository(std::move(repository)) {
  on<sync_data_info_event::FetchedSyncDataInfo>(&SyncDataInfoBloc::onFetched, EventMode::Debounced);
}

QString SyncDataInfoBloc::failureMessage() const {
  const auto& answer = state().failureOrSuccess;
  // Empty without an answer as well as after a success; hasAnswer tells the two apart.
  return answer && answer->hasError() ? answer->error().message() : QString();
}

std::optional<AboutSyncDataEntity> SyncDataInfoBloc::syncData() const {
  const auto& answer = state().failureOrSuccess;
  if (!answer || answer->hasError()) return std::nullopt;
  return answer->value();
}

QCoro::Task<> SyncDataInfoBloc::onFetched(sync_data_info_event::FetchedSyncDataInfo e,
                                          Emit emitter) {
  // Clears the former answer before the wait, so it cannot pass for the one being fetched.
  emitter(SyncDataInfoState::initial());
  auto answer = co_await m_repository->fetchSyncDataInfo(e.organizationId, e.terminalId, e.tokens);
  emitter(SyncDataInfoState{std::move(answer), e.organizationId, e.terminalId});
}

}  // namespace kelvu

#include "moc_sync_data_info_bloc.cpp"
