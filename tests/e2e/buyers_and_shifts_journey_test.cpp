// ctest-label: ui
// Several buyers at one till, and an administrator reviewing orders and shifts, from outside:
// the real program against the fake back office, driven through its window in Russian, through
// server errors, kills and restarts. What the screen showed is what is stored, printed and
// uploaded, once.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QLocale>
#include <QRegularExpression>
#include <csignal>

#include "support/async.h"
#include "support/sale_journey.h"

using namespace kelvu;
using namespace kelvu::test;
using namespace std::chrono_literals;

namespace {

// The user of the signed-in account, and with it of its staff record.
constexpr qint64 kBuyersUser = 4242;

class RussianJourney : public SaleJourney {
 protected:
  void start(bool admin, bool cashier) {
    TerminalRig::setLanguage(QStringLiteral("ru"));
    SaleJourney::start(shopWithOwner(kBuyersUser, admin, cashier), kBuyersUser);
  }
  void TearDown() override { TerminalRig::setLanguage(QStringLiteral("en")); }

  static QString buyer(int number) {
    return TerminalRig::ui("buyer").replace(QStringLiteral("{number}"), QString::number(number));
  }
  // The names of the cart lines the cart panel shows, in their order.
  QStringList cartLines() {
    static const QRegularExpression line(QStringLiteral("^\\d+\\. (.+)$"));
    QStringList names;
    for (const auto& node : m_rig.desktop().nodes())
      if (node.showing && node.role == QStringLiteral("label"))
        if (const auto m = line.match(node.name); m.hasMatch()) names << m.captured(1);
    return names;
  }
  // Waits until the cart shows exactly these lines.
  QString cartShows(const QStringList& names) {
    if (waitUntil([&] { return cartLines() == names; }, 30s)) return {};
    return QStringLiteral("the cart shows [%1], not [%2]; the window shows:\n%3")
        .arg(cartLines().join(QStringLiteral(", ")), names.join(QStringLiteral(", ")),
             m_rig.shown());
  }
  // The buyers the bar shows, by their labels.
  QStringList buyers() {
    QStringList labels;
    for (int n = 1; n <= 9; ++n)
      if (m_rig.desktop().findHolding({QStringLiteral("push button")}, buyer(n)))
        labels << buyer(n);
    return labels;
  }
  QString barShows(const QStringList& labels) {
    if (waitUntil([&] { return buyers() == labels; }, 30s)) return {};
    return QStringLiteral("the buyers bar shows [%1], not [%2]; the window shows:\n%3")
        .arg(buyers().join(QStringLiteral(", ")), labels.join(QStringLiteral(", ")),
             m_rig.shown());
  }
  // Started again with a session kept, the till asks for its cashier's PIN at the lock.
  QString unlockAfterARestart(AppProcess& app, const QString& username) {
    const auto& desktop = m_rig.desktop();
    if (!waitUntil(
            [&] {
              const auto nodes = desktop.nodes();
              return DesktopSession::hasText(nodes, TerminalRig::ui("enterPinCode")) ||
                     DesktopSession::hasText(nodes, TerminalRig::ui("selectAProfile"));
            },
            60s))
      return QStringLiteral("neither the lock nor the cashier login came:\n") + m_rig.shown();
    if (desktop.hasText(TerminalRig::ui("selectAProfile")))
      return QStringLiteral("the session was lost in the restart:\n") + m_rig.shown();
    return m_rig.unlock(app, username);
  }
  void kill(AppProcess& app) {
    ::kill(app.process().processId(), SIGKILL);
    ASSERT_TRUE(app.process().waitForFinished(10000));
  }
};

// A cashier serves three buyers at once: each buyer keeps their own lines, the selected one is
// deleted and the others are relabelled; the carts survive a kill and a clean quit; one buyer
// pays while another still holds lines, and only the paid cart reaches the back office, once,
// through a server error.
class SeveralBuyers : public RussianJourney {};

TEST_F(SeveralBuyers, EachKeepsTheirLinesThroughADeleteAKillAndAQuitAndOnePaysAlone) {
  ASSERT_NO_FATAL_FAILURE(start(false, true));
  auto first = std::make_unique<AppProcess>();
  ASSERT_NO_FATAL_FAILURE(reachTheSale(*first, true));
  const FakeProduct tea = m_org.products.at(0);
  const FakeProduct bread = m_org.products.at(1);

  ASSERT_STEP(m_rig.scan(tea.barCode));
  ASSERT_STEP(cartShows({tea.name}));
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("newBuyer")));
  ASSERT_STEP(barShows({buyer(1), buyer(2)}));
  ASSERT_STEP(cartShows({}));
  ASSERT_STEP(m_rig.scan(bread.barCode));
  ASSERT_STEP(cartShows({bread.name}));
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("newBuyer")));
  ASSERT_STEP(barShows({buyer(1), buyer(2), buyer(3)}));
  ASSERT_STEP(m_rig.scan(kWeighedScan));
  ASSERT_STEP(cartShows({kWeighedName}));

  // Each buyer's own lines.
  ASSERT_STEP(m_rig.pressHolding(buyer(1)));
  ASSERT_STEP(cartShows({tea.name}));
  ASSERT_STEP(m_rig.pressHolding(buyer(2)));
  ASSERT_STEP(cartShows({bread.name}));

  // The selected buyer pressed again offers its deletion; the buyer after it takes its place
  // and its number.
  ASSERT_STEP(m_rig.pressHolding(buyer(2)));
  DesktopNode remove;
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("menu item"), TerminalRig::ui("delete"), 30s, &remove));
  ASSERT_STEP(m_rig.press(remove));
  ASSERT_STEP(barShows({buyer(1), buyer(2)}));
  ASSERT_STEP(cartShows({kWeighedName}));

  // Killed: both carts are there again, each with its lines.
  ASSERT_NO_FATAL_FAILURE(kill(*first));
  auto second = std::make_unique<AppProcess>();
  ASSERT_STEP(m_rig.relaunch(*second, *first));
  ASSERT_STEP(unlockAfterARestart(*first, QStringLiteral("owner")));
  ASSERT_STEP(barShows({buyer(1), buyer(2)}));
  ASSERT_STEP(m_rig.pressHolding(buyer(1)));
  ASSERT_STEP(cartShows({tea.name}));
  ASSERT_STEP(m_rig.pressHolding(buyer(2)));
  ASSERT_STEP(cartShows({kWeighedName}));

  // The second buyer pays while the first holds tea; the upload fails once first.
  m_rig.server().call([](FakeBackOffice& server) {
    FakeFault error;
    error.reply = FakeReply::detail(500, QStringLiteral("Internal Server Error"));
    error.times = 1;
    server.addFault(FakeEndpoint::ordersUpload, error);
  });
  ASSERT_NO_FATAL_FAILURE(askForTheAmounts(QStringLiteral("100000")));
  ASSERT_NO_FATAL_FAILURE(confirm());
  ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+Return")));
  ASSERT_TRUE(waitUntil([&] { return m_rig.printer().finishedJobs() == 1; }, 60s))
      << m_rig.shown().toStdString();
  const QByteArray receipt = m_rig.printer().jobs().first();
  EXPECT_TRUE(receipt.contains("28,500 ")) << receipt.toStdString();
  EXPECT_FALSE(receipt.contains(tea.name.toUtf8())) << "the other buyer's line on the receipt";
  ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
  // The paid buyer is gone; the one left keeps the tea.
  ASSERT_STEP(barShows({buyer(1)}));
  ASSERT_STEP(cartShows({tea.name}));

  auto orders = waitForUploadedOrders(1);
  ASSERT_EQ(orders.size(), 1);
  const qsizetype checks = updateChecks().size();
  ASSERT_TRUE(waitUntil([&] { return updateChecks().size() >= checks + 2; }, 60s));
  orders = uploadedOrders();
  ASSERT_EQ(orders.size(), 1);
  EXPECT_EQ(orders.first().receipts, 1);
  EXPECT_EQ(lines(orders.first().body), (QMap<qint64, double>{{kWeighedId, 1.5}}));

  // A clean quit keeps the buyer that did not pay.
  second->process().terminate();
  ASSERT_TRUE(second->process().waitForFinished(10000));
  AppProcess third;
  ASSERT_STEP(m_rig.relaunch(third, *first));
  ASSERT_STEP(unlockAfterARestart(*first, QStringLiteral("owner")));
  ASSERT_STEP(barShows({buyer(1)}));
  ASSERT_STEP(cartShows({tea.name}));
  EXPECT_EQ(uploadedOrders().size(), 1);
}


// An administrator who is also a cashier reviews what the till sold: every order of every
// cashier and shift, one cashier's, one found by a piece of its id, a shift's; and an order the
// back office refused, sent again once it takes it, reaches it once. A plain cashier sees only
// their own orders and no shifts.
class AdminReviews : public RussianJourney {
 protected:
  // The rows of the orders list, by what they read out ("#…, date, money, …").
  QStringList orderRows() {
    QStringList rows;
    for (const auto& node : m_rig.desktop().nodes())
      if (node.showing && node.role == QStringLiteral("list item") &&
          node.name.startsWith(QLatin1Char('#')))
        rows << node.name;
    return rows;
  }
  // Waits until the list shows exactly the orders with these numbers (any order of rows).
  QString listShows(QStringList numbers) {
    numbers.sort();
    const auto shownNumbers = [&] {
      QStringList out;
      for (const auto& row : orderRows()) out << row.section(QStringLiteral(", "), 0, 0).mid(1);
      out.sort();
      return out;
    };
    if (waitUntil([&] { return shownNumbers() == numbers; }, 30s)) return {};
    return QStringLiteral("the orders list shows [%1], not [%2]; the window shows:\n%3")
        .arg(shownNumbers().join(QStringLiteral(", ")), numbers.join(QStringLiteral(", ")),
             m_rig.shown());
  }
  // The number an order's row shows: the last group of its id.
  static QString number(const FakeUploadedRecord& order) {
    return order.body.value("offline_id").toString().section(QLatin1Char('-'), -1);
  }
  QString staffName(const QString& username) const {
    for (const auto& member : m_org.staff)
      if (member.username == username) return member.firstName + QLatin1Char(' ') + member.lastName;
    return {};
  }
  // The upload that carries this product's line has been answered.
  bool uploadCarried(qint64 productId) {
    bool carried = false;
    m_rig.server().call([&](FakeBackOffice& server) {
      for (const auto& request : server.requestsTo(FakeEndpoint::ordersUpload))
        for (const auto& order : request.json().toArray())
          if (lines(order.toObject()).contains(productId)) carried = true;
    });
    return carried;
  }
  // The number the receipt view on screen gives its order, once it is none of `earlier`.
  QString receiptNumber(const QStringList& earlier = {}) {
    QString number;
    waitUntil(
        [&] {
          bool after = false;
          for (const auto& node : m_rig.desktop().nodes()) {
            if (!node.showing) continue;
            if (node.name == TerminalRig::ui("orderId")) after = true;
            else if (after && node.name.startsWith(QLatin1Char('#')) &&
                     !earlier.contains(node.name.mid(1))) {
              number = node.name.mid(1);
              return true;
            }
          }
          return false;
        },
        30s);
    return number;
  }
  // The Orders button of the shift tile of the cashier of this name.
  QString shiftOrdersButton(const QString& name, DesktopNode* found) {
    const bool there = waitUntil(
        [&] {
          bool inTile = false;
          for (const auto& node : m_rig.desktop().nodes()) {
            if (!node.showing) continue;
            if (node.role == QStringLiteral("label") && node.name == name)
              inTile = true;
            else if (inTile && node.role == QStringLiteral("push button") &&
                     node.name == TerminalRig::ui("orders")) {
              *found = node;
              return true;
            }
          }
          return false;
        },
        30s);
    return there ? QString() : QStringLiteral("no Orders button of the shift of ") + name;
  }
  QString pickFilter(const QString& shown, const QString& entry) {
    DesktopNode box;
    if (QString failed = m_rig.waitFor(QStringLiteral("combo box"), shown, 30s, &box);
        !failed.isEmpty())
      return failed;
    if (QString failed = m_rig.press(box); !failed.isEmpty()) return failed;
    // The open list takes no focus from outside: the entry is clicked, as with a mouse.
    DesktopNode item;
    if (QString failed = m_rig.waitFor(QStringLiteral("list item"), entry, 30s, &item);
        !failed.isEmpty())
      return failed;
    if (!m_rig.desktop().click(item)) return QStringLiteral("cannot click ") + entry;
    return {};
  }
};

TEST_F(AdminReviews, AllOrdersOneCashiersAPieceOfAnIdAShiftsAndARefusedOrderSentAgainOnce) {
  ASSERT_NO_FATAL_FAILURE(start(true, true));
  AppProcess app;
  ASSERT_NO_FATAL_FAILURE(reachTheSale(app, true));
  const FakeProduct tea = m_org.products.at(0);
  const FakeProduct bread = m_org.products.at(1);
  const FakeProduct milk = m_org.products.at(2);
  const auto& desktop = m_rig.desktop();

  // The owner sells in their shift, then a plain cashier in theirs.
  ASSERT_NO_FATAL_FAILURE(sellForCash({tea.barCode}, {tea.name}, QStringLiteral("1000000")));
  const QString a = receiptNumber();
  ASSERT_FALSE(a.isEmpty()) << m_rig.shown().toStdString();
  ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
  ASSERT_STEP(m_rig.openTheSettings(QStringLiteral("Aziza")));
  ASSERT_STEP(m_rig.endTheSession());
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("selectAProfile")));
  ASSERT_STEP(m_rig.logIn(app, kCashier));
  ASSERT_NO_FATAL_FAILURE(sellForCash({bread.barCode}, {bread.name}, QStringLiteral("1000000")));
  const QString b = receiptNumber({a});
  ASSERT_FALSE(b.isEmpty()) << m_rig.shown().toStdString();
  // The back office stops selling the milk without the till hearing of it: the upload of the
  // next sale is refused, and the order is marked invalid.
  m_rig.server().call([&](FakeBackOffice& server) {
    server.organization().product(milk.id)->isDeleted = true;
  });
  ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
  ASSERT_NO_FATAL_FAILURE(sellForCash({milk.barCode}, {milk.name}, QStringLiteral("1000000")));
  const QString c = receiptNumber({a, b});
  ASSERT_FALSE(c.isEmpty()) << "the receipt shows an earlier sale:\n" << m_rig.shown().toStdString();
  ASSERT_TRUE(waitUntil([&] { return uploadCarried(milk.id); }, 60s));

  // The plain cashier's orders section holds their own orders only, with no filter; their
  // settings have no staff shifts.
  ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
  const QString cashierFirstName = staffName(kCashier).section(QLatin1Char(' '), 0, 0);
  ASSERT_STEP(m_rig.openTheSettings(cashierFirstName));
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("orders")));
  ASSERT_STEP(listShows({b, c}));
  EXPECT_TRUE(orderRows().filter(TerminalRig::ui("invalid_order")).value(0).startsWith(
      QLatin1Char('#') + c))
      << "the refused order is not marked invalid:\n" << orderRows().join('\n').toStdString();
  EXPECT_FALSE(m_rig.desktop().find(QStringLiteral("combo box"), TerminalRig::ui("allOrders")))
      << m_rig.shown().toStdString();
  EXPECT_FALSE(desktop.hasText(TerminalRig::ui("staffShifts"))) << m_rig.shown().toStdString();

  // The administrator sees every order, one cashier's, and one found by a piece of its id.
  ASSERT_STEP(m_rig.endTheSession());
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("selectAProfile")));
  ASSERT_STEP(m_rig.logIn(app, QStringLiteral("owner")));
  ASSERT_STEP(m_rig.openTheSettings(QStringLiteral("Aziza")));
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("orders")));
  ASSERT_STEP(listShows({a, b, c}));
  // The filter names a cashier as every screen does: first name first.
  const QString cashierEntry = staffName(kCashier);
  ASSERT_STEP(pickFilter(TerminalRig::ui("allOrders"), cashierEntry));
  ASSERT_STEP(listShows({b, c}));
  ASSERT_STEP(pickFilter(cashierEntry, TerminalRig::ui("allOrders")));
  ASSERT_STEP(listShows({a, b, c}));
  // With or without the refused one beside them, the other two sales reached the back office.
  auto orders = waitForUploadedOrders(2);
  ASSERT_EQ(orders.size(), 2);
  const QString teaId = [&] {
    for (const auto& order : orders)
      if (lines(order.body).contains(tea.id)) return order.body.value("offline_id").toString();
    return QString();
  }();
  ASSERT_TRUE(teaId.endsWith(a)) << teaId.toStdString() << " / " << a.toStdString();
  DesktopNode search;
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("text"), TerminalRig::ui("orders") + QStringLiteral("..."),
                            30s, &search));
  ASSERT_STEP(m_rig.press(search, QStringLiteral("End")));
  ASSERT_TRUE(typeText(teaId.mid(9, 9), 150));
  ASSERT_STEP(listShows({a}));
  ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+a")));
  ASSERT_TRUE(pressKeys(QStringLiteral("BackSpace")));
  ASSERT_STEP(listShows({a, b, c}));

  // A shift's Orders: the cashier of that shift, their orders.
  // The staff group of the sidebar opens on its shifts.
  ASSERT_STEP(m_rig.pressButton(TerminalRig::ui("staff")));
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("staffShifts")));
  DesktopNode shiftOrders;
  ASSERT_STEP(shiftOrdersButton(staffName(kCashier), &shiftOrders));
  ASSERT_STEP(m_rig.press(shiftOrders));
  ASSERT_STEP(listShows({b, c}));
  EXPECT_TRUE(m_rig.desktop().find(QStringLiteral("combo box"), cashierEntry))
      << m_rig.shown().toStdString();

  // The refused order's receipt offers to send it again; once the back office sells the milk
  // again it takes it, once.
  DesktopNode refused;
  ASSERT_STEP(m_rig.waitForHolding(QLatin1Char('#') + c, 30s, &refused));
  ASSERT_STEP(m_rig.press(refused));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("invalidOrderDesc")));
  m_rig.server().call([&](FakeBackOffice& server) {
    server.organization().product(milk.id)->isDeleted = false;
  });
  ASSERT_STEP(m_rig.pressButton(TerminalRig::ui("retry")));
  ASSERT_TRUE(waitUntil([&] { return !desktop.hasText(TerminalRig::ui("invalidOrderDesc")); }, 60s))
      << m_rig.shown().toStdString();
  ASSERT_EQ(waitForUploadedOrders(3).size(), 3);
  const qsizetype checks = updateChecks().size();
  ASSERT_TRUE(waitUntil([&] { return updateChecks().size() >= checks + 2; }, 60s));
  orders = uploadedOrders();
  ASSERT_EQ(orders.size(), 3);
  for (const auto& order : orders) {
    EXPECT_EQ(order.receipts, 1) << number(order).toStdString();
    if (number(order) == c) EXPECT_EQ(lines(order.body), (QMap<qint64, double>{{milk.id, 1}}));
  }
}

// An administrator account that is no cashier: a cashier's shift opens at their login and ends
// with their session; the shift upload fails once and the program is killed right after the
// session ended. Each shift reaches the back office once with the times the till took, and the
// staff shifts section counts the shift's sale and opens its orders.
class Shifts : public AdminReviews {
 protected:
  // What the shift tile of this cashier shows, label by label.
  QStringList shiftTile(const QString& name) {
    QStringList labels;
    bool inTile = false;
    for (const auto& node : m_rig.desktop().nodes()) {
      if (!node.showing || node.role != QStringLiteral("label")) continue;
      if (node.name == name) {
        inTile = true;
      } else if (inTile) {
        // The next tile starts with its cashier's initial and name over the word for staff.
        if (node.name == TerminalRig::ui("cashier") && labels.contains(node.name)) break;
        labels << node.name;
      }
    }
    return labels;
  }
  QList<FakeUploadedRecord> shifts() {
    QList<FakeUploadedRecord> out;
    m_rig.server().call([&](FakeBackOffice& server) { out = server.organization().shifts.values(); });
    return out;
  }
  static QDateTime at(const QJsonValue& value) {
    return QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
  }
};

TEST_F(Shifts, EachReachesTheBackOfficeOnceWithItsTimesThroughAServerErrorAndAKill) {
  ASSERT_NO_FATAL_FAILURE(start(true, false));
  auto first = std::make_unique<AppProcess>();
  ASSERT_STEP(m_rig.signInAndDownload(*first, kShop, kTill));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("selectAProfile")));
  const FakeProduct tea = m_org.products.at(0);
  const auto now = [] {
    const QDateTime t = QDateTime::currentDateTime();
    return t.addMSecs(-t.time().msec());
  };

  const QDateTime loginFrom = now();
  ASSERT_STEP(m_rig.logIn(*first, kCashier));
  const QDateTime loginTo = now().addSecs(1);
  ASSERT_NO_FATAL_FAILURE(sellForCash({tea.barCode}, {tea.name}, QStringLiteral("1000000")));
  ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
  m_rig.server().call([](FakeBackOffice& server) {
    FakeFault error;
    error.reply = FakeReply::detail(500, QStringLiteral("Internal Server Error"));
    error.times = 1;
    server.addFault(FakeEndpoint::shiftsUpload, error);
  });
  ASSERT_STEP(m_rig.openTheSettings(staffName(kCashier).section(QLatin1Char(' '), 0, 0)));
  const QDateTime endFrom = now();
  ASSERT_STEP(m_rig.endTheSession());
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("selectAProfile")));
  const QDateTime endTo = now().addSecs(1);
  // The periodic pass may be uploading the sale as the program dies.
  ASSERT_NO_FATAL_FAILURE(kill(*first));
  const auto atTheKill = ordersAtTheKill();

  AppProcess second;
  ASSERT_STEP(m_rig.relaunch(second, *first));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("selectAProfile")));
  const QDateTime adminFrom = now();
  ASSERT_STEP(m_rig.logIn(*first, QStringLiteral("admin")));

  // Both shifts on the back office: the cashier's ended, the admin's open.
  const auto cashierOf = [&](const QString& username) {
    for (const auto& member : m_org.staff)
      if (member.username == username) return member.cashierId;
    return qint64(0);
  };
  const auto shiftOf = [&](const QString& username) -> std::optional<FakeUploadedRecord> {
    for (const auto& shift : shifts())
      if (shift.body.value("cashier_id").toInteger() == cashierOf(username)) return shift;
    return std::nullopt;
  };
  ASSERT_TRUE(waitUntil(
      [&] {
        const auto ended = shiftOf(kCashier);
        return ended && ended->body.value("finished_at").isString() && shiftOf("admin");
      },
      60s))
      << "shifts on the back office: " << shifts().size();
  const qsizetype checks = updateChecks().size();
  ASSERT_TRUE(waitUntil([&] { return updateChecks().size() >= checks + 2; }, 60s));
  const auto before = shifts();
  ASSERT_EQ(before.size(), 2);
  const FakeUploadedRecord ended = *shiftOf(kCashier);
  const FakeUploadedRecord open = *shiftOf("admin");
  EXPECT_EQ(QStringList(ended.body.keys()),
            (QStringList{"cashier_id", "finished_at", "offline_id", "started_at"}));
  EXPECT_GE(at(ended.body.value("started_at")), loginFrom) << ended.body.value("started_at").toString().toStdString();
  EXPECT_LE(at(ended.body.value("started_at")), loginTo) << ended.body.value("started_at").toString().toStdString();
  EXPECT_GE(at(ended.body.value("finished_at")), endFrom) << ended.body.value("finished_at").toString().toStdString();
  EXPECT_LE(at(ended.body.value("finished_at")), endTo) << ended.body.value("finished_at").toString().toStdString();
  EXPECT_TRUE(open.body.value("finished_at").isNull());
  EXPECT_GE(at(open.body.value("started_at")), adminFrom);

  // The admin's staff shifts: the ended shift counts its one sale and its money, and its
  // Orders button lists that sale alone.
  ASSERT_STEP(m_rig.openTheSettings(QStringLiteral("Dilnoza")));
  // The staff group of the sidebar opens on its shifts.
  ASSERT_STEP(m_rig.pressButton(TerminalRig::ui("staff")));
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("staffShifts")));
  const QString price = QLocale(QLocale::English, QLocale::UnitedStates).toString(qint64(tea.price));
  ASSERT_TRUE(waitUntil(
      [&] {
        const QStringList tile = shiftTile(staffName(kCashier));
        return tile.contains(QStringLiteral("1")) && tile.contains(price) &&
               tile.contains(TerminalRig::ui("synced"));
      },
      30s))
      << shiftTile(staffName(kCashier)).join(" | ").toStdString() << "\n"
      << m_rig.shown().toStdString();
  // The open shift is said to be active in the screen's language, as plain text.
  for (const auto& label : shiftTile(staffName("admin")))
    EXPECT_FALSE(label.contains(QStringLiteral("Active")) || label.contains(QLatin1Char('<')))
        << label.toStdString();
  EXPECT_TRUE(shiftTile(staffName("admin")).contains(QStringLiteral("\u2013 ") + TerminalRig::ui("active")))
      << shiftTile(staffName("admin")).join(" | ").toStdString();
  const auto orders = uploadedOrders();
  ASSERT_EQ(orders.size(), 1);
  expectUploadedOnceThroughTheKill(orders, atTheKill);
  DesktopNode shiftOrders;
  ASSERT_STEP(shiftOrdersButton(staffName(kCashier), &shiftOrders));
  ASSERT_STEP(m_rig.press(shiftOrders));
  ASSERT_STEP(listShows({number(orders.first())}));

  // Nothing went up twice: two more passes leave every shift as it was.
  for (const auto& shift : shifts())
    for (const auto& earlier : before)
      if (earlier.id == shift.id) {
        EXPECT_EQ(shift.receipts, earlier.receipts);
        EXPECT_EQ(shift.body, earlier.body);
      }
}

}  // namespace
