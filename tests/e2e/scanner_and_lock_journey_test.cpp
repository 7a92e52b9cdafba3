// ctest-label: ui
// A barcode scanner from outside, through the real program: scanners whose digits come from the
// numeric keypad and end with the keypad's Enter, or that end their code with a space, scanning
// into the open drawer and the open amounts form, at the cashier sign-in's PIN and into a line's
// quantity dialog; and the passcode lock over a sales screen whose layout is made anew (a window
// resized across 950 wide, as a tablet turned), then a scan and the PIN typed on the keyboard.
#include <gtest/gtest.h>

#include "support/async.h"
#include "support/sale_journey.h"

using namespace kelvu;
using namespace kelvu::test;
using namespace std::chrono_literals;

namespace {

class ScannerJourney : public SaleJourney {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(start(shop())); }

  // The sale, with tea scanned into the cart; bread is what the walk scans next.
  void teaInTheCart(AppProcess& app) {
    tea = m_org.products.at(0);
    bread = m_org.products.at(1);
    ASSERT_NO_FATAL_FAILURE(reachTheSale(app));
    ASSERT_STEP(m_rig.scan(tea.barCode));
    ASSERT_STEP(m_rig.waitForCartLine(tea.name));
  }
  FakeProduct tea;
  FakeProduct bread;

  // A notice that turned up, read before it goes; then gone, so that the next one is a new one.
  QString noticeCame(const QString& text) {
    if (!waitUntil([&] { return m_rig.desktop().hasText(text); }, 30s))
      return QStringLiteral("no notice '%1'; the window shows:\n").arg(text) + m_rig.shown();
    if (!waitUntil([&] { return !m_rig.desktop().hasText(text); }, 60s))
      return QStringLiteral("the notice '%1' stayed").arg(text);
    return {};
  }
  // The scanners of the walk: the keypad's digits and Enter, and a code ended by a space.
  struct Scanner {
    const char* name;
    QString suffix;
    bool keypad;
  };
  static inline const Scanner kScanners[] = {{"keypad and its Enter", "KP_Enter", true},
                                             {"a space after the code", "space", false}};
};

// With a card chosen in the drawer, any press of its submit button would store the sale at once;
// in the amounts form, the cash field holds the amount the cashier typed. Neither scanner stores
// anything or changes the field; each scan is refused with its notice alone. The cashier's own
// Enter then sells the tea alone, once, in cash.
TEST_F(ScannerJourney, AKeypadScannerOrOneEndingWithASpaceStoresNothingInTheDrawerOrTheCashField) {
  AppProcess app;
  ASSERT_NO_FATAL_FAILURE(teaInTheCart(app));
  ASSERT_TRUE(pressKeys(QStringLiteral("shift+Return")));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("paymentByMethods")));

  DesktopNode card;
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("push button"), QStringLiteral("Card"), 30s, &card));
  ASSERT_STEP(m_rig.press(card));
  ASSERT_TRUE(waitUntil(
      [&] {
        const auto node =
            m_rig.desktop().find(QStringLiteral("push button"), QStringLiteral("Card"));
        return node && node->checked;
      },
      30s))
      << m_rig.shown().toStdString();
  // The drawer's own submit button, over the cart panel's of the same name.
  DesktopNode submit;
  for (const auto& node : m_rig.desktop().nodes())
    if (node.showing && node.role == QStringLiteral("push button") &&
        node.name == TerminalRig::ui("submitOrder"))
      submit = node;
  ASSERT_TRUE(waitUntil(
      [&] { return m_rig.desktop().focus(submit) && m_rig.desktop().holdsFocus(submit); }, 30s))
      << m_rig.shown().toStdString();
  for (const auto& scanner : kScanners) {
    SCOPED_TRACE(std::string("the drawer, ") + scanner.name);
    ASSERT_STEP(m_rig.scan(bread.barCode, scanner.suffix, scanner.keypad));
    ASSERT_STEP(noticeCame(TerminalRig::ui("scanIgnoredWhileDialogOpen")));
    EXPECT_TRUE(m_rig.desktop().hasText(TerminalRig::ui("paymentByMethods")));
    EXPECT_FALSE(m_rig.desktop().hasText(TerminalRig::ui("refund")));
    EXPECT_TRUE(m_rig.desktop().holdsFocus(submit));
  }

  // Cash: the submit asks for the amounts.
  DesktopNode cashMethod;
  ASSERT_STEP(
      m_rig.waitFor(QStringLiteral("push button"), QStringLiteral("Cash"), 30s, &cashMethod));
  ASSERT_STEP(m_rig.press(cashMethod));
  ASSERT_TRUE(waitUntil(
      [&] {
        const auto node =
            m_rig.desktop().find(QStringLiteral("push button"), QStringLiteral("Cash"));
        return node && node->checked;
      },
      30s));
  ASSERT_STEP(m_rig.press(submit, QStringLiteral("Return")));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("totalToBePaid")));
  DesktopNode cash;
  ASSERT_STEP(focusedField(&cash));
  const QString handedOver = QString::number(qint64(tea.price) + 5000);
  ASSERT_TRUE(typeText(handedOver, 150));
  ASSERT_TRUE(waitUntil([&] { return digits(m_rig.desktop().text(cash)) == handedOver; }, 10s));
  const QString shows = m_rig.desktop().text(cash);
  for (const auto& scanner : kScanners) {
    SCOPED_TRACE(std::string("the cash field, ") + scanner.name);
    ASSERT_STEP(m_rig.scan(bread.barCode, scanner.suffix, scanner.keypad));
    // Seen once: a notice lives three seconds, which a slow walk of the window between two
    // looks could outlast. A question about the amount would still be there after it.
    ASSERT_STEP(noticeCame(TerminalRig::ui("scanIgnoredWhileDialogOpen")));
    EXPECT_FALSE(m_rig.desktop().hasText(TerminalRig::ui("amountTooLarge")));
    EXPECT_EQ(m_rig.desktop().text(cash), shows);
    EXPECT_TRUE(m_rig.desktop().holdsFocus(cash));
    EXPECT_TRUE(m_rig.desktop().hasText(TerminalRig::ui("totalToBePaid")));
    EXPECT_FALSE(m_rig.desktop().hasText(TerminalRig::ui("refund")));
  }
  ASSERT_NO_FATAL_FAILURE(confirm(By::enter));
  const auto orders = waitForUploadedOrders(1);
  ASSERT_EQ(orders.size(), 1);
  EXPECT_EQ(lines(orders.first().body), (QMap<qint64, double>{{tea.id, 1}}));
  EXPECT_EQ(orders.first().body.value("payment_method_id").toVariant().toString(), "1");
}

// A cashier chosen at the sign-in, then codes scanned that begin with the chosen one's own PIN
// and with the other cashier's: each is refused with its notice, no digit reaches the PIN and
// no one is signed in. At the sale, the quantity dialog keeps the 3 the cashier typed and the
// price it makes through scans of another product; the line becomes 3 teas, and so does the
// order the back office receives.
TEST_F(ScannerJourney, AScanAtTheCashiersPinOrInTheQuantityDialogChangesNothing) {
  AppProcess app;
  ASSERT_STEP(m_rig.signInAndDownload(app, kShop, kTill));
  ASSERT_TRUE(m_rig.desktop().hasText(TerminalRig::ui("selectAProfile")))
      << m_rig.shown().toStdString();
  tea = m_org.products.at(0);
  bread = m_org.products.at(1);
  QString own;
  QString others;
  ASSERT_STEP(m_rig.pinOf(app, kCashier, &own));
  ASSERT_STEP(m_rig.pinOf(app, QStringLiteral("cashier2"), &others));
  ASSERT_STEP(m_rig.pressHolding(QLatin1Char('@') + kCashier));
  ASSERT_TRUE(
      waitUntil([&] { return !m_rig.desktop().hasText(TerminalRig::ui("selectAProfile")); }, 30s))
      << m_rig.shown().toStdString();
  const auto dots = [&] {
    int n = 0;
    for (const auto& node : m_rig.desktop().nodes())
      if (node.showing && node.name == QStringLiteral("\u2022")) ++n;
    return n;
  };
  const struct {
    QString code;
    const char* suffix;
    bool keypad;
  } atThePin[] = {{own + QStringLiteral("000000000"), "Return", false},
                  {others + QStringLiteral("000000000"), "KP_Enter", true}};
  for (const auto& s : atThePin) {
    SCOPED_TRACE(s.code.toStdString() + ' ' + s.suffix);
    ASSERT_STEP(m_rig.scan(s.code, QString::fromLatin1(s.suffix), s.keypad));
    EXPECT_EQ(noticeCame(TerminalRig::ui("scanIgnoredNotTakenHere")), "");
    EXPECT_EQ(dots(), 0);
    ASSERT_FALSE(m_rig.showsTheSale()) << "signed in by a scan";
  }
  ASSERT_STEP(m_rig.typePin(own));
  ASSERT_TRUE(waitUntil([&] { return m_rig.showsTheSale(); }, 60s)) << m_rig.shown().toStdString();

  ASSERT_STEP(m_rig.scan(tea.barCode));
  ASSERT_STEP(m_rig.waitForCartLine(tea.name));
  ASSERT_STEP(m_rig.pressButton(QStringLiteral("1")));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("changingQuantity")));
  DesktopNode quantity;
  ASSERT_STEP(focusedField(&quantity));
  ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+a")));
  ASSERT_TRUE(typeText(QStringLiteral("3")));
  ASSERT_TRUE(waitUntil([&] { return m_rig.desktop().text(quantity) == QStringLiteral("3"); }, 10s))
      << m_rig.desktop().text(quantity).toStdString();
  // What the dialog's fields hold: the quantity and the price it makes.
  const auto fields = [&] {
    QStringList texts;
    for (const auto& node : m_rig.desktop().nodes())
      if (node.showing && node.role == QStringLiteral("text"))
        texts << node.name + QStringLiteral(": ") + m_rig.desktop().text(node);
    return texts;
  };
  const QString price =
      QLocale(QLocale::English, QLocale::UnitedStates).toString(qint64(tea.price) * 3);
  ASSERT_TRUE(waitUntil([&] { return fields().join(u' ').contains(price); }, 10s))
      << fields().join(u'\n').toStdString();
  const QStringList typed = fields();
  // Every kind of scanner meets every kind of control in the screens' own test; here, through
  // the real program, the two whose last key a dialog could take for its own.
  const Scanner intoTheDialog[] = {{"a Tab after the code", "Tab", false},
                                   {"a space after the code", "space", false}};
  for (const auto& scanner : intoTheDialog) {
    SCOPED_TRACE(scanner.name);
    ASSERT_STEP(m_rig.scan(bread.barCode, scanner.suffix, scanner.keypad));
    ASSERT_STEP(noticeCame(TerminalRig::ui("scanIgnoredWhileDialogOpen")));
    EXPECT_EQ(fields(), typed);
    EXPECT_TRUE(m_rig.desktop().holdsFocus(quantity));
    EXPECT_TRUE(m_rig.desktop().hasText(TerminalRig::ui("changingQuantity")));
  }
  ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("push button"), QStringLiteral("3")));
  ASSERT_NO_FATAL_FAILURE(askForTheAmounts(QString::number(qint64(tea.price) * 3)));
  ASSERT_NO_FATAL_FAILURE(confirm(By::enter));
  const auto orders = waitForUploadedOrders(1);
  ASSERT_EQ(orders.size(), 1);
  EXPECT_EQ(lines(orders.first().body), (QMap<qint64, double>{{tea.id, 3}}));
}

class LockJourney : public ScannerJourney {
 protected:
  void SetUp() override {
    TerminalRig::setLanguage(QStringLiteral("ru"));
    ScannerJourney::SetUp();
  }
  void TearDown() override { TerminalRig::setLanguage(QStringLiteral("en")); }
};

// Locked by its hotkey, the sales screen beneath is made anew twice, across 950 wide and back;
// a scan after each says the till is locked and adds nothing; the PIN typed on the keyboard
// opens the lock, and the cart holds what it held. Then scans reach it again.
TEST_F(LockJourney, ALayoutMadeAnewUnderTheLockLetsNoScanThroughAndThePinIsTypedOnTheKeyboard) {
  AppProcess app;
  ASSERT_NO_FATAL_FAILURE(teaInTheCart(app));
  ASSERT_TRUE(pressKeys(QStringLiteral("super+k")));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("enterPinCode")));
  for (const QSize size : {QSize(800, 1280), QSize(1280, 800)}) {
    SCOPED_TRACE(size.width());
    ASSERT_STEP(m_rig.resize(size.width(), size.height()));
    ASSERT_STEP(m_rig.scan(bread.barCode));
    ASSERT_STEP(noticeCame(TerminalRig::ui("scanIgnoredWhileLocked")));
    EXPECT_TRUE(m_rig.desktop().hasText(TerminalRig::ui("enterPinCode")));
  }
  ASSERT_STEP(m_rig.unlock(app, kCashier));
  ASSERT_STEP(m_rig.waitForCartLine(tea.name));
  for (const auto& node : m_rig.desktop().nodes())
    EXPECT_FALSE(node.showing && node.name.endsWith(QStringLiteral(". ") + bread.name))
        << "scanned under the lock: " << node.name.toStdString();
  ASSERT_STEP(m_rig.scan(bread.barCode));
  ASSERT_STEP(m_rig.waitForCartLine(bread.name));
}

}  // namespace
