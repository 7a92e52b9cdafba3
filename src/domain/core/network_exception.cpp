#include "domain/core/network_exception.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <cmath>

#include "generated/messages.h"

namespace kelvu {

namespace {

QString numberText(double v) {
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
    return QString::number(static_cast<long long>(v));
  return QString::number(v, 'g', 17);
}

}  // namespace

const char* NetworkException::what() const noexcept {
  try {
    m_what = typeName().toStdString();
  } catch (...) {
    return "NetworkException";
  }
  return m_what.c_str();
}

// Looked up when read, so a failure made before a language switch shows the new language.
QString NoInternetException::message() const { return S().no_internet_message(); }
QString ServerOutOfReachException::message() const { return S().serverOutOfReach(); }
QString ConnectionTimedOutException::message() const {
  return S().request_timeout_exception_message();
}
QString ReceiveTimedOutException::message() const {
  return S().receive_timeout_exception_message();
}
QString RequestCancelException::message() const { return S().request_canceled_message(); }
QString UnknownNetworkException::message() const { return S().unknown_network_exception(); }
QString UnreadableAnswerException::message() const { return S().serverAnswerUnreadable(); }
QString SessionEndedException::message() const { return S().expired_token_message(); }

bool CustomMessageException::equals(const NetworkException& other) const {
  const auto* o = dynamic_cast<const CustomMessageException*>(&other);
  return o && o->m_message == m_message;
}

QString jsonValueText(const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::String:
      return value.toString();
    case QJsonValue::Double:
      return numberText(value.toDouble());
    case QJsonValue::Bool:
      return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array: {
      QStringList parts;
      for (const auto& item : value.toArray()) parts << jsonValueText(item);
      return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case QJsonValue::Object: {
      QStringList parts;
      const auto object = value.toObject();
      for (auto it = object.begin(); it != object.end(); ++it)
        parts << it.key() + QStringLiteral(": ") + jsonValueText(it.value());
      return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
      break;
  }
  return QStringLiteral("null");
}

namespace {

constexpr qsizetype kWordsLength = 500;

QString cut(const QString& text) {
  return text.size() <= kWordsLength ? text : text.left(kWordsLength - 1) + QChar(0x2026);
}

// The "message" and "detail" texts anywhere in the value, each once, in the order met.
void collectMessages(const QJsonValue& value, QStringList& out, int depth = 0) {
  if (depth > 8) return;
  if (value.isArray()) {
    for (const auto& element : value.toArray()) collectMessages(element, out, depth + 1);
    return;
  }
  if (!value.isObject()) return;
  const auto object = value.toObject();
  for (auto it = object.begin(); it != object.end(); ++it) {
    const bool wording = it.key() == QLatin1String("message") || it.key() == QLatin1String("detail");
    if (wording && it.value().isString()) {
      const QString text = it.value().toString().trimmed();
      if (!text.isEmpty() && !out.contains(text)) out << text;
    } else {
      collectMessages(it.value(), out, depth + 1);
    }
  }
}

// The messages inside the value, else the value as text.
QString wordsIn(const QJsonValue& value) {
  if (value.isString()) return value.toString();
  QStringList messages;
  collectMessages(value, messages);
  if (!messages.isEmpty()) return messages.join(QStringLiteral("; "));
  return jsonValueText(value);
}

}  // namespace

QString serverWords(const QJsonValue& body) {
  if (body.isUndefined() || body.isNull()) return QString();
  // A page of markup (a proxy's or web server's error page) holds no words meant for the user.
  if (body.isString() && body.toString().trimmed().startsWith(QLatin1Char('<'))) return QString();
  if (body.isObject()) {
    const auto object = body.toObject();
    for (const char* key : {"message", "error", "errors", "detail"}) {
      const auto member = object.value(QLatin1String(key));
      if (!member.isUndefined() && !member.isNull()) return cut(wordsIn(member));
    }
  }
  return cut(wordsIn(body));
}

namespace {

// What an answer's status means, in the words of the current language.
QString statusInWords(int status) {
  const S s;
  switch (status) {
    case 400:
    case 422:
      return s.statusRefused(status);
    case 401:
      return s.statusNotRecognised(status);
    case 403:
      return s.statusForbidden(status);
    case 404:
      return s.statusNotFound(status);
    case 408:
      return s.statusTimeout(status);
    case 409:
      return s.statusConflict(status);
    case 413:
      return s.statusTooLarge(status);
    case 429:
      return s.statusTooMany(status);
    case 502:
    case 503:
    case 504:
      return s.statusUnavailable(status);
    default:
      return status >= 500 && status < 600 ? s.statusServerFailed(status)
                                           : s.serverAnsweredStatus(status);
  }
}

// Words that only name the status, as the status line does ("Internal Server Error", DRF's
// "Not found."): they tell nothing the status does not.
bool onlyNamesTheStatus(QString words, int status) {
  static const QHash<int, QStringList> names{
      {400, {"bad request"}},
      {401, {"unauthorized"}},
      {403, {"forbidden"}},
      {404, {"not found"}},
      {405, {"method not allowed"}},
      {408, {"request timeout"}},
      {409, {"conflict"}},
      {413, {"payload too large", "request entity too large", "content too large"}},
      {422, {"unprocessable entity", "unprocessable content"}},
      {429, {"too many requests"}},
      {500, {"internal server error"}},
      {502, {"bad gateway"}},
      {503, {"service unavailable"}},
      {504, {"gateway timeout"}},
  };
  words = words.trimmed().toLower();
  if (words.endsWith(QLatin1Char('.'))) words.chop(1);
  return names.value(status).contains(words);
}

}  // namespace

QString BadRequestException::message() const {
  const QString words = m_body && !m_body->isUndefined() ? serverWords(*m_body) : QString();
  // With a status, what it means comes first in the user's language, and the server's own
  // words after it, marked as the server's.
  if (m_status) {
    const QString meaning = statusInWords(*m_status);
    if (words.isEmpty() || onlyNamesTheStatus(words, *m_status)) return meaning;
    return meaning + QStringLiteral(". ") + S().serverSaid(words);
  }
  // Without any reply (a refused certificate) there is nothing the server said; the generic
  // text reads better than "null".
  return words.isEmpty() ? S().unknown_network_exception() : S().serverSaid(words);
}

QString CredentialsRefusedException::message() const {
  const QString words = body() && !body()->isUndefined() ? serverWords(*body()) : QString();
  const QString check = S().checkUserNameAndPassword();
  if (words.isEmpty() || onlyNamesTheStatus(words, 401)) return check;
  return check + QLatin1Char(' ') + S().serverSaid(words);
}

bool BadRequestException::equals(const NetworkException& other) const {
  const auto* o = dynamic_cast<const BadRequestException*>(&other);
  return o && o->m_body == m_body;
}

NetworkFailure::NetworkFailure(std::shared_ptr<const NetworkException> e) : m_e(std::move(e)) {
  if (!m_e) m_e = std::make_shared<UnknownNetworkException>();
}

}  // namespace kelvu
