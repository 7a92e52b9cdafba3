#pragma once
// Failures of remote operations. A remote repository never lets a transport error reach its
// caller: it returns one of these inside a NetworkResult. They are values that can also be
// thrown and caught; `message()` is looked up in the interface language when it is read.

#include <QJsonValue>
#include <QString>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "core/result.h"

namespace kelvu {

class NetworkException : public std::exception {
 public:
  ~NetworkException() override = default;
  // The user-facing text, in the current interface language.
  virtual QString message() const = 0;
  // The class name, as logs and text forms show it.
  virtual QString typeName() const = 0;
  virtual std::shared_ptr<const NetworkException> clone() const = 0;
  // Throws a copy with its own concrete type.
  [[noreturn]] virtual void raise() const = 0;
  virtual bool equals(const NetworkException& other) const {
    return typeName() == other.typeName();
  }
  QString toString() const { return typeName() + QStringLiteral("()"); }
  const char* what() const noexcept override;

 private:
  mutable std::string m_what;
};

// The failures made from a reply.
class RestApiException : public NetworkException {};

namespace detail {
template <typename Self, typename Base>
class NetworkExceptionOf : public Base {
 public:
  std::shared_ptr<const NetworkException> clone() const override {
    return std::make_shared<Self>(static_cast<const Self&>(*this));
  }
  [[noreturn]] void raise() const override { throw static_cast<const Self&>(*this); }
};
}  // namespace detail

// No connection could be made, and the device says it has no network at all.
class NoInternetException
    : public detail::NetworkExceptionOf<NoInternetException, NetworkException> {
 public:
  QString message() const override;
  QString typeName() const override { return QStringLiteral("NoInternetException"); }
};

// No connection could be made while the device has a network: nothing at the server's address
// takes one (a closed port, a server stopped), or no such address is reached. No fault of the
// till's network, so never worded as one.
class ServerOutOfReachException
    : public detail::NetworkExceptionOf<ServerOutOfReachException, NetworkException> {
 public:
  QString message() const override;
  QString typeName() const override { return QStringLiteral("ServerOutOfReachException"); }
};

// The server took the connection or the request but did not answer in time: silent, worded as
// such whichever of the two it was.
class ConnectionTimedOutException
    : public detail::NetworkExceptionOf<ConnectionTimedOutException, NetworkException> {
 public:
  QString message() const override;
  QString typeName() const override { return QStringLiteral("ConnectionTimedOutException"); }
};

class ReceiveTimedOutException
    : public detail::NetworkExceptionOf<ReceiveTimedOutException, NetworkException> {
 public:
  QString message() const override;
  QString typeName() const override { return QStringLiteral("ReceiveTimedOutException"); }
};

class RequestCancelException
    : public detail::NetworkExceptionOf<RequestCancelException, NetworkException> {
 public:
  QString message() const override;
  QString typeName() const override { return QStringLiteral("RequestCancelException"); }
};

class CustomMessageException
    : public detail::NetworkExceptionOf<CustomMessageException, NetworkException> {
 public:
  explicit CustomMessageException(QString message) : m_message(std::move(message)) {}
  QString message() const override { return m_message; }
  QString typeName() const override { return QStringLiteral("CustomMessageException"); }
  bool equals(const NetworkException& other) const override;

 private:
  QString m_message;
};

// A reply outside 200..299 (or a certificate refused before any reply). The body is kept as
// the client decoded it: a JSON object, list, text, number or truth value; none without reply.
class BadRequestException
    : public detail::NetworkExceptionOf<BadRequestException, RestApiException> {
 public:
  explicit BadRequestException(std::optional<QJsonValue> body = std::nullopt,
                               std::optional<int> status = std::nullopt)
      : m_body(std::move(body)), m_status(status) {}
  const std::optional<QJsonValue>& body() const { return m_body; }
  // The reply's HTTP status, when there was a reply.
  std::optional<int> status() const { return m_status; }
  // The server would not take what was sent (400 or 422), as opposed to failing itself.
  bool isRefusal() const { return m_status == 400 || m_status == 422; }
  // The server would not take so much at once (413): fewer records at a time may go.
  bool isTooLarge() const { return m_status == 413; }
  // The server, or a gateway before it, cannot answer for now (502, 503, 504, with or without a
  // Retry-After): down, overloaded, in maintenance, or too slow for the gateway. It says
  // nothing of what the request carried.
  bool isUnavailable() const { return m_status == 502 || m_status == 503 || m_status == 504; }
  // What the status means in the user's language, then the server's own words (serverWords),
  // marked as the server's; words that only name the status ("Internal Server Error") are
  // left out.
  QString message() const override;
  QString typeName() const override { return QStringLiteral("BadRequestException"); }
  bool equals(const NetworkException& other) const override;

 private:
  std::optional<QJsonValue> m_body;
  std::optional<int> m_status;
};

// The 401 answer of a back office that no longer honours the till's session (its tokens, a
// refresh included): the sign-in page is on its way and tells it, so nothing else need. As an
// answer it stays the one it was.
class SessionEndedException : public BadRequestException {
 public:
  using BadRequestException::BadRequestException;
  QString message() const override;
  QString typeName() const override { return QStringLiteral("SessionEndedException"); }
  std::shared_ptr<const NetworkException> clone() const override {
    return std::make_shared<SessionEndedException>(*this);
  }
  [[noreturn]] void raise() const override { throw *this; }
};

// The 401 a back office gives a sign-in whose user name and password match no account: says
// what to check, then the server's own words, marked as the server's.
class CredentialsRefusedException : public BadRequestException {
 public:
  using BadRequestException::BadRequestException;
  QString message() const override;
  QString typeName() const override { return QStringLiteral("CredentialsRefusedException"); }
  std::shared_ptr<const NetworkException> clone() const override {
    return std::make_shared<CredentialsRefusedException>(*this);
  }
  [[noreturn]] void raise() const override { throw *this; }
};

class UnknownNetworkException
    : public detail::NetworkExceptionOf<UnknownNetworkException, RestApiException> {
 public:
  QString message() const override;
  QString typeName() const override { return QStringLiteral("UnknownNetworkException"); }
};

// A 2xx answer that is not the record asked for (a web page of a proxy or a network's sign-in
// portal instead of JSON, a record of the wrong shape): the network worked and something
// answered, but what it said could not be read.
class UnreadableAnswerException
    : public detail::NetworkExceptionOf<UnreadableAnswerException, RestApiException> {
 public:
  QString message() const override;
  QString typeName() const override { return QStringLiteral("UnreadableAnswerException"); }
};

// A JSON value written as text the way failure messages show it: strings unchanged, lists as
// "[a, b]", objects as "{key: value}", nested values alike.
QString jsonValueText(const QJsonValue& value);

// What the server says in a reply body, as words for the user, the same on every screen: the
// texts of its "message" and "detail" fields (first its own "message", "error", "errors" or
// "detail" member when it is an object), else the body as text, cut to 500 characters. Empty
// for no body and for a page of markup (an HTML error page), which holds no words for the user.
QString serverWords(const QJsonValue& body);

// A NetworkException held by value inside results: copyable, comparable, never null.
class NetworkFailure {
 public:
  template <typename E>
  requires std::is_base_of_v<NetworkException, E> NetworkFailure(const E& e)
      : m_e(e.clone()) {}  // NOLINT(implicit)
  explicit NetworkFailure(std::shared_ptr<const NetworkException> e);
  // A move copies: a moved-from failure still holds its exception. The coroutine library moves
  // from a stored failure that is handed on with `co_return`, and it may be read afterwards.
  NetworkFailure(const NetworkFailure&) = default;
  NetworkFailure& operator=(const NetworkFailure&) = default;

  const NetworkException& operator*() const { return *m_e; }
  const NetworkException* operator->() const { return m_e.get(); }
  QString message() const { return m_e->message(); }
  QString typeName() const { return m_e->typeName(); }
  QString toString() const { return m_e->toString(); }
  template <typename E>
  bool is() const {
    return dynamic_cast<const E*>(m_e.get()) != nullptr;
  }
  template <typename E>
  const E* as() const {
    return dynamic_cast<const E*>(m_e.get());
  }
  [[noreturn]] void raise() const { m_e->raise(); }
  bool operator==(const NetworkFailure& o) const { return m_e->equals(*o.m_e); }

 private:
  std::shared_ptr<const NetworkException> m_e;
};

template <typename T>
using NetworkResult = Result<T, NetworkFailure>;

}  // namespace kelvu
