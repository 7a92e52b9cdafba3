/*
 * Runs a print as a coroutine. print() checks a press and starts printOrder(), which has the order
 * turned into bytes, passes them to the platform service and ends with one outcome signal if the
 * object still exists. Both methods read the same busy flag, which has to be set before the first
 * co_await, or a second press could slip in while the first print is suspended.
 */
#include "presentation/terminal/order/cheque_components/print_button/receipt_printer.h"

#include "core/activity.h"
#include "core/error_text.h"
#include "core/escpos/capability_profile.h"
#include "core/escpos/code_page_converter.h"
#include "core/injector.h"
#include "core/logging.h"
#include "generated/messages.h"
#include "presentation/terminal/order/cheque_components/receipt_order.h"
#include "presentation/terminal/order/platform_service/platform_service.h"
#include "presentation/terminal/order/terminal_of_receipt.h"

namespace kelvu {

namespace {
const QString kLogSource = QStringLiteral("ReceiptPrinter");

QString withDetail(const QString& sentence, const char* detail) {
  return sentence + QStringLiteral(" (") + QString::fromUtf8(detail) + QLatin1Char(')');
}
}  // namespace

// `error` must hold an exception, since it is rethrown to find its type. The handlers are tried in
// order, so the two code table errors stay above std::exception, which would otherwise take any
// that derive from it. Anything else gets the general sentence without a detail.
QString ReceiptPrinter::failureText(const std::exception_ptr& error) {
  const S& s = S::current();
  try {
    std::rethrow_exception(error);
  } catch (const escpos::UnknownCodeTableError& e) {
    return withDetail(s.codeTableNotInPrinterProfile(e.codeTable()), e.what());
  } catch (const escpos::CodePageConversionError& e) {
    return withDetail(s.codeTableNotInPrinterProfile(e.codeTable()), e.what());
  } catch (const std::exception& e) {
    return withDetail(s.receiptCouldNotBeMade(), e.what());
  } catch (...) {
  }
  return s.receiptCouldNotBeMade();
}

ReceiptPrinter::ReceiptPrinter(QObject* parent) : QObject(parent) {}

void ReceiptPrinter::setTerminalWatcher(QObject* watcher) {
  if (m_terminalWatcher == watcher) return;
  m_terminalWatcher = watcher;
  emit terminalWatcherChanged();
}

void ReceiptPrinter::setBusy(bool busy) {
  if (m_busy == busy) return;
  m_busy = busy;
  emit busyChanged();
}

bool ReceiptPrinter::print(QObject* order, const QString& printerName) {
  auto* receipt = qobject_cast<ReceiptOrder*>(order);
  // printOrder() checks the busy flag too, but returns without a word; only this check can tell
  // the caller that the press was ignored.
  if (!receipt || !receipt->order() || m_busy) return false;
  printOrder(*receipt->order(), printerName);
  return true;
}

QCoro::Task<> ReceiptPrinter::printOrder(OrderWithDetails order, QString printerName) {
  if (m_busy) co_return;
  // A print is work in progress like a state holder's event, until its outcome is told.
  const activity::Mark printing(activity::Source::StateHolder);
  setBusy(true);
  // The object may be destroyed during a co_await. The order and the name are parameters by value,
  // so they live on in the coroutine.
  QPointer<ReceiptPrinter> self(this);
  std::optional<LOrganization> organization = organizationOf(m_terminalWatcher);
  devLog(QStringLiteral("start print ===================="), kLogSource);

  bool printed = false;
  std::optional<QString> error;
  try {
    const QByteArray bytes = co_await order.generateReceiptChequeList(std::move(organization));
    // An empty name would reach the system's default printer, or none at all.
    if (!printerName.isEmpty()) {
      auto service = appInjector().get<PlatformServiceInterface>();
      printed = co_await service->printDirectWindows(bytes, printerName);
    }
  } catch (...) {
    devLogError(errorText(std::current_exception()), kLogSource);
    error = failureText(std::current_exception());
  }
  if (!printed) devLog(QStringLiteral("error print ===================="), kLogSource);
  if (!self) co_return;
  setBusy(false);
  // Without an error, `printed` is still false when the name was empty or the service returned
  // false; the flag of `refused` tells the two apart.
  if (error)
    emit failed(*error);
  else if (printed)
    emit this->printed();
  else
    emit refused(printerName.isEmpty());
}

}  // namespace kelvu

#include "moc_receipt_printer.cpp"
