#pragma once
// What waits on the server for a newly signed-in terminal: the update check of one organisation
// and terminal, asked with the account's tokens before they are stored. Checks are debounced,
// and only the answer of the latest one reaches the state.

#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include "core/bloc.h"
#include "core/value_text.h"
#include "domain/authentication/tokens.h"
#include "domain/core/network_exception.h"
#include "domain/organizations/organization.h"

namespace kelvu {

class IOrganizationsRemoteRepository;

namespace sync_data_info_event {
struct FetchedSyncDataInfo {
  Tokens tokens;
  qint64 organizationId = 0;
  qint64 terminalId = 0;
  bool operator==(const FetchedSyncDataInfo&) const = default;
  KELVU_VALUE_TEXT("SyncDataInfoEvent.fetchedSyncDataInfo", tokens, organizationId, terminalId)
};
}  // namespace sync_data_info_event
using SyncDataInfoEvent = std::variant<sync_data_info_event::FetchedSyncDataInfo>;

struct SyncDataInfoState {
  // None while no answer is there: at the start and while a check runs.
  std::optional<NetworkResult<AboutSyncDataEntity>> failureOrSuccess;
  // The organisation and terminal the answer is about; 0 without one.
  qint64 organizationId = 0;
  qint64 terminalId = 0;

  static SyncDataInfoState initial() { return {}; }
  bool operator==(const SyncDataInfoState&) const = default;
  QString toString() const;
};

extern template class Bloc<SyncDataInfoEvent, SyncDataInfoState>;
class SyncDataInfoBloc : public Bloc<SyncDataInfoEvent, SyncDataInfoState> {
  Q_OBJECT
  Q_PROPERTY(bool hasAnswer READ hasAnswer NOTIFY stateChanged)
  Q_PROPERTY(bool isSuccess READ isSuccess NOTIFY stateChanged)
  Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY stateChanged)
 public:
  explicit SyncDataInfoBloc(std::shared_ptr<IOrganizationsRemoteRepository> repository);

  bool hasAnswer() const { return state().failureOrSuccess.has_value(); }
  bool isSuccess() const { return hasAnswer() && state().failureOrSuccess->isOk(); }
  QString failureMessage() const;
  // The answer of a successful check.
  std::optional<AboutSyncDataEntity> syncData() const;
  // Whether the answer held is about this organisation and terminal.
  bool answers(qint64 organizationId, qint64 terminalId) const {
    return hasAnswer() && state().organizationId == organizationId &&
           state().terminalId == terminalId;
  }

 private:
  QCoro::Task<> onFetched(sync_data_info_event::FetchedSyncDataInfo e, Emit emitter);

  std::shared_ptr<IOrganizationsRemoteRepository> m_repository;
};

}  // namespace kelvu
