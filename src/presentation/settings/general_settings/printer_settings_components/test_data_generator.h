#pragma once
// The two sample orders of the printer test: one with English product names and one with
// Cyrillic ones. They live only in memory: nothing is stored or uploaded. Each call makes a new
// order id and takes the current time.

#include <QObject>

#include "domain/orders/order_with_details.h"

namespace kelvu {

class TestDataGenerator : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // Three lines, one payment.
  static OrderWithDetails generateEnglishTestOrder();
  // Four lines, two payments.
  static OrderWithDetails generateRussianTestOrder();

  // For QML: the sample as a ReceiptOrder owned by the caller's engine.
  Q_INVOKABLE QObject* englishTestOrder() const;
  Q_INVOKABLE QObject* russianTestOrder() const;
};

}  // namespace kelvu
