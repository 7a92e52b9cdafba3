pragma Singleton
import QtQml
import Kelvu.Messages.Native

// The one way every screen writes money, quantities, dates and durations. Each function reads
// localeName, so that a binding calling it is rebuilt when the language changes.
FormatBase {
    // Grouped en_US digits, at most three decimals: 1234567.5 -> "1,234,567.5".
    function number(x) { return numberText(x) }
    // The number and the currency word: "12,500 sum".
    function money(x) { return localeName, moneyText(x) }
    // No decimals when whole, else exactly three: 1.5 -> "1.500".
    function quantity(x) { return quantityText(x) }
    // The unit word of a measurement code: "kg", "pcs".
    function unit(measurement) { return localeName, unitText(measurement) }
    // A quantity and its unit: "0.400 kg", "3 pcs".
    function quantityWithUnit(x, measurement) { return localeName, quantityWithUnitText(x, measurement) }
    // The language's own date and the time: "Dec 15, 2026 15:45", "15 дек. 2026 г. 15:45".
    function dateTime(when) { return dateTimeText(when, localeName) }
    // A day of the year and its time, no year: "Dec 17, 09:05", "17 дек., 09:05".
    function dayAndTime(when) { return dayAndTimeText(when, localeName) }
    // When a shift ran: "17 дек., 07:58 – 08:58"; its start alone while it is open.
    function shiftTimes(start, end) { return shiftTimesText(start, end, localeName) }
    // The time of day alone, on the 24-hour clock in every language: "15:45".
    function time(when) { return timeText(when) }
    // A date in digits and its time, as a receipt writes it: "2026-12-15 15:45".
    function stamp(when) { return numericDateTimeText(when, "yyyy-MM-dd") }
    // The same with the day first, as a customer's records write it: "15.12.2026 15:45".
    function dayFirstStamp(when) { return numericDateTimeText(when, "dd.MM.yyyy") }
    // The date alone: "Dec 15, 2026".
    function date(when) { return dateText(when, localeName) }
    // A length of time given in seconds, short: "1h, 59min" ("1 ч, 59 мин").
    function shortDuration(seconds) { return localeName, shortDurationText(seconds) }
    // A length of time in words: "1 hour 59 minutes 0 seconds".
    function duration(milliseconds) { return localeName, durationText(milliseconds) }
}
