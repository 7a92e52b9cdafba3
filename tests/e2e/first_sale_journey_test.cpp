// ctest-label: ui
// The first sale of a new till, from outside: the real program with a fresh home against the
// fake back office, driven through its window. The signed-in account is a cashier, an admin, or
// both; the admins walk in Russian, the language the program starts in. The terminal keeps 3
// minutes between synchronisations until the back office's update check names the
// organisation's interval (1 minute here); the sale must reach the back office once, by the next
// synchronisation at that interval. The program's minutes are short here
// (SaleJourney::kSyncMinute), so that passes come quickly; the journey counts passes, not time.
#include <gtest/gtest.h>

#include <QLocale>
#include <QJsonArray>
#include <algorithm>
#include <csignal>

#include "presentation/widgets/key_gate.h"
#include "support/async.h"
#include "support/sale_journey.h"

using namespace kelvu;
using namespace kelvu::test;
using namespace std::chrono_literals;

namespace {

// The user of the signed-in account, and with it of its staff record.
constexpr qint64 kFirstSaleUser = 4242;

struct FirstSaleAccount {
  const char* name;
  bool admin;
  bool cashier;
  const char* language = "en";
};

FakeOrganization shopFor(const FirstSaleAccount& account) {
  return SaleJourney::shopWithOwner(kFirstSaleUser, account.admin, account.cashier);
}

class FirstSaleBase : public SaleJourney {
 protected:
  void start(const FirstSaleAccount& account) {
    TerminalRig::setLanguage(QString::fromLatin1(account.language));
    SaleJourney::start(shopFor(account), kFirstSaleUser);
  }
  void TearDown() override { TerminalRig::setLanguage(QStringLiteral("en")); }
};

class FirstSale : public FirstSaleBase, public ::testing::WithParamInterface<FirstSaleAccount> {};

TEST_P(FirstSale, ScansKeepTheSearchAndTheSaleReachesTheBackOfficeOnceAtItsInterval) {
  const FirstSaleAccount account = GetParam();
  ASSERT_NO_FATAL_FAILURE(start(account));
  AppProcess app;
  ASSERT_NO_FATAL_FAILURE(reachTheSale(app, account.cashier));

  // A search typed by the cashier into the field that has the keyboard.
  const FakeProduct tea = m_org.products.at(0);
  const FakeProduct bread = m_org.products.at(1);
  const QString search = tea.name.left(4);
  DesktopNode field;
  ASSERT_STEP(focusedField(&field));
  ASSERT_TRUE(typeText(search, 150));
  ASSERT_TRUE(waitUntil([&] { return m_rig.desktop().text(field) == search; }, 10s))
      << m_rig.desktop().text(field).toStdString();

  // Three scans, one of them weighed, each once the last is in the cart.
  for (const auto& [code, name] : {std::pair{tea.barCode, tea.name},
                                   std::pair{bread.barCode, bread.name},
                                   std::pair{kWeighedScan, kWeighedName}}) {
    ASSERT_STEP(m_rig.scan(code));
    ASSERT_STEP(m_rig.waitForCartLine(name));
  }
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("push button"), QStringLiteral("1.500")));
  EXPECT_EQ(m_rig.desktop().text(field), search) << "the scans left the search as it was";

  ASSERT_NO_FATAL_FAILURE(askForTheAmounts(QStringLiteral("1000000")));
  const qsizetype passesBeforeTheSale = updateChecks().size();
  ASSERT_NO_FATAL_FAILURE(confirm(By::enter));

  // Uploaded by a later synchronisation.
  QList<FakeUploadedRecord> orders;
  ASSERT_TRUE(waitUntil([&] { return !(orders = uploadedOrders()).isEmpty(); }, 60s))
      << "the sale did not reach the back office";
  // Two more passes send nothing again.
  const qsizetype checks = updateChecks().size();
  ASSERT_TRUE(waitUntil([&] { return updateChecks().size() >= checks + 2; }, 60s));
  // The sale went up with the first pass that began after it at the latest, not with a later
  // one: a pass ends with its update check, and at most the pass under way when the sale was
  // stored ended before the upload. Counted in passes, whatever the machine's speed.
  qsizetype passesBeforeTheUpload = -1;
  m_rig.server().call([&](FakeBackOffice& server) {
    std::optional<std::chrono::steady_clock::time_point> uploaded;
    for (const auto& upload : server.requestsTo(FakeEndpoint::ordersUpload))
      if (!upload.json().toArray().isEmpty()) {
        uploaded = upload.receivedAt;
        break;
      }
    if (!uploaded) return;
    passesBeforeTheUpload = 0;
    for (const auto& check : server.requestsTo(FakeEndpoint::checkUpdates))
      if (check.receivedAt < *uploaded) ++passesBeforeTheUpload;
  });
  ASSERT_GE(passesBeforeTheUpload, 0) << "no upload request carried the sale";
  EXPECT_LE(passesBeforeTheUpload, passesBeforeTheSale + 1)
      << passesBeforeTheUpload - passesBeforeTheSale
      << " passes ended between the sale and its upload";
  orders = uploadedOrders();
  ASSERT_EQ(orders.size(), 1);
  EXPECT_EQ(orders.first().receipts, 1);
  EXPECT_EQ(lines(orders.first().body),
            (QMap<qint64, double>{{tea.id, 1}, {bread.id, 1}, {kWeighedId, 1.5}}));
  EXPECT_EQ(orders.first().body.value("payment_method_id").toVariant().toString(), "1");
}

INSTANTIATE_TEST_SUITE_P(Accounts, FirstSale,
                         ::testing::Values(FirstSaleAccount{"Cashier", false, true},
                                           FirstSaleAccount{"AdminAndCashierInRussian", true, true,
                                                            "ru"},
                                           FirstSaleAccount{"AdminInRussian", true, false, "ru"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A product's code scanned into the open amounts form, by a scanner that ends its codes with
// the main Enter or with the keypad's.
struct Scanner {
  const char* name;
  const char* suffix;  // the scanner's last key, in xdotool's names
  const char* language;
  // A screen reader listens: the toolkit then hands the program each key only after asking it.
  bool screenReader = false;
  // A scanner on the keypad that switches Num Lock on around each digit, a key every so many
  // ms, into the cash field before anything is typed there; 0: the whole burst at once.
  double numLockPaceMs = 0;
};

class FirstSaleScan : public FirstSaleBase, public ::testing::WithParamInterface<Scanner> {};

TEST_P(FirstSaleScan, AScanWhileTheAmountsFormIsOpenStoresNoOrderAndKeepsTheCashField) {
  const Scanner scanner = GetParam();
  const FirstSaleAccount cashier{"Cashier", false, true, scanner.language};
  ASSERT_NO_FATAL_FAILURE(start(cashier));
  AppProcess app;
  if (scanner.screenReader) ASSERT_TRUE(m_rig.desktop().listenForShowing());
  ASSERT_NO_FATAL_FAILURE(reachTheSale(app, cashier.cashier));
  const FakeProduct tea = m_org.products.at(0);
  const FakeProduct bread = m_org.products.at(1);
  ASSERT_STEP(m_rig.scan(tea.barCode, QString::fromLatin1(scanner.suffix)));
  ASSERT_STEP(m_rig.waitForCartLine(tea.name));

  DesktopNode cash;
  const bool numLock = scanner.numLockPaceMs > 0;
  ASSERT_NO_FATAL_FAILURE(askForTheAmounts(numLock ? QString() : QStringLiteral("1000000"), &cash));
  const QString typed = m_rig.desktop().text(cash);
  if (numLock) {
    QList<qint64> gaps;
    ASSERT_STEP(m_rig.scanAtPace(bread.barCode, XKeyboard::Keys::keypadInNumLock,
                                 scanner.numLockPaceMs, keysym::kKeypadEnter, &gaps));
    if (*std::max_element(gaps.cbegin(), gaps.cend()) > KeyGate::kScannerKeyMs) {
      std::string stamped;
      for (const qint64 gap : gaps) stamped += ' ' + std::to_string(gap);
      GTEST_SKIP() << "the X server stamped the scan slower than a scanner types, on a machine "
                      "too busy to run it: gaps"
                   << stamped;
    }
  } else {
    ASSERT_STEP(m_rig.scan(bread.barCode, QString::fromLatin1(scanner.suffix)));
  }
  // The scan is refused with a word, and the form is still open with what the cashier typed:
  // nothing asked, nothing stored.
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("scanIgnoredWhileDialogOpen")));
  EXPECT_TRUE(m_rig.desktop().hasText(TerminalRig::ui("totalToBePaid")))
      << m_rig.shown().toStdString();
  EXPECT_FALSE(m_rig.desktop().hasText(TerminalRig::ui("changeOutOfProportion")))
      << "nothing was asked";
  EXPECT_FALSE(m_rig.desktop().hasText(TerminalRig::ui("refund"))) << "no order was stored";
  EXPECT_EQ(m_rig.desktop().text(cash), typed);

  // The cashier confirms: one order, without the product scanned over the form.
  if (numLock) {
    ASSERT_TRUE(typeText(QStringLiteral("1000000"), 150));
    ASSERT_TRUE(waitUntil([&] { return digits(m_rig.desktop().text(cash)) == "1000000"; }, 10s))
        << m_rig.desktop().text(cash).toStdString();
  }
  ASSERT_NO_FATAL_FAILURE(confirm());
  QList<FakeUploadedRecord> orders;
  ASSERT_TRUE(waitUntil([&] { return !(orders = uploadedOrders()).isEmpty(); }, 60s));
  ASSERT_EQ(orders.size(), 1);
  EXPECT_EQ(lines(orders.first().body), (QMap<qint64, double>{{tea.id, 1}}));
}

INSTANTIATE_TEST_SUITE_P(Scanners, FirstSaleScan,
                         ::testing::Values(Scanner{"Return", "Return", "en"},
                                           Scanner{"KeypadEnterInRussian", "KP_Enter", "ru"},
                                           Scanner{"ReturnWithAScreenReader", "Return", "ru",
                                                   true},
                                           Scanner{"KeypadTogglingNumLockInUzbek", "KP_Enter",
                                                   "uz", false, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

// The back office ends the till's session, its refresh token refused too: the till goes to the
// sign-in page, is signed in again and downloaded afresh, and sells on. Each sale reaches the
// back office once.
class SessionEnded : public FirstSaleBase {};

TEST_F(SessionEnded, TheTillIsSignedInAgainAndItsSalesReachTheBackOfficeOnce) {
  const FirstSaleAccount cashier{"Cashier", false, true, "ru"};
  ASSERT_NO_FATAL_FAILURE(start(cashier));
  AppProcess app;
  ASSERT_NO_FATAL_FAILURE(reachTheSale(app, cashier.cashier));
  const FakeProduct tea = m_org.products.at(0);
  const FakeProduct bread = m_org.products.at(1);
  ASSERT_NO_FATAL_FAILURE(sellForCash({tea.barCode}, {tea.name}, QStringLiteral("1000000")));
  ASSERT_EQ(waitForUploadedOrders(1).size(), 1);

  m_rig.server().call([](FakeBackOffice& server) { server.endSessions(); });
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("logInToYourProfile")));
  // The sign-in page tells the ended session; no notice beside it tells it again.
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("expired_token_message")));
  m_rig.shoot(QStringLiteral("walk_session_ended_ru_1280x800"));
  ASSERT_STEP(m_rig.signInAgain(app, kShop, kTill));
  ASSERT_TRUE(m_rig.showsTheSale()) << m_rig.shown().toStdString();
  ASSERT_NO_FATAL_FAILURE(sellForCash({bread.barCode}, {bread.name}, QStringLiteral("1000000")));
  const auto orders = waitForUploadedOrders(2);
  ASSERT_EQ(orders.size(), 2);
  for (const auto& order : orders) EXPECT_EQ(order.receipts, 1);
}


// A cashier, in Russian, adjusts lines before paying: a cart cleared and confirmed, the weighed
// product's quantity from a money amount and shown in grams, a quantity above the stock, a
// percentage of the price. The money the screen showed is what is stored, printed and uploaded,
// once, through a server error on the upload and a kill right after the sale.
class AdjustedLines : public FirstSaleBase {};

// The showing field that holds the keyboard, once it is another one than `other`.
QString focusedFieldOtherThan(TerminalRig& rig, const DesktopNode& other, DesktopNode* found) {
  const bool there = waitUntil(
      [&] {
        for (const auto& node : rig.desktop().nodes())
          if (node.showing && node.focused && node.role == QStringLiteral("text") &&
              node.path != other.path) {
            *found = node;
            return true;
          }
        return false;
      },
      30s);
  return there ? QString() : QStringLiteral("no other field took the keyboard:\n") + rig.shown();
}

TEST_F(AdjustedLines, WhatTheScreenShowedIsStoredPrintedAndUploadedOnce) {
  const FirstSaleAccount cashier{"Cashier", false, true, "ru"};
  ASSERT_NO_FATAL_FAILURE(start(cashier));
  auto first = std::make_unique<AppProcess>();
  ASSERT_NO_FATAL_FAILURE(reachTheSale(*first, cashier.cashier));
  const FakeProduct tea = m_org.products.at(0);
  const FakeProduct bread = m_org.products.at(1);
  const auto& desktop = m_rig.desktop();

  // A cart cleared and confirmed shows the empty cart.
  ASSERT_STEP(m_rig.scan(bread.barCode));
  ASSERT_STEP(m_rig.waitForCartLine(bread.name));
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("clear")));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("wantToClearCart")));
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("yes")));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("cartIsEmpty")));
  // A scan while the question is still closing is refused, as over any dialog.
  ASSERT_TRUE(waitUntil([&] { return !desktop.hasText(TerminalRig::ui("wantToClearCart")); }, 30s))
      << m_rig.shown().toStdString();

  // 4,750 of the product at 19,000 a kilogram buys 0.250 kg, 250 g.
  ASSERT_STEP(m_rig.scan(kWeighedScan));
  ASSERT_STEP(m_rig.waitForCartLine(kWeighedName));
  ASSERT_STEP(m_rig.pressButton(QStringLiteral("1.500")));
  DesktopNode quantity;
  DesktopNode money;
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("changingWeight")));
  ASSERT_STEP(focusedField(&quantity));
  ASSERT_TRUE(pressKeys(QStringLiteral("Tab")));
  ASSERT_STEP(focusedFieldOtherThan(m_rig, quantity, &money));
  ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+a")));
  ASSERT_TRUE(typeText(QStringLiteral("4750"), 150));
  ASSERT_TRUE(waitUntil([&] { return desktop.text(quantity) == QStringLiteral("0.250"); }, 10s))
      << desktop.text(quantity).toStdString() << " / " << desktop.text(money).toStdString();
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("gram")));
  ASSERT_TRUE(waitUntil([&] { return desktop.text(quantity) == QStringLiteral("250"); }, 10s))
      << desktop.text(quantity).toStdString();
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("update")));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("push button"), QStringLiteral("0.250")));

  // 20% of the price: 3,800 a kilogram, 950 for the line, the old 4,750 struck out.
  ASSERT_STEP(m_rig.pressButton(TerminalRig::ui("settingCustomPrice")));
  // The dialog gives its price field the keyboard once it has opened; a percentage pressed
  // before that would lose the keyboard, and its key would go into the field.
  std::optional<DesktopNode> price;
  ASSERT_TRUE(waitUntil(
      [&] {
        price = desktop.find(QStringLiteral("text"), TerminalRig::ui("enterCustomPrice"));
        return price && price->focused;
      },
      30s))
      << m_rig.shown().toStdString();
  ASSERT_STEP(m_rig.pressHolding(QStringLiteral("20%")));
  ASSERT_TRUE(waitUntil([&] { return desktop.text(*price) == QStringLiteral("3800"); }, 10s))
      << desktop.text(*price).toStdString();
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("save")));
  ASSERT_TRUE(waitUntil(
      [&] {
        const auto nodes = desktop.nodes();
        return DesktopSession::hasText(nodes, QStringLiteral("950 ") + TerminalRig::ui("uzs")) &&
               DesktopSession::hasText(nodes, QStringLiteral("4,750 ") + TerminalRig::ui("uzs"));
      },
      30s))
      << m_rig.shown().toStdString();

  // More than the stock is put back to the stock.
  ASSERT_STEP(m_rig.scan(tea.barCode));
  ASSERT_STEP(m_rig.waitForCartLine(tea.name));
  ASSERT_STEP(m_rig.pressButton(QStringLiteral("1")));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("changingQuantity")));
  ASSERT_STEP(focusedField(&quantity));
  ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+a")));
  ASSERT_TRUE(typeText(QStringLiteral("60"), 150));
  ASSERT_TRUE(waitUntil([&] { return desktop.text(quantity) == QStringLiteral("50"); }, 10s))
      << desktop.text(quantity).toStdString();
  ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("push button"), QStringLiteral("50")));

  // What the cashier is shown to pay, to the sum.
  const QString total = QLocale(QLocale::English, QLocale::UnitedStates).toString(
      qint64(tea.price) * 50 + 950);
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), total + QLatin1Char(' ') + TerminalRig::ui("uzs")));
  m_rig.server().call([](FakeBackOffice& server) {
    FakeFault error;
    error.reply = FakeReply::detail(500, QStringLiteral("Internal Server Error"));
    error.times = 1;
    server.addFault(FakeEndpoint::ordersUpload, error);
  });
  ASSERT_NO_FATAL_FAILURE(askForTheAmounts(QStringLiteral("10000000")));
  ASSERT_NO_FATAL_FAILURE(confirm());
  ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+Return")));
  ASSERT_TRUE(waitUntil([&] { return m_rig.printer().finishedJobs() == 1; }, 60s))
      << m_rig.shown().toStdString();
  ::kill(first->process().processId(), SIGKILL);
  ASSERT_TRUE(first->process().waitForFinished(10000));
  const auto atTheKill = ordersAtTheKill();
  const QByteArray receipt = m_rig.printer().jobs().first();
  EXPECT_TRUE(receipt.contains(total.toLatin1() + ' ')) << receipt.toStdString();
  EXPECT_TRUE(receipt.contains(" 950 ")) << "the line's price after the percentage";

  AppProcess second;
  ASSERT_STEP(m_rig.relaunch(second, *first));
  auto orders = waitForUploadedOrders(1);
  ASSERT_EQ(orders.size(), 1) << m_rig.shown().toStdString();
  const qsizetype checks = updateChecks().size();
  ASSERT_TRUE(waitUntil([&] { return updateChecks().size() >= checks + 2; }, 60s));
  orders = uploadedOrders();
  ASSERT_EQ(orders.size(), 1);
  expectUploadedOnceThroughTheKill(orders, atTheKill);
  const QJsonObject sold = orders.first().body;
  // The back office prices the lines itself: quantities and the custom price are the money.
  EXPECT_EQ(lines(sold), (QMap<qint64, double>{{tea.id, 50}, {kWeighedId, 0.25}}));
  for (const auto& line : sold.value("products").toArray())
    EXPECT_EQ(line.toObject().value("custom_price").toDouble(),
              line.toObject().value("product_id").toInteger() == kWeighedId ? 3800.0 : 0.0);
}

// An admin who is also a cashier, in Russian, through server errors, a dropped connection and
// two kills: refunds a sale the back office already holds and the program dies the moment the
// receipt view shows the refund; started again, the refund reaches the back office once, on the
// same order with the money the cashier saw. The session is ended at the passcode lock; a sale
// made while every upload fails holds the organisation's log-out back until a synchronisation
// put it up; the program dies right after LOG OUT is pressed and starts on a sensible page.
class AdminJourney : public FirstSaleBase {};


TEST_F(AdminJourney, RefundsEndsTheSessionAndLogsOutLosingNothingThroughFaultsAndKills) {
  const FirstSaleAccount account{"AdminAndCashier", true, true, "ru"};
  ASSERT_NO_FATAL_FAILURE(start(account));
  auto first = std::make_unique<AppProcess>();
  ASSERT_NO_FATAL_FAILURE(reachTheSale(*first, account.cashier));
  const FakeProduct tea = m_org.products.at(0);
  ASSERT_NO_FATAL_FAILURE(sellForCash({tea.barCode}, {tea.name}, QStringLiteral("1000000")));
  auto orders = waitForUploadedOrders(1);
  ASSERT_EQ(orders.size(), 1);
  const QJsonObject sold = orders.first().body;

  m_rig.server().call([](FakeBackOffice& server) {
    FakeFault error;
    error.reply = FakeReply::detail(500, QStringLiteral("Internal Server Error"));
    error.times = 1;
    server.addFault(FakeEndpoint::ordersUpload, error);
    FakeFault dropped;
    dropped.closeConnection = true;
    dropped.times = 1;
    server.addFault(FakeEndpoint::ordersUpload, dropped);
  });
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("refund")));
  ASSERT_STEP(m_rig.confirmTheRefund());
  ::kill(first->process().processId(), SIGKILL);
  ASSERT_TRUE(first->process().waitForFinished(10000));

  AppProcess second;
  ASSERT_STEP(m_rig.relaunch(second, *first));
  // The session outlived the program: the sale comes up under the passcode lock.
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("enterPinCode")));
  const auto& desktop = m_rig.desktop();

  ASSERT_TRUE(waitUntil(
      [&] {
        orders = uploadedOrders();
        return orders.size() == 1 && orders.first().receipts >= 2;
      },
      60s))
      << "the refund did not reach the back office";
  // Two more passes send nothing again.
  const qsizetype checks = updateChecks().size();
  ASSERT_TRUE(waitUntil([&] { return updateChecks().size() >= checks + 2; }, 60s));
  orders = uploadedOrders();
  ASSERT_EQ(orders.size(), 1);
  EXPECT_EQ(orders.first().receipts, 2);
  const QJsonObject refunded = orders.first().body;
  EXPECT_FALSE(refunded.value("refund_datetime").toString().isEmpty());
  for (const char* key : {"total_price", "total_price_without_discount", "change_amount"})
    EXPECT_EQ(refunded.value(key), sold.value(key)) << key;
  EXPECT_EQ(lines(refunded), lines(sold));

  // The session outlived the program behind the passcode lock; ending it there leads to the
  // cashier login page, in Russian.
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("enterPinCode")));
  ASSERT_STEP(m_rig.endTheSession());
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("selectAProfile")));

  // The admin sells once more while the back office fails every upload, then logs the
  // organisation out: the sale holds the log-out back until a synchronisation put it up.
  ASSERT_STEP(m_rig.logIn(*first, QStringLiteral("owner")));
  m_rig.server().call([](FakeBackOffice& server) {
    FakeFault error;
    error.reply = FakeReply::detail(500, QStringLiteral("Internal Server Error"));
    server.addFault(FakeEndpoint::ordersUpload, error);
  });
  const FakeProduct bread = m_org.products.at(1);
  ASSERT_NO_FATAL_FAILURE(sellForCash({bread.barCode}, {bread.name}, QStringLiteral("1000000")));
  ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
  ASSERT_STEP(m_rig.openTheSettings(QStringLiteral("Aziza")));
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("logOut")));
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("syncAllMyData")));
  ASSERT_TRUE(waitUntil(
      [&] {
        for (const auto& node : desktop.nodes())
          if (node.showing &&
              node.name.startsWith(TerminalRig::ui("allDataNotSynced").section('(', 0, 0)))
            return true;
        return false;
      },
      60s))
      << m_rig.shown().toStdString();
  EXPECT_EQ(uploadedOrders().size(), 1);

  m_rig.server().call([](FakeBackOffice& server) { server.clearFaults(); });
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("syncAllMyData")));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("allDataSynchronizedSuccessfully")));
  ASSERT_STEP(m_rig.pressAnswer(TerminalRig::ui("logOut")));
  ::kill(second.process().processId(), SIGKILL);
  ASSERT_TRUE(second.process().waitForFinished(10000));
  // The press of the synchronisation ended the session. Whether or not the wipe was done before
  // the kill, the till starts in Russian on the sign-in or the cashier login page, and every
  // sale is on the back office once.
  AppProcess third;
  ASSERT_STEP(m_rig.relaunch(third, *first));
  ASSERT_TRUE(waitUntil(
      [&] {
        const auto nodes = desktop.nodes();
        return DesktopSession::hasText(nodes, TerminalRig::ui("logInToYourProfile")) ||
               DesktopSession::hasText(nodes, TerminalRig::ui("selectAProfile"));
      },
      60s))
      << m_rig.shown().toStdString();
  orders = uploadedOrders();
  ASSERT_EQ(orders.size(), 2);
  for (const auto& order : orders)
    if (lines(order.body) == QMap<qint64, double>{{bread.id, 1}}) EXPECT_EQ(order.receipts, 1);
}

// An admin account that is no cashier has a cashier who is an admin log the organisation out:
// the till is emptied, and started again it asks for the account's sign-in, in Russian.
TEST_F(AdminJourney, AnAdminAccountLogsTheOrganisationOutToAnEmptyTill) {
  const FirstSaleAccount account{"Admin", true, false, "ru"};
  ASSERT_NO_FATAL_FAILURE(start(account));
  auto first = std::make_unique<AppProcess>();
  ASSERT_STEP(m_rig.signInAndDownload(*first, kShop, kTill));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("selectAProfile")));
  ASSERT_STEP(m_rig.logIn(*first, QStringLiteral("admin")));
  ASSERT_STEP(m_rig.openTheSettings(QStringLiteral("Dilnoza")));
  // A screen reader keeps what it heard of a button: it is told the log-out opens once the
  // synchronisation has sent everything, and shuts while another one runs.
  ASSERT_TRUE(m_rig.desktop().listenForStates());
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("logOut")));
  DesktopNode logOut;
  ASSERT_STEP(m_rig.waitForAnswer(TerminalRig::ui("logOut"), 30s, &logOut));
  EXPECT_FALSE(logOut.enabled) << "not before a synchronisation";
  const auto told = [&] { return m_rig.desktop().toldStates(logOut, QStringLiteral("enabled")); };
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("syncAllMyData")));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("allDataSynchronizedSuccessfully")));
  EXPECT_TRUE(waitUntil([&] { return told().endsWith(true); }, 30s)) << told().size();
  const qsizetype before = told().size();
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("syncAllMyData")));
  EXPECT_TRUE(waitUntil([&] { return told().mid(before) == QList<bool>{false, true}; }, 30s))
      << told().size();
  ASSERT_STEP(m_rig.pressAnswer(TerminalRig::ui("logOut")));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("logInToYourProfile")));
  first->process().terminate();
  ASSERT_TRUE(first->process().waitForFinished(10000));

  AppProcess second;
  ASSERT_STEP(m_rig.relaunch(second, *first));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("logInToYourProfile")));
  // The shift the log-out's synchronisation ended reached the back office.
  int shifts = 0;
  m_rig.server().call([&](FakeBackOffice& server) {
    shifts = server.countOf(FakeEndpoint::shiftsUpload);
  });
  EXPECT_GE(shifts, 1);
}

// An admin who is also a cashier configures the till, starting in English: Russian chosen in the
// settings, and a percentage of 12.5 shown as a "13%" chip, both hold after a kill and are there
// for the next session; a plain cashier's settings show nothing only an admin may change.
TEST_F(AdminJourney, ChoosesRussianAndAPercentageThatHoldAfterAKill) {
  const FirstSaleAccount account{"AdminAndCashier", true, true, "en"};
  ASSERT_NO_FATAL_FAILURE(start(account));
  auto first = std::make_unique<AppProcess>();
  ASSERT_NO_FATAL_FAILURE(reachTheSale(*first, account.cashier));
  const auto& desktop = m_rig.desktop();
  ASSERT_STEP(m_rig.openTheSettings(QStringLiteral("Aziza")));
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("settings")));
  ASSERT_STEP(m_rig.pressButton(QStringLiteral("Русский")));
  TerminalRig::setLanguage(QStringLiteral("ru"));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("selectLanguage")));

  ASSERT_STEP(m_rig.pressButton(TerminalRig::ui("addPercentage")));
  DesktopNode field;
  ASSERT_STEP(focusedField(&field));
  ASSERT_TRUE(typeText(QStringLiteral("12.5"), 150));
  ASSERT_TRUE(waitUntil([&] { return desktop.text(field) == QStringLiteral("12.5"); }, 10s))
      << desktop.text(field).toStdString();
  // Enter right after the last key, as a person confirms.
  ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("push button"),
                            TerminalRig::ui("delete") + QStringLiteral(" 13%")));
  // An administrator sees the printer settings.
  EXPECT_TRUE(desktop.hasText(TerminalRig::ui("printers"))) << m_rig.shown().toStdString();

  ::kill(first->process().processId(), SIGKILL);
  ASSERT_TRUE(first->process().waitForFinished(10000));
  AppProcess second;
  ASSERT_STEP(m_rig.relaunch(second, *first));
  ASSERT_TRUE(waitUntil(
      [&] {
        const auto nodes = desktop.nodes();
        return DesktopSession::hasText(nodes, TerminalRig::ui("selectAProfile")) ||
               DesktopSession::hasText(nodes, TerminalRig::ui("enterPinCode")) ||
               DesktopSession::hasText(nodes, TerminalRig::ui("cartIsEmpty"));
      },
      60s))
      << m_rig.shown().toStdString();
  // Behind the lock or not, the session ends into the cashier login; the owner's sale offers
  // the 12.5% chip on a line's price.
  if (!desktop.hasText(TerminalRig::ui("selectAProfile"))) {
    ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("enterPinCode")));
    ASSERT_STEP(m_rig.endTheSession());
    ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("selectAProfile")));
  }
  ASSERT_STEP(m_rig.logIn(*first, QStringLiteral("owner")));
  ASSERT_STEP(m_rig.scan(kWeighedScan));
  ASSERT_STEP(m_rig.waitForCartLine(kWeighedName));
  ASSERT_STEP(m_rig.pressButton(TerminalRig::ui("settingCustomPrice")));
  ASSERT_STEP(m_rig.waitForHolding(QStringLiteral("13%")));
  ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("clear")));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("wantToClearCart")));
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("yes")));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("cartIsEmpty")));

  // A plain cashier's settings have no printer and no staff.
  ASSERT_STEP(m_rig.openTheSettings(QStringLiteral("Aziza")));
  ASSERT_STEP(m_rig.endTheSession());
  ASSERT_STEP(m_rig.logIn(*first, kCashier));
  QString cashierName;
  for (const auto& member : m_org.staff)
    if (member.username == kCashier) cashierName = member.firstName;
  ASSERT_STEP(m_rig.openTheSettings(cashierName));
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("settings")));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("selectLanguage")));
  for (const char* adminOnly : {"printers", "allStaff", "staffShifts", "accounts"})
    EXPECT_FALSE(desktop.hasText(TerminalRig::ui(adminOnly))) << adminOnly << "\n"
                                                              << m_rig.shown().toStdString();
}

}  // namespace
