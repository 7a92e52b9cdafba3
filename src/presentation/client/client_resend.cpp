#include "presentation/client/client_resend.h"

#include <QPointer>

#include "core/error_text.h"
#include "core/injector.h"
#include "domain/sync/i_sync_repository.h"

namespace kelvu {

void ClientResend::setClientId(const QString& clientId) {
  if (m_clientId == clientId) return;
  m_clientId = clientId;
  emit clientIdChanged();
}

bool ClientResend::send(qint64 posId) {
  if (m_clientId.isEmpty()) return false;
  sendNow(m_clientId, posId);
  return true;
}

QCoro::Task<> ClientResend::sendNow(QString clientId, qint64 posId) {
  QPointer<ClientResend> self(this);
  std::optional<NetworkResult<Unit>> result;
  QString error;
  try {
    auto repository = appInjector().get<ISyncRepository>();
    result = co_await repository->resendClient(clientId, posId);
  } catch (...) {
    error = errorText(std::current_exception());
  }
  if (!self) co_return;
  if (!result) {
    finish(false, error);
  } else if (result->hasError()) {
    finish(false, result->error().message());
  } else {
    synchronise();
    finish(true);
  }
}

}  // namespace kelvu

#include "moc_client_resend.cpp"
