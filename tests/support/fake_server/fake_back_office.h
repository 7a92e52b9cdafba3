#pragma once
// A stand-in for the back-office server: Qt HttpServer on 127.0.0.1 with a random port,
// speaking the server's JSON. It keeps the accounts and the tokens it issued (JWTs with an
// "exp" claim), records every request it received, and can be told to misbehave: any status,
// an answer delayed past a time-out, a closed connection, a malformed or non-JSON body,
// access tokens that it no longer accepts.
//
// It serves one organisation (FakeOrganization, generated from a fixed seed, any size) on every
// endpoint of the organisation data and takes the three uploads of the synchronisation; faults
// and page caps are set per endpoint (FakeEndpoint). Further organisations, with ids of their
// own, answer for their ids, and an upload goes into the books of the one whose terminal it
// names.
//
// Further endpoints are added with route(); a handler that needs a signed-in account asks for
// it and gets 401 without a valid access token.

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QUrlQuery>
#include <chrono>
#include <functional>
#include <list>
#include <optional>

#include "support/fake_server/fake_organization.h"

namespace kelvu::test {

struct FakeRequest {
  QByteArray method;
  QString path;  // with the "/api" prefix
  QUrlQuery query;
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;
  // When it arrived (the spacing of the periodic synchronisation's calls shows its period).
  std::chrono::steady_clock::time_point receivedAt;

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

// The endpoints of the organisation data and the uploads, as parts of their paths, for
// addFault(), setPageCap() and requestsTo().
namespace FakeEndpoint {
inline const QString organizations = QStringLiteral("/v1.0/orgs/");  // matches every org path
inline const QString terminals = QStringLiteral("/v1.0/pos/");       // and the uploads
inline const QString account = QStringLiteral("/v1.0/account/");
inline const QString accounts = QStringLiteral("/accounts");
inline const QString paymentMethods = QStringLiteral("/payment_methods");
inline const QString priceTypes = QStringLiteral("/price_types");
inline const QString staff = QStringLiteral("/staff");
inline const QString categories = QStringLiteral("/cats");
inline const QString customers = QStringLiteral("/clients");
inline const QString products = QStringLiteral("/v1.1/products/");
inline const QString checkUpdates = QStringLiteral("/check_updates");
inline const QString ordersUpload = QStringLiteral("/orders_sync");
inline const QString customersUpload = QStringLiteral("/clients_sync");
inline const QString shiftsUpload = QStringLiteral("/cashiers_shifts");
}  // namespace FakeEndpoint

struct FakeFault {
  // Answer with this reply instead of the endpoint's own.
  std::optional<FakeReply> reply;
  // Wait this long before answering.
  std::chrono::milliseconds delay{0};
  // Close the connection without answering.
  bool closeConnection = false;
  // How many matching requests it hits; -1 until cleared.
  int times = -1;
  // Only requests for which this holds (any, when unset).
  std::function<bool(const FakeRequest&)> when;
  // Answer the endpoint's own reply after it has been handled, but cut the body short: the
  // server keeps what it received while the caller gets a broken reply.
  bool truncateReply = false;
  // Handle the request, then hand the sending of the reply to this function instead of sending
  // it: the test decides when the answer leaves (release() does nothing once the connection
  // is gone).
  std::function<void(std::function<void()> release)> hold;
};

// The kinds of records the uploads carry, for the ways an answer can treat them.
enum class FakeRecord { order, customer, entry, shift };

// How the back office words a refusal (400) of uploaded records it will not take.
enum class FakeRefusal {
  naming,        // a list whose errors name each record in their "meta"
  unnamedList,   // the same list without the records' ids
  detailObject,  // {"detail": "..."}
  plainText,     // a text body, not JSON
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
  // Accounts are numbered from 1 in the order they were added, unless `userId` gives the
  // account's user (the "user" "id" of a staff record, to make the account a staff member of
  // the organisation: a cashier, an admin or both, as that record says). A sign-in's tokens
  // carry the account's "user_id" and "username"; "/v1.0/account/" answers that user's id and
  // names.
  void addAccount(const QString& username, const QString& password, qint64 userId = 0);
  QJsonObject accountClaims(const QString& username) const;
  // `claims` are added to the payload, replacing the default "user_id" 1.
  TokenPair issueTokens(std::chrono::seconds accessLifetime = std::chrono::hours(1),
                        const QJsonObject& claims = {});
  static QString makeJwt(const QDateTime& expiry, const QString& type = QStringLiteral("access"),
                         const QJsonObject& claims = {});
  void setAccessLifetime(std::chrono::seconds lifetime) { m_accessLifetime = lifetime; }
  // Every access token issued so far is refused from now on, as if it had expired.
  void expireAccessTokens();
  // Every token issued so far, refresh tokens too, is refused from now on: the sessions are
  // over and only a new sign-in gets in.
  void endSessions() {
    m_accessTokens.clear();
    m_refreshTokens.clear();
  }
  bool acceptsAccessToken(const QString& token) const;
  bool acceptsRefreshToken(const QString& token) const;

  // Faults, matched by a part of the path; the first matching fault wins.
  void addFault(const QString& pathPart, FakeFault fault);
  void clearFaults();

  // The organisation served; change it freely between requests.
  FakeOrganization& organization() { return m_organization; }
  // Another organisation that every account may choose, whose ids (its own, its terminals',
  // goods', customers', staff's...) are none of the first's: FakeOrganization::renumbered.
  FakeOrganization& addOrganization(FakeOrganization organization);
  FakeOrganization* organizationById(qint64 id);
  // The organisation that lists the terminal; the first one for a terminal none lists.
  FakeOrganization& organizationOfTerminal(qint64 terminalId);
  void serve(FakeOrganization organization) {
    m_organization = std::move(organization);
    m_productJson.clear();
  }
  // Pages of the endpoint hold at most this many items whatever "limit" asks (0: no cap).
  void setPageCap(const QString& endpoint, int maxItems) { m_pageCaps[endpoint] = maxItems; }
  // Product pages from each product's JSON, written here once for every product: for large
  // catalogues that do not change while they are served (benchmarks), so that the figure is
  // the client's, not the server's.
  void writeProductJsonOnce();
  // A refresh answers with a new access token only and the refresh token stays good, as a
  // server that does not rotate the pair does; otherwise the pair is rotated.
  bool answerRefreshWithAccessOnly = false;
  // Records (orders, customers, a customer's ledger entries, shifts) the server takes but
  // answers with the value given in place of their id: an undefined value for no "id" at all,
  // else the value (null, 0, ...). A record given nothing is answered with its id.
  std::function<std::optional<QJsonValue>(FakeRecord kind, const QString& offlineId)> idInAnswer;
  // Records the server takes but leaves out of its answer.
  std::function<bool(FakeRecord kind, const QString& offlineId)> leaveOutOfAnswer;
  // Records the answer to an upload names besides those it carried (answers are added for
  // them as for records taken), e.g. a record an earlier upload carried.
  std::function<QJsonArray(FakeRecord kind)> answerAlsoFor;
  // Orders, customers and shifts the server refuses: an upload holding any of them is refused
  // whole (400), worded as `refusalWording` says. Orders whose lines name a product it does not
  // sell are refused the same way.
  std::function<bool(const QString& offlineId)> refuseOrder;
  std::function<bool(const QString& offlineId)> refuseCustomer;
  std::function<bool(const QString& offlineId)> refuseShift;
  FakeRefusal refusalWording = FakeRefusal::naming;
  // While set, every upload is refused whole with 400 {"detail": this text} whatever it holds,
  // an empty one too, and nothing of it is kept: the terminal or the organisation is blocked.
  std::optional<QString> refuseUploadsWith;
  // An upload of more records than this is refused with 413 (an HTML page, as a web server in
  // front of the back office answers it) and nothing of it is kept; 0: no limit.
  int maxRecordsPerUpload = 0;
  // Records the server fails for as long as this gives a status for one: an upload holding it
  // is answered with that status and nothing of it is kept. 409 comes with {"detail":
  // "Duplicate record"}, 413 with the page of a web server in front of the back office, any
  // other status with a server's error page.
  std::function<std::optional<int>(FakeRecord kind, const QString& offlineId)> failRecord;
  // An upload of a customer deleted here: taken (its ledger entries recorded, the customer
  // stays deleted) or, when set, refused like the customers above.
  bool refuseDeletedCustomers = false;

  // What was received.
  QList<FakeRequest> requests() const { return m_requests; }
  QList<FakeRequest> requestsTo(const QString& pathPart) const;
  int countOf(const QString& pathPart) const;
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
  // The answer for one record taken: `record` with its id as `idInAnswer` says.
  QJsonObject answered(FakeRecord kind, const QString& offlineId, QJsonObject record,
                       qint64 id) const;
  // The answers of an upload: those for the records taken, less those left out, and the
  // answers for records it did not carry.
  QJsonArray answers(FakeRecord kind, const QList<QPair<QString, QJsonObject>>& taken) const;
  // The refusal of the records (offline id, message), under `group` ("products" or "clients")
  // naming each by `idKey`, worded as refusalWording says.
  FakeReply refusal(const QString& group, const QString& idKey,
                    const QList<QPair<QString, QString>>& records) const;
  void installAccountRoutes();
  void installOrganizationRoutes();
  void installUploadRoutes();
  int pageCap(const QString& path) const;
  // The items [first, second) of a paged list that a "limit"/"offset" query asks for.
  QPair<qsizetype, qsizetype> pageWindow(const FakeRequest& request, qsizetype total) const;
  QJsonObject pageEnvelope(const FakeRequest& request, qsizetype total,
                           QPair<qsizetype, qsizetype> window) const;

  quint16 m_port = 0;
  QList<Route> m_routes;
  QList<Fault> m_faults;
  QList<FakeRequest> m_requests;
  QHash<QString, QString> m_accounts;
  QHash<QString, qint64> m_accountUsers;
  QStringList m_accountOrder;
  QSet<QString> m_accessTokens;
  QSet<QString> m_refreshTokens;
  std::chrono::seconds m_accessLifetime{3600};
  FakeOrganization m_organization = FakeOrganization::generate();
  std::list<FakeOrganization> m_otherOrganizations;
  QHash<QString, int> m_pageCaps;
  bool m_cacheProductJson = false;
  QHash<qint64, QByteArray> m_productJson;
};

}  // namespace kelvu::test
