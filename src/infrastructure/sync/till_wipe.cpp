#include "infrastructure/sync/till_wipe.h"

#include "core/error_text.h"
#include "core/logging.h"
#include "core/storage/storage_helper.h"
#include "infrastructure/datasources/app_database.h"
#include "infrastructure/sync/sync_gate.h"

namespace kelvu {

namespace {
const QString kSource = QStringLiteral("TillWipe");
}

bool TillWipe::onlyAgreedLosses(const SyncBacklog& backlog, const QSet<QString>& agreedLosses) {
  if (!backlog.nothingWaiting()) return false;
  return std::all_of(backlog.losses.begin(), backlog.losses.end(),
                     [&](const LostRecord& lost) { return agreedLosses.contains(lost.id); });
}

QCoro::Task<TillWipeOutcome> TillWipe::wipe(QSet<QString> agreedLosses) {
  auto gate = m_gate;
  auto backlogs = m_backlog;
  auto db = m_db;
  auto settings = m_settings;
  // Held to the end: no pass, resend or download runs while the stores are read and emptied.
  const SyncGate::Pass shut = co_await gate->shut();
  TillWipeOutcome outcome;
  std::exception_ptr error;
  try {
    // Read again with the gate shut: a sale made, or a record refused, since the administrator
    // looked is not among what was agreed.
    const SyncBacklog backlog = co_await backlogs->getBacklog();
    if (!onlyAgreedLosses(backlog, agreedLosses)) {
      devLogError(QStringLiteral("Not wiped: %1 records wait to be sent, %2 would be lost")
                      .arg(backlog.waiting())
                      .arg(backlog.losses.size()),
                  kSource);
      outcome.kind = TillWipeOutcome::Kind::recordsLeft;
      outcome.left = backlog;
      co_return outcome;
    }
    if (!backlog.losses.isEmpty())
      devLogError(QStringLiteral("Wiping %1 records the back office does not have, as agreed")
                      .arg(backlog.losses.size()),
                  kSource);
    co_await db->clearDatabase();
    // The language is the person's at the till, who signs in again next.
    co_await settings->clearAll({StorageKeys::language});
  } catch (...) {
    error = std::current_exception();
  }
  if (error) {
    outcome.kind = TillWipeOutcome::Kind::failed;
    outcome.failure = errorText(error);
    devLogError(QStringLiteral("The wipe failed: ") + outcome.failure, kSource);
  }
  co_return outcome;
}

}  // namespace kelvu
