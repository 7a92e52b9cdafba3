#pragma once
// The resend button of a cashier shift the server refused: sends that shift alone, as it now
// stands, for the signed-in terminal; once the server took it, a synchronisation starts at once.
// QML: import Kelvu.Settings, type ShiftResend.

#include "presentation/core/record_resend.h"

namespace kelvu {

class ShiftResend : public RecordResend {
  Q_OBJECT
  Q_PROPERTY(QString shiftId READ shiftId WRITE setShiftId NOTIFY shiftIdChanged)
 public:
  using RecordResend::RecordResend;

  QString shiftId() const { return m_shiftId; }
  void setShiftId(const QString& shiftId);

 signals:
  void shiftIdChanged();

 protected:
  bool send(qint64 posId) override;

 private:
  QString m_shiftId;
};

}  // namespace kelvu
