#pragma once
// The printers installed on this machine.

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>
#include <memory>

#include "core/value_text.h"

namespace kelvu {

// One installed printer; the system stores and prints to its name.
struct Printer {
  QString name;
  bool isDefault = false;
  QString model;  // the maker and model, empty when the system does not say
  bool operator==(const Printer&) const = default;
  KELVU_VALUE_TEXT("Printer", name, isDefault, model)
};

class PrinterListing {
 public:
  virtual ~PrinterListing() = default;
  virtual bool canListPrinters() const = 0;
  // Throws std::runtime_error when the listing fails.
  virtual QCoro::Task<QList<Printer>> listPrinters() = 0;
};

// The print scheduler's destinations; none where no scheduler runs.
class CupsPrinterListing : public PrinterListing {
 public:
  bool canListPrinters() const override { return true; }
  QCoro::Task<QList<Printer>> listPrinters() override;
};

}  // namespace kelvu
