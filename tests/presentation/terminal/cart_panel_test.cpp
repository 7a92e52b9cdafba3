// The cart panel and the buyers bar in the real root view over a test database: lines, steps,
// the quantity and custom price dialogs, buyers, clearing, the order history tab and the
// salesman. What the cashier sees is checked on screen, what is stored in the database.
// ctest-label: ui

#include <gtest/gtest.h>

#include <QAccessible>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include "infrastructure/core/http/api_config.h"
#include "presentation/widgets/notification_queue.h"
#include "support/accessibility_audit.h"
#include "support/async.h"
#include "support/out_of_reach.h"
#include "support/cut_texts.h"
#include "support/paths.h"
#include "support/qml_warnings.h"
#include "support/qt_gtest_printers.h"
#include "support/buyers_bar.h"
#include "support/screenshots.h"
#include "support/shell_window.h"
#include "support/still.h"
#include "support/window_keys.h"

using namespace kelvu;
using namespace std::chrono_literals;
using test::waitUntil;

namespace {

void collect(QQuickItem* item, QList<QQuickItem*>& out) {
  out << item;
  for (auto* child : item->childItems()) collect(child, out);
}
QList<QQuickItem*> itemsBelow(QQuickItem* root) {
  QList<QQuickItem*> out;
  if (root) collect(root, out);
  return out;
}
bool reallyVisible(const QQuickItem* item) {
  for (auto* i = item; i; i = i->parentItem())
    if (!i->isVisible() || i->opacity() == 0) return false;
  return true;
}

constexpr auto kHost = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import "qrc:/presentation/terminal/cart_panel"
import "qrc:/presentation/terminal/submit_order"
import Kelvu.CartPanel
import Kelvu.Widgets

// The panel where the terminal page puts it: on the right of the products from 950 up, the
// whole window below; the buyers bar over the bottom left corner of the products.
Rectangle {
    id: host
    objectName: "cartHost"
    anchors.fill: parent
    color: app.theme.theme.scaffoldBackground
    readonly property bool wide: width >= 950
    property alias panel: panel
    RegistryBloc { id: history; kind: "orderHistory" }
    RegistryBloc { id: payments; kind: "paymentMethods" }
    Component.onCompleted: history.bloc.startWatching()
    CartPanel {
        id: panel
        // Below the salesman section where it stands above the panel, so it covers nothing.
        anchors.top: host.wide || !host.showSalesman ? parent.top : salesmanCard.bottom
        anchors.topMargin: host.wide || !host.showSalesman ? 0 : 16
        anchors.right: parent.right
        anchors.bottom: host.wide ? parent.bottom : bar.top
        anchors.bottomMargin: host.wide ? 0 : 8
        width: host.wide ? 440 : parent.width
        orderHistoryBloc: history.bloc
        paymentMethodsBloc: payments.bloc
    }
    // The salesman section, as the submit drawer will show it: left of the panel on a wide
    // window, above it on a narrow one.
    property bool showSalesman: false
    Rectangle {
        id: salesmanCard
        visible: host.showSalesman
        z: 2
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 16
        width: host.wide ? Math.min(360, parent.width - 440 - 32) : parent.width - 32
        height: visible ? section.height + 24 : 0
        radius: 12
        color: app.theme.theme.card
        Loader {
            id: section
            active: host.showSalesman
            x: 12
            y: 12
            width: parent.width - 24
            sourceComponent: AddSalesmanButton { dialogs: saleDialogs }
        }
        SaleDialogs { id: saleDialogs }
    }
    BuyersListWidget {
        id: bar
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 12
        width: Math.min(implicitWidth, (host.wide ? parent.width - 440 : parent.width) - 24)
        paymentMethodsBloc: payments.bloc
    }
}
)";

class CartPanelTest : public ::testing::Test {
 public:
  CartPanelTest() {
    fakes.secureStore->entries = test::signedInTerminalSettings();
    fakes.secureStore->entries.insert(QStringLiteral("language"), QStringLiteral("en"));
    // Sets the registry up, so the database can be filled before the view opens.
    window = std::make_unique<test::ShellWindow>(fakes);
  }
  ~CartPanelTest() override {
    delete host;
    window.reset();
    NotificationQueue::instance().clear();
  }

  void seed(bool customPrices = false) {
    test::seedSignedInTerminal();
    exec(QStringLiteral("UPDATE organizations SET customize_cart_price = ?"), {customPrices});
    // Pieces, a weighed product at 400 per kg with 5 kg, a metre product, one running low.
    addProduct(1, "Green tea, 100 bags", 12000, 50, 0);
    addProduct(2, "Cheese", 400, 5, 1);
    addProduct(3, "Ribbon", 1500, 2.5, 2);
    addProduct(4, "Bottled water 1.5 l", 3000, 10, 0);
  }
  void exec(const QString& sql, const QVariantList& params = {}) {
    test::await(appInjector().get<AppDatabase>()->run(
        [sql, params](db::Connection& c) { c.execute(sql, params); }));
  }
  QVariant scalar(const QString& sql, const QVariantList& params = {}) {
    return test::await(appInjector().get<AppDatabase>()->run([sql, params](db::Connection& c) {
      const auto rows = c.select(sql, params);
      return rows.isEmpty() || rows.first().isEmpty() ? QVariant() : rows.first().first();
    }));
  }
  void addProduct(qint64 id, const char* name, double price, double stock, int measurement) {
    exec(QStringLiteral("INSERT INTO products (id, name, price, in_stock, measurement) "
                        "VALUES (?, ?, ?, ?, ?)"),
         {id, QString::fromUtf8(name), price, stock, measurement});
  }
  // The first cart, which the buyers holder opens itself.
  qint64 firstCart() { return scalar(QStringLiteral("SELECT MIN(id) FROM carts")).toLongLong(); }
  void addLine(qint64 cart, qint64 product, double quantity, double customPrice = 0) {
    exec(QStringLiteral("INSERT INTO cart_items (cart_id, product_id, quantity, custom_price) "
                        "VALUES (?, ?, ?, ?)"),
         {cart, product, quantity, customPrice});
  }
  double quantityOf(qint64 cart, qint64 product) {
    return scalar(QStringLiteral("SELECT quantity FROM cart_items WHERE cart_id = ? AND "
                                 "product_id = ?"),
                  {cart, product})
        .toDouble();
  }

  void open(int width = 1280, int height = 800) {
    ASSERT_TRUE(window->load());
    window->window()->resize(width, height);
    QQmlEngine* engine = qmlEngine(window->window());
    QQmlComponent component(engine);
    component.setData(kHost, QUrl(QStringLiteral("qrc:/tests/CartHost.qml")));
    QObject* made = component.create(engine->rootContext());
    ASSERT_TRUE(made) << component.errorString().toStdString();
    host = qobject_cast<QQuickItem*>(made);
    host->setParentItem(window->window()->contentItem());
    host->setZ(1000);
    ASSERT_TRUE(waitUntil([&] { return cart()->property("hasSelectedCart").toBool(); }, 20s));
  }

  QObject* cart() const {
    return qvariant_cast<QObject*>(window->app().property("cartWatcherBloc"));
  }
  QObject* buyers() const {
    return qvariant_cast<QObject*>(window->app().property("buyersWatcherBloc"));
  }
  QQuickItem* find(const QString& name) const { return window->find(name); }
  QQuickItem* item(const QString& name) const {
    auto* found = find(name);
    if (!found) ADD_FAILURE() << "no item " << name.toStdString();
    return found;
  }
  // An answer of the question asked as `question`, once it is there to be pressed (a dialog
  // fades in as it opens).
  QQuickItem* answer(const char* question, const char* name) const {
    QQuickItem* found = nullptr;
    waitUntil([&] {
      found = child(find(QString::fromLatin1(question)), QString::fromLatin1(name));
      return found && test::inPlace(found);
    });
    if (!found) ADD_FAILURE() << "no answer " << name << " of " << question;
    return found;
  }
  // A visible item of this name inside `scope`.
  static QQuickItem* child(QQuickItem* scope, const QString& name) {
    for (auto* c : itemsBelow(scope))
      if (c != scope && c->objectName() == name && reallyVisible(c)) return c;
    return nullptr;
  }
  // Everything in the window, the dialogs' overlay included.
  QQuickItem* root() const {
    QQuickItem* top = window->window()->contentItem();
    while (top->parentItem()) top = top->parentItem();
    return top;
  }
  QString textOf(QQuickItem* scope, const QString& name) const {
    auto* c = child(scope, name);
    return c ? c->property("text").toString() : QString();
  }
  bool showsText(const QString& text) const { return window->showsText(text); }
  bool shown(const QString& name) const {
    auto* i = find(name);
    return i && i->isVisible();
  }
  // Lists lay their rows out when the window polishes, and may then release a row they made
  // before it: find what to press only once that is done.
  void settle() {
    ASSERT_TRUE(waitUntil([&] { return !QQuickTest::qIsPolishScheduled(window->window()); }));
  }
  void click(QQuickItem* target) {
    ASSERT_TRUE(target);
    QPointer<QQuickItem> alive(target);
    settle();
    ASSERT_TRUE(alive) << "the list released the row while it laid itself out";
    window->click(target);
  }
  QQuickItem* line(qint64 productId) const {
    for (auto* tile : itemsBelow(root())) {
      if (tile->objectName().startsWith(QLatin1String("cartLine")) &&
          tile->property("productId").toLongLong() == productId && reallyVisible(tile))
        return tile;
    }
    return nullptr;
  }
  // The body of an open dialog.
  QQuickItem* dialog(const char* name) const {
    return child(root(), QString::fromLatin1(name) + QLatin1String("Body"));
  }
  bool dialogOpen(const char* name) const { return dialog(name) != nullptr; }
  // Open, with the keyboard in the field it starts in.
  bool dialogReady(const char* name, const char* startField) {
    auto* f = dialog(name) ? field(dialog(name), startField) : nullptr;
    return f && f->hasActiveFocus();
  }
  // Closed and gone with its modal cover, so the next click reaches the screen.
  bool dialogGone(const char* name) const {
    const QString body = QString::fromLatin1(name) + QLatin1String("Body");
    for (auto* i : itemsBelow(root()))
      if (i->objectName() == body) return false;
    return true;
  }
  // Whether the dialog of this body is open, and not on its way out.
  static bool stillOpen(QQuickItem* body) {
    for (QQuickItem* i = body; i; i = i->parentItem())
      if (QObject* popup = i->parent(); popup && popup->inherits("QQuickPopup"))
        return popup->property("opened").toBool();
    return false;
  }
  // Keys delivered one after another within one pass of the event loop, as a fast typist's or
  // a keyboard wedge's are: nothing posted meanwhile (a form's judgement of a key) runs between
  // them.
  // At a person's pace by the keys' own times (keys with no time between them read as a
  // scanner's), all sent before the event loop turns.
  void keysInOnePass(std::initializer_list<std::pair<int, const char*>> keys) {
    for (const auto& [key, text] : keys)
      test::keyAt(window->window(), key, QString::fromLatin1(text), 80);
  }
  QQuickItem* field(QQuickItem* scope, const char* name) {
    auto* f = child(scope, QString::fromLatin1(name));
    return f ? qvariant_cast<QQuickItem*>(f->property("field")) : nullptr;
  }
  // Types into a field as the cashier would, replacing what it held.
  void type(QQuickItem* input, const QString& text) {
    ASSERT_TRUE(input);
    input->forceActiveFocus();
    ASSERT_TRUE(waitUntil([&] { return input->hasActiveFocus(); }));
    QMetaObject::invokeMethod(input, "selectAll");
    QTest::keyClick(window->window(), Qt::Key_Backspace);
    test::typeAsAPerson(window->window(), text);
  }
  QString fieldText(QQuickItem* scope, const char* name) {
    auto* f = field(scope, name);
    return f ? f->property("text").toString() : QString();
  }

  void closeView() {
    delete host;
    host = nullptr;
    window.reset();
  }
  QObject* panel() const { return qvariant_cast<QObject*>(host->property("panel")); }
  QStringList notices() const {
    QStringList out;
    for (const auto& n : NotificationQueue::instance().notices()) out << n.message;
    return out;
  }
  bool noticeContains(const char* text) const {
    const QStringList all = notices();
    return std::any_of(all.begin(), all.end(),
                       [&](const QString& n) { return n.contains(QLatin1String(text)); });
  }
  bool enabled(QQuickItem* scope, const char* name) {
    auto* c = child(scope, QString::fromLatin1(name));
    return c && c->isEnabled();
  }
  QString lineText(qint64 product, const char* name) { return textOf(line(product), name); }
  // A button of a cart line, or of the question open over it.
  void press(qint64 product, const char* button) {
    settle();
    click(child(line(product), QString::fromLatin1(button)));
  }
  QString selectedBuyerLabel() {
    for (auto* b : itemsBelow(root()))
      if (b->objectName().startsWith(QLatin1String("buyerButton")) && reallyVisible(b) &&
          b->property("selected").toBool())
        return b->objectName();
    return {};
  }
  int buyerButtons() {
    int n = 0;
    for (auto* b : itemsBelow(root()))
      if (b->objectName().startsWith(QLatin1String("buyerButton")) && reallyVisible(b)) ++n;
    return n;
  }
  void addOrder(const QString& id, double total, bool invalidated, bool refunded,
                std::optional<qint64> externalId, qint64 staff = 7) {
    static qint64 cartId = 1000;  // carts of past sales are gone
    ++cartId;
    exec(QStringLiteral("INSERT INTO orders (id, cart_id, staff_id, total_price, "
                        "total_price_without_discount, date, is_refunded, invalidated, "
                        "external_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {id, cartId, staff, total, total, QDateTime::currentSecsSinceEpoch() - 60,
          refunded ? 1 : 0, invalidated ? 1 : 0, externalId ? QVariant(*externalId) : QVariant()});
  }

  test::ShellFakes fakes;
  std::unique_ptr<test::ShellWindow> window;
  QQuickItem* host = nullptr;
};

TEST_F(CartPanelTest, LinesShowPricesStepsAndStock) {
  seed();
  open();
  const qint64 c = firstCart();
  addLine(c, 1, 3);
  addLine(c, 2, 0.75);
  addLine(c, 3, 2);
  addLine(c, 4, 9, 2500);
  ASSERT_TRUE(waitUntil([&] { return line(1) && line(2) && line(3) && line(4); }));
  EXPECT_EQ(test::badlyNamedControlsInEveryLanguage(*window), "");

  struct Case {
    qint64 product;
    const char* total;
    const char* quantity;
    const char* stock;
    bool minus, plus;
  };
  // Newest first: the water is number 1; 0.75 kg at 400 is 300.
  const std::vector<Case> cases{
      {1, "36,000 sum", "3", "", true, true},
      {2, "300 sum", "0.750", "In stock: 4.250 kg", false, true},
      // 0.5 m left: the plus of a metre product still works, the state holder caps it.
      {3, "3,000 sum", "2", "In stock: 0.500 m", true, true},
      {4, "22,500 sum", "9", "In stock: 1 pcs", true, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.product);
    auto* tile = line(k.product);
    EXPECT_EQ(textOf(tile, "lineTotal"), k.total);
    EXPECT_EQ(textOf(tile, "quantityText"), k.quantity);
    EXPECT_EQ(textOf(tile, "stockText"), k.stock);
    EXPECT_EQ(child(tile, "minusButton")->isEnabled(), k.minus);
    EXPECT_EQ(child(tile, "plusButton")->isEnabled(), k.plus);
  }
  EXPECT_TRUE(textOf(line(4), "lineTitle").contains("1. </font>Bottled water"));
  EXPECT_TRUE(child(line(4), "fullTotal")) << "the discounted water shows its struck full total";
  EXPECT_FALSE(child(line(1), "fullTotal"));
  EXPECT_EQ(textOf(line(4), "fullTotal"), "27,000 sum");
  EXPECT_EQ(textOf(line(1), "unitPrice"), "12,000 sum");
  EXPECT_FALSE(child(line(1), "customPriceButton")) << "the organisation allows no custom prices";
  EXPECT_EQ(item("cartTotal")->property("text").toString(), "61,800 sum");

  // Steps go to the database: the metre line is capped at its stock.
  press(3, "plusButton");
  ASSERT_TRUE(waitUntil([&] { return quantityOf(c, 3) == 2.5; }));
  ASSERT_TRUE(waitUntil([&] { return textOf(line(3), "quantityText") == "2.500"; }));
  EXPECT_FALSE(child(line(3), "plusButton")->isEnabled());
  press(1, "minusButton");
  ASSERT_TRUE(waitUntil([&] { return quantityOf(c, 1) == 2; }));

  // Delete asks first, naming the line; No keeps the line, Yes removes it and renumbers the
  // rest.
  press(1, "deleteLineButton");
  ASSERT_TRUE(waitUntil([&] { return shown("deleteLineConfirmation"); }));
  EXPECT_EQ(item("deleteLineConfirmation")->property("message").toString(), "Green tea, 100 bags");
  click(answer("deleteLineConfirmation", "coverNo"));
  ASSERT_TRUE(waitUntil([&] { return !shown("deleteLineConfirmation"); }));
  EXPECT_TRUE(line(1));
  press(4, "deleteLineButton");
  ASSERT_TRUE(waitUntil([&] { return shown("deleteLineConfirmation"); }));
  EXPECT_EQ(item("deleteLineConfirmation")->property("message").toString(), "Bottled water 1.5 l");
  click(answer("deleteLineConfirmation", "coverYes"));
  ASSERT_TRUE(waitUntil([&] { return line(4) == nullptr; }));
  ASSERT_TRUE(waitUntil([&] { return textOf(line(3), "lineTitle").contains("1. </font>Ribbon"); }));
}

// Journey "Adjust a line": a line sold by the kilogram at 400 per kg with 5 kg in stock.
TEST_F(CartPanelTest, AdjustALineByMoneyUnitsStockCustomPriceAndClear) {
  seed(true);
  open();
  const qint64 c = firstCart();
  addLine(c, 2, 1);
  ASSERT_TRUE(waitUntil([&] { return line(2) != nullptr; }));

  press(2, "quantityButton");
  ASSERT_TRUE(waitUntil([&] { return dialogReady("quantityDialog", "quantityField"); }));
  auto* d = dialog("quantityDialog");
  EXPECT_EQ(textOf(d, "dialogTitle"), "Changing weight");
  EXPECT_EQ(textOf(d, "stock"), "5 kg") << "written as the line below writes a stock";
  EXPECT_EQ(fieldText(d, "quantityField"), "1");
  EXPECT_EQ(fieldText(d, "moneyField"), "400");
  EXPECT_FALSE(enabled(d, "updateButton")) << "the form starts invalid";
  type(field(d, "moneyField"), QStringLiteral("100"));
  ASSERT_TRUE(waitUntil([&] { return fieldText(d, "quantityField") == "0.250"; }));
  click(child(d, "unit1"));
  ASSERT_TRUE(waitUntil([&] { return fieldText(d, "quantityField") == "250"; }));
  EXPECT_EQ(fieldText(d, "moneyField"), "100");
  ASSERT_TRUE(waitUntil([&] { return enabled(d, "updateButton"); }));
  click(child(d, "updateButton"));
  ASSERT_TRUE(waitUntil([&] { return dialogGone("quantityDialog"); }));
  ASSERT_TRUE(waitUntil([&] { return quantityOf(c, 2) == 0.25; }));
  ASSERT_TRUE(waitUntil([&] { return lineText(2, "quantityText") == "0.250"; }));

  // More than the stock: both fields are reset to what is in stock, without a message.
  press(2, "quantityButton");
  ASSERT_TRUE(waitUntil([&] { return dialogReady("quantityDialog", "quantityField"); }));
  d = dialog("quantityDialog");
  type(field(d, "quantityField"), QStringLiteral("7"));
  ASSERT_TRUE(waitUntil([&] {
    return fieldText(d, "quantityField") == "5" && fieldText(d, "moneyField") == "2000";
  }));
  EXPECT_EQ(textOf(d, "fieldError"), "");
  // An amount that buys 0.000 kg is refused on Enter: the dialog stays open and says why.
  type(field(d, "moneyField"), QStringLiteral("0.1"));
  ASSERT_TRUE(waitUntil([&] { return fieldText(d, "quantityField") == "0.000"; }));
  QTest::keyClick(window->window(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil(
      [&] { return textOf(d, "writeFailure") == "Value must be greater than or equal to 1."; }));
  EXPECT_TRUE(dialogOpen("quantityDialog"));
  EXPECT_EQ(quantityOf(c, 2), 0.25);
  click(child(d, "cancelButton"));
  ASSERT_TRUE(waitUntil([&] { return dialogGone("quantityDialog"); }));

  // 20 % of 400 is 80 per kg: the line shows the struck full total beside the new one.
  press(2, "customPriceButton");
  ASSERT_TRUE(waitUntil([&] { return dialogReady("customPriceDialog", "customPriceField"); }));
  d = dialog("customPriceDialog");
  EXPECT_EQ(fieldText(d, "customPriceField"), "") << "no custom price yet";
  EXPECT_FALSE(enabled(d, "saveButton"));
  click(child(d, "percentage20"));
  ASSERT_TRUE(waitUntil([&] { return fieldText(d, "customPriceField") == "80"; }));
  ASSERT_TRUE(waitUntil([&] { return enabled(d, "saveButton"); }));
  click(child(d, "saveButton"));
  ASSERT_TRUE(waitUntil([&] { return dialogGone("customPriceDialog"); }));
  ASSERT_TRUE(waitUntil([&] { return lineText(2, "fullTotal") == "100 sum"; }));
  EXPECT_EQ(lineText(2, "lineTotal"), "20 sum");
  EXPECT_EQ(item("cartTotal")->property("text").toString(), "20 sum");

  // Clear and confirm: the empty cart. A line's open question gives way to the cart's, should
  // the panel ask it meanwhile, so that two questions never stack.
  press(2, "deleteLineButton");
  ASSERT_TRUE(waitUntil([&] { return shown("deleteLineConfirmation"); }));
  QMetaObject::invokeMethod(panel(), "askToClear");
  ASSERT_TRUE(waitUntil([&] { return shown("clearCartConfirmation"); }));
  EXPECT_TRUE(waitUntil([&] { return !shown("deleteLineConfirmation"); }));
  click(answer("clearCartConfirmation", "coverYes"));
  ASSERT_TRUE(waitUntil([&] { return shown("emptyCart"); }));
  EXPECT_TRUE(waitUntil([&] { return !shown("clearCartConfirmation"); }));
  EXPECT_FALSE(item("clearCartButton")->isEnabled());
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM cart_items")).toInt(), 0);
}

// A cashier types over a correction 20 ms later: 7 becomes 71, over the stock of 10, and the
// dialog puts the stock in; Ctrl+A and 3 replace it. The fields end as the newest text says,
// the clamp never lands on what was typed after it. The same by money in the measured dialog.
TEST_F(CartPanelTest, ACorrectionNeverLandsOnWhatWasTypedAfterIt) {
  seed();
  open();
  const qint64 c = firstCart();
  addLine(c, 4, 7);
  addLine(c, 2, 1);
  ASSERT_TRUE(waitUntil([&] { return line(4) != nullptr && line(2) != nullptr; }));
  struct Case {
    qint64 product;
    const char* field;
    const char* over;  // typed after the field's text: over the stock
    const char* quantity;
    const char* money;
  };
  for (const Case& k : {Case{4, "quantityField", "1", "3", "9,000"},
                        Case{2, "moneyField", "0000", "0.008", "3"}}) {
    SCOPED_TRACE(k.field);
    press(k.product, "quantityButton");
    ASSERT_TRUE(waitUntil([&] { return dialogReady("quantityDialog", "quantityField"); }));
    auto* d = dialog("quantityDialog");
    auto* input = field(d, k.field);
    input->forceActiveFocus();
    ASSERT_TRUE(waitUntil([&] { return input->hasActiveFocus(); }));
    test::keyAt(window->window(), Qt::Key_End, QString(), 300);
    for (const char* c = k.over; *c; ++c)
      test::keyAt(window->window(), *c, QString(QChar::fromLatin1(*c)), 20);
    test::keyAt(window->window(), Qt::Key_A, QStringLiteral("\x01"), 20, Qt::ControlModifier);
    test::keyAt(window->window(), Qt::Key_3, QStringLiteral("3"), 20);
    ASSERT_TRUE(test::keysHandedOn());
    EXPECT_EQ(fieldText(d, "quantityField"), QString::fromLatin1(k.quantity));
    EXPECT_EQ(fieldText(d, "moneyField"), QString::fromLatin1(k.money));
    click(child(d, "cancelButton"));
    ASSERT_TRUE(waitUntil([&] { return dialogGone("quantityDialog"); }));
  }
}

TEST_F(CartPanelTest, QuantityAndCustomPriceFormsRefuseWhatIsNotAPrice) {
  seed(true);
  open();
  const qint64 c = firstCart();
  exec(QStringLiteral("UPDATE products SET in_stock = 5000 WHERE id = 1"));
  addLine(c, 1, 1500, 10000);
  ASSERT_TRUE(waitUntil([&] { return lineText(1, "quantityText") == "1500"; }));

  // Pieces: the quantity without grouping, the read-only total grouped, at the custom price, as
  // it opens and as a typed quantity rewrites it.
  press(1, "quantityButton");
  ASSERT_TRUE(waitUntil([&] { return dialogReady("quantityDialog", "quantityField"); }));
  auto* d = dialog("quantityDialog");
  EXPECT_EQ(textOf(d, "dialogTitle"), "Changing quantity");
  EXPECT_EQ(fieldText(d, "quantityField"), "1500");
  EXPECT_EQ(fieldText(d, "moneyField"), "15,000,000");
  struct Case {
    const char* typed;
    const char* message;
    const char* total;
  };
  for (const Case& k : {Case{"1,5", "Only numbers can be written here.", nullptr},
                        Case{"0", "Value must be greater than or equal to 1.", nullptr},
                        Case{"1200", "", "12,000,000"}, Case{"1.5", "", "15,000"}}) {
    SCOPED_TRACE(k.typed);
    type(field(d, "quantityField"), QString::fromLatin1(k.typed));
    ASSERT_TRUE(waitUntil([&] { return textOf(d, "fieldError") == k.message; }));
    EXPECT_EQ(enabled(d, "updateButton"), k.total != nullptr);
    if (k.total) ASSERT_TRUE(waitUntil([&] { return fieldText(d, "moneyField") == k.total; }));
  }
  // Keys and the Enter after them in one pass of the event loop: the form, which judged only
  // "0" so far, stores what the field holds at the Enter.
  type(field(d, "quantityField"), QStringLiteral("0"));
  ASSERT_TRUE(waitUntil([&] { return !enabled(d, "updateButton"); }));
  keysInOnePass({{Qt::Key_Backspace, ""},
                 {Qt::Key_1, "1"},
                 {Qt::Key_Period, "."},
                 {Qt::Key_5, "5"},
                 {Qt::Key_Return, "\r"}});
  ASSERT_TRUE(waitUntil([&] { return quantityOf(c, 1) == 1.5; }));
  ASSERT_TRUE(waitUntil([&] { return dialogGone("quantityDialog"); }));

  // The custom price field opens with the line's price; 12. and above the price are refused.
  press(1, "customPriceButton");
  ASSERT_TRUE(waitUntil([&] { return dialogReady("customPriceDialog", "customPriceField"); }));
  d = dialog("customPriceDialog");
  EXPECT_EQ(fieldText(d, "customPriceField"), "10000");
  EXPECT_EQ(textOf(d, "productPrice"), "12,000 sum");
  for (const Case& k :
       {Case{"12.", "Only numbers can be written here.", nullptr},
        Case{"12001", "The custom price cannot be higher than the product price", nullptr},
        Case{"12000", "", "ok"}, Case{"0", "", "ok"}}) {
    SCOPED_TRACE(k.typed);
    type(field(d, "customPriceField"), QString::fromLatin1(k.typed));
    ASSERT_TRUE(waitUntil([&] {
      return textOf(d, "fieldError") == k.message &&
             enabled(d, "saveButton") == (k.total != nullptr);
    }));
  }
  // A key that takes the price over the product's and the Enter that follows it in the same
  // pass of the event loop, before the form has judged the key: refused with its reason, the
  // dialog stays open and nothing is stored.
  type(field(d, "customPriceField"), QStringLiteral("1200"));
  ASSERT_TRUE(waitUntil([&] { return enabled(d, "saveButton"); }));
  keysInOnePass({{Qt::Key_1, "1"}, {Qt::Key_Return, "\r"}});
  ASSERT_TRUE(test::waitIdle());
  EXPECT_TRUE(stillOpen(d));
  EXPECT_EQ(textOf(d, "fieldError"), "The custom price cannot be higher than the product price");
  EXPECT_EQ(scalar(QStringLiteral("SELECT custom_price FROM cart_items")).toDouble(), 10000);
  // Saving 0 takes the custom price away; the dialog closes once it is stored.
  type(field(d, "customPriceField"), QStringLiteral("0"));
  QTest::keyClick(window->window(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return dialogGone("customPriceDialog"); }));
  ASSERT_TRUE(waitUntil([&] {
    return scalar(QStringLiteral("SELECT custom_price FROM cart_items")).toDouble() == 0;
  }));
  ASSERT_TRUE(waitUntil([&] { return lineText(1, "lineTotal") == "18,000 sum"; }));

  // A write that fails is reported, and the dialog stays with the price typed, to try again.
  exec(
      QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON cart_items "
                     "BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));
  press(1, "customPriceButton");
  ASSERT_TRUE(waitUntil([&] { return dialogReady("customPriceDialog", "customPriceField"); }));
  d = dialog("customPriceDialog");
  type(field(d, "customPriceField"), QStringLiteral("9000"));
  ASSERT_TRUE(waitUntil([&] { return enabled(d, "saveButton"); }));
  click(child(d, "saveButton"));
  ASSERT_TRUE(waitUntil([&] { return noticeContains("disk is full"); }));
  ASSERT_TRUE(test::waitIdle());
  EXPECT_TRUE(stillOpen(d));
  EXPECT_EQ(fieldText(d, "customPriceField"), "9000");
  EXPECT_TRUE(enabled(d, "saveButton"));
  EXPECT_EQ(lineText(1, "lineTotal"), "18,000 sum");
  exec(QStringLiteral("DROP TRIGGER refuse"));
  click(child(d, "saveButton"));
  ASSERT_TRUE(waitUntil([&] { return dialogGone("customPriceDialog"); }));
  ASSERT_TRUE(waitUntil([&] { return lineText(1, "lineTotal") == "13,500 sum"; }));
}

// Journey "Several buyers", with a restart that keeps the carts.
TEST_F(CartPanelTest, SeveralBuyersKeepTheirOwnLinesAcrossARestart) {
  seed();
  open();
  const qint64 first = firstCart();
  EXPECT_FALSE(item("newBuyerButton")->isEnabled()) << "an empty cart gets no empty sibling";
  addLine(first, 1, 2);
  ASSERT_TRUE(waitUntil([&] { return item("newBuyerButton")->isEnabled(); }));
  click(item("newBuyerButton"));
  ASSERT_TRUE(
      waitUntil([&] { return buyerButtons() == 2 && selectedBuyerLabel() == "buyerButton1"; }));
  ASSERT_TRUE(waitUntil([&] { return shown("emptyCart"); }));
  EXPECT_TRUE(showsText("Buyer 2"));
  const qint64 second = buyers()->property("selectedBuyerId").toLongLong();
  addLine(second, 4, 3);
  ASSERT_TRUE(waitUntil([&] { return line(4) && !line(1); }));

  click(item("buyerButton0"));
  ASSERT_TRUE(waitUntil([&] { return line(1) && !line(4); }));
  EXPECT_FALSE(shown("buyerMenu"));

  // A third buyer; removing Buyer 2 selects the former Buyer 3, now labelled Buyer 2.
  click(item("newBuyerButton"));
  ASSERT_TRUE(
      waitUntil([&] { return buyerButtons() == 3 && selectedBuyerLabel() == "buyerButton2"; }));
  const qint64 third = buyers()->property("selectedBuyerId").toLongLong();
  addLine(third, 3, 1);
  click(item("buyerButton1"));
  ASSERT_TRUE(waitUntil([&] { return line(4) != nullptr; }));
  click(item("buyerButton1"));  // the selected buyer: its menu
  ASSERT_TRUE(waitUntil([&] { return shown("deleteBuyer"); }));
  ASSERT_TRUE(window->shownPopup("buyerMenu"));
  EXPECT_EQ(window->shownPopup("buyerMenu")->property("currentIndex"), -1)
      << "opened by the pointer";
  click(item("deleteBuyer"));
  ASSERT_TRUE(waitUntil([&] {
    return buyerButtons() == 2 && buyers()->property("selectedBuyerId").toLongLong() == third;
  }));
  ASSERT_TRUE(waitUntil([&] { return line(3) && !line(4); }));
  EXPECT_EQ(selectedBuyerLabel(), "buyerButton1");

  // Quit and start again: the carts and their lines are still there.
  closeView();
  window = std::make_unique<test::ShellWindow>(fakes);
  open();
  ASSERT_TRUE(waitUntil([&] { return buyerButtons() == 2 && (line(1) || line(3)); }));
  const bool firstShown = line(1) != nullptr;
  click(item(firstShown ? "buyerButton1" : "buyerButton0"));
  ASSERT_TRUE(waitUntil([&] { return line(firstShown ? 3 : 1) != nullptr; }));
}

// The selected buyer pressed from the keyboard (Return, the keypad's Enter or Space) opens its
// menu with Delete current, and each of those keys deletes the buyer at once, as it presses any
// focused button.
TEST_F(CartPanelTest, TheBuyersMenuOpenedByKeysTakesThemAtOnce) {
  seed();
  open();
  addLine(firstCart(), 1, 1);
  struct Key {
    const char* name;
    Qt::Key key;
    const char* text;
    Qt::KeyboardModifiers modifiers;
  };
  const Key kReturn{"Return", Qt::Key_Return, "\r", {}};
  const Key kEnter{"the keypad's Enter", Qt::Key_Enter, "\r", Qt::KeypadModifier};
  const Key kSpace{"Space", Qt::Key_Space, " ", {}};
  struct Case {
    Key opens;
    Key deletes;
  };
  const Case cases[] = {{kReturn, kReturn}, {kEnter, kEnter}, {kSpace, kSpace}, {kReturn, kSpace}};
  // A buyer for each case to delete, and one to stay.
  for (int buyers = 1; buyers <= int(std::size(cases)); ++buyers) {
    const int before = buyerButtons();
    const qint64 last = this->buyers()->property("selectedBuyerId").toLongLong();
    ASSERT_TRUE(waitUntil([&] { return item("newBuyerButton")->isEnabled(); }));
    click(item("newBuyerButton"));
    ASSERT_TRUE(waitUntil([&] {
      return buyerButtons() == before + 1 &&
             this->buyers()->property("selectedBuyerId").toLongLong() != last;
    }));
    addLine(this->buyers()->property("selectedBuyerId").toLongLong(), 1, 1);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.opens.name) + " opens, " + c.deletes.name + " deletes");
    const int before = buyerButtons();
    const qint64 selected = this->buyers()->property("selectedBuyerId").toLongLong();
    QQuickItem* button = item(selectedBuyerLabel());
    ASSERT_TRUE(button);
    button->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return button->hasActiveFocus(); }));
    test::keyAt(window->window(), c.opens.key, QString::fromLatin1(c.opens.text), 300,
                c.opens.modifiers);
    QPointer<QObject> menu;
    ASSERT_TRUE(waitUntil([&] {
      menu = window->shownPopup("buyerMenu");
      auto* remove = find("deleteBuyer");
      return menu && menu->property("opened").toBool() && menu->property("currentIndex") == 0 &&
             remove && remove->hasActiveFocus() && remove->property("highlighted").toBool();
    })) << "Delete is current";
    test::keyAt(window->window(), c.deletes.key, QString::fromLatin1(c.deletes.text), 300,
                c.deletes.modifiers);
    ASSERT_TRUE(test::keysHandedOn());
    ASSERT_TRUE(waitUntil([&] {
      return buyerButtons() == before - 1 && (!menu || !menu->property("visible").toBool()) &&
             this->buyers()->property("selectedBuyerId").toLongLong() != selected;
    }));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM carts WHERE id = ?"), {selected}), 0);
    // The keyboard is on the buyer chosen in the deleted one's place.
    ASSERT_TRUE(waitUntil([&] {
      QQuickItem* now = item(selectedBuyerLabel());
      return now && now->hasActiveFocus() && now->property("visualFocus").toBool();
    })) << (window->window()->activeFocusItem()
                ? window->window()->activeFocusItem()->objectName().toStdString()
                : "nothing");
  }
  EXPECT_EQ(buyerButtons(), 1);
}

// A screen reader hears which buyer is chosen and, in a weighed line's quantity dialog, each
// unit by its name and which is chosen; a press through the bus moves the choice as a tap does.
TEST_F(CartPanelTest, AReaderHearsWhichBuyerAndWhichUnitAreChosen) {
  QAccessible::setActive(true);
  seed(true);
  open();
  const qint64 first = firstCart();
  addLine(first, 2, 1);
  ASSERT_TRUE(waitUntil([&] { return item("newBuyerButton")->isEnabled(); }));
  click(item("newBuyerButton"));
  ASSERT_TRUE(
      waitUntil([&] { return buyerButtons() == 2 && selectedBuyerLabel() == "buyerButton1"; }));
  // Each control's name, and whether it reads chosen, one line each.
  const auto heard = [&](QQuickItem* scope, const QStringList& names) {
    QStringList out;
    for (const QString& name : names) {
      QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(child(scope, name));
      if (!iface) {
        out << name + QStringLiteral(": nothing");
        continue;
      }
      const QAccessible::State state = iface->state();
      out << QStringLiteral("%1 %2%3").arg(iface->text(QAccessible::Name),
                                          state.checkable ? QStringLiteral("checkable") : QString(),
                                          state.checked ? QStringLiteral(" checked") : QString());
    }
    return out;
  };
  const QStringList buyerButtons{"buyerButton0", "buyerButton1"};
  EXPECT_EQ(heard(root(), buyerButtons),
            (QStringList{"Buyer 1 checkable", "Buyer 2 checkable checked"}));
  ASSERT_TRUE(test::pressAccessibly(item("buyerButton0")));
  EXPECT_TRUE(waitUntil([&] {
    return heard(root(), buyerButtons) == QStringList{"Buyer 1 checkable checked", "Buyer 2 checkable"};
  })) << heard(root(), buyerButtons).join(u'\n').toStdString();

  ASSERT_TRUE(waitUntil([&] { return child(line(2), "quantityButton") != nullptr; }));
  press(2, "quantityButton");
  ASSERT_TRUE(waitUntil([&] { return dialogReady("quantityDialog", "quantityField"); }));
  auto* d = dialog("quantityDialog");
  const QStringList units{"unit0", "unit1"};
  EXPECT_EQ(heard(d, units), (QStringList{"kilogram checkable checked", "gram checkable"}));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(child(d, "unit0"))->role(),
            QAccessible::RadioButton);
  ASSERT_TRUE(test::pressAccessibly(child(d, "unit1")));
  ASSERT_TRUE(waitUntil([&] { return fieldText(d, "quantityField") == "1000"; }));
  EXPECT_EQ(heard(d, units), (QStringList{"kilogram checkable", "gram checkable checked"}));
}

// A bar too narrow for every buyer keeps the profile and New Buyer whole at its ends and
// scrolls only the buyers, with an arrow at each end that has more beyond it.
TEST_F(CartPanelTest, ANarrowBuyersBarScrollsOnlyItsBuyers) {
  seed();
  open(400, 800);
  for (int count = 2; count <= 4; ++count) {
    const qint64 selected = buyers()->property("selectedBuyerId").toLongLong();
    addLine(selected, 1, 1);
    ASSERT_TRUE(waitUntil([&] { return item("newBuyerButton")->isEnabled(); }));
    click(item("newBuyerButton"));
    ASSERT_TRUE(waitUntil([&] {
      return buyerButtons() == count &&
             buyers()->property("selectedBuyerId").toLongLong() != selected;
    }));
  }
  test::waitStill(window->window());
  const auto whole = [&](const char* name) {
    QQuickItem* it = item(name);
    const QRectF box = it->mapRectToScene(QRectF(0, 0, it->width(), it->height()));
    return box.left() >= 0 && box.right() <= window->window()->width();
  };
  EXPECT_TRUE(whole("profileButton"));
  EXPECT_TRUE(whole("newBuyerButton"));
  // The newest buyer is selected and in sight; the first ones lie beyond the left end.
  QQuickItem* strip = item("buyersStrip");
  const auto active = [&](const char* arrow) { return item(arrow)->isEnabled(); };
  ASSERT_TRUE(waitUntil([&] { return active("buyersBack") && !active("buyersOn"); }));
  const qreal end = strip->property("contentX").toReal();
  click(item("buyersBack"));
  ASSERT_TRUE(waitUntil([&] {
    return strip->property("contentX").toReal() < end && test::still(window->window());
  }));
  EXPECT_TRUE(active("buyersOn"));
  EXPECT_EQ(test::outOfReach(*window->window()), QStringList{});

  // The keyboard walks the buyers back from New Buyer with Shift+Tab and on again with Tab: each
  // buyer it reaches comes into sight whole, and no buyer is shown in part.
  const auto inSight = [&](const QString& name) {
    QQuickItem* buyer = item(name);
    const QRectF box = buyer->mapRectToItem(strip, QRectF(0, 0, buyer->width(), buyer->height()));
    return buyer->hasActiveFocus() && box.left() >= -0.5 && box.right() <= strip->width() + 0.5 &&
           test::buyersBarFaults(*window->window()).filter(QStringLiteral("in part")).isEmpty();
  };
  item("newBuyerButton")->forceActiveFocus(Qt::TabFocusReason);
  for (const auto& [back, buyer] : {std::pair{true, 3}, {true, 2}, {true, 1}, {true, 0},
                                     {false, 1}, {false, 2}, {false, 3}}) {
    test::keyAt(window->window(), back ? Qt::Key_Backtab : Qt::Key_Tab, QString(), 300,
                back ? Qt::ShiftModifier : Qt::NoModifier);
    const QString name = QStringLiteral("buyerButton%1").arg(buyer);
    EXPECT_TRUE(waitUntil([&] { return inSight(name); }))
        << name.toStdString() << ": "
        << test::buyersBarFaults(*window->window()).join('\n').toStdString();
  }
}

// The bar shows whole buyers only, with one, two or many, at every size and in the language
// with the longest labels: no buyer squeezed or cut between the arrows, no arrow where there is
// nothing to scroll to, the selected one in sight.
TEST_F(CartPanelTest, TheBuyersBarShowsWholeBuyersWithOneTwoOrMany) {
  seed();
  open();
  auto* bloc = buyers();
  for (const int count : {1, 2, 7}) {
    while (bloc->property("buyerCount").toInt() < count) {
      const int before = bloc->property("buyerCount").toInt();
      QMetaObject::invokeMethod(bloc, "addBuyer");
      ASSERT_TRUE(waitUntil([&] { return bloc->property("buyerCount").toInt() == before + 1; }));
    }
    for (const char* language : {"en", "ru"}) {
      window->app().theme()->changeLanguage(QString::fromLatin1(language));
      ASSERT_TRUE(waitUntil([&] { return window->app().theme()->locale() == language; }));
      for (const QSize size : {QSize(1280, 800), QSize(800, 1280), QSize(400, 800)}) {
        test::resizeForShot(*window->window(), size);
        QStringList faults;
        EXPECT_TRUE(waitUntil([&] {
          return (faults = test::buyersBarFaults(*window->window())).isEmpty();
        }, 2s)) << count << " buyers, " << language << " at " << size.width() << ":\n  "
                << faults.join("\n  ").toStdString();
      }
    }
  }
  window->app().theme()->changeLanguage(QStringLiteral("en"));
}

// The question is asked for one buyer and answered for that buyer, whoever is selected when
// the answer comes.
TEST_F(CartPanelTest, ClearingAsksForTheBuyerShownAndClearsThatBuyer) {
  seed();
  open();
  const qint64 first = firstCart();
  addLine(first, 1, 2);
  ASSERT_TRUE(waitUntil([&] { return item("newBuyerButton")->isEnabled(); }));
  click(item("newBuyerButton"));
  ASSERT_TRUE(
      waitUntil([&] { return buyerButtons() == 2 && selectedBuyerLabel() == "buyerButton1"; }));
  const qint64 second = buyers()->property("selectedBuyerId").toLongLong();
  addLine(second, 4, 3);
  ASSERT_TRUE(waitUntil([&] { return line(4) != nullptr; }));

  // From the history tab, Clear brings the cart to the front with the question.
  click(item("orderHistoryTab"));
  ASSERT_TRUE(waitUntil([&] { return panel()->property("currentTab").toInt() == 1; }));
  click(item("clearCartButton"));
  ASSERT_TRUE(waitUntil([&] {
    return panel()->property("currentTab").toInt() == 0 && shown("clearCartConfirmation");
  }));
  // Another buyer, chosen meanwhile (the question keeps the bar out of reach): not asked
  // about, so no question over its lines; back again, it is there.
  QMetaObject::invokeMethod(buyers(), "selectBuyer", Q_ARG(qint64, first));
  ASSERT_TRUE(waitUntil([&] { return line(1) && !shown("clearCartConfirmation"); }));
  QMetaObject::invokeMethod(buyers(), "selectBuyer", Q_ARG(qint64, second));
  ASSERT_TRUE(waitUntil([&] { return line(4) && shown("clearCartConfirmation"); }));
  // The answer arrives just as the selection moves on: the buyer asked about is cleared.
  QMetaObject::invokeMethod(buyers(), "selectBuyer", Q_ARG(qint64, first));
  QMetaObject::invokeMethod(panel(), "confirmClear");
  ASSERT_TRUE(waitUntil([&] {
    return scalar(QStringLiteral("SELECT COUNT(*) FROM cart_items WHERE cart_id = ?"), {second})
               .toInt() == 0;
  }));
  EXPECT_EQ(quantityOf(first, 1), 2);
  ASSERT_TRUE(waitUntil([&] { return line(1) != nullptr; }));
  EXPECT_TRUE(waitUntil([&] { return !shown("clearCartConfirmation"); }));
}

TEST_F(CartPanelTest, OrderHistoryTabListsRemovesAndOpensOrders) {
  seed();
  addOrder(QStringLiteral("aaaaaaaa-0000-0000-0000-1a2b3c4d5e6f"), 125000, false, true, 4411);
  addOrder(QStringLiteral("bbbbbbbb-0000-0000-0000-00000000bad1"), 9000, true, false, std::nullopt);
  exec(
      QStringLiteral("INSERT INTO users (id, username, first_name, last_name) "
                     "VALUES (8, 'bo', 'Bo', 'Ray')"));
  exec(QStringLiteral("INSERT INTO staff_members (id, user_id, password) VALUES (8, 8, '')"));
  addOrder(QStringLiteral("cccccccc-0000-0000-0000-0000000other"), 5000, false, false, std::nullopt,
           8);
  open();
  ASSERT_TRUE(waitUntil(
      [&] { return item("orderHistoryTab")->property("text").toString() == "Order History (2)"; }));
  EXPECT_TRUE(child(item("orderHistoryTab"), "invalidOrdersDot"));
  click(item("orderHistoryTab"));
  ASSERT_TRUE(waitUntil([&] { return shown("order_1a2b3c4d5e6f"); }));
  auto* sold = item("order_1a2b3c4d5e6f");
  EXPECT_EQ(textOf(sold, "orderNumber"), "#1a2b3c4d5e6f");
  EXPECT_EQ(textOf(sold, "externalId"), "4411");
  EXPECT_EQ(textOf(sold, "orderTotal"), "125,000 sum");
  EXPECT_TRUE(child(sold, "cancelledBadge"));
  EXPECT_FALSE(child(sold, "removeOrderButton"));
  auto* bad = item("order_00000000bad1");
  EXPECT_TRUE(child(bad, "invalidBadge"));
  ASSERT_TRUE(child(bad, "removeOrderButton"));
  EXPECT_EQ(test::badlyNamedControlsInEveryLanguage(*window), "");

  QSignalSpy opened(panel(), SIGNAL(receiptRequested(QString)));
  click(sold);
  ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
  EXPECT_EQ(opened.first().first().toString(), "aaaaaaaa-0000-0000-0000-1a2b3c4d5e6f");
  // The receipt view opens over the panel; a tap beside it closes it.
  // Open, faded and scaled fully in: the tap goes to the overlay around it.
  ASSERT_TRUE(waitUntil([&] {
    auto* cheque = child(root(), "orderListCheque");
    for (auto* i = cheque; i; i = i->parentItem())
      if (i->opacity() < 0.999 || std::abs(i->scale() - 1) > 0.001) return false;
    return cheque != nullptr;
  }));
  QTest::mouseClick(window->window(), Qt::LeftButton, {}, QPoint(5, 400));
  ASSERT_TRUE(waitUntil([&] {
    const auto all = itemsBelow(root());
    return std::none_of(all.begin(), all.end(), [](QQuickItem* i) {
      return i->objectName() == QLatin1String("orderListCheque");
    });
  }));

  // A hide that fails says so and leaves the row; one that works takes it away.
  exec(
      QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON orders "
                     "BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));
  click(child(bad, "removeOrderButton"));
  ASSERT_TRUE(waitUntil([&] { return noticeContains("disk is full"); }));
  ASSERT_TRUE(waitUntil([&] { return child(bad, "removeOrderButton")->isEnabled(); }));
  exec(QStringLiteral("DROP TRIGGER refuse"));
  click(child(bad, "removeOrderButton"));
  ASSERT_TRUE(waitUntil([&] { return !shown("order_00000000bad1"); }));
  ASSERT_TRUE(waitUntil(
      [&] { return item("orderHistoryTab")->property("text").toString() == "Order History (1)"; }));
  EXPECT_FALSE(child(item("orderHistoryTab"), "invalidOrdersDot"));
}

TEST_F(CartPanelTest, SalesmanIsPickedFromASearchAndRemoved) {
  seed();
  const auto staff = [&](qint64 id, const char* user, const char* first, const char* last,
                         const char* phone, bool salesman) {
    exec(QStringLiteral("INSERT INTO users (id, username, first_name, last_name, phone_number) "
                        "VALUES (?, ?, ?, ?, ?)"),
         {id, user, first, last, phone ? QVariant(phone) : QVariant()});
    exec(QStringLiteral("INSERT INTO staff_members (id, user_id, password, is_salesman) "
                        "VALUES (?, ?, '', ?)"),
         {id, id, salesman});
  };
  staff(20, "dilya", "Dilnoza", "Karimova", "+998 90 111 22 33", true);
  staff(21, "tim", "Timur", "Aliev", nullptr, true);
  staff(22, "boss", "Karim", "Bossov", "+998 90 999", false);
  // Pictures lie on the back office's host, under the stored path.
  exec(QStringLiteral("UPDATE users SET avatar_url = '/media/avatars/tim.png' WHERE id = 21"));
  const auto savedConfig = http::ApiConfig::current();
  http::ApiConfig::current().apiEndpoint = QStringLiteral("http://127.0.0.1:9/api/");
  const auto restore = qScopeGuard([&] { http::ApiConfig::current() = savedConfig; });
  const QString timPicture = QStringLiteral("http://127.0.0.1:9/media/avatars/tim.png");
  // Nothing answers there: the avatar shows the initials instead of the picture. The refusal's
  // words are Qt's own, in the language shown when it comes back.
  test::ExpectedQmlWarning unreachablePicture(QStringLiteral("QQuickImage: "),
                                              QStringLiteral("CustomAvatarWidget.qml"));
  const auto picture = [&](QQuickItem* scope) {
    auto* avatar = child(scope, QStringLiteral("salesmanAvatar"));
    return avatar ? avatar->property("imageUrl").toString() : QStringLiteral("(none)");
  };
  // The refusal comes back a moment after the picture is asked for. An avatar still waiting for
  // it when the test ends would report it after the warning stops being expected.
  const auto refused = [&](QQuickItem* scope) {
    auto* avatar = scope ? child(scope, QStringLiteral("salesmanAvatar")) : nullptr;
    if (!avatar) return false;
    for (auto* part : avatar->childItems())
      if (qstrcmp(part->metaObject()->className(), "QQuickImage") == 0)
        return part->property("status").toInt() == 3;  // Image.Error
    return false;
  };
  open();
  host->setProperty("showSalesman", true);
  ASSERT_TRUE(waitUntil([&] { return shown("connectSalesman"); }));
  click(item("connectSalesman"));
  ASSERT_TRUE(waitUntil([&] { return dialogOpen("salesmanSelectionDialog"); }));
  auto* d = dialog("salesmanSelectionDialog");
  ASSERT_TRUE(waitUntil([&] { return textOf(d, "salesmenCount") == "2 consultants"; }));
  ASSERT_TRUE(waitUntil([&] { return child(d, "salesman_tim") != nullptr; }));
  EXPECT_EQ(picture(child(d, "salesman_tim")), timPicture);
  EXPECT_EQ(picture(child(d, "salesman_dilya")), "") << "no picture stored";
  EXPECT_EQ(test::badlyNamedControlsInEveryLanguage(*window), "");
  struct Case {
    const char* search;
    const char* count;  // null: nothing found
  };
  for (const Case& k :
       {Case{"KARIMOVA", "1 consultant"}, Case{"111 22", "1 consultant"},
        Case{"noza kar", "1 consultant"}, Case{"TIM", "1 consultant"}, Case{"bossov", nullptr}}) {
    SCOPED_TRACE(k.search);
    auto* input = child(d, "salesmanSearch");
    input->forceActiveFocus();
    QMetaObject::invokeMethod(input, "selectAll");
    QTest::keyClick(window->window(), Qt::Key_Backspace);
    for (const QChar ch : QString::fromLatin1(k.search))
      QTest::keyClick(window->window(), ch.toLatin1());
    test::keysHandedOn();
    ASSERT_TRUE(waitUntil([&] {
      return k.count ? textOf(d, "salesmenCount") == k.count : child(d, "noSalesmen") != nullptr;
    }));
  }
  EXPECT_TRUE(showsText("Nothing found here"));
  click(child(child(d, "salesmanSearch"), "clearButton"));
  ASSERT_TRUE(waitUntil([&] { return textOf(d, "salesmenCount") == "2 consultants"; }));
  // The list is rebuilt after the clear: wait for the row before pressing it.
  ASSERT_TRUE(waitUntil([&] { return refused(child(d, "salesman_tim")); }));
  click(child(d, "salesman_tim"));
  ASSERT_TRUE(waitUntil([&] { return dialogGone("salesmanSelectionDialog"); }));
  ASSERT_TRUE(waitUntil([&] { return textOf(root(), "salesmanFullName") == "Timur Aliev"; }));
  EXPECT_EQ(textOf(root(), "salesmanUsername"), "tim");
  EXPECT_EQ(picture(item("salesmanInfo")), timPicture);
  ASSERT_TRUE(waitUntil([&] { return refused(item("salesmanInfo")); }));
  EXPECT_EQ(scalar(QStringLiteral("SELECT salesman_id FROM carts WHERE id = ?"), {firstCart()})
                .toLongLong(),
            21);
  click(item("removeSalesman"));
  ASSERT_TRUE(waitUntil([&] { return shown("connectSalesman"); }));
  ASSERT_TRUE(waitUntil([&] {
    return scalar(QStringLiteral("SELECT salesman_id FROM carts WHERE id = ?"), {firstCart()})
        .isNull();
  }));
}

// Screenshots for a person to look at: every state of the panel and each dialog, at the three
// window sizes, light and dark, English and Russian.
TEST_F(CartPanelTest, Screenshots) {
  seed(true);
  addProduct(5, "Organic extra virgin olive oil, cold pressed, 1 litre glass bottle", 189500, 7, 0);
  addProduct(6, "Granulated sugar", 14000, 120.5, 1);
  const auto staff = [&](qint64 id, const char* user, const char* first, const char* last,
                         const char* phone) {
    exec(QStringLiteral("INSERT INTO users (id, username, first_name, last_name, phone_number) "
                        "VALUES (?, ?, ?, ?, ?)"),
         {id, user, first, last, phone ? QVariant(phone) : QVariant()});
    exec(QStringLiteral("INSERT INTO staff_members (id, user_id, password, is_salesman) "
                        "VALUES (?, ?, '', 1)"),
         {id, id});
  };
  staff(20, "dilya", "Dilnoza", "Karimova", "+998 90 111 22 33");
  staff(21, "tim", "Timur", "Aliev", nullptr);
  staff(22, "alex", "Alexander", "Konstantinopolsky", "+998 93 555 01 02");
  addOrder(QStringLiteral("aaaaaaaa-0000-0000-0000-1a2b3c4d5e6f"), 125000, false, true, 4411);
  addOrder(QStringLiteral("bbbbbbbb-0000-0000-0000-00000000bad1"), 9000, true, false, std::nullopt);
  addOrder(QStringLiteral("dddddddd-0000-0000-0000-7c1e55aa0b42"), 2415600, false, false, 4412);
  open();
  const qint64 first = firstCart();
  addLine(first, 1, 2);
  ASSERT_TRUE(waitUntil([&] { return item("newBuyerButton")->isEnabled(); }));
  QStringList saved;
  const auto shoot = [&](const QString& name) {
    for (const bool dark : test::shotThemes()) {
      const char* theme = dark ? "dark" : "light";
      dark ? window->app().theme()->setDarkTheme() : window->app().theme()->setLightTheme();
      for (const QSize size : test::shotSizes()) {
        test::resizeForShot(*window->window(), size);
        // A long product or salesman name takes a second line instead of losing its end.
        EXPECT_EQ(test::cutTexts(root()), QStringList{}) << name.toStdString() << " at "
                                                         << size.width();
        const QString path = test::screenshotDir() + QStringLiteral("/cart_%1_%2x%3_%4_%5.png")
                                                         .arg(name)
                                                         .arg(size.width())
                                                         .arg(size.height())
                                                         .arg(QString::fromLatin1(theme))
                                                         .arg(window->app().theme()->locale());
        test::expectInReach(*window->window(), path);
        if (test::savePicture(test::grabReadable(*window->window(), path), path)) saved << path;
      }
    }
    window->app().theme()->setLightTheme();
    window->window()->resize(1280, 800);
    test::waitStill(window->window());
  };
  // The bar with one buyer, two and many, in the language with the longest labels.
  window->app().theme()->changeLanguage(QStringLiteral("ru"));
  ASSERT_TRUE(waitUntil([&] { return window->app().theme()->locale() == "ru"; }));
  shoot(QStringLiteral("buyers_1"));
  click(item("newBuyerButton"));
  ASSERT_TRUE(
      waitUntil([&] { return buyerButtons() == 2 && selectedBuyerLabel() == "buyerButton1"; }));
  const qint64 second = buyers()->property("selectedBuyerId").toLongLong();
  shoot(QStringLiteral("buyers_2"));
  window->app().theme()->changeLanguage(QStringLiteral("en"));
  ASSERT_TRUE(waitUntil([&] { return window->app().theme()->locale() == "en"; }));
  addLine(second, 6, 2.35);
  addLine(second, 3, 2);
  addLine(second, 4, 9, 2500);
  addLine(second, 2, 0.75);
  addLine(second, 5, 1);
  ASSERT_TRUE(waitUntil([&] { return line(5) && line(2) && line(6); }));
  click(item("newBuyerButton"));
  ASSERT_TRUE(waitUntil([&] { return buyerButtons() == 3 && shown("emptyCart"); }));

  const auto closeDialog = [&](const char* name) {
    QTest::keyClick(window->window(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return dialogGone(name); }));
  };

  for (const char* language : {"en", "ru", "uz"}) {
    window->app().theme()->changeLanguage(QString::fromLatin1(language));
    ASSERT_TRUE(waitUntil([&] { return window->app().theme()->locale() == language; }));
    // A press on the selected buyer would open its menu over the picture.
    if (selectedBuyerLabel() != "buyerButton2") click(item("buyerButton2"));
    ASSERT_TRUE(waitUntil([&] { return shown("emptyCart"); }));
    shoot(QStringLiteral("empty"));

    click(item("buyerButton1"));
    ASSERT_TRUE(waitUntil([&] { return line(5) != nullptr; }));
    shoot(QStringLiteral("lines"));

    press(2, "quantityButton");
    ASSERT_TRUE(waitUntil([&] { return dialogReady("quantityDialog", "quantityField"); }));
    type(field(dialog("quantityDialog"), "moneyField"), QStringLiteral("100"));
    click(child(dialog("quantityDialog"), "unit1"));
    ASSERT_TRUE(
        waitUntil([&] { return fieldText(dialog("quantityDialog"), "quantityField") == "250"; }));
    shoot(QStringLiteral("quantity_weight"));
    closeDialog("quantityDialog");

    press(4, "quantityButton");
    ASSERT_TRUE(waitUntil([&] { return dialogReady("quantityDialog", "quantityField"); }));
    type(field(dialog("quantityDialog"), "quantityField"), QStringLiteral("1,5"));
    ASSERT_TRUE(
        waitUntil([&] { return !textOf(dialog("quantityDialog"), "fieldError").isEmpty(); }));
    shoot(QStringLiteral("quantity_pieces_error"));
    closeDialog("quantityDialog");

    press(5, "customPriceButton");
    ASSERT_TRUE(waitUntil([&] { return dialogReady("customPriceDialog", "customPriceField"); }));
    click(child(dialog("customPriceDialog"), "percentage15"));
    ASSERT_TRUE(waitUntil([&] { return enabled(dialog("customPriceDialog"), "saveButton"); }));
    shoot(QStringLiteral("custom_price"));
    closeDialog("customPriceDialog");

    press(5, "deleteLineButton");
    ASSERT_TRUE(waitUntil([&] { return shown("deleteLineConfirmation"); }));
    shoot(QStringLiteral("delete_question"));
    click(answer("deleteLineConfirmation", "coverNo"));
    ASSERT_TRUE(waitUntil([&] { return !shown("deleteLineConfirmation"); }));
    click(item("clearCartButton"));
    ASSERT_TRUE(waitUntil([&] { return shown("clearCartConfirmation"); }));
    shoot(QStringLiteral("clear_question"));
    click(answer("clearCartConfirmation", "coverNo"));
    ASSERT_TRUE(waitUntil([&] { return !shown("clearCartConfirmation"); }));

    click(item("orderHistoryTab"));
    ASSERT_TRUE(waitUntil([&] { return shown("order_1a2b3c4d5e6f"); }));
    shoot(QStringLiteral("history"));
    click(item("cartTab"));

    host->setProperty("showSalesman", true);
    ASSERT_TRUE(waitUntil([&] { return shown("connectSalesman"); }));
    click(item("connectSalesman"));
    ASSERT_TRUE(waitUntil([&] { return dialogOpen("salesmanSelectionDialog"); }));
    ASSERT_TRUE(waitUntil(
        [&] { return !textOf(dialog("salesmanSelectionDialog"), "salesmenCount").isEmpty(); }));
    shoot(QStringLiteral("salesmen"));
    click(child(dialog("salesmanSelectionDialog"), "salesman_alex"));
    ASSERT_TRUE(waitUntil([&] { return dialogGone("salesmanSelectionDialog"); }));
    ASSERT_TRUE(waitUntil([&] { return shown("salesmanInfo"); }));
    shoot(QStringLiteral("salesman_chosen"));
    click(item("removeSalesman"));
    ASSERT_TRUE(waitUntil([&] { return shown("connectSalesman"); }));
    host->setProperty("showSalesman", false);
  }
  window->app().theme()->changeLanguage(QStringLiteral("ru"));
  ASSERT_TRUE(waitUntil([&] { return window->app().theme()->locale() == "ru"; }));
  while (buyerButtons() < 7) {
    const int before = buyerButtons();
    QMetaObject::invokeMethod(buyers(), "addBuyer");
    ASSERT_TRUE(waitUntil([&] { return buyerButtons() == before + 1; }));
  }
  shoot(QStringLiteral("buyers_many"));
  EXPECT_EQ(saved.size(), (3 * 10 + 3) * test::shotsPerScreen());
}

}  // namespace
