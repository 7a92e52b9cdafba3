#pragma once
// Prints one receipt for a screen: lays the order out for the stored paper size and code table
// and sends it to the printer by name, then says how it went. One print at a time: a press
// while a print runs is ignored, so a burst of presses gives one receipt and one drawer kick.
// A printer that goes with its screen while printing says nothing any more.

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <exception>
#include <optional>

#include "domain/orders/order_with_details.h"

namespace kelvu {

class ReceiptPrinter : public QObject {
  Q_OBJECT
  // The terminal watcher (app.terminalWatcherBloc): the receipt names its organisation.
  Q_PROPERTY(QObject* terminalWatcher READ terminalWatcher WRITE setTerminalWatcher NOTIFY
                 terminalWatcherChanged)
  Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
 public:
  explicit ReceiptPrinter(QObject* parent = nullptr);

  QObject* terminalWatcher() const { return m_terminalWatcher; }
  void setTerminalWatcher(QObject* watcher);
  bool isBusy() const { return m_busy; }

  // `order` is a ReceiptOrder; without an order nothing happens. False when the press was
  // ignored.
  Q_INVOKABLE bool print(QObject* order, const QString& printerName);
  // The whole print, awaited; the outcome is also signalled.
  QCoro::Task<> printOrder(OrderWithDetails order, QString printerName);
  // What `failed` says about an error of laying the receipt out.
  static QString failureText(const std::exception_ptr& error);

 signals:
  void terminalWatcherChanged();
  void busyChanged();
  void printed();
  // No printer is chosen, or the printer did not take the job (the log says why).
  void refused(bool noPrinter);
  // The receipt could not be laid out; the text is meant for the cashier: a sentence in the
  // interface's language, the technical detail in brackets after it.
  void failed(const QString& error);

 private:
  void setBusy(bool busy);
  QPointer<QObject> m_terminalWatcher;
  bool m_busy = false;
};

}  // namespace kelvu
