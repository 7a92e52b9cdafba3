// The cart panel and the buyers bar in the real root view over a test database: lines, steps,
// the quantity and custom price dialogs, buyers, clearing, the order history tab and the
// salesman. What the cashier sees is checked on screen, what is stored in the database.
// ctest-label: ui

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>

#include "presentation/widgets/notification_queue.h"
#include "support/async.h"
#include "support/qt_gtest_printers.h"
#include "support/screenshots.h"
#include "support/shell_window.h"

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
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.bottom: host.wide ? parent.bottom : bar.top
        anchors.bottomMargin: host.wide ? 0 : 8
        width: host.wide ? 440 : parent.width
        orderHistoryBloc: history.bloc
        paymentMethodsBloc: payments.bloc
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
  bool shown(const QString& name) const {
    auto* i = find(name);
    return i && i->isVisible();
  }
  void click(QQuickItem* target) {
    ASSERT_TRUE(target);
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
  QQuickItem* field(QQuickItem* scope, const char* name) {
    auto* f = child(scope, QString::fromLatin1(name));
    return f ? qvariant_cast<QQuickItem*>(f->property("field")) : nullptr;
  }
  // Types into a field as the cashier would, replacing what it held.
  void type(QQuickItem* input, const QString& text) {
    ASSERT_TRUE(input);
    input->forceActiveFocus();
    QMetaObject::invokeMethod(input, "selectAll");
    QTest::keyClick(window->window(), Qt::Key_Backspace);
    for (const QChar c : text) QTest::keyClick(window->window(), c.toLatin1());
  }
  QString fieldText(QQuickItem* scope, const char* name) {
    auto* f = field(scope, name);
    return f ? f->property("text").toString() : QString();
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
      {4, "22,500 sum", "9", "In stock: 1 ", true, true},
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
  click(child(line(3), "plusButton"));
  ASSERT_TRUE(waitUntil([&] { return quantityOf(c, 3) == 2.5; }));
  ASSERT_TRUE(waitUntil([&] { return textOf(line(3), "quantityText") == "2.500"; }));
  EXPECT_FALSE(child(line(3), "plusButton")->isEnabled());
  click(child(line(1), "minusButton"));
  ASSERT_TRUE(waitUntil([&] { return quantityOf(c, 1) == 2; }));

  // Delete asks first; No keeps the line, Yes removes it and renumbers the rest.
  click(child(line(1), "deleteLineButton"));
  ASSERT_TRUE(waitUntil([&] { return child(line(1), "deleteLineConfirmation") != nullptr; }));
  click(child(child(line(1), "deleteLineConfirmation"), "coverNo"));
  ASSERT_TRUE(waitUntil([&] { return child(line(1), "deleteLineConfirmation") == nullptr; }));
  click(child(line(4), "deleteLineButton"));
  ASSERT_TRUE(waitUntil([&] { return child(line(4), "deleteLineConfirmation") != nullptr; }));
  click(child(child(line(4), "deleteLineConfirmation"), "coverYes"));
  ASSERT_TRUE(waitUntil([&] { return line(4) == nullptr; }));
  ASSERT_TRUE(waitUntil([&] { return textOf(line(3), "lineTitle").contains("1. </font>Ribbon"); }));
}

}  // namespace
