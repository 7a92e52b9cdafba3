#pragma once
// The resend button of a customer the server refused: sends that customer alone, with the money
// of its ledger not yet sent, for the signed-in terminal; once the server took it, a
// synchronisation starts at once, which sends the orders that waited for it. QML: import
// Kelvu.Clients, type ClientResend.

#include "presentation/core/record_resend.h"

namespace kelvu {

class ClientResend : public RecordResend {
  Q_OBJECT
  Q_PROPERTY(QString clientId READ clientId WRITE setClientId NOTIFY clientIdChanged)
 public:
  using RecordResend::RecordResend;

  QString clientId() const { return m_clientId; }
  void setClientId(const QString& clientId);

 signals:
  void clientIdChanged();

 protected:
  bool send(qint64 posId) override;

 private:
  QString m_clientId;
};

}  // namespace kelvu
