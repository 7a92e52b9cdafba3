#pragma once
// The resend button of a receipt whose order the server rejected: sends that one order again
// for the signed-in terminal and starts a synchronisation at once, then says how it went.

#include <memory>

#include "presentation/core/record_resend.h"

namespace kelvu {

class OrderResyncActionBloc;

class OrderResend : public RecordResend {
  Q_OBJECT
  Q_PROPERTY(QString orderId READ orderId WRITE setOrderId NOTIFY orderIdChanged)
 public:
  explicit OrderResend(QObject* parent = nullptr);
  ~OrderResend() override;

  QString orderId() const { return m_orderId; }
  void setOrderId(const QString& orderId);

 signals:
  void orderIdChanged();

 protected:
  bool send(qint64 posId) override;

 private:
  void onStateChanged();

  QString m_orderId;
  // Made on the first resend, closed with this object.
  std::shared_ptr<OrderResyncActionBloc> m_bloc;
};

}  // namespace kelvu
