#include "infrastructure/sync/sync_gate.h"

#include <qcoro/qcorosignal.h>

#include <QPointer>

namespace kelvu {

QCoro::Task<SyncGate::Pass> SyncGate::enter() {
  // Everyone waiting wakes when the gate is left; the first to run takes it.
  while (m_taken) co_await qCoro(this, &SyncGate::left);
  m_taken = true;
  QPointer<SyncGate> self(this);
  co_return Pass(nullptr, [self](void*) {
    if (!self) return;
    self->m_taken = false;
    emit self->left();
  });
}

}  // namespace kelvu

#include "moc_sync_gate.cpp"
