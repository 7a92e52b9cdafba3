// The receipt view over a stored order in the real database: what it shows, printing through a
// private print scheduler, refunding, resending a rejected order and the shortcut's lifetime.
// ctest-label: ui
#include <gtest/gtest.h>

#include <QCoroFuture>
#include <QPromise>
#include <QQuickItem>
#include <QScopeGuard>
#include <QTest>

#include "generated/messages.h"
#include "infrastructure/core/http/api_config.h"
#include "infrastructure/orders/orders_repository.h"
#include "infrastructure/sync/sync_module.h"
#include "presentation/terminal/order/platform_service/platform_service.h"
#include "presentation/widgets/notification_queue.h"
#include "support/accessibility_audit.h"
#include "support/async.h"
#include "support/cups_scheduler.h"
#include "support/escpos_bytes.h"
#include "support/fake_server/fake_back_office.h"
#include "support/printer_socket.h"
#include "support/qt_gtest_printers.h"
#include "support/sales_data.h"
#include "support/screenshots.h"
#include "support/shell_window.h"

using namespace kelvu;
using namespace std::chrono_literals;
using test::await;
using test::FakeBackOffice;
using test::FakeOrganization;
using test::TokenPair;
namespace FakeEndpoint = test::FakeEndpoint;
using test::waitUntil;

namespace {

// The printing service of the program, counting the receipts handed to it.
// While a hold is open, a receipt waits at the service until the hold is finished, so that a
// test's presses surely fall while it prints.
class CountingPlatformService : public PlatformServiceInterface {
 public:
  CountingPlatformService(std::shared_ptr<int> sent, std::shared_ptr<QPromise<void>> hold)
      : m_sent(std::move(sent)), m_hold(std::move(hold)) {}
  QCoro::Task<bool> printDirectWindows(QByteArray bytes, QString printerName) override {
    // Counted before the wait, so a test can see that a receipt has arrived while the hold still
    // keeps it from the printer.
    ++*m_sent;
    if (m_hold) co_await m_hold->future();
    // The real service does the printing, so its result and the bytes at the printer socket are
    // genuine.
    co_return co_await PlatformService().printDirectWindows(std::move(bytes), printerName);
  }

 private:
  std::shared_ptr<int> m_sent;
  // Null when no hold was open at the time the service was made; the receipt then goes straight
  // through.
  std::shared_ptr<QPromise<void>> m_hold;
};

const QByteArray kDialog = R"(
import QtQuick
import "qrc:/presentation/terminal/order/order_list_cheque"
OrderListChequeDialog {})";

constexpr qint64 kCashier = 3;
constexpr qint64 kSalesman = 4;

class ReceiptView : public ::testing::Test {
 protected:
  // The scheduler has to run before its address can be exported and a queue added. The queue and
  // the fake printer list share the name "Counter", so a receipt sent to the listed printer lands
  // in the test's own socket.
  void SetUp() override {
    if (!test::CupsScheduler::isInstalled()) GTEST_SKIP() << "cupsd is not installed";
    ASSERT_TRUE(scheduler.start()) << scheduler.errorLog().toStdString();
    // The CUPS client library takes its server from this variable, which keeps the jobs away from
    // the machine's own scheduler.
    qputenv("CUPS_SERVER", scheduler.serverAddress().toUtf8());
    ASSERT_TRUE(scheduler.addRawQueue("Counter", printer.uri()));
    fakes.printers->printers = {Printer{"Counter"}};
    fakes.secureStore->entries = test::signedInTerminalSettings();
    fakes.secureStore->entries.insert("language", "en");
    appInjector().registerSingleton<AppDatabase>(data.db);
    test::seedSignedInTerminal();
    await(data.db->run([](db::Connection& c) {
      c.execute("UPDATE organizations SET name = 'Kelvu Market'", {});
    }));
    data.addStaff(kCashier, QStringLiteral("Ann"));
    data.addStaff(kSalesman, QStringLiteral("Sam"), std::nullopt);
    // Products 7 and 8 are the ones storeSale() sells; the resend test later withdraws number 8 on
    // the server.
    data.addProduct(7, 12000, 10, QStringLiteral("Green tea"));
    data.addProduct(8, 4500, 10, QStringLiteral("Chocolate bar"));
  }
  // The queue is shared by the whole process, and some tests search it for a message, so notices
  // left behind could satisfy a later test.
  void TearDown() override { NotificationQueue::instance().clear(); }

  // A sale of two lines (one at a custom price) to a customer, paid in cash and by card, with
  // 5,000 change.
  OrderWithDetails storeSale(
      const QString& id = QStringLiteral("0b6b1a52-3a8c-4c4e-9a43-77d0c1b2e3f4")) {
    // Each call adds a client and a cart of its own, so two stored sales share neither.
    const QString client = data.addClient(QStringLiteral("Bob"));
    const qint64 cart = data.addCart();
    OrdersCompanion o;
    o.id = id;
    o.cartId = cart;
    o.clientId = std::optional<QString>(client);
    o.salesmanId = std::optional<qint64>(kSalesman);
    o.staffId = std::optional<qint64>(kCashier);
    o.totalPrice = 33000.0;
    o.totalPriceWithoutDiscount = 33000.0;
    o.changeAmount = std::optional<double>(5000.0);
    o.date = QDateTime(QDate(2024, 6, 1), QTime(9, 30, 5));
    const auto line = [&](qint64 product, const QString& name, double price, double custom,
                          double quantity) {
      OrdersProductsCompanion l;
      l.cartId = cart;
      l.productId = product;
      l.productPrice = price;
      // 0 stands for no custom price: the chocolate bar passes it and is shown at its list price
      // of 4,500.
      l.customProductPrice = custom;
      l.effectiveProductPrice = std::optional<double>();
      l.productName = name;
      l.quantity = quantity;
      l.priceTypeId = std::optional<qint64>();
      l.date = QDateTime(QDate(2024, 6, 1), QTime(9, 30, 5));
      return l;
    };
    const auto payment = [](qint64 id, const QString& name, double amount) {
      OrderPaymentMethodsCompanion p;
      p.paymentMethod = name;
      p.paymentMethodId = id;
      p.amount = amount;
      return p;
    };
    // Stored through the repository rather than by plain SQL, and returned as the repository hands
    // it back, so tests can compare against the order as it was saved.
    OrdersRepository repo(data.db, std::make_shared<OrdersDao>(data.db));
    return await(repo.orderSubmitted(
        o, {line(7, "Green tea", 12000, 10000, 2), line(8, "Chocolate bar", 4500, 0, 3)},
        {payment(1, "Cash", 20000), payment(2, "Card", 23500)}));
  }

  // The root view over the sales data, once the terminal and the printers are known.
  void open() {
    // The database and the printing service are registered between building the window and loading
    // it, so that what load() creates finds these and not others.
    window = std::make_unique<test::ShellWindow>(fakes);
    appInjector().registerSingleton<AppDatabase>(data.db);
    // The outer pointer is shared with the fixture and read each time a service is made. A hold
    // set after open() therefore still reaches the next service, which capturing the inner pointer
    // would prevent.
    appInjector().registerFactory<PlatformServiceInterface>(
        [sent = sent, hold = hold] { return std::make_shared<CountingPlatformService>(sent, *hold); });
    ASSERT_TRUE(window->load());
    auto* settings = window->app().settingsPageBloc();
    // Both arrive asynchronously, and a test that printed sooner would race them. Comparing sizes
    // also works for an empty printer list, where 0 equals 0.
    ASSERT_TRUE(waitUntil([&] {
      return window->app().terminalWatcherBloc()->hasTerminal() &&
             settings->state().printers.size() == fakes.printers->printers.size();
    }));
  }

  // A receipt dialog showing the order once its load ended.
  QObject* show(const QString& orderId) {
    QObject* dialog = window->create(kDialog);
    if (!dialog) return nullptr;
    // Functions written in QML without argument types take QVariant, so the id is wrapped in one.
    QMetaObject::invokeMethod(dialog, "show", Q_ARG(QVariant, orderId));
    // Loading has ended when the dialog is fully open, its container is visible and the skeleton
    // is gone. A failed load ends the same way, so callers must check for themselves whether they
    // got an order or an error.
    const bool settled = waitUntil([&] {
      if (!dialog->property("opened").toBool()) return false;
      auto* container = window->find("chequeContainer");
      return container && container->isVisible() && !window->find("chequeSkeleton")->isVisible();
    });
    // A timeout is recorded as a failure but the dialog is still returned; a caller's ASSERT_TRUE
    // on the result only proves that the dialog was created.
    if (!settled) ADD_FAILURE() << "the receipt did not load";
    return dialog;
  }

  // An item counts as shown only if it and all its ancestors are visible. One that does not exist
  // counts as not shown, so EXPECT_FALSE(shown(...)) also passes for a misspelt name.
  bool shown(const char* objectName) {
    auto* item = window->find(objectName);
    for (auto* i = item; i; i = i->parentItem())
      if (!i->isVisible()) return false;
    return item != nullptr;
  }

  // The print button's error dialog.
  QObject* errorDialog() {
    // The button must exist in the window, hidden or not, because the lookup is dereferenced
    // directly.
    return window->find("printButton")->property("errorDialog").value<QObject*>();
  }

  // Receipts handed to the printing service.
  std::shared_ptr<int> sent = std::make_shared<int>(0);
  // The hold the next receipt waits on, if any.
  std::shared_ptr<std::shared_ptr<QPromise<void>>> hold =
      std::make_shared<std::shared_ptr<QPromise<void>>>();

  // Goes through the window's Control+Enter shortcut, not the button, so it also reaches a receipt
  // whose print button is hidden.
  void pressPrint() { QTest::keyClick(window->window(), Qt::Key_Return, Qt::ControlModifier); }

  void shoot(const QString& name) {
    // Uzbek only when the pictures are kept for a person to look at.
    QStringList languages{QStringLiteral("en"), QStringLiteral("ru")};
    if (test::shotsPerScreen() > 1) languages << QStringLiteral("uz");
    for (const QString& lang : languages) {
      window->app().theme()->changeLanguage(lang);
      test::saveScreenshots(*window->window(), name + u'_' + lang, [&](bool dark) {
        if (dark)
          window->app().theme()->setDarkTheme();
        else
          window->app().theme()->setLightTheme();
      });
    }
    // Back to English and the light theme, because the checks that follow a picture compare
    // English texts.
    window->app().theme()->changeLanguage("en");
    window->app().theme()->setLightTheme();
  }

  // Members are destroyed in reverse order, so the window goes first, while the data, fakes,
  // printer socket and scheduler it works with still exist. Keep the window last.
  test::CupsScheduler scheduler;
  test::PrinterSocket printer;
  test::ShellFakes fakes;
  test::SalesData data;
  std::unique_ptr<test::ShellWindow> window;
};

TEST_F(ReceiptView, ASaleWithTwoPaymentsShowsEveryRowAndControlEnterPrintsIt) {
  const OrderWithDetails sale = storeSale();
  open();
  ASSERT_TRUE(show(sale.order.id));

  EXPECT_TRUE(window->showsText("Kelvu Market"));
  // The last group of the id that storeSale() uses by default.
  EXPECT_TRUE(window->showsText("#77d0c1b2e3f4"));
  // People are written as the sale's drawer and the printed receipt write them: first name first.
  EXPECT_TRUE(window->showsText("Ann Lee"));
  EXPECT_FALSE(window->showsText("Lee Ann"));
  EXPECT_TRUE(shown("salesmanRow"));
  EXPECT_TRUE(window->showsText("Sam Lee"));
  EXPECT_TRUE(window->showsText("Bob Kay"));
  EXPECT_FALSE(shown("paymentMethodRow")) << "two payments are listed under the total";
  EXPECT_TRUE(window->showsText("2024-06-01 09:30:05"));
  // The tea is written twice, at its list price and at its custom price: 24,000 and 20,000. With
  // the chocolate's 13,500 that gives a subtotal of 37,500, an adjustment of -4,000 and a total of
  // 33,500.
  EXPECT_TRUE(window->showsText("2 x 12,000 = 24,000 sum"));
  EXPECT_TRUE(window->showsText("2 x 10,000 = 20,000 sum"));
  EXPECT_TRUE(window->showsText("3 x 4,500 = 13,500 sum"));
  EXPECT_TRUE(window->showsText("37,500 sum"));  // subtotal
  EXPECT_TRUE(window->showsText("-4,000 sum"));
  EXPECT_TRUE(window->showsText("33,500 sum"));
  EXPECT_TRUE(window->showsText("20,000 sum"));
  EXPECT_TRUE(window->showsText("23,500 sum"));
  EXPECT_TRUE(window->showsText("Change: 5,000 sum"));
  EXPECT_TRUE(shown("refundButton"));
  EXPECT_FALSE(shown("refundedLabel"));
  shoot(QStringLiteral("receipt_sale"));
  EXPECT_EQ(test::badlyNamedControlsInEveryLanguage(*window), "");

  // A burst of presses while the first receipt prints gives one receipt, one drawer kick.
  *hold = std::make_shared<QPromise<void>>();
  (*hold)->start();
  pressPrint();
  // The first receipt must have reached the held service before the next presses; only then do
  // they fall into a print that is under way.
  ASSERT_TRUE(waitUntil([&] { return *sent == 1; }));
  pressPrint();
  pressPrint();
  (*hold)->finish();
  // The job passes through a real print scheduler, hence the long limit; its error log is printed
  // if nothing arrives.
  ASSERT_TRUE(waitUntil([&] { return printer.finishedJobs() == 1; }, 60s))
      << scheduler.errorLog().toStdString();
  auto* button = window->find("printButton");
  ASSERT_TRUE(waitUntil([&] { return !button->property("busy").toBool(); }));
  // The expected bytes are generated from the stored sale and the organization the terminal
  // watcher holds, so the test compares the whole receipt without keeping a copy of it.
  const QByteArray expected = await(
      sale.generateReceiptChequeList(window->app().terminalWatcherBloc()->state().organization));
  EXPECT_TRUE(test::escpos::sameBytes(printer.jobs().first(), expected));
  // Gives a wrongly queued second receipt the time to show up; without this pause the two counts
  // below could pass too early.
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(*sent, 1);
  EXPECT_EQ(printer.jobs().size(), 1);
}

TEST_F(ReceiptView, RefundAfterConfirmationShowsTheRefundedReceipt) {
  const OrderWithDetails sale = storeSale();
  open();
  ASSERT_TRUE(show(sale.order.id));
  window->click(window->find("refundButton"));
  ASSERT_TRUE(waitUntil([&] { return shown("confirmationYes"); }));
  EXPECT_EQ(test::badlyNamedControlsInEveryLanguage(*window), "") << "the refund question";
  shoot(QStringLiteral("receipt_refund_question"));
  window->click(window->find("confirmationYes"));
  ASSERT_TRUE(waitUntil([&] { return shown("refundedLabel"); }));
  // The label alone would prove only what the screen says; this reads the flag from the database.
  // There is a single order, so no id is needed.
  EXPECT_TRUE(await(data.db->run([](db::Connection& c) {
    return c.selectOne("SELECT is_refunded FROM orders", {})->value("is_refunded").toBool();
  })));
  EXPECT_FALSE(shown("thanksLine"));
  EXPECT_TRUE(shown("closeButton")) << "a refunded receipt is closed like any other";
  EXPECT_FALSE(shown("refundButton"));
  EXPECT_TRUE(shown("printButton"));
  // The question has to be gone before the picture is taken, or it would cover the refunded
  // receipt.
  EXPECT_TRUE(waitUntil([&] { return !shown("confirmationLayer"); }));
  shoot(QStringLiteral("receipt_refunded"));
}

// A sale can be made behind a receipt that is still open (keys and scans reach the sale); the
// next sale's receipt then opens in the same dialog, and must show, and refund, that sale.
TEST_F(ReceiptView, ShownAgainForAnotherOrderItShowsAndRefundsThatOrder) {
  const OrderWithDetails earlier = storeSale();
  const OrderWithDetails later = storeSale(QStringLiteral("5d0c2f7e-1b2a-4c3d-8e9f-a1b2c3d4e5f6"));
  open();
  QObject* dialog = show(earlier.order.id);
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(window->showsText(QStringLiteral("#77d0c1b2e3f4")));
  // The dialog is not closed in between: the second call has to replace the order of a receipt
  // that is already open.
  QMetaObject::invokeMethod(dialog, "show", Q_ARG(QVariant, later.order.id));
  ASSERT_TRUE(waitUntil([&] { return window->showsText(QStringLiteral("#a1b2c3d4e5f6")); }))
      << "the open receipt still shows the earlier order";
  EXPECT_FALSE(window->showsText(QStringLiteral("#77d0c1b2e3f4")));
  // The button is awaited again because the new order may still be loading when its number
  // appears.
  ASSERT_TRUE(waitUntil([&] { return shown("refundButton"); }));
  window->click(window->find("refundButton"));
  ASSERT_TRUE(waitUntil([&] { return shown("confirmationYes"); }));
  window->click(window->find("confirmationYes"));
  ASSERT_TRUE(waitUntil([&] { return shown("refundedLabel"); }));
  const auto refunded = await(data.db->run([](db::Connection& c) {
    QStringList ids;
    for (const auto& row : c.select(QStringLiteral("SELECT id FROM orders WHERE is_refunded = 1")))
      ids << row.value("id").toString();
    return ids;
  }));
  // Comparing the whole list proves both halves: the later sale was refunded, and the earlier one
  // was not.
  EXPECT_EQ(refunded, QStringList{later.order.id});
}

TEST_F(ReceiptView, AFailedLoadShowsItsErrorAndNoInventedDataAndPrintsNothing) {
  open();
  // No sale with this id was stored. show() still succeeds, as the skeleton also disappears when
  // loading fails.
  ASSERT_TRUE(show(QStringLiteral("9d2c0f5e-0000-4000-8000-000000000000")));
  EXPECT_TRUE(shown("loadError"));
  // A plain sentence in the cashier's language, the missing order's id after it as the detail.
  const auto texts = [&] {
    // Sentence and detail are read as one pair; a hidden detail counts as empty, whatever text it
    // may still hold.
    return std::pair(window->find("loadErrorText")->property("text").toString(),
                     shown("loadErrorCause")
                         ? window->find("loadErrorCause")->property("text").toString()
                         : QString());
  };
  EXPECT_EQ(texts(), std::pair(QStringLiteral("The receipt of this sale is not stored on this till."),
                               QStringLiteral("Sale ID: 9d2c0f5e-0000-4000-8000-000000000000")));
  window->app().theme()->changeLanguage("ru");
  // Changing the language must retranslate an error already on screen, with no new load; the id
  // stays the same in both languages.
  EXPECT_TRUE(waitUntil([&] {
    return texts() == std::pair(QStringLiteral("Чек этой продажи не хранится на этой кассе."),
                                QStringLiteral("ID продажи: 9d2c0f5e-0000-4000-8000-000000000000"));
  })) << texts().first.toStdString();
  window->app().theme()->changeLanguage("en");
  EXPECT_FALSE(shown("orderDetails"));
  EXPECT_FALSE(shown("refundButton"));
  EXPECT_TRUE(shown("closeButton"));
  EXPECT_FALSE(shown("printButton")) << "there is no receipt to print";
  shoot(QStringLiteral("receipt_not_loaded"));
  EXPECT_EQ(test::badlyNamedControlsInEveryLanguage(*window), "");
  // Hiding the button is not enough, since the shortcut could still fire: it must send nothing and
  // raise no error dialog either.
  pressPrint();
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(*sent, 0);
  EXPECT_EQ(printer.jobs().size(), 0);
  EXPECT_FALSE(errorDialog()->property("visible").toBool());
}

// A receipt the store cannot read says so in a sentence with the store's cause; a refund of an
// order gone from the store since it was shown says it was not made and keeps the order shown.
TEST_F(ReceiptView, AFailedReadOrRefundIsASentenceWithItsCause) {
  const OrderWithDetails sale = storeSale();
  const OrderWithDetails other = storeSale(QStringLiteral("5d0c2f7e-1b2a-4c3d-8e9f-a1b2c3d4e5f6"));
  // Changes the store behind the view's back; the view is not told, so it goes on holding what it
  // loaded before.
  const auto exec = [&](const char* sql) {
    await(data.db->run([sql](db::Connection& c) { c.execute(QString::fromLatin1(sql), {}); }));
  };
  open();
  QObject* dialog = show(sale.order.id);
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(shown("refundButton"));
  // Deleted after the receipt was shown, so the refund button is still offered for an order the
  // store no longer has.
  exec("DELETE FROM orders WHERE id = '0b6b1a52-3a8c-4c4e-9a43-77d0c1b2e3f4'");
  window->click(window->find("refundButton"));
  ASSERT_TRUE(waitUntil([&] { return shown("confirmationYes"); }));
  window->click(window->find("confirmationYes"));
  const QString refused = QStringLiteral("The refund could not be made (%1)").arg(sale.order.id);
  // The queue may hold other notices as well, so the wait looks for this exact message and not for
  // the first one.
  EXPECT_TRUE(waitUntil([&] {
    for (const auto& n : NotificationQueue::instance().notices())
      if (n.message == refused) return true;
    return false;
  }));
  EXPECT_TRUE(shown("orderDetails")) << "the order shown before stays";

  // The other order is still stored, but its payments cannot be read. This gives a database error,
  // unlike the missing order of the test before.
  exec("ALTER TABLE order_payment_methods RENAME TO held_payment_methods");
  QMetaObject::invokeMethod(dialog, "show", Q_ARG(QVariant, other.order.id));
  ASSERT_TRUE(waitUntil([&] { return shown("loadError"); }));
  const QString text = window->find("loadErrorText")->property("text").toString();
  EXPECT_TRUE(text.startsWith("The receipt could not be loaded (")) << text.toStdString();
  // Here the cause stands in brackets inside the sentence itself, so the order's id must not
  // appear there and the separate detail line stays hidden.
  EXPECT_FALSE(text.contains(other.order.id)) << text.toStdString();
  EXPECT_FALSE(shown("loadErrorCause"));
  // Puts the table back, so the database has its usual shape when the fixture is taken down.
  exec("ALTER TABLE held_payment_methods RENAME TO order_payment_methods");
}

TEST_F(ReceiptView, WhatStopsAPrintIsShownInADialog) {
  const OrderWithDetails sale = storeSale();
  struct Case {
    const char* name;
    QString codeTable;
    QStringList printers;
    // The printer selected before printing. It need not be among the listed ones: "Nowhere" has no
    // queue at the scheduler, so the job is turned down.
    QString chosen;
    QString message;
    const char* language = "en";
  };
  const std::vector<Case> cases{
      {"a code table the printer profile lacks",
       "XYZ",
       {"Counter"},
       "Counter",
       "Error while printing: the printer profile has no code table XYZ; choose another one in "
       "the printer settings (Code Page 'XYZ' isn't defined for this profile)"},
      {"the same on a Russian screen",
       "XYZ",
       {"Counter"},
       "Counter",
       "Ошибка при печати: в профиле принтера нет кодовой таблицы XYZ; выберите другую в "
       "настройках принтера (Code Page 'XYZ' isn't defined for this profile)",
       "ru"},
      {"a printer that does not take the job",
       "CP866",
       {"Counter"},
       "Nowhere",
       "Error while printing: the printer did not accept the receipt"},
      {"no printer at all", "CP866", {}, "", "Error while printing: no printer is selected"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Settings and printers are changed before open(), because each case builds a new window that
    // reads them while loading.
    fakes.secureStore->entries.insert("globalCodeTable", c.codeTable);
    fakes.secureStore->entries.insert("language", c.language);
    fakes.printers->printers.clear();
    for (const auto& name : c.printers) fakes.printers->printers.append(Printer{name});
    open();
    auto* settings = window->app().settingsPageBloc();
    // The loaded settings may already have the wanted printer; only a different one is changed,
    // and the wait makes sure that the click below prints with it.
    if (settings->printer() != c.chosen) {
      settings->changePrinter(c.chosen);
      ASSERT_TRUE(waitUntil([&] { return settings->printer() == c.chosen; }));
    }
    ASSERT_TRUE(show(sale.order.id));
    window->click(window->find("printButton"));
    // Waits for "opened" and not merely "visible", so the message is read once the dialog has
    // finished opening.
    ASSERT_TRUE(waitUntil([&] { return errorDialog()->property("opened").toBool(); }, 30s));
    EXPECT_EQ(errorDialog()->property("message").toString(), c.message);
    EXPECT_EQ(printer.jobs().size(), 0);
    // The next case needs a fresh window with its own language, code table and printers, so this
    // one is destroyed first.
    window.reset();
  }
}

TEST_F(ReceiptView, ClosingAViewLeavesTheShortcutOfANewerViewBound) {
  const OrderWithDetails sale = storeSale();
  open();
  QObject* first = show(sale.order.id);
  QObject* second = show(sale.order.id);  // a newer screen takes Control+Enter
  ASSERT_TRUE(first && second);
  QMetaObject::invokeMethod(first, "close");
  // Closing is asynchronous; a press before the first dialog is gone would not show what its
  // closing did to the shortcut.
  ASSERT_TRUE(waitUntil([&] { return !first->property("visible").toBool(); }));
  pressPrint();
  // One finished job proves that the second dialog still owned the shortcut after the older one
  // closed.
  ASSERT_TRUE(waitUntil([&] { return printer.finishedJobs() == 1; }, 60s));

  QMetaObject::invokeMethod(second, "close");
  ASSERT_TRUE(waitUntil([&] { return !second->property("visible").toBool(); }));
  // With both dialogs closed nobody may answer the shortcut, so the counts below stay at the one
  // receipt already printed.
  pressPrint();
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(*sent, 1);
  EXPECT_EQ(printer.jobs().size(), 1);
}

TEST_F(ReceiptView, AnInvalidatedOrderOffersOnlyCloseAndIsSentAgainUntilTheServerTakesIt) {
  // The real synchronisation against a back office that no longer sells the chocolate bar.
  FakeBackOffice server;
  server.serve(FakeOrganization::generate({}));
  // Only the server withdraws the product. The till's own database still has it, so the sale can
  // be stored here and refused there.
  server.organization().product(8)->isDeleted = true;
  const TokenPair tokens = server.issueTokens();
  // The server accepts only tokens it issued, so they replace those of the signed-in fixture
  // before the window loads.
  fakes.secureStore->entries.insert("accessToken", tokens.access);
  fakes.secureStore->entries.insert("refreshToken", tokens.refresh);
  // The configuration is shared by the whole process. The guard restores it even when a failed
  // ASSERT leaves the test early, so later tests do not call this server.
  const http::ApiConfig savedConfig = http::ApiConfig::current();
  http::ApiConfig::current().apiEndpoint = server.baseUrl();
  const auto restoreConfig = qScopeGuard([&] { http::ApiConfig::current() = savedConfig; });
  QList<qint64> periodicSyncs;
  // Stands in for the periodic synchronisation: it records the terminal's id and reports success
  // without using the network.
  fakes.sync = [&](qint64 posId) -> QCoro::Task<std::optional<NetworkFailure>> {
    periodicSyncs << posId;
    co_return std::nullopt;
  };

  const OrderWithDetails sale = storeSale();
  await(data.db->run([](db::Connection& c) {
    c.execute("UPDATE orders SET invalidated = 1, refusal_reason = 'Was not sold'", {});
  }));
  open();
  // The periodic synchronisation keeps its fake; the resend goes to the back office.
  ASSERT_TRUE(window->app().syncBloc());
  // Registered only after syncBloc() has been requested on the line above; registering it earlier
  // would let the periodic synchronisation pick up the real one too.
  registerSyncApi(appInjector());
  ASSERT_TRUE(show(sale.order.id));
  EXPECT_TRUE(shown("invalidOrderBox"));
  EXPECT_TRUE(window->showsText(
      "Invalid order, and it will not be synced because some products are missing or "
      "duplicated."));
  // Why, in the server's words.
  EXPECT_TRUE(window->showsText(S::current().serverSaid("Was not sold")));
  EXPECT_FALSE(shown("refundButton"));
  EXPECT_TRUE(shown("closeButton"));
  // The resend button shows only an icon: a screen reader, and a keyboard user finding it by
  // name, need its name.
  EXPECT_EQ(test::badlyNamedControlsInEveryLanguage(*window), "");
  shoot(QStringLiteral("receipt_invalidated"));

  const auto errors = [] {
    QStringList out;
    for (const auto& n : NotificationQueue::instance().notices())
      if (n.kind == NotificationKind::Error) out << n.message;
    return out;
  };
  // Drops the runs recorded since the window opened, so that the wait for terminal 5 below can
  // only be met by a run after the resend.
  periodicSyncs.clear();
  window->click(window->find("resendButton"));
  ASSERT_TRUE(waitUntil([&] { return !errors().isEmpty(); }, 30s));
  EXPECT_TRUE(errors().first().contains("Product not found")) << errors().join('\n').toStdString();
  // The box stays, with the server's words of this refusal.
  ASSERT_TRUE(waitUntil([&] {
    // Looked up anew on each try and checked for null, because the box may be rebuilt while the
    // new refusal is stored. "Was not sold" has to give way to the server's latest words.
    auto* reason = window->find("refusalReason");
    return shown("invalidOrderBox") && reason &&
           reason->property("text").toString().contains("Product not found");
  }));
  ASSERT_TRUE(waitUntil([&] { return periodicSyncs.contains(5); }))
      << "the synchronisation of terminal 5 runs at once";

  // The same order is sent again unchanged; only the server's catalogue differs, and this time it
  // is accepted.
  server.organization().product(8)->isDeleted = false;
  window->click(window->find("resendButton"));
  ASSERT_TRUE(waitUntil([&] { return shown("refundButton") && !shown("invalidOrderBox"); }, 30s));
  // One upload for the refused press and one for the accepted press: nothing was resent on its own
  // in between.
  EXPECT_EQ(server.countOf(FakeEndpoint::ordersUpload), 2);
  EXPECT_TRUE(server.organization().orders.contains(sale.order.id));
}

TEST_F(ReceiptView, ResendingWaitsForTheTerminal) {
  const OrderWithDetails sale = storeSale();
  await(
      data.db->run([](db::Connection& c) { c.execute("UPDATE orders SET invalidated = 1", {}); }));
  // Without a selected terminal the till is signed in but does not know which terminal it is.
  fakes.secureStore->entries.remove("selectedPosTerminalId");
  // open() cannot be used here, as it waits for a terminal that never comes; its other steps are
  // repeated by hand.
  window = std::make_unique<test::ShellWindow>(fakes);
  appInjector().registerSingleton<AppDatabase>(data.db);
  ASSERT_TRUE(window->load());
  ASSERT_TRUE(show(sale.order.id));
  ASSERT_TRUE(shown("invalidOrderBox"));
  auto* button = window->find("resendButton");
  EXPECT_FALSE(button->isEnabled());
  // Clicked although disabled, to prove that the click has no effect: no spinner appears once the
  // program is idle.
  window->click(button);
  ASSERT_TRUE(test::waitIdle());
  EXPECT_FALSE(shown("resendSpinner"));
  // Confirms the reason the button was disabled: the terminal was still unknown at the end, so it
  // had not merely arrived late.
  EXPECT_FALSE(window->app().terminalWatcherBloc()->hasTerminal());
}

}  // namespace
