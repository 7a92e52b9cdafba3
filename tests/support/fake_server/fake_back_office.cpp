/*
 * Answers HTTP requests on the loopback address from a list of routes and lets tests disturb those
 * answers. handleRequest() records a request, looks for a matching fault and otherwise asks
 * answer(), which finds the route, checks the access token and runs the handler; writeReply() then
 * puts the reply on the socket. The sign-in and refresh handlers issue tokens into two sets, and
 * membership in those sets decides whether a token is accepted. The constructor installs the
 * built-in routes first, so routes added later take precedence over them.
 */
#include "support/fake_server/fake_back_office.h"

#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <stdexcept>

namespace kelvu::test {

namespace {

QByteArray statusText(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 204:
      return "No Content";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 409:
      return "Conflict";
    case 413:
      return "Payload Too Large";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

// answer() compares these names byte for byte with the method given to route(). HEAD is not
// treated as GET, so a HEAD request to a path that has only a GET route gets 405.
QByteArray methodName(QHttpServerRequest::Method m) {
  switch (m) {
    case QHttpServerRequest::Method::Get:
      return "GET";
    case QHttpServerRequest::Method::Put:
      return "PUT";
    case QHttpServerRequest::Method::Delete:
      return "DELETE";
    case QHttpServerRequest::Method::Post:
      return "POST";
    case QHttpServerRequest::Method::Head:
      return "HEAD";
    case QHttpServerRequest::Method::Options:
      return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
      return "PATCH";
    default:
      return "OTHER";
  }
}

// JWT parts use the URL alphabet without padding. A dot cannot occur inside a part, so splitting a
// token at the dots puts the payload at index 1.
QByteArray base64Url(const QByteArray& bytes) {
  return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

void writeReply(QTcpSocket* socket, const FakeReply& reply) {
  QByteArray out =
      "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + statusText(reply.status) + "\r\n";
  if (!reply.contentType.isEmpty()) out += "Content-Type: " + reply.contentType + "\r\n";
  for (const auto& [name, value] : reply.headers) out += name + ": " + value + "\r\n";
  if (reply.withoutLength)
    out += "Connection: close\r\n\r\n";
  else
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
  out += reply.body;
  socket->write(out);
  socket->flush();
  // Without a length the client learns where the body ends only from the close.
  // disconnectFromHost() still sends buffered data before it closes, so the body arrives complete.
  if (reply.withoutLength) socket->disconnectFromHost();
}

}  // namespace

// Header names are compared without regard to case and the first match wins. A header that is
// present but empty gives an empty value, not nullopt.
std::optional<QByteArray> FakeRequest::header(const QByteArray& name) const {
  for (const auto& [k, v] : headers)
    if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
  return std::nullopt;
}

QJsonValue FakeRequest::json() const {
  QJsonParseError error;
  const auto doc = QJsonDocument::fromJson(body, &error);
  // Undefined turns into an empty object in toObject(), so a sign-in with a malformed body finds
  // no password and ends in the ordinary 401.
  if (error.error != QJsonParseError::NoError) return QJsonValue(QJsonValue::Undefined);
  return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
}

std::optional<QString> FakeRequest::bearer() const {
  const auto value = header("Authorization");
  if (!value || !value->startsWith("Bearer ")) return std::nullopt;
  return QString::fromUtf8(value->mid(7));
}

FakeReply FakeReply::json(const QJsonValue& value, int status) {
  FakeReply r;
  r.status = status;
  if (value.isObject())
    r.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
  else if (value.isArray())
    r.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
  else {
    // QJsonDocument holds only an object or an array, so a bare value is wrapped in an array and
    // the brackets are cut off again: true becomes [true], then true.
    const auto list = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    r.body = list.mid(1, list.size() - 2);
  }
  return r;
}

FakeReply FakeReply::text(QByteArray body, QByteArray contentType, int status) {
  // The values are positional and follow the order of FakeReply's fields; reordering those fields
  // means changing this line.
  return FakeReply{status, std::move(body), std::move(contentType), false, {}};
}

FakeReply FakeReply::detail(int status, const QString& detail) {
  return json(QJsonObject{{QStringLiteral("detail"), detail}}, status);
}

FakeBackOffice::FakeBackOffice() {
  // Port 0 lets the system pick a free port, so several servers can run side by side. listen()
  // returns 0 when it fails.
  m_port = listen(QHostAddress::LocalHost, 0);
  if (m_port == 0) throw std::runtime_error("the fake back office cannot listen on 127.0.0.1");
  installAccountRoutes();
  installOrganizationRoutes();
  installUploadRoutes();
}

FakeBackOffice::~FakeBackOffice() = default;

QString FakeBackOffice::origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
QString FakeBackOffice::baseUrl() const { return origin() + QStringLiteral("/api/"); }

void FakeBackOffice::route(const QByteArray& method, const QString& path, Handler handler,
                           bool signedIn) {
  // The path is escaped and anchored at both ends, so "/v1.0/account/" does not also catch
  // "/v1.0/account/login/". The overload taking an expression adds neither the anchors nor "/api".
  route(method,
        QRegularExpression(QLatin1Char('^') +
                           QRegularExpression::escape(QStringLiteral("/api") + path) +
                           QLatin1Char('$')),
        std::move(handler), signedIn);
}

void FakeBackOffice::route(const QByteArray& method, const QRegularExpression& path,
                           Handler handler, bool signedIn) {
  // answer() takes the first route that fits, so prepending lets a test replace a built-in
  // endpoint by adding its own for the same method and path.
  m_routes.prepend(Route{method, path, std::move(handler), signedIn});
}

void FakeBackOffice::addAccount(const QString& username, const QString& password,
                                qint64 userId) {
  // Adding a known name again changes its password but keeps its place in the order, and with it
  // the number accountClaims() derives. Without a userId, a number given earlier is dropped.
  if (!m_accounts.contains(username)) m_accountOrder.append(username);
  m_accounts.insert(username, password);
  if (userId > 0)
    m_accountUsers.insert(username, userId);
  else
    m_accountUsers.remove(username);
}

QJsonObject FakeBackOffice::accountClaims(const QString& username) const {
  // The second account added gets user_id 2 unless it was given a number of its own. A name that
  // was never added gets 0, since indexOf() returns -1.
  return QJsonObject{
      {QStringLiteral("user_id"), m_accountUsers.value(username, m_accountOrder.indexOf(username) + 1)},
      {QStringLiteral("username"), username}};
}

QString FakeBackOffice::makeJwt(const QDateTime& expiry, const QString& type,
                                const QJsonObject& claims) {
  const QJsonObject header{{QStringLiteral("alg"), QStringLiteral("HS256")},
                           {QStringLiteral("typ"), QStringLiteral("JWT")}};
  QJsonObject payload{
      {QStringLiteral("token_type"), type},
      {QStringLiteral("exp"), static_cast<double>(expiry.toSecsSinceEpoch())},
      {QStringLiteral("iat"), static_cast<double>(QDateTime::currentSecsSinceEpoch())},
      {QStringLiteral("jti"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
      {QStringLiteral("user_id"), 1}};
  // Claims go in last and replace defaults of the same name, which includes "exp" and "token_type"
  // if the caller passes them.
  for (auto it = claims.begin(); it != claims.end(); ++it) payload.insert(it.key(), it.value());
  QByteArray signature(32, '\0');
  // The signature is random and is not checked here: a token counts only once issueTokens() has
  // stored it, so one made directly with makeJwt() is refused.
  for (auto& c : signature) c = static_cast<char>(QRandomGenerator::global()->bounded(256));
  return QString::fromLatin1(base64Url(QJsonDocument(header).toJson(QJsonDocument::Compact)) + '.' +
                             base64Url(QJsonDocument(payload).toJson(QJsonDocument::Compact)) +
                             '.' + base64Url(signature));
}

TokenPair FakeBackOffice::issueTokens(std::chrono::seconds accessLifetime,
                                      const QJsonObject& claims) {
  const auto now = QDateTime::currentDateTimeUtc();
  // A negative lifetime gives an access token that is stored but already expired, which exercises
  // the "exp" check rather than the missing-token one.
  TokenPair pair{makeJwt(now.addSecs(accessLifetime.count()), QStringLiteral("access"), claims),
                 makeJwt(now.addDays(1), QStringLiteral("refresh"), claims)};
  m_accessTokens.insert(pair.access);
  m_refreshTokens.insert(pair.refresh);
  return pair;
}

// Refresh tokens stay valid, so a client can still renew its session; endSessions() drops both
// kinds.
void FakeBackOffice::expireAccessTokens() { m_accessTokens.clear(); }

bool FakeBackOffice::acceptsAccessToken(const QString& token) const {
  if (!m_accessTokens.contains(token)) return false;
  const auto parts = token.split(QLatin1Char('.'));
  const auto payload = QJsonDocument::fromJson(
      QByteArray::fromBase64(parts.value(1).toLatin1(), QByteArray::Base64UrlEncoding));
  // The expiry second itself still counts: a token with "exp" 1000 is accepted at second 1000 and
  // refused at 1001.
  return payload.object().value(QLatin1String("exp")).toDouble() >=
         static_cast<double>(QDateTime::currentSecsSinceEpoch());
}

bool FakeBackOffice::acceptsRefreshToken(const QString& token) const {
  // Only membership counts here; the "exp" written into the refresh token is not looked at.
  return m_refreshTokens.contains(token);
}

void FakeBackOffice::addFault(const QString& pathPart, FakeFault fault) {
  m_faults.append(Fault{pathPart, std::move(fault)});
}

void FakeBackOffice::clearFaults() { m_faults.clear(); }

QList<FakeRequest> FakeBackOffice::requestsTo(const QString& pathPart) const {
  QList<FakeRequest> out;
  for (const auto& r : m_requests)
    if (r.path.contains(pathPart)) out.append(r);
  return out;
}

int FakeBackOffice::countOf(const QString& pathPart) const {
  // Counted in place: a probe that asks every few milliseconds must not copy every request.
  return int(std::count_if(m_requests.begin(), m_requests.end(),
                           [&](const FakeRequest& r) { return r.path.contains(pathPart); }));
}

// The JSON is taken from the products as they are at this moment. Call it after serve(), which
// empties the map.
void FakeBackOffice::writeProductJsonOnce() {
  m_cacheProductJson = true;
  for (const auto& p : m_organization.products)
    m_productJson[p.id] =
        QJsonDocument(m_organization.productJson(p)).toJson(QJsonDocument::Compact);
}

void FakeBackOffice::installAccountRoutes() {
  route(
      "POST", QStringLiteral("/v1.0/account/login/"),
      [this](const FakeRequest& request) {
        const auto body = request.json().toObject();
        const auto username = body.value(QLatin1String("username")).toString();
        const auto password = body.value(QLatin1String("password"));
        // The password must be a JSON string: the number 1234 does not match "1234". An unknown
        // name and a wrong password get the same answer.
        if (!password.isString() || !m_accounts.contains(username) ||
            m_accounts.value(username) != password.toString())
          return FakeReply::detail(
              401, QStringLiteral("No active account found with the given credentials"));
        const auto pair = issueTokens(m_accessLifetime, accountClaims(username));
        return FakeReply::json(QJsonObject{{QStringLiteral("refresh"), pair.refresh},
                                           {QStringLiteral("access"), pair.access}});
      },
      false);
  route(
      "POST", QStringLiteral("/v1.0/account/token-refresh/"),
      [this](const FakeRequest& request) {
        const auto refresh = request.json().toObject().value(QLatin1String("refresh")).toString();
        if (!m_refreshTokens.contains(refresh)) {
          return FakeReply::json(
              QJsonObject{{QStringLiteral("detail"), QStringLiteral("Token is invalid or expired")},
                          {QStringLiteral("code"), QStringLiteral("token_not_valid")}},
              401);
        }
        const auto claims =
            QJsonDocument::fromJson(QByteArray::fromBase64(refresh.split(QLatin1Char('.')).value(1).toLatin1(),
                                                           QByteArray::Base64UrlEncoding))
                .object();
        // Only the two account claims are carried over. Copying the whole payload would let the
        // old "exp" and "token_type" replace the new ones in makeJwt().
        QJsonObject account;
        for (const char* key : {"user_id", "username"})
          if (claims.contains(QLatin1String(key)))
            account.insert(QLatin1String(key), claims.value(QLatin1String(key)));
        // The new tokens name the same account.
        const auto pair = issueTokens(m_accessLifetime, account);
        if (answerRefreshWithAccessOnly) {
          // issueTokens() has already stored a new refresh token that the client will not see, so
          // it is taken out again; the one the client sent stays valid.
          m_refreshTokens.remove(pair.refresh);
          return FakeReply::json(QJsonObject{{QStringLiteral("access"), pair.access}});
        }
        // A rotated pair: the old refresh token is spent.
        m_refreshTokens.remove(refresh);
        return FakeReply::json(QJsonObject{{QStringLiteral("refresh"), pair.refresh},
                                           {QStringLiteral("access"), pair.access}});
      },
      false);
  // The signed-in account: the user its token names, with the names of its staff record when
  // it has one in the organisation.
  route("GET", QStringLiteral("/v1.0/account/"), [this](const FakeRequest& request) {
    qint64 userId = 1;
    if (const auto token = request.bearer()) {
      const auto payload = QJsonDocument::fromJson(QByteArray::fromBase64(
          token->split(QLatin1Char('.')).value(1).toLatin1(), QByteArray::Base64UrlEncoding));
      userId = payload.object().value(QLatin1String("user_id")).toInteger(1);
    }
    QString first = QStringLiteral("Dilnoza");
    QString last = QStringLiteral("Karimova");
    // The search does not stop at a match, so a later record with the same user id replaces the
    // names found earlier. Without a match the default names stay.
    auto named = [&](const FakeOrganization& org) {
      for (const auto& member : org.staff)
        if (member.userId == userId) {
          first = member.firstName;
          last = member.lastName;
        }
    };
    named(m_organization);
    for (const auto& org : m_otherOrganizations) named(org);
    return FakeReply::json(
        QJsonObject{{QStringLiteral("id"), userId},
                    {QStringLiteral("first_name"), first},
                    {QStringLiteral("last_name"), last},
                    {QStringLiteral("date_joined"), QStringLiteral("2024-03-01T09:00:00Z")}});
  });
}

FakeOrganization& FakeBackOffice::addOrganization(FakeOrganization organization) {
  // The list keeps its elements in place, so references returned here stay valid when more
  // organisations are added.
  m_otherOrganizations.push_back(std::move(organization));
  return m_otherOrganizations.back();
}

FakeOrganization* FakeBackOffice::organizationById(qint64 id) {
  if (m_organization.id == id) return &m_organization;
  for (auto& org : m_otherOrganizations)
    if (org.id == id) return &org;
  return nullptr;
}

FakeOrganization& FakeBackOffice::organizationOfTerminal(qint64 terminalId) {
  // The added organisations are searched first; the main one needs no search because it is also
  // the fallback.
  for (auto& org : m_otherOrganizations)
    for (const auto& terminal : org.terminals)
      if (terminal.id == terminalId) return org;
  return m_organization;
}

FakeReply FakeBackOffice::answer(const FakeRequest& request) {
  // Tells a known path with the wrong method (405) from an unknown path (404). The token is
  // checked only after the method fits, so a wrong method gives 405 even without a token.
  bool pathKnown = false;
  for (const auto& route : m_routes) {
    if (!route.path.match(request.path).hasMatch()) continue;
    pathKnown = true;
    if (route.method != request.method) continue;
    if (route.signedIn) {
      const auto token = request.bearer();
      if (!token || !acceptsAccessToken(*token))
        return FakeReply::json(
            QJsonObject{{QStringLiteral("detail"),
                         QStringLiteral("Given token not valid for any token type")},
                        {QStringLiteral("code"), QStringLiteral("token_not_valid")}},
            401);
    }
    return route.handler(request);
  }
  return pathKnown ? FakeReply::detail(405, QStringLiteral("Method not allowed."))
                   : FakeReply::detail(404, QStringLiteral("Not found."));
}

bool FakeBackOffice::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
  FakeRequest r;
  r.method = methodName(request.method());
  r.path = request.url().path();
  r.query = request.query();
  r.headers = request.headers();
  r.body = request.body();
  r.receivedAt = std::chrono::steady_clock::now();
  // Recorded before any fault applies, so requestsTo() and countOf() also see requests whose
  // connection is then dropped.
  m_requests.append(r);

  std::optional<FakeFault> fault;
  for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
    if (!r.path.contains(it->pathPart)) continue;
    if (it->fault.when && !it->fault.when(r)) continue;
    // The fault is copied before the erase below, which destroys the list's element and makes the
    // iterator unusable; the loop therefore has to end right after it.
    fault = it->fault;
    // With times = 2 the first hit leaves 1 and the second removes the fault. At -1 nothing is
    // counted down. Requests that "when" turns away use up no hit.
    if (it->fault.times > 0 && --it->fault.times == 0) m_faults.erase(it);
    break;
  }
  // Closing comes before answer(), so the handler does not run and the server's data stays as it
  // was.
  if (fault && fault->closeConnection) {
    socket->abort();
    return true;
  }
  // A fixed reply also skips the handler. Otherwise the handler has run by the time the reply is
  // cut, held or delayed below, so its effects remain.
  FakeReply reply = fault && fault->reply ? *fault->reply : answer(r);
  if (fault && fault->truncateReply) {
    // Promise the whole body, send half of it and hang up.
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " " +
                      statusText(reply.status) + "\r\nContent-Type: " + reply.contentType +
                      "\r\nContent-Length: " + QByteArray::number(reply.body.size() + 16) +
                      "\r\n\r\n";
    // A body of 100 bytes is announced as 116 and 50 are sent. The extra 16 make even an empty
    // body fall short of its length.
    socket->write(head + reply.body.left(reply.body.size() / 2));
    socket->flush();
    socket->disconnectFromHost();
    return true;
  }
  if (fault && fault->hold) {
    // The socket may be deleted before the test releases the reply, and QPointer then turns null.
    // The state check covers a socket that still exists but has been disconnected. A held reply
    // ignores "delay", as this branch returns first.
    QPointer<QTcpSocket> guarded(socket);
    fault->hold([guarded, reply] {
      if (guarded && guarded->state() == QAbstractSocket::ConnectedState)
        writeReply(guarded, reply);
    });
    return true;
  }
  if (fault && fault->delay.count() > 0) {
    QPointer<QTcpSocket> guarded(socket);
    // With the socket as context object, the timer's callback is dropped if the socket is
    // destroyed first.
    QTimer::singleShot(fault->delay, socket, [guarded, reply] {
      if (guarded && guarded->state() == QAbstractSocket::ConnectedState)
        writeReply(guarded, reply);
    });
    return true;
  }
  writeReply(socket, reply);
  return true;
}

// Unknown paths normally get their 404 from answer(), since handleRequest() returns true on every
// path; this gives the same body if the base class calls it.
void FakeBackOffice::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
  writeReply(socket, FakeReply::detail(404, QStringLiteral("Not found.")));
}

}  // namespace kelvu::test
