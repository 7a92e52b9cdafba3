// ctest-label: ui
// The whole terminal from outside: the real program with a fresh home, against the fake back
// office on 127.0.0.1 and a raw print queue whose bytes arrive here, driven only through its
// window: keys typed into the control that has the focus, a scanner typing its code and Enter,
// and the accessibility bus to find a control and to read what the window shows.
#include <gtest/gtest.h>

#include "support/async.h"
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

  FakeOrganization m_org;
  TerminalRig m_rig;
};

TEST_F(CheckoutJourney, SignsInDownloadsAndScansTwoProductsAndAWeighedCodeIntoTheCart) {
  AppProcess app;
  ASSERT_NO_FATAL_FAILURE(reachTheSale(app));
  const FakeProduct first = m_org.products.at(0);
  const FakeProduct second = m_org.products.at(1);
  STEP(m_rig.scan(first.barCode));
  STEP(m_rig.scan(second.barCode));
  STEP(m_rig.scan(kWeighedScan));
  STEP(m_rig.waitFor(QStringLiteral("label"), first.name));
  STEP(m_rig.waitFor(QStringLiteral("label"), second.name));
  STEP(m_rig.waitFor(QStringLiteral("label"), kWeighedName));
  EXPECT_FALSE(m_rig.desktop().hasText(TerminalRig::en("cartIsEmpty")))
      << m_rig.shown().toStdString();
}

}  // namespace
