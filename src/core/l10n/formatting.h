#pragma once
// Number and duration texts shared by the screens, the receipts and the state holders.

#include <QDateTime>
#include <QString>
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

// A date and time in a language's own forms: its date skeleton "yMMMd", a blank, its time
// skeleton "jm" ("en": "Jan 5, 2024 3:45 PM"; "ru": "5 янв. 2024 г. 15:45"). Narrow and plain
// no-break spaces become blanks, so every font draws them.
QString formatDateAndTime(const QDateTime& when, const QString& languageCode);

}  // namespace kelvu
