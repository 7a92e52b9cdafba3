// ctest-label: ui
// What the back office refuses stays on the till until it is taken, and what it refuses as a
// whole request is no refusal of a record: the real program against the fake back office, in
// Russian. A sale the back office refuses is told to the cashier as
// the synchronisation ends, with the back office's words, and named by the organisation's
// log-out, which after a successful synchronisation says that logging out would lose it; sent
// again once the back office takes it, the log-out empties the till without asking, and every
// sale is on the back office once.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "domain/core/network_exception.h"
#include "generated/messages.h"
#include "support/async.h"
#include "support/sale_journey.h"

using namespace kelvu;
using namespace kelvu::test;
using namespace std::chrono_literals;

namespace {

constexpr qint64 kRefusedUser = 4242;

class RefusedRecords : public SaleJourney {
 protected:
  void SetUp() override {
    TerminalRig::setLanguage(QStringLiteral("ru"));
    S::load(QStringLiteral("ru"));
  }
  void TearDown() override {
    TerminalRig::setLanguage(QStringLiteral("en"));
    S::load(QStringLiteral("en"));
  }
  // A notice on the screen holds this text among its lines.
  bool toldOnScreen(const QString& text) {
    return waitUntil(
        [&] {
          for (const auto& node : m_rig.desktop().nodes())
            if (node.showing && node.name.split(QLatin1Char('\n')).contains(text)) return true;
          return false;
        },
        60s);
  }

  // The id the till gave the sale of this product, once an upload carried it.
  QString uploadedIdOf(qint64 productId) {
    QString id;
    waitUntil(
        [&] {
          m_rig.server().call([&](FakeBackOffice& server) {
            for (const auto& request : server.requestsTo(FakeEndpoint::ordersUpload))
              for (const auto& order : request.json().toArray())
                if (lines(order.toObject()).contains(productId))
                  id = order.toObject().value("offline_id").toString();
          });
          return !id.isEmpty();
        },
        60s);
    return id;
  }
  // A product sold by the piece with a bar code, other than these: a scan adds one.
  FakeProduct scannedBesides(const FakeProduct& besides, const FakeProduct& also = {}) {
    for (const auto& product : m_org.products)
      if (product.id != besides.id && product.id != also.id && product.measurement == 0 &&
          !product.barCode.isEmpty())
        return product;
    return {};
  }
  // The two sales reached the back office once each, with what the till sold.
  void expectSoldOnce(const QList<FakeUploadedRecord>& orders, const FakeProduct& one,
                      const FakeProduct& other) {
    ASSERT_EQ(orders.size(), 2) << m_rig.shown().toStdString();
    for (const auto& order : orders) {
      EXPECT_EQ(order.receipts, 1) << order.body.value("offline_id").toString().toStdString();
      const auto sold = lines(order.body);
      EXPECT_TRUE(sold == (QMap<qint64, double>{{one.id, 1}}) ||
                  sold == (QMap<qint64, double>{{other.id, 1}}))
          << QJsonDocument(order.body).toJson().toStdString();
    }
  }
  // The log-out button, once it is shown.
  QString logOutButton(DesktopNode* found) {
    return m_rig.waitForAnswer(TerminalRig::ui("logOut"), 30s, found);
  }
};

TEST_F(RefusedRecords, ARefusedSaleHoldsTheLogOutBackUntilItIsSentAgainAndNothingIsLost) {
  ASSERT_NO_FATAL_FAILURE(start(shopWithOwner(kRefusedUser, true, true), kRefusedUser));
  AppProcess app;
  ASSERT_NO_FATAL_FAILURE(reachTheSale(app, true));
  const FakeProduct tea = m_org.products.at(0);
  const FakeProduct milk = scannedBesides(tea);
  const auto& desktop = m_rig.desktop();

  // One sale the back office takes; then it stops selling the milk without the till hearing of
  // it, and refuses the next sale.
  ASSERT_NO_FATAL_FAILURE(sellForCash({tea.barCode}, {tea.name}, QStringLiteral("1000000")));
  ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
  ASSERT_EQ(waitForUploadedOrders(1).size(), 1);
  m_rig.server().call([&](FakeBackOffice& server) {
    server.organization().product(milk.id)->isDeleted = true;
  });
  ASSERT_NO_FATAL_FAILURE(sellForCash({milk.barCode}, {milk.name}, QStringLiteral("1000000")));
  ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
  const QString refusedId = uploadedIdOf(milk.id);
  ASSERT_FALSE(refusedId.isEmpty()) << m_rig.shown().toStdString();
  const QString number = QLatin1Char('#') + refusedId.section(QLatin1Char('-'), -1);
  // Told as the pass ends, in the cashier's language, the order named.
  EXPECT_TRUE(toldOnScreen(S::current().ordersRefusedNotice(1))) << m_rig.shown().toStdString();

  // SYNC ALL MY DATA succeeds; the log-out names the refused sale and says a log-out would
  // lose it.
  ASSERT_STEP(m_rig.openTheSettings(QStringLiteral("Aziza")));
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("logOut")));
  const qsizetype checks = updateChecks().size();
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("syncAllMyData")));
  // The pass after the press has ended once the next one has begun.
  ASSERT_TRUE(waitUntil([&] { return updateChecks().size() > checks + 1; }, 60s))
      << "no synchronisation after the press";
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("refusedOrdersHoldLogOut")));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), number));
  DesktopNode logOut;
  ASSERT_STEP(logOutButton(&logOut));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), S::current().logOutWouldLoseRecords(1)));
  EXPECT_TRUE(logOut.enabled) << "to the question that names what it would lose";
  EXPECT_FALSE(desktop.hasText(TerminalRig::ui("allDataSynchronizedSuccessfully")));
  m_rig.shoot(QStringLiteral("refused_logout_1280x800"));
  ASSERT_STEP(m_rig.resize(400, 800));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), number));
  m_rig.shoot(QStringLiteral("refused_logout_400x800"));
  ASSERT_STEP(m_rig.resize(1280, 800));

  // The back office sells the milk again and takes the sale sent again: the log-out opens.
  m_rig.server().call([&](FakeBackOffice& server) {
    server.organization().product(milk.id)->isDeleted = false;
  });
  ASSERT_STEP(m_rig.pressButton(TerminalRig::ui("sendAgain") + QStringLiteral(": ") + number));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"),
                            TerminalRig::ui("allDataSynchronizedSuccessfully")));
  EXPECT_FALSE(desktop.hasText(number)) << m_rig.shown().toStdString();
  ASSERT_TRUE(waitUntil(
      [&] {
        DesktopNode button;
        return logOutButton(&button).isEmpty() && button.enabled;
      },
      30s))
      << m_rig.shown().toStdString();
  ASSERT_STEP(m_rig.pressAnswer(TerminalRig::ui("logOut")));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("logInToYourProfile")));

  // Both sales are on the back office, once each, with what the till sold.
  expectSoldOnce(uploadedOrders(), tea, milk);
}

// The back office refuses every upload for a while, as when it has blocked the terminal: the
// cashier is told so in its words as the passes fail and goes on selling; nothing is marked
// refused, and once it takes uploads again both sales made meanwhile reach it once, with no
// resend pressed.
TEST_F(RefusedRecords, AWholeRequestRefusedForAWhileHoldsTheSalesBackUntilItIsTakenAgain) {
  ASSERT_NO_FATAL_FAILURE(start(shopWithOwner(kRefusedUser, true, true), kRefusedUser));
  AppProcess app;
  ASSERT_NO_FATAL_FAILURE(reachTheSale(app, true));
  const QString blocked = QStringLiteral("POS terminal is blocked");
  m_rig.server().call([&](FakeBackOffice& server) { server.refuseUploadsWith = blocked; });
  const FakeProduct tea = m_org.products.at(0);
  const FakeProduct milk = scannedBesides(tea);
  const auto& desktop = m_rig.desktop();

  ASSERT_NO_FATAL_FAILURE(sellForCash({tea.barCode}, {tea.name}, QStringLiteral("1000000")));
  // Told while it refuses, in the cashier's language with the back office's words. The same
  // failure is told once and its notice goes after a few seconds, so it is looked for as soon
  // as the first sale waits, not after the second one, which a busy machine makes slow.
  EXPECT_TRUE(toldOnScreen(S::current().syncFailedKeepSelling(
      BadRequestException(QJsonObject{{"detail", blocked}}, 400).message())))
      << m_rig.shown().toStdString();
  ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
  ASSERT_NO_FATAL_FAILURE(sellForCash({milk.barCode}, {milk.name}, QStringLiteral("1000000")));
  ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
  // A few periods go by refused; no sale is marked refused for it.
  const qsizetype checks = updateChecks().size();
  ASSERT_TRUE(waitUntil([&] { return updateChecks().size() >= checks + 3; }, 90s))
      << "the passes stopped";
  for (int n = 1; n <= 2; ++n)
    for (const QString& told :
         {S::current().ordersRefusedNotice(n), S::current().ordersNotTakenNotice(n)})
      EXPECT_FALSE(desktop.hasText(told)) << m_rig.shown().toStdString();
  int refused = 0;
  m_rig.server().call([&](FakeBackOffice& server) {
    refused = server.countOf(FakeEndpoint::ordersUpload);
    server.refuseUploadsWith.reset();
  });
  EXPECT_GT(refused, 0) << "the sales were offered while it refused";

  // Taken again: both sales reach it, once each, with what the till sold, and the passes that
  // follow send them no more.
  ASSERT_NO_FATAL_FAILURE(expectSoldOnce(waitForUploadedOrders(2), tea, milk));
  const qsizetype after = updateChecks().size();
  ASSERT_TRUE(waitUntil([&] { return updateChecks().size() >= after + 2; }, 60s));
  expectSoldOnce(uploadedOrders(), tea, milk);
}

// The back office keeps answering one sale with a conflict (409), as it may answer a sale sent
// again after its first answer was lost. The other two sales reach it, and so does a product it
// renamed meanwhile; after a few passes the sale is told, and listed in the log-out, as not
// accepted (a conflict is no refusal) with the back office's answer, and the log-out, agreed to,
// loses that sale and nothing else.
TEST_F(RefusedRecords, ASaleTheBackOfficeKeepsAnsweringWithAConflictIsLostOnlyWhenAgreed) {
  ASSERT_NO_FATAL_FAILURE(start(shopWithOwner(kRefusedUser, true, true), kRefusedUser));
  AppProcess app;
  ASSERT_NO_FATAL_FAILURE(reachTheSale(app, true));
  const FakeProduct tea = m_org.products.at(0);
  const FakeProduct milk = scannedBesides(tea);
  const FakeProduct bread = scannedBesides(tea, milk);
  // The first sale the back office hears of, it answers with a conflict for good.
  auto conflict = std::make_shared<QString>();
  m_rig.server().call([conflict](FakeBackOffice& server) {
    server.failRecord = [conflict](FakeRecord kind, const QString& id) -> std::optional<int> {
      if (kind != FakeRecord::order) return std::nullopt;
      if (conflict->isEmpty()) *conflict = id;
      return id == *conflict ? std::optional<int>(409) : std::nullopt;
    };
  });
  auto conflicting = [&] {
    QString id;
    m_rig.server().call([&](FakeBackOffice&) { id = *conflict; });
    return id;
  };
  auto productPages = [&] {
    int pages = 0;
    m_rig.server().call(
        [&](FakeBackOffice& server) { pages = server.countOf(FakeEndpoint::products); });
    return pages;
  };

  ASSERT_NO_FATAL_FAILURE(sellForCash({tea.barCode}, {tea.name}, QStringLiteral("1000000")));
  ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
  ASSERT_TRUE(waitUntil([&] { return !conflicting().isEmpty(); }, 60s))
      << m_rig.shown().toStdString();
  const QString number = QLatin1Char('#') + conflicting().section(QLatin1Char('-'), -1);
  // Listed after a few passes, and told once: looked for while the passes go on, as its notice
  // leaves after a few seconds.
  EXPECT_TRUE(toldOnScreen(S::current().ordersNotTakenNotice(1))) << m_rig.shown().toStdString();
  ASSERT_NO_FATAL_FAILURE(sellForCash({milk.barCode}, {milk.name}, QStringLiteral("1000000")));
  ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
  // The back office renames the bread; the passes still bring it down.
  const QString renamed = bread.name + QStringLiteral(" XL");
  const int pagesBefore = productPages();
  m_rig.server().call([&](FakeBackOffice& server) {
    FakeProduct* product = server.organization().product(bread.id);
    product->name = renamed;
    product->updatedAt = QDateTime::currentDateTime();
  });
  ASSERT_TRUE(waitUntil([&] { return productPages() > pagesBefore; }, 60s))
      << "no catalogue download behind the sale the back office fails";
  ASSERT_NO_FATAL_FAILURE(sellForCash({bread.barCode}, {renamed}, QStringLiteral("1000000")));
  ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
  ASSERT_EQ(waitForUploadedOrders(2).size(), 2) << m_rig.shown().toStdString();

  // The log-out names the sale with the back office's answer and says a log-out would lose it.
  ASSERT_STEP(m_rig.openTheSettings(QStringLiteral("Aziza")));
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("logOut")));
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("syncAllMyData")));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("notTakenOrdersHoldLogOut")));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), number));
  ASSERT_STEP(m_rig.waitFor(
      QStringLiteral("label"),
      BadRequestException(QJsonObject{{"detail", "Duplicate record"}}, 409).message()));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), S::current().logOutWouldLoseRecords(1)));
  m_rig.shoot(QStringLiteral("conflict_logout_1280x800"));
  ASSERT_STEP(m_rig.pressAnswer(TerminalRig::ui("logOut")));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("loseRecordsTitle")));
  ASSERT_STEP(m_rig.pressAnswer(S::current().loseRecordsAndLogOut(1)));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("logInToYourProfile")));

  // Lost as agreed, and nothing else: the other two sales are on the back office once each,
  // with what the till sold.
  const auto orders = uploadedOrders();
  for (const auto& order : orders)
    EXPECT_NE(order.body.value("offline_id").toString(), conflicting());
  expectSoldOnce(orders, milk, bread);
}

}  // namespace
