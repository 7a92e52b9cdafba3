// ctest-label: ui
// What a screen reader meets in the real program over the desktop accessibility bus while a
// cashier sells in Russian: the sale drawer's switch by its name, role and checked state, and
// a notice as a notification that turns up shown, the event a reader reads it out on.
#include <gtest/gtest.h>

#include "support/async.h"
#include "support/sale_journey.h"

using namespace kelvu;
using namespace kelvu::test;
using namespace std::chrono_literals;

namespace {

class ScreenReader : public SaleJourney {
 protected:
  void SetUp() override {
    TerminalRig::setLanguage(QStringLiteral("ru"));
    ASSERT_NO_FATAL_FAILURE(start(shop()));
  }
  void TearDown() override { TerminalRig::setLanguage(QStringLiteral("en")); }

  // The showing node of this name, once it is there.
  std::optional<DesktopNode> named(const QString& name) {
    std::optional<DesktopNode> found;
    waitUntil(
        [&] {
          for (const auto& node : m_rig.desktop().nodes())
            if (node.showing && node.name == name) return (found = node).has_value();
          return false;
        },
        30s);
    return found;
  }
};

// The drawer's "several methods" switch is a check box a reader names and says is on or off, and
// a press through the bus turns it on.
TEST_F(ScreenReader, FindsTheDrawersSwitchByItsNameAndState) {
  AppProcess app;
  ASSERT_NO_FATAL_FAILURE(reachTheSale(app));
  const FakeProduct tea = m_org.products.at(0);
  ASSERT_STEP(m_rig.scan(tea.barCode));
  ASSERT_STEP(m_rig.waitForCartLine(tea.name));
  ASSERT_TRUE(pressKeys(QStringLiteral("shift+Return")));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("paymentByMethods")));

  const QString several = TerminalRig::ui("multiple");
  std::optional<DesktopNode> toggle;
  const auto theSwitch = [&](bool checked) {
    for (const auto& node : m_rig.desktop().nodes())
      if (node.showing && node.role == QStringLiteral("check box") && node.name == several &&
          node.checked == checked)
        return (toggle = node).has_value();
    return false;
  };
  ASSERT_TRUE(waitUntil([&] { return theSwitch(false); }, 30s))
      << "no check box '" << several.toStdString() << "', not checked; the window shows:\n"
      << m_rig.shown().toStdString();
  ASSERT_STEP(m_rig.press(*toggle));
  EXPECT_TRUE(waitUntil([&] { return theSwitch(true); }, 30s))
      << "the check box did not turn on; the window shows:\n"
      << m_rig.shown().toStdString();
}

// A synchronisation fails: its notice is on the bus as a notification named by its message, and
// the program says it turned up shown.
TEST_F(ScreenReader, HearsANoticeAsItComes) {
  AppProcess app;
  ASSERT_NO_FATAL_FAILURE(reachTheSale(app));
  // Asked for after the last key: a reader's listener also takes the program's keys first.
  ASSERT_TRUE(m_rig.desktop().listenForShowing());
  m_rig.server().call([](FakeBackOffice& server) {
    FakeFault error;
    error.reply = FakeReply::detail(500, QStringLiteral("Internal Server Error"));
    error.times = 1;
    server.addFault(FakeEndpoint::checkUpdates, error);
  });
  const QString failed = TerminalRig::ui("syncFailedKeepSelling").section(QStringLiteral("{"), 0, 0);
  const auto announced = [&] {
    for (const auto& node : m_rig.desktop().turnedUpShown())
      if (node.role == QStringLiteral("notification") && node.name.startsWith(failed)) return true;
    return false;
  };
  EXPECT_TRUE(waitUntil(announced, 60s))
      << "no notification '" << failed.toStdString() << "…' turned up shown; the window shows:\n"
      << m_rig.shown().toStdString();
}

}  // namespace
