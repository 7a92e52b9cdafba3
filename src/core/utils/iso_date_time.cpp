/*
 * Converts between date-time texts and QDateTime. Parsing matches one pattern, then checks the
 * ranges the pattern cannot, and yields UTC when a zone was given; both formatters convert to
 * local time first.
 */
#include "core/utils/iso_date_time.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace kelvu {

std::optional<QDateTime> parseIsoDateTime(const QString& text) {
  // Each time part is nested in the one before it, so seconds cannot appear without minutes.
  static const QRegularExpression pattern(
      QStringLiteral("^(\\d{4})-?(\\d{2})-?(\\d{2})"
                     "(?:[Tt ](\\d{2})(?::?(\\d{2})(?::?(\\d{2})(?:[.,](\\d+))?)?)?)?"
                     "\\s*([Zz]|[+-]\\d{2}(?::?\\d{2})?)?$"));
  const auto m = pattern.match(text.trimmed());
  if (!m.hasMatch()) return std::nullopt;
  const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  if (!date.isValid()) return std::nullopt;
  QTime time(0, 0);
  if (m.hasCaptured(4)) {
    // Milliseconds from the first three digits of the fraction; finer digits are dropped.
    const int ms =
        m.hasCaptured(7) ? m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt() : 0;
    time = QTime(m.captured(4).toInt(), m.hasCaptured(5) ? m.captured(5).toInt() : 0,
                 m.hasCaptured(6) ? m.captured(6).toInt() : 0, ms);
    // The pattern accepts any two digits, so an hour of 24 is turned away here.
    if (!time.isValid()) return std::nullopt;
  }
  if (!m.hasCaptured(8)) return QDateTime(date, time, Qt::LocalTime);
  const QString zone = m.captured(8);
  int offsetSeconds = 0;
  if (zone.compare(QLatin1String("z"), Qt::CaseInsensitive) != 0) {
    const QString digits = zone.mid(1).remove(QLatin1Char(':'));
    const int hours = digits.left(2).toInt();
    const int minutes = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
    if (hours > 23 || minutes > 59) return std::nullopt;
    offsetSeconds = (hours * 3600 + minutes * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
  }
  // Local time is UTC plus the offset, hence the subtraction: 14:07 at "+05:00" has offset 18000
  // and becomes 09:07 UTC.
  return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

QString formatIsoLocal(const QDateTime& time) {
  return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QString formatServerDateTime(const QDateTime& time) {
  return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace kelvu
