/*
 * Carries an event from post() through the event loop to dispatch(), which applies the mode of its
 * type, then to start() and runHandler(), which clears up after the handler. Each stage counts its
 * own work before the previous stage gives up its share, so the pending count can't touch zero in
 * between. Registrations live in a std::map, whose elements keep their address, so the references
 * and pointers to them held by timers and running handlers stay valid as long as the bloc.
 */
#include "core/bloc.h"

#include <exception>

namespace kelvu {

BlocBase::~BlocBase() {
  // Hands back whatever is still counted: with 3 left, the global counter drops by 3. Calls still
  // queued for this object are discarded by Qt and so never reach workDone().
  const int left = m_pending.exchange(0);
  for (int i = 0; i < left; ++i) activity::end(activity::Source::StateHolder);
  if (left > 0) activity::noteHolderIdle(this);
}

void BlocBase::workQueued() {
  activity::begin(activity::Source::StateHolder);
  // fetch_add returns the old value, so only the step from 0 to 1 enters the holder in the busy
  // set; workDone() mirrors this at 1 to 0.
  if (m_pending.fetch_add(1, std::memory_order_acq_rel) == 0) activity::noteHolderBusy(this);
}

void BlocBase::workDone() {
  if (m_pending.fetch_sub(1, std::memory_order_acq_rel) == 1) activity::noteHolderIdle(this);
  activity::end(activity::Source::StateHolder);
}

bool detail::HandlerRun::isDone() const {
  return cancelled || finished || !bloc || bloc->isClosed();
}

void BlocBase::setMode(std::size_t eventIndex, EventMode mode) {
  m_registrations[eventIndex].mode = mode;
}

void BlocBase::post(std::size_t eventIndex, Job job) {
  if (m_closed) return;
  workQueued();
  QMetaObject::invokeMethod(
      this,
      [this, eventIndex, job = std::move(job)]() mutable { dispatch(eventIndex, std::move(job)); },
      Qt::QueuedConnection);
}

void BlocBase::closeNow() {
  if (m_closed) return;
  m_closed = true;
  for (auto& [_, reg] : m_registrations) {
    // Waiting events have no count of their own, so they are simply cleared, while a debounced one
    // has and must give it back below. Running handlers return theirs in runHandler().
    reg.waiting.clear();
    if (reg.debounce) reg.debounce->stop();
    if (reg.debounced) {
      reg.debounced = nullptr;
      workDone();
    }
    for (auto& run : reg.runs) run->cancelled = true;
  }
  emit closedChanged();
}

void BlocBase::dispatch(std::size_t eventIndex, Job job) {
  // Its destructor runs on every way out, after the switch, so a handler started here is already
  // counted: 1, 2, then 1 again.
  struct Handled {
    BlocBase* bloc;
    ~Handled() { bloc->workDone(); }
  } handled{this};
  if (m_closed) return;
  auto it = m_registrations.find(eventIndex);
  if (it == m_registrations.end()) {
    devLogError(QStringLiteral("no handler for event %1").arg(eventIndex),
                metaObject()->className());
    return;
  }
  auto& reg = it->second;
  switch (reg.mode) {
    case EventMode::Concurrent:
      start(reg, std::move(job));
      break;
    case EventMode::Sequential:
      if (reg.running > 0)
        reg.waiting.push_back(std::move(job));
      else
        start(reg, std::move(job));
      break;
    case EventMode::Droppable:
      if (reg.running == 0) start(reg, std::move(job));
      break;
    case EventMode::Restartable:
      // Cancelling only mutes the emitter; the old handler still runs to its end and stays counted
      // until then.
      for (auto& run : reg.runs) run->cancelled = true;
      start(reg, std::move(job));
      break;
    case EventMode::Debounced:
      // A burst counts once, however many events replace each other in it.
      if (!reg.debounced) workQueued();
      reg.debounced = std::move(job);
      if (!reg.debounce) {
        reg.debounce = std::make_unique<QTimer>();
        reg.debounce->setSingleShot(true);
        reg.debounce->setInterval(kDebounceDuration);
        QObject::connect(reg.debounce.get(), &QTimer::timeout, this, [this, &reg] {
          if (!reg.debounced || m_closed) return;
          for (auto& run : reg.runs) run->cancelled = true;
          Job next = std::move(reg.debounced);
          // A moved-from std::function is in an unspecified state; clearing it keeps the emptiness
          // tests reliable.
          reg.debounced = nullptr;
          start(reg, std::move(next));
          workDone();
        });
      }
      // Starting a running timer restarts it: events at 0, 100 and 200 ms lead to one run at about
      // 450 ms, with the last event.
      reg.debounce->start();
      break;
  }
}

void BlocBase::start(Registration& reg, Job job) {
  auto run = std::make_shared<detail::HandlerRun>();
  run->bloc = this;
  reg.runs.push_back(run);
  ++reg.running;
  workQueued();
  std::shared_ptr<void> keepAlive = owner();
  // A QCoro task starts at once, so job(run) executes the handler up to its first real wait before
  // runHandler() is entered.
  runHandler(std::move(keepAlive), QPointer<BlocBase>(this), &reg, job(run), run);
}

QCoro::Task<> BlocBase::runHandler(std::shared_ptr<void> keepAlive, QPointer<BlocBase> guard,
                                   Registration* reg, QCoro::Task<> handler,
                                   std::shared_ptr<detail::HandlerRun> run) {
  try {
    co_await std::move(handler);
  } catch (const std::exception& e) {
    devLogError(QStringLiteral("unhandled error in event handler: %1").arg(e.what()),
                guard ? QString::fromUtf8(guard->metaObject()->className()) : QString());
  } catch (...) {
    devLogError(QStringLiteral("unhandled error in event handler"));
  }
  // Touches only the shared run, not the bloc; reg points into the bloc and may be used only after
  // the guard check.
  run->finished = true;
  // A bloc destroyed meanwhile gave back all its pending work.
  if (!guard) co_return;
  BlocBase* self = guard.data();
  std::erase(reg->runs, run);
  --reg->running;
  // The next waiting event starts before workDone(), since until now it was covered by this
  // handler's count.
  if (reg->mode == EventMode::Sequential && reg->running == 0 && !reg->waiting.empty() &&
      !self->m_closed) {
    Job next = std::move(reg->waiting.front());
    reg->waiting.pop_front();
    self->start(*reg, std::move(next));
  }
  self->workDone();
}

}  // namespace kelvu

#include "moc_bloc.cpp"
