#include "domain/core/network_exception.h"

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
QString ConnectionTimedOutException::message() const {
  return S().request_timeout_exception_message();
}
QString ReceiveTimedOutException::message() const {
  return S().receive_timeout_exception_message();
}
QString RequestCancelException::message() const { return S().request_canceled_message(); }
QString UnknownNetworkException::message() const { return S().unknown_network_exception(); }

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

QString BadRequestException::message() const {
  const bool replied = m_body && !m_body->isUndefined();
  const QString words = replied ? serverWords(*m_body) : QString();
  if (!words.isEmpty()) return words;
  // Whatever page, or none, a gateway shows.
  if (isUnavailable()) return S().serverUnavailable(*m_status);
  // Without any reply (a refused certificate) there is nothing the server said; the generic
  // text reads better than "null".
  if (!replied) return S().unknown_network_exception();
  if (m_status) return S().serverAnsweredStatus(*m_status);
  return S().unknown_network_exception();
}

bool BadRequestException::equals(const NetworkException& other) const {
  const auto* o = dynamic_cast<const BadRequestException*>(&other);
  return o && o->m_body == m_body;
}

NetworkFailure::NetworkFailure(std::shared_ptr<const NetworkException> e) : m_e(std::move(e)) {
  if (!m_e) m_e = std::make_shared<UnknownNetworkException>();
}

}  // namespace kelvu
