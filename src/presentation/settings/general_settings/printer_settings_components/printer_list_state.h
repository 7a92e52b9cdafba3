#pragma once
// The printer list of the printer settings: its own listing of the installed printers, made
// when the list first shows and again on every refresh. A failed listing keeps the list it had
// and says why it failed until a listing succeeds.
// When listings overlap, the newest one decides the list: an older one that ends later would
// bring back printers that are gone.

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QVariantList>
#include <memory>

#include "infrastructure/core/printer_listing/printer_listing.h"

namespace kelvu {

class PrinterListState : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool loading READ isLoading NOTIFY loadingChanged)
  // One map per printer, in listing order: name, model (empty when unknown).
  Q_PROPERTY(QVariantList printers READ printers NOTIFY printersChanged)
  // Why the last listing failed, in the error's words; empty after one that succeeded.
  Q_PROPERTY(QString failure READ failure NOTIFY failureChanged)
 public:
  // Without a listing, the registry's.
  explicit PrinterListState(QObject* parent = nullptr);
  PrinterListState(std::shared_ptr<PrinterListing> listing, QObject* parent = nullptr);

  bool isLoading() const { return m_loading; }
  QVariantList printers() const;
  QString failure() const { return m_failure; }

  Q_INVOKABLE void load();
  QCoro::Task<> loadPrinters();

 signals:
  void loadingChanged();
  void printersChanged();
  void failureChanged();

 private:
  PrinterListing& listing();
  std::shared_ptr<PrinterListing> m_listing;
  QList<Printer> m_printers;
  QString m_failure;
  bool m_loading = false;
  quint64 m_latest = 0;
};

// The code tables the settings offer, and which names the printer profile knows.
class CodeTables : public QObject {
  Q_OBJECT
  Q_PROPERTY(QStringList offered READ offered CONSTANT)
 public:
  using QObject::QObject;
  static QStringList offered();
  // Exactly as the profile spells it ("cp866" is not "CP866").
  Q_INVOKABLE static bool isKnown(const QString& name);
};

}  // namespace kelvu
