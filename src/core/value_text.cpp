/*
 * Turns doubles, dates and variants into text, with "null" for invalid dates and for invalid or
 * null variants. A variant holding a double uses the double overload, so both print alike.
 */
#include "core/value_text.h"

#include <QLocale>
#include <cmath>

namespace kelvu {

QString valueText(double v) {
  if (std::isnan(v)) return QStringLiteral("NaN");
  if (std::isinf(v)) return v > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
  // Whole numbers keep one decimal so that 1.0 and 1 stay distinguishable in logs.
  if (v == std::floor(v) && std::fabs(v) < 1e15) return QString::number(v, 'f', 1);
  // Fewest digits that read back as the same double: 0.1 gives "0.1".
  return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

QString valueText(const QDateTime& v) {
  return v.isValid() ? v.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) : QStringLiteral("null");
}

QString valueText(const QDate& v) {
  return v.isValid() ? v.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("null");
}

QString valueText(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return QStringLiteral("null");
  if (v.typeId() == QMetaType::Double) return valueText(v.toDouble());
  return v.toString();
}

}  // namespace kelvu
