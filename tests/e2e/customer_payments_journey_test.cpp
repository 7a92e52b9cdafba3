// ctest-label: ui
// Sales on a customer's account, from outside and in Russian: the real program against the fake
// back office, driven through its window. What a customer owes or holds lives in the till's
// ledger and in the back office's books; a sale paid from the balance or put on debt must move
// both by what the cashier confirmed, once, through lost answers, downloads that arrive while
// the sale is still on its way, and kills.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLocale>
#include <csignal>

#include "support/async.h"
#include "support/qt_gtest_printers.h"
#include "support/sale_journey.h"

using namespace kelvu;
using namespace kelvu::test;
using namespace std::chrono_literals;

namespace {

// The user of the signed-in account, and with it of its staff record.
constexpr qint64 kPaymentsUser = 4343;

struct PaymentsAccount {
  bool admin;
  bool cashier;
  const char* name = "";
};

void PrintTo(const PaymentsAccount& account, std::ostream* os) { *os << account.name; }

QString money(qint64 amount) {
  return QLocale(QLocale::English, QLocale::UnitedStates).toString(amount) + QLatin1Char(' ') +
         TerminalRig::ui("uzs");
}

class CustomerPayments : public SaleJourney {
 protected:
  void start(FakeOrganization org, const PaymentsAccount& account) {
    TerminalRig::setLanguage(QStringLiteral("ru"));
    addOwner(org, kPaymentsUser, account.admin, account.cashier);
    SaleJourney::start(std::move(org), kPaymentsUser);
    // Passes close together: the journeys wait for several of them.
    m_rig.setSyncMinute(2s);
  }
  void TearDown() override { TerminalRig::setLanguage(QStringLiteral("en")); }

  QString submitInTheDrawer() { return pressTheLast(TerminalRig::ui("submitOrder")); }
  // A tap on the method's button, once the button reads chosen: the drawer's submit then goes
  // by it, as it does for a cashier who sees the button chosen before submitting.
  QString chooseMethod(const QString& name) {
    if (auto failed = m_rig.pressButton(name); !failed.isEmpty()) return failed;
    if (!waitUntil([&] {
          const auto node = m_rig.desktop().find(QStringLiteral("push button"), name);
          return node && node->checked;
        }, 30s))
      return QStringLiteral("the method '%1' was not chosen; the window shows:\n").arg(name) +
             m_rig.shown();
    return {};
  }


  // Customer lists the back office gave out.
  int customerDownloads() {
    int n = 0;
    m_rig.server().call([&](FakeBackOffice& server) {
      for (const auto& r : server.requestsTo(QStringLiteral("/orgs/")))
        if (r.method == "GET" && r.path.endsWith(QStringLiteral("/clients"))) ++n;
    });
    return n;
  }
  // The synchronisation button is usable again: the download is written.
  bool syncButtonUsable() {
    return waitUntil([&] {
      auto node = m_rig.desktop().find(QStringLiteral("push button"), TerminalRig::ui("syncClients"));
      return node && node->enabled;
    }, 30s);
  }

  // The signed amounts the shown ledger lists, once the balance on top reads `balance`.
  QStringList ledgerShowing(qint64 balance) {
    QStringList amounts;
    waitUntil([&] {
      const auto nodes = m_rig.desktop().nodes();
      if (!DesktopSession::hasText(nodes, money(balance))) return false;
      amounts.clear();
      for (const auto& node : nodes)
        if (node.showing && node.role == QStringLiteral("label") &&
            (node.name.startsWith(QLatin1Char('+')) || node.name.startsWith(QLatin1Char('-'))) &&
            node.name.endsWith(TerminalRig::ui("uzs")))
          amounts << node.name;
      return true;
    }, 30s);
    amounts.sort();
    return amounts;
  }

  // The drawer's customer card shows this balance (a product's price may read the same).
  bool customersBalanceShows(const QString& amount) {
    bool afterTitle = false;
    for (const auto& node : m_rig.desktop().nodes()) {
      if (!node.showing || node.role != QStringLiteral("label")) continue;
      if (afterTitle && node.name == amount) return true;
      afterTitle = node.name == TerminalRig::ui("balance");
    }
    return false;
  }

  // The milk in the cart, the drawer open and the customer connected from its search by the
  // first letters of the last name, typed as a person types; the drawer then shows the balance.
  void sellMilkTo(const FakeCustomer& customer, qint64 balance) {
    const FakeProduct milk = m_org.products.at(0);
    ASSERT_STEP(m_rig.scan(milk.barCode));
    ASSERT_STEP(m_rig.waitForCartLine(milk.name));
    ASSERT_TRUE(pressKeys(QStringLiteral("shift+Return")));
    ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("paymentByMethods")));
    ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("connectClient")));
    DesktopNode search;
    ASSERT_STEP(focusedField(&search));
    ASSERT_TRUE(typeText(customer.lastName.left(5), 150));
    ASSERT_STEP(m_rig.pressHolding(customer.firstName + QLatin1Char(' ') + customer.lastName,
                                   QStringLiteral("Return")));
    ASSERT_TRUE(waitUntil([&] { return customersBalanceShows(money(balance)); }, 30s))
        << m_rig.shown().toStdString();
  }

  // A showing label starts with the text.
  bool shows(const QString& start) {
    for (const auto& node : m_rig.desktop().nodes())
      if (node.showing && node.role == QStringLiteral("label") && node.name.startsWith(start))
        return true;
    return false;
  }

  // From the customer list of the settings: the customer's card saved as a PNG into a folder
  // typed as a path in the save dialog, as a person types it, and Save pressed without an Enter
  // before it; the notice names that folder. Back on the list.
  void saveTheCardInAFolderTypedAsAPath(const QString& fullName, const QString& folder) {
    ASSERT_TRUE(QDir().mkpath(folder));
    // The card button of the customer's own row: the first one under the row in the tree.
    std::optional<DesktopNode> card;
    ASSERT_TRUE(waitUntil([&] {
      const auto nodes = m_rig.desktop().nodes();
      for (qsizetype i = 0; i < nodes.size() && !card; ++i) {
        if (!nodes[i].showing || nodes[i].name != fullName) continue;
        for (qsizetype j = i + 1; j < nodes.size() && nodes[j].depth > nodes[i].depth; ++j)
          if (nodes[j].role == QStringLiteral("push button") &&
              nodes[j].name == TerminalRig::ui("qrCode")) {
            card = nodes[j];
            break;
          }
      }
      return card.has_value();
    }, 30s)) << m_rig.shown().toStdString();
    ASSERT_TRUE(m_rig.desktop().click(*card));
    ASSERT_STEP(m_rig.pressButton(TerminalRig::ui("savePng")));
    // Opened, with the keyboard in the file's name; then a click in the path.
    DesktopNode name, path;
    ASSERT_STEP(m_rig.waitFor(QStringLiteral("text"), TerminalRig::ui("fileName"), 30s, &name));
    ASSERT_TRUE(waitUntil([&] { return m_rig.desktop().holdsFocus(name); }, 30s));
    ASSERT_STEP(m_rig.waitFor(QStringLiteral("text"), TerminalRig::ui("folderPath"), 30s, &path));
    ASSERT_TRUE(m_rig.desktop().click(path));
    ASSERT_TRUE(waitUntil([&] { return m_rig.desktop().holdsFocus(path); }, 10s));
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+a")));
    // At a person's pace: keys closer together join into a scan, which types nothing.
    ASSERT_TRUE(typeText(folder, 300));
    ASSERT_TRUE(waitUntil([&] { return m_rig.desktop().text(path) == folder; }, 30s))
        << m_rig.desktop().text(path).toStdString() << "\n" << m_rig.shown().toStdString();
    ASSERT_STEP(m_rig.pressAnswer(TerminalRig::ui("save")));
    QStringList saved;
    ASSERT_TRUE(waitUntil([&] {
      saved = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files);
      return saved.size() == 1;
    }, 30s)) << m_rig.shown().toStdString();
    EXPECT_TRUE(saved.first().startsWith(fullName + QStringLiteral("_barcode_")))
        << saved.first().toStdString();
    QFile png(QDir(folder).filePath(saved.first()));
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    EXPECT_EQ(png.read(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    ASSERT_STEP(m_rig.waitFor(
        QStringLiteral("label"),
        TerminalRig::ui("barcodeSavedIn").replace(QStringLiteral("{folder}"), folder), 30s));
    // The card's own Close, beside its Save PNG (a notice has a close button of that name too).
    std::optional<DesktopNode> close;
    const auto nodes = m_rig.desktop().nodes();
    for (qsizetype i = 0; i < nodes.size() && !close; ++i)
      if (nodes[i].role == QStringLiteral("push button") &&
          nodes[i].name == TerminalRig::ui("savePng"))
        for (qsizetype j = i - 1; j >= 0 && !close; --j)
          if (nodes[j].role == QStringLiteral("push button") &&
              nodes[j].name == TerminalRig::ui("close"))
            close = nodes[j];
    ASSERT_TRUE(close.has_value()) << m_rig.shown().toStdString();
    ASSERT_STEP(m_rig.press(*close));
    ASSERT_TRUE(waitUntil([&] {
      return !m_rig.desktop().find(QStringLiteral("push button"), TerminalRig::ui("savePng"));
    }, 30s));
  }

  // From the customer list of the settings, the customer's balance tab.
  void openTheLedger(const QString& fullName) {
    ASSERT_STEP(m_rig.pressButton(fullName));
    ASSERT_STEP(m_rig.waitFor(QStringLiteral("page tab"), TerminalRig::ui("mainData")));
    ASSERT_STEP(m_rig.pressTab(TerminalRig::ui("balance")));
    ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("transactionHistory")));
  }
};

// An admin who is also a cashier connects a customer found by name in the drawer and takes the
// total in cash and on the customer's debt. The back office takes the sale but its answer is
// lost, the program is killed the moment the receipt shows, and uploads fail while a customer
// download brings funds added at the back office: the till keeps the balance its own ledger
// holds, with the sale's one entry, until the sale is known to have arrived; then it takes the
// back office's funds, and the sale is there once.
TEST_F(CustomerPayments, CashAndDebtLowerTheBalanceOnceThroughALostAnswerADownloadAndAKill) {
  FakeOrganization org = shop();
  org.products[0].price = 30000;
  ASSERT_NO_FATAL_FAILURE(start(org, {true, true}));
  auto first = std::make_unique<AppProcess>();
  ASSERT_NO_FATAL_FAILURE(reachTheSale(*first, true));
  const FakeProduct milk = m_org.products.at(0);
  const FakeCustomer customer = m_org.customers.at(1);
  ASSERT_EQ(customer.openingBalance, 100000);
  const QString fullName = customer.firstName + QLatin1Char(' ') + customer.lastName;
  // The customer, found by a part of the name typed into the drawer's search.
  ASSERT_NO_FATAL_FAILURE(sellMilkTo(customer, 100000));

  // A double tap on Cash allows several methods; Debt joins it.
  ASSERT_STEP(m_rig.doubleTap(QStringLiteral("Cash")));
  ASSERT_STEP(chooseMethod(TerminalRig::ui("debt")));
  ASSERT_STEP(submitInTheDrawer());
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("totalToBePaid")));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"),
                            TerminalRig::ui("balance") + QStringLiteral(": ") + money(100000)));
  DesktopNode cash, debt;
  ASSERT_STEP(focusedField(&cash));
  ASSERT_TRUE(typeText(QStringLiteral("10000"), 150));
  ASSERT_TRUE(pressKeys(QStringLiteral("Tab")));
  ASSERT_TRUE(waitUntil([&] { return focusedField(&debt).isEmpty() && debt.path != cash.path; },
                        10s))
      << m_rig.shown().toStdString();
  ASSERT_EQ(debt.name, TerminalRig::ui("debt"));
  ASSERT_TRUE(typeText(QStringLiteral("20000"), 150));
  ASSERT_TRUE(waitUntil([&] { return digits(m_rig.desktop().text(debt)) == "20000"; }, 10s));

  // The back office takes the sale but its answer is lost; then it fails every upload.
  m_rig.server().call([](FakeBackOffice& server) {
    FakeFault lost;
    lost.truncateReply = true;
    lost.times = 1;
    server.addFault(FakeEndpoint::ordersUpload, lost);
    FakeFault error;
    error.reply = FakeReply::detail(500, QStringLiteral("Internal Server Error"));
    server.addFault(FakeEndpoint::ordersUpload, error);
  });
  ASSERT_NO_FATAL_FAILURE(confirm());
  // The receipt shows both payments as confirmed.
  for (const QString& shown : {money(10000), money(20000), TerminalRig::ui("debt"), fullName})
    EXPECT_TRUE(m_rig.desktop().hasText(shown)) << shown.toStdString();
  ::kill(first->process().processId(), SIGKILL);
  ASSERT_TRUE(first->process().waitForFinished(10000));

  AppProcess second;
  ASSERT_STEP(m_rig.relaunch(second, *first));
  ASSERT_STEP(m_rig.backToTheSale(*first, QStringLiteral("owner")));
  ASSERT_EQ(waitForUploadedOrders(1).size(), 1) << "the back office took the sale";
  m_rig.server().call([&](FakeBackOffice& server) {
    auto* c = server.organization().customerById(customer.id);
    c->openingBalance += 5000;
    c->updatedAt = QDateTime::currentDateTime();
  });
  if (m_rig.desktop().hasText(TerminalRig::ui("enterPinCode"))) {
    ASSERT_STEP(m_rig.endTheSession());
    ASSERT_STEP(m_rig.logIn(*first, QStringLiteral("owner")));
  }

  // A customer download while the sale is still unconfirmed leaves the ledger as it was.
  ASSERT_STEP(m_rig.openTheSettings(QStringLiteral("Aziza")));
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("clients")));
  int downloads = customerDownloads();
  ASSERT_STEP(m_rig.pressButton(TerminalRig::ui("syncClients")));
  ASSERT_TRUE(waitUntil([&] { return customerDownloads() > downloads; }, 30s));
  ASSERT_TRUE(syncButtonUsable());
  ASSERT_NO_FATAL_FAILURE(
      saveTheCardInAFolderTypedAsAPath(fullName, first->homeDir() + QStringLiteral("/cards")));
  ASSERT_NO_FATAL_FAILURE(openTheLedger(fullName));
  EXPECT_EQ(ledgerShowing(80000), (QStringList{QStringLiteral("+100,000 ") + TerminalRig::ui("uzs"),
                                               QStringLiteral("-20,000 ") + TerminalRig::ui("uzs")}))
      << m_rig.shown().toStdString();
  // The entries the till wrote itself read in Russian, as the rest of the screen.
  EXPECT_TRUE(m_rig.desktop().hasText(TerminalRig::ui("ledgerBalanceSync")));
  EXPECT_TRUE(shows(TerminalRig::ui("ledgerOrderPayment").section(QLatin1Char('{'), 0, 0)))
      << m_rig.shown().toStdString();

  // Uploads work again: the sale goes up, and the next download brings the back office's funds.
  ASSERT_STEP(m_rig.pressButton(TerminalRig::ui("back")));
  m_rig.server().call([](FakeBackOffice& server) { server.clearFaults(); });
  QList<FakeUploadedRecord> orders;
  ASSERT_TRUE(waitUntil([&] {
    orders = uploadedOrders();
    return orders.size() == 1 && orders.first().receipts == 2;
  }, 60s));
  downloads = customerDownloads();
  ASSERT_TRUE(waitUntil([&] { return customerDownloads() > downloads; }, 60s));
  ASSERT_NO_FATAL_FAILURE(openTheLedger(fullName));
  EXPECT_EQ(ledgerShowing(85000), (QStringList{QStringLiteral("+100,000 ") + TerminalRig::ui("uzs"),
                                               QStringLiteral("+5,000 ") + TerminalRig::ui("uzs"),
                                               QStringLiteral("-20,000 ") + TerminalRig::ui("uzs")}))
      << m_rig.shown().toStdString();

  // The back office holds the sale once, with what the cashier confirmed, and the debt on the
  // customer's account through the sale alone; a further pass sends nothing again.
  const qsizetype checks = updateChecks().size();
  ASSERT_TRUE(waitUntil([&] { return updateChecks().size() >= checks + 1; }, 60s));
  orders = uploadedOrders();
  ASSERT_EQ(orders.size(), 1);
  EXPECT_EQ(orders.first().receipts, 2);
  const QJsonObject sold = orders.first().body;
  EXPECT_EQ(sold.value("payment_method_id").toString(), QStringLiteral("1:10000,-1:20000"));
  EXPECT_EQ(sold.value("client_id").toInteger(), customer.id);
  EXPECT_EQ(lines(sold), (QMap<qint64, double>{{milk.id, 1}}));
  m_rig.server().call([&](FakeBackOffice& server) {
    auto& books = server.organization();
    const auto* c = books.customerById(customer.id);
    EXPECT_EQ(books.balanceOf(*c), 85000);
    EXPECT_TRUE(c->history.isEmpty()) << "the sale's entry is never uploaded on its own";
  });
}

// A sale put on a customer's debt alone is stored at once and refunded: the refund gives the
// debt back in the till's ledger at once and on the back office once it has gone up. The program
// dies the moment the receipt shows the refund, uploads fail, and a customer download comes in
// between: the ledger keeps the sale's entry and the refund's, and gains nothing.
TEST_F(CustomerPayments, ADebtSaleRefundedGivesTheDebtBackOnceThroughAKillAndADownload) {
  FakeOrganization org = shop();
  org.products[0].price = 30000;
  ASSERT_NO_FATAL_FAILURE(start(org, {true, true}));
  auto first = std::make_unique<AppProcess>();
  ASSERT_NO_FATAL_FAILURE(reachTheSale(*first, true));
  const FakeCustomer customer = m_org.customers.at(1);
  const QString fullName = customer.firstName + QLatin1Char(' ') + customer.lastName;
  ASSERT_NO_FATAL_FAILURE(sellMilkTo(customer, 100000));
  ASSERT_STEP(chooseMethod(TerminalRig::ui("debt")));
  ASSERT_STEP(submitInTheDrawer());
  ASSERT_TRUE(waitUntil([&] { return m_rig.desktop().hasText(TerminalRig::ui("refund").toUpper()); },
                        60s))
      << m_rig.shown().toStdString();
  EXPECT_FALSE(m_rig.desktop().hasText(TerminalRig::ui("totalToBePaid"))) << "no amounts form";
  QList<FakeUploadedRecord> orders;
  ASSERT_TRUE(waitUntil([&] { return (orders = uploadedOrders()).size() == 1; }, 60s));
  EXPECT_EQ(orders.first().body.value("payment_method_id").toString(), QStringLiteral("-1"));

  m_rig.server().call([](FakeBackOffice& server) {
    FakeFault error;
    error.reply = FakeReply::detail(500, QStringLiteral("Internal Server Error"));
    server.addFault(FakeEndpoint::ordersUpload, error);
  });
  ASSERT_STEP(pressTheLast(TerminalRig::ui("refund")));
  ASSERT_STEP(m_rig.confirmTheRefund());
  ::kill(first->process().processId(), SIGKILL);
  ASSERT_TRUE(first->process().waitForFinished(10000));

  AppProcess second;
  ASSERT_STEP(m_rig.relaunch(second, *first));
  ASSERT_STEP(m_rig.backToTheSale(*first, QStringLiteral("owner")));
  if (m_rig.desktop().hasText(TerminalRig::ui("enterPinCode"))) {
    ASSERT_STEP(m_rig.endTheSession());
    ASSERT_STEP(m_rig.logIn(*first, QStringLiteral("owner")));
  }
  const QString uzs = TerminalRig::ui("uzs");
  // The whole 30,000 went on the debt and came back.
  const QStringList ledger{QStringLiteral("+100,000 ") + uzs, QStringLiteral("+30,000 ") + uzs,
                           QStringLiteral("-30,000 ") + uzs};
  ASSERT_STEP(m_rig.openTheSettings(QStringLiteral("Aziza")));
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("clients")));
  int downloads = customerDownloads();
  ASSERT_STEP(m_rig.pressButton(TerminalRig::ui("syncClients")));
  ASSERT_TRUE(waitUntil([&] { return customerDownloads() > downloads; }, 30s));
  ASSERT_TRUE(syncButtonUsable());
  ASSERT_NO_FATAL_FAILURE(openTheLedger(fullName));
  EXPECT_EQ(ledgerShowing(100000), ledger) << m_rig.shown().toStdString();
  EXPECT_TRUE(shows(TerminalRig::ui("ledgerOrderRefund").section(QLatin1Char('{'), 0, 0)));

  ASSERT_STEP(m_rig.pressButton(TerminalRig::ui("back")));
  m_rig.server().call([](FakeBackOffice& server) { server.clearFaults(); });
  ASSERT_TRUE(waitUntil([&] {
    orders = uploadedOrders();
    return orders.size() == 1 && orders.first().receipts == 2;
  }, 60s));
  downloads = customerDownloads();
  m_rig.server().call([&](FakeBackOffice& server) {
    server.organization().customerById(customer.id)->updatedAt = QDateTime::currentDateTime();
  });
  ASSERT_TRUE(waitUntil([&] { return customerDownloads() > downloads; }, 60s));
  ASSERT_NO_FATAL_FAILURE(openTheLedger(fullName));
  EXPECT_EQ(ledgerShowing(100000), ledger) << m_rig.shown().toStdString();

  orders = uploadedOrders();
  ASSERT_EQ(orders.size(), 1);
  EXPECT_FALSE(orders.first().body.value("refund_datetime").toString().isEmpty());
  EXPECT_EQ(orders.first().body.value("client_id").toInteger(), customer.id);
  m_rig.server().call([&](FakeBackOffice& server) {
    const auto* c = server.organization().customerById(customer.id);
    EXPECT_EQ(server.organization().balanceOf(*c), 100000);
    EXPECT_TRUE(c->history.isEmpty());
  });
}

// A cashier (the account itself, or the cashier an admin account's till is handed to) scans a
// weighed label, a customer's card and a consultant's code, and pays from the customer's
// balance alone: too little is refused with a word and nothing is stored; funds the
// back office adds reach the open drawer, and the sale is then stored at once and printed. The
// back office's first answer carries no id, so the next customer download comes while the sale
// is unconfirmed: the balance stays what the till's ledger says, and the sale is there once.
class ScanSale : public CustomerPayments, public ::testing::WithParamInterface<PaymentsAccount> {};

TEST_P(ScanSale, PaidFromTheBalanceIsRefusedUntilTheFundsArrive) {
  const PaymentsAccount account = GetParam();
  ASSERT_NO_FATAL_FAILURE(start(shop(), account));
  AppProcess app;
  ASSERT_NO_FATAL_FAILURE(reachTheSale(app, account.cashier));
  // Who sells: the account itself, or the cashier an admin account's till asks for.
  QString seller = QStringLiteral("Aziza");
  for (const auto& member : m_org.staff)
    if (!account.cashier && member.username == kCashier) seller = member.firstName;
  const FakeCustomer customer = m_org.customers.at(0);
  ASSERT_EQ(customer.openingBalance, 0);
  const FakeStaffMember salesman = m_org.staff.at(3);
  ASSERT_TRUE(salesman.isSalesman);
  const QString fullName = customer.firstName + QLatin1Char(' ') + customer.lastName;

  // 1.250 kg at 19,000 a kilogram: 23,750.
  ASSERT_STEP(m_rig.scan(QStringLiteral("2000123012506")));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("push button"), QStringLiteral("1.250")));
  ASSERT_STEP(m_rig.scan(QStringLiteral("3") + customer.barcodeId));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("clientAddedToCart")
                                                         .replace(QStringLiteral("{name}"),
                                                                  customer.firstName)));
  ASSERT_STEP(m_rig.scan(salesman.qrcodeId));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("salesmanAddedToCart")
                                                         .replace(QStringLiteral("{name}"),
                                                                  salesman.firstName)));

  ASSERT_TRUE(pressKeys(QStringLiteral("shift+Return")));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("paymentByMethods")));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), salesman.firstName + QLatin1Char(' ') +
                                                         salesman.lastName));
  ASSERT_STEP(chooseMethod(TerminalRig::ui("balance")));
  ASSERT_STEP(submitInTheDrawer());
  // The refusal's notice; the amounts form holds the same words, hidden.
  ASSERT_TRUE(waitUntil([&] { return m_rig.desktop().hasText(TerminalRig::ui("insufficientBalance")); },
                        60s))
      << m_rig.shown().toStdString();
  ASSERT_TRUE(waitIdle());
  EXPECT_TRUE(m_rig.desktop().hasText(TerminalRig::ui("paymentByMethods"))) << "the drawer stays";
  EXPECT_FALSE(m_rig.desktop().hasText(TerminalRig::ui("totalToBePaid")));
  EXPECT_FALSE(m_rig.desktop().hasText(TerminalRig::ui("refund").toUpper())) << "nothing stored";

  // Funds added at the back office reach the open drawer with a download, after one that
  // dropped the connection.
  const int downloads = customerDownloads();
  m_rig.server().call([&](FakeBackOffice& server) {
    auto* c = server.organization().customerById(customer.id);
    c->openingBalance = 30000;
    c->updatedAt = QDateTime::currentDateTime();
    FakeFault dropped;
    dropped.closeConnection = true;
    dropped.times = 1;
    dropped.when = [](const FakeRequest& r) { return r.method == "GET"; };
    server.addFault(FakeEndpoint::customers, dropped);
    // The sale's first answer carries no id: the till cannot know it arrived.
    auto answered = std::make_shared<int>(0);
    server.idInAnswer = [answered](FakeRecord kind, const QString&) -> std::optional<QJsonValue> {
      if (kind != FakeRecord::order || (*answered)++ > 0) return std::nullopt;
      return QJsonValue(QJsonValue::Undefined);
    };
  });
  ASSERT_TRUE(waitUntil([&] { return customerDownloads() >= downloads + 2; }, 60s))
      << "the dropped download was not asked for again";
  ASSERT_TRUE(waitUntil([&] { return customersBalanceShows(money(30000)); }, 60s))
      << m_rig.shown().toStdString();
  ASSERT_STEP(submitInTheDrawer());
  ASSERT_TRUE(waitUntil([&] { return m_rig.desktop().hasText(TerminalRig::ui("refund").toUpper()); },
                        60s))
      << m_rig.shown().toStdString();
  EXPECT_FALSE(m_rig.desktop().hasText(TerminalRig::ui("totalToBePaid"))) << "no amounts form";
  EXPECT_TRUE(m_rig.desktop().hasText(money(23750)));
  ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+Return")));
  ASSERT_TRUE(waitUntil([&] { return m_rig.printer().finishedJobs() == 1; }, 60s))
      << m_rig.shown().toStdString();
  const QByteArray receipt = m_rig.printer().jobs().first();
  EXPECT_TRUE(receipt.contains("23,750 ")) << receipt.toStdString();
  EXPECT_TRUE(receipt.contains(customer.firstName.toUtf8())) << receipt.toStdString();

  // Sent twice (the first answer named no id), held once; a download in between changed nothing.
  QList<FakeUploadedRecord> orders;
  ASSERT_TRUE(waitUntil([&] {
    orders = uploadedOrders();
    return orders.size() == 1 && orders.first().receipts == 2;
  }, 60s));
  const qsizetype checks = updateChecks().size();
  ASSERT_TRUE(waitUntil([&] { return updateChecks().size() >= checks + 2; }, 60s));
  orders = uploadedOrders();
  ASSERT_EQ(orders.size(), 1);
  EXPECT_EQ(orders.first().receipts, 2);
  const QJsonObject sold = orders.first().body;
  EXPECT_EQ(sold.value("payment_method_id").toString(), QStringLiteral("0"));
  EXPECT_EQ(sold.value("client_id").toInteger(), customer.id);
  EXPECT_EQ(sold.value("salesman_id").toInteger(), salesman.id);
  EXPECT_EQ(lines(sold), (QMap<qint64, double>{{kWeighedId, 1.25}}));
  m_rig.server().call([&](FakeBackOffice& server) {
    const auto* c = server.organization().customerById(customer.id);
    EXPECT_EQ(server.organization().balanceOf(*c), 6250);
    EXPECT_TRUE(c->history.isEmpty());
  });

  // Escape closes the receipt.
  ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
  ASSERT_TRUE(waitUntil([&] { return !m_rig.desktop().hasText(TerminalRig::ui("refund").toUpper()); },
                        30s));
  ASSERT_STEP(m_rig.openTheSettings(seller));
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("clients")));
  ASSERT_NO_FATAL_FAILURE(openTheLedger(fullName));
  EXPECT_EQ(ledgerShowing(6250), (QStringList{QStringLiteral("+30,000 ") + TerminalRig::ui("uzs"),
                                              QStringLiteral("-23,750 ") + TerminalRig::ui("uzs")}))
      << m_rig.shown().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Accounts, ScanSale,
                         ::testing::Values(PaymentsAccount{false, true, "Cashier"},
                                           PaymentsAccount{true, false, "AdminAccount"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
