// ctest-label: ui
// The whole terminal from outside: the real program with a fresh home, against the fake back
// office on 127.0.0.1 and a raw print queue whose bytes arrive here, driven only through its
// window: keys typed into the control that has the focus, a scanner typing its code and Enter,
// and the accessibility bus to find a control and to read what the window shows.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <csignal>

#include "support/async.h"
#include "support/escpos_bytes.h"
#include "support/terminal_rig.h"

using namespace kelvu;
using namespace kelvu::test;
using namespace std::chrono_literals;

namespace {

const QString kShop = QStringLiteral("Corner Shop");
const QString kTill = QStringLiteral("Till 1");
constexpr qint64 kWeighedId = 123;
const QString kWeighedName = QStringLiteral("Apples Golden");
// 1.500 kg of the weighed product: "2", its id in six digits, the grams, a check digit.
const QString kWeighedScan = QStringLiteral("2000123015002");

FakeOrganization shop() {
  OrganizationShape shape;
  shape.products = 150;
  shape.categories = 4;
  shape.customers = 5;
  shape.cashiers = 2;
  FakeOrganization org = FakeOrganization::generate(shape);
  org.name = kShop;
  // The shortest synchronisation period the terminal keeps.
  org.appSyncInterval = 1;
  for (auto& p : org.products) p.inStock = 50;
  if (auto* weighed = org.product(kWeighedId)) {
    weighed->name = kWeighedName;
    weighed->measurement = 1;
    weighed->price = 19000;
    weighed->inStock = 85.5;
  }
  return org;
}

#define STEP(step)                                         \
  do {                                                     \
    const QString failed = (step);                         \
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString(); \
  } while (false)

class CheckoutJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const QString missing = TerminalRig::missingTools(); !missing.isEmpty())
      GTEST_SKIP() << missing.toStdString();
    m_org = shop();
    STEP(m_rig.start(m_org));
  }

  // From a fresh home to the cashier's empty sale.
  void reachTheSale(AppProcess& app) {
    STEP(m_rig.signInAndDownload(app, kShop, kTill));
    STEP(m_rig.logIn(app, QStringLiteral("cashier1")));
  }

  // A line of the cart panel: its number, then the product's name.
  void waitForCartLine(const QString& name) {
    const auto shown = [&] {
      for (const auto& node : m_rig.desktop().nodes())
        if (node.showing && node.role == QStringLiteral("label") &&
            node.name.endsWith(QStringLiteral(". ") + name))
          return true;
      return false;
    };
    ASSERT_TRUE(waitUntil(shown, 60s))
        << "no cart line of " << name.toStdString() << "; the window shows:\n"
        << m_rig.shown().toStdString();
  }

  // Scans a sale and pays it in cash with the keyboard: Shift+Enter opens the drawer, Enter
  // asks for the amounts, the cash handed over is typed, the confirm button stores the order.
  void sellForCash(const QList<QString>& scans, const QStringList& names, qint64 handedOver) {
    // A cashier scans the next item once the last one is in the cart.
    for (qsizetype i = 0; i < scans.size(); ++i) {
      STEP(m_rig.scan(scans[i]));
      ASSERT_NO_FATAL_FAILURE(waitForCartLine(names[i]));
    }
    ASSERT_TRUE(pressKeys(QStringLiteral("shift+Return")));
    // The drawer opens with its submit button holding the keyboard.
    STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::en("paymentByMethods")));
    ASSERT_TRUE(waitUntil(
        [&] {
          for (const auto& node : m_rig.desktop().nodes())
            if (node.focused && node.role == QStringLiteral("push button") &&
                node.name == TerminalRig::en("submitOrder"))
              return true;
          return false;
        },
        30s))
        << m_rig.shown().toStdString();
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
    STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::en("totalToBePaid")));
    ASSERT_TRUE(typeText(QString::number(handedOver)));
    STEP(m_rig.pressHolding(TerminalRig::en("confirm")));
  }

  // The receipt view of the order just stored (the drawer's preview has no refund button).
  void waitForTheReceiptView() {
    ASSERT_TRUE(waitUntil([&] { return m_rig.desktop().hasText(TerminalRig::en("refund")); }, 60s))
        << "no receipt view; the window shows:\n"
        << m_rig.shown().toStdString();
  }

  // The uploaded orders, once `count` of them arrived.
  QList<FakeUploadedRecord> uploadedOrders(int count) {
    QList<FakeUploadedRecord> orders;
    waitUntil(
        [&] {
          m_rig.server().call(
              [&](FakeBackOffice& server) { orders = server.organization().orders.values(); });
          return orders.size() >= count;
        },
        180s);
    return orders;
  }

  FakeOrganization m_org;
  TerminalRig m_rig;
};

TEST_F(CheckoutJourney, SignsInDownloadsAndScansTwoProductsAndAWeighedCodeIntoTheCart) {
  AppProcess app;
  ASSERT_NO_FATAL_FAILURE(reachTheSale(app));
  const FakeProduct first = m_org.products.at(0);
  const FakeProduct second = m_org.products.at(1);
  STEP(m_rig.scan(first.barCode));
  ASSERT_NO_FATAL_FAILURE(waitForCartLine(first.name));
  STEP(m_rig.scan(second.barCode));
  ASSERT_NO_FATAL_FAILURE(waitForCartLine(second.name));
  STEP(m_rig.scan(kWeighedScan));
  ASSERT_NO_FATAL_FAILURE(waitForCartLine(kWeighedName));
  // 1.500 kg of the weighed product, in the line's quantity button.
  STEP(m_rig.waitFor(QStringLiteral("push button"), QStringLiteral("1.500")));
  EXPECT_FALSE(m_rig.desktop().hasText(TerminalRig::en("cartIsEmpty")))
      << m_rig.shown().toStdString();
}

TEST_F(CheckoutJourney, PaysInCashPrintsUploadsOnceAndKeepsASaleKilledRightAfterItsConfirmation) {
  auto first = std::make_unique<AppProcess>();
  ASSERT_NO_FATAL_FAILURE(reachTheSale(*first));
  const FakeProduct tea = m_org.products.at(0);
  const FakeProduct bread = m_org.products.at(1);
  ASSERT_NO_FATAL_FAILURE(sellForCash({tea.barCode, bread.barCode, kWeighedScan},
                                      {tea.name, bread.name, kWeighedName}, 1000000));

  // The receipt view opens on the stored order; Control+Enter prints it.
  ASSERT_NO_FATAL_FAILURE(waitForTheReceiptView());
  ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+Return")));
  ASSERT_TRUE(waitUntil([&] { return m_rig.printer().finishedJobs() == 1; }, 60s))
      << m_rig.shown().toStdString();
  const QByteArray receipt = m_rig.printer().jobs().first();
  EXPECT_TRUE(receipt.contains(kWeighedName.toLatin1()));
  EXPECT_TRUE(receipt.contains(escpos::cut));

  // The next synchronisation puts it on the back office once, with its lines and its payment.
  auto orders = uploadedOrders(1);
  ASSERT_EQ(orders.size(), 1);
  EXPECT_EQ(orders.first().receipts, 1);
  const QJsonObject sold = orders.first().body;
  EXPECT_EQ(sold.value("payment_method_id").toVariant().toString(), "1");
  QMap<qint64, double> lines;
  for (const auto& line : sold.value("products").toArray())
    lines[line.toObject().value("product_id").toInteger()] =
        line.toObject().value("qty").toDouble();
  EXPECT_EQ(lines, (QMap<qint64, double>{{tea.id, 1}, {bread.id, 1}, {kWeighedId, 1.5}}));

  // A second sale; the program dies the moment its receipt view shows.
  ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
  STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::en("cartIsEmpty")));
  ASSERT_NO_FATAL_FAILURE(sellForCash({bread.barCode}, {bread.name}, 1000000));
  ASSERT_NO_FATAL_FAILURE(waitForTheReceiptView());
  ::kill(first->process().processId(), SIGKILL);
  ASSERT_TRUE(first->process().waitForFinished(10000));

  // Started again on the same home, it uploads the second sale, once.
  AppProcess second;
  for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
    second.environment().insert(QString::fromLatin1(name),
                                first->environment().value(QString::fromLatin1(name)));
  STEP(m_rig.launch(second));
  // The cashier's session outlives the program: it opens on the sale, or asks for the PIN.
  const auto& desktop = m_rig.desktop();
  ASSERT_TRUE(waitUntil(
      [&] {
        return desktop.hasText(TerminalRig::en("selectAProfile")) ||
               desktop.hasText(TerminalRig::en("cartIsEmpty"));
      },
      60s))
      << m_rig.shown().toStdString();
  if (desktop.hasText(TerminalRig::en("selectAProfile")))
    STEP(m_rig.logIn(*first, QStringLiteral("cashier1")));
  orders = uploadedOrders(2);
  ASSERT_EQ(orders.size(), 2);
  for (const auto& order : orders) EXPECT_EQ(order.receipts, 1);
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
