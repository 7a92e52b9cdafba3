#include "infrastructure/sync/sync_gate.h"

#include <qcoro/qcorosignal.h>

#include <QPointer>

namespace kelvu {

QCoro::Task<SyncGate::Pass> SyncGate::enter() {
  // Everyone waiting wakes when the gate is left; the first to run takes it.
  while (m_taken && !isShut()) co_await qCoro(this, &SyncGate::left);
  if (isShut()) co_return Pass();
  co_return take(false);
}

QCoro::Task<SyncGate::Pass> SyncGate::shut() {
  ++m_shutters;
  while (m_taken) co_await qCoro(this, &SyncGate::left);
  co_return take(true);
}

SyncGate::Pass SyncGate::take(bool shutting) {
  m_taken = true;
  QPointer<SyncGate> self(this);
  // Not null, so that a pass tells itself from a refusal.
  return Pass(static_cast<void*>(this), [self, shutting](void*) {
    if (!self) return;
    self->m_taken = false;
    if (shutting) --self->m_shutters;
    emit self->left();
  });
}

}  // namespace kelvu

#include "moc_sync_gate.cpp"
