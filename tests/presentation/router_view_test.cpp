// The root view follows the router through navigations that come faster than its pages slide:
// back to back, from the handlers of the change before (the router's, and the view's own
// while it changes or as it comes to rest), and a frame into it.
// ctest-label: ui

#include <gtest/gtest.h>

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalMapper>

#include "support/async.h"
#include "support/qt_gtest_printers.h"
#include "support/shell_window.h"
#include "support/still.h"

using namespace kelvu;
using namespace std::chrono_literals;
using test::waitUntil;

namespace {

enum class Nav { Push, Pop, Replace, ResetOther, ResetSame };
const char* const kNavNames[] = {"push", "pop", "replace", "reset to another page",
                                 "reset to the same page"};

// When each navigation after the first is issued.
enum class Timing {
  // Right after the one before, in the same turn of the event loop.
  AtOnce,
  // From a handler of the router's change signal of the one before.
  FromTheRoutersSignal,
  // From a handler of the view's page change, inside the view's own change.
  FromTheViewsSignal,
  // From a handler of the view's busy state, as the change before comes to rest.
  AsTheChangeEnds,
  // Once the window has drawn a frame of the change before.
  AFrameLater,
};

const char* const kTimingNames[] = {"AtOnce", "FromTheRoutersSignal", "FromTheViewsSignal",
                                    "AsTheChangeEnds", "AFrameLater"};

// Every page of the top level shows the same shared element, so that each animated change
// flies it.
const QStringList kPages{"LoginFormRoute", "SignUpFormRoute", "SyncSuccessRoute",
                         "CashierLoginRoute", "CashierForgotPasswordRoute"};

class RouterView : public ::testing::Test {
 protected:
  void SetUp() override {
    window.reset();
    window = std::make_unique<test::ShellWindow>(fakes);
    ASSERT_TRUE(window->load());
    for (const QString& page : kPages)
      router()->setPage(page, QUrl(QStringLiteral("qrc:/tests/support/RouteProbePage.qml")));
    view = window->find(QStringLiteral("rootRouterView"));
    ASSERT_TRUE(view);
    navigate(Nav::ResetOther);
    ASSERT_TRUE(waitUntil([&] { return settled(); }, 10s));
  }

  AppRouter* router() const { return window->app().router(); }
  StackRouter* root() const { return router()->root(); }
  QQuickItem* current() const { return qvariant_cast<QQuickItem*>(view->property("currentItem")); }
  QObject* shownRoute() const {
    QQuickItem* page = current();
    return page ? qvariant_cast<QObject*>(page->property("route")) : nullptr;
  }
  bool flightsLanded() const {
    if (!view->property("flights").toList().isEmpty()) return false;
    for (QQuickItem* item : test::allItems(window->window()))
      if (item->objectName() == QStringLiteral("sharedElementFlight")) return false;
    return true;
  }
  // The pages of the view drawn in the window.
  QStringList drawnPages() const {
    QStringList drawn;
    for (QQuickItem* child : view->childItems())
      if (child->objectName().startsWith(QStringLiteral("page_")) && child->isVisible() &&
          child->opacity() > 0)
        drawn << child->objectName();
    return drawn;
  }
  // At rest (no page moving, no transition running, nothing in the air) on the router's top.
  bool settled() const {
    return shownRoute() && shownRoute() == root()->top() && flightsLanded() &&
           test::still(window->window());
  }
  // Waits for the view to come to rest, then checks that it shows the router's stack.
  void expectShowsTheRouter() {
    const bool rested = waitUntil([&] { return settled(); }, 10s);
    EXPECT_TRUE(rested) << "shows "
                        << (shownRoute() ? shownRoute()->property("name").toString().toStdString()
                                         : "nothing")
                        << " of " << root()->top()->name().toStdString() << ", flights landed "
                        << flightsLanded()
                        << ", moving: " << test::stillMoving(window->window()).toStdString();
    EXPECT_EQ(view->property("depth").toInt(), root()->depth());
    EXPECT_EQ(drawnPages(), QStringList{"page_" + root()->top()->name()});
    EXPECT_TRUE(current() && current()->isVisible() && current()->x() == 0 &&
                test::inPlace(current()));
  }

  // A page of the top level other than the one on top.
  QString another() {
    const QString top = root()->top()->name();
    QString next;
    do next = kPages[m_turn++ % kPages.size()];
    while (next == top);
    return next;
  }
  void navigate(Nav n) {
    switch (n) {
      case Nav::Push:
        router()->push(PageRouteInfo{another(), {}, {}, {}});
        break;
      case Nav::Pop:
        router()->pop();
        break;
      case Nav::Replace:
        router()->replace(PageRouteInfo{another(), {}, {}, {}});
        break;
      case Nav::ResetOther:
        router()->replaceAll(PageRouteInfo{another(), {}, {}, {}});
        break;
      case Nav::ResetSame:
        router()->replaceAll(PageRouteInfo{root()->top()->name(), {}, {}, {}});
        break;
    }
  }
  // A second page over the one at rest, so that a pop has one to go back to.
  void start() {
    ASSERT_EQ(root()->depth(), 1);
    navigate(Nav::Push);
    ASSERT_TRUE(waitUntil([&] { return settled(); }, 10s));
  }

  // Issues the navigations, each after the first as `timing` says.
  void run(const std::vector<Nav>& navs, Timing timing) {
    std::size_t next = 0;
    const auto issue = [&] {
      if (next < navs.size()) navigate(navs[next++]);
    };
    QObject context;
    QSignalMapper fromView;
    QObject::connect(&fromView, &QSignalMapper::mappedInt, &context, [&] {
      if (timing != Timing::AsTheChangeEnds || !view->property("busy").toBool()) issue();
    });
    fromView.setMapping(view, 0);
    switch (timing) {
      case Timing::AtOnce:
        while (next < navs.size()) issue();
        return;
      case Timing::AFrameLater:
        issue();
        while (next < navs.size()) {
          int frames = 0;
          const auto counted = QObject::connect(window->window(), &QQuickWindow::frameSwapped,
                                                &context, [&] { ++frames; });
          ASSERT_TRUE(waitUntil([&] { return frames > 0; }, 10s));
          QObject::disconnect(counted);
          issue();
        }
        return;
      case Timing::FromTheRoutersSignal:
        QObject::connect(root(), &StackRouter::changed, &context, issue);
        break;
      case Timing::FromTheViewsSignal:
        QObject::connect(view, SIGNAL(currentItemChanged()), &fromView, SLOT(map()));
        break;
      case Timing::AsTheChangeEnds:
        QObject::connect(view, SIGNAL(busyChanged()), &fromView, SLOT(map()));
        break;
    }
    // The handlers issue the rest; one that changed nothing to wait for (a pop of the last
    // page, an instant reset) leaves the next to be issued here.
    issue();
    while (next < navs.size()) {
      waitUntil([&] { return next >= navs.size() || settled(); }, 10s);
      issue();
    }
  }

  test::ShellFakes fakes;
  std::unique_ptr<test::ShellWindow> window;
  QQuickItem* view = nullptr;
  std::size_t m_turn = 0;
};

std::string sequenceName(const std::vector<Nav>& navs) {
  std::string name;
  for (Nav n : navs)
    name += std::string(name.empty() ? "" : ", then ") + kNavNames[static_cast<int>(n)];
  return name;
}

// Every pair of navigations, and triples that end a change begun by one, issued before the
// change before has come to rest: whatever the order, the view ends showing the router's stack,
// with its page in place, nothing in the air, and the next reset still shown.
class RouterViewTimings : public RouterView, public ::testing::WithParamInterface<Timing> {};

TEST_P(RouterViewTimings, EndsShowingTheRoutersStack) {
  const std::vector<Nav> all{Nav::Push, Nav::Pop, Nav::Replace, Nav::ResetOther, Nav::ResetSame};
  std::vector<std::vector<Nav>> sequences;
  for (Nav first : all)
    for (Nav second : all) sequences.push_back({first, second});
  sequences.insert(sequences.end(), {
                                        {Nav::Push, Nav::ResetOther, Nav::ResetOther},
                                        {Nav::ResetOther, Nav::ResetSame, Nav::Push},
                                        {Nav::Push, Nav::Replace, Nav::ResetOther},
                                        {Nav::Replace, Nav::Push, Nav::Pop},
                                        {Nav::Pop, Nav::Pop, Nav::Push},
                                    });
  for (const auto& navs : sequences) {
    SCOPED_TRACE(sequenceName(navs));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(run(navs, GetParam()));
    expectShowsTheRouter();
    // A view that came to rest wrongly shows it at the next change, which the next case
    // starts from.
    navigate(Nav::ResetOther);
    expectShowsTheRouter();
    // A view stuck for good would fail every case after it: the next one starts afresh.
    if (!settled()) ASSERT_NO_FATAL_FAILURE(SetUp());
  }
}

INSTANTIATE_TEST_SUITE_P(Timings, RouterViewTimings,
                         ::testing::Values(Timing::AtOnce, Timing::FromTheRoutersSignal,
                                           Timing::FromTheViewsSignal, Timing::AsTheChangeEnds,
                                           Timing::AFrameLater),
                         [](const auto& info) {
                           return std::string(kTimingNames[static_cast<int>(info.param)]);
                         });

}  // namespace
