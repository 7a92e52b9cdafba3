/*
 * Plays a cashier's sale on the program's real window, by keys, scans and button presses, while a
 * fake back office answers it. A test builds a shop, calls start() and then reachTheSale(), and
 * after that sells, either with sellForCash() or step by step with askForTheAmounts() and
 * confirm(). What reached the back office is read afterwards from the server inside its call().
 * For a program killed midway, ordersAtTheKill() takes a snapshot that
 * expectUploadedOnceThroughTheKill() later compares with the final orders.
 */
#include "support/sale_journey.h"

#include <QJsonArray>
#include <algorithm>

#include "support/async.h"

namespace kelvu::test {

using namespace std::chrono_literals;

FakeOrganization SaleJourney::shop() {
  OrganizationShape shape;
  shape.products = 150;
  shape.categories = 4;
  shape.customers = 5;
  shape.cashiers = 2;
  FakeOrganization org = FakeOrganization::generate(shape);
  org.name = kShop;
  org.appSyncInterval = 1;
  // Has to come before the weighed product is set up, or its 85.5 would be overwritten with 50.
  for (auto& p : org.products) p.inStock = 50;
  if (auto* weighed = org.product(kWeighedId)) {
    weighed->name = kWeighedName;
    weighed->measurement = 1;
    weighed->price = 19000;
    weighed->inStock = 85.5;
  }
  return org;
}

FakeOrganization SaleJourney::shopWithOwner(qint64 userId, bool admin, bool cashier) {
  FakeOrganization org = shop();
  addOwner(org, userId, admin, cashier);
  return org;
}

void SaleJourney::addOwner(FakeOrganization& org, qint64 userId, bool admin, bool cashier) {
  FakeStaffMember own;
  // With two staff members present the owner gets id 3; this is unique only while no existing id
  // is higher than the number of staff.
  own.id = org.staff.size() + 1;
  own.userId = userId;
  own.username = QStringLiteral("owner");
  own.firstName = QStringLiteral("Aziza");
  own.lastName = QStringLiteral("Rahimova");
  own.phone = QStringLiteral("+998712999999");
  own.isAdmin = admin;
  own.cashierId = cashier ? 900 : 0;
  own.qrcodeId = QStringLiteral("5f0e6a1c-0000-4000-9000-000000004242");
  own.updatedAt = FakeOrganization::generatedAt();
  org.staff.append(own);
}

// Keyed by product: if an order has two lines of one product, with 2 and 3, the result holds 3,
// not 5.
QMap<qint64, double> SaleJourney::lines(const QJsonObject& order) {
  QMap<qint64, double> out;
  for (const auto& line : order.value("products").toArray())
    out[line.toObject().value("product_id").toInteger()] = line.toObject().value("qty").toDouble();
  return out;
}

// Drops separators of every kind, so "19 000" gives "19000" but "85.5" gives "855"; fit for whole
// amounts only.
QString SaleJourney::digits(const QString& text) {
  QString out;
  for (const QChar c : text)
    if (c.isDigit()) out += c;
  return out;
}

// A skip or a failed step leaves only this function, so a caller with further steps has to check
// for it before going on.
void SaleJourney::start(FakeOrganization org, qint64 accountUserId) {
  if (const QString missing = TerminalRig::missingTools(); !missing.isEmpty())
    GTEST_SKIP() << missing.toStdString();
  // Copied first, because the call below moves org away.
  m_org = org;
  m_rig.setSyncMinute(kSyncMinute);
  ASSERT_STEP(m_rig.start(std::move(org), accountUserId));
}

// accountIsCashier must agree with the account given to start(): it decides whether the sale is
// expected at once or a profile has to be chosen and kCashier logged in.
void SaleJourney::reachTheSale(AppProcess& app, bool accountIsCashier) {
  ASSERT_STEP(m_rig.signInAndDownload(app, kShop, kTill));
  if (accountIsCashier) {
    ASSERT_TRUE(m_rig.showsTheSale())
        << "the first download of a cashier's account goes to the sale; the window shows:\n"
        << m_rig.shown().toStdString();
  } else {
    ASSERT_TRUE(m_rig.desktop().hasText(TerminalRig::ui("selectAProfile")))
        << m_rig.shown().toStdString();
    ASSERT_STEP(m_rig.logIn(app, kCashier));
  }
  ASSERT_TRUE(waitUntil(
      [&] {
        for (const auto& node : m_rig.desktop().nodes())
          if (node.showing && node.name.contains(kShop)) return true;
        return false;
      },
      30s))
      << m_rig.shown().toStdString();
}

// Returns an empty text on success and otherwise the reason, as ASSERT_STEP takes it; `found` is
// written only on success.
QString SaleJourney::focusedField(DesktopNode* found) {
  const bool there = waitUntil(
      [&] {
        for (const auto& node : m_rig.desktop().nodes())
          if (node.showing && node.focused && node.role == QStringLiteral("text")) {
            *found = node;
            return true;
          }
        return false;
      },
      30s);
  return there ? QString()
               : QStringLiteral("no field holds the keyboard; the window shows:\n") +
                     m_rig.shown();
}

// Leaves the window at the amounts with the cash field focused. `handedOver` must be digits only,
// since it is compared with digits() of the field: "20 000" would never match. When empty, nothing
// is typed.
void SaleJourney::askForTheAmounts(const QString& handedOver, DesktopNode* cashField) {
  ASSERT_TRUE(pressKeys(QStringLiteral("shift+Return")));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("paymentByMethods")));
  // Return goes to whatever holds the keyboard, so it is sent only once the submit button has the
  // focus.
  ASSERT_TRUE(waitUntil(
      [&] {
        for (const auto& node : m_rig.desktop().nodes())
          if (node.focused && node.role == QStringLiteral("push button") &&
              node.name == TerminalRig::ui("submitOrder"))
            return true;
        return false;
      },
      30s))
      << m_rig.shown().toStdString();
  ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("totalToBePaid")));
  DesktopNode cash;
  ASSERT_STEP(focusedField(&cash));
  if (!handedOver.isEmpty()) {
    ASSERT_TRUE(typeText(handedOver, 150));
    ASSERT_TRUE(
        waitUntil([&] { return digits(m_rig.desktop().text(cash)) == handedOver; }, 10s))
        << m_rig.desktop().text(cash).toStdString();
  }
  if (cashField) *cashField = cash;
}

void SaleJourney::confirm(By by) {
  if (by == By::enter) {
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
  } else {
    ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("confirm")));
  }
  // The refund text is the sign that the receipt view is open, and so that the sale went through.
  ASSERT_TRUE(waitUntil([&] { return m_rig.desktop().hasText(TerminalRig::ui("refund")); }, 60s))
      << "no receipt view; the window shows:\n"
      << m_rig.shown().toStdString();
}

QString SaleJourney::pressTheLast(const QString& name) {
  std::optional<DesktopNode> last;
  waitUntil(
      [&] {
        // Each match replaces the one before, so of three showing buttons with this name the third
        // in the order of nodes() is pressed.
        for (const auto& node : m_rig.desktop().nodes())
          if (node.showing && node.role == QStringLiteral("push button") && node.name == name)
            last = node;
        return last.has_value();
      },
      30s);
  if (!last) return QStringLiteral("no button '%1':\n").arg(name) + m_rig.shown();
  return m_rig.press(*last);
}

void SaleJourney::sellForCash(const QList<QString>& scans, const QStringList& names,
                              const QString& handedOver) {
  // names[i] is the cart line that scans[i] must produce, so names needs at least as many entries
  // as scans. Each line is awaited before the next scan.
  for (qsizetype i = 0; i < scans.size(); ++i) {
    ASSERT_STEP(m_rig.scan(scans[i]));
    ASSERT_STEP(m_rig.waitForCartLine(names[i]));
  }
  // A fatal failure inside the helper returns only from the helper; this check stops the sale here
  // too.
  ASSERT_NO_FATAL_FAILURE(askForTheAmounts(handedOver));
  ASSERT_NO_FATAL_FAILURE(confirm());
}

QList<FakeUploadedRecord> SaleJourney::uploadedOrders() {
  QList<FakeUploadedRecord> orders;
  m_rig.server().call(
      [&](FakeBackOffice& server) { orders = server.organization().orders.values(); });
  return orders;
}

// After 60 s it returns what has arrived, perhaps fewer than `count`, and it may also return more,
// so the caller still has to check the size.
QList<FakeUploadedRecord> SaleJourney::waitForUploadedOrders(int count) {
  QList<FakeUploadedRecord> orders;
  waitUntil([&] { return (orders = uploadedOrders()).size() >= count; }, 60s);
  return orders;
}

QList<std::chrono::steady_clock::time_point> SaleJourney::updateChecks() {
  QList<std::chrono::steady_clock::time_point> times;
  m_rig.server().call([&](FakeBackOffice& server) {
    for (const auto& request : server.requestsTo(QStringLiteral("/check_updates")))
      times << request.receivedAt;
  });
  return times;
}

SaleJourney::OrdersAtTheKill SaleJourney::ordersAtTheKill() {
  OrdersAtTheKill held;
  m_rig.server().call([&](FakeBackOffice& server) {
    const auto& orders = server.organization().orders;
    for (auto it = orders.begin(); it != orders.end(); ++it)
      held.receipts.insert(it.key(), it->receipts);
    // A later upload of the same order replaces the earlier one, so only the last sending counts.
    QHash<QString, std::pair<std::chrono::steady_clock::time_point, QJsonObject>> lastSent;
    for (const auto& upload : server.requestsTo(FakeEndpoint::ordersUpload))
      for (const auto& order : upload.json().toArray())
        lastSent.insert(order.toObject().value("offline_id").toString(),
                        {upload.receivedAt, order.toObject()});
    const auto checks = server.requestsTo(FakeEndpoint::checkUpdates);
    // An update check received after an order's last upload is taken as the sign that the program
    // heard the answer. Uploads at 10 s and 20 s with a single check at 15 s leave the order
    // unheard.
    for (auto it = lastSent.begin(); it != lastSent.end(); ++it)
      if (std::any_of(checks.begin(), checks.end(), [&](const FakeRequest& check) {
            return check.receivedAt > it->first;
          }))
        held.heard.insert(it.key(), it->second);
  });
  return held;
}

void SaleJourney::expectUploadedOnceThroughTheKill(const QList<FakeUploadedRecord>& orders,
                                                   const OrdersAtTheKill& atTheKill) {
  for (const auto& order : orders) {
    const QString id = order.body.value("offline_id").toString();
    const int before = atTheKill.receipts.value(id, 0);
    // An order whose content changed after the upload that was heard does not count as heard, so
    // it may go once more.
    const bool heard = atTheKill.heard.value(id) == order.body;
    // An order never received before the kill must arrive exactly once. One received twice must
    // stay at 2 if its answer was heard, and may end at 2 or 3 if not.
    const int least = before == 0 ? 1 : before;
    const int most = heard ? before : before + 1;
    EXPECT_GE(order.receipts, least) << id.toStdString() << " was not sent after the kill";
    // With no receipt before the kill but an answer heard, `most` is 0 and `least` 1; the maximum
    // keeps the upper bound from falling below the lower.
    EXPECT_LE(order.receipts, std::max(least, most))
        << id.toStdString() << " went " << order.receipts << " times; " << before
        << " before the kill, "
        << (heard ? "its answer heard" : "its answer perhaps lost");
  }
}

}  // namespace kelvu::test
