/*
 * Turns numbers, dates, shift times and durations into display text. Numbers pass through
 * format(), which shares cached ICU formatters under one mutex and uses en_US symbols whatever the
 * language. Date texts get their language as a parameter and go through formatSkeleton(), while
 * clock times come from formatClock(). Units, money and durations take their words from
 * S::current(), so the messages must be loaded first. FormatBase offers these functions to QML and
 * passes the language change on.
 */
#include "core/l10n/formatting.h"

#include <unicode/datefmt.h>
#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/dtptngen.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>

#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QStringList>
#include <climits>
#include <cmath>
#include <memory>
#include <optional>

#include "core/l10n/message_lookup.h"
#include "generated/messages.h"

namespace kelvu {

namespace {

// Rounding rule of every number shown: half away from zero, applied to the shortest decimal
// text that reads back as the same double. So 0.0005 shows 0.001 and 2.0025 shows 2.003 (what a
// cashier expects on a receipt), while a binary neighbour such as 0.00049999 shows 0.
std::unique_ptr<icu::DecimalFormat> makeFormat(const char* pattern) {
  UErrorCode status = U_ZERO_ERROR;
  auto symbols = new icu::DecimalFormatSymbols(icu::Locale("en_US"), status);
  auto format = std::make_unique<icu::DecimalFormat>(icu::UnicodeString(pattern), symbols, status);
  format->setRoundingMode(icu::DecimalFormat::kRoundHalfUp);
  return format;
}

QString format(const char* pattern, double x) {
  static QMutex mutex;
  static std::map<QByteArray, std::unique_ptr<icu::DecimalFormat>> formats;
  // Held through the formatting as well, because the map and its formatters are shared by all
  // callers.
  QMutexLocker lock(&mutex);
  auto& slot = formats[QByteArray(pattern)];
  if (!slot) slot = makeFormat(pattern);
  icu::UnicodeString out;
  slot->format(x, out);
  QString text(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
  // A negative value that rounds to zero shows as zero, never as "-0".
  static const QRegularExpression negativeZero(QStringLiteral("^-0(\\.0*)?$"));
  // -0.0004 comes out of "#,##0.###" as "-0" and out of "0.000" as "-0.000"; dropping the first
  // character leaves "0" and "0.000".
  if (negativeZero.match(text).hasMatch()) text.remove(0, 1);
  return text;
}

QString fromIcu(const icu::UnicodeString& text) {
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// The best pattern of a skeleton in a language, formatted in the instant's own time zone. Narrow
// and plain no-break spaces become blanks, so every font draws them.
QString formatSkeleton(const QDateTime& when, const char* skeleton, const QString& languageCode) {
  if (!when.isValid()) return {};
  const icu::Locale locale(languageCode.toLatin1().constData());
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(locale, status));
  if (U_FAILURE(status)) return {};
  // The skeleton names only the wanted fields; the generator supplies their order and punctuation
  // in the language.
  const icu::UnicodeString pattern =
      generator->getBestPattern(icu::UnicodeString::fromUTF8(skeleton), status);
  icu::SimpleDateFormat format(pattern, locale, status);
  if (U_FAILURE(status)) return {};
  // The instant's own offset: the time shown is the one `when` reads.
  format.adoptTimeZone(new icu::SimpleTimeZone(when.offsetFromUtc() * 1000, "when"));
  icu::UnicodeString out;
  format.format(static_cast<UDate>(when.toMSecsSinceEpoch()), out);
  return fromIcu(out).replace(QChar(0x202F), QLatin1Char(' ')).replace(QChar(0x00A0), QLatin1Char(' '));
}

}  // namespace

// Signal is connected to signal, so a language change makes QML read localeName again.
FormatBase::FormatBase(QObject* parent) : QObject(parent) {
  connect(&l10n::LanguageNotifier::instance(), &l10n::LanguageNotifier::languageChanged, this,
          &FormatBase::languageChanged);
}

QString FormatBase::localeName() const { return l10n::currentLocaleName(); }

namespace {
// A count of time from QML, or none when what came is no finite number.
std::optional<double> knownLength(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return std::nullopt;
  bool ok = false;
  const double x = value.toDouble(&ok);
  // Nor is a count beyond what a length in whole units can hold.
  if (!ok || !std::isfinite(x) || std::abs(x) >= 9.0e18) return std::nullopt;
  return x;
}
}  // namespace

QString FormatBase::shortDurationText(const QVariant& seconds) const {
  // The cast drops the fraction, so 59.9 counts as 59. knownLength() has already kept the value
  // within the range of qint64, outside which the cast would be undefined.
  const auto known = knownLength(seconds);
  return known ? formatShortDuration(static_cast<qint64>(*known))
               : QString::fromUtf16(kUnknownLength);
}

QString FormatBase::durationText(const QVariant& milliseconds) const {
  const auto known = knownLength(milliseconds);
  return known ? formatDuration(std::chrono::milliseconds(static_cast<long long>(*known)))
               : QString::fromUtf16(kUnknownLength);
}

QString formatClock(const QDateTime& when, bool seconds) {
  if (!when.isValid()) return {};
  return when.toString(seconds ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
}

QString formatNumericDateTime(const QDateTime& when, const QString& datePattern, bool seconds) {
  if (!when.isValid()) return {};
  return when.toString(datePattern) + QLatin1Char(' ') + formatClock(when, seconds);
}

QString formatDateAndTime(const QDateTime& when, const QString& languageCode) {
  if (!when.isValid()) return {};
  return formatSkeleton(when, "yMMMd", languageCode) + QLatin1Char(' ') + formatClock(when);
}

QString formatDayAndTime(const QDateTime& when, const QString& languageCode) {
  if (!when.isValid()) return {};
  return formatSkeleton(when, "MMMd", languageCode) + QStringLiteral(", ") + formatClock(when);
}

QString formatShiftTimes(const QDateTime& start, const QDateTime& end,
                         const QString& languageCode) {
  const QString unknown = QString::fromUtf16(kUnknownLength);
  // Two missing times give a single dash, not one on either side of the range sign.
  if (!start.isValid() && !end.isValid()) return unknown;
  const QString from = start.isValid() ? formatDayAndTime(start, languageCode) : unknown;
  if (!end.isValid()) return from;
  // Without a start there is no day to compare, so the end keeps its own: an end on Dec 17 at
  // 08:58 then reads "— – Dec 17, 08:58" in English.
  const bool sameDay = start.isValid() && end.date() == start.date();
  return from + QStringLiteral(" \u2013 ") +
         (sameDay ? formatClock(end) : formatDayAndTime(end, languageCode));
}

QString formatDate(const QDate& when, const QString& languageCode) {
  // Noon stands in for the missing time, since midnight may not exist on a day when the clocks go
  // forward.
  return when.isValid() ? formatSkeleton(QDateTime(when, QTime(12, 0)), "yMMMd", languageCode)
                        : QString();
}

QString formatShortDuration(qint64 seconds) {
  const S& s = S::current();
  const bool negative = seconds < 0;
  // The most negative qint64 has no positive counterpart, so one is added before negating and once
  // more after the conversion to unsigned: -5 becomes -4, then 4, then 5.
  quint64 left = negative ? quint64(-(seconds + 1)) + 1 : quint64(seconds);
  // The largest unit comes first, since each step divides what the larger ones left: 3903 gives 1
  // hour with 303 left, 5 minutes with 3 left, then 3 seconds.
  const struct {
    quint64 size;
    QString (S::*text)(int) const;
  } units[] = {{7 * 24 * 3600, &S::shortWeeks},
               {24 * 3600, &S::shortDays},
               {3600, &S::shortHours},
               {60, &S::shortMinutes},
               {1, &S::shortSeconds}};
  QStringList parts;
  for (const auto& u : units) {
    const quint64 n = left / u.size;
    left %= u.size;
    // The message methods take an int and the weeks of a huge length can exceed it, so the count
    // is capped.
    if (n) parts << (s.*u.text)(static_cast<int>(std::min<quint64>(n, INT_MAX)));
  }
  if (parts.isEmpty()) return s.shortSeconds(0);
  const QString text = parts.join(QStringLiteral(", "));
  return negative ? QLatin1Char('-') + text : text;
}

QString formatNumber(double x) { return format("#,##0.###", x); }

QString formatMoney(double x) { return formatNumber(x) + QLatin1Char(' ') + S::current().uzs(); }

QString measurementUnit(int measurement) {
  const S& s = S::current();
  switch (measurement) {
    case 1:
      return s.kg();
    case 2:
      return s.m();
    case 3:
      return s.mSquare();
    case 4:
      return s.l();
    default:
      return s.pcs();
  }
}

QString formatQuantityWithUnit(double x, int measurement) {
  return showAsIntString(x) + QLatin1Char(' ') + measurementUnit(measurement);
}

QString showAsIntString(double x) {
  // The test is exact: 2.0 shows as "2" and 2.5 as "2.500", while 2.0004 counts as a fraction and
  // shows "2.000".
  if (x == std::trunc(x)) return format("0", x);
  return format("0.000", x);
}

QString formatDuration(std::chrono::milliseconds duration) {
  using namespace std::chrono;
  // In C++ the result of % takes the sign of its left operand. Adding the modulus and dividing
  // again keeps it between 0 and modulus - 1, so -5 by 60 gives 55.
  auto positiveRemainder = [](long long value, long long modulus) {
    return static_cast<int>(((value % modulus) + modulus) % modulus);
  };
  // Days are a full count, while the other parts are what is left within the next larger unit:
  // 93784 seconds are 26 hours and a rest, hence 1 day, 2 hours, 3 minutes and 4 seconds.
  const long long days = duration_cast<hours>(duration).count() / 24;
  const int hoursPart = positiveRemainder(duration_cast<hours>(duration).count(), 24);
  const int minutesPart = positiveRemainder(duration_cast<minutes>(duration).count(), 60);
  const int secondsPart = positiveRemainder(duration_cast<seconds>(duration).count(), 60);
  const S& s = S::current();
  if (days > 0)
    return s.formatDurationDays(static_cast<int>(days), hoursPart, minutesPart, secondsPart);
  if (hoursPart > 0) return s.formatDurationHours(hoursPart, minutesPart, secondsPart);
  if (minutesPart < 1) return s.formatDurationSeconds(secondsPart);
  return s.formatDurationMinutes(minutesPart, secondsPart);
}

}  // namespace kelvu

#include "moc_formatting.cpp"
