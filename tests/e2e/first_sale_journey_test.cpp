// ctest-label: ui
// The first sale of a new till, from outside: the real program with a fresh home against the
// fake back office, driven through its window. The signed-in account is a cashier, an admin, or
// both. The terminal keeps 3 minutes between synchronisations until the back office's update
// check names the organisation's interval (1 minute here); the sale must reach the back office
// once, by the next synchronisation at that interval.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonArray>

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
// The user of the signed-in account, and with it of its staff record.
constexpr qint64 kAccountUser = 4242;
// The organisation's interval, which only the update check tells.
constexpr int kServerInterval = 1;
// The next pass at the server's interval comes within a minute; at the terminal's own 3 minutes
// it would come well after this, as the sale is confirmed some 20 s after the first pass.
constexpr auto kUploadDeadline = 110s;

struct Account {
  const char* name;
  bool admin;
  bool cashier;
};

FakeOrganization shop(const Account& account) {
  OrganizationShape shape;
  shape.products = 150;
  shape.categories = 4;
  shape.customers = 5;
  shape.cashiers = 2;
  FakeOrganization org = FakeOrganization::generate(shape);
  org.name = kShop;
  org.appSyncInterval = kServerInterval;
  for (auto& p : org.products) p.inStock = 50;
  if (auto* weighed = org.product(kWeighedId)) {
    weighed->name = kWeighedName;
    weighed->measurement = 1;
    weighed->price = 19000;
    weighed->inStock = 85.5;
  }
  FakeStaffMember own;
  own.id = org.staff.size() + 1;
  own.userId = kAccountUser;
  own.username = QStringLiteral("owner");
  own.firstName = QStringLiteral("Aziza");
  own.lastName = QStringLiteral("Rahimova");
  own.phone = QStringLiteral("+998712999999");
  own.isAdmin = account.admin;
  own.cashierId = account.cashier ? 900 : 0;
  own.qrcodeId = QStringLiteral("5f0e6a1c-0000-4000-9000-000000004242");
  own.updatedAt = FakeOrganization::generatedAt();
  org.staff.append(own);
  return org;
}

#define STEP(step)                                         \
  do {                                                     \
    const QString failed = (step);                         \
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString(); \
  } while (false)

class FirstSaleBase : public ::testing::Test {
 protected:
  void start(const Account& account) {
    if (const QString missing = TerminalRig::missingTools(); !missing.isEmpty())
      GTEST_SKIP() << missing.toStdString();
    m_org = shop(account);
    STEP(m_rig.start(m_org, kAccountUser));
  }

  // From a fresh home to the sale: the first download goes straight to it for an account that
  // is a cashier; any other account's till asks for a cashier first.
  void reachTheSale(AppProcess& app, const Account& account) {
    STEP(m_rig.signInAndDownload(app, kShop, kTill));
    if (account.cashier) {
      ASSERT_TRUE(m_rig.showsTheSale())
          << "the first download of a cashier's account goes to the sale; the window shows:\n"
          << m_rig.shown().toStdString();
    } else {
      ASSERT_TRUE(m_rig.desktop().hasText(TerminalRig::en("selectAProfile")))
          << m_rig.shown().toStdString();
      STEP(m_rig.logIn(app, QStringLiteral("cashier1")));
    }
    // The screen came up whole: the organisation's name is in its header.
    ASSERT_TRUE(waitUntil(
        [&] {
          for (const auto& node : m_rig.desktop().nodes())
            if (node.showing && node.name.contains(kShop)) return true;
          return false;
        },
        30s))
        << m_rig.shown().toStdString();
  }

  // The editable field that holds the keyboard.
  QString focusedField(DesktopNode* found) {
    const bool there = waitUntil(
        [&] {
          for (const auto& node : m_rig.desktop().nodes())
            if (node.showing && node.focused && node.role == QStringLiteral("text")) {
              *found = node;
              return true;
            }
          return false;
        },
        30s);
    return there ? QString()
                 : QStringLiteral("no field holds the keyboard; the window shows:\n") +
                       m_rig.shown();
  }

  // Shift+Enter opens the drawer, Enter asks for the amounts; the cash field then holds the
  // keyboard and gets what the cashier hands over, typed at a person's pace.
  void askForTheAmounts(const QString& handedOver, DesktopNode* cashField) {
    ASSERT_TRUE(pressKeys(QStringLiteral("shift+Return")));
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
    STEP(focusedField(cashField));
    ASSERT_TRUE(typeText(handedOver, 150));
    ASSERT_TRUE(waitUntil(
        [&] { return digits(m_rig.desktop().text(*cashField)) == handedOver; }, 10s))
        << m_rig.desktop().text(*cashField).toStdString();
  }

  void confirm() {
    STEP(m_rig.pressHolding(TerminalRig::en("confirm")));
    // The receipt view opens on the stored order (the drawer's preview has no refund button).
    ASSERT_TRUE(waitUntil([&] { return m_rig.desktop().hasText(TerminalRig::en("refund")); }, 60s))
        << "no receipt view; the window shows:\n"
        << m_rig.shown().toStdString();
  }

  static QString digits(const QString& text) {
    QString out;
    for (const QChar c : text)
      if (c.isDigit()) out += c;
    return out;
  }

  QList<FakeUploadedRecord> uploadedOrders() {
    QList<FakeUploadedRecord> orders;
    m_rig.server().call(
        [&](FakeBackOffice& server) { orders = server.organization().orders.values(); });
    return orders;
  }
  int updateChecks() {
    int n = 0;
    m_rig.server().call(
        [&](FakeBackOffice& server) { n = server.countOf(QStringLiteral("/check_updates")); });
    return n;
  }
  static QMap<qint64, double> lines(const QJsonObject& order) {
    QMap<qint64, double> out;
    for (const auto& line : order.value("products").toArray())
      out[line.toObject().value("product_id").toInteger()] =
          line.toObject().value("qty").toDouble();
    return out;
  }

  FakeOrganization m_org;
  TerminalRig m_rig;
};

class FirstSale : public FirstSaleBase, public ::testing::WithParamInterface<Account> {};

TEST_P(FirstSale, ScansKeepTheSearchAndTheSaleReachesTheBackOfficeOnceAtItsInterval) {
  const Account account = GetParam();
  ASSERT_NO_FATAL_FAILURE(start(account));
  AppProcess app;
  ASSERT_NO_FATAL_FAILURE(reachTheSale(app, account));

  // A search typed by the cashier into the field that has the keyboard.
  const FakeProduct tea = m_org.products.at(0);
  const FakeProduct bread = m_org.products.at(1);
  const QString search = tea.name.left(4);
  DesktopNode field;
  STEP(focusedField(&field));
  ASSERT_TRUE(typeText(search, 150));
  ASSERT_TRUE(waitUntil([&] { return m_rig.desktop().text(field) == search; }, 10s))
      << m_rig.desktop().text(field).toStdString();

  // Three scans, one of them weighed, each once the last is in the cart.
  for (const auto& [code, name] : {std::pair{tea.barCode, tea.name},
                                   std::pair{bread.barCode, bread.name},
                                   std::pair{kWeighedScan, kWeighedName}}) {
    STEP(m_rig.scan(code));
    STEP(m_rig.waitForCartLine(name));
  }
  STEP(m_rig.waitFor(QStringLiteral("push button"), QStringLiteral("1.500")));
  EXPECT_EQ(m_rig.desktop().text(field), search) << "the scans left the search as it was";

  DesktopNode cash;
  ASSERT_NO_FATAL_FAILURE(askForTheAmounts(QStringLiteral("1000000"), &cash));
  ASSERT_NO_FATAL_FAILURE(confirm());

  // Uploaded by the next synchronisation, at the interval the back office set.
  QList<FakeUploadedRecord> orders;
  ASSERT_TRUE(waitUntil([&] { return !(orders = uploadedOrders()).isEmpty(); }, kUploadDeadline))
      << "the sale did not reach the back office within " << kUploadDeadline.count()
      << " s at its " << kServerInterval << "-minute interval";
  // Once: the next pass sends nothing again.
  const int checks = updateChecks();
  ASSERT_TRUE(waitUntil([&] { return updateChecks() > checks; }, kUploadDeadline));
  orders = uploadedOrders();
  ASSERT_EQ(orders.size(), 1);
  EXPECT_EQ(orders.first().receipts, 1);
  EXPECT_EQ(lines(orders.first().body),
            (QMap<qint64, double>{{tea.id, 1}, {bread.id, 1}, {kWeighedId, 1.5}}));
  EXPECT_EQ(orders.first().body.value("payment_method_id").toVariant().toString(), "1");
}

INSTANTIATE_TEST_SUITE_P(Accounts, FirstSale,
                         ::testing::Values(Account{"Cashier", false, true},
                                           Account{"AdminAndCashier", true, true},
                                           Account{"Admin", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

class FirstSaleScan : public FirstSaleBase {};

TEST_F(FirstSaleScan, AScanWhileTheAmountsFormIsOpenStoresNoOrderAndKeepsTheCashField) {
  const Account cashier{"Cashier", false, true};
  ASSERT_NO_FATAL_FAILURE(start(cashier));
  AppProcess app;
  ASSERT_NO_FATAL_FAILURE(reachTheSale(app, cashier));
  const FakeProduct tea = m_org.products.at(0);
  STEP(m_rig.scan(tea.barCode));
  STEP(m_rig.waitForCartLine(tea.name));

  DesktopNode cash;
  ASSERT_NO_FATAL_FAILURE(askForTheAmounts(QStringLiteral("1000000"), &cash));
  const QString typed = m_rig.desktop().text(cash);
  STEP(m_rig.scan(kWeighedScan));
  // The scan is refused with a word, and the form is still open with what the cashier typed.
  STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::en("scanIgnoredWhileDialogOpen")));
  EXPECT_TRUE(m_rig.desktop().hasText(TerminalRig::en("totalToBePaid")))
      << m_rig.shown().toStdString();
  EXPECT_FALSE(m_rig.desktop().hasText(TerminalRig::en("refund"))) << "no order was stored";
  EXPECT_EQ(m_rig.desktop().text(cash), typed);

  // The cashier confirms: one order, without the product scanned over the form.
  ASSERT_NO_FATAL_FAILURE(confirm());
  QList<FakeUploadedRecord> orders;
  ASSERT_TRUE(waitUntil([&] { return !(orders = uploadedOrders()).isEmpty(); }, kUploadDeadline));
  ASSERT_EQ(orders.size(), 1);
  EXPECT_EQ(lines(orders.first().body), (QMap<qint64, double>{{tea.id, 1}}));
}

}  // namespace
