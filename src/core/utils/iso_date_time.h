#pragma once
// The date-time texts the server and the settings store exchange.

#include <QDateTime>
#include <QString>
#include <optional>

namespace kelvu {

// An ISO-8601 date-time: a date (with or without hyphens), optionally "T" or a blank and a time
// of hours with optional minutes, seconds and fraction, optionally "Z" or an offset such as
// "+05:00". With a zone the result is a UTC instant, without one a local time. None for any
// other text or an impossible date.
std::optional<QDateTime> parseIsoDateTime(const QString& text);

// Local time without zone, with milliseconds: "2024-03-05T14:07:09.000".
QString formatIsoLocal(const QDateTime& time);

// The server's change-query form, local time: "2025-03-07 09:05:00".
QString formatServerDateTime(const QDateTime& time);

}  // namespace kelvu
