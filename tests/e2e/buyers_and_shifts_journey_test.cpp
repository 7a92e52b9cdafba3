// ctest-label: ui
// Several buyers at one till, and an administrator reviewing orders and shifts, from outside:
// the real program against the fake back office, driven through its window in Russian, through
// server errors, kills and restarts. What the screen showed is what is stored, printed and
// uploaded, once.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QRegularExpression>
#include <csignal>

#include "support/async.h"
#include "support/sale_journey.h"

using namespace kelvu;
using namespace kelvu::test;
using namespace std::chrono_literals;

namespace {

// The user of the signed-in account, and with it of its staff record.
constexpr qint64 kAccountUser = 4242;

FakeOrganization shopWithOwner(bool admin, bool cashier) {
  FakeOrganization org = SaleJourney::shop();
  FakeStaffMember own;
  own.id = org.staff.size() + 1;
  own.userId = kAccountUser;
  own.username = QStringLiteral("owner");
  own.firstName = QStringLiteral("Aziza");
  own.lastName = QStringLiteral("Rahimova");
  own.phone = QStringLiteral("+998712999999");
  own.isAdmin = admin;
  own.cashierId = cashier ? 900 : 0;
  own.qrcodeId = QStringLiteral("5f0e6a1c-0000-4000-9000-000000004242");
  own.updatedAt = FakeOrganization::generatedAt();
  org.staff.append(own);
  return org;
}

class RussianJourney : public SaleJourney {
 protected:
  void start(bool admin, bool cashier) {
    TerminalRig::setLanguage(QStringLiteral("ru"));
    SaleJourney::start(shopWithOwner(admin, cashier), kAccountUser);
  }
  void TearDown() override { TerminalRig::setLanguage(QStringLiteral("en")); }

  static QString buyer(int number) {
    return TerminalRig::ui("buyer").replace(QStringLiteral("{number}"), QString::number(number));
  }
  // The names of the cart lines the cart panel shows, in their order.
  QStringList cartLines() {
    static const QRegularExpression line(QStringLiteral("^\\d+\\. (.+)$"));
    QStringList names;
    for (const auto& node : m_rig.desktop().nodes())
      if (node.showing && node.role == QStringLiteral("label"))
        if (const auto m = line.match(node.name); m.hasMatch()) names << m.captured(1);
    return names;
  }
  // Waits until the cart shows exactly these lines.
  QString cartShows(const QStringList& names) {
    if (waitUntil([&] { return cartLines() == names; }, 30s)) return {};
    return QStringLiteral("the cart shows [%1], not [%2]; the window shows:\n%3")
        .arg(cartLines().join(QStringLiteral(", ")), names.join(QStringLiteral(", ")),
             m_rig.shown());
  }
  // The buyers the bar shows, by their labels.
  QStringList buyers() {
    QStringList labels;
    for (int n = 1; n <= 9; ++n)
      if (m_rig.desktop().findHolding({QStringLiteral("push button")}, buyer(n)))
        labels << buyer(n);
    return labels;
  }
  QString barShows(const QStringList& labels) {
    if (waitUntil([&] { return buyers() == labels; }, 30s)) return {};
    return QStringLiteral("the buyers bar shows [%1], not [%2]; the window shows:\n%3")
        .arg(buyers().join(QStringLiteral(", ")), labels.join(QStringLiteral(", ")),
             m_rig.shown());
  }
  // Started again with a session kept, the till asks for its cashier's PIN at the lock.
  QString unlockAfterARestart(AppProcess& app, const QString& username) {
    const auto& desktop = m_rig.desktop();
    if (!waitUntil([&] { return desktop.hasText(TerminalRig::ui("enterPinCode")) ||
                                desktop.hasText(TerminalRig::ui("selectAProfile")); },
                   60s))
      return QStringLiteral("neither the lock nor the cashier login came:\n") + m_rig.shown();
    if (desktop.hasText(TerminalRig::ui("selectAProfile")))
      return QStringLiteral("the session was lost in the restart:\n") + m_rig.shown();
    return m_rig.unlock(app, username);
  }
  void kill(AppProcess& app) {
    ::kill(app.process().processId(), SIGKILL);
    ASSERT_TRUE(app.process().waitForFinished(10000));
  }
};

// A cashier serves three buyers at once: each buyer keeps their own lines, the selected one is
// deleted and the others are relabelled; the carts survive a kill and a clean quit; one buyer
// pays while another still holds lines, and only the paid cart reaches the back office, once,
// through a server error.
class SeveralBuyers : public RussianJourney {};

TEST_F(SeveralBuyers, EachKeepsTheirLinesThroughADeleteAKillAndAQuitAndOnePaysAlone) {
  ASSERT_NO_FATAL_FAILURE(start(false, true));
  auto first = std::make_unique<AppProcess>();
  ASSERT_NO_FATAL_FAILURE(reachTheSale(*first, true));
  const FakeProduct tea = m_org.products.at(0);
  const FakeProduct bread = m_org.products.at(1);

  ASSERT_STEP(m_rig.scan(tea.barCode));
  ASSERT_STEP(cartShows({tea.name}));
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("newBuyer")));
  ASSERT_STEP(barShows({buyer(1), buyer(2)}));
  ASSERT_STEP(cartShows({}));
  ASSERT_STEP(m_rig.scan(bread.barCode));
  ASSERT_STEP(cartShows({bread.name}));
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("newBuyer")));
  ASSERT_STEP(barShows({buyer(1), buyer(2), buyer(3)}));
  ASSERT_STEP(m_rig.scan(kWeighedScan));
  ASSERT_STEP(cartShows({kWeighedName}));

  // Each buyer's own lines.
  ASSERT_STEP(m_rig.pressHolding(buyer(1)));
  ASSERT_STEP(cartShows({tea.name}));
  ASSERT_STEP(m_rig.pressHolding(buyer(2)));
  ASSERT_STEP(cartShows({bread.name}));

  // The selected buyer pressed again offers its deletion; the buyer after it takes its place
  // and its number.
  ASSERT_STEP(m_rig.pressHolding(buyer(2)));
  DesktopNode remove;
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("menu item"), TerminalRig::ui("delete"), 30s, &remove));
  ASSERT_STEP(m_rig.press(remove));
  ASSERT_STEP(barShows({buyer(1), buyer(2)}));
  ASSERT_STEP(cartShows({kWeighedName}));

  // Killed: both carts are there again, each with its lines.
  ASSERT_NO_FATAL_FAILURE(kill(*first));
  auto second = std::make_unique<AppProcess>();
  ASSERT_STEP(m_rig.relaunch(*second, *first));
  ASSERT_STEP(unlockAfterARestart(*first, QStringLiteral("owner")));
  ASSERT_STEP(barShows({buyer(1), buyer(2)}));
  ASSERT_STEP(m_rig.pressHolding(buyer(1)));
  ASSERT_STEP(cartShows({tea.name}));
  ASSERT_STEP(m_rig.pressHolding(buyer(2)));
  ASSERT_STEP(cartShows({kWeighedName}));

  // The second buyer pays while the first holds tea; the upload fails once first.
  m_rig.server().call([](FakeBackOffice& server) {
    FakeFault error;
    error.reply = FakeReply::detail(500, QStringLiteral("Internal Server Error"));
    error.times = 1;
    server.addFault(FakeEndpoint::ordersUpload, error);
  });
  ASSERT_NO_FATAL_FAILURE(askForTheAmounts(QStringLiteral("100000")));
  ASSERT_NO_FATAL_FAILURE(confirm());
  ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+Return")));
  ASSERT_TRUE(waitUntil([&] { return m_rig.printer().finishedJobs() == 1; }, 60s))
      << m_rig.shown().toStdString();
  const QByteArray receipt = m_rig.printer().jobs().first();
  EXPECT_TRUE(receipt.contains("28,500 ")) << receipt.toStdString();
  EXPECT_FALSE(receipt.contains(tea.name.toUtf8())) << "the other buyer's line on the receipt";
  ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
  // The paid buyer is gone; the one left keeps the tea.
  ASSERT_STEP(barShows({buyer(1)}));
  ASSERT_STEP(cartShows({tea.name}));

  auto orders = waitForUploadedOrders(1);
  ASSERT_EQ(orders.size(), 1);
  const qsizetype checks = updateChecks().size();
  ASSERT_TRUE(waitUntil([&] { return updateChecks().size() >= checks + 2; }, 60s));
  orders = uploadedOrders();
  ASSERT_EQ(orders.size(), 1);
  EXPECT_EQ(orders.first().receipts, 1);
  EXPECT_EQ(lines(orders.first().body), (QMap<qint64, double>{{kWeighedId, 1.5}}));

  // A clean quit keeps the buyer that did not pay.
  second->process().terminate();
  ASSERT_TRUE(second->process().waitForFinished(10000));
  AppProcess third;
  ASSERT_STEP(m_rig.relaunch(third, *first));
  ASSERT_STEP(unlockAfterARestart(*first, QStringLiteral("owner")));
  ASSERT_STEP(barShows({buyer(1)}));
  ASSERT_STEP(cartShows({tea.name}));
  EXPECT_EQ(uploadedOrders().size(), 1);
}

}  // namespace
