// ctest-label: integration
#include "infrastructure/core/http/auth_interceptor.h"

#include <gtest/gtest.h>

#include <QJsonObject>

#include "core/logging.h"
#include "domain/organizations/i_organizations_remote_repository.h"
#include "generated/messages.h"
#include "infrastructure/auth/auth_api_service.h"
#include "infrastructure/core/http/rest_api_request_capability.h"
#include "support/api_calls.h"
#include "support/api_harness.h"

using namespace kelvu;
using namespace kelvu::test;
using namespace std::chrono_literals;
using http::AuthInterceptor;

namespace {

const QString kAccount = QStringLiteral("/api/v1.0/account/");

QString expiredJwt() {
  return FakeBackOffice::makeJwt(QDateTime::currentDateTimeUtc().addSecs(-60));
}

// Starts every call at once and waits for all of them.
QList<CallOutcome> concurrently(const ApiHarness& api, int count) {
  QList<CallOutcome> outcomes;
  std::vector<QCoro::Task<CallOutcome>> tasks;
  auto one = [](std::shared_ptr<http::HttpClient> client) -> QCoro::Task<CallOutcome> {
    try {
      co_return co_await client->get(QStringLiteral("/v1.0/account/"));
    } catch (const http::HttpException& e) {
      co_return e.error().failure.value_or(NetworkFailure(UnknownNetworkException()));
    }
  };
  for (int i = 0; i < count; ++i) tasks.push_back(one(api.client()));
  auto all = [](std::vector<QCoro::Task<CallOutcome>> ts) -> QCoro::Task<QList<CallOutcome>> {
    QList<CallOutcome> out;
    for (auto& t : ts) out.append(co_await std::move(t));
    co_return out;
  };
  return await(all(std::move(tasks)));
}

// The calls of the account route itself, not of the token calls below it.
QList<FakeRequest> accountCalls(const ApiHarness& api) {
  QList<FakeRequest> out;
  for (const auto& r : api.server.requests())
    if (r.path == kAccount) out.append(r);
  return out;
}

QByteArray bearerOf(const FakeRequest& r) { return r.header("Authorization").value_or(""); }

TEST(AccessTokenValidity, ByTheExpiryClaim) {
  const auto now = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);
  const auto jwt = [](const QByteArray& payload) {
    return QString::fromLatin1(
        "eyJhbGciOiJIUzI1NiJ9." +
        payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals) + ".sig");
  };
  struct Case {
    const char* name;
    std::optional<QString> token;
    QDateTime at;
    bool valid;
    bool logsFormat;
  } cases[] = {
      {"none", std::nullopt, now, false, false},
      {"empty", QString(), now, false, false},
      {"two parts", QStringLiteral("abc.def"), now, false, true},
      {"payload not JSON", jwt("not json"), now, false, true},
      {"no exp claim", jwt(R"({"user_id":1})"), now, false, true},
      {"exp as text", jwt(R"({"exp":"1800000000"})"), now, false, true},
      {"at the very instant of expiry", jwt(R"({"exp":1800000000})"), now, true, false},
      {"one millisecond after", jwt(R"({"exp":1800000000})"), now.addMSecs(1), false, false},
      {"an hour before", jwt(R"({"exp":1800003600})"), now, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    EXPECT_EQ(AuthInterceptor::isValidAccessToken(c.token, c.at), c.valid);
    EXPECT_EQ(log.contains("[AuthInterceptor] Invalid token format: "), c.logsFormat);
  }
}

class AuthInterceptorTest : public ::testing::Test {
 protected:
  ApiHarness api;
};

TEST_F(AuthInterceptorTest, ExpiredTokenMeetsA401AndTheRequestIsRepeatedWithTheNewPair) {
  api.put("accessToken", expiredJwt());
  const auto refresh = api.server.issueTokens().refresh;
  api.put("refreshToken", refresh);
  api.secrets->writtenKeys.clear();

  const auto outcome = outcomeOf(api.client()->get("/v1.0/account/"));

  ASSERT_TRUE(replyIn(outcome));
  EXPECT_EQ(replyIn(outcome)->data.toObject().value("id").toInt(), 1);
  EXPECT_EQ(api.server.countOf(FakeBackOffice::kRefreshPath), 1);
  EXPECT_EQ(api.server.requestsTo(FakeBackOffice::kRefreshPath).first().json().toObject(),
            QJsonObject({{"refresh", refresh}}));
  const auto newAccess = *api.peek("accessToken");
  const auto calls = accountCalls(api);
  ASSERT_EQ(calls.size(), 2);
  EXPECT_EQ(bearerOf(calls[1]), "Bearer " + newAccess.toUtf8());
  EXPECT_NE(*api.peek("refreshToken"), refresh);
  // The new pair is stored as one: noted first, so that a kill between them finishes both.
  EXPECT_EQ(api.secrets->writtenKeys,
            QStringList({SecureStorageService::kUnfinishedKey, "accessToken", "refreshToken"}));
  EXPECT_FALSE(api.secrets->entries.contains(SecureStorageService::kUnfinishedKey));
  EXPECT_FALSE(AuthInterceptor::isRefreshing());
  EXPECT_EQ(api.signInNavigations(), 0);
}

// A server that does not rotate the pair answers a refresh with the access token alone. The
// refresh token it keeps accepting must stay stored: without it the next expiry ends the
// session, and a start without one wipes the till with whatever it has not uploaded.
TEST_F(AuthInterceptorTest, ARefreshAnsweredWithTheAccessTokenAloneKeepsTheRefreshToken) {
  api.server.answerRefreshWithAccessOnly = true;
  const auto pair = api.signIn();
  for (int expiry = 1; expiry <= 2; ++expiry) {
    SCOPED_TRACE(expiry);
    const auto before = *api.peek("accessToken");
    api.server.expireAccessTokens();
    ASSERT_TRUE(replyIn(outcomeOf(api.client()->get("/v1.0/account/"))));
    EXPECT_EQ(api.server.countOf(FakeBackOffice::kRefreshPath), expiry);
    EXPECT_NE(*api.peek("accessToken"), before);
    EXPECT_EQ(api.peek("refreshToken"), pair.refresh);
  }
  EXPECT_EQ(api.signInNavigations(), 0);
}

TEST_F(AuthInterceptorTest, ThreeConcurrent401sShareOneRefreshAndEachIsRepeatedOnce) {
  api.signIn();
  api.server.expireAccessTokens();  // still valid by their claim, refused by the server
  api.server.addFault("/token-refresh/", FakeFault{std::nullopt, 300ms});

  const auto outcomes = concurrently(api, 3);

  for (const auto& o : outcomes) EXPECT_TRUE(replyIn(o));
  EXPECT_EQ(api.server.countOf(FakeBackOffice::kRefreshPath), 1);
  const auto calls = accountCalls(api);
  ASSERT_EQ(calls.size(), 6);
  const auto newBearer = "Bearer " + api.peek("accessToken")->toUtf8();
  int withNewToken = 0;
  for (const auto& c : calls) withNewToken += bearerOf(c) == newBearer;
  EXPECT_EQ(withNewToken, 3);
}

TEST_F(AuthInterceptorTest, FailedRefreshSendsTheUserToSignInAndAnswersEveryWaiter) {
  struct Case {
    const char* name;
    std::optional<QString> refreshToken;
    std::optional<FakeReply> refreshReply;
    int refreshCalls;
  } cases[] = {
      {"refresh refused with 401", QStringLiteral("spent"), std::nullopt, 1},
      {"refresh refused with 400", std::nullopt, FakeReply::detail(400, "bad token"), 1},
      {"refresh refused with 403", std::nullopt, FakeReply::detail(403, "blocked"), 1},
      {"new access token already expired", std::nullopt,
       FakeReply::json(QJsonObject{{"access", expiredJwt()}, {"refresh", "r2"}}), 1},
      {"no refresh token stored", QString(), std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    api.server.clearFaults();
    api.server.clearRequests();
    api.signIn();
    api.server.expireAccessTokens();
    const auto stored = *api.peek("accessToken");
    if (c.refreshToken) api.put("refreshToken", *c.refreshToken);
    api.server.addFault("/token-refresh/", FakeFault{c.refreshReply, 300ms});
    const int navigationsBefore = api.signInNavigations();

    const auto outcomes = concurrently(api, 3);

    // Each told as the session's end, which the sign-in page says; still the 401 it was.
    for (const auto& o : outcomes) {
      ASSERT_TRUE(failureIn(o));
      EXPECT_EQ(failureIn(o)->typeName(), "SessionEndedException");
      EXPECT_EQ(failureIn(o)->message(), S().expired_token_message());
      ASSERT_TRUE(failureIn(o)->as<BadRequestException>());
      EXPECT_EQ(failureIn(o)->as<BadRequestException>()->status(), 401);
    }
    EXPECT_EQ(api.server.countOf(FakeBackOffice::kRefreshPath), c.refreshCalls);
    EXPECT_FALSE(AuthInterceptor::isRefreshing());
    EXPECT_TRUE(waitUntil([&] { return api.signInNavigations() > navigationsBefore; }));
    EXPECT_EQ(*api.peek("accessToken"), stored) << "nothing is stored";
  }
}

// Only the back office's refusal of the refresh token ends the session. When the server or the
// way to it fails, the till stays where it is (a sale under way, the lock): the requests fail
// with what failed the refresh, as a failed synchronisation, and the next one refreshes again.
TEST_F(AuthInterceptorTest, ARefreshTheServerOrTheNetworkFailsKeepsTheSession) {
  api.config.receiveTimeout = 1500ms;  // read when the account's service makes its client
  // The answers to the refresh come late enough for all three 401s to join it.
  const auto late = [](FakeReply reply) { return FakeFault{std::move(reply), 200ms}; };
  struct Case {
    const char* name;
    FakeFault fault;
    const char* failure;
    std::optional<int> status;
  } cases[] = {
      {"500", late(FakeReply::detail(500, "boom")), "BadRequestException", 500},
      {"502 with a page", late(FakeReply::text("<html>Bad Gateway</html>", "text/html", 502)),
       "BadRequestException", 502},
      {"503", late(FakeReply::detail(503, "busy")), "BadRequestException", 503},
      {"504", late(FakeReply::detail(504, "late")), "BadRequestException", 504},
      {"408", late(FakeReply::detail(408, "too slow")), "BadRequestException", 408},
      {"429", late(FakeReply::detail(429, "later")), "BadRequestException", 429},
      {"no answer in time", {FakeReply::detail(500, "late"), 3s}, "ReceiveTimedOutException",
       std::nullopt},
      {"connection dropped", {std::nullopt, 0ms, true}, "UnknownNetworkException", std::nullopt},
      {"an answer that cannot be read", late(FakeReply::text("{\"access\": ", "application/json")),
       "UnreadableAnswerException", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    api.server.clearFaults();
    api.server.clearRequests();
    const auto pair = api.signIn();
    api.server.expireAccessTokens();
    const auto stored = *api.peek("accessToken");
    api.server.addFault("/token-refresh/", c.fault);

    const auto outcomes = concurrently(api, 3);

    for (const auto& o : outcomes) {
      ASSERT_TRUE(failureIn(o));
      EXPECT_EQ(failureIn(o)->typeName(), c.failure) << failureIn(o)->message().toStdString();
      if (const auto* bad = failureIn(o)->as<BadRequestException>())
        EXPECT_EQ(bad->status(), c.status);
    }
    // A 401 that comes after a failed refresh tries again itself. A request whose connection
    // ends with no answer is sent up to twice more by the network stack itself, so the server
    // may count each of those refreshes three times.
    const int refreshes = api.server.countOf(FakeBackOffice::kRefreshPath);
    EXPECT_GE(refreshes, 1);
    EXPECT_LE(refreshes, c.fault.closeConnection ? 9 : 3);
    EXPECT_FALSE(AuthInterceptor::isRefreshing());
    ASSERT_TRUE(test::waitIdle());
    EXPECT_EQ(api.signInNavigations(), 0) << "the session was ended";
    EXPECT_EQ(*api.peek("accessToken"), stored);
    EXPECT_EQ(*api.peek("refreshToken"), pair.refresh);

    // The server is back: the next request refreshes with the pair kept and goes through.
    api.server.clearFaults();
    EXPECT_TRUE(replyIn(outcomeOf(api.client()->get("/v1.0/account/"))));
    EXPECT_EQ(api.server.countOf(FakeBackOffice::kRefreshPath), refreshes + 1);
    EXPECT_EQ(api.signInNavigations(), 0);
  }
}

TEST_F(AuthInterceptorTest, StoreFailureWhileStoringStillAnswersEveryoneAndFreesTheRefresh) {
  api.signIn();
  api.server.expireAccessTokens();
  api.server.addFault("/token-refresh/", FakeFault{std::nullopt, 300ms, false, 1});
  api.secrets->failWrites = true;

  const auto outcomes = concurrently(api, 3);

  for (const auto& o : outcomes) {
    ASSERT_TRUE(failureIn(o));
    EXPECT_EQ(failureIn(o)->typeName(), "BadRequestException");
  }
  EXPECT_FALSE(AuthInterceptor::isRefreshing());
  EXPECT_EQ(api.server.countOf(FakeBackOffice::kRefreshPath), 1);

  // The next 401 can refresh again: nothing was left half-done.
  api.secrets->failWrites = false;
  api.signIn();
  api.server.expireAccessTokens();
  EXPECT_TRUE(replyIn(outcomeOf(api.client()->get("/v1.0/account/"))));
}

TEST_F(AuthInterceptorTest, AnUnreadableSettingsStoreEndsTheCallInsteadOfWaiting) {
  auto broken = std::make_shared<InMemorySecureStore>();
  broken->failReads = true;
  auto service = std::make_shared<SecureStorageService>(broken);
  EXPECT_THROW(await(service->initialize()), std::exception);
  appInjector().registerSingleton<StorageHelper>(std::make_shared<StorageHelper>(service));

  const auto outcome = outcomeOf(api.client()->get("/v1.0/account/"), 5s);

  ASSERT_TRUE(failureIn(outcome));
  EXPECT_EQ(failureIn(outcome)->typeName(), "UnknownNetworkException");
  EXPECT_FALSE(AuthInterceptor::isRefreshing());
  EXPECT_TRUE(api.server.requests().isEmpty());
}

TEST_F(AuthInterceptorTest, ARepeatedRequestIsNeverRepeatedAgain) {
  api.signIn();
  api.server.route(
      "GET", QStringLiteral("/v1.0/stubborn/"),
      [](const FakeRequest&) { return FakeReply::detail(401, "never"); }, false);

  const auto outcome = outcomeOf(api.client()->get("/v1.0/stubborn/"));

  ASSERT_TRUE(failureIn(outcome));
  EXPECT_EQ(failureIn(outcome)->message(),
            S().statusNotRecognised(401) + ". " + S().serverSaid("never"));
  EXPECT_EQ(api.server.countOf(FakeBackOffice::kRefreshPath), 1);
  EXPECT_EQ(api.server.countOf("/v1.0/stubborn/"), 2);
}

// The request repeated after a refresh gets its own answer: a refusal of what it carried, or a
// server error, reaches the caller as such, not as the 401 it met before the refresh.
TEST_F(AuthInterceptorTest, ARepeatedRequestThatFailsEndsWithItsOwnAnswer) {
  struct Case {
    FakeReply second;
    int status;
  } cases[] = {{FakeReply::detail(400, "Client validation failed"), 400},
               {FakeReply::detail(503, "busy"), 503}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    api.signIn();
    int calls = 0;
    api.server.route(
        "POST", QStringLiteral("/v1.0/twice/"),
        [&](const FakeRequest&) {
          return ++calls == 1 ? FakeReply::detail(401, "Given token not valid for any token type")
                              : c.second;
        },
        false);

    const auto outcome = outcomeOf(api.client()->post("/v1.0/twice/", QJsonObject{}));

    ASSERT_TRUE(failureIn(outcome));
    const auto* answer = failureIn(outcome)->as<BadRequestException>();
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->status(), c.status);
    EXPECT_EQ(calls, 2);
  }
}

TEST_F(AuthInterceptorTest, ExpiredRequestWaitsForARunningRefreshAndUsesItsToken) {
  api.put("accessToken", expiredJwt());
  api.put("refreshToken", api.server.issueTokens().refresh);
  api.server.addFault("/token-refresh/", FakeFault{std::nullopt, 400ms});

  auto first = [](std::shared_ptr<http::HttpClient> c) -> QCoro::Task<CallOutcome> {
    co_return co_await c->get("/v1.0/account/");
  }(api.client());
  ASSERT_TRUE(waitUntil([&] { return api.server.countOf(FakeBackOffice::kRefreshPath) == 1; }));
  ASSERT_TRUE(AuthInterceptor::isRefreshing());

  const auto second = outcomeOf(api.client()->get("/v1.0/account/"));
  EXPECT_TRUE(replyIn(second));
  EXPECT_TRUE(replyIn(await(std::move(first))));

  const auto calls = accountCalls(api);
  ASSERT_EQ(calls.size(), 3);  // the first, its repetition, and the waiting one sent once
  EXPECT_EQ(bearerOf(calls.last()), "Bearer " + api.peek("accessToken")->toUtf8());
}

// One refresh serves every request that met the token it replaced: a 401 that comes back after
// the refresh, for a request sent with the old token, repeats the request with the new one; and
// a caller that read the token before the refresh (a synchronisation hands it to each of its
// requests) sends the new one.
TEST_F(AuthInterceptorTest, OneRefreshServesEveryRequestThatCarriedTheReplacedToken) {
  api.signIn();
  const QString old = *api.peek("accessToken");
  api.server.expireAccessTokens();  // still valid by their claim, refused by the server
  std::function<void()> release;
  api.server.addFault(FakeEndpoint::organizations,
                      {std::nullopt, 0ms, false, 1, {}, false,
                       [&](std::function<void()> send) { release = std::move(send); }});
  auto organizations = appInjector().get<IOrganizationsRemoteRepository>();
  const Tokens held{QString(), old};
  // Its 401 is held back until another request has refreshed the pair.
  auto late = organizations->fetchOrganizations(held);
  ASSERT_TRUE(waitUntil([&] { return bool(release); }));
  ASSERT_TRUE(replyIn(outcomeOf(api.client()->get("/v1.0/account/"))));
  ASSERT_EQ(api.server.countOf(FakeBackOffice::kRefreshPath), 1);
  const QString fresh = *api.peek("accessToken");
  release();
  const auto answered = await(std::move(late));
  EXPECT_TRUE(answered.isOk()) << answered.error().message().toStdString();

  api.server.clearRequests();
  const auto later = await(organizations->fetchOrganizations(held));
  EXPECT_TRUE(later.isOk()) << later.error().message().toStdString();
  const auto sent = api.server.requestsTo(FakeEndpoint::organizations);
  ASSERT_EQ(sent.size(), 1) << "sent once, with the new token";
  EXPECT_EQ(bearerOf(sent.first()), "Bearer " + fresh.toUtf8());
  EXPECT_EQ(api.server.countOf(FakeBackOffice::kRefreshPath), 0);
  EXPECT_EQ(api.signInNavigations(), 0);
}

// A session the server no longer honours (its access token expired, its refresh token refused)
// sends the user to sign in again. The calls made with the new account's pair before it is
// stored (the organisation and terminal lists, the first download) must carry that pair: the
// dead stored one would meet 401 and send the user back to the sign-in page, again and again.
TEST_F(AuthInterceptorTest, SigningInAgainAfterALostSessionUsesTheNewPairUntilItIsStored) {
  api.server.addAccount("admin", "right");
  for (const bool runOut : {true, false}) {
    SCOPED_TRACE(runOut ? "the stored token ran out" : "the server refuses the stored token");
    api.put("accessToken", runOut ? expiredJwt() : api.server.issueTokens().access);
    api.put("refreshToken", "a-refresh-token-the-server-refuses");
    api.server.endSessions();
    api.server.clearRequests();
    http::RestApiRequestCapability wrapper;
    const auto signedIn = await(
        wrapper.makeRestApiRequest(appInjector().get<AuthApiService>()->login("admin", "right")));
    ASSERT_TRUE(signedIn.isOk());

    const auto organizations =
        await(appInjector().get<IOrganizationsRemoteRepository>()->fetchOrganizations(*signedIn));

    EXPECT_TRUE(organizations.isOk()) << organizations.error().message().toStdString();
    const auto calls = api.server.requestsTo("/v1.0/orgs/");
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(bearerOf(calls.first()), "Bearer " + signedIn->access.toUtf8());
    ASSERT_TRUE(test::waitIdle());
    EXPECT_EQ(api.server.countOf(FakeBackOffice::kRefreshPath), 0);
    EXPECT_EQ(api.signInNavigations(), 0);
  }
}

// A refused sign-in is wrong credentials, not an ended session: with or without a stored pair
// nothing is refreshed and nobody is sent to the sign-in page (where the form would be reset).
TEST_F(AuthInterceptorTest, ARefusedSignInNeitherRefreshesNorEndsTheSession) {
  api.server.addAccount("admin", "right");
  auto service = appInjector().get<AuthApiService>();
  http::RestApiRequestCapability wrapper;
  for (bool stored : {false, true}) {
    SCOPED_TRACE(stored ? "a stored pair" : "nothing stored");
    if (stored) api.signIn();
    const auto refused = await(wrapper.makeRestApiRequest(service->login("admin", "wrong")));
    ASSERT_TRUE(refused.hasError());
    EXPECT_EQ(refused.error().message(),
              S().statusNotRecognised(401) + ". " +
                  S().serverSaid("No active account found with the given credentials"));
    ASSERT_TRUE(test::waitIdle());
    EXPECT_EQ(api.server.countOf(FakeBackOffice::kRefreshPath), 0);
    EXPECT_EQ(api.signInNavigations(), 0);
  }
}

TEST_F(AuthInterceptorTest, NoPasswordOrTokenReachesTheLog) {
  const QString password = QStringLiteral("S3cret-Passw0rd!");
  api.server.addAccount("cashier", password);
  LogCapture log;
  QStringList secrets{password, QStringLiteral("wrong-Passw0rd!")};

  auto service = appInjector().get<AuthApiService>();
  http::RestApiRequestCapability wrapper;
  const auto rejected = await(wrapper.makeRestApiRequest(service->login("cashier", secrets[1])));
  ASSERT_TRUE(rejected.hasError());
  const auto signedIn = await(wrapper.makeRestApiRequest(service->login("cashier", password)));
  ASSERT_TRUE(signedIn.isOk());
  secrets << signedIn->access << signedIn->refresh;
  api.put("accessToken", signedIn->access);
  api.put("refreshToken", signedIn->refresh);
  api.server.expireAccessTokens();

  ASSERT_TRUE(replyIn(outcomeOf(api.client()->get("/v1.0/account/"))));
  secrets << *api.peek("accessToken") << *api.peek("refreshToken");
  // A refused refresh logs its error body too.
  api.put("refreshToken", "spent-refresh-token-value");
  secrets << "spent-refresh-token-value";
  api.server.expireAccessTokens();
  ASSERT_TRUE(failureIn(outcomeOf(api.client()->get("/v1.0/account/"))));

  const auto text = log.text();
  ASSERT_TRUE(text.contains("Starting token refresh"));
  for (const auto& secret : secrets) {
    EXPECT_FALSE(text.contains(secret)) << "a secret reached the log";
    for (const auto& part : secret.split('.'))
      if (part.size() > 8) EXPECT_FALSE(text.contains(part)) << "a part of a token reached the log";
  }
}

}  // namespace
