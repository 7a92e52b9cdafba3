#pragma once
// A stand-in for the back-office server: Qt HttpServer on 127.0.0.1 with a random port,
// speaking the server's JSON. It keeps the accounts and the tokens it issued (JWTs with an
// "exp" claim), records every request it received, and can be told to misbehave: any status,
// an answer delayed past a time-out, a closed connection, a malformed or non-JSON body,
// access tokens that it no longer accepts.
//
// Further endpoints are added with route(); a handler that needs a signed-in account asks for
// it and gets 401 without a valid access token.

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QUrlQuery>
#include <chrono>
#include <functional>
#include <optional>

namespace kelvu::test {

struct FakeRequest {
  QByteArray method;
  QString path;  // with the "/api" prefix
  QUrlQuery query;
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;

  std::optional<QByteArray> header(const QByteArray& name) const;
  QJsonValue json() const;  // undefined when the body is not JSON
  // The bearer token of the "Authorization" header, if any.
  std::optional<QString> bearer() const;
};

struct FakeReply {
  int status = 200;
  QByteArray body;
  QByteArray contentType = "application/json";
  // Send no length: the body ends when the server closes the connection.
  bool withoutLength = false;
  QList<QPair<QByteArray, QByteArray>> headers;

  static FakeReply json(const QJsonValue& value, int status = 200);
  static FakeReply text(QByteArray body, QByteArray contentType = "text/plain; charset=utf-8",
                        int status = 200);
  static FakeReply detail(int status, const QString& detail);
};

struct FakeFault {
  // Answer with this reply instead of the endpoint's own.
  std::optional<FakeReply> reply;
  // Wait this long before answering.
  std::chrono::milliseconds delay{0};
  // Close the connection without answering.
  bool closeConnection = false;
  // How many matching requests it hits; -1 until cleared.
  int times = -1;
};

struct TokenPair {
  QString access;
  QString refresh;
};

class FakeBackOffice : public QAbstractHttpServer {
 public:
  using Handler = std::function<FakeReply(const FakeRequest&)>;

  FakeBackOffice();
  ~FakeBackOffice() override;

  quint16 port() const { return m_port; }
  // "http://127.0.0.1:<port>/api/"
  QString baseUrl() const;
  QString origin() const;

  // Endpoints, paths below "/api" ("/v1.0/account/"). With `signedIn` the request needs a
  // valid access token.
  void route(const QByteArray& method, const QString& path, Handler handler, bool signedIn = true);
  void route(const QByteArray& method, const QRegularExpression& path, Handler handler,
             bool signedIn = true);

  // Accounts and tokens.
  void addAccount(const QString& username, const QString& password);
  TokenPair issueTokens(std::chrono::seconds accessLifetime = std::chrono::hours(1));
  static QString makeJwt(const QDateTime& expiry, const QString& type = QStringLiteral("access"));
  void setAccessLifetime(std::chrono::seconds lifetime) { m_accessLifetime = lifetime; }
  // Every access token issued so far is refused from now on, as if it had expired.
  void expireAccessTokens();
  bool acceptsAccessToken(const QString& token) const;
  bool acceptsRefreshToken(const QString& token) const;

  // Faults, matched by a part of the path.
  void addFault(const QString& pathPart, FakeFault fault);
  void clearFaults();

  // What was received.
  QList<FakeRequest> requests() const { return m_requests; }
  QList<FakeRequest> requestsTo(const QString& pathPart) const;
  int countOf(const QString& pathPart) const { return requestsTo(pathPart).size(); }
  void clearRequests() { m_requests.clear(); }

  static constexpr const char* kLoginPath = "/api/v1.0/account/login/";
  static constexpr const char* kRefreshPath = "/api/v1.0/account/token-refresh/";

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
  void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

 private:
  struct Route {
    QByteArray method;
    QRegularExpression path;
    Handler handler;
    bool signedIn;
  };
  struct Fault {
    QString pathPart;
    FakeFault fault;
  };

  FakeReply answer(const FakeRequest& request);
  void installAccountRoutes();

  quint16 m_port = 0;
  QList<Route> m_routes;
  QList<Fault> m_faults;
  QList<FakeRequest> m_requests;
  QHash<QString, QString> m_accounts;
  QSet<QString> m_accessTokens;
  QSet<QString> m_refreshTokens;
  std::chrono::seconds m_accessLifetime{3600};
};

}  // namespace kelvu::test
