// The sales screen in the real root view over an encrypted database holding a generated
// catalogue: categories and their products in every tile layout, taps, search, scans from a
// keyboard-like scanner, the price type, the theme and both layouts.
// ctest-label: ui

#include <gtest/gtest.h>

#include <QAccessible>
#include <QBuffer>
#include <QDir>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScopeGuard>
#include <QTest>

#include "application/buyers_watcher/buyers_watcher_bloc.h"
#include "application/cart_watcher/cart_watcher_bloc.h"
#include "application/local_auth/local_auth_bloc.h"
#include "application/price_type/price_type_bloc.h"
#include "application/sync/sync_bloc.h"
#include "application/terminal_layout/terminal_layout_bloc.h"
#include "application/terminal_watcher/terminal_watcher_bloc.h"
#include "theme.h"
#include "infrastructure/core/http/api_config.h"
#include "infrastructure/datasources/tables/table_writer.h"
#include "infrastructure/datasources/tables/tables.h"
#include "generated/messages.h"
#include "presentation/core/sync_followers.h"
#include "presentation/terminal/terminal_page_model.h"
#include "presentation/widgets/notification_queue.h"
#include "support/accessibility_audit.h"
#include "support/async.h"
#include "support/out_of_reach.h"
#include "support/cut_texts.h"
#include "support/qml_warnings.h"
#include "support/qt_gtest_printers.h"
#include "support/accessibility_audit.h"
#include "support/buyers_bar.h"
#include "support/screenshots.h"
#include "support/shell_window.h"
#include "support/window_keys.h"
#include "support/still.h"

using namespace kelvu;
using namespace std::chrono_literals;
using test::waitUntil;

namespace {

// Product ids of the catalogue that the tests use by name.
enum : qint64 {
  kMilk = 1,        // Dairy, pinned, bar code 4600000000011
  kBakedMilk = 2,   // Dairy
  kKefir = 3,       // Dairy, 5 in stock
  kCheese = 4,      // Dairy, weighed, 0.4 kg in stock
  kYogurt = 5,      // Dairy, sold out
  kNoCategory = 6,  // without a category
};

// A product photo stand-in: a package on a soft background, with the name's first letter.
QString pictureUrl(const QString& dir, const QString& name, QColor colour) {
  QImage image(320, 240, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient background(0, 0, 0, 240);
  background.setColorAt(0, colour.lighter(115));
  background.setColorAt(1, colour.darker(110));
  p.fillRect(image.rect(), background);
  if (name == QLatin1String("placeholder")) {
    // A picture sign: a frame, a sun and two hills.
    p.setPen(QPen(QColor(0x78909C), 8));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(100, 60, 120, 120), 14, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x78909C));
    p.drawEllipse(QPointF(180, 95), 12, 12);
    p.drawPolygon(QPolygonF{{108, 172}, {145, 115}, {170, 150}, {185, 132}, {212, 172}});
  } else {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawRoundedRect(QRectF(118, 62, 92, 150), 14, 14);
    p.setBrush(colour.darker(160));
    p.drawRoundedRect(QRectF(110, 50, 92, 150), 14, 14);
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawRoundedRect(QRectF(122, 95, 68, 60), 8, 8);
    p.setPen(colour.darker(180));
    QFont font = p.font();
    font.setPixelSize(40);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(122, 95, 68, 60), Qt::AlignCenter, name.left(1).toUpper());
  }
  p.end();
  const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
  image.save(path);
  return QUrl::fromLocalFile(path).toString();
}

class TerminalScreen : public ::testing::Test {
 public:
  TerminalScreen() {
    fakes.secureStore->entries = test::signedInTerminalSettings();
    fakes.secureStore->entries.insert(QStringLiteral("language"), QStringLiteral("en"));
    fakes.secureStore->entries.insert(
        QStringLiteral("placeholderImageUrl"),
        pictureUrl(pictures.path(), QStringLiteral("placeholder"), QColor(0xECEFF1)));
  }
  ~TerminalScreen() override {
    shell.reset();
    NotificationQueue::instance().clear();
  }

  void exec(const QString& sql, const QVariantList& params = {}) {
    test::await(appInjector().get<AppDatabase>()->run(
        [sql, params](db::Connection& c) { c.execute(sql, params); }));
  }

  void seedCatalogue() {
    test::seedSignedInTerminal();
    const QString dir = pictures.path();
    const auto category = [&](qint64 id, const QString& name, const QString& image = {}) {
      test::await(appInjector().get<AppDatabase>()->run([=](db::Connection& c) {
        CategoriesCompanion row;
        row.id = id;
        row.name = name;
        row.status = true;
        if (!image.isEmpty()) row.mainImage = image;
        db::insert(c, row);
      }));
    };
    category(1, "Dairy", pictureUrl(dir, "dairy", QColor(0x90CAF9)));
    category(2, "Bakery");
    category(3, "Fruit and vegetables", pictureUrl(dir, "fruit", QColor(0xA5D6A7)));
    category(4, "oThErS");
    category(5, "Household chemicals and cleaning supplies");
    const auto product = [&](qint64 id, const QString& name, std::optional<qint64> category,
                             double price, double stock, const QString& barCode = {},
                             bool pinned = false, int measurement = 0, QString image = {}) {
      exec(
          "INSERT INTO products (id, name, category_id, price, in_stock, bar_code, is_pinned, "
          "measurement, image) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
          {id, name, category ? QVariant(*category) : QVariant(), price, stock, barCode, pinned,
           measurement, image.isEmpty() ? QVariant() : QVariant(image)});
    };
    product(kMilk, "Молоко 3,2% 1 л", 1, 12500, 40, "4600000000011", true, 0,
            pictureUrl(dir, "milk", QColor(0xE3F2FD)));
    // A picture that cannot be loaded shows the photo sign.
    product(kBakedMilk, "Молоко топлёное", 1, 14000, 12, "4600000000028", false, 0,
            QUrl::fromLocalFile(dir + "/missing.png").toString());
    product(kKefir, "Kefir", 1, 9800, 5, "4600000000035", false, 0,
            pictureUrl(dir, "kefir", QColor(0xFFF3E0)));
    product(kCheese, "Cheese Gouda", 1, 98000, 0.4, "4600000000042", false, 1);
    product(kYogurt, "Yogurt with strawberries and cream, family pack", 1, 7600, 0,
            "4600000000059");
    product(kNoCategory, "Gift bag", std::nullopt, 3000, 100, "4600000000066");
    const QStringList breads{"Baguette", "Rye bread", "Croissant",
                             "Lavash",   "Ciabatta",  "Bread with sunflower seeds and oat flakes"};
    for (int i = 0; i < breads.size(); ++i)
      product(100 + i, breads[i], 2, 4000 + 500 * i, 20 + i,
              QStringLiteral("47000000%1").arg(100 + i), i == 2, 0,
              i % 2 ? pictureUrl(dir, breads[i], QColor(0xFFE0B2)) : QString());
    for (int i = 0; i < 24; ++i)
      product(200 + i, QStringLiteral("Apples Golden %1").arg(i + 1), 3, 15000 + 250 * i, 1.5 + i,
              QStringLiteral("48000000%1").arg(200 + i), false, 1,
              i % 3 == 0 ? pictureUrl(dir, QStringLiteral("apple%1").arg(i), QColor(0xFFCC80))
                         : QString());
    product(300, "Paper napkins", 4, 2500, 50);
    product(301, "Dish soap with lemon", 5, 18000, 7, {}, false, 4);
    exec("INSERT INTO org_price_types (id, name, status) VALUES (9, 'Wholesale', 1)");
    exec(
        "INSERT INTO product_price_types (id, product_id, price_type_id, price) VALUES "
        "(1, ?, 9, 11000), (2, ?, 9, 9800)",
        {kMilk, kKefir});
    test::await(appInjector().get<AppDatabase>()->run([](db::Connection& c) {
      ClientsCompanion client;
      client.firstName = QStringLiteral("Bob");
      client.lastName = QStringLiteral("Stone");
      client.barcodeId = QStringLiteral("77001");
      db::insert(c, client);
    }));
    exec(
        "INSERT INTO users (id, username, first_name, last_name) VALUES (8, 'sam', 'Sam', 'Reed')");
    exec(
        "INSERT INTO staff_members (id, user_id, password, is_salesman, qrcode_id) "
        "VALUES (8, 8, '', 1, 'SM12345')");
  }

  // The sales screen over the catalogue, categories shown.
  void open(QSize size = {1280, 800}) {
    shell = std::make_unique<test::ShellWindow>(fakes);
    ASSERT_TRUE(shell->load());
    seedCatalogue();
    shell->window()->resize(size);
    app().router()->navigateNamed("/local-auth");
    // The stored cashier's terminal starts locked; the cashier has typed the PIN.
    app().bloc<LocalAuthBloc>()->appUnlocked();
    app().terminalWatcherBloc()->fetchTerminalAndStaffData();
    app().priceTypeBloc()->loadAll();
    ASSERT_TRUE(waitUntil([&] {
      auto* grid = find("categoryGrid");
      return grid && grid->isVisible() && grid->property("count").toInt() == 6 &&
             !app().bloc<LocalAuthBloc>()->isLocked() &&
             app().buyersWatcherBloc()->selectedBuyerId() > 0 && model() &&
             app().cartWatcherBloc()->buyerId() > 0 &&
             find("page_TerminalRoute")->mapToScene({0, 0}) == QPointF(0, 0);
    }));
    // The category tiles' pictures are in place.
    ASSERT_TRUE(waitUntil([&] {
      QList<QQuickItem*> items{find("categoryGrid")};
      for (int i = 0; i < items.size(); ++i) {
        if (items[i]->inherits("QQuickImageBase") &&
            items[i]->property("status").toInt() == 2)  // Image.Loading
          return false;
        items << items[i]->childItems();
      }
      return test::inPlace(items.first());
    }));
  }

  AppWidget& app() { return shell->app(); }
  QQuickItem* find(const QString& name) const { return shell->find(name); }
  TerminalPageModel* model() const {
    auto* page = find("page_TerminalRoute");
    return page ? page->findChild<TerminalPageModel*>() : nullptr;
  }
  bool visible(const QString& name) const {
    auto* item = find(name);
    return item && item->isVisible() && item->width() > 0;
  }
  // The visible tiles of the grid, by their name as stored (a tile keeps a unit with its amount).
  QQuickItem* tileNamed(const QString& name) const {
    QList<QQuickItem*> stack{shell->window()->contentItem()};
    while (!stack.isEmpty()) {
      auto* item = stack.takeLast();
      if (item->objectName() == "productName" &&
          item->property("text").toString().replace(QChar(0x00A0), u' ') == name &&
          item->isVisible()) {
        for (auto* p = item; p; p = p->parentItem())
          if (p->objectName().startsWith("products") && p->objectName().endsWith("Tile")) return p;
      }
      stack << item->childItems();
    }
    return nullptr;
  }
  QQuickItem* categoryTile(const QString& label) const {
    QList<QQuickItem*> stack{shell->window()->contentItem()};
    while (!stack.isEmpty()) {
      auto* item = stack.takeLast();
      if (item->objectName() == "categoryLabel" && item->property("text").toString() == label &&
          item->isVisible())
        return item;
      stack << item->childItems();
    }
    return nullptr;
  }
  QString childText(QQuickItem* tile, const QString& name) const {
    if (!tile) return {};  // a tile out of view fails the test rather than crashing it
    QList<QQuickItem*> stack{tile};
    while (!stack.isEmpty()) {
      auto* item = stack.takeLast();
      if (item->objectName() == name && item->isVisible()) return item->property("text").toString();
      stack << item->childItems();
    }
    return {};
  }
  void openCategory(const QString& label) {
    QQuickItem* tile = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (tile = categoryTile(label)) != nullptr; }));
    shell->click(tile);
    ASSERT_TRUE(waitUntil([&] {
      auto* grid = find("productGrid");
      auto* page = find("page_ProductsRoute");
      if (!page || page->opacity() < 1) return false;
      return grid && grid->isVisible() && grid->property("count").toInt() > 0;
    }));
  }
  std::optional<double> inCart(qint64 productId) {
    const auto rows =
        test::await(appInjector().get<AppDatabase>()->run([productId](db::Connection& c) {
          return c.select(QStringLiteral("SELECT quantity FROM cart_items WHERE product_id = ?"),
                          {productId});
        }));
    if (rows.isEmpty()) return std::nullopt;
    return rows.first().value(QStringLiteral("quantity")).toDouble();
  }
  // A scanner: the code typed fast, then Enter. The keys carry their times, so that a busy
  // machine pausing the test between two keys cannot split the scan.
  void scan(const QString& code) { scanAsAScanner(code); }
  // Keys at a person's or a scanner's pace.
  void keyAt(int key, const QString& text, ulong gapMs) {
    test::keyAt(shell->window(), key, text, gapMs);
  }
  void typeAsAPerson(const QString& text) { test::typeAsAPerson(shell->window(), text); }
  void scanAsAScanner(const QString& code) { test::scanAsAScanner(shell->window(), code); }
  // Typed on the keyboard, letter by letter.
  void type(const QString& text) {
    test::typeAsAPerson(shell->window(), text);
  }
  QStringList notices() const {
    QStringList out;
    for (const auto& n : NotificationQueue::instance().notices()) out << n.message;
    return out;
  }

  test::ShellFakes fakes;
  QTemporaryDir pictures;
  // One product's picture is missing on purpose: its tile shows the photo sign instead.
  test::ExpectedQmlWarning missingPicture{
      "QQuickImage: Cannot open: " +
          QUrl::fromLocalFile(pictures.path() + "/missing.png").toString(),
      "ProductImage.qml"};
  std::unique_ptr<test::ShellWindow> shell;
};

TEST_F(TerminalScreen, OpeningACategoryAndTappingATileFillsTheCart) {
  open();
  // The products without a category are told apart from a category of the back office's that
  // is named "others": it keeps its name, they are named as such, on the tile and on its page.
  EXPECT_TRUE(categoryTile("oThErS"));
  EXPECT_TRUE(categoryTile("Without a category"));
  openCategory("Without a category");
  ASSERT_TRUE(waitUntil([&] { return tileNamed("Gift bag") != nullptr; }));
  EXPECT_EQ(find("openCategoryName")->property("text").toString(), "Without a category");
  app().router()->pop();
  ASSERT_TRUE(waitUntil([&] { return !find("page_ProductsRoute"); }));
  openCategory("Dairy");
  EXPECT_EQ(find("openCategoryName")->property("text").toString(), "Dairy");
  EXPECT_EQ(find("openCategoryCount")->property("text").toString(), "4 products");

  // The grid may still be making its tiles anew for the product layout read a moment later.
  QQuickItem* kefir = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (kefir = tileNamed("Kefir")) != nullptr; }));
  EXPECT_EQ(childText(kefir, "stockText"), "In stock: 5 pcs");
  shell->click(kefir);
  ASSERT_TRUE(waitUntil([&] { return inCart(kKefir) == 1.0; }));
  ASSERT_TRUE(waitUntil([&] { return childText(kefir, "cartQuantityText") == "1"; }));
  shell->click(kefir);
  ASSERT_TRUE(waitUntil([&] { return childText(kefir, "cartQuantityText") == "2"; }));
  EXPECT_EQ(inCart(kKefir), 2.0);

  shell->click(find("closeProductsButton"));
  EXPECT_TRUE(waitUntil([&] { return !find("page_ProductsRoute") && visible("categoryGrid"); }));
}

// The back office names a picture by its path on its media host, the API's own host.
TEST_F(TerminalScreen, PicturePathsLoadFromTheBackOfficesHost) {
  QByteArray png;
  {
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(QColor(0x81C784));
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
  }
  QHttpServer media;
  QStringList asked;
  media.route("/media/<arg>", [&](const QString& name) {
    asked << name;
    return QHttpServerResponse("image/png", png);
  });
  const quint16 port = media.listen(QHostAddress::LocalHost, 0);
  ASSERT_NE(port, 0);
  const auto saved = http::ApiConfig::current();
  http::ApiConfig::current().apiEndpoint = QStringLiteral("http://127.0.0.1:%1/api/").arg(port);
  const auto restore = qScopeGuard([&] { http::ApiConfig::current() = saved; });
  const auto loadedPicture = [](QQuickItem* scope, const QString& source) {
    QList<QQuickItem*> stack{scope};
    while (!stack.isEmpty()) {
      auto* item = stack.takeLast();
      if (item->objectName() == "productImage")
        return item->property("source").toUrl().toString() == source &&
               item->property("status").toInt() == 1;  // Image.Ready
      stack << item->childItems();
    }
    return false;
  };
  const QString host = QStringLiteral("http://127.0.0.1:%1/media/").arg(port);

  open();
  exec("UPDATE categories SET main_image = 'media/bakery.png' WHERE id = 2");
  exec("UPDATE products SET image = '/media/kefir.png' WHERE id = ?", {kKefir});
  EXPECT_TRUE(waitUntil([&] {
    auto* tile = categoryTile("Bakery");
    while (tile && !tile->objectName().endsWith("Tile")) tile = tile->parentItem();
    return tile && loadedPicture(tile, host + "bakery.png");
  })) << asked.join(", ").toStdString();
  openCategory("Dairy");
  EXPECT_TRUE(waitUntil([&] {
    auto* kefir = tileNamed("Kefir");
    return kefir && loadedPicture(kefir, host + "kefir.png");
  })) << asked.join(", ").toStdString();
}

// Categories and products without a picture show the placeholder: the one the settings name,
// or else the one that comes with the program, never one fetched from a fixed internet host.
TEST_F(TerminalScreen, PicturelessTilesShowThePlaceholderThatLoadsOffline) {
  const QString configured = fakes.secureStore->entries.value("placeholderImageUrl");
  for (const bool stored : {true, false}) {
    SCOPED_TRACE(stored ? "placeholder in the settings" : "no placeholder in the settings");
    if (!stored) {
      fakes.secureStore->entries.remove("placeholderImageUrl");
      fakes.documents = std::make_shared<QTemporaryDir>();
    }
    const QString expected = stored ? configured : "qrc:/assets/images/placeholder-image.svg";
    const QString ownPictures = QUrl::fromLocalFile(pictures.path()).toString();
    ASSERT_NO_FATAL_FAILURE(open());
    // Every picture on show that is not a tile's own is the placeholder, loaded.
    QStringList others;
    const auto loadedPlaceholders = [&](QQuickItem* root) {
      int count = 0;
      others.clear();
      QList<QQuickItem*> stack{root};
      while (!stack.isEmpty()) {
        auto* item = stack.takeLast();
        stack << item->childItems();
        if (item->objectName() != "productImage" || !item->parentItem()->isVisible()) continue;
        const QString source = item->property("source").toUrl().toString();
        if (source == expected) {
          if (item->property("status").toInt() == 1) ++count;
        } else if (!source.startsWith(ownPictures)) {
          others << source;
        }
      }
      return count;
    };
    int loaded = 0;
    EXPECT_TRUE(waitUntil([&] { return (loaded = loadedPlaceholders(find("categoryGrid"))) == 4; }))
        << loaded << " loaded; Bakery, two named others and household; other pictures: "
        << others.join(", ").toStdString();
    // In the dark theme the pale placeholder is muted towards the page; a tile's own picture
    // keeps its colours.
    for (const bool dark : {true, false}) {
      dark ? app().theme()->setDarkTheme() : app().theme()->setLightTheme();
      int muted = 0;
      QList<QQuickItem*> stack{find("categoryGrid")};
      while (!stack.isEmpty()) {
        auto* item = stack.takeLast();
        stack << item->childItems();
        if (item->objectName() != "placeholderMute") continue;
        QQuickItem* picture = nullptr;
        for (auto* sibling : item->parentItem()->childItems())
          if (sibling->objectName() == "productImage") picture = sibling;
        ASSERT_TRUE(picture);
        const bool placeholder = picture->property("source").toUrl().toString() == expected;
        EXPECT_EQ(item->isVisible(), dark && placeholder) << dark;
        muted += item->isVisible();
      }
      EXPECT_EQ(muted, dark ? 4 : 0);
    }
    openCategory("Bakery");
    EXPECT_TRUE(
        waitUntil([&] { return (loaded = loadedPlaceholders(find("page_ProductsRoute"))) == 3; }))
        << loaded << " loaded; three breads without a picture; other pictures: "
        << others.join(", ").toStdString();
    EXPECT_TRUE(others.isEmpty()) << others.join(", ").toStdString();
    shell.reset();
    NotificationQueue::instance().clear();
  }
}

// Every product layout, the compact one too, writes the unit of a weighed product's price and
// none for a piece: the two read apart at a glance.
TEST_F(TerminalScreen, EveryProductLayoutTellsAWeighedProductFromAPiece) {
  open();
  openCategory("Dairy");
  const char* tiles[] = {"productsListTile", "productsListTile", "productsHorizontalListTile",
                         "productsCompactListTile", "productsModernListTile"};
  for (int layout = 0; layout < 5; ++layout) {
    SCOPED_TRACE(layout);
    app().terminalLayoutBloc()->changeProductLayout(layout);
    QQuickItem* cheese = nullptr;
    QQuickItem* milk = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      cheese = tileNamed("Cheese Gouda");
      milk = tileNamed("Молоко 3,2% 1 л");
      return cheese && milk && cheese->objectName() == tiles[layout] &&
             milk->objectName() == tiles[layout];
    }));
    EXPECT_TRUE(childText(cheese, "unitText").contains("kg"))
        << childText(cheese, "unitText").toStdString();
    EXPECT_EQ(childText(milk, "unitText"), "");
  }
}

TEST_F(TerminalScreen, ATapAddsAtMostWhatIsLeftAndASoldOutTileDoesNotReact) {
  open();
  openCategory("Dairy");
  // The grid may still be making its tiles when its first one shows.
  QQuickItem* cheese = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (cheese = tileNamed("Cheese Gouda")) != nullptr; }));
  EXPECT_EQ(childText(cheese, "unitText"), "/ kg");
  shell->click(cheese);
  ASSERT_TRUE(waitUntil([&] { return childText(cheese, "cartQuantityText") == "0.400"; }));
  EXPECT_EQ(inCart(kCheese), 0.4);
  // All of the stock is in the cart now.
  shell->click(cheese);
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(inCart(kCheese), 0.4);

  // The whole stock of kefir in the cart: the badge shows it and a tap adds nothing.
  exec("INSERT INTO cart_items (cart_id, product_id, quantity) VALUES (?, ?, 5)",
       {app().buyersWatcherBloc()->selectedBuyerId(), kKefir});
  QQuickItem* kefir = tileNamed("Kefir");
  ASSERT_TRUE(kefir);
  ASSERT_TRUE(waitUntil([&] { return childText(kefir, "cartQuantityText") == "5"; }));
  shell->click(kefir);
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(inCart(kKefir), 5.0);
}

TEST_F(TerminalScreen, SearchShowsOnlyTheLatestTextsResultsAndFollowsThePriceType) {
  open();
  openCategory("Dairy");
  auto* field = find("searchField");
  ASSERT_TRUE(field);
  field->forceActiveFocus();
  type(QStringLiteral("молоко"));
  ASSERT_TRUE(waitUntil([&] {
    auto* grid = find("searchResultGrid");
    return grid && grid->property("count").toInt() == 2 && tileNamed("Молоко топлёное");
  }));
  // The open category lives on underneath.
  EXPECT_TRUE(find("page_ProductsRoute"));
  EXPECT_EQ(childText(tileNamed("Молоко 3,2% 1 л"), "priceText"), "12,500 sum");

  app().priceTypeBloc()->selectPriceType(9);
  ASSERT_TRUE(waitUntil(
      [&] { return childText(tileNamed("Молоко 3,2% 1 л"), "priceText") == "11,000 sum"; }));

  // A bar-code fragment typed after the name: only its result shows.
  model()->search(QStringLiteral("0000035"));
  ASSERT_TRUE(waitUntil([&] {
    auto* grid = find("searchResultGrid");
    return grid && grid->property("count").toInt() == 1 && tileNamed("Kefir");
  }));

  // The clear button ends the search: the category is shown again.
  shell->click(find("clearButton"));
  ASSERT_TRUE(waitUntil([&] { return !find("searchResultGrid") && visible("productGrid"); }));
  EXPECT_EQ(find("openCategoryName")->property("text").toString(), "Dairy");
}

TEST_F(TerminalScreen, ScansGoIntoTheSelectedBuyersCartOrShowTheirResult) {
  open();
  struct Case {
    const char* name;
    QString code;
    qint64 product;  // 0: none
    std::optional<double> quantity;
    QString notice;
  };
  const std::vector<Case> cases{
      {"product bar code", "4600000000011", kMilk, 1.0, {}},
      {"the same again", "4600000000011", kMilk, 2.0, {}},
      // "2", the product id in six digits, the weight in grams, a check digit.
      {"weighed code", "2000004002509", kCheese, 0.25, {}},
      {"unknown code", "123987", 0, std::nullopt, "Nothing found for this barcode: 123987"},
      {"customer card", "377001", 0, std::nullopt, "Client Bob added to cart"},
      {"salesman", "SM12345", 0, std::nullopt, "Consultant Sam connected"},
      {"sold out", "4600000000059", kYogurt, std::nullopt, "No more products left"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NotificationQueue::instance().clear();
    scan(c.code);
    if (c.product && c.quantity)
      EXPECT_TRUE(waitUntil([&] { return inCart(c.product) == c.quantity; }));
    if (!c.notice.isEmpty()) EXPECT_TRUE(waitUntil([&] { return notices().contains(c.notice); }));
  }
  EXPECT_TRUE(waitUntil([&] { return app().cartWatcherBloc()->clientName().startsWith("Bob"); }));
  EXPECT_TRUE(waitUntil([&] { return app().cartWatcherBloc()->salesmanId() == 8; }));
}

// A cashier scans while a search is shown: the products go into the cart and the search field
// keeps the search, as it was before each scan.
TEST_F(TerminalScreen, ScansLeaveTheFocusedSearchFieldAsItWas) {
  open();
  auto* field = find("searchField");
  ASSERT_TRUE(field);
  field->forceActiveFocus();
  typeAsAPerson(QStringLiteral("молоко"));
  ASSERT_TRUE(waitUntil([&] {
    auto* grid = find("searchResultGrid");
    return grid && grid->property("count").toInt() == 2;
  }));
  scanAsAScanner("4600000000011");
  scanAsAScanner("2000004002509");  // 250 g of the weighed cheese
  scanAsAScanner("4600000000035");
  ASSERT_TRUE(waitUntil(
      [&] { return inCart(kMilk) == 1.0 && inCart(kCheese) == 0.25 && inCart(kKefir) == 1.0; }));
  EXPECT_EQ(field->property("text").toString(), "молоко");
  EXPECT_TRUE(field->hasActiveFocus());
  EXPECT_TRUE(waitUntil([&] {
    auto* grid = find("searchResultGrid");
    return model()->searchText() == "молоко" && grid && grid->property("count").toInt() == 2;
  }));
  // At a person's speed the keys and the Enter stay with the field.
  typeAsAPerson(QStringLiteral(" 3"));
  keyAt(Qt::Key_Return, "\r", 150);
  EXPECT_EQ(field->property("text").toString(), "молоко 3");
}

// A scanner too slow to be told from a person (a key every 70 ms) types its code into the
// search field, and its code with the Enter after it still goes into the cart, as any keys and
// Enter each within 100 ms of the one before do on the sales screen.
TEST_F(TerminalScreen, ASlowScannersCodeIsTypedAndStillGoesIntoTheCart) {
  open();
  auto* field = find("searchField");
  ASSERT_TRUE(field);
  field->forceActiveFocus();
  keyAt(0, QString(), 300);
  for (const QChar c : QStringLiteral("4600000000011")) keyAt(c.unicode(), QString(c), 70);
  keyAt(Qt::Key_Return, "\r", 70);
  ASSERT_TRUE(test::keysHandedOn());
  EXPECT_EQ(field->property("text").toString(), "4600000000011");
  EXPECT_TRUE(waitUntil([&] { return inCart(kMilk) == 1.0; }));
}

// The settings over the sales screen. A quick person's "12.5" and Enter, all inside the 100 ms
// in which keys also make a typed code, add the percentage; a scan into the same dialog adds
// nothing and leaves what was typed, and a scan anywhere on the settings leaves the hidden cart
// alone and says that codes are not taken there.
TEST_F(TerminalScreen, UnderTheSettingsQuickTypingConfirmsAPercentageAndAScanDoesNot) {
  open();
  app().router()->push(SettingsRoute());
  QQuickItem* tile = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (tile = shell->shownItem("settingsTile_2")) != nullptr; }));
  ASSERT_TRUE(waitUntil([&] { return test::inPlace(tile); }));
  shell->click(tile);
  auto& layouts = *app().bloc<TerminalLayoutBloc>();
  const auto openTheDialog = [&] {
    QQuickItem* add = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (add = shell->shownItem("addPercentage")) != nullptr; }));
    QMetaObject::invokeMethod(add, "clicked");
    ASSERT_TRUE(waitUntil([&] {
      auto* field = shell->shownItem("percentageField");
      return field && field->hasActiveFocus() && test::inPlace(field);
    }));
  };
  const auto percentages = [&] { return layouts.state().customPricePercentages; };
  const qsizetype before = percentages().size();

  ASSERT_NO_FATAL_FAILURE(openTheDialog());
  for (const QChar c : QStringLiteral("12.5")) keyAt(c.unicode(), QString(c), 76);
  keyAt(Qt::Key_Return, "\r", 80);
  ASSERT_TRUE(waitUntil([&] { return percentages().contains(12.5); }))
      << "the field held '" << find("percentageField")->property("text").toString().toStdString()
      << "'";
  ASSERT_TRUE(waitUntil([&] { return !shell->shownItem("percentageField"); }));

  ASSERT_NO_FATAL_FAILURE(openTheDialog());
  typeAsAPerson(QStringLiteral("7"));
  scanAsAScanner("4600000000011");
  ASSERT_TRUE(waitUntil(
      [&] { return notices().contains(S::current().scanIgnoredWhileDialogOpen()); }))
      << notices().join(" | ").toStdString();
  EXPECT_EQ(shell->shownItem("percentageField")->property("text").toString(), "7");
  EXPECT_EQ(percentages().size(), before + 1);
  keyAt(Qt::Key_Return, "\r", 150);
  ASSERT_TRUE(waitUntil([&] { return percentages().contains(7); }));
  // The dialog closed, and gone: while it closes, a scan is one into an open window.
  ASSERT_TRUE(waitUntil([&] { return test::reachable(shell->shownItem("addPercentage")); }));

  // Nor does a scan on the settings themselves reach the cart they hide.
  NotificationQueue::instance().clear();
  scanAsAScanner("4600000000011");
  ASSERT_TRUE(waitUntil(
      [&] { return notices().contains(S::current().scanIgnoredNotTakenHere()); }))
      << notices().join(" | ").toStdString();
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(inCart(kMilk), std::nullopt);
}

TEST_F(TerminalScreen, ScansThatFollowEachOtherClosely_AreAllKept) {
  open();
  // Three scans typed one right after the other, the first still being resolved.
  scan("4600000000011");
  scan("4600000000035");
  scan("4600000000011");
  EXPECT_TRUE(waitUntil([&] { return inCart(kMilk) == 2.0 && inCart(kKefir) == 1.0; }));
}

TEST_F(TerminalScreen, TheLayoutFollowsTheWindowWidthAndKeepsTheSearchAndTheCategory) {
  open({950, 800});
  EXPECT_TRUE(visible("terminalPageDesktop"));
  openCategory("Bakery");
  model()->search(QStringLiteral("bread"));
  ASSERT_TRUE(waitUntil([&] { return tileNamed("Rye bread") != nullptr; }));

  shell->window()->resize(949, 800);
  ASSERT_TRUE(waitUntil([&] { return visible("terminalPageMobile"); }));
  EXPECT_FALSE(find("terminalPageDesktop"));
  EXPECT_EQ(find("searchField")->property("text").toString(), "bread");
  EXPECT_TRUE(waitUntil([&] { return tileNamed("Rye bread") != nullptr; }));

  // The cart button counts lines, not quantities.
  EXPECT_FALSE(visible("cartBadge"));
  scan("4600000000011");
  scan("4600000000011");
  scan("4600000000035");
  ASSERT_TRUE(waitUntil([&] { return inCart(kMilk) == 2.0 && inCart(kKefir) == 1.0; }));
  EXPECT_TRUE(waitUntil([&] {
    return visible("cartBadge") && find("cartBadgeText")->property("text").toString() == "2";
  }));
  // A screen reader names the floating button, and says the count its badge shows.
  EXPECT_EQ(test::badlyNamedControlsInEveryLanguage(*shell), "") << "the phone's sale";
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(find("cartButton"))
                  ->text(QAccessible::Name)
                  .contains(QLatin1Char('2')));
  shell->click(find("cartButton"));
  ASSERT_TRUE(waitUntil([&] { return visible("cartOverlay") && !visible("cartButton"); }));
  EXPECT_EQ(test::badlyNamedControlsInEveryLanguage(*shell), "") << "the phone's cart";
  shell->click(find("cartBackButton"));
  ASSERT_TRUE(waitUntil([&] { return !visible("cartOverlay") && visible("cartButton"); }));

  // Back to the desktop layout: the search cleared, the open category is still there.
  shell->click(find("clearButton"));
  shell->window()->resize(1280, 800);
  ASSERT_TRUE(waitUntil([&] { return visible("terminalPageDesktop") && visible("productGrid"); }));
  EXPECT_EQ(find("openCategoryName")->property("text").toString(), "Bakery");
}

TEST_F(TerminalScreen, EveryTileLayoutShowsItsTiles) {
  open();
  openCategory("Dairy");
  const std::vector<std::pair<int, const char*>> product{{0, "productsListTile"},
                                                         {1, "productsListTile"},
                                                         {2, "productsHorizontalListTile"},
                                                         {3, "productsCompactListTile"},
                                                         {4, "productsModernListTile"}};
  for (const auto& [layout, name] : product) {
    const QString tileName = name;
    const int index = layout;
    SCOPED_TRACE(name);
    app().terminalLayoutBloc()->changeProductLayout(index);
    ASSERT_TRUE(waitUntil([&] {
      auto* tile = tileNamed("Kefir");
      return tile && tile->objectName() == tileName;
    }));
  }
  EXPECT_EQ(childText(tileNamed("Kefir"), "stockBadgeText"), "5 pcs");

  shell->click(find("closeProductsButton"));
  const std::vector<std::pair<int, const char*>> category{{0, "categoriesListTile"},
                                                          {2, "categoriesSmallListTile"},
                                                          {3, "categoriesCompactListTile"},
                                                          {4, "categoriesModernListTile"}};
  for (const auto& [layout, name] : category) {
    const QString tileName = name;
    const int index = layout;
    SCOPED_TRACE(name);
    app().terminalLayoutBloc()->changeCategoryLayout(index);
    ASSERT_TRUE(waitUntil([&] {
      auto* label = categoryTile("Dairy");
      for (auto* p = label; p; p = p->parentItem())
        if (p->objectName() == tileName) return true;
      return false;
    }));
  }
}

// At every window size, a phone's included, every tile layout shows each price whole, a measured
// one with its unit, and each category's name whole, also after the window changed its size.
TEST_F(TerminalScreen, EveryTileShowsItsPriceAndNameWholeAtEverySize) {
  fakes.secureStore->entries.insert(QStringLiteral("language"), QStringLiteral("ru"));
  open();
  openCategory("Dairy");
  for (int layout = 0; layout < 5; ++layout) {
    app().terminalLayoutBloc()->changeProductLayout(layout);
    for (const QSize size : {QSize(1280, 800), QSize(800, 1280), QSize(400, 800)}) {
      SCOPED_TRACE(testing::Message() << "layout " << layout << " at " << size.width());
      test::resizeForShot(*shell->window(), size);
      ASSERT_TRUE(waitUntil([&] {
        auto* tile = tileNamed("Cheese Gouda");
        return tile && childText(tile, "priceText") == "98,000 сум";
      }));
      ASSERT_TRUE(test::waitStill(shell->window()));
      QList<QQuickItem*> stack{shell->window()->contentItem()};
      int prices = 0;
      while (!stack.isEmpty()) {
        auto* item = stack.takeLast();
        stack << item->childItems();
        if (item->objectName() != "priceText" || !item->isVisible()) continue;
        ++prices;
        EXPECT_FALSE(item->property("truncated").toBool())
            << item->property("text").toString().toStdString();
      }
      EXPECT_GE(prices, 4);
    }
  }

  // And every category tile its name; the compact tile keeps its two lines and may cut one.
  shell->click(find("closeProductsButton"));
  for (const int layout : {0, 1, 2, 4}) {
    app().terminalLayoutBloc()->changeCategoryLayout(layout);
    for (const QSize size : {QSize(1280, 800), QSize(800, 1280), QSize(400, 800)}) {
      SCOPED_TRACE(testing::Message() << "category layout " << layout << " at " << size.width());
      test::resizeForShot(*shell->window(), size);
      ASSERT_TRUE(waitUntil([&] { return categoryTile("Household chemicals and cleaning supplies"); }));
      ASSERT_TRUE(test::waitStill(shell->window()));
      QStringList cut;
      for (const QString& text : test::cutTexts(shell->window()->contentItem()))
        if (text.contains("categoryLabel")) cut << text;
      EXPECT_EQ(cut, QStringList{});
    }
  }
}

TEST_F(TerminalScreen, ASaleElsewhereRedrawsOneTileAndKeepsTheScrollPosition) {
  open({1280, 600});
  app().terminalLayoutBloc()->changeProductLayout(2);
  openCategory("Fruit and vegetables");
  auto* grid = find("productGrid");
  QMetaObject::invokeMethod(grid, "positionViewAtEnd");
  ASSERT_TRUE(waitUntil([&] { return grid->property("contentY").toDouble() > 100; }));
  const double scrolled = grid->property("contentY").toDouble();
  auto* field = find("searchField");
  field->forceActiveFocus();

  // The last tile by name, in view at the end of the list.
  exec("UPDATE products SET in_stock = 3.5 WHERE id = 208");
  ASSERT_TRUE(waitUntil(
      [&] { return childText(tileNamed("Apples Golden 9"), "stockText") == "In stock: 3.500 kg"; }));
  EXPECT_EQ(grid->property("contentY").toDouble(), scrolled);
  EXPECT_TRUE(field->hasActiveFocus());
}

// A price, a quantity and a stock read the same on the tile, on its badge and in the cart line:
// a price as the cart charges it (whole), a quantity whole or with three decimals, a stock with
// its unit, pieces included.
TEST_F(TerminalScreen, TheTileAndTheCartWriteMoneyQuantitiesAndStockAlike) {
  fakes.secureStore->entries.insert(QStringLiteral("language"), QStringLiteral("ru"));
  open();
  EXPECT_EQ(find("cartPanelTitle")->property("text").toString(), "Shop (Till 5)");
  exec(
      "INSERT INTO products (id, name, category_id, price, in_stock, measurement) VALUES "
      "(400, 'Сыр весовой', 5, 2499.5, 40, 0), (401, 'Орехи', 5, 30000, 1.5, 1)");
  openCategory("Household chemicals and cleaning supplies");
  QQuickItem* cheese = nullptr;
  QQuickItem* nuts = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    return (cheese = tileNamed("Сыр весовой")) != nullptr && (nuts = tileNamed("Орехи")) != nullptr;
  }));
  EXPECT_EQ(childText(cheese, "priceText"), "2,500 сум");
  EXPECT_EQ(childText(cheese, "stockText"), "Остаток: 40 шт.");
  EXPECT_EQ(childText(nuts, "stockText"), "Остаток: 1.500 кг");

  shell->click(cheese);
  ASSERT_TRUE(waitUntil([&] { return childText(find("cartLines"), "unitPrice") == "2,500 сум"; }))
      << childText(find("cartLines"), "unitPrice").toStdString();
  EXPECT_EQ(childText(find("cartLines"), "lineTotal"), "2,500 сум");
  exec("DELETE FROM cart_items");
  ASSERT_TRUE(waitUntil([&] { return childText(find("cartLines"), "unitPrice").isEmpty(); }));
  // Two taps on a weighed product with 1.5 kg left: 1 kg, then the 0.5 kg that is left.
  shell->click(nuts);
  ASSERT_TRUE(waitUntil([&] { return childText(nuts, "cartQuantityText") == "1"; }));
  ASSERT_TRUE(test::waitIdle());
  shell->click(nuts);
  ASSERT_TRUE(waitUntil([&] { return childText(nuts, "cartQuantityText") == "1.500"; }));
  ASSERT_TRUE(waitUntil([&] { return childText(find("cartLines"), "quantityText") == "1.500"; }));
  EXPECT_EQ(childText(find("cartLines"), "lineTotal"), "45,000 сум");
  EXPECT_EQ(childText(find("cartLines"), "stockText"), "Остаток: 0 кг");

  // One green for a sum on the tile and in the cart, readable on the dark cards too.
  const auto colourOf = [&](QQuickItem* scope, const char* name) {
    QList<QQuickItem*> stack{scope};
    while (!stack.isEmpty()) {
      auto* item = stack.takeLast();
      if (item->objectName() == QLatin1String(name) && item->isVisible())
        return item->property("color").value<QColor>();
      stack << item->childItems();
    }
    return QColor();
  };
  for (const bool dark : {false, true}) {
    dark ? app().theme()->setDarkTheme() : app().theme()->setLightTheme();
    ASSERT_TRUE(test::waitStill(shell->window()));
    EXPECT_EQ(colourOf(nuts, "priceText"), colourOf(find("cartLines"), "lineTotal"))
        << (dark ? "dark" : "light");
  }
}

TEST_F(TerminalScreen, TheThemeButtonAndItsKeysSwitchAndStoreTheTheme) {
  open();
  ASSERT_FALSE(app().theme()->isDarkTheme());
  ASSERT_TRUE(waitUntil([&] { return visible("themeButton"); }));
  shell->click(find("themeButton"));
  ASSERT_TRUE(waitUntil([&] { return app().terminalWatcherBloc()->isDarkTheme(); }));
  EXPECT_TRUE(app().theme()->isDarkTheme());

  // Control with T does nothing; the Windows key with T switches back.
  QTest::keyClick(shell->window(), Qt::Key_T, Qt::ControlModifier);
  ASSERT_TRUE(test::waitIdle());
  EXPECT_TRUE(app().theme()->isDarkTheme());
  QTest::keyClick(shell->window(), Qt::Key_T, Qt::MetaModifier);
  ASSERT_TRUE(waitUntil([&] { return !app().terminalWatcherBloc()->isDarkTheme(); }));
  EXPECT_FALSE(app().theme()->isDarkTheme());
  EXPECT_EQ(model()->themeHotkeyText(), " (Win+T)");

  // A screen reader reads the icon out in the cashier's language.
  QAccessible::setActive(true);
  for (const auto& [language, name] :
       {std::pair{"ru", "Сменить тему"}, std::pair{"uz", "Mavzuni almashtirish"},
        std::pair{"en", "Switch theme"}}) {
    app().theme()->changeLanguage(QString::fromLatin1(language));
    EXPECT_TRUE(waitUntil([&, name = name] {
      return QAccessible::queryAccessibleInterface(find("themeButton"))->text(QAccessible::Name) ==
             QString::fromUtf8(name);
    })) << language;
  }
}

TEST_F(TerminalScreen, TheLockButtonAndItsKeysLockTheTerminal) {
  open();
  auto* lock = app().bloc<LocalAuthBloc>().get();
  ASSERT_TRUE(waitUntil([&] { return visible("lockButton"); }));
  shell->click(find("lockButton"));
  ASSERT_TRUE(waitUntil([&] { return lock->isLocked(); }));

  lock->appUnlocked();
  ASSERT_TRUE(waitUntil([&] { return !lock->isLocked(); }));
  // Control with K does nothing; the Windows key with K locks.
  QTest::keyClick(shell->window(), Qt::Key_K, Qt::ControlModifier);
  ASSERT_TRUE(test::waitIdle());
  EXPECT_FALSE(lock->isLocked());
  QTest::keyClick(shell->window(), Qt::Key_K, Qt::MetaModifier);
  EXPECT_TRUE(waitUntil([&] { return lock->isLocked(); }));
  EXPECT_EQ(model()->lockHotkeyText(), " (Win+K)");
}

TEST_F(TerminalScreen, ThePriceTypeMenuMarksTheChoiceAndRepricesTheCart) {
  open();
  scan("4600000000011");
  ASSERT_TRUE(waitUntil([&] { return inCart(kMilk) == 1.0; }));
  const auto unitPrice = [&] {
    auto* lines = app().cartWatcherBloc()->lines();
    return lines->rowCount()
               ? lines->data(lines->index(0, 0), lines->roleNames().key("unitPrice")).toDouble()
               : 0.0;
  };
  ASSERT_TRUE(waitUntil([&] { return visible("priceTypeButton"); }));
  EXPECT_FALSE(visible("priceTypeBadge"));

  const auto choose = [&](const QString& item) {
    shell->click(find("priceTypeButton"));
    QQuickItem* entry = nullptr;
    // Shown, with the menu fully open.
    ASSERT_TRUE(waitUntil(
        [&] { return (entry = find(item)) && entry->isVisible() && test::inPlace(entry); }));
    shell->click(entry);
  };
  choose("priceTypeItem_9");
  ASSERT_TRUE(waitUntil([&] { return app().priceTypeBloc()->selectedPriceTypeIdOrOwn() == 9; }));
  EXPECT_TRUE(waitUntil([&] { return visible("priceTypeBadge") && unitPrice() == 11000; }));

  choose("priceTypeItem_-1");
  ASSERT_TRUE(waitUntil([&] { return app().priceTypeBloc()->selectedPriceTypeIdOrOwn() == -1; }));
  EXPECT_TRUE(waitUntil([&] { return !visible("priceTypeBadge") && unitPrice() == 12500; }));
}

TEST_F(TerminalScreen, TheReloadButtonTurnsWhileASynchronisationRunsAndComesToRestUpright) {
  auto gate = std::make_unique<test::Gate>();
  int syncs = 0;
  fakes.sync = [&](qint64) -> QCoro::Task<std::optional<NetworkFailure>> {
    ++syncs;
    co_await gate->wait();
    co_return std::nullopt;
  };
  gate->open();
  open();
  ASSERT_TRUE(waitUntil([&] { return syncs > 0 && !app().syncBloc()->isSyncing(); }));
  ASSERT_TRUE(waitUntil([&] { return app().connectivityBloc()->status() == "online"; }));
  auto* icon = find("reloadIcon");
  // At rest after the screen's own first synchronisation.
  ASSERT_TRUE(waitUntil([&] { return icon->rotation() == 0; }));

  gate = std::make_unique<test::Gate>();
  shell->click(find("reloadButton"));
  ASSERT_TRUE(waitUntil([&] { return app().syncBloc()->isSyncing() && icon->rotation() != 0; }));
  gate->open();
  ASSERT_TRUE(waitUntil([&] { return !app().syncBloc()->isSyncing(); }));
  EXPECT_TRUE(waitUntil([&] { return icon->rotation() == 0; }));
}

// A press of Reload while a pass runs is a press all the same: the cashier is told how that pass
// ended, even when it failed as the last one did. The header stays red from a failed pass until
// one succeeds, so that a notice missed is not the only sign.
TEST_F(TerminalScreen, APressOfReloadDuringAFailingPassIsToldAndTheHeaderStaysRedUntilASuccess) {
  auto gate = std::make_unique<test::Gate>();
  std::optional<NetworkFailure> nextFailure;
  int syncs = 0;
  fakes.sync = [&](qint64) -> QCoro::Task<std::optional<NetworkFailure>> {
    ++syncs;
    co_await gate->wait();
    auto failure = nextFailure;
    co_return failure;
  };
  gate->open();
  open();
  auto& sync = *app().syncBloc();
  ASSERT_TRUE(waitUntil([&] { return syncs > 0 && !sync.isSyncing(); }));
  ASSERT_TRUE(waitUntil([&] { return app().connectivityBloc()->status() == "online"; }));
  const QString notice =
      S::current().syncFailedKeepSelling(QStringLiteral("Server error 500"));
  const auto headerColour = [&] {
    return QStringList{find("connectionIcon")->property("color").value<QColor>().name(),
                       find("reloadButton")->property("buttonColor").value<QColor>().name()};
  };
  const auto green = headerColour();
  const auto pass = [&](bool pressed) {
    const int before = syncs;
    gate = std::make_unique<test::Gate>();
    sync.add(sync_event::Synced{5, std::nullopt});
    if (!waitUntil([&] { return syncs > before && sync.isSyncing(); })) return false;
    if (pressed) shell->click(find("reloadButton"));
    gate->open();
    return waitUntil([&] { return !sync.isSyncing(); }) && test::waitIdle();
  };

  nextFailure = NetworkFailure(CustomMessageException("Server error 500"));
  ASSERT_TRUE(pass(false));
  EXPECT_TRUE(waitUntil([&] { return shell->showsText(notice); })) << "the first failure";
  EXPECT_NE(headerColour(), green);
  NotificationQueue::instance().clear();
  ASSERT_TRUE(pass(false));
  EXPECT_FALSE(shell->showsText(notice)) << "the same failure again, asked by nobody";
  ASSERT_TRUE(pass(true));
  EXPECT_TRUE(waitUntil([&] { return shell->showsText(notice); })) << "the pass Reload waited for";
  EXPECT_NE(headerColour(), green);

  nextFailure.reset();
  ASSERT_TRUE(pass(false));
  EXPECT_TRUE(waitUntil([&] { return headerColour() == green; }));
}

// The page's model over the real root state holders of a signed-in terminal, without a window.
struct PageOverRealHolders {
  PageOverRealHolders() {
    for (auto [name, bloc] : std::initializer_list<std::pair<const char*, QObject*>>{
             {"terminalWatcherBloc", terminal.get()},
             {"priceTypeBloc", priceTypes.get()},
             {"cartWatcherBloc", cart.get()},
             {"buyersWatcherBloc", buyers.get()},
             {"syncBloc", sync.get()},
             {"theme", theme.get()}})
      app.setProperty(name, QVariant::fromValue(bloc));
  }
  ~PageOverRealHolders() {
    terminal->close();
    priceTypes->close();
    cart->close();
    buyers->close();
    sync->close();
  }
  std::shared_ptr<AppDatabase> db() const { return appInjector().get<AppDatabase>(); }

  test::ShellFakes fakes;
  // The registry and the database come before the state holders taken from them.
  bool registered = [this] {
    fakes.secureStore->entries = test::signedInTerminalSettings();
    test::configureShellRegistry(fakes);
    test::seedSignedInTerminal();
    return true;
  }();
  std::shared_ptr<TerminalWatcherBloc> terminal = appInjector().get<TerminalWatcherBloc>();
  std::shared_ptr<PriceTypeBloc> priceTypes = appInjector().get<PriceTypeBloc>();
  std::shared_ptr<CartWatcherBloc> cart = appInjector().get<CartWatcherBloc>();
  std::shared_ptr<BuyersWatcherBloc> buyers = appInjector().get<BuyersWatcherBloc>();
  std::shared_ptr<SyncBloc> sync = appInjector().get<SyncBloc>();
  std::shared_ptr<AppTheme> theme = appInjector().get<AppTheme>();
  QObject app;
};

// Right after the sales screen opens no buyer may be chosen yet: a product scanned then goes
// into the cart once there is one, instead of being lost without a word.
TEST(TerminalPageModel, AScanFoundBeforeABuyerIsWatchedLandsInTheCart) {
  PageOverRealHolders page;
  const auto db = page.db();
  test::await(db->run([](db::Connection& c) {
    c.execute(
        "INSERT INTO products (id, name, price, in_stock, bar_code, measurement) VALUES "
        "(1, 'Milk', 12500, 40, '4600000000011', 0)");
  }));
  TerminalPageModel model;
  model.setAppWidget(&page.app);
  model.scan("4600000000011");
  ASSERT_TRUE(waitUntil([&] {
    return std::holds_alternative<barcode_scan_listener_state::ProductFound>(
        model.barcodeScanListenerBloc()->state());
  }));
  EXPECT_EQ(page.buyers->selectedBuyerId(), -1);
  // The buyers arrive after the scan's result.
  page.buyers->watch();
  EXPECT_TRUE(waitUntil([&] {
    const auto rows = test::await(db->run([](db::Connection& c) {
      return c.select("SELECT quantity FROM cart_items WHERE product_id = 1");
    }));
    return rows.size() == 1 && rows.first().value("quantity").toDouble() == 1.0;
  }));
}

// The organisation's row says 3 minutes; the back office's update check says another interval.
// The periodic timer takes the back office's at once, not after a full period of the old one.
TEST(TerminalPageModel, TheBackOfficesSynchronisationIntervalTakesEffectAtOnce) {
  for (const qint64 minutes : {1, 7}) {
    SCOPED_TRACE(minutes);
    PageOverRealHolders page;
    const auto db = page.db();
    page.fakes.checkUpdates.orgSettings.appSyncInterval = minutes;
    int passes = 0;
    // As a real pass does, the organisation's row keeps the server's interval.
    page.fakes.sync = [&, db](qint64) -> QCoro::Task<std::optional<NetworkFailure>> {
      ++passes;
      co_await db->run([minutes](db::Connection& c) {
        c.execute("UPDATE organizations SET app_sync_interval = ?", {minutes});
      });
      co_return std::nullopt;
    };
    // As the root view has it: a successful pass's settings reach the terminal watcher.
    SyncFollower follower(page.sync.get(), page.priceTypes.get(), page.terminal.get(), {});
    TerminalPageModel model;
    model.setAppWidget(&page.app);
    model.start();
    ASSERT_TRUE(waitUntil([&] { return passes > 0 && page.sync->timerMinutes(); }));
    EXPECT_TRUE(waitUntil([&] { return page.sync->timerMinutes() == minutes; }))
        << "the timer kept " << *page.sync->timerMinutes() << " minutes";
    ASSERT_TRUE(waitUntil([&] { return !page.sync->isSyncing(); }));
    test::waitIdle();
    // Told once: the next passes bring the same interval and restart nothing.
    const int settled = passes;
    page.sync->add(sync_event::Synced{5, page.terminal->state().organization});
    ASSERT_TRUE(waitUntil([&] { return passes > settled && !page.sync->isSyncing(); }));
    test::waitIdle();
    EXPECT_EQ(passes, settled + 1);
    EXPECT_EQ(page.sync->timerMinutes(), minutes);
  }
}

TEST(TerminalPageModel, BadgeQuantities) {
  const std::vector<std::tuple<double, int, QString>> cases{
      {3, 0, "3"}, {2.5, 0, "2.500"}, {1.5, 1, "1.500"}, {2, 1, "2"}, {1.25, 4, "1.250"}};
  for (const auto& [quantity, measurement, text] : cases)
    EXPECT_EQ(TerminalPageModel::quantityText(quantity, measurement), text)
        << quantity << " " << measurement;
}

}  // namespace

namespace {

// On a phone the floating cart button lies over no tile, at rest or scrolled to the end, in
// every layout of the categories and of a category's products, however few or many they are,
// nor over the search results.
TEST_F(TerminalScreen, ThePhonesCartButtonLiesOverNoTile) {
  open({400, 800});
  ASSERT_TRUE(waitUntil([&] { return visible("cartButton"); }));
  auto* button = find("cartButton");
  const QRectF fab = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
  // The part of each tile shown: cut by the views that clip it.
  const auto tilesUnderTheButton = [&] {
    QStringList under;
    QList<QQuickItem*> items{shell->window()->contentItem()};
    for (int i = 0; i < items.size(); ++i) {
      QQuickItem* item = items[i];
      if (!item->isVisible()) continue;
      items << item->childItems();
      const QString name = item->objectName();
      if (!(name.startsWith("categories") || name.startsWith("products")) || !name.endsWith("Tile"))
        continue;
      QRectF shown = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
      for (QQuickItem* up = item->parentItem(); up; up = up->parentItem())
        if (up->clip()) shown &= up->mapRectToScene(QRectF(0, 0, up->width(), up->height()));
      if (shown.intersects(fab)) under << name;
    }
    return under;
  };
  // At rest, then as far as a finger takes the grid: the end of its content and the margin
  // under it (its rows are made as they come into view, which settles the content's height).
  const auto clear = [&](const QString& gridName, const QString& where) {
    test::waitStill(shell->window());
    EXPECT_EQ(tilesUnderTheButton(), QStringList{}) << where.toStdString() << " at rest";
    QQuickItem* grid = find(gridName);
    ASSERT_TRUE(grid) << gridName.toStdString();
    const auto at = [&](const char* name) { return grid->property(name).toReal(); };
    const auto end = [&] {
      return std::max(at("originY"),
                      at("originY") + at("contentHeight") + at("bottomMargin") - grid->height());
    };
    waitUntil([&] {
      grid->setProperty("contentY", end());
      return test::still(shell->window()) && qAbs(at("contentY") - end()) < 0.5;
    });
    test::waitStill(shell->window());
    EXPECT_EQ(tilesUnderTheButton(), QStringList{}) << where.toStdString() << " at the end";
    grid->setProperty("contentY", at("originY"));
  };
  model()->search(QStringLiteral("Apples"));
  ASSERT_TRUE(waitUntil([&] {
    auto* grid = find("searchResultGrid");
    return grid && grid->property("count").toInt() == 24;
  }));
  clear(QStringLiteral("searchResultGrid"), QStringLiteral("search results"));
  model()->search(QString());
  for (int layout = 0; layout < 5; ++layout) {
    app().terminalLayoutBloc()->changeCategoryLayout(layout);
    app().terminalLayoutBloc()->changeProductLayout(layout);
    ASSERT_TRUE(waitUntil([&] { return visible("categoryGrid"); }));
    clear(QStringLiteral("categoryGrid"), QStringLiteral("categories, layout %1").arg(layout));
    for (const QString category : {"Dairy", "Fruit and vegetables"}) {
      openCategory(category);
      clear(QStringLiteral("productGrid"), QStringLiteral("%1, layout %2").arg(category).arg(layout));
      app().router()->pop();
      ASSERT_TRUE(waitUntil([&] { return !find("page_ProductsRoute"); }));
    }
  }
}

// The sales screen's buyers bar, once the organisation sells to several buyers at once, as the
// till shows it after set-up and after every sale: one buyer whole, with no arrow, and never
// wider than the products; more buyers than fit scroll, whole, between two arrows.
TEST_F(TerminalScreen, TheBuyersBarShowsItsBuyersWholeFromOneToMany) {
  open();
  app().theme()->changeLanguage("ru");
  exec(QStringLiteral("UPDATE organizations SET multi_buyer = 1"));
  app().terminalWatcherBloc()->fetchTerminalAndStaffData();
  ASSERT_TRUE(waitUntil([&] { return app().terminalWatcherBloc()->multiBuyer(); }));
  auto* buyers = app().buyersWatcherBloc();
  auto* area = find("productArea");
  ASSERT_TRUE(area);
  for (const int count : {1, 2, 9}) {
    while (buyers->buyerCount() < count) {
      const int before = buyers->buyerCount();
      buyers->addBuyer();
      ASSERT_TRUE(waitUntil([&] { return buyers->buyerCount() == before + 1; }));
    }
    test::waitStill(shell->window());
    QStringList faults;
    EXPECT_TRUE(waitUntil([&] {
      return (faults = test::buyersBarFaults(*shell->window())).isEmpty();
    }, 2s)) << count << " buyers:\n  " << faults.join("\n  ").toStdString();
    auto* bar = find("buyersBar");
    ASSERT_TRUE(bar);
    const QRectF barBox = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
    const QRectF areaBox = area->mapRectToScene(QRectF(0, 0, area->width(), area->height()));
    EXPECT_LE(barBox.right(), areaBox.right()) << count << " buyers";
  }
  app().theme()->changeLanguage("en");
}

// Pictures of the screen for a person to look at, into the folder in KELVU_SHOT_DIR.
TEST_F(TerminalScreen, Screenshots) {
  const QString dir = qEnvironmentVariable("KELVU_SHOT_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "KELVU_SHOT_DIR is not set";
  QDir().mkpath(dir);
  open();
  auto* window = shell->window();
  const auto shoot = [&](const QString& name, const QList<QSize>& sizes, bool bothThemes) {
    for (bool dark : {false, true}) {
      if (dark && !bothThemes) continue;
      dark ? app().theme()->setDarkTheme() : app().theme()->setLightTheme();
      for (const QSize& size : sizes) {
        test::resizeForShot(*window, size);
        const QString file = QStringLiteral("%1/%2_%3x%4_%5.png")
                                 .arg(dir, name)
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(dark ? "dark" : "light");
        test::expectInReach(*window, file);
        EXPECT_TRUE(test::savePicture(test::grabReadable(*window, file), file)) << file.toStdString();
      }
    }
  };
  const QList<QSize> all{{1280, 800}, {800, 1280}, {400, 800}};
  scan("4600000000011");
  scan("4600000000011");
  scan("4600000000035");
  ASSERT_TRUE(waitUntil([&] { return inCart(kMilk) == 2.0 && inCart(kKefir) == 1.0; }));
  // The scanner typed into the search field too.
  model()->search(QString());
  for (const QString language : {"en", "ru", "uz"}) {
    app().theme()->changeLanguage(language);
    for (int layout = 0; layout < 5; ++layout) {
      app().terminalLayoutBloc()->changeCategoryLayout(layout);
      app().terminalLayoutBloc()->changeProductLayout(layout);
      test::waitStill(shell->window());
      shoot(QStringLiteral("%1_categories_%2").arg(language).arg(layout), all, true);
      openCategory("Dairy");
      shoot(QStringLiteral("%1_products_%2").arg(language).arg(layout), all, true);
      app().router()->pop();
      ASSERT_TRUE(waitUntil([&] { return !find("page_ProductsRoute"); }));
    }
    app().terminalLayoutBloc()->changeProductLayout(1);
    model()->search(QStringLiteral("мол"));
    ASSERT_TRUE(waitUntil([&] { return tileNamed("Молоко топлёное") != nullptr; }));
    shoot(language + "_search", all, true);
    model()->search(QString());
    window->resize(400, 800);
    ASSERT_TRUE(waitUntil([&] { return visible("cartButton"); }));
    shell->click(find("cartButton"));
    shoot(language + "_mobile_cart", {{400, 800}}, true);
    shell->click(find("cartBackButton"));
  }
  // Three buyers, the last one selected, in the language with the longest words for them.
  app().theme()->changeLanguage("ru");
  test::await(appInjector().get<AppDatabase>()->run(
      [](db::Connection& c) { c.execute(QStringLiteral("UPDATE organizations SET multi_buyer = 1")); }));
  app().terminalWatcherBloc()->fetchTerminalAndStaffData();
  ASSERT_TRUE(waitUntil([&] { return app().terminalWatcherBloc()->multiBuyer(); }));
  auto* buyers = app().buyersWatcherBloc();
  // One buyer, as after set-up and after every sale; then two, three and more than fit.
  test::waitStill(shell->window());
  shoot(QStringLiteral("ru_buyers_1"), {{1280, 800}}, true);
  for (int count = 2; count <= 3; ++count) {
    buyers->addBuyer();
    ASSERT_TRUE(waitUntil([&] { return buyers->buyerCount() == count; }));
    scan("4600000000011");
    ASSERT_TRUE(waitUntil([&] {
      return test::await(appInjector().get<AppDatabase>()->run([](db::Connection& c) {
               return c.select(QStringLiteral("SELECT id FROM cart_items WHERE product_id = ?"),
                               {kMilk});
             })).size() == count;
    }));
    if (count == 2) {
      model()->search(QString());
      test::waitStill(shell->window());
      shoot(QStringLiteral("ru_buyers_2"), {{1280, 800}}, true);
    }
  }
  model()->search(QString());
  test::waitStill(shell->window());
  shoot(QStringLiteral("ru_buyers"), {{1280, 800}}, true);
  for (int count = 4; count <= 9; ++count) {
    buyers->addBuyer();
    ASSERT_TRUE(waitUntil([&] { return buyers->buyerCount() == count; }));
  }
  test::waitStill(shell->window());
  shoot(QStringLiteral("ru_buyers_many"), {{1280, 800}}, true);
  window->resize(400, 800);
  ASSERT_TRUE(waitUntil([&] { return visible("cartButton"); }));
  shell->click(find("cartButton"));
  shoot(QStringLiteral("ru_buyers_mobile_cart"), {{400, 800}}, false);
}

}  // namespace
