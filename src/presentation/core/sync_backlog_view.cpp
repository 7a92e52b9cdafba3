/*
 * Follows the sync backlog and republishes it as lists of maps that QML can read. Each snapshot
 * goes to show(), which rebuilds all four lists, compares them with the current ones and emits a
 * single changed() when something differs. A read error keeps the last lists and sets the failure
 * text, which the next snapshot clears. lossMaps() is static, so other code can convert lost
 * records without a view.
 */
#include "presentation/core/sync_backlog_view.h"

#include <QCoreApplication>
#include <QQmlEngine>

#include "core/injector.h"
#include "domain/core/local_failure_exception.h"
#include "infrastructure/orders/order_ledger.h"

namespace kelvu {

SyncBacklogView::SyncBacklogView(QObject* parent) : QObject(parent) {
  // The subscription is kept in m_watch, so it is held as long as the view exists.
  m_watch = appInjector().get<ISyncBacklogRepository>()->watchBacklog(
      this, [this](const SyncBacklog& backlog) { show(backlog); },
      [this](const LocalFailureException& e) {
        m_failure = e.message();
        emit changed();
      });
}

// Takes a complete snapshot, not a difference: a record absent from the backlog disappears from
// the lists.
void SyncBacklogView::show(const SyncBacklog& backlog) {
  QVariantList orders;
  for (const auto& refused : backlog.refusedOrders)
    orders << QVariantMap{{QStringLiteral("id"), refused.order.id},
                          {QStringLiteral("number"), orders::orderIdLastGroup(refused.order.id)},
                          {QStringLiteral("date"), refused.order.date},
                          {QStringLiteral("totalPrice"), refused.order.totalPrice},
                          {QStringLiteral("reason"), refused.reason},
                          {QStringLiteral("unconfirmed"), refused.unconfirmed}};
  QVariantList clients;
  for (const auto& refused : backlog.refusedClients) {
    const Client& c = refused.client;
    // Trimming removes the separating space when one name is empty: "Ann" with no last name gives
    // "Ann", not "Ann ". heldOrders is passed as a count, not as the orders.
    clients << QVariantMap{
        {QStringLiteral("id"), c.id},
        {QStringLiteral("name"), (c.firstName + QLatin1Char(' ') + c.lastName).trimmed()},
        {QStringLiteral("reason"), refused.reason},
        {QStringLiteral("deleted"), c.isDeleted},
        {QStringLiteral("unsentAmount"), refused.unsentAmount},
        {QStringLiteral("unsentEntries"), refused.unsentEntries},
        {QStringLiteral("heldOrders"), refused.heldOrders.size()},
        {QStringLiteral("unconfirmed"), refused.unconfirmed}};
  }
  QVariantList shifts;
  for (const auto& refused : backlog.refusedShifts) {
    const Session& s = refused.shift;
    // A missing start or end becomes an invalid QVariant, which QML sees as undefined, so a shift
    // still open has no end value.
    shifts << QVariantMap{
        {QStringLiteral("id"), s.id},
        {QStringLiteral("cashier"), refused.cashierName},
        {QStringLiteral("start"), s.startSessionTime ? QVariant(*s.startSessionTime) : QVariant()},
        {QStringLiteral("end"), s.endSessionTime ? QVariant(*s.endSessionTime) : QVariant()},
        {QStringLiteral("reason"), refused.reason},
        {QStringLiteral("unconfirmed"), refused.unconfirmed}};
  }
  const QVariantList unsendable = lossMaps(backlog.unsendable);
  // An unchanged snapshot emits nothing, which spares the bound views a rebuild. The failure test
  // matters: after a read error, an identical backlog must still go on to clear the message and
  // emit changed().
  if (orders == m_orders && clients == m_clients && shifts == m_shifts &&
      unsendable == m_unsendable && m_failure.isEmpty())
    return;
  m_orders = orders;
  m_clients = clients;
  m_shifts = shifts;
  m_unsendable = unsendable;
  m_failure.clear();
  emit changed();
}

QVariantList SyncBacklogView::lossMaps(const QList<LostRecord>& losses) {
  // Both tables are indexed by the enum's integer value, so their order must match the order of
  // the enumerators. A new kind or cause needs its string at the same position, or the lookup
  // gives a wrong word or reads past the end. The strings are keys that QML compares, so renaming
  // one affects the screens.
  static const char* kinds[] = {"order", "customer", "shift"};
  static const char* causes[] = {"refused", "refusedCustomer", "noLines", "noStart",
                                 "notACashier", "waiting"};
  QVariantList maps;
  // Input order is kept. Only orders get a number, the last group of their id; for customers and
  // shifts it is an empty string. Missing dates become invalid QVariants, as in show().
  for (const auto& lost : losses)
    maps << QVariantMap{
        {QStringLiteral("kind"), QString::fromLatin1(kinds[int(lost.kind)])},
        {QStringLiteral("id"), lost.id},
        {QStringLiteral("number"), lost.kind == LostRecord::Kind::order
                                       ? orders::orderIdLastGroup(lost.id)
                                       : QString()},
        {QStringLiteral("date"), lost.date ? QVariant(*lost.date) : QVariant()},
        {QStringLiteral("end"), lost.end ? QVariant(*lost.end) : QVariant()},
        {QStringLiteral("amount"), lost.amount},
        {QStringLiteral("customer"), lost.customer},
        {QStringLiteral("staff"), lost.staff},
        {QStringLiteral("cause"), QString::fromLatin1(causes[int(lost.cause)])},
        {QStringLiteral("reason"), lost.reason},
        {QStringLiteral("unconfirmed"), lost.unconfirmed}};
  return maps;
}

// Searches the list last published, so the answer is a copy from that moment. A QML binding that
// calls this does not follow changed() by itself; it must also read a property such as
// refusedClients to be evaluated again.
QVariantMap SyncBacklogView::refusedClient(const QString& clientId) const {
  for (const auto& entry : m_clients) {
    const QVariantMap client = entry.toMap();
    if (client.value(QStringLiteral("id")).toString() == clientId) return client;
  }
  return {};
}

}  // namespace kelvu

namespace {
void registerSyncBacklogView() {
  qmlRegisterType<kelvu::SyncBacklogView>("Kelvu.Sync", 1, 0, "SyncBacklogView");
}
}  // namespace
// Registers the type when the QCoreApplication is constructed, so no other code has to call the
// function.
Q_COREAPP_STARTUP_FUNCTION(registerSyncBacklogView)

#include "moc_sync_backlog_view.cpp"
