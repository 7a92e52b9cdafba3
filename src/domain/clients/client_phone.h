#pragma once
// The customer phone numbers typed on this terminal: nine digits after the country code +998,
// shown in spaced groups (90 123 45 67) and stored in hyphenated ones (90-123-45-67).

#include <QString>

namespace kelvu::client_phone {

inline constexpr int kDigits = 9;
inline constexpr auto kPrefix = "+998 ";

// The digits of a stored number, without a leading "+998".
QString digitsOf(const QString& stored);
// Nine digits in the stored form; any other text unchanged.
QString stored(const QString& digits);
// The shown form: groups of two, three, two and the rest, separated by spaces; no limit.
QString spaced(const QString& digits);
// What the phone field shows after an edit from `before` to `after`: the digits of `after`
// grouped, or `before` unchanged when `after` holds more than nine digits.
QString edited(const QString& before, const QString& after);

}  // namespace kelvu::client_phone
