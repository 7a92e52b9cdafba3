#pragma once
// Number and duration texts shared by the screens, the receipts and the state holders.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>
#include <chrono>

namespace kelvu {

// Money and totals: the "en_US" decimal pattern "#,##0.###" whatever the language
// (1234567.5 -> "1,234,567.5", 0.12345 -> "0.123").
QString formatNumber(double x);

// Quantities and stock: no decimals for a whole number, else exactly three ("2.500"); no
// grouping.
QString showAsIntString(double x);

// The running shift clock in words of the current language, through S::current() (which throws
// before the messages are loaded): days, hours, minutes and seconds, the longest form that
// applies.
QString formatDuration(std::chrono::milliseconds duration);

// What a screen writes for a length that cannot be known: a shift without a start, or a time
// that is missing.
inline constexpr char16_t kUnknownLength[] = u"\u2014";

// A shift's length, short, in the current language: whole weeks, days, hours, minutes and
// seconds, each unit that is not zero, largest first, joined by ", " ("en": "1h, 5min, 3s";
// "ru": "1 ч, 5 мин, 3 с"); "0s" in its language's form for none; a negative length has "-"
// in front.
QString formatShortDuration(qint64 seconds);

// The time of day as every screen, receipt and list writes it, in every language: the 24-hour
// clock, "HH:mm" ("15:45", "09:05"), with `seconds` "HH:mm:ss". Every other text of a time below
// writes its time through this one.
QString formatClock(const QDateTime& when, bool seconds = false);

// A date in digits and its time, as receipts and lists of records write them: the date by
// `datePattern` ("yyyy-MM-dd", "dd.MM.yyyy"), a blank and formatClock ("2026-12-15 09:05").
QString formatNumericDateTime(const QDateTime& when, const QString& datePattern,
                              bool seconds = false);

// A date in a language's own form and its time: the date skeleton "yMMMd", a blank and
// formatClock ("en": "Jan 5, 2024 15:45"; "ru": "5 янв. 2024 г. 15:45"). Narrow and plain
// no-break spaces become blanks, so every font draws them.
QString formatDateAndTime(const QDateTime& when, const QString& languageCode);

// A day of the year and its time: the month's short name and the day in the language's order,
// ", " and formatClock ("en": "Dec 17, 09:05"; "ru": "17 дек., 09:05"; "uz":
// "17-dek, 09:05").
QString formatDayAndTime(const QDateTime& when, const QString& languageCode);

// When a shift ran, as every list of shifts writes it: its start as formatDayAndTime, an en dash,
// and its end, as formatClock alone when it ended the day it began ("ru": "17 дек., 07:58 –
// 08:58"; "en": "Dec 17, 22:00 – Dec 18, 06:00"). A shift still open is its start alone; a time
// that is missing is kUnknownLength in its place.
QString formatShiftTimes(const QDateTime& start, const QDateTime& end, const QString& languageCode);

// The date alone in the language's own skeleton "yMMMd" ("en": "Dec 15, 2026"; "ru":
// "15 дек. 2026 г.").
QString formatDate(const QDate& when, const QString& languageCode);

// An amount of money as every screen writes it: `formatNumber` and the currency word of the
// current language ("12,500.5 sum").
QString formatMoney(double x);

// The unit word of a product's measurement code in the current language: a piece, kilogram,
// metre, square metre or litre (an unknown code counts as a piece).
QString measurementUnit(int measurement);

// A quantity or a stock with its unit: `showAsIntString`, a blank and the unit ("0.400 kg").
QString formatQuantityWithUnit(double x, int measurement);

// The texts above for QML, reached through the singleton Format of "Kelvu.Messages", whose
// functions also make a binding follow the language. Not meant to be used directly.
class FormatBase : public QObject {
  Q_OBJECT
  // The current language; changes with it.
  Q_PROPERTY(QString localeName READ localeName NOTIFY languageChanged)
 public:
  explicit FormatBase(QObject* parent = nullptr);
  QString localeName() const;
  Q_INVOKABLE QString numberText(double x) const { return formatNumber(x); }
  Q_INVOKABLE QString moneyText(double x) const { return formatMoney(x); }
  Q_INVOKABLE QString quantityText(double x) const { return showAsIntString(x); }
  Q_INVOKABLE QString unitText(int measurement) const { return measurementUnit(measurement); }
  Q_INVOKABLE QString quantityWithUnitText(double x, int measurement) const {
    return formatQuantityWithUnit(x, measurement);
  }
  Q_INVOKABLE QString dateTimeText(const QDateTime& when, const QString& languageCode) const {
    return formatDateAndTime(when, languageCode);
  }
  Q_INVOKABLE QString dayAndTimeText(const QDateTime& when, const QString& languageCode) const {
    return formatDayAndTime(when, languageCode);
  }
  Q_INVOKABLE QString timeText(const QDateTime& when) const { return formatClock(when); }
  Q_INVOKABLE QString numericDateTimeText(const QDateTime& when, const QString& datePattern) const {
    return formatNumericDateTime(when, datePattern);
  }
  // A time missing from a row comes as undefined or null.
  Q_INVOKABLE QString shiftTimesText(const QVariant& start, const QVariant& end,
                                     const QString& languageCode) const {
    return formatShiftTimes(start.toDateTime(), end.toDateTime(), languageCode);
  }
  Q_INVOKABLE QString dateText(const QDateTime& when, const QString& languageCode) const {
    return when.isValid() ? formatDate(when.date(), languageCode) : QString();
  }
  // A length that is not a number (none, undefined, NaN: a shift without a start) is written
  // kUnknownLength, never as whatever the conversion of nothing to a count gives.
  Q_INVOKABLE QString shortDurationText(const QVariant& seconds) const;
  Q_INVOKABLE QString durationText(const QVariant& milliseconds) const;

 signals:
  void languageChanged();
};

}  // namespace kelvu
