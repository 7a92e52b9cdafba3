#include "presentation/core/sync_followers.h"

namespace kelvu {

std::optional<OrgSettings> orgSettingsOf(const SyncState& state) {
  if (!state.checkUpdatesData) return std::nullopt;
  return state.checkUpdatesData->orgSettings;
}

bool reportsChangedPriceTypes(const SyncState& state) {
  return state.checkUpdatesData && state.checkUpdatesData->priceTypes > 0;
}

SyncFollower::SyncFollower(SyncBloc* sync, PriceTypeBloc* priceTypes, TerminalWatcherBloc* terminal,
                           Warn onPriceTypeDropped, QObject* parent)
    : QObject(parent),
      m_sync(sync),
      m_priceTypes(priceTypes),
      m_terminal(terminal),
      m_warn(std::move(onPriceTypeDropped)) {
  // Only what happens from now on counts.
  m_lastSuccess = sync->state().lastUpdateDate;
  connect(sync, &BlocBase::stateChanged, this, &SyncFollower::onSyncState);
}

void SyncFollower::onSyncState() {
  if (!m_sync) return;
  const SyncState& state = m_sync->state();
  // A pass that has just succeeded, told by its exact time rather than the shown one: two
  // passes within a second are both followed. The state keeps its update check until the next
  // pass succeeds, so each is followed once, not on every state after it.
  const bool succeeded = !state.isSyncing && !state.networkException && state.checkUpdatesData &&
                         state.lastUpdateDate != m_lastSuccess;
  if (!succeeded) return;
  m_lastSuccess = state.lastUpdateDate;
  if (m_terminal)
    m_terminal->add(terminal_watcher_event::OrganizationUpdated{orgSettingsOf(state)});
  if (reportsChangedPriceTypes(state) && m_priceTypes) {
    QPointer<SyncFollower> self(this);
    m_priceTypes->add(price_type_event::Reloaded{[self] {
      if (self && self->m_warn) self->m_warn();
    }});
  }
}

}  // namespace kelvu
