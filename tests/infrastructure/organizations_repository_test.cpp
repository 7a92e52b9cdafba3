// ctest-label: integration
// The organisation data over the real HTTP stack against the fake back office on loopback: the
// requests each call composes, the paged downloads (five on their way, order, all or nothing,
// short pages, failures that keep their kind) and the single calls.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "domain/organizations/i_organizations_remote_repository.h"
#include "infrastructure/organizations/organizations_api_service.h"
#include "support/api_harness.h"
#include "support/async.h"
#include "support/qt_gtest_printers.h"

using namespace kelvu;
using namespace kelvu::test;
using namespace std::chrono_literals;

namespace {

// Runs the repository's calls against a fake server and checks both sides: the result that comes
// back and the requests the server recorded. A test shapes the served organisation, adds faults
// for chosen endpoints or offsets, runs a call to its end and then reads the request list. Faults
// and settings must be in place before the call they are meant for, and the recorded requests are
// cleared where a count or a list of offsets should cover one download only. The small helpers
// reduce requests and products to keys, offsets and ids; the keys keep the order in which they
// stood in the query.
QStringList queryKeys(const FakeRequest& r) {
  QStringList keys;
  for (const auto& [k, v] : r.query.queryItems()) keys << k;
  return keys;
}

// Pages on their way together reach the server in any order.
QList<int> offsetsOf(const QList<FakeRequest>& requests) {
  QList<int> offsets;
  for (const auto& r : requests) offsets << r.query.queryItemValue("offset").toInt();
  std::sort(offsets.begin(), offsets.end());
  return offsets;
}

// An offset that is absent or not a number converts to 0, so such a request counts as one for the
// first page.
bool atOffset(const FakeRequest& r, int offset) {
  return r.query.queryItemValue("offset").toInt() == offset;
}

// A new harness and a new sign-in for each test keep faults, recorded requests and tokens from
// carrying over to the next one.
class OrganizationsRepositoryTest : public ::testing::Test {
 protected:
  void SetUp() override { tokens = Tokens{"", api.signIn().access}; }

  // Clearing after the new organisation is in place makes later counts start at zero, which lets
  // one test serve several shapes in turn.
  void serve(OrganizationShape shape) {
    api.server.serve(FakeOrganization::generate(shape));
    api.server.clearRequests();
  }
  std::shared_ptr<IOrganizationsRemoteRepository> repository() {
    return appInjector().get<IOrganizationsRemoteRepository>();
  }
  // Waits for the task, so the statements after a call see its finished result and its requests.
  // The 60 s leave ample room for the slowest fault here, a stall of 5 s.
  template <typename T>
  T run(QCoro::Task<T> task) {
    return await(std::move(task), 60s);
  }
  // Keeps the order of the list, so comparing with range() checks order, gaps and duplicates at
  // once.
  QList<qint64> ids(const QList<RemoteProductEntity>& products) {
    QList<qint64> out;
    for (const auto& p : products) out << p.id;
    return out;
  }
  // Both ends are included: range(1, 3) is 1, 2, 3, and a from above to gives an empty list.
  static QList<qint64> range(qint64 from, qint64 to) {
    QList<qint64> out;
    for (qint64 i = from; i <= to; ++i) out << i;
    return out;
  }

  ApiHarness api;
  Tokens tokens;
};

TEST_F(OrganizationsRepositoryTest, QueriesCarryTheirParametersInOrderAndDropAbsentOnes) {
  auto repo = repository();
  // The two product calls differ only in the date, so the recorded pair shows that nullopt drops
  // from_date from the query and does not send it empty.
  run(repo->fetchAllProductsList(1, 2, tokens, std::nullopt));
  run(repo->fetchAllProductsList(1, 2, tokens, QString("2025-03-07 09:05:00")));
  run(repo->fetchSyncDataInfo(1, 2, tokens, std::nullopt));
  run(repo->fetchAllCategoriesList(1, 2, tokens));
  run(repo->fetchAllClientsList(1, tokens, QString("2025-03-07 09:05:00")));
  run(repo->fetchStaffMembersList(1, 2, tokens));

  const auto products = api.server.requestsTo(FakeEndpoint::products);
  // Two requests for two calls: the default organisation's products fit on one page each time. The
  // size must be right before the elements are indexed.
  ASSERT_EQ(products.size(), 2);
  EXPECT_EQ(products[0].path, "/api/v1.1/products/1");
  EXPECT_EQ(queryKeys(products[0]), QStringList({"pos_id", "limit", "offset"}));
  EXPECT_EQ(products[0].query.queryItemValue("limit"), "200");
  EXPECT_EQ(queryKeys(products[1]), QStringList({"pos_id", "limit", "offset", "from_date"}));
  // The space and colons may be percent-encoded in the query, so the value is fully decoded before
  // the comparison.
  EXPECT_EQ(products[1].query.queryItemValue("from_date", QUrl::FullyDecoded),
            "2025-03-07 09:05:00");
  // value(0) gives a default-built request when none was recorded, so a call that never went out
  // fails the expectation and does not index past the end.
  EXPECT_EQ(queryKeys(api.server.requestsTo(FakeEndpoint::checkUpdates).value(0)),
            QStringList({"pos_id"}));
  const auto categories = api.server.requestsTo(FakeEndpoint::categories).value(0);
  EXPECT_EQ(categories.path, "/api/v1.0/products/1/cats");
  EXPECT_EQ(queryKeys(categories), QStringList({"pos_id", "limit", "offset"}));
  EXPECT_EQ(categories.query.queryItemValue("limit"), "50");
  // Customers belong to the organisation as a whole, so their query has no pos_id; staff below
  // send the till's id under pos_cashier.
  EXPECT_EQ(queryKeys(api.server.requestsTo(FakeEndpoint::customers).value(0)),
            QStringList({"limit", "offset", "from_date"}));
  const auto staff = api.server.requestsTo(FakeEndpoint::staff).value(0);
  EXPECT_EQ(queryKeys(staff), QStringList({"pos_cashier", "limit", "offset"}));
  EXPECT_EQ(staff.query.queryItemValue("pos_cashier"), "2");
  for (const auto& r : api.server.requests())
    EXPECT_EQ(r.header("Authorization"), "Bearer " + tokens.access.toUtf8())
        << r.path.toStdString();
}

TEST_F(OrganizationsRepositoryTest, TheCallersTokenGoesUpWhenNoneIsStored) {
  // With the stored token gone, the one passed in tokens is what can fill the Authorization header
  // checked at the end.
  api.erase("accessToken");
  auto org = FakeOrganization::generate();
  // An id other than the usual 1 proves that the path is built from the argument: 7 gives
  // /api/v1.0/pos/7.
  org.id = 7;
  api.server.serve(org);
  const auto terminals = run(repository()->fetchPosTerminals(7, tokens));
  ASSERT_TRUE(terminals.isOk()) << terminals.error().toString().toStdString();
  EXPECT_EQ(terminals->size(), 2);
  EXPECT_EQ((*terminals)[0], (PosTerminal{1, "Till 1", true, "T-0001"}));
  const auto sent = api.server.requestsTo(FakeEndpoint::terminals).last();
  EXPECT_EQ(sent.path, "/api/v1.0/pos/7");
  EXPECT_EQ(sent.header("Authorization"), "Bearer " + tokens.access.toUtf8());
}

TEST_F(OrganizationsRepositoryTest, SingleCalls) {
  auto repo = repository();
  // A reference to the organisation being served, so expected names and sizes are taken from it
  // and need no second copy here.
  const auto& org = api.server.organization();
  const auto organizations = run(repo->fetchOrganizations(tokens));
  ASSERT_TRUE(organizations.isOk());
  EXPECT_EQ(*organizations, QList<Organization>({{1, org.name, OrganizationStatus::active, {}}}));
  const auto account = run(repo->fetchAccountDetails(tokens));
  ASSERT_TRUE(account.isOk());
  EXPECT_EQ(account->firstName, "Dilnoza");
  EXPECT_EQ(run(repo->fetchAccounts(1, tokens))->size(), org.accounts.size());
  const auto methods = run(repo->fetchAllPaymentMethods(1, tokens));
  ASSERT_TRUE(methods.isOk());
  EXPECT_EQ(methods->first(), (RemotePaymentMethodsEntity{1, "Cash", 0, true}));
  const auto priceTypes = run(repo->fetchPriceTypes(1, tokens));
  ASSERT_TRUE(priceTypes.isOk());
  EXPECT_EQ(priceTypes->size(), 3);

  // Without a time the counts cover everything, which gives the full product number to set against
  // the count of changes below.
  const auto everything = run(repo->fetchSyncDataInfo(1, 1, tokens, std::nullopt));
  ASSERT_TRUE(everything.isOk());
  EXPECT_EQ(everything->products, org.products.size());
  EXPECT_EQ(everything->orgSettings, (OrgSettings{true, true, true, 3}));
  // Only what changed since the asked time counts.
  const auto since = QDateTime::currentDateTime().addSecs(-5);
  // Only this product gets a time later than since, so the changes must be exactly one product and
  // no clients. The asked time lies 5 s back so that cutting it to whole seconds cannot put it
  // after the update.
  api.server.organization().products[2].updatedAt = QDateTime::currentDateTime();
  const auto changes =
      run(repo->fetchSyncDataInfo(1, 1, tokens, since.toString("yyyy-MM-dd HH:mm:ss")));
  ASSERT_TRUE(changes.isOk());
  EXPECT_EQ(changes->products, 1);
  EXPECT_EQ(changes->clients, 0);
}

TEST_F(OrganizationsRepositoryTest, ReplyShapesThatFailTheCall) {
  auto repo = repository();
  // One element that is not an object spoils the whole list: the valid {"id": 1} before it is not
  // returned on its own.
  api.server.addFault(FakeEndpoint::paymentMethods,
                      {FakeReply::text(R"([{"id": 1}, 5])", "application/json")});
  // The endpoint should answer with a list; a lone object is reported as unreadable, not taken as
  // a list of one.
  api.server.addFault(FakeEndpoint::priceTypes,
                      {FakeReply::text(R"({"id": 1})", "application/json")});
  api.server.addFault(FakeEndpoint::accounts, {FakeReply::detail(404, "Not found.")});
  const auto methods = run(repo->fetchAllPaymentMethods(1, tokens));
  ASSERT_TRUE(methods.hasError());
  EXPECT_EQ(methods.error().typeName(), "UnreadableAnswerException");
  const auto priceTypes = run(repo->fetchPriceTypes(1, tokens));
  ASSERT_TRUE(priceTypes.hasError());
  EXPECT_EQ(priceTypes.error().typeName(), "UnreadableAnswerException");
  const auto accounts = run(repo->fetchAccounts(1, tokens));
  ASSERT_TRUE(accounts.hasError());
  // The server's "Not found." is replaced by the application's own text for the status, because it
  // says no more than the code 404 does.
  EXPECT_EQ(accounts.error().message(), S().statusNotFound(404)) << "words that only name it";
}

TEST_F(OrganizationsRepositoryTest, BadBytesOfALaterPageReadAsReplacementCharacters) {
  OrganizationShape shape;
  // One more than a page of 50, so the second page, at offset 50, holds a single category and can
  // be replaced whole.
  shape.categories = 51;
  serve(shape);
  // Neither \xff nor \xfe is valid in UTF-8, and each becomes one U+FFFD, so the name has four
  // characters. The literal is split before the b because a hex escape takes in every hex digit
  // that follows, and b is one.
  api.server.addFault(FakeEndpoint::categories,
                      {FakeReply::text(QByteArray("{\"count\": 51, \"results\": [{\"id\": 51, "
                                                  "\"name\": \"a\xff\xfe"
                                                  "b\", \"status\": true}]}"),
                                       "application/json"),
                       0ms, false, -1, [](const FakeRequest& r) { return atOffset(r, 50); }});
  const auto categories = run(repository()->fetchAllCategoriesList(1, 1, tokens));
  ASSERT_TRUE(categories.isOk());
  ASSERT_EQ(categories->results.size(), 51);
  EXPECT_EQ(categories->results.last().name, QString::fromUtf8("a\uFFFD\uFFFDb"));
}

TEST_F(OrganizationsRepositoryTest, ListsFetchedInOneRequest) {
  struct Case {
    const char* name;
    int products;
    FakeReply firstPage;  // status 0: the organisation's own page
    qint64 count;
    int items;
  } cases[] = {
      {"count 0", 0, FakeReply{0}, 0, 0},
      {"the first page holds everything", 120, FakeReply{0}, 120, 120},
      {"a first page without items", 500,
       FakeReply::text(R"({"count": 500, "results": []})", "application/json"), 500, 0},
  };
  // All three cases must end after one request. In the last, the count of 500 promises more, but a
  // page without items gives no step for the next offset; the count is still passed on as sent.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OrganizationShape shape;
    shape.products = c.products;
    serve(shape);
    // Removes the reply set up by an earlier case before the next one decides whether it needs its
    // own.
    api.server.clearFaults();
    if (c.firstPage.status != 0) api.server.addFault(FakeEndpoint::products, {c.firstPage});
    const auto result = run(repository()->fetchAllProductsList(1, 1, tokens, std::nullopt));
    ASSERT_TRUE(result.isOk());
    EXPECT_EQ(result->count, c.count);
    EXPECT_EQ(result->results.size(), c.items);
    EXPECT_EQ(api.server.countOf(FakeEndpoint::products), 1);
  }
}

TEST_F(OrganizationsRepositoryTest, LaterPagesGoFiveAtATimeAndArriveInOffsetOrder) {
  OrganizationShape shape;
  // At 200 a page this makes ten requests: offset 0 alone, since its count tells how many follow,
  // then 200 to 1000 as the first five, then 1200 to 1800.
  shape.products = 2000;
  serve(shape);
  // Two pages answer late, so arrival order differs from offset order; the other pages of the
  // first five answer a little late, so that all five are on their way together.
  api.server.addFault(FakeEndpoint::products,
                      {std::nullopt, 300ms, false, -1,
                       [](const FakeRequest& r) { return atOffset(r, 200) || atOffset(r, 1200); }});
  api.server.addFault(FakeEndpoint::products,
                      {std::nullopt, 100ms, false, -1, [](const FakeRequest& r) {
                         const int offset = r.query.queryItemValue("offset").toInt();
                         return offset >= 400 && offset <= 1000;
                       }});
  const auto result = run(repository()->fetchAllProductsList(1, 1, tokens, std::nullopt));
  ASSERT_TRUE(result.isOk());
  // Page 200 is held for 300 ms and arrives after its neighbours, so ids in sequence prove that
  // pages are joined by offset and not by arrival.
  EXPECT_EQ(ids(result->results), range(1, 2000));
  EXPECT_EQ(result->count, 2000);
  // The links of the combined result are those of the first page: next still points to offset 200
  // and previous is empty.
  EXPECT_TRUE(result->next.contains("offset=200"));
  EXPECT_EQ(result->previous, "");
  const auto requests = api.server.requestsTo(FakeEndpoint::products);
  EXPECT_EQ(offsetsOf(requests), QList<int>({0, 200, 400, 600, 800, 1000, 1200, 1400, 1600, 1800}));
  // Five requests on their way at most: the sixth goes out once one of the five is answered.
  const auto receivedAt = [&](int offset) {
    for (const auto& r : requests)
      if (atOffset(r, offset)) return r.receivedAt;
    // An offset that was never received yields the clock's epoch, so a missing request for 1200
    // gives a negative difference and fails the last check.
    return std::chrono::steady_clock::time_point{};
  };
  // The five reach the server in any order; none is answered before 100 ms after the first.
  auto firstOfFive = receivedAt(200);
  for (const int offset : {400, 600, 800, 1000})
    firstOfFive = std::min(firstOfFive, receivedAt(offset));
  // A free place appears only with an answer, and the quickest of the five is held for 100 ms. A
  // shorter gap would mean that a sixth request went out while five were still open.
  EXPECT_GE(receivedAt(1200) - firstOfFive, 100ms);
}

TEST_F(OrganizationsRepositoryTest, CustomersAndCategoriesPageByFifty) {
  OrganizationShape shape;
  // 501 customers need eleven pages of 50, the last at offset 500 with one item; the ten after the
  // first also fill the limit of five twice.
  shape.customers = 501;
  shape.categories = 120;
  serve(shape);
  const auto customers = run(repository()->fetchAllClientsList(1, tokens, std::nullopt));
  ASSERT_TRUE(customers.isOk());
  EXPECT_EQ(customers->results.size(), 501);
  EXPECT_EQ(customers->results.last().id, 501);
  EXPECT_EQ(offsetsOf(api.server.requestsTo(FakeEndpoint::customers)),
            QList<int>({0, 50, 100, 150, 200, 250, 300, 350, 400, 450, 500}));
  const auto categories = run(repository()->fetchAllCategoriesList(1, 1, tokens));
  ASSERT_TRUE(categories.isOk());
  EXPECT_EQ(categories->results.size(), 120);
  // Index 119 holding id 120 shows that the pages of 50, 50 and 20 were joined in order.
  EXPECT_EQ(categories->results[119].id, 120);
}

TEST_F(OrganizationsRepositoryTest, ShortPagesLoseNoItems) {
  OrganizationShape shape;
  shape.products = 450;
  serve(shape);
  // The server gives 150 items although 200 are asked for, so offsets must advance by what
  // arrived: 0, 150, 300. Steps of 200 would lose items 151 to 200 and 351 to 400.
  api.server.setPageCap(FakeEndpoint::products, 150);
  const auto result = run(repository()->fetchAllProductsList(1, 1, tokens, std::nullopt));
  ASSERT_TRUE(result.isOk());
  EXPECT_EQ(ids(result->results), range(1, 450)) << "every item exactly once, in order";
  EXPECT_EQ(offsetsOf(api.server.requestsTo(FakeEndpoint::products)), QList<int>({0, 150, 300}));
}

TEST_F(OrganizationsRepositoryTest, AFailedLaterPageFailsTheDownloadWithItsOwnKind) {
  OrganizationShape shape;
  shape.products = 2400;  // offsets 200..1000, then 1200..2200
  serve(shape);
  // The page at 400 stalls past the time-out, the one at 800 is refused. The time-out leaves a
  // page that is answered at once time to come in on a machine slowed down by a sanitizer.
  api.config.receiveTimeout = 3s;  // read when the service makes its client, on first use
  // The stall of 5 s outlasts the 3 s receive time-out, so this page fails on the client's side
  // while the one at 800 fails by the server's answer.
  api.server.addFault(
      FakeEndpoint::products,
      {std::nullopt, 5s, false, -1, [](const FakeRequest& r) { return atOffset(r, 400); }});
  api.server.addFault(FakeEndpoint::products,
                      {FakeReply::detail(503, "Busy"), 0ms, false, -1,
                       [](const FakeRequest& r) { return atOffset(r, 800); }});
  const auto result = run(repository()->fetchAllProductsList(1, 1, tokens, std::nullopt));
  ASSERT_TRUE(result.hasError());
  // The refusal at 800 comes in at once and the time-out only after 3 s, yet the time-out is
  // reported: the failure at the lower offset decides, not the first to arrive.
  EXPECT_EQ(result.error().typeName(), "ReceiveTimedOutException");
  // Each page that came in made room for the next request; once the refusal was in, nothing
  // more was asked for.
  const auto asked = offsetsOf(api.server.requestsTo(FakeEndpoint::products));
  // The first page and the five after it have gone out before any failure can stop the download,
  // hence at least six requests.
  ASSERT_GE(asked.size(), 6);
  // Requests go out in offset order without gaps or repeats, so the i-th sorted offset is 200 * i;
  // a retried page would show up here as a duplicate.
  for (qsizetype i = 0; i < asked.size(); ++i) EXPECT_EQ(asked[i], 200 * i);
  EXPECT_LT(asked.last(), 2200);

  // The earlier faults must go, or the time-out at 400 would fail this download before the cut-off
  // JSON at 1400 could be the reason.
  api.server.clearFaults();
  api.server.addFault(FakeEndpoint::products,
                      {FakeReply::text("{\"count\": 7", "application/json"), 0ms, false, -1,
                       [](const FakeRequest& r) { return atOffset(r, 1400); }});
  const auto unreadable = run(repository()->fetchAllProductsList(1, 1, tokens, std::nullopt));
  ASSERT_TRUE(unreadable.hasError());
  EXPECT_EQ(unreadable.error().typeName(), "UnreadableAnswerException");
}

TEST_F(OrganizationsRepositoryTest, StaffPagesFollowOneAnother) {
  OrganizationShape shape;
  shape.cashiers = 119;  // with the administrator: 120 staff members
  shape.salesmen = 0;
  serve(shape);
  const auto all = run(repository()->fetchStaffMembersList(1, 1, tokens));
  ASSERT_TRUE(all.isOk());
  EXPECT_EQ(all->size(), 120);
  EXPECT_EQ(all->last().staff.id, 120);
  // Each staff page is asked for because the one before it named a next, so 120 members take three
  // requests: 50, 50 and 20.
  EXPECT_EQ(offsetsOf(api.server.requestsTo(FakeEndpoint::staff)), QList<int>({0, 50, 100}));

  // Without a "next" on the first page only its members come.
  api.server.clearRequests();
  // The page is built from the organisation's own first 50 members. Its count still says 120 while
  // next is null, which shows that the link, not the count, decides whether to go on.
  QJsonArray members;
  for (int i = 0; i < 50; ++i)
    members.append(api.server.organization().staffJson(api.server.organization().staff[i]));
  api.server.addFault(
      FakeEndpoint::staff,
      {FakeReply::json(QJsonObject{{"count", 120}, {"next", QJsonValue()}, {"results", members}}),
       0ms, false, 1});
  const auto firstOnly = run(repository()->fetchStaffMembersList(1, 1, tokens));
  ASSERT_TRUE(firstOnly.isOk());
  EXPECT_EQ(firstOnly->size(), 50);
  EXPECT_EQ(api.server.countOf(FakeEndpoint::staff), 1);

  // The download can reach offset 100 only if the first page has its next again, so the replaced
  // page above must have answered a single request. The 100 members already received are not
  // returned.
  api.server.addFault(FakeEndpoint::staff, {FakeReply::detail(503, "Busy"), 0ms, false, -1,
                                            [](const FakeRequest& r) { return atOffset(r, 100); }});
  const auto failed = run(repository()->fetchStaffMembersList(1, 1, tokens));
  ASSERT_TRUE(failed.hasError());
  EXPECT_EQ(failed.error().typeName(), "BadRequestException");
  // The expected text is built from the same body and status, so the check holds whatever wording
  // the exception gives them.
  EXPECT_EQ(failed.error().message(),
            BadRequestException(QJsonObject{{"detail", "Busy"}}, 503).message());
}

}  // namespace
