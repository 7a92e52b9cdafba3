// ctest-label: integration
#include <gtest/gtest.h>

#include <QJsonObject>
#include <QScopeGuard>
#include <QTcpServer>

#include "core/logging.h"
#include "infrastructure/core/http/api_config.h"
#include "infrastructure/core/http/app_version_interceptor.h"
#include "support/api_calls.h"
#include "support/api_harness.h"

using namespace kelvu;
using namespace kelvu::test;
using namespace std::chrono_literals;

namespace {

// Sends real requests from the HTTP client to a local fake server and checks both directions: the
// headers that arrive there, and how replies and transport faults turn into outcomes. Tests
// prepare stored tokens, timeouts, routes or faults in the ApiHarness, send a request, then
// examine the outcome or the requests the server recorded. A second server plays the foreign host
// where the token must not leak. The version reader, the injector and the current ApiConfig are
// reached through static access, so what a test changes there can outlast its fixture.
const QString kEcho = QStringLiteral("/v1.0/echo/");

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    api.server.route(
        "GET", kEcho, [](const FakeRequest&) { return FakeReply::json(QJsonObject{}); }, false);
  }
  // The headers the server saw on the last request to the echo route.
  FakeRequest lastEcho() const { return api.server.requestsTo(kEcho).last(); }
  // Sends one GET to the echo route with a client obtained for this call. A given ownAuthorization
  // is put on the request beforehand, as a service would do, so the client has to decide between
  // it and the stored token.
  CallOutcome echo(std::optional<QString> ownAuthorization = std::nullopt) {
    auto client = api.client();
    auto request = client->request("GET", kEcho);
    if (ownAuthorization) request.headers.set(QStringLiteral("Authorization"), *ownAuthorization);
    return outcomeOf(client->fetch(request));
  }

  ApiHarness api;
};

TEST_F(HttpClientTest, AuthorizationAndLanguageHeaders) {
  const auto valid = api.server.issueTokens().access;
  const auto other = api.server.issueTokens().access;
  const auto expired = FakeBackOffice::makeJwt(QDateTime::currentDateTimeUtc().addSecs(-60));
  // The cases fix one rule: the stored token goes out, even expired, unless the request already
  // carries an unexpired token after Bearer. A handed header that is no readable token, an expired
  // one, or a good token without the Bearer prefix is replaced. With nothing stored, the request's
  // own header stays, and with neither there is no header. A missing language falls back to ru.
  struct Case {
    const char* name;
    std::optional<QString> storedToken;
    std::optional<QString> ownHeader;
    std::optional<QString> language;
    std::optional<QByteArray> expectedAuthorization;
    QByteArray expectedLanguage;
  } cases[] = {
      {"no token, no header", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "ru"},
      {"no token keeps the service's header", std::nullopt, "Bearer handed", "en", "Bearer handed",
       "en"},
      {"empty token", QString(), std::nullopt, "uz", "Bearer", "uz"},
      {"stored token replaces the service's header", valid, "Bearer handed", std::nullopt,
       "Bearer " + valid.toUtf8(), "ru"},
      {"expired token still goes out", expired, std::nullopt, "ru", "Bearer " + expired.toUtf8(),
       "ru"},
      {"expired token leaves the service's own good one", expired, "Bearer " + valid,
       std::nullopt, "Bearer " + valid.toUtf8(), "ru"},
      {"stored token leaves the service's own other good one", valid, "Bearer " + other,
       std::nullopt, "Bearer " + other.toUtf8(), "ru"},
      {"expired token replaces the service's own expired one", expired, "Bearer " + expired,
       std::nullopt, "Bearer " + expired.toUtf8(), "ru"},
      {"expired token replaces a service's own that is no bearer token", expired, valid,
       std::nullopt, "Bearer " + expired.toUtf8(), "ru"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both settings are erased first, so that nullopt means a missing key and not the value of the
    // case before. An empty stored token is a case of its own.
    api.erase("accessToken");
    api.erase("language");
    if (c.storedToken) api.put("accessToken", *c.storedToken);
    if (c.language) api.put("language", *c.language);
    ASSERT_TRUE(replyIn(echo(c.ownHeader)));
    const auto seen = lastEcho();
    const auto authorization = seen.header("Authorization");
    // Trimming lets the empty token compare as plain Bearer, whether or not the space after it
    // survives.
    if (c.expectedAuthorization)
      EXPECT_EQ(authorization.value_or("<none>").trimmed(), *c.expectedAuthorization);
    else
      EXPECT_FALSE(authorization.has_value());
    EXPECT_EQ(seen.header("accept-language").value_or("<none>"), c.expectedLanguage);
    // header() yields one value and would hide a duplicate, so the raw list is counted, ignoring
    // case. A client that added its token beside the service's header would give 2.
    int authorizationHeaders = 0;
    for (const auto& [name, value] : seen.headers)
      authorizationHeaders += name.compare("authorization", Qt::CaseInsensitive) == 0;
    EXPECT_LE(authorizationHeaders, 1);
  }
}

TEST_F(HttpClientTest, TokenNeverGoesToAnotherHost) {
  // Two servers listening at once cannot share address and port, so this one counts as another
  // host than the API.
  FakeBackOffice imageHost;
  imageHost.route(
      "GET", QStringLiteral("/img.png"),
      [](const FakeRequest&) { return FakeReply::text("PNG", "image/png"); }, false);
  // Without a stored token there would be nothing to leak and the check below would prove nothing.
  api.signIn();
  auto client = api.client();
  const auto outcome = outcomeOf(client->get(imageHost.baseUrl() + "img.png"));
  ASSERT_TRUE(replyIn(outcome));
  EXPECT_EQ(replyIn(outcome)->rawBody, "PNG");
  const auto seen = imageHost.requests().last();
  EXPECT_FALSE(seen.header("Authorization").has_value());
  // The language still goes out, which shows that only the token is held back for a foreign host.
  EXPECT_TRUE(seen.header("accept-language").has_value());
}

TEST_F(HttpClientTest, VersionFallbackWhenThePlatformCannotTell) {
  // The record is static, so a version found by an earlier request in the same process would keep
  // the reader below from being asked.
  http::AppVersionInterceptor::resetRecord();
  http::AppVersionInterceptor::setPlatformReader([]() -> QCoro::Task<std::pair<QString, QString>> {
    // The co_return after the throw is never reached, but it makes the lambda a coroutine: the
    // exception is kept in the task and surfaces when the task is awaited, not at the call.
    throw std::runtime_error("no package info");
    co_return {};
  });
  LogCapture log;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(replyIn(echo()));
    const auto seen = lastEcho();
    EXPECT_EQ(seen.header("app-version").value_or(""), "0.1.8");
    EXPECT_EQ(seen.header("app-build").value_or(""), "16");
    EXPECT_EQ(seen.header("app-full-version").value_or(""), "0.1.8+16");
  }
  // Two requests but one log line: the fallback is remembered after the first failure and not
  // worked out again.
  EXPECT_EQ(log.text().count("Failed to initialize app version: no package info"), 1);
  // Takes the throwing reader out and forgets the fallback version, so that later tests in this
  // process do not inherit them.
  http::AppVersionInterceptor::setPlatformReader({});
  http::AppVersionInterceptor::resetRecord();
}

TEST_F(HttpClientTest, RepliesAndTheirFailures) {
  const S s;
  // Builds the expected text for a 400 whose body had something to say: the sentence for the
  // status, then the server's words.
  const auto refused = [&](const QString& words) {
    return s.statusRefused(400) + ". " + s.serverSaid(words);
  };
  // The server's words come from the first usable member: detail, or message, where null falls
  // through to error, or the errors list printed as [a, b]. A JSON object with none of them is
  // shown whole, as {code: 7}. An HTML page adds nothing, so only the sentence for the status
  // remains, and the 403 case likewise leaves out the server's detail. Broken JSON fails even with
  // status 200.
  struct Case {
    const char* name;
    FakeReply reply;
    std::optional<QString> failureType;  // none: a success
    QString message;
  } cases[] = {
      {"204 is a success", FakeReply::text("", "", 204), std::nullopt, {}},
      {"detail", FakeReply::detail(400, "No such till."), "BadRequestException",
       refused("No such till.")},
      {"null message falls to error",
       FakeReply::text(R"({"message":null,"error":"bad"})", "application/json", 400),
       "BadRequestException", refused("bad")},
      {"errors list", FakeReply::text(R"({"errors":["a","b"]})", "application/json", 400),
       "BadRequestException", refused("[a, b]")},
      {"no known member", FakeReply::text(R"({"code":7})", "application/json", 400),
       "BadRequestException", refused("{code: 7}")},
      {"html page", FakeReply::text("<html><body>Server error</body></html>", "text/html", 500),
       "BadRequestException", s.statusServerFailed(500)},
      {"html page of a gateway",
       FakeReply::text("<html><body>Bad gateway</body></html>", "text/html", 502),
       "BadRequestException", s.statusUnavailable(502)},
      {"403 is passed on", FakeReply::detail(403, "Forbidden."), "BadRequestException",
       s.statusForbidden(403)},
      {"malformed JSON", FakeReply::text(R"({"access": )", "application/json", 200),
       "UnreadableAnswerException", s.serverAnswerUnreadable()},
      {"problem+json is JSON",
       FakeReply::text(R"({"detail":"x"})", "application/problem+json", 409), "BadRequestException",
       s.statusConflict(409) + ". " + s.serverSaid("x")},
  };
  api.signIn();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Faults stay on the server until cleared, so the reply of the previous case could otherwise
    // answer this one.
    api.server.clearFaults();
    api.server.addFault(kEcho, FakeFault{c.reply});
    const auto outcome = echo();
    if (!c.failureType) {
      EXPECT_TRUE(replyIn(outcome));
      continue;
    }
    ASSERT_TRUE(failureIn(outcome));
    EXPECT_EQ(failureIn(outcome)->typeName(), *c.failureType);
    EXPECT_EQ(failureIn(outcome)->message(), c.message);
  }
  // The session is signed in, yet none of these replies, 403 included, may set off a token
  // refresh.
  EXPECT_EQ(api.server.countOf(FakeBackOffice::kRefreshPath), 0);
}

TEST_F(HttpClientTest, TransportFailures) {
  // The slow route waits 3 s, ten times this limit, so the time-out comes well before the reply.
  api.config.receiveTimeout = 300ms;
  api.server.addFault(QStringLiteral("/slow/"), FakeFault{std::nullopt, 3s});
  api.server.addFault(QStringLiteral("/closed/"), FakeFault{std::nullopt, 0ms, true});
  // Listening on port 0 gets a free port from the system; closing the probe again leaves a port
  // where a connection is refused.
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  const auto deadPort = probe.serverPort();
  probe.close();

  const QString refused = QStringLiteral("http://127.0.0.1:%1/api/x/").arg(deadPort);
  struct Case {
    const char* name;
    QString url;
    bool deviceOffline;
    QString failureType;
    QString message;
  } cases[] = {
      {"receive time-out", "/v1.0/slow/", false, "ReceiveTimedOutException",
       "The server is taking too long to respond. Please try again later."},
      // A closed port is the server's: the network worked.
      {"refused connection", refused, false, "ServerOutOfReachException",
       "The server cannot be reached at its address. Try again later; if this goes on, tell "
       "whoever runs the server."},
      {"no connection from a device without a network", refused, true, "NoInternetException",
       "Please check your connection and then try again."},
      {"closed connection", "/v1.0/closed/", false, "UnknownNetworkException",
       "Unknown Network Exception Occurred"},
  };
  // Stands in for the device's network state. The two refused cases use the same URL, so this flag
  // alone decides between an unreachable server and a missing connection.
  struct Device : DeviceNetwork {
    bool isOffline = false;
    bool offline() const override { return isOffline; }
  };
  const auto device = std::make_shared<Device>();
  // The injector holds this same object, so setting isOffline in the loop takes effect without
  // registering it again.
  appInjector().registerSingleton<DeviceNetwork>(device);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    device->isOffline = c.deviceOffline;
    const auto outcome = outcomeOf(api.client()->get(c.url));
    ASSERT_TRUE(failureIn(outcome));
    EXPECT_EQ(failureIn(outcome)->typeName(), c.failureType);
    EXPECT_EQ(failureIn(outcome)->message(), c.message);
  }
}

TEST_F(HttpClientTest, ConnectTimeOutWhileTheHandshakeNeverEnds) {
  // Accepts the connection but never answers the TLS greeting.
  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
  // The TCP connection itself succeeds, so this passes only if the connect limit also covers the
  // TLS handshake.
  api.config.connectTimeout = 300ms;
  const auto outcome = outcomeOf(
      api.client()->get(QStringLiteral("https://127.0.0.1:%1/api/x/").arg(silent.serverPort())));
  ASSERT_TRUE(failureIn(outcome));
  EXPECT_EQ(failureIn(outcome)->typeName(), "ConnectionTimedOutException");
  // Told as the silent server it is, as a receive time-out is.
  EXPECT_EQ(failureIn(outcome)->message(), ReceiveTimedOutException().message());
}

TEST_F(HttpClientTest, ARedirectToAnotherHostNeverCarriesTheToken) {
  FakeBackOffice otherHost;
  otherHost.route(
      "GET", QStringLiteral("/file/"),
      [](const FakeRequest&) { return FakeReply::text("moved here", "text/plain"); }, false);
  // One redirect serves both halves of the test: with a token the client must not follow it and
  // reports a failure, without one it follows and returns the other host's body.
  auto redirect = FakeReply::text("", "", 302);
  redirect.headers = {{"Location", (otherHost.baseUrl() + "file/").toUtf8()}};
  api.server.route(
      "GET", QStringLiteral("/v1.0/moved/"), [redirect](const FakeRequest&) { return redirect; },
      false);

  api.signIn();
  const auto withToken = outcomeOf(api.client()->get("/v1.0/moved/"));
  ASSERT_TRUE(failureIn(withToken));
  EXPECT_EQ(failureIn(withToken)->typeName(), "UnknownNetworkException");
  // Stronger than a missing header: the other host was not contacted at all.
  EXPECT_TRUE(otherHost.requests().isEmpty());

  api.erase("accessToken");
  const auto withoutToken = outcomeOf(api.client()->get("/v1.0/moved/"));
  ASSERT_TRUE(replyIn(withoutToken));
  EXPECT_EQ(replyIn(withoutToken)->data.toString(), "moved here");
  EXPECT_FALSE(otherHost.requests().last().header("Authorization").has_value());
}

// Records name their pictures by a full address or by a path on the back office's media host,
// which is the API's host beside its "/api/" root.
TEST(MediaUrl, APathLiesOnTheApiHostAndAFullAddressStaysAsItIs) {
  // auto makes a copy, not a reference, so the change on the next line leaves the saved
  // configuration alone.
  const auto saved = http::ApiConfig::current();
  http::ApiConfig::current().apiEndpoint = QStringLiteral("https://shop.example:8443/api/");
  // The guard puts the configuration back on every way out of the test, as current() is shared by
  // the whole process.
  const auto restore = qScopeGuard([&] { http::ApiConfig::current() = saved; });
  // A path replaces everything after host and port, so /api/ disappears while 8443 stays, and a
  // missing leading slash makes no difference. An address with a scheme, qrc and file included, is
  // returned unchanged, and an empty name stays empty rather than becoming the bare host.
  const struct {
    QString given;
    QString expected;
  } cases[] = {
      {"", ""},
      {"/media/products/tea.png", "https://shop.example:8443/media/products/tea.png"},
      {"media/products/tea.png", "https://shop.example:8443/media/products/tea.png"},
      {"https://cdn.example/tea.png", "https://cdn.example/tea.png"},
      {"http://cdn.example/tea.png?size=2", "http://cdn.example/tea.png?size=2"},
      {"qrc:/assets/images/placeholder-image.svg", "qrc:/assets/images/placeholder-image.svg"},
      {"file:///tmp/tea.png", "file:///tmp/tea.png"},
  };
  for (const auto& c : cases) EXPECT_EQ(http::mediaUrl(c.given), c.expected) << c.given.toStdString();
}

}  // namespace
