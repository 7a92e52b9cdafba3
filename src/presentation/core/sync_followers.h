#pragma once
// What follows each synchronisation outside it: the price types the selector offers, the
// organisation settings the terminal watcher holds, the notice of a failed pass and the notice
// of what a pass found refused. The root view keeps one for the whole run, so they follow
// whatever screen is open.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "application/price_type/price_type_bloc.h"
#include "application/sync/sync_bloc.h"
#include "application/terminal_watcher/terminal_watcher_bloc.h"
#include "domain/sync/sync_backlog.h"

namespace kelvu {

// The organisation settings of the state's update check; none before the first.
std::optional<OrgSettings> orgSettingsOf(const SyncState& state);
// Whether the state's update check reports price types changed on the server.
bool reportsChangedPriceTypes(const SyncState& state);
// What the cashier is told of the records a pass found refused, in the interface's language
// with the server's own words as quotes: each customer with what waits for it on this till,
// then the orders, then the shifts. Empty when none of them is refused any more.
QString refusalNotice(const SyncBacklog& backlog, const QStringList& orders,
                      const QStringList& clients, const QStringList& shifts = {});

class SyncFollower : public QObject {
  Q_OBJECT
 public:
  // Shows that the selected price type went with a synchronisation.
  using Warn = std::function<void()>;

  // Tells the cashier that a pass failed (the till goes on selling).
  using FailureNotice = std::function<void(const NetworkFailure&)>;

  SyncFollower(SyncBloc* sync, PriceTypeBloc* priceTypes, TerminalWatcherBloc* terminal,
               Warn onPriceTypeDropped, QObject* parent = nullptr);

  // A failed pass is told once per run of the same failure, so that an offline till does not
  // repeat it every few minutes; a pass someone asked for is always told.
  void setFailureNotice(FailureNotice notice) { m_failureNotice = std::move(notice); }
  // Tells the cashier what a pass found refused (refusalNotice's text); once per refusal. When
  // the pass failed too, one notice tells both: the failure first.
  void setRefusalNotice(std::function<void(const QString&)> notice) {
    m_refusalNotice = std::move(notice);
  }
  void passAskedFor() { m_asked = true; }
  // The next pass's outcome is told by the screen that asked for it: its failure and what it
  // found refused are not told again here (the failure counts as told).
  void passToldElsewhere() { m_toldElsewhere = true; }
  // While a screen lists what the back office refused (the log-out dialog), a pass that finds
  // refusals does not tell them again over it; a failure is still told.
  void setRefusalsListed(bool listed) { m_refusalsListed = listed; }

 private:
  void onSyncState();
  QCoro::Task<> tellRefusals(QStringList orders, QStringList clients, QStringList shifts,
                             std::optional<NetworkFailure> failure);

  QPointer<SyncBloc> m_sync;
  QPointer<PriceTypeBloc> m_priceTypes;
  QPointer<TerminalWatcherBloc> m_terminal;
  Warn m_warn;
  FailureNotice m_failureNotice;
  std::function<void(const QString&)> m_refusalNotice;
  bool m_passRunning = false;
  bool m_asked = false;
  bool m_toldElsewhere = false;
  bool m_refusalsListed = false;
  // The failure last told, while passes keep failing.
  std::optional<QString> m_toldFailure;
};

}  // namespace kelvu
