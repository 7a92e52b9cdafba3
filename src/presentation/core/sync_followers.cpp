#include "presentation/core/sync_followers.h"

#include <utility>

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
  connect(sync, &BlocBase::stateChanged, this, &SyncFollower::onSyncState);
}

void SyncFollower::onSyncState() {
  if (!m_sync) return;
  const SyncState& state = m_sync->state();
  // Each pass is followed once, when it ends well. Passes are told apart by their running state,
  // not by their time: two passes can end within the same millisecond.
  if (state.isSyncing) {
    m_passRunning = true;
    return;
  }
  if (!m_passRunning) return;
  m_passRunning = false;
  const bool asked = std::exchange(m_asked, false);
  if (state.networkException) {
    const QString failure = state.networkException->toString();
    if (m_failureNotice && (asked || m_toldFailure != failure))
      m_failureNotice(*state.networkException);
    m_toldFailure = failure;
    return;
  }
  m_toldFailure.reset();
  if (!state.checkUpdatesData) return;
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
