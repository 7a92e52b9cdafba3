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
#include <array>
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

enum class EventMode { Concurrent, Sequential, Droppable, Restartable, Debounced };

inline constexpr std::chrono::milliseconds kDebounceDuration{250};

class BlocBase;

namespace detail {
// One running handler: its emitter publishes while the handler is neither cancelled nor
// finished and the bloc is there and open.
struct HandlerRun {
  QPointer<BlocBase> bloc;
  bool cancelled = false;
  bool finished = false;
  bool isDone() const;
};
}  // namespace detail

// What every state holder does apart from the types of its events and state: queueing,
// handler modes, running handlers and pending work. It is compiled once, in bloc.cpp, instead
// of once for every state holder; a holder's events reach it bound into their handler.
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
  // An event bound to its handler; started with the run its emitter reports through.
  using Job = std::function<QCoro::Task<>(std::shared_ptr<detail::HandlerRun>)>;

  void workQueued();
  void workDone();
  // Events of the alternative `eventIndex` of the bloc's event variant have a handler that
  // runs in `mode`.
  void setMode(std::size_t eventIndex, EventMode mode);
  // Queues an event of the alternative `eventIndex`; it is dispatched from the UI thread's
  // event loop.
  void post(std::size_t eventIndex, Job job);
  void closeNow();
  // The std::shared_ptr that owns the bloc, if one does: a running handler keeps it alive.
  virtual std::shared_ptr<void> owner() { return {}; }

  bool m_closed = false;

 private:
  struct Registration {
    EventMode mode = EventMode::Concurrent;
    int running = 0;
    std::deque<Job> waiting;
    std::vector<std::shared_ptr<detail::HandlerRun>> runs;
    std::unique_ptr<QTimer> debounce;
    Job debounced;
  };

  // Runs from the event loop for every post(); the queued event's share of work ends here (a
  // handler it starts, or the debounced event it leaves, counts on its own).
  void dispatch(std::size_t eventIndex, Job job);
  void start(Registration& reg, Job job);
  static QCoro::Task<> runHandler(std::shared_ptr<void> keepAlive, QPointer<BlocBase> guard,
                                  Registration* reg, QCoro::Task<> handler,
                                  std::shared_ptr<detail::HandlerRun> run);

  std::atomic<int> m_pending{0};
  std::map<std::size_t, Registration> m_registrations;
};

template <typename State>
class Emitter;

// The state half of a bloc: what its handlers' emitters read and publish.
template <typename State>
class BlocWithState : public BlocBase {
 public:
  const State& state() const { return m_state; }

 protected:
  explicit BlocWithState(State initial, QObject* parent)
      : BlocBase(parent), m_state(std::move(initial)) {}

  // Publishes a state outside a handler (for example from a subscription).
  void emitState(const State& state) {
    if (m_closed || state == m_state) return;
    m_state = state;
    emit stateChanged();
  }

 private:
  friend class Emitter<State>;
  State m_state;
};

template <typename State>
class Emitter {
 public:
  Emitter(BlocWithState<State>* bloc, std::shared_ptr<detail::HandlerRun> run)
      : m_bloc(bloc), m_run(std::move(run)) {}

  // Publishes a state unless the handler was cancelled, finished or the bloc closed.
  void operator()(const State& state) const {
    if (!isDone()) m_bloc->emitState(state);
  }
  State state() const { return m_bloc->m_state; }
  // Publishes the state current at this moment with `change` applied: handlers that interleave
  // at their waits keep what the others published meanwhile.
  template <typename Change>
  void update(Change change) const {
    State next = state();
    change(next);
    (*this)(next);
  }
  bool isDone() const { return m_run->isDone(); }

 private:
  BlocWithState<State>* m_bloc;
  std::shared_ptr<detail::HandlerRun> m_run;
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
// .cpp file holds `template class Bloc<ItsEvent, ItsState>;`. What is left of the machinery
// here is then compiled once, there, and not again in every file that includes the header (the
// screens, the wiring, the tests).
template <typename Event, typename State>
class Bloc : public BlocWithState<State>, public std::enable_shared_from_this<Bloc<Event, State>> {
 public:
  using EventType = Event;
  using StateType = State;
  using Emit = Emitter<State>;

  explicit Bloc(State initial, QObject* parent = nullptr)
      : BlocWithState<State>(std::move(initial), parent) {}
  ~Bloc() override;

  // Queues the event; its handler starts from the UI thread's event loop.
  void add(Event event);

  // Stops the bloc: running handlers may finish but publish nothing more.
  virtual void close();

 protected:
  template <typename E>
  void on(std::function<QCoro::Task<>(E, Emit)> handler, EventMode mode = EventMode::Concurrent) {
    constexpr auto index = detail::VariantIndex<E, Event>::value;
    m_handlers[index] = [handler = std::move(handler)](Event e, Emit emitter) -> QCoro::Task<> {
      return handler(std::get<E>(std::move(e)), std::move(emitter));
    };
    this->setMode(index, mode);
  }

  // Convenience for member handlers: on<Started>(&MyBloc::onStarted, EventMode::Sequential).
  template <typename E, typename Self>
  void on(QCoro::Task<> (Self::*method)(E, Emit), EventMode mode = EventMode::Concurrent) {
    constexpr auto index = detail::VariantIndex<E, Event>::value;
    auto* self = static_cast<Self*>(this);
    m_handlers[index] = [self, method](Event e, Emit emitter) -> QCoro::Task<> {
      return (self->*method)(std::get<E>(std::move(e)), std::move(emitter));
    };
    this->setMode(index, mode);
  }

 private:
  std::shared_ptr<void> owner() override { return this->weak_from_this().lock(); }

  std::array<std::function<QCoro::Task<>(Event, Emit)>, std::variant_size_v<Event>> m_handlers;
};

template <typename Event, typename State>
Bloc<Event, State>::~Bloc() {
  this->closeNow();
}

template <typename Event, typename State>
void Bloc<Event, State>::add(Event event) {
  const std::size_t index = event.index();
  this->post(index,
             [this, index, event = std::move(event)](
                 std::shared_ptr<detail::HandlerRun> run) mutable -> QCoro::Task<> {
               return m_handlers[index](std::move(event), Emit(this, std::move(run)));
             });
}

template <typename Event, typename State>
void Bloc<Event, State>::close() {
  this->closeNow();
}

}  // namespace kelvu
