// ctest-label: ui
// An administrator configures the till from outside, in Russian: the real program against the
// fake back office, driven through its window. What is chosen in the settings (the tile layouts,
// a new PIN, the auto-lock delay) must show on the sale and hold across a kill; a refreshed
// catalogue must reach the sale and the settings without touching a sale still on its way.
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <csignal>

#include "support/async.h"
#include "support/sale_journey.h"

using namespace kelvu;
using namespace kelvu::test;
using namespace std::chrono_literals;

namespace {

// The user of the signed-in account, and with it of its staff record.
constexpr qint64 kAccountUser = 4444;
#define EXPECT_STEP_OK(step)                               \
  do {                                                     \
    const QString failed = (step);                         \
    EXPECT_TRUE(failed.isEmpty()) << failed.toStdString(); \
  } while (false)

// A second of the auto-lock delay lasts this long in the walk.
constexpr auto kLockSecond = 150ms;

struct Account {
  bool admin;
  bool cashier;
};

class AdminConfigures : public SaleJourney {
 protected:
  void start(const Account& account) {
    TerminalRig::setLanguage(QStringLiteral("ru"));
    FakeOrganization org = shopWithOwner(kAccountUser, account.admin, account.cashier);
    m_rig.setLockSecond(kLockSecond);
    SaleJourney::start(std::move(org), kAccountUser);
  }
  void TearDown() override { TerminalRig::setLanguage(QStringLiteral("en")); }

  const DesktopSession& desktop() { return m_rig.desktop(); }

  // The showing nodes of this exact name, in the order of the window.
  QList<DesktopNode> named(const QString& name) { return named(desktop().nodes(), name); }
  static QList<DesktopNode> named(const QList<DesktopNode>& nodes, const QString& name) {
    QList<DesktopNode> found;
    for (const auto& node : nodes)
      if (node.showing && node.name == name) found << node;
    return found;
  }

  // The PIN of the staff member in the list saved at the first download.
  static QString pinOf(AppProcess& app, const QString& username) {
    QFile list(TerminalRig::staffList(app));
    if (!list.open(QIODevice::ReadOnly)) return {};
    return QRegularExpression(QStringLiteral("\\(%1\\)[^\\n]*\\n[^\\n]*\\nPinkod: (\\d{4})")
                                  .arg(QRegularExpression::escape(username)))
        .match(QString::fromUtf8(list.readAll()))
        .captured(1);
  }


  // A tap on the button of this name, as a finger does.
  QString tap(const QString& name) {
    DesktopNode node;
    if (QString failed = m_rig.waitFor(QStringLiteral("push button"), name, 30s, &node);
        !failed.isEmpty())
      return failed;
    if (!desktop().click(node)) return QStringLiteral("cannot tap ") + name;
    return {};
  }

  // The settings' own close button, at the top left: a notice may offer another one.
  QString closeTheSettings() {
    for (const auto& node : named(TerminalRig::ui("close")))
      if (node.role == QStringLiteral("push button") && desktop().extents(node).x() < 200)
        return m_rig.press(node);
    return QStringLiteral("no close button on the settings:\n") + m_rig.shown();
  }

  // The one enabled showing button of this name: the digit of the PIN pad that takes input
  // now (the pads of the other steps are there too, disabled).
  std::optional<DesktopNode> enabledButton(const QString& name) {
    for (const auto& node : desktop().nodes())
      if (node.showing && node.enabled && node.role == QStringLiteral("push button") &&
          node.name == name)
        return node;
    return std::nullopt;
  }

  // Taps the digits on the PIN change's pad of the step showing now, once it differs from
  // the pad of the step before (`pad`, updated).
  QString tapPin(const QString& digits, QString& pad) {
    std::optional<DesktopNode> zero;
    if (!waitUntil([&] { return (zero = enabledButton(QStringLiteral("0"))) && zero->path != pad; },
                   20s))
      return QStringLiteral("the PIN change did not move to its next step; the window shows:\n") +
             m_rig.shown();
    pad = zero->path;
    // The steps slide in: the pad is tapped once it stands still.
    QRect at;
    if (!waitUntil(
            [&] {
              const QRect now = desktop().extents(*zero);
              const bool still = !now.isEmpty() && now == at;
              at = now;
              return still;
            },
            10s))
      return QStringLiteral("the PIN pad does not stand still");
    for (const QChar digit : digits) {
      const auto key = enabledButton(QString(digit));
      if (!key) return QStringLiteral("no key %1 on the pad:\n").arg(digit) + m_rig.shown();
      if (!desktop().click(*key)) return QStringLiteral("cannot tap the key ") + digit;
    }
    return {};
  }

  // Where the tile of the category lies on the sale, and where that of its first product lies
  // once the category is open; the products page is closed again.
  QString tiles(QRect& category, QRect& product) {
    const FakeCategory& shown = m_org.categories.at(0);
    QSet<QString> productNames;
    for (const auto& p : m_org.products)
      if (p.categoryId == shown.id) productNames << p.name;
    DesktopNode node;
    if (QString failed = m_rig.waitFor(QStringLiteral("push button"), shown.name, 30s, &node);
        !failed.isEmpty())
      return failed;
    category = desktop().extents(node);
    if (!desktop().click(node)) return QStringLiteral("cannot tap the category");
    const bool opened = waitUntil(
        [&] {
          for (const auto& n : desktop().nodes())
            if (n.showing && n.role == QStringLiteral("push button") &&
                productNames.contains(n.name)) {
              node = n;
              return true;
            }
          return false;
        },
        30s);
    if (!opened) return QStringLiteral("the category shows no product:\n") + m_rig.shown();
    product = desktop().extents(node);
    return tap(TerminalRig::ui("close"));
  }

  // The session cashier's PIN typed at the lock, as a person types.
  QString typeAtTheLock(const QString& pin) {
    if (QString failed = m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("enterPinCode"));
        !failed.isEmpty())
      return failed;
    if (!typeText(pin, 400)) return QStringLiteral("cannot type at the lock");
    return {};
  }
};

TEST_F(AdminConfigures, LayoutsPinAndAutoLockHoldAcrossAKillRightAfterThePinChange) {
  ASSERT_NO_FATAL_FAILURE(start({true, true}));
  auto first = std::make_unique<AppProcess>();
  ASSERT_NO_FATAL_FAILURE(reachTheSale(*first, true));
  QRect categoryAsShipped, productAsShipped;
  ASSERT_STEP(tiles(categoryAsShipped, productAsShipped));

  // Categories compact, products modern; the auto-lock after 30 seconds.
  ASSERT_STEP(m_rig.openTheSettings(QStringLiteral("Aziza")));
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("settings")));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("categoryLayout")));
  QList<DesktopNode> compact, modern;
  ASSERT_TRUE(waitUntil(
      [&] {
        const auto nodes = desktop().nodes();
        // The cards, not their labels, which carry the same name.
        const auto cards = [&](const QString& name) {
          QList<DesktopNode> found;
          for (const auto& node : named(nodes, name))
            if (node.role == QStringLiteral("push button")) found << node;
          return found;
        };
        compact = cards(TerminalRig::ui("compact"));
        modern = cards(TerminalRig::ui("modern"));
        return compact.size() >= 2 && modern.size() >= 2;
      },
      30s))
      << m_rig.shown().toStdString();
  // The category layouts come first. Each choice is seen taken before the focus moves on: the
  // key goes through the window system and the focus through the accessibility bus, so a key
  // still on its way when the next card takes the focus would press that card instead.
  const auto choose = [&](const DesktopNode& card) {
    if (const QString failed = m_rig.pressOnceFocused(card); !failed.isEmpty()) return failed;
    const bool taken = waitUntil(
        [&] {
          for (const auto& node : desktop().nodes())
            if (node.service == card.service && node.path == card.path) return node.checked;
          return false;
        },
        10s);
    return taken ? QString() : QStringLiteral("'%1' was not chosen; the window shows:\n%2")
                                   .arg(card.name, m_rig.shown());
  };
  ASSERT_STEP(choose(compact.first()));
  ASSERT_STEP(choose(modern.last()));
  DesktopNode delay;
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("combo box"), TerminalRig::ui("autolock"), 30s, &delay));
  ASSERT_STEP(m_rig.press(delay, QStringLiteral("Up")));
  // The box lies below the fold; what it holds is read all the same.
  const auto holds = [&](const QString& text) {
    for (const auto& node : desktop().nodes())
      if (node.name == text) return true;
    return false;
  };
  ASSERT_TRUE(waitUntil([&] { return holds(QStringLiteral("30 секунд")); }, 10s))
      << m_rig.shown().toStdString();

  // The PIN change: a confirmation that does not match goes back to the new PIN, with the
  // reason; then the new PIN twice.
  const QString oldPin = pinOf(*first, QStringLiteral("owner"));
  ASSERT_EQ(oldPin.size(), 4);
  const QString newPin = oldPin == QStringLiteral("2580") ? QStringLiteral("1470")
                                                          : QStringLiteral("2580");
  const QString otherPin = newPin.left(3) + (newPin.endsWith(QLatin1Char('0')) ? u'9' : u'0');
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("changeThePincode")));
  QString pad;
  ASSERT_STEP(tapPin(oldPin, pad));
  ASSERT_STEP(tapPin(newPin, pad));
  ASSERT_STEP(tapPin(otherPin, pad));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("pincodesDoNotMatch")));
  m_rig.shoot(QStringLiteral("walk_pin_mismatch_ru"));
  ASSERT_STEP(tapPin(newPin, pad));
  ASSERT_STEP(tapPin(newPin, pad));
  ASSERT_TRUE(waitUntil([&] { return !enabledButton(QStringLiteral("0")); }, 20s))
      << "the PIN change stayed open:\n"
      << m_rig.shown().toStdString();
  // Killed the moment the PIN change closes; started again, it is locked: the old PIN is
  // refused, the new one opens the sale in the chosen layouts.
  ::kill(first->process().processId(), SIGKILL);
  ASSERT_TRUE(first->process().waitForFinished(10000));
  AppProcess second;
  ASSERT_STEP(m_rig.relaunch(second, *first));
  ASSERT_STEP(typeAtTheLock(oldPin));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("incorrectPincode")));
  m_rig.shoot(QStringLiteral("walk_lock_refused_ru_1280x800"));
  ASSERT_TRUE(pressKeys(QStringLiteral("BackSpace"), 4, 150));
  ASSERT_STEP(typeAtTheLock(newPin));
  ASSERT_TRUE(waitUntil([&] { return !desktop().hasText(TerminalRig::ui("enterPinCode")); }, 30s))
      << m_rig.shown().toStdString();
  // The layouts are read as the sales screen comes up: its tiles take the chosen size a moment
  // after they first show.
  EXPECT_TRUE(waitUntil(
      [&] {
        const auto node =
            desktop().find(QStringLiteral("push button"), m_org.categories.at(0).name);
        return node && desktop().extents(*node).size() != categoryAsShipped.size();
      },
      30s))
      << m_rig.shown().toStdString();
  QRect category, product;
  ASSERT_STEP(tiles(category, product));
  EXPECT_NE(category.size(), categoryAsShipped.size());
  EXPECT_NE(product.size(), productAsShipped.size());

  // The delay chosen held too: the settings show the stored delay, which is the one the idle
  // count runs for (the screen tests prove the count's length and that leaving starts it).
  ASSERT_STEP(m_rig.openTheSettings(QStringLiteral("Aziza")));
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("settings")));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("combo box"), TerminalRig::ui("autolock"), 30s));
  ASSERT_TRUE(waitUntil([&] { return holds(QStringLiteral("30 секунд")); }, 10s))
      << m_rig.shown().toStdString();
  ASSERT_STEP(m_rig.pressButton(TerminalRig::ui("close")));
  ASSERT_TRUE(waitUntil([&] { return !desktop().hasText(TerminalRig::ui("endThisSession")); }, 10s))
      << m_rig.shown().toStdString();

  // Away from the till, it locks; again only the new PIN opens it.
  ASSERT_STEP(m_rig.lookAway());
  ASSERT_TRUE(waitUntil([&] { return desktop().hasText(TerminalRig::ui("enterPinCode")); }, 60s))
      << m_rig.shown().toStdString();
  ASSERT_STEP(m_rig.lookBack());
  ASSERT_STEP(typeAtTheLock(oldPin));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("incorrectPincode")));
  ASSERT_TRUE(pressKeys(QStringLiteral("BackSpace"), 4, 150));
  ASSERT_STEP(typeAtTheLock(newPin));
  ASSERT_TRUE(waitUntil([&] { return !desktop().hasText(TerminalRig::ui("enterPinCode")); }, 30s))
      << m_rig.shown().toStdString();

  // Reset: the sale is as shipped again.
  ASSERT_STEP(m_rig.openTheSettings(QStringLiteral("Aziza")));
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("settings")));
  DesktopNode reset;
  ASSERT_STEP(m_rig.waitForHolding(TerminalRig::ui("resetToDefault"), 60s, &reset));
  ASSERT_STEP(m_rig.pressOnceFocused(reset));
  // Taken before the focus moves to Close, which the key would press otherwise.
  ASSERT_TRUE(waitUntil(
      [&] {
        for (const auto& node : desktop().nodes())
          if (node.checked && (node.name == TerminalRig::ui("compact") ||
                               node.name == TerminalRig::ui("modern")))
            return false;
        return true;
      },
      10s))
      << m_rig.shown().toStdString();
  ASSERT_STEP(m_rig.pressButton(TerminalRig::ui("close")));
  // The tiles are measured once the settings have gone from over them.
  ASSERT_TRUE(waitUntil([&] { return !desktop().hasText(TerminalRig::ui("endThisSession")); }, 10s))
      << m_rig.shown().toStdString();
  ASSERT_STEP(tiles(category, product));
  EXPECT_EQ(category.size(), categoryAsShipped.size());
  EXPECT_EQ(product.size(), productAsShipped.size());
}

// Sums as the till writes them: "14,500 сум".
QString sum(double amount) {
  return QLocale(QLocale::English, QLocale::UnitedStates).toString(qint64(amount)) +
         QLatin1Char(' ') + TerminalRig::ui("uzs");
}

TEST_F(AdminConfigures, RefreshedCatalogueReachesTheSaleAndOfflineLogOutStaysShut) {
  ASSERT_NO_FATAL_FAILURE(start({true, false}));
  AppProcess app;
  ASSERT_STEP(m_rig.signInAndDownload(app, kShop, kTill));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("selectAProfile")));
  ASSERT_STEP(m_rig.logIn(app, QStringLiteral("admin")));

  // A sale the back office refuses for now: it stays on the till, unsynced.
  const FakeProduct sold = m_org.products.at(0);
  ASSERT_TRUE(sold.isPinned) << "the first row of the settings table";
  m_rig.server().call([](FakeBackOffice& server) {
    FakeFault refused;
    refused.reply = FakeReply::detail(500, QStringLiteral("Internal Server Error"));
    server.addFault(FakeEndpoint::ordersUpload, refused);
  });
  ASSERT_NO_FATAL_FAILURE(sellForCash({sold.barCode}, {sold.name}, QStringLiteral("1000000")));
  // Escape closes the receipt.
  ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
  ASSERT_TRUE(waitUntil([&] { return !desktop().hasText(TerminalRig::ui("refund").toUpper()); },
                        10s))
      << m_rig.shown().toStdString();
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("cartIsEmpty")));

  // The back office renames the product, raises its price and adds a price type. The changes
  // keep their old stamp, so only a full download brings them.
  const QString renamed = sold.name + QStringLiteral(" XL");
  const double raised = sold.price + 1500;
  m_rig.server().call([&](FakeBackOffice& server) {
    FakeProduct* product = server.organization().product(sold.id);
    product->name = renamed;
    product->price = raised;
    FakePriceType vip;
    vip.id = 77;
    vip.name = QStringLiteral("VIP");
    vip.updatedAt = FakeOrganization::generatedAt();
    server.organization().priceTypes.append(vip);
  });
  const auto asked = [this](const QString& endpoint) {
    QList<FakeRequest> requests;
    m_rig.server().call([&](FakeBackOffice& server) { requests = server.requestsTo(endpoint); });
    return requests;
  };

  ASSERT_STEP(m_rig.openTheSettings(QStringLiteral("Dilnoza")));
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("priceTypes")));
  const qsizetype priceTypeRequests = asked(FakeEndpoint::priceTypes).size();
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("syncPriceTypes")));
  // The periodic pass keeps failing on the refused sale, and a newer notice about
  // synchronisation takes the older one's place: the price types' "done" may already have
  // given way to that failure when the walk looks.
  const QString failedPass =
      TerminalRig::ui("syncFailedKeepSelling").section(QLatin1Char('('), 0, 0).trimmed();
  ASSERT_TRUE(waitUntil(
      [&] {
        for (const auto& node : desktop().nodes())
          if (node.showing && (node.name == TerminalRig::ui("priceTypesSynced") ||
                               node.name.startsWith(failedPass)))
            return asked(FakeEndpoint::priceTypes).size() > priceTypeRequests;
        return false;
      },
      10s))
      << m_rig.shown().toStdString();
  m_rig.shoot(QStringLiteral("walk_price_types_synced_ru"));
  EXPECT_EQ(asked(FakeEndpoint::priceTypes).size(), priceTypeRequests + 1);
  // The table is read again with the new price type.
  EXPECT_STEP_OK(m_rig.waitFor(QStringLiteral("label"), QStringLiteral("VIP"), 10s));

  // Products: the whole list again, from its first page, and the table shows it.
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("products")));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), sold.name));
  const qsizetype productRequests = asked(FakeEndpoint::products).size();
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("syncProducts")));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), renamed));
  m_rig.shoot(QStringLiteral("walk_products_synced_ru"));
  const auto productPages = asked(FakeEndpoint::products).mid(productRequests);
  ASSERT_FALSE(productPages.isEmpty());
  EXPECT_EQ(productPages.first().query.queryItemValue(QStringLiteral("offset")), "0");
  EXPECT_FALSE(productPages.first().query.hasQueryItem(QStringLiteral("from_date")));
  EXPECT_TRUE(waitUntil(
      [&] {
        for (const auto& node : desktop().nodes())
          if (node.showing && digits(node.name) == digits(sum(raised))) return true;
        return false;
      },
      10s))
      << m_rig.shown().toStdString();
  ASSERT_STEP(closeTheSettings());

  // The sale sells it under its new name and price; the stored sale keeps what was sold.
  ASSERT_STEP(m_rig.scan(sold.barCode));
  ASSERT_STEP(m_rig.waitForCartLine(renamed));
  EXPECT_TRUE(waitUntil([&] { return desktop().hasText(sum(raised)); }, 10s))
      << m_rig.shown().toStdString();
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("clear")));
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("yes")));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("cartIsEmpty")));
  ASSERT_STEP(m_rig.pressTab(TerminalRig::ui("orderHistory") + QStringLiteral(" (1)")));
  EXPECT_TRUE(waitUntil([&] { return desktop().hasText(sum(sold.price)); }, 10s))
      << m_rig.shown().toStdString();
  ASSERT_STEP(m_rig.pressTab(TerminalRig::ui("cart")));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("cartIsEmpty")));

  // Offline, the organisation log-out stays shut; Cancel after the sync request ends at the
  // cashier login, the session having ended with the request.
  m_rig.server().call([](FakeBackOffice& server) {
    server.clearFaults();
    FakeFault offline;
    offline.closeConnection = true;
    server.addFault(QStringLiteral("/v1."), offline);
  });
  ASSERT_STEP(m_rig.openTheSettings(QStringLiteral("Dilnoza")));
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("logOut")));
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("syncAllMyData")));
  const QString logOut = TerminalRig::ui("logOut");
  // The dialog says what failed.
  const QString notSynced =
      TerminalRig::ui("allDataNotSynced").section(QLatin1Char('('), 0, 0).trimmed();
  ASSERT_TRUE(waitUntil(
      [&] {
        for (const auto& node : desktop().nodes())
          if (node.showing && (node.name == TerminalRig::ui("no_internet") ||
                               node.name.startsWith(notSynced)))
            return true;
        return false;
      },
      60s))
      << m_rig.shown().toStdString();
  DesktopNode logOutAnswer;
  ASSERT_STEP(m_rig.waitForAnswer(logOut, 10s, &logOutAnswer));
  EXPECT_FALSE(logOutAnswer.enabled) << "the log-out is shown and shut";
  m_rig.shoot(QStringLiteral("walk_logout_offline_ru_1280x800"));
  if (!qEnvironmentVariableIsEmpty("KELVU_SHOT_DIR")) {
    ASSERT_STEP(m_rig.resize(400, 800));
    ASSERT_STEP(m_rig.waitForAnswer(logOut));
    m_rig.shoot(QStringLiteral("walk_logout_offline_ru_400x800"));
    ASSERT_STEP(m_rig.resize(1280, 800));
  }
  ASSERT_STEP(m_rig.pressAnswer(TerminalRig::ui("cancel")));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("selectAProfile")));

  // A plain cashier has no way to the log-out.
  m_rig.server().call([](FakeBackOffice& server) { server.clearFaults(); });
  ASSERT_STEP(m_rig.logIn(app, kCashier));
  QString cashierName;
  for (const auto& member : m_org.staff)
    if (member.username == kCashier) cashierName = member.firstName;
  ASSERT_STEP(m_rig.openTheSettings(cashierName));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("push button"), TerminalRig::ui("endThisSession")));
  EXPECT_FALSE(desktop().hasText(TerminalRig::ui("logOut"))) << m_rig.shown().toStdString();

  // Back online, the sale reaches the back office once, as it was sold.
  const auto orders = waitForUploadedOrders(1);
  ASSERT_EQ(orders.size(), 1);
  EXPECT_EQ(orders.first().receipts, 1);
  EXPECT_EQ(lines(orders.first().body), (QMap<qint64, double>{{sold.id, 1}}));
}

}  // namespace
