/*
 * Sends error reports as JSON to an endpoint taken from the settings. init() must come first: it
 * checks the endpoint and derives the store address and key from it, and a valid store address is
 * what switches captureException() on. Each report is posted without waiting for the answer, and a
 * failed one is logged but not sent again.
 */
#include "core/crash_reporter.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUuid>

#include "core/http_overrides.h"
#include "core/logging.h"
#include "version.h"

namespace kelvu {

CrashReporter& CrashReporter::instance() {
  static CrashReporter reporter;
  return reporter;
}

void CrashReporter::init(const Options& options, const std::function<void()>& runner) {
  m_options = options;
  // Cleared first, so that a second call with an empty or invalid endpoint turns reporting off
  // instead of keeping the earlier target.
  m_storeUrl = QUrl();
  m_publicKey.clear();
  const QUrl endpoint(options.endpoint.trimmed());
  static const QRegularExpression key(QStringLiteral("^[0-9a-f]{32}$"));
  static const QRegularExpression project(QStringLiteral("^/[0-9]+$"));
  if (!options.endpoint.trimmed().isEmpty()) {
    if (endpoint.isValid() && endpoint.scheme() == QLatin1String("https") &&
        key.match(endpoint.userName()).hasMatch() && project.match(endpoint.path()).hasMatch()) {
      m_publicKey = endpoint.userName();
      QUrl store;
      store.setScheme(endpoint.scheme());
      store.setHost(endpoint.host());
      store.setPort(endpoint.port());
      // The path brings its own leading slash: "/42" becomes "/api/42/store/". The key is left out
      // of this address and travels in a request header.
      store.setPath(QStringLiteral("/api%1/store/").arg(endpoint.path()));
      m_storeUrl = store;
    } else {
      devLogError(QStringLiteral("crash-report endpoint is not valid; reporting is off"),
                  QStringLiteral("CrashReporter"));
    }
  }
  // Runs whether or not the endpoint was accepted, so a bad setting can't keep the application
  // from starting.
  if (runner) runner();
}

QString CrashReporter::scrub(const QString& text) {
  static const QRegularExpression bearer(QStringLiteral("(?i)bearer\\s+[^\\s\"',}]+"));
  static const QRegularExpression jwt(
      QStringLiteral("eyJ[A-Za-z0-9_-]+\\.[A-Za-z0-9_-]+(\\.[A-Za-z0-9_-]*)?"));
  static const QRegularExpression field(QStringLiteral(
      "(?i)(\"?(?:password|pin|passcode|access_?token|refresh_?token|token|access|refresh)\"?"
      "\\s*[:=]\\s*)(\"[^\"]*\"|[^\\s,;&}]+)"));
  QString out = text;
  // Has to precede the field rule, whose unquoted value ends at a space: in "token: Bearer abc"
  // that rule alone would replace "Bearer" and leave "abc". In this order the result is "token:
  // [redacted] [redacted]".
  out.replace(bearer, QStringLiteral("Bearer [redacted]"));
  out.replace(jwt, QStringLiteral("[redacted]"));
  // Group 1 is the field name with its separator, which stays readable: "pin=1234" becomes
  // "pin=[redacted]".
  out.replace(field, QStringLiteral("\\1[redacted]"));
  return out;
}

void CrashReporter::captureException(const QString& message, const QString& source) {
  if (!isEnabled()) return;
  QJsonObject event{
      {QStringLiteral("event_id"), QUuid::createUuid().toString(QUuid::Id128)},
      {QStringLiteral("timestamp"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
      {QStringLiteral("level"), QStringLiteral("error")},
      {QStringLiteral("logger"), source},
      {QStringLiteral("message"), scrub(message)},
      {QStringLiteral("release"), QStringLiteral(KELVU_VERSION "+" KELVU_BUILD_NUMBER)},
      {QStringLiteral("platform"), QStringLiteral("native")},
  };
  if (m_options.sendDefaultPersonalData)
    event.insert(QStringLiteral("server_name"), QSysInfo::machineHostName());
  QNetworkRequest request(m_storeUrl);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  request.setRawHeader("X-Report-Auth", "key=" + m_publicKey.toLatin1());
  // The request outlives this function, so ownership is released from the smart pointer and passes
  // to the finished handler below, which must free both objects.
  auto* nam = MyHttpOverrides::createHttpClient().release();
  auto* reply = nam->post(request, QJsonDocument(event).toJson(QJsonDocument::Compact));
  QObject::connect(reply, &QNetworkReply::finished, nam, [nam, reply] {
    if (reply->error() != QNetworkReply::NoError)
      devLogError(QStringLiteral("crash report not sent: ") + reply->errorString(),
                  QStringLiteral("CrashReporter"));
    // The reply is the sender of the signal being handled, so it is deleted later, from the event
    // loop, not here.
    reply->deleteLater();
    nam->deleteLater();
  });
}

}  // namespace kelvu
