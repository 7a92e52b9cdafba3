/*
 * Logs HTTP traffic as framed text blocks and hands each request, reply and error on unchanged.
 * Each RequestLogger hook gathers lines, then writeBox wraps them to a fixed width and sends them
 * to devLog in one call. JSON bodies pass through loggableBody and header values through
 * loggableHeaderValue before they become lines; both rely on isSecretKey, so a new secret name
 * belongs there. SystemErrorInterceptor calls loggableBody too, so a change to its masking shows
 * in both logs.
 */
#include "infrastructure/core/http/request_logger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/logging.h"

namespace kelvu::http {

namespace {

const QString kHidden = QStringLiteral("<hidden>");

// Short words are matched whole or at an underscore, because a plain contains() would hide
// unrelated members: "pin" sits inside "shipping". So "user_pin" is hidden, and "accessToken" by
// its "token", while "access_level" stays readable.
bool isSecretKey(const QString& key) {
  const auto k = key.toLower();
  return k.contains(QLatin1String("password")) || k.contains(QLatin1String("token")) ||
         k == QLatin1String("access") || k == QLatin1String("refresh") ||
         k == QLatin1String("pin") || k.startsWith(QLatin1String("pin_")) ||
         k.endsWith(QLatin1String("_pin")) || k.contains(QLatin1String("passcode")) ||
         k.contains(QLatin1String("secret")) || k == QLatin1String("authorization");
}

// Copies the value depth first and masks by member name. A secret name replaces its whole subtree
// without looking inside, and array items, having no name, are masked through their own members:
// {"user":{"pin":1234,"id":7}} becomes {"user":{"pin":"<hidden>","id":7}}.
QJsonValue redact(const QJsonValue& value) {
  if (value.isObject()) {
    QJsonObject out;
    const auto object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
      out.insert(it.key(), isSecretKey(it.key()) ? QJsonValue(kHidden) : redact(it.value()));
    return out;
  }
  if (value.isArray()) {
    QJsonArray out;
    for (const auto& item : value.toArray()) out.append(redact(item));
    return out;
  }
  return value;
}

// QJsonDocument holds only an object or an array, so other values are turned to text separately; a
// string is written without quotes.
QString compact(const QJsonValue& value) {
  if (value.isObject())
    return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
  if (value.isArray())
    return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
  if (value.isString()) return value.toString();
  if (value.isUndefined()) return QString();
  return jsonValueText(value);
}

// Draws the lines in a box no wider than RequestLogger::kWidth.
void writeBox(const QString& title, const QStringList& lines) {
  // Two columns go to the bar and space before each row, leaving 88 of 90 for text.
  const int inner = RequestLogger::kWidth - 2;
  QStringList out;
  QString top = QStringLiteral("╔╣ ") + title + QLatin1Char(' ');
  out << top.leftJustified(RequestLogger::kWidth, QChar(u'═'), true);
  for (const auto& line : lines) {
    for (const auto& part : line.split(QLatin1Char('\n'))) {
      // Cut by position: taking the rest anew after each piece copied a page of a list, a
      // hundred kilobytes, some thousand times over on the UI thread.
      qsizetype at = 0;
      // The do-while draws an empty part as one empty row. With 88 columns, 200 characters give
      // rows of 88, 88 and 24, and exactly 88 give one row with no empty one after it.
      do {
        out << QStringLiteral("║ ") + part.mid(at, inner);
        at += inner;
      } while (at < part.size());
    }
  }
  out << QStringLiteral("╚").leftJustified(RequestLogger::kWidth, QChar(u'═'));
  devLog(out.join(QLatin1Char('\n')));
}

}  // namespace

bool isCredentialExchange(const HttpRequest& request) {
  return request.path.contains(QLatin1String("/account/login/")) ||
         request.path.contains(QLatin1String("/account/token-refresh/"));
}

QString loggableBody(const HttpRequest& request, const QJsonValue& body) {
  // Tested before the exchange check, so a call without a body logs as empty and not as hidden.
  if (body.isUndefined()) return QString();
  if (isCredentialExchange(request)) return kHidden;
  return compact(redact(body));
}

QString loggableHeaderValue(const QString& name, const QString& value) {
  return isSecretKey(name) || name.compare(QLatin1String("cookie"), Qt::CaseInsensitive) == 0
             ? kHidden
             : value;
}

QCoro::Task<HttpRequest> RequestLogger::onRequest(HttpRequest request) {
  QStringList lines;
  lines << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.urlText();
  if (!request.queryParameters.isEmpty()) {
    QStringList q;
    for (const auto& [k, v] : request.queryParameters) q << k + QLatin1Char('=') + v;
    lines << QStringLiteral("Query: ") + q.join(QStringLiteral(", "));
  }
  for (const auto& [name, value] : request.headers.entries())
    lines << QStringLiteral("Header ") + name + QStringLiteral(": ") +
                 loggableHeaderValue(name, value);
  lines << QStringLiteral(
               "contentType: %1, responseType: json, followRedirects: %2, "
               "connectTimeout: %3 ms, receiveTimeout: %4 ms")
               .arg(request.jsonBody ? QStringLiteral("application/json") : request.rawContentType,
                    request.followRedirects ? QStringLiteral("true") : QStringLiteral("false"))
               .arg(request.connectTimeout.count())
               .arg(request.receiveTimeout.count());
  if (!request.extra.isEmpty())
    lines << QStringLiteral("Extra: ") +
                 QStringList(request.extra.keys()).join(QStringLiteral(", "));
  if (request.method != "GET") {
    // A raw body has no member names to mask by, so only its size is logged; for a credential
    // exchange not even that.
    if (request.jsonBody)
      lines << QStringLiteral("Body: ") + loggableBody(request, *request.jsonBody);
    else if (request.rawBody)
      lines << QStringLiteral("Body: ") +
                   (isCredentialExchange(request)
                        ? kHidden
                        : QStringLiteral("%1 bytes").arg(request.rawBody->size()));
  }
  writeBox(QStringLiteral("Request ║ ") + QString::fromLatin1(request.method), lines);
  co_return request;
}

QCoro::Task<HttpResponse> RequestLogger::onResponse(HttpResponse response) {
  QStringList lines;
  lines << QStringLiteral("%1 %2 %3 ║ %4 ms")
               .arg(QString::fromLatin1(response.request.method))
               .arg(response.statusCode)
               .arg(response.statusMessage)
               .arg(response.elapsedMs);
  lines << response.request.urlText();
  // The order matters: a reply saved to a file or left undecoded is described before data is
  // looked at, and undefined data adds no line.
  if (!response.request.saveTo.isEmpty())
    lines << QStringLiteral("Body saved to a file");
  else if (!response.request.decodeBody)
    lines << QStringLiteral("Body: %1 bytes, read by the caller").arg(response.rawBody.size());
  else if (!response.data.isUndefined())
    lines << loggableBody(response.request, response.data);
  writeBox(QStringLiteral("Response"), lines);
  co_return response;
}

QCoro::Task<ErrorOutcome> RequestLogger::onError(HttpError error) {
  QStringList lines;
  // The status and body are shown only for a bad response that carries a reply; any other error is
  // logged by kind and message, even if it has a reply.
  if (error.kind == HttpErrorKind::badResponse && error.response) {
    lines << QStringLiteral("%1 %2 ║ %3 ms")
                 .arg(error.response->statusCode)
                 .arg(error.response->statusMessage)
                 .arg(error.response->elapsedMs);
    lines << error.request.urlText();
    lines << loggableBody(error.request, error.response->data);
  } else {
    lines << httpErrorKindName(error.kind) + QStringLiteral(": ") + error.message;
    lines << error.request.urlText();
  }
  writeBox(QStringLiteral("Error ║ ") + httpErrorKindName(error.kind), lines);
  co_return error;
}

}  // namespace kelvu::http
