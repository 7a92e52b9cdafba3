#include "presentation/core/sync_followers.h"

#include <utility>

#include "core/error_text.h"
#include "core/injector.h"
#include "core/l10n/formatting.h"
#include "core/l10n/message_lookup.h"
#include "core/logging.h"
#include "generated/messages.h"
#include "infrastructure/orders/order_ledger.h"

namespace kelvu {

std::optional<OrgSettings> orgSettingsOf(const SyncState& state) {
  if (!state.checkUpdatesData) return std::nullopt;
  return state.checkUpdatesData->orgSettings;
}

bool reportsChangedPriceTypes(const SyncState& state) {
  return state.checkUpdatesData && state.checkUpdatesData->priceTypes > 0;
}

QString refusalNotice(const SyncBacklog& backlog, const QStringList& orders,
                      const QStringList& clients, const QStringList& shifts) {
  const S& s = S::current();
  // The server's words for a refusal; for a record it has not accepted, the failure as told, or
  // that it never confirmed the record.
  auto why = [&s](const QString& reason, bool unconfirmed) {
    if (!reason.isEmpty()) return unconfirmed ? reason : s.serverSaid(reason);
    return unconfirmed ? s.notConfirmedByServer() : QString();
  };
  QStringList lines;
  for (const RefusedClient& refused : backlog.refusedClients) {
    if (!clients.contains(refused.client.id)) continue;
    const Client& c = refused.client;
    const QString name = (c.firstName + QLatin1Char(' ') + c.lastName).trimmed();
    lines << (refused.unconfirmed ? s.customerNotTakenNotice(name) : s.customerRefusedNotice(name));
    if (c.isDeleted) lines << s.deletedOnServer();
    if (refused.unsentAmount != 0) lines << s.unsentMoney(formatMoney(refused.unsentAmount));
    if (!refused.heldOrders.isEmpty()) lines << s.heldOrders(int(refused.heldOrders.size()));
    if (const QString reason = why(refused.reason, refused.unconfirmed); !reason.isEmpty())
      lines << reason;
  }
  // A long run of refusals is counted, not listed: the lists name each one.
  constexpr int kListed = 3;
  auto listed = [&lines](const QString& heading, const QStringList& named) {
    if (named.isEmpty()) return;
    lines << heading << named.mid(0, kListed);
    if (named.size() > kListed) lines << QStringLiteral("\u2026");
  };
  // "Refused" only when each one was.
  QStringList named;
  bool notTaken = false;
  for (const RefusedOrder& refused : backlog.refusedOrders) {
    if (!orders.contains(refused.order.id)) continue;
    QString line = QLatin1Char('#') + orders::orderIdLastGroup(refused.order.id);
    if (const QString reason = why(refused.reason, refused.unconfirmed); !reason.isEmpty())
      line += QStringLiteral(" \u00B7 ") + reason;
    named << line;
    notTaken = notTaken || refused.unconfirmed;
  }
  listed(notTaken ? s.ordersNotTakenNotice(int(named.size()))
                  : s.ordersRefusedNotice(int(named.size())),
         named);
  named.clear();
  notTaken = false;
  for (const RefusedShift& refused : backlog.refusedShifts) {
    if (!shifts.contains(refused.shift.id)) continue;
    notTaken = notTaken || refused.unconfirmed;
    QString line = s.shiftOf(refused.cashierName.isEmpty() ? s.unknown() : refused.cashierName);
    line += QLatin1Char(' ') +
            formatShiftTimes(refused.shift.startSessionTime.value_or(QDateTime()),
                             refused.shift.endSessionTime.value_or(QDateTime()),
                             l10n::currentLocaleName());
    if (const QString reason = why(refused.reason, refused.unconfirmed); !reason.isEmpty())
      line += QStringLiteral(" \u00B7 ") + reason;
    named << line;
  }
  listed(notTaken ? s.shiftsNotTakenNotice(int(named.size()))
                  : s.shiftsRefusedNotice(int(named.size())),
         named);
  return lines.join(QLatin1Char('\n'));
}

SyncFollower::SyncFollower(SyncBloc* sync, PriceTypeBloc* priceTypes, TerminalWatcherBloc* terminal,
                           Warn onPriceTypeDropped, QObject* parent)
    : QObject(parent),
      m_sync(sync),
      m_priceTypes(priceTypes),
      m_terminal(terminal),
      m_warn(std::move(onPriceTypeDropped)) {
  connect(sync, &BlocBase::stateChanged, this, &SyncFollower::onSyncState);
}

void SyncFollower::onSyncState() {
  if (!m_sync) return;
  const SyncState& state = m_sync->state();
  // Each pass is followed once, as it ends. Passes are told apart by their running state, not by
  // their time: two passes can end within the same millisecond.
  if (state.isSyncing) {
    m_passRunning = true;
    return;
  }
  if (!m_passRunning) return;
  m_passRunning = false;
  const bool asked = std::exchange(m_asked, false);
  // A pass whose outcome the screen that asked for it tells (the log-out dialog) is told once,
  // there: its failure counts as told.
  const bool toldElsewhere = std::exchange(m_toldElsewhere, false);
  std::optional<NetworkFailure> failure;
  if (state.networkException) {
    const QString text = state.networkException->toString();
    // An ended session is the sign-in page's to tell.
    const bool sessionEnded = state.networkException->is<SessionEndedException>();
    if (!toldElsewhere && !sessionEnded && (asked || m_toldFailure != text))
      failure = *state.networkException;
    m_toldFailure = text;
  } else {
    m_toldFailure.reset();
  }
  // What the pass refused is told however it ended, with its failure in the same notice: a
  // second notice about the synchronisation would take the first one's place.
  if (m_refusalNotice && !toldElsewhere && !m_refusalsListed &&
      (!state.refusedOrders.isEmpty() || !state.refusedClients.isEmpty() ||
       !state.refusedShifts.isEmpty()))
    tellRefusals(state.refusedOrders, state.refusedClients, state.refusedShifts, failure);
  else if (failure && m_failureNotice)
    m_failureNotice(*failure);
  if (state.networkException) return;
  if (!state.checkUpdatesData) return;
  if (m_terminal)
    m_terminal->add(terminal_watcher_event::OrganizationUpdated{orgSettingsOf(state)});
  if (reportsChangedPriceTypes(state) && m_priceTypes) {
    QPointer<SyncFollower> self(this);
    m_priceTypes->add(price_type_event::Reloaded{[self] {
      if (self && self->m_warn) self->m_warn();
    }});
  }
}

QCoro::Task<> SyncFollower::tellRefusals(QStringList orders, QStringList clients,
                                         QStringList shifts,
                                         std::optional<NetworkFailure> failure) {
  QPointer<SyncFollower> self(this);
  std::optional<SyncBacklog> backlog;
  try {
    auto repository = appInjector().get<ISyncBacklogRepository>();
    backlog = co_await repository->getBacklog();
  } catch (...) {
    devLogError(QStringLiteral("The refusals could not be read: ") +
                    errorText(std::current_exception()),
                QStringLiteral("SyncFollower"));
  }
  if (!self || !self->m_refusalNotice) co_return;
  QString text;
  const QString lead = failure ? syncFailureNotice(*failure) : QString();
  if (backlog) {
    text = refusalNotice(*backlog, orders, clients, shifts);
  } else {
    // Unread, the records are still told, without their details: as not accepted, which holds
    // of a refusal too.
    QStringList lines;
    if (!clients.isEmpty()) lines << S::current().notTakenClientsTitle();
    if (!orders.isEmpty()) lines << S::current().ordersNotTakenNotice(int(orders.size()));
    if (!shifts.isEmpty()) lines << S::current().shiftsNotTakenNotice(int(shifts.size()));
    text = lines.join(QLatin1Char('\n'));
  }
  if (text.isEmpty()) {
    // Sent again meanwhile: only the failure is left to tell.
    if (failure && self->m_failureNotice) self->m_failureNotice(*failure);
    co_return;
  }
  self->m_refusalNotice(lead.isEmpty() ? text : lead + QLatin1Char('\n') + text);
}

}  // namespace kelvu

#include "moc_sync_followers.cpp"
