/*
 * Converts phone numbers between bare digits, the hyphenated stored form and the spaced form shown
 * while typing. Each edit is reduced to digits and grouped afresh.
 */
#include "domain/clients/client_phone.h"

namespace kelvu::client_phone {

namespace {
QString onlyDigits(const QString& text) {
  QString out;
  for (const QChar c : text)
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) out += c;
  return out;
}
}  // namespace

QString digitsOf(const QString& stored) {
  // The prefix goes before the filtering, or its 998 would count as digits of the number.
  return onlyDigits(stored.startsWith(QLatin1String("+998")) ? stored.mid(4) : stored);
}

QString stored(const QString& digits) {
  if (digits.size() != kDigits) return digits;
  return digits.mid(0, 2) + QLatin1Char('-') + digits.mid(2, 3) + QLatin1Char('-') +
         digits.mid(5, 2) + QLatin1Char('-') + digits.mid(7, 2);
}

QString spaced(const QString& digits) {
  // Works on partial input: "901234" gives "90 123 4".
  QString out = digits.left(2);
  if (digits.size() > 2) out += QLatin1Char(' ') + digits.mid(2, 3);
  if (digits.size() > 5) out += QLatin1Char(' ') + digits.mid(5, 2);
  if (digits.size() > 7) out += QLatin1Char(' ') + digits.mid(7);
  return out;
}

QString edited(const QString& before, const QString& after) {
  const QString digits = onlyDigits(after);
  return digits.size() > kDigits ? before : spaced(digits);
}

}  // namespace kelvu::client_phone
