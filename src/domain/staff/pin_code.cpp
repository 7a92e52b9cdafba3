#include "domain/staff/pin_code.h"

namespace kelvu {

bool isWellFormedPin(const QString& pin) {
  if (pin.size() != 4) return false;
  for (const QChar c : pin)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

bool pinsMatch(const QString& entered, const QString& stored) {
  // Every character is looked at whatever the others hold; only the lengths, which every PIN
  // shares, end the comparison early.
  if (entered.size() != stored.size()) return false;
  char16_t difference = 0;
  for (qsizetype i = 0; i < entered.size(); ++i)
    difference |= static_cast<char16_t>(entered.at(i).unicode() ^ stored.at(i).unicode());
  return difference == 0;
}

}  // namespace kelvu
