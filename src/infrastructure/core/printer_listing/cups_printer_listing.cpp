#include <cups/cups.h>
#include <qcoro/qcorofuture.h>

#include <QtConcurrent>

#include "infrastructure/core/printer_listing/printer_listing.h"

namespace kelvu {

namespace {
QList<Printer> readDestinations() {
  cups_dest_t* dests = nullptr;
  // Asking the scheduler can block for a moment, so it runs off the UI thread; a missing
  // scheduler simply yields no destination.
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  QList<Printer> printers;
  for (int i = 0; i < count; ++i) {
    if (dests[i].instance) continue;  // an instance is a set of options, not another printer
    const char* model =
        cupsGetOption("printer-make-and-model", dests[i].num_options, dests[i].options);
    printers.append(Printer{QString::fromUtf8(dests[i].name), dests[i].is_default != 0,
                            QString::fromUtf8(model ? model : "")});
  }
  cupsFreeDests(count, dests);
  return printers;
}
}  // namespace

QCoro::Task<QList<Printer>> CupsPrinterListing::listPrinters() {
  co_return co_await QtConcurrent::run(readDestinations);
}

}  // namespace kelvu
