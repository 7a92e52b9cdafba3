/*
 * Checks how a failed call to the server becomes a message for the user, and how request addresses
 * are built. An HttpError is mapped by the interceptor to a NetworkFailure,
 * RestApiRequestCapability turns what a call throws into the error of a Result, and message()
 * words it from the string table that S::load chose. That table is shared by the tests of the
 * process, so those that switch the language load English again at the end. The address, token and
 * content type tests are plain calls over tables of inputs.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "domain/core/network_exception.h"
#include "generated/messages.h"
#include "infrastructure/core/http/http_types.h"
#include "infrastructure/core/http/json_read.h"
#include "infrastructure/core/http/rest_api_request_capability.h"
#include "infrastructure/core/http/system_error_interceptor.h"
#include "support/async.h"

using namespace kelvu;
using namespace kelvu::http;

namespace {

// QJsonDocument parses only an array or an object at the top, so the text is wrapped in brackets
// and the first element taken out: 2.5 is parsed as [2.5]. Text that does not parse gives an empty
// array, whose first() is an Undefined value and no error.
QJsonValue jsonValue(const char* text) {
  return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().first();
}

// What the answer's status means comes first, in the user's language; the server's own words
// follow, marked as its words. Words that only name the status are no words of its own.
TEST(BadRequestMessage, SaysTheStatusInWordsAndMarksTheServersOwn) {
  // The expected texts are finished strings, built from this table while English is loaded; `s` is
  // not used again after the switch to Russian below.
  S::load(QStringLiteral("en"));
  const S& s = S::current();
  const QString refused = s.statusRefused(400);
  // Builds the expected text in two parts: the meaning, a full stop and a space, then the server's
  // words in their frame. For status 400 the first part is "Error 400: the server refused the
  // request".
  const auto said = [&](const QString& meaning, const QString& words) {
    return meaning + ". " + s.serverSaid(words);
  };
  // A null body is a reply without one, a null status a failure without any status. With neither,
  // or with markup and no status, only the general sentence is left to say.
  struct Case {
    const char* name;
    std::optional<QJsonValue> body;
    std::optional<int> status;
    QString message;
  } cases[] = {
      {"detail", jsonValue(R"({"detail":"Price lists are locked"})"), 500,
       said(s.statusServerFailed(500), "Price lists are locked")},
      {"message before detail", jsonValue(R"({"detail":"d","message":"m"})"), 400,
       said(refused, "m")},
      {"null message is skipped", jsonValue(R"({"message":null,"error":"bad"})"), 400,
       said(refused, "bad")},
      {"errors as list", jsonValue(R"({"errors":["a","b"]})"), 400, said(refused, "[a, b]")},
      {"nested errors", jsonValue(R"({"errors":{"phone":["taken"]}})"), 422,
       said(s.statusRefused(422), "{phone: [taken]}")},
      {"no known member", jsonValue(R"({"code":7})"), 400, said(refused, "{code: 7}")},
      {"a number member", jsonValue(R"({"error":2.5})"), 400, said(refused, "2.5")},
      // A rejection list is told by its messages, as the first refusal of a record is.
      {"a rejection list",
       jsonValue(R"([{"products":[{"message":"Product not found","meta":{"order_offline_id":"a"}},
                                  {"message":"Out of stock","meta":{"order_offline_id":"a"}}]}])"),
       400, said(refused, "Product not found; Out of stock")},
      {"a bare list", jsonValue(R"([1,true,null])"), 400, said(refused, "[1, true, null]")},
      {"a long text is cut", QJsonValue(QString(600, QLatin1Char('x'))), 400,
       said(refused, QString(499, QLatin1Char('x')) + QChar(0x2026))},
      {"a conflict", jsonValue(R"({"detail":"Duplicate record"})"), 409,
       said(s.statusConflict(409), "Duplicate record")},
      // Words that only name the status, as a status line or a framework's default would.
      {"the reason phrase", jsonValue(R"({"detail":"Internal Server Error"})"), 500,
       s.statusServerFailed(500)},
      {"the reason phrase as text", QJsonValue("Bad Gateway"), 502, s.statusUnavailable(502)},
      {"a framework's default", jsonValue(R"({"detail":"Not found."})"), 404,
       s.statusNotFound(404)},
      {"another status's phrase is the server's", QJsonValue("Not Found"), 400,
       said(refused, "Not Found")},
      // An error page holds no words for the cashier: its markup is never shown.
      {"an error page", QJsonValue("  <html><body><h1>500</h1></body></html>"), 500,
       s.statusServerFailed(500)},
      {"401", std::nullopt, 401, s.statusNotRecognised(401)},
      {"403", std::nullopt, 403, s.statusForbidden(403)},
      {"408", std::nullopt, 408, s.statusTimeout(408)},
      {"413", std::nullopt, 413, s.statusTooLarge(413)},
      {"429", std::nullopt, 429, s.statusTooMany(429)},
      {"503", std::nullopt, 503, s.statusUnavailable(503)},
      {"504", std::nullopt, 504, s.statusUnavailable(504)},
      {"another server failure", std::nullopt, 507, s.statusServerFailed(507)},
      {"any other status", std::nullopt, 418, s.serverAnsweredStatus(418)},
      {"an error page without a status", QJsonValue("<html>oops</html>"), std::nullopt,
       "Unknown Network Exception Occurred"},
      {"words without a status", QJsonValue("Bad Request"), std::nullopt,
       s.serverSaid("Bad Request")},
      {"no reply at all", std::nullopt, std::nullopt, "Unknown Network Exception Occurred"},
  };
  // In the long text case 600 letters come out as 499 and an ellipsis, 500 characters in all. A
  // phrase is dropped only when it belongs to the status it came with: "Not found." goes with 404,
  // while "Not Found" stays with 400 as the server's own words.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BadRequestException(c.body, c.status).message(), c.message);
  }
  // The expectations above are built from the string table itself and would agree with a wrong
  // table too, so one sentence is pinned here letter by letter.
  EXPECT_EQ(refused, "Error 400: the server refused the request");

  // In the user's language; the server's words as they came.
  S::load(QStringLiteral("ru"));
  EXPECT_EQ(BadRequestException(jsonValue(R"({"detail":"Busy"})"), 503).message(),
            QString::fromUtf8("Ошибка 503: сервер сейчас недоступен. Сервер: Busy"));
  S::load(QStringLiteral("en"));
}

TEST(NetworkFailures, MessagesFollowTheCurrentLanguage) {
  // Built once, before the loop loads a language, and asked again under each one: message() has to
  // look its text up when called, since a text kept from construction would stay in the first
  // language.
  const NetworkFailure failures[] = {NoInternetException(),         ServerOutOfReachException(),
                                     ConnectionTimedOutException(), ReceiveTimedOutException(),
                                     RequestCancelException(),      UnknownNetworkException(),
                                     UnreadableAnswerException()};
  // Runs parallel to `failures`: keys[i] names the table entry that words failures[i]. The loop
  // goes to the size of this array, so a key added without its failure in the same place would
  // read past the end of the other.
  const char* keys[] = {"no_internet_message",
                        "serverOutOfReach",
                        "request_timeout_exception_message",
                        "receive_timeout_exception_message",
                        "request_canceled_message",
                        "unknown_network_exception",
                        "serverAnswerUnreadable"};
  for (const char* language : {"en", "ru", "uz"}) {
    S::load(QString::fromLatin1(language));
    for (size_t i = 0; i < std::size(keys); ++i) {
      SCOPED_TRACE(std::string(language) + " " + keys[i]);
      // Without this check an entry missing from one language could pass the comparison below,
      // with both sides empty.
      EXPECT_FALSE(S::text(keys[i]).isEmpty());
      EXPECT_EQ(failures[i].message(), S::text(keys[i]));
    }
  }
  S::load(QStringLiteral("en"));
  EXPECT_EQ(NetworkFailure(ReceiveTimedOutException()).message(),
            "The server is taking too long to respond. Please try again later.");
  EXPECT_EQ(NetworkFailure(UnreadableAnswerException()).message(),
            "The server's answer could not be read: something else may have answered in its "
            "place (a web page, say). Try again later; if this goes on, tell whoever runs the "
            "server.");
  // A custom message comes out as it was given, with no entry of the string table behind it.
  EXPECT_EQ(NetworkFailure(CustomMessageException("No refresh token found")).message(),
            "No refresh token found");
}

// No connection from a device without a network, none to a server out of reach, and a server
// that took the connection but stays silent: three causes, each told in its own words, the same
// whether the connection or the answer timed out, and in no two alike in any language.
TEST(NetworkFailures, EachCauseHasItsOwnWordsInEveryLanguage) {
  for (const char* language : {"en", "ru", "uz"}) {
    SCOPED_TRACE(language);
    S::load(QString::fromLatin1(language));
    const QString noNetwork = NetworkFailure(NoInternetException()).message();
    const QString outOfReach = NetworkFailure(ServerOutOfReachException()).message();
    const QString silent = NetworkFailure(ReceiveTimedOutException()).message();
    // These two are meant to be alike, so the connection timeout is no fifth member of the set
    // below.
    EXPECT_EQ(NetworkFailure(ConnectionTimedOutException()).message(), silent);
    // A set drops duplicates, so its size is 4 only if the four texts all differ; with two alike
    // it would be 3.
    EXPECT_EQ(QSet<QString>({noNetwork, outOfReach, silent,
                             NetworkFailure(UnreadableAnswerException()).message()})
                  .size(),
              4);
  }
  S::load(QStringLiteral("ru"));
  EXPECT_EQ(NetworkFailure(ServerOutOfReachException()).message(),
            "Сервер недоступен по своему адресу. Повторите попытку позже; если это повторяется, "
            "сообщите тому, кто обслуживает сервер.");
  EXPECT_EQ(NetworkFailure(ReceiveTimedOutException()).message(),
            "Сервер слишком долго не отвечает. Пожалуйста, повторите попытку позже.");
  S::load(QStringLiteral("en"));
}

// A refused sign-in says what to check first; the server's own words follow, unless they only
// name the status.
TEST(NetworkFailures, ARefusedSignInSaysWhatToCheck) {
  for (const char* language : {"en", "ru", "uz"}) {
    SCOPED_TRACE(language);
    S::load(QString::fromLatin1(language));
    // Read after the load, since S::current() answers in the language loaded last.
    const QString check = S::current().checkUserNameAndPassword();
    // A single space joins the parts here, where BadRequestException puts a full stop as well: the
    // sentence on what to check already ends with its own, as the Russian text below shows.
    EXPECT_EQ(
        CredentialsRefusedException(jsonValue(R"({"detail":"No active account"})"), 401).message(),
        check + " " + S::current().serverSaid("No active account"));
    // "Unauthorized" is no more than the phrase of status 401, so the message is the same as for a
    // reply without a body.
    EXPECT_EQ(CredentialsRefusedException(QJsonValue("Unauthorized"), 401).message(), check);
    EXPECT_EQ(CredentialsRefusedException(std::nullopt, 401).message(), check);
  }
  S::load(QStringLiteral("ru"));
  EXPECT_EQ(S::current().checkUserNameAndPassword(),
            "Неверное имя пользователя или пароль. Проверьте и то и другое (а также язык "
            "клавиатуры и Caps Lock) и повторите попытку.");
  S::load(QStringLiteral("en"));
}

TEST(NetworkFailures, AreComparableValues) {
  EXPECT_EQ(NetworkFailure(NoInternetException()), NetworkFailure(NoInternetException()));
  EXPECT_NE(NetworkFailure(NoInternetException()), NetworkFailure(UnknownNetworkException()));
  EXPECT_EQ(NetworkFailure(CustomMessageException("a")),
            NetworkFailure(CustomMessageException("a")));
  EXPECT_NE(NetworkFailure(CustomMessageException("a")),
            NetworkFailure(CustomMessageException("b")));
  // Equality looks at the body and not just at the type: two refusals with different words are
  // different failures.
  EXPECT_NE(NetworkFailure(BadRequestException(QJsonValue("x"))),
            NetworkFailure(BadRequestException(QJsonValue("y"))));
  const NetworkFailure f = BadRequestException(QJsonValue("x"));
  // The stored value is a BadRequestException, yet is<RestApiException>() says yes: the question
  // is about a kind of failure, not about the exact type.
  EXPECT_TRUE(f.is<RestApiException>());
  EXPECT_FALSE(f.is<NoInternetException>());
  // raise() throws what is stored under its own type, so a caller can catch BadRequestException by
  // name although it only held a NetworkFailure.
  EXPECT_THROW(f.raise(), BadRequestException);
}

// A stored failure handed on with `co_return stored;` is moved from (the coroutine library
// moves any value of another type it is given), and is read again afterwards.
TEST(NetworkFailures, StayWholeWhenMovedFrom) {
  NetworkFailure stored = CustomMessageException("Server is down");
  // The task yields an optional while `stored` is a plain NetworkFailure, and this difference of
  // types is what brings on the move. The capture is by reference, so the move reaches the outer
  // variable. The lambda has a name because its coroutine reads the capture through it and needs
  // it alive until the await ends.
  auto task = [&]() -> QCoro::Task<std::optional<NetworkFailure>> { co_return stored; };
  const auto handedOn = test::await(task());
  ASSERT_TRUE(handedOn.has_value());
  EXPECT_EQ(handedOn->message(), "Server is down");
  EXPECT_EQ(stored.message(), "Server is down");
  EXPECT_EQ(stored.toString(), "CustomMessageException()");

  NetworkFailure assigned = NoInternetException();
  assigned = std::move(stored);
  // Move assignment has to act as a copy too: the source keeps its type and message and still
  // equals the target.
  EXPECT_EQ(stored.typeName(), "CustomMessageException");  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(stored, assigned);
}

// The cause is decided once, here: by what the transport met and by whether the device says it
// has a network at all.
TEST(SystemErrorMapping, EachTransportErrorKind) {
  HttpResponse reply;
  reply.statusCode = 400;
  reply.data = QJsonValue("bad");
  // A success status with a web page as its body, such as a Wi-Fi sign-in gives. The status tells
  // of no failure; in the table below it is the presence of this response that parts an unreadable
  // answer from an unknown failure of the same kind.
  HttpResponse page;
  page.statusCode = 200;
  page.data = QJsonValue("<html><body>Sign in to the Wi-Fi</body></html>");
  // `online` and `offline` are the type names expected from a device with and without a network.
  // They differ for connection and send timeouts and for socket errors, where a missing network
  // explains the failure; the other rows keep one answer whatever the device says.
  struct Case {
    HttpErrorKind kind;
    bool socketError;
    std::optional<HttpResponse> reply;
    QString online;
    QString offline;
  } cases[] = {
      {HttpErrorKind::connectionTimeout,
       false,
       {},
       "ConnectionTimedOutException",
       "NoInternetException"},
      {HttpErrorKind::sendTimeout, false, {}, "ConnectionTimedOutException", "NoInternetException"},
      // A connection was made: the network worked.
      {HttpErrorKind::receiveTimeout,
       false,
       {},
       "ReceiveTimedOutException",
       "ReceiveTimedOutException"},
      {HttpErrorKind::badCertificate, false, {}, "BadRequestException", "BadRequestException"},
      {HttpErrorKind::badResponse, false, reply, "BadRequestException", "BadRequestException"},
      {HttpErrorKind::cancel, false, {}, "RequestCancelException", "RequestCancelException"},
      // A closed port, an address no route leads to, a name not found.
      {HttpErrorKind::connectionError,
       true,
       {},
       "ServerOutOfReachException",
       "NoInternetException"},
      {HttpErrorKind::unknown, true, {}, "ServerOutOfReachException", "NoInternetException"},
      // Something answered in words the client could not read.
      {HttpErrorKind::unknown, false, page, "UnreadableAnswerException",
       "UnreadableAnswerException"},
      {HttpErrorKind::unknown, false, {}, "UnknownNetworkException", "UnknownNetworkException"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(httpErrorKindName(c.kind).toStdString());
    HttpError e;
    e.kind = c.kind;
    e.socketError = c.socketError;
    e.response = c.reply;
    // The second argument says that the device has no network, so false belongs to the online
    // column and true to the offline one.
    EXPECT_EQ(SystemErrorInterceptor::failureFor(e, false).typeName(), c.online);
    EXPECT_EQ(SystemErrorInterceptor::failureFor(e, true).typeName(), c.offline);
  }
}

struct Probe {
  int value = 0;
  int toDomain() const { return value * 10; }
};

TEST(RestApiRequest, UnpacksTheCallsOutcome) {
  RestApiRequestCapability wrapper;
  auto ok = []() -> QCoro::Task<Probe> { co_return Probe{4}; };
  // The cause is already settled and travels inside the error, so the wrapper has to hand on that
  // very failure. The co_return after the throw is never reached, but it makes the lambda a
  // coroutine: without it the exception would leave the call itself, before there was a task to
  // await.
  auto carried = []() -> QCoro::Task<Probe> {
    HttpError e;
    e.failure = NetworkFailure(ReceiveTimedOutException());
    throw HttpException(e);
    co_return Probe{};
  };
  // Here no failure was put into the error, and the wrapper falls back to the unknown network
  // failure.
  auto uncarried = []() -> QCoro::Task<Probe> {
    throw HttpException(HttpError{});
    co_return Probe{};
  };
  // Thrown straight out of the call and not wrapped in an HttpException; its message still has to
  // come through unchanged.
  auto custom = []() -> QCoro::Task<Probe> {
    throw CustomMessageException("No refresh token found");
    co_return Probe{};
  };
  // optionalString allows a member to be absent but not to have another type, so the number 5
  // makes it throw. The wrapper tells this as an unreadable answer, not as an unknown failure.
  auto wrongType = []() -> QCoro::Task<Probe> {
    optionalString(QJsonObject{{"access", 5}}, "access");
    co_return Probe{};
  };
  auto list = []() -> QCoro::Task<QList<Probe>> { co_return QList<Probe>{{1}, {2}, {3}}; };

  EXPECT_EQ(test::await(wrapper.makeRestApiRequest(ok())).value(), 40);
  EXPECT_EQ(test::await(wrapper.makeRestApiRequest(carried())).error().typeName(),
            "ReceiveTimedOutException");
  EXPECT_EQ(test::await(wrapper.makeRestApiRequest(uncarried())).error().typeName(),
            "UnknownNetworkException");
  EXPECT_EQ(test::await(wrapper.makeRestApiRequest(custom())).error().message(),
            "No refresh token found");
  EXPECT_EQ(test::await(wrapper.makeRestApiRequest(wrongType())).error().typeName(),
            "UnreadableAnswerException");
  // The list form converts element by element and keeps the order.
  EXPECT_EQ(test::await(wrapper.makeRestApiListRequest(list())).value(), QList<int>({10, 20, 30}));
}

TEST(RequestUrl, JoinsBaseAndPath) {
  struct Case {
    QString base, path, url;
  } cases[] = {
      {"https://h/api/", "/v1.0/orgs/", "https://h/api/v1.0/orgs/"},
      {"https://h/api/", "/v1.0/account/login/", "https://h/api/v1.0/account/login/"},
      {"https://h/api", "v1.0/orgs/", "https://h/apiv1.0/orgs/"},
      {"https://h:8443/api//", "//x//y", "https://h:8443/api/x/y"},
      {"https://h/api/", "https://media.example/a//b.png", "https://media.example/a//b.png"},
      {"https://h/api/", "HTTP://other/x", "HTTP://other/x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    EXPECT_EQ(joinUrl(c.base, c.path), c.url);
  }
  // A path may bring a query of its own: the parameters then go on with "&", otherwise they start
  // with "?". Values are percent-encoded, so the "&" inside "a b&c" becomes %26 and cannot split
  // the value in two.
  HttpRequest r;
  r.baseUrl = "https://h/api/";
  r.path = "/v1.0/orgs/?a=1";
  r.queryParameters = {{"limit", "100"}, {"q", "a b&c"}};
  EXPECT_EQ(r.urlText(), "https://h/api/v1.0/orgs/?a=1&limit=100&q=a%20b%26c");
  r.path = "/v1.0/orgs/";
  EXPECT_EQ(r.urlText(), "https://h/api/v1.0/orgs/?limit=100&q=a%20b%26c");
}

TEST(RequestUrl, TokensGoOnlyToTheBaseOrigin) {
  // Scheme, host and port must all match the base. The case of the host makes no difference, and
  // port 443 equals no port under https. The path plays no part: /x lies outside /api/ and still
  // counts. The host is compared whole, so "api.example.evil" gains nothing from beginning alike.
  struct Case {
    QString path;
    bool ours;
  } cases[] = {
      {"/v1.0/orgs/", true},
      {"https://api.example/api/v1.0/x", true},
      {"https://API.example:443/x", true},
      {"http://api.example/x", false},
      {"https://api.example:8443/x", false},
      {"https://media.example/x.png", false},
      {"https://api.example.evil/x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    HttpRequest r;
    r.baseUrl = "https://api.example/api/";
    r.path = c.path;
    EXPECT_EQ(mayCarryToken(r), c.ours);
    // The request's own flag outranks the origin: with it off, even the base address gets no
    // token.
    r.sendToken = false;
    EXPECT_FALSE(mayCarryToken(r));
  }
}

TEST(ContentType, JsonOnlyForJsonTypes) {
  // Parameters after the semicolon and capitals make no difference, and a "+json" ending counts as
  // JSON.
  for (const char* t : {"application/json", "application/json; charset=utf-8", "text/json",
                        "application/problem+json", "APPLICATION/JSON"})
    EXPECT_TRUE(isJsonContentType(t)) << t;
  // "application/jsonp" begins just like the JSON type, so a comparison by prefix would let it in.
  for (const char* t : {"", "text/html", "text/plain", "application/jsonp", "image/png"})
    EXPECT_FALSE(isJsonContentType(t)) << t;
}

}  // namespace
