#pragma once
// Where a receipt finds the organisation's logo and bottom image: the bytes kept for an image
// address, or none when they cannot be had now.

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>
#include <optional>

namespace kelvu {

class ReceiptImages {
 public:
  virtual ~ReceiptImages() = default;
  // Never raises.
  virtual QCoro::Task<std::optional<QByteArray>> get(QString url) = 0;
};

}  // namespace kelvu
