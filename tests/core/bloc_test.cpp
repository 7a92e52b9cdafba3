/*
 * Checks how a bloc runs overlapping events in each listed mode, and what happens when it is
 * closed, dropped by its owner or hit by a throwing handler. One event parks its handler on a
 * gate, so the test decides which handler finishes first; the other replaces the state at once.
 * Handlers run after add() has returned, so tests wait for a condition, or for idle when nothing
 * more should happen.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <map>

#include "core/activity.h"
#include "core/bloc.h"
#include "support/async.h"

using namespace kelvu;
using namespace std::chrono_literals;
using kelvu::test::Gate;
using kelvu::test::waitUntil;

namespace {

// A negative id makes the handler throw once its gate opens; an id without a gate already throws
// at the lookup.
struct Go {
  int id;
};
struct Set {
  QString value;
};
using TestEvent = std::variant<Go, Set>;

// Each handled Go appends its id once its gate opens; the state is the list of ids.
class TestBloc : public Bloc<TestEvent, QStringList> {
 public:
  TestBloc(EventMode mode, std::map<int, Gate*> gates)
      : Bloc(QStringList{}), m_gates(std::move(gates)) {
    on<Go>(&TestBloc::onGo, mode);
    on<Set>(&TestBloc::onSet);
  }
  int started = 0;

 private:
  QCoro::Task<> onGo(Go e, Emit emitter) {
    // Counted before the wait, so a test can tell a parked handler from an event not yet begun.
    ++started;
    co_await m_gates.at(e.id)->wait();
    if (e.id < 0) throw std::runtime_error("boom");
    // The state is read after the wait, so the id goes behind whatever other handlers published
    // meanwhile.
    emitter(emitter.state() << QString::number(e.id));
  }
  QCoro::Task<> onSet(Set e, Emit emitter) {
    emitter(QStringList{e.value});
    co_return;
  }
  // Not owned: a gate must outlive every handler that may still wait on it.
  std::map<int, Gate*> m_gates;
};

struct ModeCase {
  friend void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  EventMode mode;
  std::vector<int> adds;   // events added in one burst
  std::vector<int> opens;  // then gates opened in this order
  QStringList expected;
};

class BlocModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(BlocModes, HandlesOverlappingEventsByMode) {
  const auto& c = GetParam();
  Gate g1, g2, g3;
  auto bloc = std::make_shared<TestBloc>(c.mode, std::map<int, Gate*>{{1, &g1}, {2, &g2}, {3, &g3}});
  for (int id : c.adds) bloc->add(Go{id});
  // Let the queued events reach their handlers (debounced ones wait for the quiet period).
  const int expectedStarts = c.mode == EventMode::Debounced ? 1 : 1;
  ASSERT_TRUE(waitUntil([&] { return bloc->started >= expectedStarts; }));
  ASSERT_TRUE(test::waitIdle());
  std::map<int, Gate*> gates{{1, &g1}, {2, &g2}, {3, &g3}};
  // One gate at a time, idle in between, so the order of opening fixes the order of publishing.
  for (int id : c.opens) {
    gates.at(id)->open();
    ASSERT_TRUE(test::waitIdle());
  }
  EXPECT_EQ(bloc->state(), c.expected);
  EXPECT_EQ(bloc->pendingWork(), 0);
}

// With gate 2 opened first, concurrent handlers publish 2, then 1. In sequential mode event 2 has
// not started, so its gate stays open until 1 is done, giving 1, 2; droppable discards 2 because 1
// is running. Restartable opens gate 1 first to show that the superseded handler publishes
// nothing.
INSTANTIATE_TEST_SUITE_P(
    AllModes, BlocModes,
    ::testing::Values(
        ModeCase{"concurrent", EventMode::Concurrent, {1, 2}, {2, 1}, {"2", "1"}},
        ModeCase{"sequential", EventMode::Sequential, {1, 2}, {2, 1}, {"1", "2"}},
        ModeCase{"droppable", EventMode::Droppable, {1, 2}, {2, 1}, {"1"}},
        ModeCase{"restartable", EventMode::Restartable, {1, 2}, {1, 2}, {"2"}},
        ModeCase{"debounced", EventMode::Debounced, {1, 2, 3}, {1, 2, 3}, {"3"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Bloc, DebouncedEventsFarApartAreAllHandled) {
  Gate g1, g2;
  g1.open();
  g2.open();
  auto bloc = std::make_shared<TestBloc>(EventMode::Debounced, std::map<int, Gate*>{{1, &g1}, {2, &g2}});
  bloc->add(Go{1});
  ASSERT_TRUE(waitUntil([&] { return bloc->state().size() == 1; }));
  // Added only after the first result is out; within the quiet period 2 would replace 1.
  bloc->add(Go{2});
  ASSERT_TRUE(waitUntil([&] { return bloc->state().size() == 2; }));
  EXPECT_EQ(bloc->state(), (QStringList{"1", "2"}));
}

TEST(Bloc, EqualStateIsNotPublishedAgain) {
  auto bloc = std::make_shared<TestBloc>(EventMode::Concurrent, std::map<int, Gate*>{});
  int changes = 0;
  QObject::connect(bloc.get(), &BlocBase::stateChanged, [&] { ++changes; });
  bloc->add(Set{"a"});
  bloc->add(Set{"a"});
  bloc->add(Set{"b"});
  ASSERT_TRUE(waitUntil([&] { return bloc->state() == QStringList{"b"}; }));
  // Empty to a, then a to b: the repeated a raises no signal.
  EXPECT_EQ(changes, 2);
}

TEST(Bloc, NothingIsPublishedAfterClose) {
  Gate g1;
  auto bloc = std::make_shared<TestBloc>(EventMode::Concurrent, std::map<int, Gate*>{{1, &g1}});
  bloc->add(Go{1});
  ASSERT_TRUE(waitUntil([&] { return bloc->started == 1; }));
  // The handler is parked here, so both its late result and the event added after closing must
  // leave the state empty.
  bloc->close();
  g1.open();
  bloc->add(Set{"late"});
  ASSERT_TRUE(test::waitIdle());
  EXPECT_TRUE(bloc->state().isEmpty());
  EXPECT_TRUE(bloc->isClosed());
}

TEST(Bloc, OwnerDroppingTheBlocWhileAHandlerWaitsIsSafe) {
  Gate g1;
  auto bloc = std::make_shared<TestBloc>(EventMode::Concurrent, std::map<int, Gate*>{{1, &g1}});
  std::weak_ptr<TestBloc> weak = bloc;
  bloc->add(Go{1});
  ASSERT_TRUE(waitUntil([&] { return bloc->started == 1; }));
  bloc.reset();
  EXPECT_FALSE(weak.expired()) << "a running handler keeps its bloc alive";
  g1.open();
  // Only the handler still holds the bloc, so its end destroys it; waiting for that also keeps g1
  // alive long enough.
  EXPECT_TRUE(waitUntil([&] { return weak.expired(); }));
}

// Tests wait for idle state holders before checking that nothing (more) happened: the count
// must cover an event from add() to the end of its handler, without a gap between a finished
// handler and the waiting one it starts, and must be given back by a closed or destroyed bloc.
TEST(Bloc, CountsItsWorkUntilEveryEventIsHandled) {
  using activity::Source;
  const int before = activity::pending(Source::StateHolder);
  Gate g1, g2;
  auto bloc = std::make_shared<TestBloc>(EventMode::Sequential, std::map<int, Gate*>{{1, &g1}, {2, &g2}});
  bloc->add(Go{1});
  bloc->add(Go{2});
  EXPECT_EQ(bloc->pendingWork(), 2) << "queued events";
  EXPECT_FALSE(test::isIdle());
  ASSERT_TRUE(waitUntil([&] { return bloc->started == 1; }));
  EXPECT_EQ(bloc->pendingWork(), 1) << "the running handler, covering the waiting event";
  ASSERT_TRUE(test::waitIdle()) << "a handler parked on a gate is no work";
  g1.open();
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(bloc->started, 2);
  EXPECT_EQ(bloc->state(), QStringList{"1"});
  g2.open();
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(bloc->state(), (QStringList{"1", "2"}));
  EXPECT_EQ(bloc->pendingWork(), 0);
  EXPECT_EQ(activity::pending(Source::StateHolder), before);

  auto debounced = std::make_shared<TestBloc>(EventMode::Debounced, std::map<int, Gate*>{{1, &g1}});
  debounced->add(Go{1});
  // Delivers the queued event now, so that close() meets it in its quiet period rather than in the
  // queue.
  QCoreApplication::sendPostedEvents(debounced.get());
  EXPECT_EQ(debounced->pendingWork(), 1) << "the debounced event";
  EXPECT_FALSE(test::isIdle());
  debounced->close();
  EXPECT_EQ(debounced->pendingWork(), 0);

  // Sole ownership makes reset() destroy the bloc with both events still queued, so two counts
  // must be given back.
  auto dropped = std::make_unique<TestBloc>(EventMode::Concurrent, std::map<int, Gate*>{});
  dropped->add(Set{"never"});
  dropped->add(Set{"handled"});
  dropped.reset();
  EXPECT_EQ(activity::pending(Source::StateHolder), before);
  EXPECT_TRUE(test::waitIdle());
}

TEST(Bloc, AFailingHandlerIsLoggedAndTheBlocGoesOn) {
  Gate bad;
  bad.open();
  LogCapture log;
  auto bloc = std::make_shared<TestBloc>(EventMode::Sequential, std::map<int, Gate*>{{-1, &bad}});
  bloc->add(Go{-1});
  bloc->add(Set{"after"});
  ASSERT_TRUE(waitUntil([&] { return bloc->state() == QStringList{"after"}; }));
  EXPECT_TRUE(log.contains("boom"));
}

}  // namespace
