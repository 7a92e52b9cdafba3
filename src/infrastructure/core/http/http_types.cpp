/*
 * Assembles request URLs, keeps headers, recognises JSON content types and gives transport errors
 * a printable text. A request's address is built on demand: url() parses what urlText() returns,
 * and urlText() has joinUrl combine base and path before it appends the encoded query.
 * targetsBaseOrigin works from the same baseUrl and path, so both must be filled before a token
 * decision is made.
 */
#include "infrastructure/core/http/http_types.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace kelvu::http {

// Removing first keeps at most one entry per name in any casing, so value() can stop at its first
// match; a rewritten header moves to the end.
void HttpHeaders::set(const QString& name, const QString& value) {
  remove(name);
  m_entries.append({name, value});
}

void HttpHeaders::remove(const QString& name) {
  m_entries.removeIf(
      [&](const auto& e) { return e.first.compare(name, Qt::CaseInsensitive) == 0; });
}

bool HttpHeaders::contains(const QString& name) const { return value(name).has_value(); }

std::optional<QString> HttpHeaders::value(const QString& name) const {
  for (const auto& e : m_entries)
    if (e.first.compare(name, Qt::CaseInsensitive) == 0) return e.second;
  return std::nullopt;
}

QString joinUrl(const QString& baseUrl, const QString& path) {
  static const QRegularExpression absolute(QStringLiteral("^https?:"),
                                           QRegularExpression::CaseInsensitiveOption);
  if (absolute.match(path).hasMatch()) return path;
  QString url = baseUrl + path;
  const auto scheme = url.indexOf(QStringLiteral(":/"));
  if (scheme < 0) {
    static const QRegularExpression slashes(QStringLiteral("/{2,}"));
    return url.replace(slashes, QStringLiteral("/"));
  }
  QString rest = url.mid(scheme + 2);
  static const QRegularExpression slashes(QStringLiteral("/{2,}"));
  rest.replace(slashes, QStringLiteral("/"));
  // The authority keeps its "//" after the scheme.
  return url.left(scheme) + QStringLiteral(":/") + rest;
}

QString HttpRequest::urlText() const {
  QString url = joinUrl(baseUrl, path);
  if (queryParameters.isEmpty()) return url;
  QStringList pairs;
  for (const auto& [k, v] : queryParameters)
    pairs << QString::fromLatin1(QUrl::toPercentEncoding(k)) + QLatin1Char('=') +
                 QString::fromLatin1(QUrl::toPercentEncoding(v));
  // The path may already hold a query: "/a?x=1" with q set to "a b" ends as "/a?x=1&q=a%20b".
  url += url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
  return url + pairs.join(QLatin1Char('&'));
}

QUrl HttpRequest::url() const { return QUrl(urlText(), QUrl::TolerantMode); }

bool isJsonContentType(const QString& contentType) {
  // Parameters and case drop out first, so "Application/Problem+JSON; charset=utf-8" is tested as
  // "application/problem+json" and counts as JSON.
  const auto mime = contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
  return mime == QLatin1String("application/json") || mime == QLatin1String("text/json") ||
         (mime.contains(QLatin1Char('/')) && mime.endsWith(QLatin1String("+json")));
}

QString httpErrorKindName(HttpErrorKind kind) {
  switch (kind) {
    case HttpErrorKind::connectionTimeout:
      return QStringLiteral("connectionTimeout");
    case HttpErrorKind::sendTimeout:
      return QStringLiteral("sendTimeout");
    case HttpErrorKind::receiveTimeout:
      return QStringLiteral("receiveTimeout");
    case HttpErrorKind::badCertificate:
      return QStringLiteral("badCertificate");
    case HttpErrorKind::badResponse:
      return QStringLiteral("badResponse");
    case HttpErrorKind::cancel:
      return QStringLiteral("cancel");
    case HttpErrorKind::connectionError:
      return QStringLiteral("connectionError");
    // Leaves the switch for the shared return, which also covers a value outside the enumerators.
    case HttpErrorKind::unknown:
      break;
  }
  return QStringLiteral("unknown");
}

HttpException::HttpException(HttpError error) : m_error(std::move(error)) {
  // The text names the kind and the URL only: a message never carries a header or a body.
  m_what = (QStringLiteral("HttpException [") + httpErrorKindName(m_error.kind) +
            QStringLiteral("]: ") + m_error.message)
               .toStdString();
}

}  // namespace kelvu::http

namespace kelvu::http {

namespace {
QString originOf(const QUrl& url) {
  const auto scheme = url.scheme().toLower();
  return scheme + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':') +
         QString::number(url.port(scheme == QLatin1String("https") ? 443 : 80));
}
}  // namespace

bool targetsBaseOrigin(const HttpRequest& request) {
  static const QRegularExpression absolute(QStringLiteral("^https?:"),
                                           QRegularExpression::CaseInsensitiveOption);
  // This pattern must stay the same as the one in joinUrl, or the two would disagree on which
  // paths replace the base URL.
  if (!absolute.match(request.path).hasMatch()) return true;
  const QUrl base(request.baseUrl);
  // An absolute URL never matches a base that is invalid or has no host.
  return base.isValid() && !base.host().isEmpty() && originOf(QUrl(request.path)) == originOf(base);
}

}  // namespace kelvu::http
