// ctest-label: ui
// What a screen reader meets in the real program over the desktop accessibility bus while a
// cashier sells in Russian: the sale drawer's switch by its name, role and checked state, a
// notice as a notification that turns up shown, the event a reader reads it out on, which
// printer and which kind of customer code an admin has chosen, and the passcode lock alone
// while the till is locked, whatever the reader held from before.
#include <gtest/gtest.h>

#include <QSet>
#include <algorithm>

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

// Everything a reader can do over the bus to the nodes it met before the till locked: each
// action a node offered then, the keyboard focus and a new text for each field. Says what the
// program let through: a node still in the tree or offering an action, a focus taken.
QStringList reachBeneathTheLock(DesktopSession& desktop, const QList<DesktopNode>& met,
                                const QHash<QString, int>& actionsOffered) {
  QStringList through;
  QSet<QString> inTheTree;
  for (const auto& node : desktop.nodes())
    if (node.showing) inTheTree << node.path;
  for (const auto& node : met) {
    const QString what = node.role + QStringLiteral(" '") + node.name + u'\'';
    if (inTheTree.contains(node.path)) through << QStringLiteral("in the tree: ") + what;
    if (const QStringList now = desktop.actions(node); !now.isEmpty())
      through << QStringLiteral("offers %1: %2").arg(now.join(u','), what);
    for (int i = 0; i < actionsOffered.value(node.path); ++i)
      if (desktop.doAction(node, i)) through << QStringLiteral("action %1 done: %2").arg(i).arg(what);
    if (desktop.focus(node)) through << QStringLiteral("focused: ") + what;
    if (node.role == QStringLiteral("text")) desktop.setText(node, QStringLiteral("900000"));
  }
  return through;
}

// The controls a reader meets in the window now, with the number of actions each offers and
// the text of each field.
QList<DesktopNode> controlsMet(DesktopSession& desktop, QHash<QString, int>* actionsOffered,
                               QHash<QString, QString>* texts) {
  QList<DesktopNode> met;
  for (const auto& node : desktop.nodes()) {
    if (!node.showing || node.role == QStringLiteral("label") ||
        node.role == QStringLiteral("frame") || node.role == QStringLiteral("application"))
      continue;
    met << node;
    actionsOffered->insert(node.path, int(desktop.actions(node).size()));
    if (node.role == QStringLiteral("text")) texts->insert(node.path, desktop.text(node));
  }
  return met;
}

// A cashier locks the till with the drawer open on a method that stores at once, and later with
// an open receipt's refund question: a reader that met the drawer's "send" and the question's
// "yes" before the lock can press, focus or type into nothing beneath it through the bus, and
// hears the lock alone. After the PIN the sale is stored once, as the cashier sends it, the
// fields hold what they held, and the order is not refunded.
TEST_F(ScreenReader, ThePasscodeLockLetsNothingThroughTheBus) {
  AppProcess app;
  ASSERT_NO_FATAL_FAILURE(reachTheSale(app));
  const FakeProduct tea = m_org.products.at(0);
  DesktopSession& desktop = m_rig.desktop();
  ASSERT_STEP(m_rig.scan(tea.barCode));
  ASSERT_STEP(m_rig.waitForCartLine(tea.name));
  ASSERT_TRUE(pressKeys(QStringLiteral("shift+Return")));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("paymentByMethods")));
  DesktopNode card;
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("push button"), QStringLiteral("Card"), 30s, &card));
  ASSERT_STEP(m_rig.press(card));
  ASSERT_TRUE(waitUntil([&] {
    const auto node = desktop.find(QStringLiteral("push button"), QStringLiteral("Card"));
    return node && node->checked;
  }, 30s)) << m_rig.shown().toStdString();

  // Locked over the drawer: the reader still holds the drawer's controls.
  const auto lockAndReach = [&](const QString& mustMeet) {
    QHash<QString, int> offered;
    QHash<QString, QString> texts;
    const QList<DesktopNode> met = controlsMet(desktop, &offered, &texts);
    ASSERT_TRUE(std::any_of(met.begin(), met.end(),
                            [&](const DesktopNode& n) { return n.name == mustMeet; }))
        << mustMeet.toStdString() << " not met; the window shows:\n" << m_rig.shown().toStdString();
    ASSERT_TRUE(pressKeys(QStringLiteral("super+k")));
    ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("enterPinCode")));
    EXPECT_EQ(reachBeneathTheLock(desktop, met, offered), QStringList{});
    ASSERT_STEP(m_rig.unlock(app, kCashier));
    for (const auto& node : met)
      if (texts.contains(node.path))
        EXPECT_EQ(desktop.text(node), texts.value(node.path)) << node.name.toStdString();
  };
  ASSERT_NO_FATAL_FAILURE(lockAndReach(TerminalRig::ui("submitOrder")));
  // The drawer is open as it was, the tea in the cart; sent now, the sale is stored.
  ASSERT_STEP(m_rig.waitForCartLine(tea.name));
  ASSERT_STEP(pressTheLast(TerminalRig::ui("submitOrder")));
  ASSERT_TRUE(waitUntil([&] { return desktop.hasText(TerminalRig::ui("refund")); }, 60s))
      << "no receipt view; the window shows:\n" << m_rig.shown().toStdString();
  const auto orders = waitForUploadedOrders(1);
  ASSERT_EQ(orders.size(), 1);
  EXPECT_EQ(lines(orders.first().body), (QMap<qint64, double>{{tea.id, 1}}));

  // The receipt's refund question, locked over.
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("refund")));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("wantToRefund")));
  ASSERT_NO_FATAL_FAILURE(lockAndReach(TerminalRig::ui("yes")));
  // The question is still asked, over a receipt that still offers the refund.
  EXPECT_TRUE(desktop.hasText(TerminalRig::ui("wantToRefund"))) << m_rig.shown().toStdString();
  const auto nodes = desktop.nodes();
  EXPECT_TRUE(std::any_of(nodes.begin(), nodes.end(), [](const DesktopNode& node) {
    return node.showing && node.role == QStringLiteral("push button") &&
           node.name.compare(TerminalRig::ui("refund"), Qt::CaseInsensitive) == 0;
  })) << "marked refunded; the window shows:\n" << m_rig.shown().toStdString();
  // Two passes later the back office still holds the sale alone, unrefunded.
  const qsizetype checks = updateChecks().size();
  ASSERT_TRUE(waitUntil([&] { return updateChecks().size() >= checks + 2; }, 60s));
  const auto after = uploadedOrders();
  ASSERT_EQ(after.size(), 1);
  EXPECT_EQ(after.first().receipts, 1);
  EXPECT_TRUE(after.first().body.value("refund_datetime").toString().isEmpty());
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

// An admin who is also a cashier, in the settings: the printer row chosen and the kind of code a
// customer's card shows are heard as checked, and a press moves the choice. The toolkit writes a
// button's own (unchecked, not checkable) state over what the screen declares once a reader is
// there, so only the real bus shows this.
class ScreenReaderInTheSettings : public ScreenReader {
 protected:
  static constexpr qint64 kAdminUser = 5151;
  void SetUp() override {
    TerminalRig::setLanguage(QStringLiteral("ru"));
    ASSERT_NO_FATAL_FAILURE(start(shopWithOwner(kAdminUser, true, true), kAdminUser));
  }

  // The showing node that `pick` chooses from the window's nodes, once there is one.
  std::optional<DesktopNode> find(
      const std::function<std::optional<DesktopNode>(const QList<DesktopNode>&)>& pick) {
    std::optional<DesktopNode> found;
    waitUntil([&] { return (found = pick(m_rig.desktop().nodes())).has_value(); }, 30s);
    return found;
  }
  // Waits until the node `pick` chooses reads checked or not.
  bool readsChecked(
      const std::function<std::optional<DesktopNode>(const QList<DesktopNode>&)>& pick,
      bool checked) {
    return waitUntil(
        [&] {
          const auto node = pick(m_rig.desktop().nodes());
          return node && node->checked == checked;
        },
        30s);
  }
};

// The print queue's row, read out with its model.
std::optional<DesktopNode> queueRow(const QList<DesktopNode>& nodes) {
  for (const auto& node : nodes)
    if (node.showing && node.name.startsWith(TerminalRig::kQueue)) return node;
  return std::nullopt;
}
// The code card's two choices lie side by side, the bar code first; a button of the QR code's
// name is on every row of the list under the card.
std::optional<DesktopNode> codeChoice(const QList<DesktopNode>& nodes, bool qr) {
  for (qsizetype i = 0; i + 1 < nodes.size(); ++i)
    if (nodes[i].showing && nodes[i].name == TerminalRig::ui("barcode")) {
      if (!qr) return nodes[i];
      for (qsizetype j = i + 1; j < nodes.size() && nodes[j].depth >= nodes[i].depth; ++j)
        if (nodes[j].depth == nodes[i].depth && nodes[j].name == TerminalRig::ui("qrCode"))
          return nodes[j];
    }
  return std::nullopt;
}
std::optional<DesktopNode> barcodeChoice(const QList<DesktopNode>& nodes) {
  return codeChoice(nodes, false);
}
std::optional<DesktopNode> qrChoice(const QList<DesktopNode>& nodes) {
  return codeChoice(nodes, true);
}

TEST_F(ScreenReaderInTheSettings, HearsWhichPrinterAndWhichCodeAreChosen) {
  AppProcess app;
  ASSERT_NO_FATAL_FAILURE(reachTheSale(app, true));
  ASSERT_STEP(m_rig.openTheSettings(QStringLiteral("Aziza")));
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("settings")));
  // A tap on the print queue's row chooses it.
  const auto row = find(queueRow);
  ASSERT_TRUE(row) << m_rig.shown().toStdString();
  ASSERT_TRUE(m_rig.desktop().click(*row));
  EXPECT_TRUE(readsChecked(queueRow, true)) << "the chosen printer is not heard as checked:\n"
                                            << m_rig.shown().toStdString();

  // A customer's code card opens on the bar code; a tap on the QR code moves the choice.
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("clients")));
  ASSERT_STEP(m_rig.pressButton(TerminalRig::ui("qrCode")));
  EXPECT_TRUE(readsChecked(barcodeChoice, true))
      << "the bar code is not heard as chosen:\n" << m_rig.shown().toStdString();
  const auto qr = find(qrChoice);
  ASSERT_TRUE(qr) << m_rig.shown().toStdString();
  EXPECT_FALSE(qr->checked);
  ASSERT_TRUE(m_rig.desktop().click(*qr));
  EXPECT_TRUE(readsChecked(qrChoice, true))
      << "the QR code is not heard as chosen:\n" << m_rig.shown().toStdString();
  EXPECT_TRUE(readsChecked(barcodeChoice, false)) << m_rig.shown().toStdString();
}

}  // namespace
