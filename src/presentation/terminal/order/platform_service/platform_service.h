#pragma once
// Sends a finished receipt to a printer by name, as one raw job. The receipt view's print
// button and the test print create one for every print (the registry gives a new one).

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

#include "infrastructure/core/raw_printing/raw_print_spooler.h"

namespace kelvu {

class PlatformServiceInterface {
 public:
  virtual ~PlatformServiceInterface() = default;
  // True when the whole job was written and closed, false otherwise (the log says which step
  // failed). Never raises.
  virtual QCoro::Task<bool> printDirectWindows(QByteArray bytes, QString printerName) = 0;
};

class PlatformService : public PlatformServiceInterface {
 public:
  using SpoolerFactory = std::function<std::unique_ptr<RawPrintSpooler>()>;
  explicit PlatformService(SpoolerFactory spooler = makeSystemRawPrintSpooler);

  // The spooler's calls can block for seconds (a printer on the network, a busy queue), so the
  // job runs on a thread of its own; the service may be dropped while it runs.
  QCoro::Task<bool> printDirectWindows(QByteArray bytes, QString printerName) override;

 private:
  SpoolerFactory m_spooler;
};

}  // namespace kelvu
