#pragma once
// What the server refused, for the screens that show it: the refused customers (deleted ones
// included) and orders, followed as the database changes. QML: import Kelvu.Sync, type
// SyncBacklogView.

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include "domain/sync/sync_backlog.h"

namespace kelvu {

class SyncBacklogView : public QObject {
  Q_OBJECT
  // Each map also holds reason (the server's words, maybe empty) and unconfirmed (not refused:
  // the server never confirmed the record and may hold it).
  // Maps of id, number, date and totalPrice.
  Q_PROPERTY(QVariantList refusedOrders READ refusedOrders NOTIFY changed)
  // Maps of id, name, deleted, unsentAmount, unsentEntries and heldOrders (a count).
  Q_PROPERTY(QVariantList refusedClients READ refusedClients NOTIFY changed)
  // Maps of id, cashier (empty when unknown), start and end (none while open).
  Q_PROPERTY(QVariantList refusedShifts READ refusedShifts NOTIFY changed)
  // Orders and shifts the uploads never send, as lossMaps gives them.
  Q_PROPERTY(QVariantList unsendable READ unsendable NOTIFY changed)
  // The backlog could not be read: why, else empty.
  Q_PROPERTY(QString failure READ failure NOTIFY changed)

 public:
  // Starts following the backlog.
  explicit SyncBacklogView(QObject* parent = nullptr);

  QVariantList refusedOrders() const { return m_orders; }
  QVariantList refusedClients() const { return m_clients; }
  QVariantList refusedShifts() const { return m_shifts; }
  QVariantList unsendable() const { return m_unsendable; }
  QString failure() const { return m_failure; }
  // The refused customer of this id as refusedClients has it; empty when it is not refused.
  Q_INVOKABLE QVariantMap refusedClient(const QString& clientId) const;

  void show(const SyncBacklog& backlog);

  // Records a log-out would lose, for the screens: maps of kind ("order", "customer" or
  // "shift"), id, number (orders), date, end (shifts), amount (an order's total, a customer's
  // money not sent), customer, staff, cause ("refused", "refusedCustomer", "noLines",
  // "noStart", "notACashier" or "waiting"), reason (the back office's words) and unconfirmed (not
  // refused: the back office never confirmed it and may hold it).
  static QVariantList lossMaps(const QList<LostRecord>& losses);

 signals:
  void changed();

 private:
  QVariantList m_orders;
  QVariantList m_clients;
  QVariantList m_shifts;
  QVariantList m_unsendable;
  QString m_failure;
  db::Subscription m_watch;
};

}  // namespace kelvu
