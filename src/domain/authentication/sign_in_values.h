#pragma once
// The two fields of the account sign-in form. Both take the text as typed (no trimming) and
// refuse only the empty text.

#include "domain/core/value_object.h"
#include "domain/core/value_validators.h"

namespace kelvu {

class Username : public ValueObject<QString> {
 public:
  explicit Username(const QString& input) : ValueObject(validateUsername(input)) {}
};

class Password : public ValueObject<QString> {
 public:
  explicit Password(const QString& input) : ValueObject(validateUsername(input)) {}
  // A password never shows in a text form, only whether one was given.
  QString toString() const {
    return isValid() ? QStringLiteral("Value(<hidden>)") : ValueObject::toString();
  }
};

}  // namespace kelvu
