#pragma once
// Stand-ins for what the application shell asks of the machine: the stored terminal theme,
// the installed printers, and the synchronisation.

#include <QList>
#include <functional>
#include <optional>
#include <stdexcept>

#include "application/sync/sync_bloc.h"
#include "infrastructure/core/printer_listing/printer_listing.h"
#include "theme.h"

namespace kelvu::test {

class FakeTerminalThemeModeSource : public TerminalThemeModeSource {
 public:
  explicit FakeTerminalThemeModeSource(std::optional<QString> mode = std::nullopt)
      : mode(std::move(mode)) {}
  QCoro::Task<std::optional<QString>> firstTerminalThemeMode() override {
    ++reads;
    if (fail) throw std::runtime_error("database is locked");
    co_return mode;
  }
  std::optional<QString> mode;
  bool fail = false;
  int reads = 0;
};

class FakePrinterListing : public PrinterListing {
 public:
  explicit FakePrinterListing(QList<Printer> printers = {}) : printers(std::move(printers)) {}
  bool canListPrinters() const override { return canList; }
  QCoro::Task<QList<Printer>> listPrinters() override {
    ++listings;
    if (fail) throw std::runtime_error("scheduler not answering");
    co_return printers;
  }
  QList<Printer> printers;
  bool canList = true;
  bool fail = false;
  int listings = 0;
};

}  // namespace kelvu::test
