#pragma once
// State holders: events in, immutable states out.
//
// A Bloc<Event, State> takes events (a std::variant of event structs) through add(), runs the
// handler registered for the event's type, and publishes states. How a new event of one type
// meets a handler of that type that is still running is chosen per type:
//   Concurrent  - both run (the default);
//   Sequential  - the new one waits until the running one finished;
//   Droppable   - the new one is ignored;
//   Restartable - the running one is cancelled (its further emits are ignored), the new one runs;
//   Debounced   - only the newest event of a 250 ms burst runs, as if restartable.
// A state equal to the current one is not published; nothing is published after close().
// While a handler runs, the bloc keeps itself alive if it is owned by a std::shared_ptr.
// Queued events, a debounced one and running handlers count as pending work (core/activity.h)
// until they are handled, dropped or the bloc is gone; an event waiting behind a running
// handler of its type is covered by that handler, which starts it before it ends.

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <variant>

#include "core/activity.h"
#include "core/logging.h"

namespace kelvu {

class BlocBase : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool closed READ isClosed NOTIFY closedChanged)
 public:
  using QObject::QObject;
  ~BlocBase() override;
  bool isClosed() const { return m_closed; }
  // Events queued or debounced and handlers running.
  int pendingWork() const { return m_pending.load(std::memory_order_acquire); }

 signals:
  void stateChanged();
  void closedChanged();

 protected:
  void workQueued();
  void workDone();

  bool m_closed = false;

 private:
  std::atomic<int> m_pending{0};
};

enum class EventMode { Concurrent, Sequential, Droppable, Restartable, Debounced };

inline constexpr std::chrono::milliseconds kDebounceDuration{250};

template <typename State>
class Emitter {
 public:
  struct Channel {
    std::function<void(const State&)> publish;
    std::function<State()> current;
    std::function<bool()> blocClosed;
    bool cancelled = false;
    bool finished = false;
  };
  explicit Emitter(std::shared_ptr<Channel> channel) : m_channel(std::move(channel)) {}

  // Publishes a state unless the handler was cancelled, finished or the bloc closed.
  void operator()(const State& state) const {
    if (!isDone()) m_channel->publish(state);
  }
  State state() const { return m_channel->current(); }
  // Publishes the state current at this moment with `change` applied: handlers that interleave
  // at their waits keep what the others published meanwhile.
  template <typename Change>
  void update(Change change) const {
    State next = state();
    change(next);
    (*this)(next);
  }
  bool isDone() const {
    return m_channel->cancelled || m_channel->finished || m_channel->blocClosed();
  }

 private:
  std::shared_ptr<Channel> m_channel;
};

namespace detail {
template <typename T, typename Variant>
struct VariantIndex;
template <typename T, typename... Ts>
struct VariantIndex<T, std::variant<Ts...>> {
  static constexpr std::size_t value = [] {
    constexpr bool matches[] = {std::is_same_v<T, Ts>...};
    for (std::size_t i = 0; i < sizeof...(Ts); ++i)
      if (matches[i]) return i;
    return sizeof...(Ts);
  }();
  static_assert(value < sizeof...(Ts), "event type is not part of the bloc's Event variant");
};
}  // namespace detail

// A state holder's header declares `extern template class Bloc<ItsEvent, ItsState>;` and its
// .cpp file holds `template class Bloc<ItsEvent, ItsState>;`. The machinery below is then
// compiled once, there, and not again in every file that includes the header (the screens,
// the wiring, the tests): compiling it everywhere was a large share of the build.
template <typename Event, typename State>
class Bloc : public BlocBase, public std::enable_shared_from_this<Bloc<Event, State>> {
 public:
  using EventType = Event;
  using StateType = State;
  using Emit = Emitter<State>;

  explicit Bloc(State initial, QObject* parent = nullptr)
      : BlocBase(parent), m_state(std::move(initial)) {}
  ~Bloc() override;

  const State& state() const { return m_state; }

  // Queues the event; its handler starts from the UI thread's event loop.
  void add(Event event);

  // Stops the bloc: running handlers may finish but publish nothing more.
  virtual void close();

 protected:
  template <typename E>
  void on(std::function<QCoro::Task<>(E, Emit)> handler, EventMode mode = EventMode::Concurrent) {
    constexpr auto index = detail::VariantIndex<E, Event>::value;
    auto& reg = m_registrations[index];
    reg.mode = mode;
    reg.handler = [handler = std::move(handler)](Event e, Emit emitter) -> QCoro::Task<> {
      return handler(std::get<E>(std::move(e)), std::move(emitter));
    };
  }

  // Convenience for member handlers: on<Started>(&MyBloc::onStarted, EventMode::Sequential).
  template <typename E, typename Self>
  void on(QCoro::Task<> (Self::*method)(E, Emit), EventMode mode = EventMode::Concurrent) {
    auto* self = static_cast<Self*>(this);
    on<E>(std::function<QCoro::Task<>(E, Emit)>(
              [self, method](E e, Emit emitter) { return (self->*method)(std::move(e), emitter); }),
          mode);
  }

  // Publishes a state outside a handler (for example from a subscription).
  void emitState(const State& state);

 private:
  using Channel = typename Emit::Channel;
  struct Registration {
    EventMode mode = EventMode::Concurrent;
    std::function<QCoro::Task<>(Event, Emit)> handler;
    int running = 0;
    std::deque<Event> waiting;
    std::vector<std::shared_ptr<Channel>> channels;
    std::unique_ptr<QTimer> debounce;
    std::optional<Event> debounced;
  };

  void closeNow();
  // Runs from the event loop for every add(); the queued event's share of work ends here (a
  // handler it starts, or the debounced event it leaves, counts on its own).
  void dispatch(Event event);
  void start(Registration& reg, Event event);
  static QCoro::Task<> run(std::shared_ptr<void> keepAlive, QPointer<BlocBase> guard,
                           Registration* reg, QCoro::Task<> handler,
                           std::shared_ptr<Channel> channel);

  State m_state;
  std::map<std::size_t, Registration> m_registrations;
};

template <typename Event, typename State>
Bloc<Event, State>::~Bloc() {
  closeNow();
}

template <typename Event, typename State>
void Bloc<Event, State>::add(Event event) {
  if (m_closed) return;
  workQueued();
  QMetaObject::invokeMethod(
      this, [this, event = std::move(event)]() mutable { dispatch(std::move(event)); },
      Qt::QueuedConnection);
}

template <typename Event, typename State>
void Bloc<Event, State>::close() {
  closeNow();
}

template <typename Event, typename State>
void Bloc<Event, State>::emitState(const State& state) {
  if (m_closed || state == m_state) return;
  m_state = state;
  emit stateChanged();
}

template <typename Event, typename State>
void Bloc<Event, State>::closeNow() {
  if (m_closed) return;
  m_closed = true;
  for (auto& [_, reg] : m_registrations) {
    reg.waiting.clear();
    if (reg.debounce) reg.debounce->stop();
    if (reg.debounced) {
      reg.debounced.reset();
      workDone();
    }
    for (auto& c : reg.channels) c->cancelled = true;
  }
  emit closedChanged();
}

template <typename Event, typename State>
void Bloc<Event, State>::dispatch(Event event) {
  struct Handled {
    Bloc* bloc;
    ~Handled() { bloc->workDone(); }
  } handled{this};
  if (m_closed) return;
  auto it = m_registrations.find(event.index());
  if (it == m_registrations.end()) {
    devLogError(QStringLiteral("no handler for event %1").arg(event.index()),
                metaObject()->className());
    return;
  }
  auto& reg = it->second;
  switch (reg.mode) {
    case EventMode::Concurrent:
      start(reg, std::move(event));
      break;
    case EventMode::Sequential:
      if (reg.running > 0)
        reg.waiting.push_back(std::move(event));
      else
        start(reg, std::move(event));
      break;
    case EventMode::Droppable:
      if (reg.running == 0) start(reg, std::move(event));
      break;
    case EventMode::Restartable:
      for (auto& c : reg.channels) c->cancelled = true;
      start(reg, std::move(event));
      break;
    case EventMode::Debounced:
      if (!reg.debounced) workQueued();
      reg.debounced = std::move(event);
      if (!reg.debounce) {
        reg.debounce = std::make_unique<QTimer>();
        reg.debounce->setSingleShot(true);
        reg.debounce->setInterval(kDebounceDuration);
        QObject::connect(reg.debounce.get(), &QTimer::timeout, this, [this, &reg] {
          if (!reg.debounced || m_closed) return;
          for (auto& c : reg.channels) c->cancelled = true;
          auto e = std::move(*reg.debounced);
          reg.debounced.reset();
          start(reg, std::move(e));
          workDone();
        });
      }
      reg.debounce->start();
      break;
  }
}

template <typename Event, typename State>
void Bloc<Event, State>::start(Registration& reg, Event event) {
  auto channel = std::make_shared<Channel>();
  QPointer<BlocBase> guard(this);
  channel->publish = [this, guard](const State& s) {
    if (guard) emitState(s);
  };
  channel->current = [this] { return m_state; };
  channel->blocClosed = [this, guard] { return !guard || m_closed; };
  reg.channels.push_back(channel);
  ++reg.running;
  workQueued();
  std::shared_ptr<void> keepAlive;
  if (auto self = this->weak_from_this().lock()) keepAlive = self;
  run(std::move(keepAlive), guard, &reg, reg.handler(std::move(event), Emit(channel)), channel);
}

template <typename Event, typename State>
QCoro::Task<> Bloc<Event, State>::run(std::shared_ptr<void> keepAlive, QPointer<BlocBase> guard,
                                      Registration* reg, QCoro::Task<> handler,
                                      std::shared_ptr<Channel> channel) {
  try {
    co_await std::move(handler);
  } catch (const std::exception& e) {
    devLogError(QStringLiteral("unhandled error in event handler: %1").arg(e.what()),
                guard ? QString::fromUtf8(guard->metaObject()->className()) : QString());
  } catch (...) {
    devLogError(QStringLiteral("unhandled error in event handler"));
  }
  channel->finished = true;
  // A bloc destroyed meanwhile gave back all its pending work.
  if (!guard) co_return;
  auto* self = static_cast<Bloc*>(guard.data());
  std::erase(reg->channels, channel);
  --reg->running;
  if (reg->mode == EventMode::Sequential && reg->running == 0 && !reg->waiting.empty() &&
      !self->m_closed) {
    auto next = std::move(reg->waiting.front());
    reg->waiting.pop_front();
    self->start(*reg, std::move(next));
  }
  self->workDone();
}

}  // namespace kelvu
