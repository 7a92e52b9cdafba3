#pragma once
// A form value: the accepted input, or the failure that tells why it was refused. Set once, at
// construction, from a validator.

#include <QString>
#include <stdexcept>

#include "core/result.h"
#include "domain/core/value_failure.h"

namespace kelvu {

// Reading a refused value as if it were valid: a programming fault, never caught.
class UnexpectedValueError : public std::logic_error {
 public:
  template <typename T>
  explicit UnexpectedValueError(const ValueFailure<T>& failure)
      : UnexpectedValueError(failure.toString()) {}
  explicit UnexpectedValueError(const QString& failureText)
      : std::logic_error(describe(failureText).toStdString()), m_failureText(failureText) {}

  const QString& failureText() const { return m_failureText; }
  QString toString() const { return describe(m_failureText); }

 private:
  static QString describe(const QString& failureText) {
    return QLatin1Char('"') +
           QStringLiteral(
               "a ValueFailure ran into an unrecoverable point. Terminating. Failure was ") +
           failureText + QLatin1Char('"');
  }
  QString m_failureText;
};

template <typename T>
class ValueObject {
 public:
  using Value = Result<T, ValueFailure<T>>;

  const Value& value() const { return m_value; }
  bool isValid() const { return m_value.isOk(); }
  T getOrCrash() const {
    if (!isValid()) throw UnexpectedValueError(m_value.error());
    return m_value.value();
  }

  bool operator==(const ValueObject&) const = default;
  QString toString() const {
    return QStringLiteral("Value(") +
           (isValid() ? valueText(m_value.value()) : m_value.error().toString()) + QLatin1Char(')');
  }
  friend size_t qHash(const ValueObject& object, size_t seed = 0) {
    // Qt's overloads for plain values are global: our own qHash overloads, declared in this
    // namespace before a use of this one, would hide them.
    using ::qHash;
    return object.isValid() ? qHash(object.m_value.value(), seed)
                            : qHash(object.m_value.error(), seed);
  }

 protected:
  explicit ValueObject(Value value) : m_value(std::move(value)) {}

 private:
  Value m_value;
};

}  // namespace kelvu
