#pragma once
// The end of a sale on the real sales screen over an encrypted database: a signed-in terminal
// with tea, weighed apples, cash and card, a customer with a balance and a salesman, for the
// tests of the drawer, the amounts form and the customer picker (submit_order_test.cpp, and
// submit_order_pixels_test.cpp for those that read what OpenGL draws).

#include <gtest/gtest.h>

#include <QAccessible>
#include <functional>
#include <QImage>
#include <QTemporaryDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

#include "application/local_auth/local_auth_bloc.h"
#include "application/order_payment_form/order_payment_form_bloc.h"
#include "application/payment_methods/payment_methods_bloc.h"
#include "core/storage/storage_helper.h"
#include "infrastructure/datasources/tables/table_writer.h"
#include "infrastructure/datasources/tables/tables.h"
#include "presentation/terminal/submit_order/submit_order_flow.h"
#include "presentation/terminal/terminal_page_model.h"
#include "presentation/widgets/notification_queue.h"
#include "support/accessibility_audit.h"
#include "support/async.h"
#include "support/cut_texts.h"
#include "support/cups_scheduler.h"
#include "support/lock_probe.h"
#include "support/printer_socket.h"
#include "support/qt_gtest_printers.h"
#include "support/screenshots.h"
#include "support/shell_window.h"
#include "support/window_keys.h"
#include "support/still.h"

namespace kelvu::test {

class SubmitOrder : public ::testing::Test {
 public:
  enum : qint64 { kTea = 1, kApples = 123 };
  enum : qint64 { kCash = 1, kCard = 2 };

  // An EAN-13 of weighed goods: "2", the product id in six digits, the grams in five, the check
  // digit.
  static QString weighedCode(qint64 productId, int grams) {
    QString code = QStringLiteral("2%1%2")
                       .arg(productId, 6, 10, QLatin1Char('0'))
                       .arg(grams, 5, 10, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 12; ++i) sum += code[i].digitValue() * (i % 2 ? 3 : 1);
    return code + QString::number((10 - sum % 10) % 10);
  }

 protected:
  QTemporaryDir pictures;

 public:
  SubmitOrder() {
    fakes.secureStore->entries = test::signedInTerminalSettings();
    fakes.secureStore->entries.insert(QStringLiteral("language"), QStringLiteral("en"));
    // The organisation works with customers, also after each synchronisation.
    fakes.checkUpdates.orgSettings = OrgSettings{true, true, false, 3};
    // Tiles without a picture show a local placeholder: a load from the network fails here.
    QImage placeholder(8, 8, QImage::Format_RGB32);
    placeholder.fill(0xECEFF1);
    const QString path = pictures.filePath(QStringLiteral("placeholder.png"));
    placeholder.save(path);
    fakes.secureStore->entries.insert(QStringLiteral("placeholderImageUrl"),
                                      QUrl::fromLocalFile(path).toString());
  }
  ~SubmitOrder() override {
    shell.reset();
    NotificationQueue::instance().clear();
  }

  void exec(const QString& sql, const QVariantList& params = {}) {
    test::await(appInjector().get<AppDatabase>()->run(
        [sql, params](db::Connection& c) { c.execute(sql, params); }));
  }
  QList<QVariantMap> rows(const QString& sql, const QVariantList& params = {}) {
    return test::await(appInjector().get<AppDatabase>()->run(
        [sql, params](db::Connection& c) { return c.select(sql, params); }));
  }
  double balance() {
    return rows(
               "SELECT COALESCE(SUM(amount), 0.0) AS b FROM client_transactions WHERE client_id "
               "= ?",
               {clientId})
        .first()
        .value("b")
        .toDouble();
  }

  void seed() {
    test::seedSignedInTerminal();
    test::await(appInjector().get<AppDatabase>()->run([](db::Connection& c) {
      CategoriesCompanion row;
      row.id = 1;
      row.name = QStringLiteral("Drinks");
      row.status = true;
      db::insert(c, row);
    }));
    exec(
        "INSERT INTO products (id, name, category_id, price, in_stock, measurement) VALUES "
        "(?, 'Green tea', 1, 15000, 10, 0), (?, 'Apples Golden', 1, 8000, 20, 1)",
        {kTea, kApples});
    exec(
        "INSERT INTO org_payment_methods (id, org_id, name, type, default_method) VALUES "
        "(?, 1, 'Cash', 0, 1), (?, 1, 'Card', 3, 0)",
        {kCash, kCard});
    clientId = test::await(appInjector().get<AppDatabase>()->run([](db::Connection& c) {
      ClientsCompanion client;
      client.firstName = QStringLiteral("Bob");
      client.lastName = QStringLiteral("Stone");
      client.barcodeId = QStringLiteral("77001");
      client.phoneNumber = QStringLiteral("901234567");
      const qint64 rowid = db::insert(c, client);
      ClientsCompanion other;
      other.firstName = QStringLiteral("Dilnoza");
      other.lastName = QStringLiteral("Karimova");
      db::insert(c, other);
      return c.selectOne("SELECT id FROM clients WHERE rowid = ?", {rowid})->value("id").toString();
    }));
    addToBalance(50000);
    exec(
        "INSERT INTO users (id, username, first_name, last_name) VALUES (8, 'sam', 'Sam', 'Reed')");
    exec(
        "INSERT INTO staff_members (id, user_id, password, is_salesman, qrcode_id) "
        "VALUES (8, 8, '', 1, 'SM12345')");
  }
  void addToBalance(double amount) {
    test::await(appInjector().get<AppDatabase>()->run([&](db::Connection& c) {
      ClientTransactionsCompanion entry;
      entry.clientId = clientId;
      entry.amount = amount;
      db::insert(c, entry);
    }));
  }

  void open(QSize size = {1280, 800}, bool needsStaff = true) {
    shell = std::make_unique<test::ShellWindow>(fakes);
    ASSERT_TRUE(shell->load());
    seed();
    shell->window()->resize(size);
    app().router()->navigateNamed("/local-auth");
    app().bloc<LocalAuthBloc>()->appUnlocked();
    app().terminalWatcherBloc()->fetchTerminalAndStaffData();
    ASSERT_TRUE(waitUntil([&] {
      return find("cartPanel") && !app().bloc<LocalAuthBloc>()->isLocked() &&
             app().buyersWatcherBloc()->selectedBuyerId() > 0 && model() &&
             app().cartWatcherBloc()->buyerId() > 0 &&
             (app().terminalWatcherBloc()->hasStaff() || !needsStaff) &&
             model()->paymentMethodsBloc()->methods()->rowCount() == 4 &&
             find("page_TerminalRoute")->mapToScene({0, 0}) == QPointF(0, 0);
    }));
  }

  AppWidget& app() { return shell->app(); }
  QQuickItem* find(const QString& name) const { return shell->find(name); }
  TerminalPageModel* model() const {
    auto* page = find("page_TerminalRoute");
    return page ? page->findChild<TerminalPageModel*>() : nullptr;
  }
  SubmitOrderFlow* flow() const {
    auto* page = find("page_TerminalRoute");
    return page ? page->findChild<SubmitOrderFlow*>() : nullptr;
  }
  PaymentMethodsBloc* methods() const { return model()->paymentMethodsBloc(); }
  QObject* drawer() const {
    auto* page = find("page_TerminalRoute");
    return page ? page->findChild<QObject*>("submitOrderDrawer") : nullptr;
  }
  bool drawerOpen() const { return drawer() && drawer()->property("position").toDouble() == 1.0; }
  bool drawerClosed() const { return drawer() && drawer()->property("position").toDouble() == 0.0; }
  // The amounts form while it is open.
  QObject* amountsForm() const {
    auto* item = find("orderPriceAmountFormBody");
    return item && item->isVisible() ? item : nullptr;
  }
  QString text(const QString& name) const {
    auto* item = find(name);
    return item ? item->property("text").toString() : QString();
  }
  // The first shown item of that name, once there is one.
  QQuickItem* shownItem(const QString& name) {
    QQuickItem* found = nullptr;
    EXPECT_TRUE(waitUntil([&] { return (found = shell->shownItem(name)) != nullptr; }))
        << name.toStdString();
    return found;
  }
  // Clicks the first shown item of that name once it is in place and nothing lies over it.
  void press(const QString& name) {
    QQuickItem* item = shownItem(name);
    ASSERT_TRUE(item);
    ASSERT_TRUE(waitUntil([&] { return test::inPlace(item) && !test::pressTakenFrom(item); }));
    shell->click(item);
  }
  bool shown(const QString& name) const {
    auto* item = find(name);
    for (auto* i = item; i; i = i->parentItem())
      if (!i->isVisible() || i->opacity() == 0) return false;
    return item != nullptr;
  }
  QStringList notices() const {
    QStringList out;
    for (const auto& n : NotificationQueue::instance().notices()) out << n.message;
    return out;
  }
  // At a scanner's pace on the window system's clock, so that a busy machine cannot split it
  // into typing.
  void scan(const QString& code) { test::scanAsAScanner(shell->window(), code); }
  double inCart(qint64 productId) {
    const auto found = rows("SELECT quantity FROM cart_items WHERE product_id = ?", {productId});
    return found.isEmpty() ? 0 : found.first().value("quantity").toDouble();
  }
  // The selected methods, by id, once they settled.
  bool selected(const QList<qint64>& ids) const {
    QList<qint64> now;
    for (const auto& m : methods()->state().selectedMethods) now << m.id;
    return now == ids;
  }
  // Shift+Enter, once the cart shows its lines (the key does nothing on an empty cart).
  void openDrawerByKeys() {
    ASSERT_TRUE(waitUntil([&] {
      return !app().cartWatcherBloc()->isEmpty() && !app().cartWatcherBloc()->isLoadingLines() &&
             drawerClosed();
    }));
    QTest::keyClick(shell->window(), Qt::Key_Return, Qt::ShiftModifier);
    ASSERT_TRUE(waitUntil([&] { return drawerOpen(); }));
  }
  // Typed into the focused amount field.
  void typeAmount(const QString& field, const QString& amount) {
    QQuickItem* item = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (item = find(field)) != nullptr; }));
    QQuickItem* input = item->property("field").value<QQuickItem*>();
    input->forceActiveFocus();
    input->setProperty("text", QString());
    typeText(amount);
  }
  // Tea in the cart for the customer, whose methods are offered, and the drawer open.
  void openTheDrawerForTheCustomer() {
    addTea(10);
    ASSERT_TRUE(waitUntil(
        [&] { return inCart(kTea) == 1.0 && !app().cartWatcherBloc()->isLoadingLines(); }));
    app().cartWatcherBloc()->setClient(clientId);
    ASSERT_TRUE(waitUntil([&] { return methods()->hasSelectedClient(); }));
    openDrawerByKeys();
  }
  // One tea in the cart, its line written.
  void teaInTheCart(double inStock = 10) {
    addTea(inStock);
    ASSERT_TRUE(waitUntil(
        [&] { return inCart(kTea) == 1.0 && !app().cartWatcherBloc()->isLoadingLines(); }));
  }
  // ... and the drawer open with a card chosen: a press of its submit stores the sale at once.
  void teaInTheDrawerWithACard(double inStock = 10) {
    ASSERT_NO_FATAL_FAILURE(teaInTheCart(inStock));
    ASSERT_NO_FATAL_FAILURE(openDrawerByKeys());
    methods()->select(kCard);
    ASSERT_TRUE(waitUntil([&] { return selected({kCard}); }));
  }
  void addTea(double inStock) {
    model()->addToCart({{"productId", kTea},
                        {"name", "Green tea"},
                        {"inStock", inStock},
                        {"effectivePrice", 15000.0},
                        {"defaultPrice", 15000.0},
                        {"measurement", 0}});
  }
  // Typed on the keyboard, letter by letter.
  void typeText(const QString& text) {
    test::typeAsAPerson(shell->window(), text);
  }
  void pressEnter() { QTest::keyClick(shell->window(), Qt::Key_Return); }
  // Keys at a person's or a scanner's pace.
  void keyAt(int key, const QString& text, ulong gapMs,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    test::keyAt(shell->window(), key, text, gapMs, modifiers);
  }
  void typeAsAPerson(const QString& text) { test::typeAsAPerson(shell->window(), text); }
  void scanAsAScanner(const QString& code) { test::scanAsAScanner(shell->window(), code); }
  // The amounts form's cash field, once it holds the keyboard; null if it never does.
  QQuickItem* focusedCashField() {
    QQuickItem* field = nullptr;
    const bool focused = waitUntil([&] {
      auto* item = find("amountField_1");
      field = item ? item->property("field").value<QQuickItem*>() : nullptr;
      return field && field->hasActiveFocus();
    });
    return focused ? field : nullptr;
  }
  // Tea in the cart, the drawer opened by Shift+Enter and the amounts asked for by Enter: the
  // form's cash field once it holds the keyboard, or null (with the failure) if a step fails.
  QQuickItem* teaAtTheAmountsByKeys() {
    addTea(10);
    EXPECT_TRUE(waitUntil(
        [&] { return inCart(kTea) == 1.0 && !app().cartWatcherBloc()->isLoadingLines(); }));
    openDrawerByKeys();
    if (HasFatalFailure()) return nullptr;
    EXPECT_TRUE(waitUntil([&] { return find("drawerSubmitButton")->hasActiveFocus(); }));
    pressEnter();
    EXPECT_TRUE(waitUntil([&] { return amountsForm() != nullptr; }));
    return focusedCashField();
  }
  QList<QVariantMap> orders() { return rows("SELECT * FROM orders ORDER BY rowid"); }
  QList<QVariantMap> payments() {
    return rows(
        "SELECT payment_method_id, amount FROM order_payment_methods ORDER BY payment_method_id");
  }

  test::ShellFakes fakes;
  std::unique_ptr<test::ShellWindow> shell;
  QString clientId;
};

}  // namespace kelvu::test
