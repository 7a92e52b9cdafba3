// ctest-label: ui
// ctest-renderer: opengl
// The whole terminal from outside: the real program with a fresh home, against the fake back
// office on 127.0.0.1 and a raw print queue whose bytes arrive here, driven only through its
// window: keys typed into the control that has the focus, a scanner typing its code and Enter,
// and the accessibility bus to find a control and to read what the window shows.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <csignal>

#include "support/async.h"
#include "support/escpos_bytes.h"
#include "support/sale_journey.h"

using namespace kelvu;
using namespace kelvu::test;
using namespace std::chrono_literals;

namespace {

class CheckoutJourney : public SaleJourney {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(start(shop())); }
};

TEST_F(CheckoutJourney, SignsInDownloadsAndScansTwoProductsAndAWeighedCodeIntoTheCart) {
  AppProcess app;
  ASSERT_NO_FATAL_FAILURE(reachTheSale(app));
  const FakeProduct first = m_org.products.at(0);
  const FakeProduct second = m_org.products.at(1);
  ASSERT_STEP(m_rig.scan(first.barCode));
  ASSERT_STEP(m_rig.waitForCartLine(first.name));
  ASSERT_STEP(m_rig.scan(second.barCode));
  ASSERT_STEP(m_rig.waitForCartLine(second.name));
  ASSERT_STEP(m_rig.scan(kWeighedScan));
  ASSERT_STEP(m_rig.waitForCartLine(kWeighedName));
  // 1.500 kg of the weighed product, in the line's quantity button.
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("push button"), QStringLiteral("1.500")));
  EXPECT_FALSE(m_rig.desktop().hasText(TerminalRig::en("cartIsEmpty")))
      << m_rig.shown().toStdString();
}

// A hurried cashier double-clicks Confirm, 40 ms between the clicks: the first stores the sale
// and opens its receipt, the second is given to nothing, and the receipt stays for the cashier to
// read the change and print it.
TEST_F(CheckoutJourney, ADoubleClickOnConfirmStoresOneSaleAndLeavesItsReceiptOpen) {
  AppProcess app;
  ASSERT_NO_FATAL_FAILURE(reachTheSale(app));
  const FakeProduct tea = m_org.products.at(0);
  ASSERT_STEP(m_rig.scan(tea.barCode));
  ASSERT_STEP(m_rig.waitForCartLine(tea.name));
  ASSERT_NO_FATAL_FAILURE(askForTheAmounts(QStringLiteral("1000000")));
  DesktopNode confirm;
  ASSERT_STEP(m_rig.waitForHolding(TerminalRig::ui("confirm"), 60s, &confirm));
  ASSERT_TRUE(m_rig.desktop().click(confirm, 2, 40));
  ASSERT_TRUE(waitUntil([&] { return m_rig.desktop().hasText(TerminalRig::ui("refund")); }, 60s))
      << "no receipt view; the window shows:\n"
      << m_rig.shown().toStdString();
  // Keys come after the clicks: the receipt prints only if it is still open when they arrive.
  ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+Return")));
  EXPECT_TRUE(waitUntil([&] { return m_rig.printer().finishedJobs() == 1; }, 60s))
      << "the receipt did not print; the window shows:\n"
      << m_rig.shown().toStdString();
  EXPECT_TRUE(m_rig.desktop().hasText(TerminalRig::ui("refund"))) << m_rig.shown().toStdString();
  const auto orders = waitForUploadedOrders(1);
  ASSERT_EQ(orders.size(), 1);
  EXPECT_EQ(lines(orders.first().body), (QMap<qint64, double>{{tea.id, 1}}));
}

TEST_F(CheckoutJourney, PaysInCashPrintsUploadsOnceAndKeepsASaleKilledRightAfterItsConfirmation) {
  auto first = std::make_unique<AppProcess>();
  ASSERT_NO_FATAL_FAILURE(reachTheSale(*first));
  const FakeProduct tea = m_org.products.at(0);
  const FakeProduct bread = m_org.products.at(1);
  ASSERT_NO_FATAL_FAILURE(sellForCash({tea.barCode, bread.barCode, kWeighedScan},
                                      {tea.name, bread.name, kWeighedName},
                                      QStringLiteral("1000000")));

  // The receipt view opened on the stored order; Control+Enter prints it.
  ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+Return")));
  ASSERT_TRUE(waitUntil([&] { return m_rig.printer().finishedJobs() == 1; }, 60s))
      << m_rig.shown().toStdString();
  const QByteArray receipt = m_rig.printer().jobs().first();
  EXPECT_TRUE(receipt.contains(kWeighedName.toLatin1()));
  EXPECT_TRUE(receipt.contains(escpos::cut));

  // The next synchronisation puts it on the back office once, with its lines and its payment.
  auto orders = waitForUploadedOrders(1);
  ASSERT_EQ(orders.size(), 1);
  EXPECT_EQ(orders.first().receipts, 1);
  const QJsonObject sold = orders.first().body;
  EXPECT_EQ(sold.value("payment_method_id").toVariant().toString(), "1");
  EXPECT_EQ(lines(sold), (QMap<qint64, double>{{tea.id, 1}, {bread.id, 1}, {kWeighedId, 1.5}}));

  // A second sale; the program dies the moment its receipt view shows.
  // The next scan waits for the receipt to go: one over an open receipt is refused.
  ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
  ASSERT_TRUE(waitUntil([&] { return !m_rig.desktop().hasText(TerminalRig::ui("refund")); }, 60s))
      << m_rig.shown().toStdString();
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::en("cartIsEmpty")));
  ASSERT_NO_FATAL_FAILURE(sellForCash({bread.barCode}, {bread.name}, QStringLiteral("1000000")));
  ::kill(first->process().processId(), SIGKILL);
  ASSERT_TRUE(first->process().waitForFinished(10000));
  const auto atTheKill = ordersAtTheKill();

  // Started again on the same home, it uploads the second sale, once.
  AppProcess second;
  ASSERT_STEP(m_rig.relaunch(second, *first));
  // The cashier's session outlives the program: it opens on the sale under the lock, or asks
  // for the cashier.
  ASSERT_STEP(m_rig.backToTheSale(*first, kCashier));
  orders = waitForUploadedOrders(2);
  ASSERT_EQ(orders.size(), 2);
  expectUploadedOnceThroughTheKill(orders, atTheKill);
  QList<qint64> secondSale;
  for (const auto& order : orders)
    if (order.body.value("products").toArray().size() == 1)
      secondSale << order.body.value("products")
                        .toArray()
                        .first()
                        .toObject()
                        .value("product_id")
                        .toInteger();
  EXPECT_EQ(secondSale, QList<qint64>{bread.id});
}

}  // namespace
