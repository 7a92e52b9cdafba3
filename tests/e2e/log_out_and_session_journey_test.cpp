// ctest-label: ui
// The organisation's log-out and the account's session, from outside: the real program against
// the fake back office. A sale the back office will never take does not keep the till from
// being logged out, nor goes without a word: the administrator logs out only by agreeing, in a
// second question that names it, to lose it, and everything else is on the back office once.
// A back office that fails the token refresh (502) for a while ends no session: the sale goes
// on where it was, and the first pass after the back office is back sends it. One that ends the
// session ends the cashier's shift with it, once, at that moment.
#include <gtest/gtest.h>

#include <signal.h>

#include <QJsonArray>

#include "generated/messages.h"
#include "support/async.h"
#include "support/sale_journey.h"

using namespace kelvu;
using namespace kelvu::test;
using namespace std::chrono_literals;

namespace {

constexpr qint64 kOwnerUser = 4343;

class LogOutAndSession : public SaleJourney {
 protected:
  void TearDown() override {
    TerminalRig::setLanguage(QStringLiteral("en"));
    S::load(QStringLiteral("en"));
  }
  void speak(const QString& language) {
    TerminalRig::setLanguage(language);
    S::load(language);
  }
  // A product sold by the piece, with a bar code, other than these.
  FakeProduct pieceProduct(const QList<qint64>& besides) const {
    for (const auto& product : m_org.products)
      if (product.measurement == 0 && !product.barCode.isEmpty() && !besides.contains(product.id))
        return product;
    return {};
  }
  QString cashierFirstName() const {
    for (const auto& member : m_org.staff)
      if (member.username == kCashier) return member.firstName;
    return {};
  }
  // Every upload of orders that carried a line of this product.
  QStringList uploadsOf(qint64 productId) {
    QStringList ids;
    m_rig.server().call([&](FakeBackOffice& server) {
      for (const auto& request : server.requestsTo(FakeEndpoint::ordersUpload))
        for (const auto& order : request.json().toArray())
          if (lines(order.toObject()).contains(productId))
            ids << order.toObject().value("offline_id").toString();
    });
    return ids;
  }
  qint64 cashierIdOf(const QString& username) const {
    for (const auto& member : m_org.staff)
      if (member.username == username) return member.cashierId;
    return 0;
  }
  QList<FakeUploadedRecord> shifts() {
    QList<FakeUploadedRecord> out;
    m_rig.server().call([&](FakeBackOffice& server) { out = server.organization().shifts.values(); });
    return out;
  }
  // The uploads of shifts that carried this one with its end.
  int endsUploaded(const QString& shiftId) {
    int n = 0;
    m_rig.server().call([&](FakeBackOffice& server) {
      for (const auto& request : server.requestsTo(FakeEndpoint::shiftsUpload))
        for (const auto& shift : request.json().toArray())
          if (shift.toObject().value("offline_id").toString() == shiftId &&
              shift.toObject().value("finished_at").isString())
            ++n;
    });
    return n;
  }
  static QDateTime at(const QJsonValue& value) {
    return QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
  }
  static QDateTime now() {
    const QDateTime t = QDateTime::currentDateTime();
    return t.addMSecs(-t.time().msec());
  }
  // Escape closes the receipt; the empty sale is back.
  void closeTheReceipt() {
    ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
    ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("cartIsEmpty")));
  }
};

// The till signed in with an administrator's account that is no cashier: a cashier sells, and
// the shop's administrator, who is a cashier too, logs the till out. The sale of a product the
// back office has since deleted is refused on every resend. The log-out names it, asks a second
// time in words that say it will be lost, and only then empties the till; every other sale and
// shift is on the back office once.
TEST_F(LogOutAndSession, ARecordTheBackOfficeWillNeverTakeIsLostOnlyWhenTheAdministratorNamesIt) {
  speak(QStringLiteral("uz"));
  ASSERT_NO_FATAL_FAILURE(start(shopWithOwner(kOwnerUser, true, false), kOwnerUser));
  AppProcess app;
  ASSERT_NO_FATAL_FAILURE(reachTheSale(app, false));
  const FakeProduct tea = pieceProduct({});
  const FakeProduct milk = pieceProduct({tea.id});
  const FakeProduct bread = pieceProduct({tea.id, milk.id});

  ASSERT_NO_FATAL_FAILURE(sellForCash({tea.barCode}, {tea.name}, QStringLiteral("1000000")));
  ASSERT_NO_FATAL_FAILURE(closeTheReceipt());
  ASSERT_EQ(waitForUploadedOrders(1).size(), 1);
  m_rig.server().call([&](FakeBackOffice& server) {
    server.organization().product(milk.id)->isDeleted = true;
  });
  ASSERT_NO_FATAL_FAILURE(sellForCash({milk.barCode}, {milk.name}, QStringLiteral("1000000")));
  ASSERT_NO_FATAL_FAILURE(closeTheReceipt());
  ASSERT_TRUE(waitUntil([&] { return !uploadsOf(milk.id).isEmpty(); }, 60s));
  const QString refused = uploadsOf(milk.id).first();
  const QString number = QLatin1Char('#') + refused.section(QLatin1Char('-'), -1);
  ASSERT_NO_FATAL_FAILURE(sellForCash({bread.barCode}, {bread.name}, QStringLiteral("1000000")));
  ASSERT_NO_FATAL_FAILURE(closeTheReceipt());
  ASSERT_EQ(waitForUploadedOrders(2).size(), 2);

  // The administrator takes over the till and opens the log-out.
  ASSERT_STEP(m_rig.openTheSettings(cashierFirstName()));
  ASSERT_STEP(m_rig.endTheSession());
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("selectAProfile")));
  ASSERT_STEP(m_rig.logIn(app, QStringLiteral("admin")));
  ASSERT_STEP(m_rig.openTheSettings(QStringLiteral("Dilnoza")));
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("logOut")));
  ASSERT_STEP(m_rig.pressHolding(TerminalRig::ui("syncAllMyData")));
  // Everything else goes up; the sale is named, and the log-out says what it would lose.
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), number));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), S::current().logOutWouldLoseRecords(1)));
  const int lost = 1;
  m_rig.shoot(QStringLiteral("logout_losses_uz_1280x800"));

  // The log-out asks again, naming each record; keeping them leaves the till as it was.
  ASSERT_STEP(m_rig.pressAnswer(TerminalRig::ui("logOut")));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("loseRecordsTitle")));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), S::current().loseRecordsBody(lost)));
  m_rig.shoot(QStringLiteral("logout_lose_question_uz_1280x800"));
  ASSERT_STEP(m_rig.pressAnswer(TerminalRig::ui("cancel")));
  ASSERT_TRUE(waitUntil(
      [&] { return !m_rig.desktop().hasText(TerminalRig::ui("loseRecordsTitle")); }, 30s))
      << m_rig.shown().toStdString();
  ASSERT_STEP(m_rig.pressAnswer(TerminalRig::ui("logOut")));
  ASSERT_STEP(m_rig.pressAnswer(S::current().loseRecordsAndLogOut(lost)));
  // The language chosen stays: the sign-in speaks it.
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("logInToYourProfile")));

  // The refused sale is lost as agreed, and nothing else: the other two sales are on the back
  // office once each, and so is every shift of the cashier.
  const auto orders = uploadedOrders();
  ASSERT_EQ(orders.size(), 2);
  for (const auto& order : orders) {
    EXPECT_EQ(order.receipts, 1);
    EXPECT_NE(order.body.value("offline_id").toString(), refused);
  }
  QList<FakeUploadedRecord> shifts;
  m_rig.server().call(
      [&](FakeBackOffice& server) { shifts = server.organization().shifts.values(); });
  EXPECT_FALSE(shifts.isEmpty());
  for (const auto& shift : shifts)
    EXPECT_FALSE(shift.body.value("finished_at").isNull())
        << "the cashier's shift went up without its end";
}

// The access token runs out in the middle of a sale while the back office answers every token
// refresh with 502 Bad Gateway for a minute of the program's synchronisation: passes fail and
// say so, but the sale goes on, the till stays on the sale (no sign-in page, no lock), and the
// first pass after the back office is back refreshes the token and sends the sale, once.
TEST_F(LogOutAndSession, ARefreshTheBackOfficeFailsLeavesTheSaleWhereItWas) {
  ASSERT_NO_FATAL_FAILURE(start(shop()));
  AppProcess app;
  ASSERT_NO_FATAL_FAILURE(reachTheSale(app));
  const FakeProduct tea = pieceProduct({});
  const FakeProduct bread = pieceProduct({tea.id});
  ASSERT_STEP(m_rig.scan(tea.barCode));
  ASSERT_STEP(m_rig.waitForCartLine(tea.name));

  const auto refreshes = [&] {
    qsizetype n = 0;
    m_rig.server().call(
        [&](FakeBackOffice& server) { n = server.requestsTo(FakeBackOffice::kRefreshPath).size(); });
    return n;
  };
  const qsizetype before = refreshes();
  m_rig.server().call([](FakeBackOffice& server) {
    server.expireAccessTokens();
    server.addFault(QStringLiteral("/token-refresh/"),
                    {FakeReply::text("<html><body>502 Bad Gateway</body></html>", "text/html",
                                     502)});
  });
  // More than a minute of the program's period: every pass of it meets the failing refresh.
  const QString signIn = TerminalRig::ui("logInToYourProfile");
  ASSERT_TRUE(waitUntil(
      [&] { return refreshes() >= before + 3 || m_rig.desktop().hasText(signIn); }, 90s))
      << m_rig.shown().toStdString();
  ASSERT_FALSE(m_rig.desktop().hasText(signIn)) << "the session was ended";
  ASSERT_STEP(m_rig.waitForCartLine(tea.name));
  EXPECT_TRUE(m_rig.showsTheSale()) << m_rig.shown().toStdString();
  EXPECT_FALSE(m_rig.desktop().hasText(signIn)) << m_rig.shown().toStdString();

  // The sale goes on meanwhile and is paid.
  ASSERT_STEP(m_rig.scan(bread.barCode));
  ASSERT_STEP(m_rig.waitForCartLine(bread.name));
  ASSERT_NO_FATAL_FAILURE(askForTheAmounts(QStringLiteral("1000000")));
  ASSERT_NO_FATAL_FAILURE(confirm());
  ASSERT_NO_FATAL_FAILURE(closeTheReceipt());
  EXPECT_TRUE(uploadedOrders().isEmpty()) << "sent without a token the back office honours";
  EXPECT_FALSE(m_rig.desktop().hasText(signIn)) << m_rig.shown().toStdString();

  // The back office is back: the next pass refreshes the token and sends the sale, once.
  m_rig.server().call([](FakeBackOffice& server) { server.clearFaults(); });
  const auto orders = waitForUploadedOrders(1);
  ASSERT_EQ(orders.size(), 1) << m_rig.shown().toStdString();
  EXPECT_EQ(orders.first().receipts, 1);
  EXPECT_EQ(lines(orders.first().body), (QMap<qint64, double>{{tea.id, 1}, {bread.id, 1}}));
  EXPECT_TRUE(m_rig.showsTheSale()) << m_rig.shown().toStdString();
  EXPECT_FALSE(m_rig.desktop().hasText(signIn));
}

// A cashier sells with her shift open, there without its end; the back office ends the
// account's session, its refresh token refused too. The till goes to the sign-in page, which
// says the session expired, is signed in again by the shop's administrator, a cashier too, and
// opens for her with a new shift. The cashier's shift ends on the back office once, at the
// moment the till left it; no shift but the administrator's new one stays open there.
TEST_F(LogOutAndSession, AShiftTheBackOfficeEndedTheSessionOfEndsThereOnceAtThatMoment) {
  ASSERT_NO_FATAL_FAILURE(start(shopWithOwner(kOwnerUser, true, true), kOwnerUser));
  AppProcess app;
  ASSERT_NO_FATAL_FAILURE(reachTheSale(app, true));
  // The administrator hands the till to the cashier.
  ASSERT_STEP(m_rig.openTheSettings(QStringLiteral("Aziza")));
  ASSERT_STEP(m_rig.endTheSession());
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("selectAProfile")));
  ASSERT_STEP(m_rig.logIn(app, kCashier));
  const FakeProduct tea = pieceProduct({});
  ASSERT_NO_FATAL_FAILURE(sellForCash({tea.barCode}, {tea.name}, QStringLiteral("1000000")));
  ASSERT_NO_FATAL_FAILURE(closeTheReceipt());
  const auto shiftOf = [&](qint64 cashierId, bool open) -> std::optional<FakeUploadedRecord> {
    for (const auto& shift : shifts())
      if (shift.body.value("cashier_id").toInteger() == cashierId &&
          shift.body.value("finished_at").isNull() == open)
        return shift;
    return std::nullopt;
  };
  const qint64 cashierId = cashierIdOf(kCashier);
  ASSERT_TRUE(waitUntil([&] { return shiftOf(cashierId, true).has_value(); }, 60s))
      << "the cashier's shift never went up";
  const QString hers = shiftOf(cashierId, true)->body.value("offline_id").toString();

  const QDateTime leftFrom = now();
  m_rig.server().call([](FakeBackOffice& server) { server.endSessions(); });
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("expired_token_title")));
  const QDateTime leftTo = now().addSecs(1);
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("expired_token_message")));
  ASSERT_STEP(m_rig.signInAgain(app, kShop, kTill));
  ASSERT_TRUE(m_rig.showsTheSale()) << m_rig.shown().toStdString();

  ASSERT_TRUE(waitUntil([&] { return endsUploaded(hers) > 0 && shiftOf(900, true); }, 60s))
      << "shifts on the back office: " << shifts().size();
  // Two more passes: nothing goes again.
  const qsizetype checks = updateChecks().size();
  ASSERT_TRUE(waitUntil([&] { return updateChecks().size() >= checks + 2; }, 60s));
  EXPECT_EQ(endsUploaded(hers), 1);
  QStringList open;
  for (const auto& shift : shifts()) {
    if (shift.body.value("offline_id").toString() == hers) {
      EXPECT_GE(at(shift.body.value("finished_at")), leftFrom)
          << shift.body.value("finished_at").toString().toStdString();
      EXPECT_LE(at(shift.body.value("finished_at")), leftTo)
          << shift.body.value("finished_at").toString().toStdString();
    }
    if (shift.body.value("finished_at").isNull())
      open << QString::number(shift.body.value("cashier_id").toInteger());
  }
  EXPECT_EQ(open, QStringList{"900"}) << "only the administrator's new shift is open there";
  EXPECT_GE(at(shiftOf(900, true)->body.value("started_at")), leftFrom);
  // The sale made before reached the back office once.
  const auto orders = waitForUploadedOrders(1);
  ASSERT_EQ(orders.size(), 1);
  EXPECT_EQ(orders.first().receipts, 1);
}

// The back office ends the session of a till whose sale could not go up yet, and the program is
// killed on the sign-in page: started again, it opens on the sign-in page, in the language
// chosen, not on a cashier login that would sell on; signed in again to its shop and terminal,
// it sends the sale once.
TEST_F(LogOutAndSession, AnEndedSessionStaysEndedThroughARestartInTheLanguageChosen) {
  speak(QStringLiteral("uz"));
  ASSERT_NO_FATAL_FAILURE(start(shopWithOwner(kOwnerUser, true, true), kOwnerUser));
  auto first = std::make_unique<AppProcess>();
  ASSERT_NO_FATAL_FAILURE(reachTheSale(*first, true));
  m_rig.server().call([](FakeBackOffice& server) {
    server.addFault(FakeEndpoint::ordersUpload, FakeFault{FakeReply::detail(503, "Down")});
  });
  const FakeProduct tea = pieceProduct({});
  ASSERT_NO_FATAL_FAILURE(sellForCash({tea.barCode}, {tea.name}, QStringLiteral("1000000")));
  ASSERT_NO_FATAL_FAILURE(closeTheReceipt());
  m_rig.server().call([](FakeBackOffice& server) {
    server.clearFaults();
    server.endSessions();
  });
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("expired_token_title")));
  ::kill(first->process().processId(), SIGKILL);
  ASSERT_TRUE(first->process().waitForFinished(10000));

  AppProcess second;
  ASSERT_STEP(m_rig.relaunch(second, *first));
  ASSERT_STEP(m_rig.waitFor(QStringLiteral("label"), TerminalRig::ui("logInToYourProfile")));
  EXPECT_FALSE(m_rig.desktop().hasText(TerminalRig::ui("selectAProfile")));
  EXPECT_TRUE(uploadedOrders().isEmpty());
  // On the home of the program before: its documents folder is where the staff list goes.
  ASSERT_STEP(m_rig.signInAgain(*first, kShop, kTill));
  const auto orders = waitForUploadedOrders(1);
  ASSERT_EQ(orders.size(), 1);
  EXPECT_EQ(orders.first().receipts, 1);
  EXPECT_EQ(lines(orders.first().body), (QMap<qint64, double>{{tea.id, 1}}));
}

}  // namespace
