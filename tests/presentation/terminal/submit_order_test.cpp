// The end of a sale on the real sales screen over an encrypted database: the drawer with its
// receipt preview, the payment methods, the amounts form and the customer picker, by mouse and
// keyboard, each sale checked in the stored order, its payments and the customer's ledger.
// ctest-label: ui

#include <QElapsedTimer>
#include <QSemaphore>
#include <QWheelEvent>

#include "generated/messages.h"
#include "presentation/terminal/submit_order_fixture.h"
#include "presentation/widgets/custom_notification.h"
#include "presentation/widgets/key_gate.h"
#include "support/out_of_reach.h"

using namespace kelvu;
using namespace std::chrono_literals;
using test::SubmitOrder;
using test::waitUntil;

namespace {

// Tap sale, cash with change, print.
class SubmitOrderPrinting : public SubmitOrder {
 protected:
  void SetUp() override {
    if (!test::CupsScheduler::isInstalled()) GTEST_SKIP() << "cupsd is not installed";
    ASSERT_TRUE(scheduler.start()) << scheduler.errorLog().toStdString();
    qputenv("CUPS_SERVER", scheduler.serverAddress().toUtf8());
    ASSERT_TRUE(scheduler.addRawQueue("Counter", printer.uri()));
    fakes.printers->printers = {Printer{"Counter"}};
  }
  test::CupsScheduler scheduler;
  test::PrinterSocket printer;
};

TEST_F(SubmitOrderPrinting, TapSaleCashWithChangeAndPrint) {
  open();
  QQuickItem* tile = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    QList<QQuickItem*> stack{shell->window()->contentItem()};
    while (!stack.isEmpty()) {
      auto* item = stack.takeLast();
      if (item->objectName() == "categoryLabel" && item->property("text") == "Drinks" &&
          item->isVisible())
        return (tile = item) != nullptr;
      stack << item->childItems();
    }
    return false;
  }));
  shell->click(tile);
  ASSERT_TRUE(waitUntil([&] { return find("productGrid") && find("page_ProductsRoute"); }));
  QQuickItem* tea = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    QList<QQuickItem*> stack{shell->window()->contentItem()};
    while (!stack.isEmpty()) {
      auto* item = stack.takeLast();
      if (item->objectName() == "productName" && item->property("text") == "Green tea" &&
          item->isVisible()) {
        for (auto* p = item; p; p = p->parentItem())
          if (p->objectName().startsWith("products") && p->objectName().endsWith("Tile"))
            return (tea = p) != nullptr;
      }
      stack << item->childItems();
    }
    return false;
  }));
  ASSERT_TRUE(waitUntil([&] { return test::inPlace(tea); }));  // the page has slid in
  shell->click(tea);
  ASSERT_TRUE(waitUntil([&] { return inCart(kTea) == 1.0; }));
  ASSERT_TRUE(waitUntil([&] { return !app().cartWatcherBloc()->isLoadingLines(); }));
  shell->click(tea);
  ASSERT_TRUE(waitUntil(
      [&] { return inCart(kTea) == 2.0 && app().cartWatcherBloc()->totalPrice() == 30000; }));

  // The cart's submit button opens the drawer with the preview.
  ASSERT_TRUE(waitUntil([&] { return !app().cartWatcherBloc()->isLoadingLines(); }));
  shell->click(find("submitOrderButton"));
  ASSERT_TRUE(waitUntil([&] { return drawerOpen(); }));
  EXPECT_TRUE(shell->showsText("2 x 15,000 = 30,000 sum"));
  EXPECT_TRUE(selected({kCash}));

  shell->click(find("drawerSubmitButton"));
  ASSERT_TRUE(waitUntil([&] { return amountsForm() != nullptr; }));
  EXPECT_EQ(text("amountsTotal"), "30,000 sum");
  // Letters are dropped as they are typed.
  typeAmount("amountField_1", "5000a0");
  auto* field = find("amountField_1")->property("field").value<QQuickItem*>();
  EXPECT_EQ(field->property("text").toString(), "50,000");
  ASSERT_TRUE(waitUntil([&] { return text("amountsPaidSum") == "50,000 sum"; }));
  // The status line waits for the cashier to leave the field.
  EXPECT_FALSE(shown("amountsStatus"));
  shell->click(find("amountsTotal"));
  ASSERT_TRUE(waitUntil([&] { return shown("amountsStatus"); }));
  EXPECT_EQ(text("amountsStatus"), "Change: 20,000 sum");

  shell->click(find("amountsConfirm"));
  ASSERT_TRUE(waitUntil([&] { return orders().size() == 1; }));
  ASSERT_TRUE(waitUntil([&] { return drawerClosed(); }));
  QObject* receipt = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    receipt = find("page_TerminalRoute")->findChild<QObject*>("orderListChequeDialog");
    auto* container = find("chequeContainer");
    return receipt && receipt->property("opened").toBool() && container && container->isVisible() &&
           !find("chequeSkeleton")->isVisible();
  }));
  const auto order = orders().first();
  EXPECT_EQ(order.value("total_price").toDouble(), 30000);
  EXPECT_EQ(order.value("change_amount").toDouble(), 20000);
  EXPECT_EQ(payments(), (QList<QVariantMap>{{{"payment_method_id", kCash}, {"amount", 30000.0}}}));
  // The sold cart is gone; the only buyer's place is taken by a new empty one.
  ASSERT_TRUE(waitUntil([&] {
    return app().buyersWatcherBloc()->buyerCount() == 1 && app().cartWatcherBloc()->isEmpty();
  }));
  EXPECT_EQ(rows("SELECT id FROM cart_items").size(), 0);
  EXPECT_EQ(rows("SELECT in_stock FROM products WHERE id = ?", {kTea}).first().value("in_stock"),
            8.0);

  // Control+Enter prints it; the order is in the history tab.
  QTest::keyClick(shell->window(), Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(waitUntil([&] { return printer.finishedJobs() == 1; }, 60s))
      << scheduler.errorLog().toStdString();
  EXPECT_FALSE(printer.jobs().first().isEmpty());
  EXPECT_TRUE(waitUntil([&] { return model()->orderHistoryBloc()->orders()->rowCount() == 1; }));

  // The receipt holds the keyboard: Escape closes it, and the sale's search has the keys again.
  QTest::keyClick(shell->window(), Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return !receipt->property("visible").toBool(); }))
      << "Escape left the receipt open";
  EXPECT_TRUE(waitUntil([&] { return find("searchField")->hasActiveFocus(); }));
}

TEST_F(SubmitOrder, TwoMethodsWithACustomer) {
  open();
  addTea(10);
  ASSERT_TRUE(waitUntil([&] { return inCart(kTea) == 1.0; }));
  addTea(10);
  ASSERT_TRUE(
      waitUntil([&] { return inCart(kTea) == 2.0 && !app().cartWatcherBloc()->isLoadingLines(); }));
  openDrawerByKeys();

  // Debt needs a customer.
  EXPECT_FALSE(find("paymentMethod_-1")->isEnabled());
  ASSERT_TRUE(waitUntil([&] { return shown("connectClient"); }));
  shell->click(find("connectClient"));
  QQuickItem* search = nullptr;
  ASSERT_TRUE(
      waitUntil([&] { return (search = find("clientSearchField")) && search->isVisible(); }));
  ASSERT_TRUE(
      waitUntil([&] { return find("clientList") && find("clientList")->property("count") == 2; }));
  // The search field has the keyboard when the list opens.
  ASSERT_TRUE(waitUntil([&] { return search->hasActiveFocus(); }));
  typeText("sTo");
  ASSERT_TRUE(waitUntil([&] { return find("clientList")->property("count") == 1; }));
  EXPECT_EQ(text("clientCount"), "1 client");
  typeText("x");
  ASSERT_TRUE(waitUntil([&] { return shown("noClientResults"); }));
  EXPECT_TRUE(shell->showsText("\"sTox\""));
  QTest::keyClick(shell->window(), Qt::Key_Backspace);
  ASSERT_TRUE(waitUntil([&] {
    return !shown("noClientResults") && find("clientList")->property("count") == 1 &&
           !find("clientList")->property("moving").toBool();
  }));
  QQuickItem* bob = nullptr;
  ASSERT_TRUE(waitUntil(
      [&] { return (bob = find("clientTile_" + clientId)) && shown("clientTile_" + clientId); }));
  shell->click(bob);
  ASSERT_TRUE(waitUntil([&] { return app().cartWatcherBloc()->clientId() == clientId; }));
  ASSERT_TRUE(waitUntil([&] { return methods()->hasSelectedClient(); }));
  ASSERT_TRUE(waitUntil([&] { return !find("clientSelectionDialogBody"); }));
  ASSERT_TRUE(waitUntil([&] { return shown("clientInfoDisplay"); }));
  EXPECT_EQ(text("clientBalance"), "50,000 sum");
  EXPECT_TRUE(shown("previewClient"));

  // A double tap switches to several methods; a tap adds Debt.
  ASSERT_TRUE(waitUntil([&] { return find("paymentMethod_-1")->isEnabled(); }));
  shell->click(find("paymentMethod_1"));
  shell->click(find("paymentMethod_1"));
  ASSERT_TRUE(waitUntil([&] { return methods()->multipleMethods(); }));
  shell->click(find("paymentMethod_-1"));
  ASSERT_TRUE(waitUntil([&] { return selected({kCash, PaymentMethod::kDebtId}); }));

  shell->click(find("drawerSubmitButton"));
  ASSERT_TRUE(waitUntil([&] { return amountsForm() != nullptr; }));
  // Typed into the second field while the form still opens: the form, once open, leaves the
  // keyboard there (it put it into the first field, and the rest of the typing went there).
  typeAmount("amountField_-1", "10000");
  ASSERT_TRUE(waitUntil([&] { return test::inPlace(find("amountsConfirm")); }));
  EXPECT_TRUE(find("amountField_-1")->property("field").value<QQuickItem*>()->hasActiveFocus());
  EXPECT_TRUE(waitUntil([&] { return shown("amountsClientBalance"); }));
  // Opened: the form no longer moves the keyboard to its first field.
  ASSERT_TRUE(test::waitIdle());
  EXPECT_TRUE(find("amountField_-1")->property("field").value<QQuickItem*>()->hasActiveFocus());
  ASSERT_TRUE(find("amountField_1"));
  typeAmount("amountField_1", "10000");
  shell->click(find("amountsTotal"));
  ASSERT_TRUE(waitUntil([&] { return text("amountsStatus") == "Lack: 10,000 sum"; }));
  EXPECT_FALSE(find("amountsConfirm")->isEnabled());
  typeAmount("amountField_-1", "20000");
  ASSERT_TRUE(waitUntil([&] { return find("amountsConfirm")->isEnabled(); }));
  shell->click(find("amountsConfirm"));

  ASSERT_TRUE(waitUntil([&] { return orders().size() == 1; }));
  EXPECT_EQ(orders().first().value("client_id").toString(), clientId);
  EXPECT_EQ(payments(), (QList<QVariantMap>{{{"payment_method_id", -1}, {"amount", 20000.0}},
                                            {{"payment_method_id", kCash}, {"amount", 10000.0}}}));
  EXPECT_TRUE(waitUntil([&] { return balance() == 30000; }));
  EXPECT_EQ(rows("SELECT amount FROM client_transactions WHERE order_id IS NOT NULL").size(), 1);
  // The choice is back to the first method alone.
  EXPECT_TRUE(waitUntil([&] { return selected({kCash}) && !methods()->multipleMethods(); }));
}

// The cash field, Tab 20 ms after its last key, and the card field typed 20 ms a key: the paid
// sum follows every key, and the status line never shows the lack of amounts typed over since.
TEST_F(SubmitOrder, TheStatusLineNeverShowsTheLackOfAmountsTypedOverSince) {
  open();
  ASSERT_NO_FATAL_FAILURE(teaInTheCart());
  addTea(10);
  ASSERT_TRUE(
      waitUntil([&] { return inCart(kTea) == 2.0 && !app().cartWatcherBloc()->isLoadingLines(); }));
  openDrawerByKeys();
  methods()->switchMultiple(kCash);
  ASSERT_TRUE(waitUntil([&] { return methods()->multipleMethods(); }));
  methods()->select(kCard);
  ASSERT_TRUE(waitUntil([&] { return selected({kCash, kCard}); }));
  shell->click(find("drawerSubmitButton"));
  QQuickItem* cash = focusedCashField();
  ASSERT_TRUE(cash);
  for (const char c : {'2', '0', '0', '0', '0'}) keyAt(c, QString(QChar::fromLatin1(c)), 150);
  keyAt(Qt::Key_Tab, QStringLiteral("\t"), 20);
  for (const char c : {'1', '0', '0', '0', '0'}) keyAt(c, QString(QChar::fromLatin1(c)), 20);
  ASSERT_TRUE(test::keysHandedOn());
  auto* card = find("amountField_2")->property("field").value<QQuickItem*>();
  ASSERT_TRUE(card->hasActiveFocus());
  ASSERT_TRUE(waitUntil([&] { return text("amountsPaidSum") == "30,000 sum"; }));
  EXPECT_FALSE(shown("amountsStatus")) << text("amountsStatus").toStdString();
  EXPECT_TRUE(find("amountsConfirm")->isEnabled());
  // Leaving the field: nothing is missing, and nothing is said.
  shell->click(find("amountsTotal"));
  ASSERT_TRUE(waitUntil([&] { return !card->hasActiveFocus(); }));
  ASSERT_TRUE(test::waitIdle());
  EXPECT_FALSE(shown("amountsStatus")) << text("amountsStatus").toStdString();
  // Too little on the card, then the field is left: the lack shows.
  card->forceActiveFocus();
  ASSERT_TRUE(waitUntil([&] { return card->hasActiveFocus(); }));
  keyAt(Qt::Key_Backspace, QStringLiteral("\b"), 300);
  shell->click(find("amountsTotal"));
  ASSERT_TRUE(waitUntil([&] { return shown("amountsStatus"); }));
  EXPECT_EQ(text("amountsStatus"), "Lack: 9,000 sum");
}

TEST_F(SubmitOrder, TheOpenAmountsFormFollowsTheLanguage) {
  open();
  ASSERT_NO_FATAL_FAILURE(openTheDrawerForTheCustomer());
  ASSERT_TRUE(waitUntil([&] { return find("paymentMethod_-1")->isEnabled(); }));
  shell->click(find("paymentMethod_1"));
  shell->click(find("paymentMethod_1"));
  ASSERT_TRUE(waitUntil([&] { return methods()->multipleMethods(); }));
  shell->click(find("paymentMethod_-1"));
  shell->click(find("paymentMethod_0"));
  ASSERT_TRUE(waitUntil([&] { return methods()->state().selectedMethods.size() == 3; }));
  shell->click(find("drawerSubmitButton"));
  ASSERT_TRUE(waitUntil([&] { return amountsForm() != nullptr; }));
  const auto label = [&](const char* field) { return find(field)->property("label").toString(); };
  // At a person's pace: a burst of keys would read as a scanner.
  const auto typeIn = [&](const char* field, const QString& amount) {
    QQuickItem* input = find(field)->property("field").value<QQuickItem*>();
    input->forceActiveFocus();
    input->setProperty("text", QString());
    typeAsAPerson(amount);
  };
  ASSERT_TRUE(focusedCashField());
  // On a phone the empty fields' hint and every label are read whole.
  const auto wholeOnAPhone = [&] {
    test::resizeForShot(*shell->window(), QSize(400, 800));
    ASSERT_TRUE(amountsForm());
    EXPECT_EQ(test::cutTexts(find("orderPriceAmountFormBody")), QStringList{});
    test::resizeForShot(*shell->window(), QSize(1280, 800));
  };
  wholeOnAPhone();
  const QString cash = label("amountField_1");
  EXPECT_EQ(label("amountField_-1"), "Debt");
  EXPECT_EQ(label("amountField_0"), "Balance");
  typeIn("amountField_1", "5000");

  // The labels follow the language; what was typed stays in its field.
  app().theme()->changeLanguage("ru");
  ASSERT_TRUE(waitUntil([&] {
    return label("amountField_-1") == QString::fromUtf8("Долг") &&
           label("amountField_0") == QString::fromUtf8("Баланс");
  })) << label("amountField_-1").toStdString();
  EXPECT_EQ(label("amountField_1"), cash) << "the organisation's own name stays";
  EXPECT_EQ(find("amountField_1")->property("field").value<QQuickItem*>()->property("text"),
            "5,000");
  // In Russian too.
  wholeOnAPhone();

  // The order stores the names the cashier read.
  typeIn("amountField_-1", "5000");
  typeIn("amountField_0", "5000");
  ASSERT_TRUE(waitUntil([&] { return find("amountsConfirm")->isEnabled(); }));
  shell->click(find("amountsConfirm"));
  ASSERT_TRUE(waitUntil([&] { return orders().size() == 1; }));
  EXPECT_EQ(rows("SELECT payment_method_id, payment_method, amount FROM order_payment_methods "
                 "ORDER BY payment_method_id"),
            (QList<QVariantMap>{
                {{"payment_method_id", -1}, {"payment_method", QString::fromUtf8("Долг")}, {"amount", 5000.0}},
                {{"payment_method_id", 0}, {"payment_method", QString::fromUtf8("Баланс")}, {"amount", 5000.0}},
                {{"payment_method_id", kCash}, {"payment_method", cash}, {"amount", 5000.0}}}));
}

TEST_F(SubmitOrder, ScanSalePaidByBalance) {
  open();
  scan(weighedCode(kApples, 1250));
  ASSERT_TRUE(waitUntil([&] { return inCart(kApples) == 1.25; }));
  scan("377001");
  ASSERT_TRUE(waitUntil([&] { return notices().contains("Client Bob added to cart"); }));
  scan("SM12345");
  ASSERT_TRUE(waitUntil([&] {
    return notices().filter("Consultant").size() == 1 && app().cartWatcherBloc()->salesmanId() == 8;
  }));
  ASSERT_TRUE(waitUntil([&] {
    return methods()->hasSelectedClient() && methods()->clientBalance() == 50000 &&
           !app().cartWatcherBloc()->isLoadingLines();
  }));
  // Too little on the balance: refused by the drawer, nothing stored.
  exec("DELETE FROM client_transactions");
  addToBalance(9999);
  ASSERT_TRUE(waitUntil([&] { return methods()->clientBalance() == 9999; }));
  openDrawerByKeys();
  EXPECT_TRUE(shown("previewSalesman"));
  EXPECT_TRUE(shell->showsText("1.250 x 8,000 = 10,000 sum"));
  shell->click(find("paymentMethod_0"));
  ASSERT_TRUE(waitUntil([&] { return selected({PaymentMethod::kBalanceId}); }));
  NotificationQueue::instance().clear();
  shell->click(find("drawerSubmitButton"));
  ASSERT_TRUE(
      waitUntil([&] { return notices().contains("Insufficient balance to complete this order"); }));
  ASSERT_TRUE(test::waitIdle());
  EXPECT_TRUE(orders().isEmpty());
  EXPECT_TRUE(drawerOpen());

  // Exactly enough: stored at once, without the amounts form.
  addToBalance(1);
  ASSERT_TRUE(waitUntil([&] { return methods()->clientBalance() == 10000; }));
  shell->click(find("drawerSubmitButton"));
  ASSERT_TRUE(waitUntil([&] { return orders().size() == 1; }));
  EXPECT_FALSE(amountsForm());
  const auto order = orders().first();
  EXPECT_EQ(order.value("client_id").toString(), clientId);
  EXPECT_EQ(order.value("salesman_id").toLongLong(), 8);
  EXPECT_EQ(payments(), (QList<QVariantMap>{{{"payment_method_id", 0}, {"amount", 10000.0}}}));
  EXPECT_TRUE(waitUntil([&] { return balance() == 0; }));
  EXPECT_TRUE(waitUntil([&] {
    auto* receipt = find("page_TerminalRoute")->findChild<QObject*>("orderListChequeDialog");
    return drawerClosed() && receipt && receipt->property("opened").toBool();
  }));
}

// A hurried cashier taps a method and presses the drawer's submit at once, inside the quarter
// second in which the button tells a tap from a double tap: the sale goes by what was tapped,
// never by the choice before it, and a second press in the same moment adds nothing.
struct HurriedCase {
  const char* name;
  // Bob on the cart, with 9,999 on his balance for 15,000 of tea.
  bool customer;
  qint64 before;  // chosen before the taps
  qint64 tapped;
  int taps;
  int submits;
  enum Outcome { Stored, Refused, AmountsAsked } outcome;
  qint64 method;  // stored at once, or the amounts form's one field
};

void PrintTo(const HurriedCase& c, std::ostream* os) { *os << c.name; }

class HurriedSubmit : public SubmitOrder, public ::testing::WithParamInterface<HurriedCase> {};

TEST_P(HurriedSubmit, GoesByTheMethodTappedLast) {
  const HurriedCase c = GetParam();
  open();
  if (c.customer) {
    exec("DELETE FROM client_transactions");
    addToBalance(9999);
    ASSERT_NO_FATAL_FAILURE(openTheDrawerForTheCustomer());
    ASSERT_TRUE(waitUntil([&] { return methods()->clientBalance() == 9999; }));
  } else {
    addTea(10);
    ASSERT_TRUE(waitUntil(
        [&] { return inCart(kTea) == 1.0 && !app().cartWatcherBloc()->isLoadingLines(); }));
    ASSERT_NO_FATAL_FAILURE(openDrawerByKeys());
  }
  methods()->select(c.before);
  ASSERT_TRUE(waitUntil([&] { return selected({c.before}); }));
  QQuickItem* method = find("paymentMethod_" + QString::number(c.tapped));
  QQuickItem* submit = find("drawerSubmitButton");
  ASSERT_TRUE(waitUntil([&] { return test::inPlace(method) && test::inPlace(submit); }));
  NotificationQueue::instance().clear();

  for (int i = 0; i < c.taps; ++i) shell->click(method);
  for (int i = 0; i < c.submits; ++i) shell->click(submit);
  ASSERT_TRUE(waitUntil([&] { return !orders().isEmpty() || amountsForm() || !notices().isEmpty(); }));
  ASSERT_TRUE(test::waitIdle());

  const bool refused = notices().contains("Insufficient balance to complete this order");
  EXPECT_EQ(refused, c.outcome == HurriedCase::Refused) << notices().join('\n').toStdString();
  EXPECT_EQ(amountsForm() != nullptr, c.outcome == HurriedCase::AmountsAsked);
  if (c.outcome == HurriedCase::AmountsAsked) {
    ASSERT_EQ(flow()->requestedMethods().size(), 1);
    EXPECT_EQ(flow()->requestedMethods().first().id, c.method);
  }
  if (c.outcome == HurriedCase::Stored) {
    EXPECT_EQ(orders().size(), 1);
    EXPECT_EQ(payments(), (QList<QVariantMap>{{{"payment_method_id", c.method}, {"amount", 15000.0}}}));
  } else {
    EXPECT_TRUE(orders().isEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Taps, HurriedSubmit,
    ::testing::Values(
        HurriedCase{"CardTappedThenSubmitTwice", false, SubmitOrder::kCash, SubmitOrder::kCard, 1,
                    2, HurriedCase::Stored, SubmitOrder::kCard},
        HurriedCase{"CardDoubleTapped", false, SubmitOrder::kCash, SubmitOrder::kCard, 2, 1,
                    HurriedCase::Stored, SubmitOrder::kCard},
        HurriedCase{"CardTappedThriceIsNoTap", false, SubmitOrder::kCash, SubmitOrder::kCard, 3, 1,
                    HurriedCase::AmountsAsked, SubmitOrder::kCash},
        HurriedCase{"BalanceTooLowTapped", true, SubmitOrder::kCash, PaymentMethod::kBalanceId, 1,
                    1, HurriedCase::Refused, 0},
        HurriedCase{"CashTappedAfterTheTooLowBalance", true, PaymentMethod::kBalanceId,
                    SubmitOrder::kCash, 1, 1, HurriedCase::AmountsAsked, SubmitOrder::kCash}),
    [](const auto& info) { return std::string(info.param.name); });

// Enter pressed five times in a row on the amounts form and the drawer behind it.
// The amounts form follows the cart while it is open: a price that the synchronisation changes
// meanwhile is what must be paid, and what is stored is what the form showed at Confirm.
TEST_F(SubmitOrder, APriceChangedWhileTheAmountsAreTypedIsWhatIsPaidAndStored) {
  open();
  QQuickItem* field = teaAtTheAmountsByKeys();
  ASSERT_TRUE(field);
  typeAsAPerson("15000");
  QTest::keyClick(shell->window(), Qt::Key_Tab);
  ASSERT_TRUE(waitUntil([&] { return !field->hasActiveFocus(); }));

  auto price = [&](double p) { exec("UPDATE products SET price = ? WHERE id = ?", {p, kTea}); };
  NotificationQueue::instance().clear();
  price(20000);
  ASSERT_TRUE(waitUntil([&] {
    return text("amountsTotal") == "20,000 sum" && shown("amountsStatus") &&
           text("amountsStatus") == "Lack: 5,000 sum";
  }));
  // The cashier is told, in the screen's language, that the total moved.
  EXPECT_TRUE(waitUntil([&] {
    return notices() == QStringList{"The total changed: it is now 20,000 sum (it was 15,000 sum). "
                                    "Check the amounts before you confirm."};
  })) << notices().join('\n').toStdString();
  field->forceActiveFocus();
  pressEnter();
  EXPECT_FALSE(flow()->storing()) << "an amount short of the cart as it is now stores nothing";
  EXPECT_TRUE(amountsForm());

  // A cashier working in Russian is told in Russian.
  app().theme()->changeLanguage("ru");
  NotificationQueue::instance().clear();
  price(12000);
  ASSERT_TRUE(waitUntil([&] {
    return text("amountsTotal") == "12,000 сум" && text("amountsStatus") == "Сдача: 3,000 сум";
  }));
  EXPECT_TRUE(waitUntil([&] {
    return notices() == QStringList{"Итог изменился: теперь 12,000 сум (было 20,000 сум). "
                                    "Проверьте суммы перед подтверждением."};
  })) << notices().join('\n').toStdString();
  pressEnter();
  ASSERT_TRUE(waitUntil([&] { return orders().size() == 1 && drawerClosed(); }));
  const auto order = orders().first();
  EXPECT_EQ(order.value("total_price").toDouble(), 12000);
  EXPECT_EQ(order.value("change_amount").toDouble(), 3000);
  EXPECT_EQ(payments(), (QList<QVariantMap>{{{"payment_method_id", kCash}, {"amount", 12000.0}}}));
  EXPECT_EQ(rows("SELECT product_price FROM orders_products").first().value("product_price"),
            12000.0);
}

TEST_F(SubmitOrder, ABurstOfEnterPressesStoresOneOrder) {
  open();
  ASSERT_NO_FATAL_FAILURE(teaInTheCart());
  const qint64 soldBuyer = app().buyersWatcherBloc()->selectedBuyerId();
  openDrawerByKeys();
  // The drawer's submit has the keyboard: Enter asks for the amounts.
  ASSERT_TRUE(waitUntil([&] { return find("drawerSubmitButton")->hasActiveFocus(); }));
  pressEnter();
  ASSERT_TRUE(waitUntil([&] { return amountsForm() != nullptr; }));
  QQuickItem* field = focusedCashField();
  ASSERT_TRUE(field);
  typeAsAPerson("20000");
  // Tab leaves the field as a tap beside it does: the change shows before Confirm.
  QTest::keyClick(shell->window(), Qt::Key_Tab);
  ASSERT_TRUE(waitUntil([&] { return shown("amountsStatus") && !field->hasActiveFocus(); }));
  EXPECT_EQ(text("amountsStatus"), "Change: 5,000 sum");
  QTest::keyClick(shell->window(), Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_TRUE(waitUntil([&] { return field->hasActiveFocus(); }));
  for (int i = 0; i < 5; ++i) pressEnter();
  ASSERT_TRUE(waitUntil([&] { return orders().size() == 1 && drawerClosed(); }));
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(orders().size(), 1);
  EXPECT_EQ(payments(), (QList<QVariantMap>{{{"payment_method_id", kCash}, {"amount", 15000.0}}}));
  EXPECT_EQ(orders().first().value("change_amount").toDouble(), 5000);

  // A card alone is stored at once: five presses on the drawer, one order. The sold buyer has
  // made way for a new one first.
  ASSERT_TRUE(waitUntil([&] {
    const qint64 buyer = app().buyersWatcherBloc()->selectedBuyerId();
    return buyer != soldBuyer && buyer > 0 && app().cartWatcherBloc()->buyerId() == buyer &&
           app().cartWatcherBloc()->isEmpty();
  }));
  ASSERT_NO_FATAL_FAILURE(teaInTheDrawerWithACard(8));
  find("drawerSubmitButton")->forceActiveFocus();
  for (int i = 0; i < 5; ++i) pressEnter();
  ASSERT_TRUE(waitUntil([&] { return orders().size() == 2 && drawerClosed(); }));
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(orders().size(), 2);
  EXPECT_FALSE(amountsForm());
}

// A hurried cashier's double click (40 ms apart) on Confirm, and a double tap on the drawer's
// submit with a card alone: the first stores the sale and opens its receipt, the second was meant
// for the button that went with its form and is given to nothing, so the receipt stays open.
TEST_F(SubmitOrder, ADoubleTapThatStoresTheSaleLeavesItsReceiptOpen) {
  open();
  const auto receipt = [&] {
    return find("page_TerminalRoute")->findChild<QObject*>("orderListChequeDialog");
  };
  const auto receiptOpen = [&] { return receipt() && receipt()->property("opened").toBool(); };
  // The second tap comes as the receipt shows, while it still loads the order.
  const auto receiptShows = [&] { return receipt() && receipt()->property("visible").toBool(); };
  // Two clicks `gapMs` apart on the middle of the item; the second once `between` holds.
  const auto doubleClick = [&](QQuickItem* item, ulong gapMs, const std::function<bool()>& between) {
    const QPoint centre = item->mapToScene({item->width() / 2, item->height() / 2}).toPoint();
    QTest::mouseClick(shell->window(), Qt::LeftButton, {}, centre);
    ASSERT_TRUE(waitUntil(between));
    // The test clock jumps half a second after each click so as not to make double clicks.
    QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
    QTest::mousePress(shell->window(), Qt::LeftButton, {}, centre, int(gapMs));
    QTest::mouseRelease(shell->window(), Qt::LeftButton, {}, centre);
  };

  QQuickItem* field = teaAtTheAmountsByKeys();
  ASSERT_TRUE(field);
  typeAsAPerson("20000");
  QTest::keyClick(shell->window(), Qt::Key_Tab);
  ASSERT_TRUE(waitUntil([&] { return shown("amountsStatus") && !field->hasActiveFocus(); }));
  QQuickItem* confirm = find("amountsConfirm");
  ASSERT_TRUE(waitUntil([&] { return test::inPlace(confirm); }));
  doubleClick(confirm, 40, receiptShows);
  ASSERT_TRUE(test::waitIdle());
  // Opened once its entrance has played, which an idle machine may not yet have drawn.
  EXPECT_TRUE(waitUntil(receiptOpen)) << "the second click closed the receipt";
  EXPECT_EQ(orders().size(), 1);
  QTest::keyClick(shell->window(), Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return !receiptOpen(); }));

  ASSERT_TRUE(waitUntil([&] { return app().cartWatcherBloc()->isEmpty(); }));
  ASSERT_NO_FATAL_FAILURE(teaInTheDrawerWithACard(8));
  QQuickItem* submit = find("drawerSubmitButton");
  ASSERT_TRUE(waitUntil([&] { return test::inPlace(submit); }));
  doubleClick(submit, 40, receiptShows);
  ASSERT_TRUE(test::waitIdle());
  // Opened once its entrance has played, which an idle machine may not yet have drawn.
  EXPECT_TRUE(waitUntil(receiptOpen)) << "the second tap closed the receipt";
  EXPECT_EQ(orders().size(), 2);
}

// The first download ends with the cashier's shift started and "All done" opens the sales
// screen directly: the root view's terminal watcher was filled at start-up, before anybody was
// signed in. The screen still comes up whole and sells, without a restart or a PIN.
TEST_F(SubmitOrder, TheSalesScreenComesUpWholeWhenOpenedStraightAfterTheFirstDownload) {
  // At start-up the stored ids name rows that the download has not written yet.
  fakes.secureStore->entries.insert(QStringLiteral("sessionUserId"), QStringLiteral("99"));
  shell = std::make_unique<test::ShellWindow>(fakes);
  ASSERT_TRUE(shell->load());
  ASSERT_TRUE(waitUntil([&] { return !app().terminalWatcherBloc()->isLoading(); }));
  ASSERT_FALSE(app().terminalWatcherBloc()->hasTerminal());
  seed();
  // The download stored the signed-in account's cashier as the session cashier.
  test::await(appInjector().get<StorageHelper>()->setSecureString("sessionUserId", "7"));
  app().bloc<LocalAuthBloc>()->appUnlocked();
  app().router()->replaceAll(TerminalRoute());
  ASSERT_TRUE(waitUntil([&] {
    return find("cartPanel") && app().buyersWatcherBloc()->selectedBuyerId() > 0 && model() &&
           app().cartWatcherBloc()->buyerId() > 0;
  }));
  ASSERT_TRUE(waitUntil([&] { return app().terminalWatcherBloc()->hasStaff(); }));
  EXPECT_EQ(app().terminalWatcherBloc()->staffName(), "Ann Lee");
  EXPECT_EQ(app().terminalWatcherBloc()->organizationName(), "Shop");
  // The periodic synchronisation runs for the terminal.
  ASSERT_TRUE(waitUntil([&] { return fakes.syncedOrganization.has_value(); }));
  EXPECT_EQ(fakes.syncedOrganization->name, "Shop");

  ASSERT_NO_FATAL_FAILURE(teaInTheDrawerWithACard());
  ASSERT_TRUE(flow()->submit());
  ASSERT_TRUE(waitUntil([&] { return orders().size() == 1; }));
  EXPECT_EQ(orders().first().value("staff_id").toLongLong(), 7);
}

// The ways shop scanners send a code: its digits from the main row or the numeric keypad (with
// Num Lock on or off), ended by Enter, the keypad's Enter, Tab or a space; a code with a space
// inside. Each is one burst at a scanner's pace, a pause before it.
struct ScannerKind {
  const char* name;
  QString code;
  int digits;  // 0 main row, 1 keypad, 2 keypad without Num Lock
  int last;    // the key after the code
  Qt::KeyboardModifiers lastModifiers;
};
const ScannerKind kScanners[] = {
    {"main row and Enter", "4600000000011", 0, Qt::Key_Return, {}},
    {"keypad and its Enter", "4600000000011", 1, Qt::Key_Enter, Qt::KeypadModifier},
    {"keypad without Num Lock", "4600000000011", 2, Qt::Key_Enter, Qt::KeypadModifier},
    {"Tab after the code", "4600000000011", 0, Qt::Key_Tab, {}},
    {"a space after the code", "4600000000011", 0, Qt::Key_Space, {}},
    {"keypad and Tab", "4600000000011", 1, Qt::Key_Tab, {}},
    {"a space inside the code", "ABC 12345", 0, Qt::Key_Return, {}},
};

void sendScan(QWindow* window, const ScannerKind& kind) {
  ulong gap = 300;
  for (const QChar c : kind.code) {
    if (c.isDigit() && kind.digits > 0)
      test::keyAt(window, test::keypadKey(c.digitValue(), kind.digits == 1),
                  kind.digits == 1 ? QString(c) : QString(), gap, Qt::KeypadModifier);
    else
      test::keyAt(window, c.toUpper().unicode(), QString(c), gap);
    gap = 4;
  }
  test::keyAt(window, kind.last, kind.last == Qt::Key_Space ? QStringLiteral(" ") : QString(), 4,
              kind.lastModifiers);
}

// A scanner of any kind while the amounts form or the drawer is open stores nothing and changes
// nothing there: the cash field keeps the cashier's amount and the keyboard, the drawer's submit
// button is pressed by no Enter or space, the scan is refused with a notice, and no other notice
// comes of its digits in the field; the cart is unchanged. The cashier's own Enter then stores
// the sale as typed.
TEST_F(SubmitOrder, AScannerOfAnyKindStoresNothingWhileTheAmountsOrTheDrawerAreOpen) {
  open();
  const auto refused = [&] {
    return waitUntil(
        [&] { return notices().contains("A scan was ignored: close the open window first."); });
  };
  // The drawer with a card: a press of its submit button would store the sale at once.
  ASSERT_NO_FATAL_FAILURE(teaInTheDrawerWithACard());
  QQuickItem* submit = find("drawerSubmitButton");
  submit->forceActiveFocus();
  for (const auto& kind : kScanners) {
    SCOPED_TRACE(std::string("the drawer, ") + kind.name);
    NotificationQueue::instance().clear();
    sendScan(shell->window(), kind);
    EXPECT_TRUE(refused()) << notices().join('\n').toStdString();
    ASSERT_TRUE(test::waitIdle());
    EXPECT_TRUE(orders().isEmpty());
    EXPECT_TRUE(drawerOpen());
    EXPECT_TRUE(submit->hasActiveFocus());
  }

  methods()->select(kCash);
  ASSERT_TRUE(waitUntil([&] { return selected({kCash}); }));
  pressEnter();
  ASSERT_TRUE(waitUntil([&] { return amountsForm() != nullptr; }));
  QQuickItem* field = focusedCashField();
  ASSERT_TRUE(field);
  typeAsAPerson("20000");
  ASSERT_EQ(field->property("text").toString(), "20,000");
  for (const auto& kind : kScanners) {
    SCOPED_TRACE(std::string("the cash field, ") + kind.name);
    NotificationQueue::instance().clear();
    sendScan(shell->window(), kind);
    EXPECT_TRUE(refused()) << notices().join('\n').toStdString();
    ASSERT_TRUE(test::waitIdle());
    EXPECT_EQ(notices(), QStringList{"A scan was ignored: close the open window first."});
    EXPECT_EQ(field->property("text").toString(), "20,000");
    EXPECT_TRUE(field->hasActiveFocus());
    EXPECT_TRUE(amountsForm());
    EXPECT_TRUE(orders().isEmpty());
  }
  EXPECT_EQ(inCart(kApples), 0.0);
  EXPECT_EQ(inCart(kTea), 1.0);
  keyAt(Qt::Key_Return, "\r", 150);
  ASSERT_TRUE(waitUntil([&] { return orders().size() == 1 && drawerClosed(); }));
  EXPECT_EQ(orders().first().value("change_amount").toDouble(), 5000);
  EXPECT_EQ(payments(), (QList<QVariantMap>{{{"payment_method_id", kCash}, {"amount", 15000.0}}}));
}

// The next sale's first scan may come while the last one's receipt is still on its way out: the
// keyboard is back with the sale, and so is the scan, which goes into the cart. Escape and the
// scan's keys reach the window one after the other with no turn of the event loop between
// them, so the scan is routed while the receipt plays its exit, however loaded the machine.
TEST_F(SubmitOrder, AScanAsTheReceiptClosesGoesIntoTheCart) {
  open();
  exec("UPDATE products SET bar_code = '4600000000011' WHERE id = ?", {kTea});
  ASSERT_NO_FATAL_FAILURE(teaInTheDrawerWithACard());
  ASSERT_TRUE(flow()->submit());
  QObject* receipt = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    receipt = find("page_TerminalRoute")->findChild<QObject*>("orderListChequeDialog");
    return receipt && receipt->property("opened").toBool() &&
           receipt->property("activeFocus").toBool() && app().cartWatcherBloc()->isEmpty();
  }));
  std::optional<bool> closingAtTheScan;
  const auto atTheScan = QObject::connect(&KeyGate::instance(), &KeyGate::scanned, receipt, [&] {
    closingAtTheScan =
        receipt->property("visible").toBool() && !receipt->property("opened").toBool();
  });
  keyAt(Qt::Key_Escape, QStringLiteral("\x1b"), 300);
  scan("4600000000011");
  QObject::disconnect(atTheScan);
  EXPECT_EQ(closingAtTheScan, true) << "the scan came as the receipt played its exit";
  EXPECT_TRUE(waitUntil([&] { return inCart(kTea) == 1.0; })) << notices().join('\n').toStdString();
}

// A scanner too slow to be told from a quick person types its code into the cash field and
// presses Enter: a change out of all proportion to the sale is not stored until the cashier
// says the amount is right; neither Enter nor another scan says it (Enter gives the answer that
// has the keyboard, the safe one, and the form asks again).
TEST_F(SubmitOrder, AChangeOutOfAllProportionIsStoredOnlyOnceTheCashierSaysSo) {
  open();
  QQuickItem* field = teaAtTheAmountsByKeys();
  ASSERT_TRUE(field);
  const auto slowScan = [&](const QString& code) {
    ulong gap = 300;
    for (const QChar c : code) {
      keyAt(c.unicode(), QString(c), gap);
      gap = 70;
    }
    keyAt(Qt::Key_Return, "\r", 70);
  };
  slowScan("460000000001");
  ASSERT_EQ(field->property("text").toString(), "460,000,000,001");
  ASSERT_TRUE(waitUntil([&] { return shown("changeQuestion"); }));
  EXPECT_EQ(find("changeQuestion")->property("title").toString(), "Change: 459,999,985,001 sum");
  EXPECT_EQ(find("changeQuestion")->property("message").toString(),
            "That is far more than the sale. Is the amount handed over right?");
  EXPECT_TRUE(waitUntil([&] {
    auto* no = shell->shownItem("changeNo");
    return no && no->hasActiveFocus();
  }));
  slowScan("4600000000011");
  pressEnter();
  ASSERT_TRUE(test::waitIdle());
  EXPECT_TRUE(orders().isEmpty());
  EXPECT_TRUE(shown("changeQuestion"));

  // No: back to the amount, as it was typed.
  shell->click(shell->shownItem("changeNo"));
  ASSERT_TRUE(waitUntil([&] { return !shell->shownPopup("changeQuestion") && field->hasActiveFocus(); }));
  EXPECT_EQ(field->property("text").toString(), "460,000,000,001");
  // Confirm asks too; Yes stores what the field shows.
  shell->click(find("amountsConfirm"));
  ASSERT_TRUE(waitUntil([&] { return shown("changeQuestion"); }));
  EXPECT_TRUE(orders().isEmpty());
  shell->click(shell->shownItem("changeYes"));
  ASSERT_TRUE(waitUntil([&] { return orders().size() == 1 && drawerClosed(); }));
  EXPECT_EQ(orders().first().value("change_amount").toDouble(), 460000000001.0 - 15000);
  EXPECT_EQ(payments(), (QList<QVariantMap>{{{"payment_method_id", kCash}, {"amount", 15000.0}}}));
}

// The sales screen's layout is made anew under the lock, as when a tablet is turned or the
// window resized across 950 wide: its search field asks for the keyboard, but the lock keeps
// it, so a scan adds nothing to the cart (it says the till is locked, in the cashier's
// language) and the PIN is typed from the keyboard. A code that begins with the PIN opens
// nothing. Unlocked, scans reach the cart again.
TEST_F(SubmitOrder, UnderTheLockALayoutMadeAnewTakesNeitherTheKeyboardNorAScan) {
  open();
  const QString apples = weighedCode(kApples, 1250);
  const QString pin = apples.left(4);
  exec("UPDATE staff_members SET password = ? WHERE id = 7", {pin});
  ASSERT_NO_FATAL_FAILURE(teaInTheCart());
  const auto keyboardInTheLock = [&] {
    for (auto* i = shell->window()->activeFocusItem(); i; i = i->parentItem())
      if (i->objectName() == "lockCover") return true;
    return false;
  };
  model()->lock();
  ASSERT_TRUE(waitUntil([&] { return shown("lockPad") && keyboardInTheLock(); }));
  const QSize sizes[] = {{800, 1280}, {1280, 800}, {940, 700}};
  const char* const languages[] = {"ru", "uz", "en"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(languages[i]);
    app().theme()->changeLanguage(languages[i]);
    const bool desktop = sizes[i].width() >= 950;
    shell->window()->resize(sizes[i]);
    ASSERT_TRUE(waitUntil([&] {
      auto* search = shell->shownItem("searchField");
      return find("page_TerminalRoute")->property("desktop").toBool() == desktop && search &&
             search->window() && keyboardInTheLock();
    }));
    NotificationQueue::instance().clear();
    scan(apples);
    EXPECT_TRUE(waitUntil([&] {
      return notices().contains(S::current().scanIgnoredWhileLocked());
    })) << notices().join('\n').toStdString();
    ASSERT_TRUE(test::waitIdle());
    EXPECT_EQ(inCart(kApples), 0.0);
    EXPECT_TRUE(app().bloc<LocalAuthBloc>()->isLocked());
    EXPECT_TRUE(keyboardInTheLock());
  }
  typeAsAPerson(pin);
  ASSERT_TRUE(waitUntil([&] { return !app().bloc<LocalAuthBloc>()->isLocked(); }));
  EXPECT_EQ(inCart(kTea), 1.0);
  scan(apples);
  EXPECT_TRUE(waitUntil([&] { return inCart(kApples) == 1.25; }));
}

// A tap puts apples into the cart while the database is busy with something else: their line is
// being written until applesWritten().
class LateLine : public SubmitOrder {
 protected:
  void applesBeingWritten() {
    m_held = appInjector().get<AppDatabase>()->run([this](db::Connection&) { m_busy.acquire(); });
    model()->addToCart({{"productId", kApples},
                        {"name", "Apples Golden"},
                        {"inStock", 20.0},
                        {"effectivePrice", 8000.0},
                        {"defaultPrice", 8000.0},
                        {"measurement", 1}});
    ASSERT_TRUE(waitUntil([&] { return app().cartWatcherBloc()->isLoadingLines(); }));
  }
  void applesWritten() {
    m_busy.release();
    if (m_held) test::await(std::move(*m_held));
    m_held.reset();
  }
  void TearDown() override {
    if (m_held) applesWritten();
    SubmitOrder::TearDown();
  }

 private:
  QSemaphore m_busy;
  std::optional<QCoro::Task<void>> m_held;
};

// The drawer's submit while a line is being written (a scan or a tap a moment before): the sale
// waits for it and sells it.
TEST_F(LateLine, TheDrawersSubmitWaitsForTheLineBeingWritten) {
  open();
  ASSERT_NO_FATAL_FAILURE(teaInTheDrawerWithACard());
  ASSERT_NO_FATAL_FAILURE(applesBeingWritten());
  EXPECT_TRUE(flow()->submit());
  applesWritten();
  ASSERT_TRUE(waitUntil([&] { return orders().size() == 1; }));
  const auto sold = rows("SELECT product_id, quantity FROM orders_products ORDER BY product_id");
  EXPECT_EQ(sold, (QList<QVariantMap>{{{"product_id", kTea}, {"quantity", 1.0}},
                                      {{"product_id", kApples}, {"quantity", 1.0}}}));
  EXPECT_EQ(orders().first().value("total_price").toDouble(), 23000.0);
  EXPECT_TRUE(rows("SELECT * FROM cart_items").isEmpty());
}

// A line written after the cashier confirmed the amounts, before the order's transaction: the
// sale stores what the cashier confirmed, and the line stays in the cart for the next sale.
TEST_F(LateLine, ALineWrittenAfterTheConfirmationStaysInTheCart) {
  open();
  QQuickItem* field = teaAtTheAmountsByKeys();
  ASSERT_TRUE(field);
  typeAsAPerson("20000");
  ASSERT_NO_FATAL_FAILURE(applesBeingWritten());
  keyAt(Qt::Key_Return, "\r", 150);
  ASSERT_TRUE(waitUntil([&] { return !amountsForm(); }));
  applesWritten();
  ASSERT_TRUE(waitUntil([&] { return orders().size() == 1; }));
  EXPECT_EQ(rows("SELECT product_id, quantity FROM orders_products"),
            (QList<QVariantMap>{{{"product_id", kTea}, {"quantity", 1.0}}}));
  EXPECT_EQ(orders().first().value("total_price").toDouble(), 15000.0);
  EXPECT_EQ(orders().first().value("change_amount").toDouble(), 5000.0);
  // The apples are the next sale's, and the screen shows them in the cart.
  EXPECT_EQ(inCart(kApples), 1.0);
  EXPECT_EQ(inCart(kTea), 0.0);
  EXPECT_TRUE(waitUntil([&] {
    const auto& lines = app().cartWatcherBloc()->state().cartList;
    return lines.size() == 1 && lines.first().cartItem.productId == kApples;
  }));
}

// An amount field writes its digits in groups as the sums beside it are, while the cashier types:
// a digit typed or rubbed out in the middle lands where the caret was, the caret stays after it,
// and the sale stores exactly the amount the field shows.
TEST_F(SubmitOrder, AnAmountFieldGroupsItsDigitsWhileTypedAndStoresWhatItShows) {
  open();
  QQuickItem* field = teaAtTheAmountsByKeys();
  ASSERT_TRUE(field);
  const auto shows = [&] {
    return std::pair{field->property("text").toString(), field->property("cursorPosition").toInt()};
  };
  typeAsAPerson("15000");
  EXPECT_EQ(shows(), std::pair(QString("15,000"), 6));
  keyAt(Qt::Key_Home, QString(), 150);
  keyAt(Qt::Key_Right, QString(), 150);
  typeAsAPerson("23");
  EXPECT_EQ(shows(), std::pair(QString("1,235,000"), 4)) << "1,23|5,000";
  keyAt(Qt::Key_Backspace, QString(), 150);
  EXPECT_EQ(shows(), std::pair(QString("125,000"), 2)) << "12|5,000";
  typeAsAPerson("9");
  EXPECT_EQ(shows(), std::pair(QString("1,295,000"), 4)) << "1,29|5,000";
  keyAt(Qt::Key_End, QString(), 150);
  typeAsAPerson(".5");
  EXPECT_EQ(shows(), std::pair(QString("1,295,000.5"), 11));
  ASSERT_TRUE(waitUntil([&] { return text("amountsPaidSum") == "1,295,000.5 sum"; }));

  keyAt(Qt::Key_Return, "\r", 150);
  ASSERT_TRUE(waitUntil([&] { return orders().size() == 1; }));
  EXPECT_EQ(orders().first().value("change_amount").toDouble(), 1280000.5);
  EXPECT_EQ(payments(), (QList<QVariantMap>{{{"payment_method_id", kCash}, {"amount", 15000.0}}}));
}

// What a field shows, taken back without its commas, is the typed text itself, so the amount
// read from it is the one typed; the caret follows the same digits through a regrouping.
TEST(SubmitOrderChecks, AGroupedAmountReadsBackAsTyped) {
  for (const QString typed : {"", "0", "7", "999", "1000", "50000", "123456", "1234567.25", "007",
                              "1000.", ".75", "0.001", "999999999999"}) {
    const QString shown = PaymentAmountsForm::grouped(typed);
    EXPECT_EQ(PaymentAmountsForm::ungrouped(shown), typed) << shown.toStdString();
    EXPECT_EQ(paymentAmountOf(PaymentAmountsForm::ungrouped(shown)), paymentAmountOf(typed));
  }
  EXPECT_EQ(PaymentAmountsForm::grouped("1234567.2500"), "1,234,567.2500");
  EXPECT_EQ(PaymentAmountsForm::grouped("999999999999"), "999,999,999,999");
  const struct {
    const char* typed;
    int cursor;
    const char* shown;
    int caret;
  } carets[] = {
      {"15,0000", 7, "150,000", 7},   // a digit at the end
      {"15,0900", 5, "150,900", 5},   // in the middle: after the 9, past the comma that moved
      {"15000", 2, "15,000", 2},      // a comma rubbed out: the caret keeps its digits
      {"5,000", 0, "5,000", 0},
      {"12a", 3, "12", 2},
  };
  for (const auto& c : carets)
    EXPECT_EQ(PaymentAmountsForm::caretAfterRegrouping(c.typed, c.cursor, c.shown), c.caret)
        << c.typed;
}

// An amount field refuses a keystroke that would make an amount money cannot hold, and says so;
// nothing saturates.
TEST_F(SubmitOrder, AnAmountFieldRefusesANumberMoneyCannotHold) {
  open();
  QQuickItem* field = teaAtTheAmountsByKeys();
  ASSERT_TRUE(field);
  NotificationQueue::instance().clear();
  typeAsAPerson("99999999999999999");
  EXPECT_EQ(field->property("text").toString(), "999,999,999,999");
  EXPECT_TRUE(waitUntil([&] { return notices().contains("This amount is too large."); }))
      << notices().join('\n').toStdString();
  EXPECT_EQ(notices().count("This amount is too large."), 1);
  keyAt(Qt::Key_Return, "\r", 150);
  // So much change is asked about first.
  ASSERT_TRUE(waitUntil([&] { return shown("changeQuestion"); }));
  shell->click(shell->shownItem("changeYes"));
  ASSERT_TRUE(waitUntil([&] { return orders().size() == 1; }));
  EXPECT_EQ(orders().first().value("change_amount").toString().toStdString(), "999999984999");
}

// The notice of a refused amount keeps clear of what the cashier presses: the form's fields,
// its close button and its answers, and the drawer's own buttons beneath it, at every size.
TEST_F(SubmitOrder, ARefusedAmountIsToldClearOfWhatTheCashierPresses) {
  open();
  app().theme()->changeLanguage("ru");
  // A till has told something in its window before (a synchronisation, a scan).
  CustomNotification::show(shell->window()->contentItem(), NotificationKind::Info, "Ready");
  QQuickItem* field = teaAtTheAmountsByKeys();
  ASSERT_TRUE(field);
  typeAsAPerson("99999999999999999");
  for (const bool dark : test::shotThemes()) {
    dark ? app().theme()->setDarkTheme() : app().theme()->setLightTheme();
    for (const QSize size : {QSize(1280, 800), QSize(800, 1280), QSize(400, 800)}) {
      SCOPED_TRACE(::testing::Message() << size.width() << "x" << size.height());
      test::resizeForShot(*shell->window(), size);
      NotificationQueue::instance().clear();
      // One digit taken back and two typed: the form refuses the second and says so.
      field->forceActiveFocus();
      ASSERT_TRUE(waitUntil([&] { return field->hasActiveFocus(); }));
      field->setProperty("cursorPosition", field->property("text").toString().size());
      keyAt(Qt::Key_Backspace, QString(), 150);
      keyAt(Qt::Key_9, QStringLiteral("9"), 150);
      keyAt(Qt::Key_9, QStringLiteral("9"), 150);
      ASSERT_TRUE(test::keysHandedOn());
      ASSERT_TRUE(waitUntil([&] {
        return notices() == QStringList{S::current().amountTooLarge()};
      })) << notices().join('\n').toStdString();
      ASSERT_TRUE(test::waitStill(shell->window()));
      EXPECT_EQ(test::pressedUnderNotices(*shell->window()), QStringList{});
      const QString path =
          test::screenshotDir() + QStringLiteral("/ru_amounts_too_large_%1x%2_%3.png")
                                      .arg(size.width())
                                      .arg(size.height())
                                      .arg(dark ? "dark" : "light");
      test::savePicture(test::grabReadable(*shell->window(), path), path);
    }
  }
}

// A submit that cannot go on says why in the cashier's language; it never does nothing.
TEST_F(SubmitOrder, ASubmitThatCannotGoOnSaysWhy) {
  // The stored session cashier has no staff row.
  fakes.secureStore->entries.insert(QStringLiteral("sessionUserId"), QStringLiteral("99"));
  open({1280, 800}, /*needsStaff=*/false);
  ASSERT_NO_FATAL_FAILURE(teaInTheDrawerWithACard());
  app().theme()->changeLanguage("ru");
  NotificationQueue::instance().clear();
  EXPECT_FALSE(flow()->submit());
  EXPECT_TRUE(waitUntil([&] {
    return notices().contains(
        "На этой кассе не выполнен вход кассира. Заблокируйте экран и введите ПИН-код кассира.");
  })) << notices().join('\n').toStdString();
  EXPECT_TRUE(orders().isEmpty());
}

// A screen reader or a desktop test tool finds each control of a sale by a plain name, in every
// language, and presses it as a tap would.
TEST_F(SubmitOrder, EveryShownControlHasAPlainNameAndItsPressActionWorks) {
  QAccessible::setActive(true);
  open();
  // The shown item of that object name that a screen reader calls `name`.
  const auto named = [&](const QString& objectName, const QString& name) -> QQuickItem* {
    QList<QQuickItem*> stack{shell->window()->contentItem()};
    while (!stack.isEmpty()) {
      auto* item = stack.takeLast();
      if (!item->isVisible()) continue;
      if (item->objectName() == objectName) {
        auto* iface = QAccessible::queryAccessibleInterface(item);
        if (iface && iface->text(QAccessible::Name) == name) return item;
      }
      stack << item->childItems();
    }
    return nullptr;
  };
  const auto audit = [&] { return test::badlyNamedControlsInEveryLanguage(*shell); };
  EXPECT_EQ(audit(), "") << "the categories";

  // A category and a product tile are pressed as a tap would.
  ASSERT_TRUE(waitUntil([&] { return named("categoryPressArea", "Drinks"); }));
  ASSERT_TRUE(test::pressAccessibly(named("categoryPressArea", "Drinks")));
  ASSERT_TRUE(waitUntil([&] { return named("tilePressArea", "Green tea"); }));
  ASSERT_TRUE(test::pressAccessibly(named("tilePressArea", "Green tea")));
  ASSERT_TRUE(
      waitUntil([&] { return inCart(kTea) == 1.0 && !app().cartWatcherBloc()->isLoadingLines(); }));
  ASSERT_TRUE(waitUntil([&] { return shell->shownItem("lineTitle") != nullptr; }));
  EXPECT_EQ(audit(), "") << "the products and the cart";

  openDrawerByKeys();
  EXPECT_EQ(audit(), "") << "the drawer";

  ASSERT_TRUE(waitUntil([&] { return shown("connectClient"); }));
  ASSERT_TRUE(test::pressAccessibly(find("connectClient")));
  ASSERT_TRUE(waitUntil([&] {
    return shown("clientSearchField") && find("clientList") &&
           find("clientList")->property("count") == 2;
  }));
  EXPECT_EQ(audit(), "") << "the customer picker";
  QTest::keyClick(shell->window(), Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return !find("clientSelectionDialogBody"); }));

  ASSERT_TRUE(test::pressAccessibly(find("drawerSubmitButton")));
  ASSERT_TRUE(waitUntil([&] { return amountsForm() != nullptr; }));
  typeAmount("amountField_1", "20000");
  ASSERT_TRUE(waitUntil([&] { return find("amountsConfirm")->isEnabled(); }));
  EXPECT_EQ(audit(), "") << "the amounts form";
  ASSERT_TRUE(test::pressAccessibly(find("amountsConfirm")));
  ASSERT_TRUE(waitUntil([&] { return orders().size() == 1 && drawerClosed(); }));
  EXPECT_EQ(orders().first().value("change_amount").toDouble(), 5000);
}

TEST_F(SubmitOrder, ThePreviewShowsRepricedLinesAndTheDrawerFollowsTheWindowWidth) {
  open();
  exec(
      "INSERT INTO cart_items (cart_id, product_id, quantity, custom_price) VALUES (?, ?, 2, "
      "12000)",
      {app().buyersWatcherBloc()->selectedBuyerId(), kTea});
  exec("INSERT INTO cart_items (cart_id, product_id, quantity, custom_price) VALUES (?, ?, 0.5, 0)",
       {app().buyersWatcherBloc()->selectedBuyerId(), kApples});
  // A price with a fraction counts whole; a custom price above it does not count at all.
  exec(
      "INSERT INTO products (id, name, category_id, price, in_stock) VALUES (3, 'Bread', 1, "
      "4999.6, 5)");
  exec(
      "INSERT INTO cart_items (cart_id, product_id, quantity, custom_price) VALUES (?, 3, 1, "
      "6000)",
      {app().buyersWatcherBloc()->selectedBuyerId()});
  ASSERT_TRUE(waitUntil([&] { return app().cartWatcherBloc()->totalPrice() == 33000; }));
  openDrawerByKeys();
  // A custom price: the default price struck through, then the price charged; a plain line once.
  EXPECT_TRUE(shell->showsText("2 x 15,000 = 30,000 sum"));
  EXPECT_TRUE(shell->showsText("2 x 12,000 = 24,000 sum"));
  EXPECT_TRUE(shell->showsText("0.500 x 8,000 = 4,000 sum"));
  // The lines add up to the total: the prices the cart counts, not those stored.
  EXPECT_TRUE(shell->showsText("1 x 5,000 = 5,000 sum"));
  EXPECT_FALSE(shell->showsText("1 x 6,000 = 6,000 sum"));
  EXPECT_TRUE(shown("previewSubtotal"));
  EXPECT_TRUE(shown("previewDiscount"));
  EXPECT_FALSE(shown("previewMarkup"));
  EXPECT_TRUE(shell->showsText("-6,000 sum"));
  EXPECT_TRUE(shell->showsText("33,000 sum"));

  struct Case {
    int windowWidth;
    double drawerWidth;
    bool oneColumn;
  };
  for (const Case c : {Case{599, 539.1, true}, Case{600, 600, false}, Case{1280, 900, false}}) {
    shell->window()->resize(c.windowWidth, 800);
    EXPECT_TRUE(waitUntil([&] {
      return qAbs(drawer()->property("width").toDouble() - c.drawerWidth) < 0.01 &&
             drawer()->property("narrow").toBool() == c.oneColumn;
    })) << c.windowWidth;
  }
}

// Every opening counts the salesmen again and dates the preview then.
TEST_F(SubmitOrder, EachOpeningCountsTheSalesmenAndDatesThePreview) {
  open();
  ASSERT_NO_FATAL_FAILURE(teaInTheCart());
  openDrawerByKeys();
  ASSERT_TRUE(waitUntil([&] { return shown("connectSalesman"); }));
  // Both layouts' previews, the drawer being in the window's overlay.
  QQuickItem* top = shell->window()->contentItem();
  while (top->parentItem()) top = top->parentItem();
  QList<QQuickItem*> previews, todo{top};
  while (!todo.isEmpty()) {
    auto* item = todo.takeFirst();
    if (item->objectName() == "cartChequePreview") previews << item;
    todo << item->childItems();
  }
  ASSERT_EQ(previews.size(), 2);
  for (auto* p : previews) p->setProperty("now", "stale");
  QMetaObject::invokeMethod(drawer(), "close");
  ASSERT_TRUE(waitUntil([&] { return drawerClosed(); }));

  exec("UPDATE staff_members SET is_salesman = 0");
  openDrawerByKeys();
  EXPECT_TRUE(waitUntil([&] { return !shown("connectSalesman"); })) << "no salesman any more";
  const QRegularExpression minute(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}$"));
  for (auto* p : previews)
    EXPECT_TRUE(minute.match(p->property("now").toString()).hasMatch())
        << p->property("now").toString().toStdString();
}

// With a customer the row holds four methods, in Russian and under the organisation's own
// names; every one of them stays inside the row and the window at each device size, so paying
// from the balance or on debt is one click away on a desktop, a tablet and a phone.
TEST_F(SubmitOrder, EveryPaymentMethodIsWithinReachWithACustomerAtEachSize) {
  open();
  exec("UPDATE org_payment_methods SET name = ? WHERE id = ?", {"Наличные деньги", kCash});
  exec("UPDATE org_payment_methods SET name = ? WHERE id = ?", {"Пластиковая карта (терминал)", kCard});
  app().theme()->changeLanguage("ru");
  methods()->load();
  ASSERT_TRUE(waitUntil([&] {
    QStringList names;
    for (int i = 0; i < methods()->methods()->rowCount(); ++i)
      names << methods()->methods()->value(i, "name").toString();
    return names.contains("Пластиковая карта (терминал)") && names.contains("Долг");
  }));
  ASSERT_NO_FATAL_FAILURE(openTheDrawerForTheCustomer());

  const QList<qint64> ids{kCash, kCard, PaymentMethod::kDebtId, PaymentMethod::kBalanceId};
  for (const QSize size : {QSize(1280, 800), QSize(800, 1280), QSize(400, 800)}) {
    shell->window()->resize(size);
    const QRectF window(QPointF(0, 0), QSizeF(size));
    QString outside;
    const bool fits = waitUntil([&] {
      outside.clear();
      auto* row = find("paymentMethodsRow");
      if (!row || !drawerOpen() || qAbs(drawer()->property("width").toDouble() -
                                        (size.width() < 600 ? size.width() * 0.9
                                                            : qMin(900, size.width()))) > 0.01)
        return false;
      const QRectF rowRect = row->mapRectToScene(row->boundingRect());
      for (const qint64 id : ids) {
        auto* button = find("paymentMethod_" + QString::number(id));
        const QRectF r = button ? button->mapRectToScene(button->boundingRect()) : QRectF();
        const bool inside = button && button->isEnabled() && shown(button->objectName()) &&
                            r.width() > 0 && r.left() >= rowRect.left() - 0.5 &&
                            r.right() <= rowRect.right() + 0.5 && r.left() >= 0 &&
                            r.right() <= window.right() + 0.5;
        if (!inside)
          outside += QStringLiteral(" %1 at x %2..%3 (row %4..%5)")
                         .arg(id)
                         .arg(r.left())
                         .arg(r.right())
                         .arg(rowRect.left())
                         .arg(rowRect.right());
      }
      return outside.isEmpty() && methods()->hasSelectedClient();
    });
    EXPECT_TRUE(fits) << size.width() << "x" << size.height() << ":" << outside.toStdString();
  }
}

// The receipt preview reads a customer's long name whole at every size: it goes on under
// itself rather than lose its end.
TEST_F(SubmitOrder, TheReceiptPreviewReadsALongCustomerNameWhole) {
  open();
  exec("UPDATE clients SET first_name = ?, last_name = ? WHERE id = ?",
       {QStringLiteral("Дилноза"), QStringLiteral("Каримова-Абдуллаева"), clientId});
  ASSERT_NO_FATAL_FAILURE(openTheDrawerForTheCustomer());
  for (const QSize size : {QSize(1280, 800), QSize(800, 1280), QSize(400, 800)}) {
    test::resizeForShot(*shell->window(), size);
    QStringList cut;
    QQuickItem* top = shell->window()->contentItem();
    while (top->parentItem()) top = top->parentItem();
    QList<QQuickItem*> todo{top};
    while (!todo.isEmpty()) {
      auto* item = todo.takeFirst();
      if (item->objectName() == "previewClient" && item->isVisible() && item->width() > 0)
        cut << test::cutTexts(item);
      todo << item->childItems();
    }
    EXPECT_EQ(cut, QStringList{}) << size.width();
  }
}

// What the sale will be paid with, and the way to change it, are in sight whenever the submit
// button is: at the desktop's, the tablet's and a phone's size, with and without a customer,
// under a receipt longer than a phone. On the phone the receipt scrolls, by the wheel at each
// turn of it.
TEST_F(SubmitOrder, ThePaymentChoiceIsInSightWheneverTheSubmitButtonIs) {
  open();
  // A dozen more lines: a receipt taller than a phone's window.
  for (int i = 0; i < 12; ++i) {
    const qint64 id = 200 + i;
    exec("INSERT INTO products (id, name, category_id, price, in_stock, measurement) "
         "VALUES (?, ?, 1, 1000, 50, 0)",
         {id, QStringLiteral("Biscuits, pack %1").arg(i + 1)});
    model()->addToCart({{"productId", id},
                        {"name", QStringLiteral("Biscuits, pack %1").arg(i + 1)},
                        {"inStock", 50.0},
                        {"effectivePrice", 1000.0},
                        {"defaultPrice", 1000.0},
                        {"measurement", 0}});
    ASSERT_TRUE(waitUntil([&] { return inCart(id) == 1.0; }));
  }
  openDrawerByKeys();

  // Whole inside the window and every view around it that clips, and above the submit button.
  const auto inSight = [&](const QString& name) -> QString {
    QQuickItem* item = find(name);
    if (!item || !shown(name)) return name + QStringLiteral(" is not shown");
    const QRectF r = item->mapRectToScene(item->boundingRect());
    QRectF seen = r & QRectF(QPointF(0, 0), QSizeF(shell->window()->size()));
    for (QQuickItem* at = item->parentItem(); at; at = at->parentItem())
      if (at->clip()) seen &= at->mapRectToScene(at->boundingRect());
    QQuickItem* submit = find("drawerSubmitButton");
    const qreal footerTop = submit->mapToScene(QPointF(0, 0)).y();
    if (seen.size() != r.size() || (item != submit && r.bottom() > footerTop + 0.5))
      return QStringLiteral("%1 at y %2..%3 (shown %4 of %5 high; submit at y %6)")
          .arg(name)
          .arg(r.top())
          .arg(r.bottom())
          .arg(seen.height())
          .arg(r.height())
          .arg(footerTop);
    return {};
  };
  for (const bool customer : {false, true}) {
    if (customer) {
      // On the wide layout, whose cart panel tells the payment methods about the customer.
      test::resizeForShot(*shell->window(), QSize(1280, 800));
      app().cartWatcherBloc()->setClient(clientId);
      ASSERT_TRUE(waitUntil([&] { return methods()->hasSelectedClient(); }));
    }
    for (const QSize size : {QSize(1280, 800), QSize(800, 1280), QSize(400, 800)}) {
      test::resizeForShot(*shell->window(), size);
      ASSERT_TRUE(waitUntil([&] {
        return drawerOpen() && qAbs(drawer()->property("width").toDouble() -
                                    (size.width() < 600 ? size.width() * 0.9
                                                        : qMin(900, size.width()))) < 0.01;
      }));
      test::waitStill(shell->window());
      QStringList faults;
      for (const QString& name : {QStringLiteral("drawerSubmitButton"),
                                  QStringLiteral("multipleSwitch"),
                                  QStringLiteral("paymentMethod_%1").arg(kCash),
                                  QStringLiteral("paymentMethod_%1").arg(kCard)})
        if (const QString fault = inSight(name); !fault.isEmpty()) faults << fault;
      EXPECT_EQ(faults, QStringList{}) << size.width() << "x" << size.height()
                                       << (customer ? " with a customer" : "");
    }
  }

  // The phone's list scrolls at each turn of the wheel, down to its end and back.
  auto* list = find("drawerNarrowList");
  ASSERT_TRUE(list);
  ASSERT_GT(list->property("contentHeight").toReal(), list->height() + 240);
  const QPointF middle = list->mapToScene(QPointF(list->width() / 2, list->height() / 2));
  // Stamped as the window system stamps them: a view reads the wheel's speed from the times.
  QElapsedTimer clock;
  clock.start();
  ulong stamp = 1000;
  const auto turn = [&](int delta) {
    QWheelEvent wheel(middle, shell->window()->mapToGlobal(middle), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    stamp = std::max<ulong>(stamp + 100, 1000 + clock.elapsed());
    wheel.setTimestamp(stamp);
    QCoreApplication::sendEvent(shell->window(), &wheel);
  };
  for (int step = 1; step <= 3; ++step) {
    const qreal before = list->property("contentY").toReal();
    turn(-120);
    EXPECT_TRUE(waitUntil([&] {
      return list->property("contentY").toReal() > before + 1 &&
             !list->property("moving").toBool();
    })) << "turn " << step << " down, from " << before;
  }
  for (int step = 1; step <= 2; ++step) {
    const qreal before = list->property("contentY").toReal();
    turn(120);
    EXPECT_TRUE(waitUntil([&] {
      return list->property("contentY").toReal() < before - 1 &&
             !list->property("moving").toBool();
    })) << "turn " << step << " up, from " << before;
  }
}

// The drawer makes its sections anew when the window crosses 600 wide (a tablet turned): the
// customer picker, the salesman picker and the add-customer form stay open through that, with
// what was typed, and a pick made afterwards still reaches the cart.
TEST_F(SubmitOrder, TheDrawersDialogsOutliveACrossingOf600Wide) {
  open();
  ASSERT_NO_FATAL_FAILURE(teaInTheCart());
  openDrawerByKeys();
  const auto crossAndBack = [&](const char* field, const QString& typed) {
    for (const QSize size : {QSize(400, 800), QSize(1280, 800)}) {
      shell->window()->resize(size);
      test::waitStill(shell->window());
      EXPECT_TRUE(shown(field)) << field << " at " << size.width();
      EXPECT_EQ(text(field), typed) << field << " at " << size.width();
    }
  };
  // Pressed once laid out where it is drawn, with nothing over it.
  const auto press = [&](const QString& name) {
    ASSERT_TRUE(waitUntil([&] { return shown(name) && test::reachable(find(name)); }))
        << name.toStdString();
    shell->click(find(name));
  };
  const auto typeInto = [&](const char* field, const QString& typed) {
    ASSERT_TRUE(waitUntil([&] { return shown(field) && test::reachable(find(field)); })) << field;
    find(field)->forceActiveFocus();
    typeText(typed);
    ASSERT_TRUE(waitUntil([&] { return text(field) == typed; })) << field;
  };

  ASSERT_NO_FATAL_FAILURE(press("connectSalesman"));
  ASSERT_NO_FATAL_FAILURE(typeInto("salesmanSearch", "sam"));
  crossAndBack("salesmanSearch", "sam");
  ASSERT_NO_FATAL_FAILURE(press("salesman_sam"));
  EXPECT_TRUE(waitUntil([&] { return app().cartWatcherBloc()->salesmanId() == 8; }));

  ASSERT_NO_FATAL_FAILURE(press("connectClient"));
  ASSERT_NO_FATAL_FAILURE(typeInto("clientSearchField", "sto"));
  crossAndBack("clientSearchField", "sto");
  ASSERT_NO_FATAL_FAILURE(press("clientTile_" + clientId));
  EXPECT_TRUE(waitUntil([&] { return app().cartWatcherBloc()->clientId() == clientId; }));

  // With no active customer the picker offers the add form.
  app().cartWatcherBloc()->setClient(QString());
  exec("UPDATE clients SET status = 0");
  ASSERT_NO_FATAL_FAILURE(press("connectClient"));
  ASSERT_NO_FATAL_FAILURE(press("emptyStateAction"));
  ASSERT_TRUE(waitUntil([&] { return shown("firstNameField"); }));
  find("firstNameField")->property("field").value<QQuickItem*>()->forceActiveFocus();
  typeText("Vera");
  ASSERT_TRUE(waitUntil([&] { return text("firstNameField") == "Vera"; }));
  crossAndBack("firstNameField", "Vera");
}

// The passcode lock over each dialog of a sale, put on by the button, the hotkey and the
// auto-lock timer: clicks at the dialog's controls, keys, a scan and the hotkeys reach nothing,
// nothing is stored, and after the PIN the dialog is there as it was.
TEST_F(SubmitOrder, TheLockLetsNothingThroughToAnOpenDialog) {
  open();
  exec("UPDATE staff_members SET password = '2468' WHERE id = 7");
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  exec(
      "INSERT INTO orders (id, cart_id, staff_id, total_price, total_price_without_discount, "
      "date, external_id) VALUES ('aaaaaaaa-0000-0000-0000-1a2b3c4d5e6f', 900, 7, 15000, 15000, "
      "?, 4411)",
      {now - 600});
  exec(
      "INSERT INTO orders_products (cart_id, product_id, product_price, product_name, quantity, "
      "order_id, date) VALUES (900, ?, 15000, 'Green tea', 1, "
      "'aaaaaaaa-0000-0000-0000-1a2b3c4d5e6f', ?)",
      {kTea, now - 600});
  ASSERT_NO_FATAL_FAILURE(teaInTheCart());

  const auto probe = [&](const char* what, const QStringList& controls) {
    for (const auto way : {test::LockWay::button, test::LockWay::hotkey, test::LockWay::timer}) {
      SCOPED_TRACE(std::string(what) + " locked by " + test::lockWayName(way));
      QList<QQuickItem*> targets;
      for (const auto& name : controls) {
        // Where a click would reach it: a dialog that is still opening is not there yet.
        QQuickItem* target = nullptr;
        ASSERT_TRUE(waitUntil([&] {
          target = shell->shownItem(name);
          return target && test::reachable(target);
        })) << name.toStdString();
        targets << target;
      }
      EXPECT_EQ(test::pokeThroughTheLock(*shell, way, targets, "2468").toStdString(), "");
    }
  };

  // The quantity of a cart line.
  ASSERT_TRUE(waitUntil([&] { return shell->shownItem("quantityButton"); }));
  shell->click(shell->shownItem("quantityButton"));
  ASSERT_TRUE(waitUntil([&] { return shell->shownItem("updateButton"); }));
  ASSERT_NO_FATAL_FAILURE(probe("the quantity dialog", {"updateButton", "cancelButton"}));
  shell->click(shell->shownItem("cancelButton"));
  ASSERT_TRUE(waitUntil([&] { return !shell->shownItem("updateButton"); }));

  // A custom price for the line, a percentage chosen: its Save would store it.
  exec("UPDATE organizations SET customize_cart_price = 1");
  app().terminalWatcherBloc()->fetchTerminalAndStaffData();
  // One click each, once it lands: a second click at the button while the dialog fades in
  // would land beside the dialog and close it.
  const auto pressWhenReachable = [&](const char* name) {
    ASSERT_TRUE(waitUntil([&] {
      auto* item = shell->shownItem(name);
      return item && test::reachable(item);
    })) << name;
    shell->click(shell->shownItem(name));
  };
  ASSERT_NO_FATAL_FAILURE(pressWhenReachable("customPriceButton"));
  ASSERT_NO_FATAL_FAILURE(pressWhenReachable("percentage20"));
  ASSERT_TRUE(waitUntil([&] {
    auto* save = shell->shownItem("saveButton");
    return save && save->isEnabled();
  }));
  ASSERT_NO_FATAL_FAILURE(
      probe("the custom price dialog", {"saveButton", "cancelButton", "percentage20"}));
  shell->click(shell->shownItem("cancelButton"));
  ASSERT_TRUE(waitUntil([&] { return !shell->shownItem("customPriceField"); }));

  // The drawer, the customer picker over it and the amounts form.
  openDrawerByKeys();
  ASSERT_NO_FATAL_FAILURE(probe("the submit drawer", {"drawerSubmitButton", "paymentMethod_2"}));
  ASSERT_TRUE(waitUntil([&] { return shown("connectClient"); }));
  shell->click(find("connectClient"));
  ASSERT_TRUE(waitUntil(
      [&] { return find("clientList") && find("clientList")->property("count") == 2; }));
  ASSERT_TRUE(waitUntil([&] { return shown("clientTile_" + clientId); }));
  ASSERT_NO_FATAL_FAILURE(probe("the customer picker", {"clientTile_" + clientId}));
  EXPECT_EQ(app().cartWatcherBloc()->clientId(), QString());
  QTest::keyClick(shell->window(), Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return !find("clientSelectionDialogBody"); }));
  shell->click(find("paymentMethod_1"));
  shell->click(find("paymentMethod_1"));
  ASSERT_TRUE(waitUntil([&] { return methods()->multipleMethods(); }));
  shell->click(find("paymentMethod_2"));
  ASSERT_TRUE(waitUntil([&] { return selected({kCash, kCard}); }));
  shell->click(find("drawerSubmitButton"));
  ASSERT_TRUE(waitUntil([&] { return amountsForm() != nullptr; }));
  typeAmount("amountField_1", "15000");
  ASSERT_TRUE(waitUntil([&] { return find("amountsConfirm")->isEnabled(); }));
  ASSERT_NO_FATAL_FAILURE(probe("the amounts form", {"amountsConfirm", "amountsCancel"}));
  shell->click(find("amountsCancel"));
  ASSERT_TRUE(waitUntil([&] { return amountsForm() == nullptr; }));
  QTest::keyClick(shell->window(), Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return drawerClosed(); }));

  // The receipt of a sale, then its refund question.
  // The drawer's modal layer fades out first; until then the tab is out of reach.
  ASSERT_TRUE(waitUntil([&] {
    if (!shown("order_1a2b3c4d5e6f")) shell->click(find("orderHistoryTab"));
    return shown("order_1a2b3c4d5e6f");
  }));
  shell->click(find("order_1a2b3c4d5e6f"));
  ASSERT_TRUE(waitUntil([&] { return shown("refundButton"); }));
  ASSERT_NO_FATAL_FAILURE(probe("the receipt", {"refundButton", "printButton", "closeButton"}));
  shell->click(find("refundButton"));
  ASSERT_TRUE(waitUntil([&] { return shown("confirmationYes"); }));
  ASSERT_NO_FATAL_FAILURE(probe("the refund question", {"confirmationYes"}));
  EXPECT_EQ(rows("SELECT is_refunded FROM orders").first().value("is_refunded").toInt(), 0);
  shell->click(find("confirmationNo"));
  ASSERT_TRUE(waitUntil([&] { return !shell->shownPopup("confirmationLayer"); }));
  shell->click(find("closeButton"));
  ASSERT_TRUE(waitUntil([&] { return !test::openOnScreen(*shell).contains("Popup"); }));

  EXPECT_EQ(orders().size(), 1) << "only the sale from before";
}

// Pictures of the drawer and the amounts form in their states, at the three window sizes, in
// both themes and in English and Russian, for a person to look at.
TEST_F(SubmitOrder, Screenshots) {
  if (qEnvironmentVariableIsEmpty("KELVU_SHOT_DIR")) GTEST_SKIP() << "KELVU_SHOT_DIR is not set";
  open();
  exec("UPDATE products SET name = 'Green tea Ahmad, loose leaf, 250 g' WHERE id = ?", {kTea});
  ASSERT_NO_FATAL_FAILURE(teaInTheCart());
  scan(weighedCode(kApples, 1250));
  ASSERT_TRUE(waitUntil([&] { return inCart(kApples) == 1.25; }));
  const auto shoot = [&](const QString& name) {
    for (const char* language : {"en", "ru", "uz"}) {
      app().theme()->changeLanguage(language);
      test::saveScreenshotsAtDeviceSizes(*shell->window(), name + u'_' + language, [&](bool dark) {
        dark ? app().theme()->setDarkTheme() : app().theme()->setLightTheme();
      });
    }
    app().theme()->changeLanguage("en");
    app().theme()->setLightTheme();
    // Back to the wide layout, whose cart panel tells the payment methods about the customer.
    shell->window()->resize(1280, 800);
    ASSERT_TRUE(waitUntil([&] { return find("cartPanel") != nullptr; }));
  };
  const auto amounts = [&](const QList<std::pair<QString, QString>>& typed) {
    shell->click(find("drawerSubmitButton"));
    ASSERT_TRUE(waitUntil([&] { return amountsForm() != nullptr; }));
    for (const auto& [field, amount] : typed) typeAmount(field, amount);
    shell->click(find("amountsTotal"));
    test::waitStill(shell->window());
  };
  const auto closeAmounts = [&] {
    shell->click(find("amountsCancel"));
    ASSERT_TRUE(waitUntil([&] { return !amountsForm(); }));
  };

  openDrawerByKeys();
  shoot("drawer_single");
  amounts({{"amountField_1", "50000"}});
  shoot("amounts_change");
  closeAmounts();
  // A barcode's digits taken for the cash handed over: the change is asked about.
  ASSERT_TRUE(waitUntil([&] { return !flow()->amountsOpen(); }));
  amounts({{"amountField_1", "460000000001"}});
  shell->click(find("amountsConfirm"));
  ASSERT_TRUE(waitUntil([&] { return shown("changeQuestion"); }));
  test::waitStill(shell->window());
  shoot("amounts_change_question");
  shell->click(shell->shownItem("changeNo"));
  // Gone, and no longer holding the window: the form takes taps again.
  ASSERT_TRUE(waitUntil([&] { return !shell->shownPopup("changeQuestion"); }));
  closeAmounts();

  // A long name gives way to the balance and the initials beside it.
  exec("UPDATE clients SET first_name = ?, last_name = ? WHERE id = ?",
       {QStringLiteral("Дилноза"), QStringLiteral("Каримова-Абдуллаева"), clientId});
  app().cartWatcherBloc()->setClient(clientId);
  app().cartWatcherBloc()->setSalesman(8);
  ASSERT_TRUE(waitUntil([&] { return methods()->hasSelectedClient(); }));
  methods()->switchMultiple(kCash);
  methods()->select(PaymentMethod::kDebtId);
  ASSERT_TRUE(waitUntil([&] { return selected({kCash, PaymentMethod::kDebtId}); }));
  test::waitStill(shell->window());
  shoot("drawer_several_customer");
  amounts({{"amountField_1", "10000"}, {"amountField_-1", "5000"}});
  shoot("amounts_lack");
  closeAmounts();

  methods()->select(PaymentMethod::kDebtId);
  methods()->select(PaymentMethod::kBalanceId);
  ASSERT_TRUE(waitUntil([&] { return selected({kCash, PaymentMethod::kBalanceId}); }));
  amounts({{"amountField_0", "60000"}});
  shoot("amounts_surplus_balance");
  closeAmounts();
}

TEST(SubmitOrderChecks, TheDrawerWeighsOnlyTheBalanceMethodAlone) {
  const PaymentMethod cash{1, "Cash", PaymentMethod::kCash, 0, true};
  const PaymentMethod balance{PaymentMethod::kBalanceId, "Balance", PaymentMethod::kBalance, 0,
                              false};
  const PaymentMethod debt{PaymentMethod::kDebtId, "Debt", PaymentMethod::kDebt, 0, false};
  struct Case {
    const char* name;
    QList<PaymentMethod> methods;
    bool hasClient;
    double balance;
    bool refused;
  };
  const Case cases[] = {
      {"balance equal to the total", {balance}, true, 30000, false},
      {"one below the total", {balance}, true, 29999, true},
      {"balance beside another method", {balance, cash}, true, 0, false},
      {"debt alone", {debt}, true, -5000, false},
      {"no customer", {balance}, false, 0, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SubmitOrderFlow::balanceRefused(c.methods, c.hasClient, c.balance, 30000), c.refused)
        << c.name;
  EXPECT_EQ(PaymentAmountsForm::filtered("12a"), "12");
  EXPECT_EQ(PaymentAmountsForm::filtered("1.2.3"), "1.2");
  EXPECT_EQ(PaymentAmountsForm::filtered(".5"), ".5");
  EXPECT_EQ(PaymentAmountsForm::filtered("a12"), "");
}

}  // namespace
