/*
 * Passes the resend of one shift to the base class as a call on the synchronisation repository,
 * and registers the type with QML when the application object is created.
 */
#include "presentation/settings/logout/shift_resend.h"

#include <QCoreApplication>
#include <QQmlEngine>

namespace kelvu {

void ShiftResend::setShiftId(const QString& shiftId) {
  if (m_shiftId == shiftId) return;
  m_shiftId = shiftId;
  emit shiftIdChanged();
}

bool ShiftResend::send(qint64 posId) {
  if (m_shiftId.isEmpty()) return false;
  // The id is copied into the callback, so a later setShiftId cannot change which shift is sent.
  sendThrough([shiftId = m_shiftId, posId](ISyncRepository& repository) {
    return repository.resendShift(shiftId, posId);
  });
  return true;
}

}  // namespace kelvu

namespace {
void registerShiftResend() {
  qmlRegisterType<kelvu::ShiftResend>("Kelvu.Settings", 1, 0, "ShiftResend");
}
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(registerShiftResend)

#include "moc_shift_resend.cpp"
