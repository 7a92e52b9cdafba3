#pragma once
// What travels through an HTTP client's interceptor chain: the request with its settings, the
// reply, and the transport error that a failed call raises.

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonValue>
#include <QList>
#include <QNetworkReply>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "domain/core/network_exception.h"

namespace kelvu::http {

// Header names compare without regard to case; the last write wins and keeps its spelling.
class HttpHeaders {
 public:
  void set(const QString& name, const QString& value);
  void remove(const QString& name);
  bool contains(const QString& name) const;
  std::optional<QString> value(const QString& name) const;
  const QList<QPair<QString, QString>>& entries() const { return m_entries; }

 private:
  QList<QPair<QString, QString>> m_entries;
};

struct HttpRequest {
  QByteArray method = "GET";
  // A path joined to the base URL, or an absolute http(s) URL used alone.
  QString path;
  QList<QPair<QString, QString>> queryParameters;
  HttpHeaders headers;
  // A JSON body (sent as "application/json"), or raw bytes with their own content type.
  std::optional<QJsonValue> jsonBody;
  std::optional<QByteArray> rawBody;
  QString rawContentType;
  // Free values that interceptors attach to one call.
  QVariantMap extra;

  // Settings of the client that sends it.
  QString baseUrl;
  std::chrono::milliseconds connectTimeout{10000};
  std::chrono::milliseconds receiveTimeout{15000};
  std::chrono::milliseconds sendTimeout{10000};
  bool followRedirects = true;
  // False for requests that must never carry the account's token whatever their URL.
  bool sendToken = true;

  // False: a successful reply's body is left as raw bytes for the caller to read (large pages
  // that are parsed away from the UI thread); error replies are still decoded.
  bool decodeBody = true;

  // When set, a successful reply's body is streamed into this file instead of memory.
  QString saveTo;
  // Download progress: bytes received and the total, -1 when the server sent no length.
  std::function<void(qint64, qint64)> onReceiveProgress;

  // The URL the request goes to.
  QUrl url() const;
  QString urlText() const;
  bool hasBody() const { return jsonBody.has_value() || rawBody.has_value(); }
};

// Joins a base URL and a path: a path that starts with "http:" or "https:" stands alone;
// otherwise every doubled slash behind the scheme is reduced to one.
QString joinUrl(const QString& baseUrl, const QString& path);

// True for "application/json", "text/json" and any "+json" type, parameters aside.
bool isJsonContentType(const QString& contentType);

struct HttpResponse {
  HttpRequest request;
  int statusCode = 0;
  QString statusMessage;
  HttpHeaders headers;
  // The body decoded as the reply's content type says: JSON for a JSON type, otherwise the
  // text read as UTF-8. Undefined when the reply had no body.
  QJsonValue data = QJsonValue(QJsonValue::Undefined);
  QByteArray rawBody;
  qint64 elapsedMs = 0;
};

enum class HttpErrorKind {
  connectionTimeout,
  sendTimeout,
  receiveTimeout,
  badCertificate,
  badResponse,
  cancel,
  connectionError,
  unknown,
};
QString httpErrorKindName(HttpErrorKind kind);

struct HttpError {
  HttpErrorKind kind = HttpErrorKind::unknown;
  HttpRequest request;
  std::optional<HttpResponse> response;
  QString message;
  // What lies beneath: the operating system's socket error, or any other error.
  bool socketError = false;
  QString underlyingType;
  // Set at the end of the chain: the failure that the caller receives.
  std::optional<NetworkFailure> failure;
  qint64 elapsedMs = 0;
};

// The transport error that a call raises when its chain ends in a failure.
class HttpException : public std::exception {
 public:
  explicit HttpException(HttpError error);
  const HttpError& error() const { return m_error; }
  const char* what() const noexcept override { return m_what.c_str(); }

 private:
  HttpError m_error;
  std::string m_what;
};

}  // namespace kelvu::http

namespace kelvu::http {

// True when the request goes to its client's own base URL origin (scheme, host and port): a
// relative path always does, an absolute URL only when it names that origin. Tokens go only
// there.
bool targetsBaseOrigin(const HttpRequest& request);
// True when the token interceptors may put the account's token on the request.
inline bool mayCarryToken(const HttpRequest& request) {
  return request.sendToken && targetsBaseOrigin(request);
}

}  // namespace kelvu::http
