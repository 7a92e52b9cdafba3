/*
 * Supplies the customer-specific part of a resend: the base class handles the terminal, the busy
 * state and the outcome.
 */
#include "presentation/client/client_resend.h"

namespace kelvu {

void ClientResend::setClientId(const QString& clientId) {
  if (m_clientId == clientId) return;
  m_clientId = clientId;
  emit clientIdChanged();
}

bool ClientResend::send(qint64 posId) {
  if (m_clientId.isEmpty()) return false;
  // The id is captured by value, so a later setClientId() does not change which customer a running
  // resend is for.
  sendThrough([clientId = m_clientId, posId](ISyncRepository& repository) {
    return repository.resendClient(clientId, posId);
  });
  return true;
}

}  // namespace kelvu

#include "moc_client_resend.cpp"
