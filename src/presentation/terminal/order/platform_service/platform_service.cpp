#include "presentation/terminal/order/platform_service/platform_service.h"

#include <qcoro/qcorothread.h>

#include <QThread>

#include "core/logging.h"

namespace kelvu {

PlatformService::PlatformService(SpoolerFactory spooler) : m_spooler(std::move(spooler)) {}

QCoro::Task<bool> PlatformService::printDirectWindows(QByteArray bytes, QString printerName) {
  auto printed = std::make_shared<bool>(false);
  // A fresh thread for each job: the print library keeps per-thread state, such as the
  // scheduler it talks to, that a pooled thread would carry from one job to the next.
  QThread* worker = QThread::create([factory = m_spooler, bytes, printerName, printed] {
    try {
      const auto spooler = factory();
      *printed = spooler && printRawJob(*spooler, bytes, printerName);
    } catch (const std::exception& e) {
      devLogError(QString::fromUtf8(e.what()), QStringLiteral("PlatformService"));
    }
  });
  worker->start();
  co_await qCoro(worker).waitForFinished();
  worker->deleteLater();
  co_return *printed;
}

}  // namespace kelvu
