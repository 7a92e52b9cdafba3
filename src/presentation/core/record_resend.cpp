/*
 * Runs one resend at a time for the terminal that the watcher reports. resend() sets busy and
 * calls the subclass's send(), which passes its repository call to sendThrough(); that coroutine
 * awaits the result and ends in finish(), where busy is cleared and the outcome is signalled. A
 * successful resend also asks the sync bloc to run.
 */
#include "presentation/core/record_resend.h"

#include "application/sync/sync_bloc.h"
#include "application/terminal_watcher/terminal_watcher_bloc.h"
#include "core/error_text.h"
#include "core/injector.h"
#include "presentation/core/no_connection_retry.h"

namespace kelvu {

void RecordResend::setTerminalWatcher(QObject* watcher) {
  if (m_terminalWatcher == watcher) return;
  disconnect(m_watcherConnection);
  m_terminalWatcher = watcher;
  // ready depends on the watcher's terminal, so each state change of the watcher has to announce
  // it.
  if (auto* bloc = qobject_cast<TerminalWatcherBloc*>(watcher))
    m_watcherConnection =
        connect(bloc, &BlocBase::stateChanged, this, &RecordResend::readyChanged);
  emit readyChanged();
}

void RecordResend::setSyncBloc(QObject* sync) {
  if (m_syncBloc == sync) return;
  m_syncBloc = sync;
  emit syncBlocChanged();
}

qint64 RecordResend::terminalId() const {
  auto* watcher = qobject_cast<TerminalWatcherBloc*>(m_terminalWatcher);
  // 0 stands for "no terminal", and both isReady() and resend() test for it.
  if (!watcher || !watcher->state().terminal) return 0;
  return watcher->state().terminal->id;
}

bool RecordResend::resend() {
  const qint64 posId = terminalId();
  if (posId == 0 || m_busy) return false;
  // Busy from the press on, whenever the sending itself starts.
  setBusy(true);
  if (send(posId)) return true;
  // When send() declines, no finish() follows, so busy is cleared here; otherwise the button would
  // stay blocked.
  setBusy(false);
  return false;
}

void RecordResend::setBusy(bool busy) {
  if (busy == m_busy) return;
  m_busy = busy;
  emit busyChanged();
  emit readyChanged();
}

void RecordResend::synchronise() {
  auto* watcher = qobject_cast<TerminalWatcherBloc*>(m_terminalWatcher);
  if (auto* sync = qobject_cast<SyncBloc*>(m_syncBloc); sync && watcher)
    retrySynchronisation(*watcher, *sync);
}

QCoro::Task<> RecordResend::sendThrough(Resend resend) {
  // The item may be deleted while the request runs. The QPointer is checked after the wait, before
  // any member is touched.
  QPointer<RecordResend> self(this);
  std::optional<NetworkResult<Unit>> result;
  QString error;
  try {
    auto repository = appInjector().get<ISyncRepository>();
    // The repository pointer and the callable both live in the coroutine frame, so they outlast
    // the suspension.
    result = co_await resend(*repository);
  } catch (...) {
    error = errorText(std::current_exception());
  }
  if (!self) co_return;
  // No result means that an exception was caught, and error holds its text.
  if (!result) {
    finish(false, error);
  } else if (result->hasError()) {
    finish(false, result->error().message());
  } else {
    synchronise();
    finish(true);
  }
}

void RecordResend::finish(bool succeeded, const QString& message) {
  // Busy ends before the outcome is signalled, so a handler may start the next resend directly.
  setBusy(false);
  if (succeeded)
    emit this->succeeded();
  else
    emit failed(message);
}

}  // namespace kelvu

#include "moc_record_resend.cpp"
