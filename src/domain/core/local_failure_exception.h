#pragma once
// The failure that local repositories raise (or return on the refused side of a two-sided
// result) when a database operation fails: `message` is the database's own error text.

#include <QString>
#include <stdexcept>

#include "core/value_text.h"

namespace kelvu {

class LocalExceptionResult : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class LocalFailureException : public LocalExceptionResult {
 public:
  explicit LocalFailureException(QString message)
      : LocalExceptionResult(message.toStdString()), m_message(std::move(message)) {}
  const QString& message() const { return m_message; }
  bool operator==(const LocalFailureException& o) const { return m_message == o.m_message; }
  QString toString() const {
    return ValueTextBuilder("LocalFailureException").field("message", m_message).str();
  }

 private:
  QString m_message;
};

}  // namespace kelvu
