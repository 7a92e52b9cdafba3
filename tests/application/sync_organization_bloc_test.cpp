// The first download of an organisation against the fake back office, into the real encrypted
// database: the order of the groups' states, what the final step stores, failures that stop the
// chain or let it go on, reloads, migration runs, the accounts step alone, and the shift start.
// ctest-label: integration
#include "application/sync_organization/sync_organization_bloc.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "core/activity.h"
#include "core/logging.h"
#include "core/storage/storage_helper.h"
#include "core/utils/iso_date_time.h"
#include "generated/messages.h"
#include "infrastructure/sync/sync_gate.h"
#include "infrastructure/core/network_time/sntp_client.h"
#include "support/api_harness.h"
#include "support/async.h"
#include "support/first_download_rig.h"
#include "support/ntp_responder.h"
#include "support/qt_gtest_printers.h"

using namespace kelvu;
using namespace kelvu::test;
using namespace std::chrono_literals;

namespace {

// Downloads an organisation from a fake server into a test database through a chain of steps, and
// checks the published states, the stored rows and settings, and the requests made.
// FirstDownloadTest supplies the server, the database and the tokens; a test picks an
// organisation, makes a holder and either runs it to its end or sends single events and waits on
// the state. StateRecorder turns the published states into readable lines. Holders made from one
// rig share its database, and settings outlive a rig, so later runs meet what earlier ones left.
// These names are indexed by the number of the group.
const char* const kGroupNames[] = {"Organization", "Products",       "Categories",
                                   "Staff",        "PaymentMethods", "Clients",
                                   "PriceTypes",   "AccountInfo",    "Accounts"};

// Every state the holder publishes, and for each what turned on: "Products.loading" and so on.
class StateRecorder {
 public:
  // Copies the current state as the baseline, so a recorder must be made before the event whose
  // states it should show.
  explicit StateRecorder(SyncOrganizationBloc& bloc) : m_bloc(bloc), m_baseline(bloc.state()) {
    QObject::connect(&bloc, &BlocBase::stateChanged, &bloc, [this] {
      // The first state's time is the latest moment at which the download can have begun; a test
      // compares the stored synchronisation time with it.
      if (states.isEmpty()) firstStateAt = QDateTime::currentDateTime();
      states << m_bloc.state();
    });
  }
  // Gives one entry for each state from the given index on, compared with the state just before
  // it, or with the baseline when from is 0. Only flags that turn on are named: several are joined
  // by a space, and a state that merely turns something off gives an empty entry.
  QStringList transitions(qsizetype from = 0) const {
    QStringList out;
    SyncOrganizationState previous = from > 0 ? states[from - 1] : m_baseline;
    for (qsizetype i = from; i < states.size(); ++i) {
      QStringList on;
      for (int g = 0; g < kSyncGroupCount; ++g) {
        const auto before = previous.group(SyncGroup(g));
        const auto now = states[i].group(SyncGroup(g));
        const QString name = QString::fromLatin1(kGroupNames[g]);
        if (now.loading && !before.loading) on << name + ".loading";
        if (now.loaded && !before.loaded) on << name + ".loaded";
        if (now.failed && !before.failed) on << name + ".failed";
      }
      if (states[i].isAllDataSaved && !previous.isAllDataSaved) on << "saved";
      out << on.join(' ');
      previous = states[i];
    }
    return out;
  }
  QList<SyncOrganizationState> states;
  QDateTime firstStateAt;

 private:
  SyncOrganizationBloc& m_bloc;
  SyncOrganizationState m_baseline;
};

// The third entry shows four groups loading at once, although their steps come later. That is why
// products, clients and staff have no loading entry of their own further down: the flag is already
// on. A change in the order of the steps shows up here.
const QStringList kHappyPath = {
    "Organization.loading",
    "Organization.loaded",
    "Products.loading Categories.loading Staff.loading Clients.loading",
    "AccountInfo.loading",
    "AccountInfo.loaded",
    "Categories.loaded",
    "PriceTypes.loading",
    "PriceTypes.loaded",
    "Accounts.loading",
    "Accounts.loaded",
    "Products.loaded",
    "PaymentMethods.loading",
    "PaymentMethods.loaded",
    "Clients.loaded",
    "Staff.loaded",
};

class FirstDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto pair = api.server.issueTokens();
    // The pair as the server issued it; choices carry it, and the settings receive it only at the
    // final step.
    tokens = Tokens{pair.refresh, pair.access};
    // The signed-in account, by its user id.
    api.server.route("GET", QStringLiteral("/v1.0/account/"), [this](const FakeRequest&) {
      return FakeReply::json(QJsonObject{{"id", accountUserId},
                                         {"first_name", "Aziz"},
                                         {"last_name", "Rakhimov"},
                                         {"date_joined", "2024-03-01T09:00:00Z"}});
    });
  }
  FakeOrganization& org() { return api.server.organization(); }
  std::optional<QString> setting(const QString& key) { return api.peek(key); }
  QString pinOf(qint64 staffId) {
    return rig.scalar("SELECT password FROM staff_members WHERE id = ?", {staffId}).toString();
  }
  // A shift is open as long as it has no end time.
  qint64 openShiftsOf(qint64 staffId) {
    return rig
        .scalar("SELECT COUNT(*) FROM sessions WHERE staff_id = ? AND end_session_time IS NULL",
                {staffId})
        .toLongLong();
  }

  ApiHarness api;
  // Built from the harness's settings, so the harness has to be declared before it.
  FirstDownloadRig rig{api.settings};
  Tokens tokens;
  qint64 accountUserId = 1002;  // cashier1, staff member 2
};

TEST_F(FirstDownloadTest, AFirstDownloadFillsTheDatabaseAndTheFinalStepSetsTheTerminalUp) {
  // A second organisation that is not chosen, to show that the final step's settings reach only
  // the chosen one.
  org().otherOrganizations = {{2, "Second shop"}};
  org().staff[0].cashierId = 0;  // the administrator has no cashier record
  const auto choice = FirstDownloadRig::choose(tokens, 1);
  auto bloc = rig.makeBloc();
  StateRecorder recorder(*bloc);
  // A millisecond of slack below the lower bound for the stored synchronisation time.
  const auto before = QDateTime::currentDateTime().addMSecs(-1);

  ASSERT_TRUE(FirstDownloadRig::runToTheEnd(*bloc, choice));

  EXPECT_EQ(recorder.transitions(), kHappyPath + QStringList{"saved"});
  for (int g = 0; g < kSyncGroupCount; ++g) {
    EXPECT_TRUE(bloc->state().group(SyncGroup(g)).loaded) << kGroupNames[g];
    EXPECT_FALSE(bloc->state().group(SyncGroup(g)).failed) << kGroupNames[g];
  }

  // What the start-up check reads afterwards.
  EXPECT_EQ(setting("accessToken"), tokens.access);
  EXPECT_EQ(setting("refreshToken"), tokens.refresh);
  EXPECT_EQ(api.settings->getInt("selectedOrganizationId"), 1);
  EXPECT_EQ(api.settings->getInt("selectedPosTerminalId"), choice.posTerminal.id);
  EXPECT_EQ(setting("accountUserId"), "1002");
  // This is the staff member's id, not the user id 1002 stored under accountUserId; the download
  // finds one through the other.
  EXPECT_EQ(setting("sessionUserId"), "2");
  const auto seeded = parseIsoDateTime(api.settings->getString("lastSyncDate").value_or(""));
  ASSERT_TRUE(seeded.has_value());
  EXPECT_GE(*seeded, before);
  // The time stored is that of the start of the download, no later than its first state, although
  // it is written only by the final step.
  EXPECT_LE(*seeded, recorder.firstStateAt);

  EXPECT_EQ(rig.count("terminals"), org().terminals.size());
  EXPECT_EQ(rig.scalar("SELECT COUNT(*) FROM terminals WHERE theme_mode = 'light'").toInt(),
            org().terminals.size());
  // The three flags are added up, so 3 means that all are on; the organisation not chosen must
  // give 0 below.
  EXPECT_EQ(rig.scalar("SELECT has_clients + multi_buyer + customize_cart_price FROM "
                       "organizations WHERE id = 1")
                .toInt(),
            3);
  EXPECT_EQ(rig.scalar("SELECT has_clients + multi_buyer + customize_cart_price FROM "
                       "organizations WHERE id = 2")
                .toInt(),
            0);

  EXPECT_EQ(rig.count("products"), org().products.size());
  EXPECT_EQ(rig.count("categories"), org().categories.size());
  EXPECT_EQ(rig.count("clients"), org().customers.size());
  EXPECT_EQ(rig.count("org_price_types"), org().priceTypes.size());
  EXPECT_EQ(rig.count("org_payment_methods"), org().paymentMethods.size());
  EXPECT_EQ(rig.count("accounts"), org().accounts.size());
  EXPECT_EQ(rig.count("staff_members"), org().staff.size());

  // Cashiers get four digits (a leading zero kept), the others none.
  const QRegularExpression fourDigits("^[0-9]{4}$");
  // Only the first staff member was left without a cashier record, so both branches are taken.
  for (const auto& member : org().staff) {
    if (member.cashierId != 0)
      EXPECT_TRUE(fourDigits.match(pinOf(member.id)).hasMatch()) << member.username.toStdString();
    else
      EXPECT_EQ(pinOf(member.id), "") << member.username.toStdString();
  }
  // The signed-in cashier's shift is open.
  EXPECT_EQ(openShiftsOf(2), 1);
  EXPECT_EQ(rig.count("sessions"), 1);
}

TEST_F(FirstDownloadTest, AFailedStepStopsTheChainAndAReloadRunsItAgainFromTheTop) {
  const auto choice = FirstDownloadRig::choose(tokens, 1);
  auto bloc = rig.makeBloc();
  StateRecorder recorder(*bloc);
  // The fault strikes once, so the reload further down gets a normal answer to the same request.
  api.server.addFault(FakeEndpoint::priceTypes,
                      {.reply = FakeReply::detail(500, "Price types are resting"), .times = 1});

  ASSERT_TRUE(FirstDownloadRig::runToTheEnd(*bloc, choice));
  const auto& failed = bloc->state();
  EXPECT_TRUE(failed.isPriceTypesFailed);
  EXPECT_EQ(failed.priceTypesErrorMessage,
            BadRequestException(QJsonObject{{"detail", "Price types are resting"}}, 500).message());
  // The steps after the price types must not have begun: neither loading nor loaded is set, and
  // the server was not asked for the accounts.
  EXPECT_FALSE(failed.isAccountsLoading || failed.isAccountsLoaded);
  EXPECT_FALSE(failed.isPaymentMethodsLoading || failed.isPaymentMethodsLoaded);
  // Started early by the first step, and never ended.
  EXPECT_TRUE(failed.isProductsLoading && failed.isStaffLoading && failed.isClientsLoading);
  EXPECT_EQ(api.server.countOf(FakeEndpoint::accounts), 0);
  // The final step needs every group, so a broken chain must not be offered it.
  EXPECT_FALSE(failed.isReadyForAllData());

  // Meanwhile the organisation's settings changed and a cart was left behind.
  org().name = "Renamed shop";
  org().multiBuyer = false;
  const auto renamed = FirstDownloadRig::choose(tokens, 1);
  rig.exec("INSERT INTO carts (id, name) VALUES (1, 'Buyer 1')");
  // Marks where the reload's states begin. transitions() compares the first of them with the last
  // state of the failed run, so Organization.loading appears only if it was turned on anew.
  const auto reloadFrom = recorder.states.size();

  ASSERT_TRUE(FirstDownloadRig::runToTheEnd(*bloc, renamed));
  EXPECT_EQ(recorder.transitions(reloadFrom).first(), "Organization.loading");
  EXPECT_TRUE(bloc->state().isAllDataSaved);
  EXPECT_FALSE(bloc->state().isPriceTypesFailed);
  // The stored organisation follows the server: updated, not refused as already there.
  EXPECT_TRUE(bloc->state().isOrganizationLoaded);
  EXPECT_EQ(rig.scalar("SELECT name FROM organizations WHERE id = 1").toString(), "Renamed shop");
  EXPECT_EQ(rig.scalar("SELECT multi_buyer FROM organizations WHERE id = 1").toInt(), 0);
  // The reset ran again; the open cart is kept.
  EXPECT_EQ(rig.count("carts"), 1);
  EXPECT_EQ(rig.count("products"), org().products.size());
}

TEST_F(FirstDownloadTest, SigningInAgainKeepsTheWorkThatHasNotGoneUp) {
  const auto choice = FirstDownloadRig::choose(tokens, 1);
  // The first run stores the people, products and shift that the rows below refer to.
  ASSERT_TRUE(FirstDownloadRig::runToTheEnd(*rig.makeBloc(), choice));
  // Made before the sign-in expired: a closed shift of cashier 3, a sale by cashier 2 with
  // salesman 4, a top-up by cashier 3, all unsynced, and a cart with a line and a salesman. And
  // cashier 3's shift then open, there without its end: the till leaves it as cashier 2's
  // account takes the till.
  rig.exec(
      "INSERT INTO sessions (id, staff_id, start_session_time, end_session_time, synced) "
      "VALUES ('shift-3', 3, 1000, 2000, 0), ('open-3', 3, 2500, NULL, 1)");
  // Makes cashier 3 the one at the till, although the account belongs to cashier 2; the second run
  // has to hand the till over.
  api.put("sessionUserId", "3");
  rig.exec(
      "INSERT INTO orders (id, cart_id, staff_id, salesman_id, total_price, "
      "total_price_without_discount, date) VALUES ('order-1', 77, 2, 4, 10, 10, 3000)");
  rig.exec(
      "INSERT INTO orders_products (cart_id, product_id, product_price, product_name, "
      "quantity, order_id, date) VALUES (77, 1, 10, 'P', 1, 'order-1', 3000)");
  rig.exec(
      "INSERT INTO client_transactions (id, client_id, staff_id, amount, created_at, "
      "synced) VALUES ('entry-1', 'reversed_1', 3, 25, 3000, 0)");
  rig.exec("INSERT INTO carts (id, name, salesman_id) VALUES (5, 'Buyer 5', 4)");
  rig.exec("INSERT INTO cart_items (cart_id, product_id, quantity) VALUES (5, 7, 2)");
  const QString order = "SELECT staff_id || '/' || salesman_id FROM orders WHERE id = 'order-1'";
  // The server stops listing product 7 while cart 5 holds two of it, so a plain replacement of the
  // catalogue would take it from under the cart.
  org().products.removeIf([](const FakeProduct& p) { return p.id == 7; });

  // The lower bound for the end of the shift that is left open, in whole seconds as the column
  // holds them.
  const qint64 signedIn = QDateTime::currentSecsSinceEpoch();
  ASSERT_TRUE(FirstDownloadRig::runToTheEnd(*rig.makeBloc(), choice));
  EXPECT_EQ(rig.scalar("SELECT COUNT(*) FROM sessions WHERE id = 'shift-3' AND synced = 0").toInt(),
            1);
  // The shift was stored as synced, so closing it must also set synced back to 0, or its end would
  // never count as something to send.
  EXPECT_EQ(rig.scalar("SELECT COUNT(*) FROM sessions WHERE id = 'open-3' AND synced = 0 AND "
                       "end_session_time BETWEEN ? AND ?",
                       {signedIn, QDateTime::currentSecsSinceEpoch()})
                .toInt(),
            1)
      << "left as the account's cashier took the till, to go up with its end";
  EXPECT_EQ(setting("sessionUserId"), "2");
  EXPECT_EQ(openShiftsOf(2), 1);
  // The sale keeps both its cashier and its salesman, although the staff list was downloaded
  // again.
  EXPECT_EQ(rig.scalar(order).toString(), "2/4");
  EXPECT_EQ(rig.scalar("SELECT staff_id FROM client_transactions WHERE id = 'entry-1'").toInt(), 3);
  EXPECT_EQ(rig.scalar("SELECT salesman_id FROM carts WHERE id = 5").toInt(), 4);
  EXPECT_EQ(
      rig.scalar("SELECT quantity FROM cart_items WHERE cart_id = 5 AND product_id = 7").toDouble(),
      2.0)
      << "a product the server no longer lists stays while a cart holds it";
  // The people they name are whole again after the staff download.
  EXPECT_EQ(rig.scalar("SELECT COUNT(*) FROM staff_members s JOIN users u ON u.id = s.user_id "
                       "WHERE s.id IN (2, 3, 4)")
                .toInt(),
            3);
}

// A till whose session the server no longer honours is signed in again: the download runs on
// the new account's pair although the dead one is still stored, and stores the new one at its
// end.
TEST_F(FirstDownloadTest, AfterALostSessionTheDownloadRunsOnTheNewPair) {
  // An access token that ran out a minute ago, with a refresh token the server does not know: any
  // request made with this pair would lead to a refresh.
  api.put("accessToken", FakeBackOffice::makeJwt(QDateTime::currentDateTimeUtc().addSecs(-60)));
  api.put("refreshToken", "a-refresh-token-the-server-refuses");
  ASSERT_TRUE(FirstDownloadRig::runToTheEnd(*rig.makeBloc(), FirstDownloadRig::choose(tokens, 1)));
  EXPECT_EQ(setting("accessToken"), tokens.access);
  EXPECT_EQ(setting("refreshToken"), tokens.refresh);
  // No refresh was tried and nobody was sent to the sign-in page, so the old pair was never used
  // for the download.
  EXPECT_EQ(api.server.countOf(FakeBackOffice::kRefreshPath), 0);
  EXPECT_EQ(api.signInNavigations(), 0);
}

TEST_F(FirstDownloadTest, WithoutTheAccountInformationTheChainStillRunsToTheStaff) {
  struct Case {
    const char* name;
    std::function<void(ApiHarness&)> breakIt;
    QString message;
  };
  const QList<Case> cases = {
      {"the server refuses it",
       [](ApiHarness& api) {
         api.server.addFault(FakeEndpoint::account,
                             {.reply = FakeReply::detail(503, "Accounts are resting")});
       },
       BadRequestException(QJsonObject{{"detail", "Accounts are resting"}}, 503).message()},
      {"the settings store refuses it", [](ApiHarness& api) { api.secrets->failWrites = true; },
       "store refused the change"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a rig of its own for the rows, but the settings, the secret store and the
    // server are shared; the lines below undo what the case before left there.
    FirstDownloadRig fresh(api.settings);
    api.erase("accountUserId");
    api.secrets->failWrites = false;
    api.server.clearFaults();
    const auto choice = FirstDownloadRig::choose(tokens, 1);
    // Broken only after the clean-up, which would otherwise remove the fault again.
    c.breakIt(api);
    auto bloc = fresh.makeBloc();
    bloc->add(choice.start());
    // A staff step that has not begun is not loading either, so the condition also asks for its
    // result. Waiting for the categories keeps it from ending before the chain is well under way.
    ASSERT_TRUE(waitUntil(
        [&] {
          const auto& s = bloc->state();
          return s.isCategoriesLoaded && !s.isStaffLoading && (s.isStaffLoaded || s.isStaffFailed);
        },
        60s))
        << bloc->state().toString().toStdString();
    const auto& s = bloc->state();
    EXPECT_TRUE(s.isAccountInfoFailed);
    EXPECT_FALSE(s.isAccountInfoLoading);
    EXPECT_EQ(s.accountInfoErrorMessage, c.message);
    EXPECT_TRUE(s.isProductsLoaded && s.isClientsLoaded && s.isPaymentMethodsLoaded);
    // Every other group is there, yet the missing account information alone keeps the final step
    // back.
    EXPECT_FALSE(s.isReadyForAllData());
    EXPECT_TRUE(s.isStaffLoaded);
    // Without the account's user id no staff member can be matched to it, so the staff are stored
    // but no shift is opened and nobody is set as the cashier.
    EXPECT_EQ(fresh.count("sessions"), 0);
    EXPECT_EQ(api.settings->getString("accountUserId"), std::nullopt);
    EXPECT_EQ(api.settings->getString("sessionUserId"), std::nullopt);
  }
}

// The search index of a large catalogue is built once the last list is stored, so that the
// customers and the staff do not wait for it.
TEST_F(FirstDownloadTest, TheSearchIndexOfALargeCatalogueIsBuiltAfterTheLastList) {
  OrganizationShape shape;
  shape.products = 2500;
  api.server.serve(FakeOrganization::generate(shape));
  api.config.receiveTimeout = 60s;  // the customers are held back while the test looks
  std::function<void()> sendCustomers;
  // The fake server hands over a function that sends the held answer. Keeping it lets the test
  // decide when the customers arrive, and its presence shows that they have been asked for.
  api.server.addFault(FakeEndpoint::customers,
                      {.times = 1, .hold = [&](std::function<void()> release) {
                         sendCustomers = std::move(release);
                       }});
  const auto choice = FirstDownloadRig::choose(tokens, 1);
  auto bloc = rig.makeBloc();
  // Gives 1 when the search table exists and 0 when it does not, read from the database's own list
  // of its objects.
  const auto searchIndex = [&] {
    return rig.scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'products_search'").toInt();
  };
  bloc->add(choice.start());
  ASSERT_TRUE(waitUntil([&] { return bool(sendCustomers); }, 30s));
  // The products are stored; the database has nothing left to do while the customers come.
  ASSERT_TRUE(waitUntil([] { return activity::pending(activity::Source::Database) == 0; }, 30s));
  EXPECT_EQ(rig.count("products"), 2500);
  // The products are all stored, so a missing index here means that it was put off and not that
  // there was nothing to index.
  EXPECT_EQ(searchIndex(), 0);
  sendCustomers();
  ASSERT_TRUE(FirstDownloadRig::waitForChainEnd(*bloc));
  // The chain's end alone is not enough: the index is built after the last list, so the test waits
  // for that work too.
  ASSERT_TRUE(waitIdle());
  EXPECT_TRUE(bloc->state().isStaffLoaded);
  EXPECT_EQ(rig.count("clients"), org().customers.size());
  EXPECT_EQ(searchIndex(), 1);
}

TEST_F(FirstDownloadTest, AStartWhileAChainRunsIsRefused) {
  const auto choice = FirstDownloadRig::choose(tokens, 1);
  auto bloc = rig.makeBloc();
  // Hold the products long enough to press Reload in the middle of the chain.
  api.server.addFault(FakeEndpoint::products, {.delay = 1500ms, .times = 1});
  bloc->add(choice.start());
  bloc->add(choice.start());  // a double press
  // Once the products are asked for the chain is in its middle, past the categories and the
  // accounts, so a second chain would ask for those again.
  ASSERT_TRUE(waitUntil([&] { return api.server.countOf(FakeEndpoint::products) > 0; }, 30s));
  bloc->add(choice.start());
  // The single step is refused for the same reason as a full start: it would run the later steps a
  // second time beside the chain.
  bloc->add(choice.accountsOnly());
  ASSERT_TRUE(FirstDownloadRig::waitForChainEnd(*bloc));
  ASSERT_TRUE(waitUntil([&] { return bloc->state().isStaffLoaded; }));
  // One request for each list proves that the four extra presses started nothing, neither at once
  // nor after the chain ended.
  EXPECT_EQ(api.server.countOf(FakeEndpoint::categories), 1);
  EXPECT_EQ(api.server.countOf(FakeEndpoint::accounts), 1);
  EXPECT_EQ(api.server.countOf(FakeEndpoint::staff), 1);

  // Once it has ended, a new start runs.
  ASSERT_TRUE(FirstDownloadRig::runToTheEnd(*bloc, choice));
  // One request from the first chain and one from the new start: the refusal lasts only as long as
  // the chain.
  EXPECT_EQ(api.server.countOf(FakeEndpoint::categories), 2);
}

TEST_F(FirstDownloadTest, AMigrationRunKeepsTheDataAndPinsAndResetsTheTerminalsLooks) {
  const auto choice = FirstDownloadRig::choose(tokens, 1);
  ASSERT_TRUE(FirstDownloadRig::runToTheEnd(*rig.makeBloc(), choice));
  // Remembered because PINs are made up on the till and not sent by the server; a migration that
  // made new ones would lock the cashiers out.
  const QString pin = pinOf(2);
  // Moves the looks away from the values expected below, so that finding those again proves a
  // reset.
  rig.exec("UPDATE terminals SET theme_mode = 'dark', product_layout_type = 'product_list'");
  rig.exec("INSERT INTO carts (id, name) VALUES (1, 'Buyer 1')");

  auto migration = rig.makeBloc();
  // The last argument makes this a migration run.
  ASSERT_TRUE(FirstDownloadRig::runToTheEnd(*migration, choice, true));
  EXPECT_TRUE(migration->state().isAllDataSaved);
  EXPECT_EQ(rig.count("carts"), 1);
  EXPECT_EQ(pinOf(2), pin);
  EXPECT_EQ(rig.scalar("SELECT COUNT(*) FROM terminals WHERE theme_mode = 'light' AND "
                       "product_layout_type = 'product_grid_small' AND "
                       "category_layout_type = 'category_list_horizontal'")
                .toInt(),
            org().terminals.size());
  // The cashier's shift is still the one that was open.
  EXPECT_EQ(rig.count("sessions"), 1);
}

TEST_F(FirstDownloadTest, TheAccountsStepAloneRunsOnToTheStaffAndLeavesTheEarlierGroups) {
  const auto choice = FirstDownloadRig::choose(tokens, 1);
  auto bloc = rig.makeBloc();
  ASSERT_TRUE(FirstDownloadRig::runToTheEnd(*bloc, choice));
  // Forgets the first download's requests, so that the counts of 0 below speak of the accounts run
  // alone.
  api.server.clearRequests();
  // An account added after the first download, which only a new fetch can bring into the table.
  org().accounts.append({77, "Safe", 1});
  // Every group is already loaded in this baseline, so a loaded entry below means that the flag
  // was first turned off and then on again.
  StateRecorder recorder(*bloc);

  bloc->add(choice.accountsOnly());
  // Five groups with two states each make ten. Asking for the chain's end straight away could
  // succeed before the chain has begun.
  ASSERT_TRUE(waitUntil([&] { return recorder.states.size() >= 10; }, 60s));
  ASSERT_TRUE(FirstDownloadRig::waitForChainEnd(*bloc));
  // Products, clients and staff show their loading in turn here, since the organisation step that
  // turns them on together in kHappyPath does not run.
  EXPECT_EQ(recorder.transitions(),
            (QStringList{"Accounts.loading", "Accounts.loaded", "Products.loading",
                         "Products.loaded", "PaymentMethods.loading", "PaymentMethods.loaded",
                         "Clients.loading", "Clients.loaded", "Staff.loading", "Staff.loaded"}));
  EXPECT_EQ(rig.count("accounts"), org().accounts.size());
  EXPECT_EQ(api.server.countOf(FakeEndpoint::categories), 0);
  EXPECT_EQ(api.server.countOf(FakeEndpoint::priceTypes), 0);
  EXPECT_EQ(api.server.countOf(FakeEndpoint::account), 0);
  const auto& s = bloc->state();
  EXPECT_TRUE(s.isCategoriesLoaded && s.isPriceTypesLoaded && s.isOrganizationLoaded &&
              s.isAccountInfoLoaded);
}

// A chain writes the organisation's data: it takes its turn among the synchronisations. A
// log-out's wipe waits until the whole chain has ended; a chain that comes while a log-out empties
// the till is turned away with nothing fetched; a holder closed meanwhile (its section left) ends
// the chain with the step under way, writing nothing it fetched after it was closed.
TEST_F(FirstDownloadTest, TheChainTakesItsTurnAmongTheSynchronisations) {
  // The message for a refused chain is compared with its text further down, so a language must be
  // loaded.
  S::load(QStringLiteral("en"));
  SyncGate gate;
  // Holds a reference to the gate, which is therefore declared before the holders that use it.
  const ExclusiveSync turn = [&gate] { return gate.enter(); };
  const auto choice = FirstDownloadRig::choose(tokens, 1);
  ASSERT_TRUE(FirstDownloadRig::runToTheEnd(*rig.makeBloc(turn), choice));
  EXPECT_FALSE(gate.isTaken());
  const qint64 products = rig.count("products");
  org().accounts.append({77, "Safe", 1});

  // A wipe waits for the whole chain.
  api.server.clearRequests();
  std::function<void()> releaseAccounts;
  api.server.addFault(FakeEndpoint::accounts,
                      {.times = 1, .hold = [&](std::function<void()> send) {
                         releaseAccounts = std::move(send);
                       }});
  auto section = rig.makeBloc(turn);
  section->add(choice.accountsOnly());
  ASSERT_TRUE(waitUntil([&] { return bool(releaseAccounts); }));
  // Both start with values that fail the checks, so a wipe whose callback never ran cannot pass.
  bool shutWhileRunning = true;
  int staffAskedWhenShut = -1;
  std::shared_ptr<void> shut;
  // Asks to shut the gate while the chain holds its turn. The callback runs once the pass is
  // granted and notes how far the chain had come at that moment.
  Running wipe(gate.shut(), [&](SyncGate::Pass& pass) {
    // Keeping the pass keeps the gate shut, which the next part of the test relies on.
    shut = std::move(pass);
    shutWhileRunning = section->isChainRunning();
    staffAskedWhenShut = api.server.countOf(FakeEndpoint::staff);
  });
  releaseAccounts();
  ASSERT_TRUE(waitUntil([&] { return bool(shut); }, 60s));
  EXPECT_FALSE(shutWhileRunning);
  EXPECT_EQ(staffAskedWhenShut, 1) << "the chain ran to its last step before the wipe";
  EXPECT_EQ(rig.count("accounts"), org().accounts.size());

  // Turned away while the till is emptied.
  api.server.clearRequests();
  auto late = rig.makeBloc(turn);
  late->add(choice.accountsOnly());
  ASSERT_TRUE(waitUntil([&] { return late->state().isAccountsFailed; }));
  ASSERT_TRUE(FirstDownloadRig::waitForChainEnd(*late));
  EXPECT_EQ(late->state().accountsErrorMessage, S::current().tillIsBeingLoggedOut());
  EXPECT_FALSE(late->state().isAccountsLoading);
  // Letting go of the pass opens the gate again. The refused chain must not start now, which the
  // empty list of requests confirms: it was turned away, not put in a queue.
  shut.reset();
  ASSERT_TRUE(test::waitIdle());
  EXPECT_TRUE(api.server.requests().isEmpty());

  // A holder closed while a step runs.
  org().products.append(org().products.first());
  // An id the till does not have yet, so that storing the fetched list would raise the count of
  // products.
  org().products.last().id = 99999;
  std::function<void()> releaseProducts;
  api.server.addFault(FakeEndpoint::products,
                      {.times = 1, .hold = [&](std::function<void()> send) {
                         releaseProducts = std::move(send);
                       }});
  auto left = rig.makeBloc(turn);
  left->add(choice.accountsOnly());
  ASSERT_TRUE(waitUntil([&] { return bool(releaseProducts); }, 60s));
  left->close();
  // The test's own pointer goes as well, while the answer to the products request is still held.
  left.reset();
  EXPECT_TRUE(gate.isTaken()) << "the step under way keeps its turn";
  releaseProducts();
  // The turn comes free once the held step has ended, without the payment methods, customers or
  // staff being asked for.
  ASSERT_TRUE(waitUntil([&] { return !gate.isTaken(); }, 60s));
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(rig.count("products"), products) << "nothing written after the section was left";
  for (const QString& after :
       {FakeEndpoint::paymentMethods, FakeEndpoint::customers, FakeEndpoint::staff})
    EXPECT_EQ(api.server.countOf(after), 0) << after.toStdString();
}

TEST_F(FirstDownloadTest, AFailedFinalStepIsReportedAndCanBeSentAgain) {
  const auto choice = FirstDownloadRig::choose(tokens, 1);
  auto bloc = rig.makeBloc();
  bloc->add(choice.start());
  ASSERT_TRUE(waitUntil([&] { return bloc->state().isStaffLoaded; }, 60s));

  // The lists are stored already; from here on the settings store refuses every write, so only the
  // final step can fail.
  api.secrets->failWrites = true;
  bloc->add(choice.setAllData());
  ASSERT_TRUE(waitUntil([&] { return !bloc->state().allDataErrorMessage.isEmpty(); }));
  EXPECT_FALSE(bloc->state().isAllDataSaved);
  // The selected organisation must stay unset after the failure, or the next start would take the
  // till for one that is set up.
  EXPECT_EQ(api.settings->getInt("selectedOrganizationId"), std::nullopt);

  api.secrets->failWrites = false;
  // The same event is enough: the lists stay loaded in the state and are not downloaded again.
  bloc->add(choice.setAllData());
  ASSERT_TRUE(waitUntil([&] { return bloc->state().isAllDataSaved; }));
  EXPECT_EQ(bloc->state().allDataErrorMessage, "");
  EXPECT_EQ(api.settings->getInt("selectedOrganizationId"), 1);
}

TEST_F(FirstDownloadTest, AShiftStartWithoutATimeServerFailsTheStaffStepClearly) {
  NtpResponder silent;
  silent.answer = NtpResponder::Answer::Silent;
  const QString address = silent.address();
  // A rig whose time client asks the silent responder and gives up after 300 ms. The address is
  // copied into the function, which the client calls later.
  FirstDownloadRig offline(
      api.settings, {},
      std::make_shared<SntpClient>([address] { return TimeServer::parse(address); }, 300ms));
  const auto choice = FirstDownloadRig::choose(tokens, 1);
  auto bloc = offline.makeBloc();
  // Begins before the download, so that whatever is logged while the staff are stored is caught.
  LogCapture log;

  ASSERT_TRUE(FirstDownloadRig::runToTheEnd(*bloc, choice));
  const auto& s = bloc->state();
  EXPECT_TRUE(s.isStaffFailed);
  EXPECT_FALSE(s.isStaffLoading);
  EXPECT_TRUE(s.staffErrorMessage.startsWith("No answer from the time server"))
      << s.staffErrorMessage.toStdString();
  // The shift's start needs the server's time. Without it no shift is written at all, rather than
  // one with the till's own clock.
  EXPECT_EQ(offline.count("sessions"), 0);
  EXPECT_FALSE(s.isAllDataSaved);
  // The cashiers' PINs were stored, and never written to the log.
  const QString pin = offline.scalar("SELECT password FROM staff_members WHERE id = 2").toString();
  // Four digits are there although the step failed: the staff were stored before the shift start
  // was tried.
  EXPECT_EQ(pin.size(), 4);
  EXPECT_FALSE(log.contains("password")) << log.text().toStdString();
}

}  // namespace
