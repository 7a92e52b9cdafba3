#include "core/l10n/formatting.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <cmath>
#include <stdexcept>

#include "core/bloc.h"
#include "core/l10n/message_lookup.h"
#include "core/utils/custom_jwt_decoder.h"
#include "core/utils/debounce.h"
#include "generated/messages.h"
#include "support/async.h"
#include "support/qt_gtest_printers.h"

using namespace kelvu;
using namespace std::chrono_literals;

namespace {

// The language's own date forms, as the sessions page shows a shift's start, with the time on the
// 24-hour clock in every language, as every other time of the program is written.
TEST(Formatting, DatesTakeTheLanguagesOwnFormsAndTimesTheOneClock) {
  const QDateTime afternoon(QDate(2024, 1, 5), QTime(15, 45), QTimeZone(3600 * 5));
  const QDateTime morning(QDate(2024, 11, 25), QTime(9, 5), QTimeZone(0));
  const struct {
    QDateTime when;
    const char* language;
    const char* text;
  } cases[] = {
      {afternoon, "en", "Jan 5, 2024 15:45"},
      {morning, "en", "Nov 25, 2024 09:05"},
      {afternoon, "ru", "5 янв. 2024 г. 15:45"},
      {morning, "uz", "25-noy, 2024 09:05"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(formatDateAndTime(c.when, QString::fromLatin1(c.language)), QString::fromUtf8(c.text))
        << c.language;
  EXPECT_EQ(formatDateAndTime(QDateTime(), "en"), "");

  // A shift's start without its year: the day and the month in the language's order, the time
  // on the 24-hour clock in every language.
  const std::pair<const char*, const char*> days[] = {
      {"en", "Jan 5, 15:45"}, {"ru", "5 янв., 15:45"}, {"uz", "5-yan, 15:45"}};
  for (const auto& [language, text] : days)
    EXPECT_EQ(formatDayAndTime(afternoon, QString::fromLatin1(language)), QString::fromUtf8(text))
        << language;
  EXPECT_EQ(formatDayAndTime(QDateTime(), "ru"), "");

  // The time alone, and a date in digits with its time, as receipts and records write them.
  EXPECT_EQ(formatClock(afternoon), "15:45");
  EXPECT_EQ(formatClock(morning, true), "09:05:00");
  EXPECT_EQ(formatNumericDateTime(morning, "yyyy-MM-dd", true), "2024-11-25 09:05:00");
  EXPECT_EQ(formatNumericDateTime(afternoon, "dd.MM.yyyy"), "05.01.2024 15:45");
  EXPECT_EQ(formatNumericDateTime(QDateTime(), "yyyy-MM-dd"), "");
}

// Money, quantities with their units and dates as every screen writes them, per language: the
// digits never change with the language, the words do.
TEST(Formatting, MoneyQuantitiesAndDatesReadTheSameOnEveryScreen) {
  const QDateTime when(QDate(2026, 12, 15), QTime(9, 5), QTimeZone(3600 * 5));
  const struct {
    const char* language;
    const char* money[5];     // 2499.5, 1234567, 147000, -1500.25, 0
    const char* quantity[4];  // 40 pieces, 1.5 kg, 0.4 kg, 3 litres
    const char* date;
  } cases[] = {
      {"en",
       {"2,499.5 sum", "1,234,567 sum", "147,000 sum", "-1,500.25 sum", "0 sum"},
       {"40 pcs", "1.500 kg", "0.400 kg", "3 l"},
       "Dec 15, 2026"},
      {"ru",
       {"2,499.5 сум", "1,234,567 сум", "147,000 сум", "-1,500.25 сум", "0 сум"},
       {"40 шт.", "1.500 кг", "0.400 кг", "3 л"},
       "15 дек. 2026 г."},
      {"uz",
       {"2,499.5 so'm", "1,234,567 so'm", "147,000 so'm", "-1,500.25 so'm", "0 so'm"},
       {"40 dona", "1.500 kg", "0.400 kg", "3 l"},
       "15-dek, 2026"},
  };
  const double amounts[] = {2499.5, 1234567, 147000, -1500.25, 0};
  const std::pair<double, int> quantities[] = {{40, 0}, {1.5, 1}, {0.4, 1}, {3, 4}};
  l10n::resetMessageLookupForTests();
  for (const auto& c : cases) {
    const QString language = QString::fromLatin1(c.language);
    S::load(language);
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(formatMoney(amounts[i]), QString::fromUtf8(c.money[i])) << c.language;
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(formatQuantityWithUnit(quantities[i].first, quantities[i].second),
                QString::fromUtf8(c.quantity[i]))
          << c.language;
    EXPECT_EQ(formatDate(when.date(), language), QString::fromUtf8(c.date)) << c.language;
  }
  // An unknown measurement code counts as pieces; a missing date is no text.
  EXPECT_EQ(measurementUnit(9), "dona");
  EXPECT_EQ(formatDate(QDate(), "en"), "");
}

TEST(Formatting, FormatNumberUsesTheUsPatternInEveryLanguage) {
  const std::pair<double, const char*> cases[] = {
      {1234567.5, "1,234,567.5"},
      {1000, "1,000"},
      {0.12345, "0.123"},
      {-1234.5, "-1,234.5"},
      {0, "0"},
      {-0.0, "0"},
      {999.9996, "1,000"},
      {12.3, "12.3"},
      {100.10, "100.1"},
      {-0.0001, "0"},
      {1e15, "1,000,000,000,000,000"},
      // Halfway cases round away from zero.
      {0.0005, "0.001"},
      {-0.0005, "-0.001"},
      {0.0025, "0.003"},
      {1.0005, "1.001"},
      {2.0015, "2.002"},
      {0.00049999, "0"},
  };
  l10n::resetMessageLookupForTests();
  for (const char* language : {"en", "ru", "uz"}) {
    S::load(QString::fromUtf8(language));
    for (const auto& [x, text] : cases) EXPECT_EQ(formatNumber(x), text) << x << " " << language;
  }
}

TEST(Formatting, ShowAsIntStringHasNoOrThreeDecimals) {
  const std::pair<double, const char*> cases[] = {
      {12, "12"},        {3.0, "3"},        {2.5, "2.500"},    {0.0004, "0.000"},
      {1e-9, "0.000"},   {-1e-9, "0.000"},  {-2.25, "-2.250"}, {1234567.125, "1234567.125"},
      {0.0005, "0.001"}, {1.2345, "1.235"}, {-0.0, "0"},       {1e6, "1000000"},
  };
  for (const auto& [x, text] : cases) EXPECT_EQ(showAsIntString(x), text) << x;
}

TEST(Formatting, FormatDurationPicksTheLongestForm) {
  l10n::resetMessageLookupForTests();
  EXPECT_THROW(formatDuration(5s), std::logic_error);
  struct Case {
    std::chrono::milliseconds duration;
    const char* english;
    const char* russian;
  };
  const Case cases[] = {
      {45s, "45 seconds", "45 секунд"},
      {1s, "1 second", "1 секунда"},
      {0s, "0 seconds", "0 секунд"},
      {1999ms, "1 second", "1 секунда"},
      {22s, "22 seconds", "22 секунды"},
      {59min + 59s, "59 minutes 59 seconds", "59 минут 59 секунд"},
      {1min, "1 minute 0 seconds", "1 минута 0 секунд"},
      {21min + 2s, "21 minutes 2 seconds", "21 минута 2 секунды"},
      {11min + 11s, "11 minutes 11 seconds", "11 минут 11 секунд"},
      {1h, "1 hour 0 minutes 0 seconds", "1 час 0 минут 0 секунд"},
      {2h + 3s, "2 hours 0 minutes 3 seconds", "2 часа 0 минут 3 секунды"},
      {25h + 1s, "1 day 1 hour 0 minutes 1 second", "1 день 1 час 0 минут 1 секунда"},
      {24h * 1001, "1001 days 0 hours 0 minutes 0 seconds", "1001 день 0 часов 0 минут 0 секунд"},
      {24h * 5 + 14h, "5 days 14 hours 0 minutes 0 seconds", "5 дней 14 часов 0 минут 0 секунд"},
  };
  for (const auto& c : cases) {
    S::load(QStringLiteral("en"));
    EXPECT_EQ(formatDuration(c.duration), c.english);
    S::load(QStringLiteral("ru"));
    EXPECT_EQ(formatDuration(c.duration), QString::fromUtf8(c.russian));
  }
  S::load(QStringLiteral("uz"));
  EXPECT_EQ(formatDuration(90min), "1 soat 30 daqiqa 0 soniya");
}

// A shift's length, short, in the interface's language: the units that are not zero, largest
// first.
TEST(Formatting, ShortDurationsInEveryLanguage) {
  const qint64 seconds[] = {0, 3903, 60, 8 * 86400 + 3600, -90, 7199};
  const struct {
    const char* language;
    const char* texts[6];
  } cases[] = {
      {"en", {"0s", "1h, 5min, 3s", "1min", "1w, 1d, 1h", "-1min, 30s", "1h, 59min, 59s"}},
      {"ru",
       {"0 с", "1 ч, 5 мин, 3 с", "1 мин", "1 нед., 1 д, 1 ч", "-1 мин, 30 с",
        "1 ч, 59 мин, 59 с"}},
      {"uz",
       {"0 s", "1 soat, 5 daq, 3 s", "1 daq", "1 hafta, 1 kun, 1 soat", "-1 daq, 30 s",
        "1 soat, 59 daq, 59 s"}},
  };
  l10n::resetMessageLookupForTests();
  for (const auto& c : cases) {
    S::load(QString::fromLatin1(c.language));
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(formatShortDuration(seconds[i]), QString::fromUtf8(c.texts[i])) << c.language;
  }
}

// When a shift ran, one way in every list of shifts: the day and the month in the language's
// order, the end's day only when it is another; a time that is missing is a dash, not nothing.
TEST(Formatting, AShiftsTimesReadOneWayInEveryLanguage) {
  const QTimeZone zone(3600 * 5);
  const QDateTime start(QDate(2026, 12, 17), QTime(7, 58), zone);
  const QDateTime sameDay(QDate(2026, 12, 17), QTime(8, 58), zone);
  const QDateTime nextDay(QDate(2026, 12, 18), QTime(6, 0), zone);
  const struct {
    const char* language;
    const char* texts[5];  // same day, next day, open, no start, neither
  } cases[] = {
      {"en",
       {"Dec 17, 07:58 – 08:58", "Dec 17, 07:58 – Dec 18, 06:00", "Dec 17, 07:58",
        "— – Dec 18, 06:00", "—"}},
      {"ru",
       {"17 дек., 07:58 – 08:58", "17 дек., 07:58 – 18 дек., 06:00", "17 дек., 07:58",
        "— – 18 дек., 06:00", "—"}},
      {"uz",
       {"17-dek, 07:58 – 08:58", "17-dek, 07:58 – 18-dek, 06:00", "17-dek, 07:58",
        "— – 18-dek, 06:00", "—"}},
  };
  const std::pair<QDateTime, QDateTime> shifts[] = {
      {start, sameDay}, {start, nextDay}, {start, {}}, {{}, nextDay}, {{}, {}}};
  for (const auto& c : cases)
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(formatShiftTimes(shifts[i].first, shifts[i].second, QString::fromLatin1(c.language)),
                QString::fromUtf8(c.texts[i]))
          << c.language << " case " << i;
}

// A length the screens cannot know (a shift without a start gives none) reads as a dash in
// every language, never as the count a conversion of nothing happens to give.
TEST(Formatting, ALengthThatCannotBeKnownIsADash) {
  l10n::resetMessageLookupForTests();
  S::load(QStringLiteral("ru"));
  FormatBase format;
  const QVariant unknown[] = {QVariant(), QVariant::fromValue(nullptr),
                              QVariant(std::nan("")), QVariant(INFINITY), QVariant(1e300)};
  for (const QVariant& length : unknown) {
    EXPECT_EQ(format.shortDurationText(length), "—") << length.typeName();
    EXPECT_EQ(format.durationText(length), "—") << length.typeName();
  }
  EXPECT_EQ(format.shortDurationText(QVariant(3903.0)), "1 ч, 5 мин, 3 с");
  EXPECT_EQ(format.shortDurationText(QVariant(0)), "0 с");
}

// Counts of people and of time take the language's plural forms: Russian has three.
TEST(Formatting, CountsTakeTheLanguagesPluralForms) {
  const int counts[] = {1, 2, 5, 11, 21, 22, 112};
  const struct {
    const char* language;
    QString (S::*message)(int) const;
    const char* texts[7];
  } cases[] = {
      {"en", &S::salesmanCount,
       {"1 consultant", "2 consultants", "5 consultants", "11 consultants", "21 consultants",
        "22 consultants", "112 consultants"}},
      {"ru", &S::salesmanCount,
       {"1 консультант", "2 консультанта", "5 консультантов", "11 консультантов",
        "21 консультант", "22 консультанта", "112 консультантов"}},
      {"uz", &S::salesmanCount,
       {"1 ta konsultant", "2 ta konsultant", "5 ta konsultant", "11 ta konsultant",
        "21 ta konsultant", "22 ta konsultant", "112 ta konsultant"}},
      {"en", &S::clientCount,
       {"1 client", "2 clients", "5 clients", "11 clients", "21 clients", "22 clients",
        "112 clients"}},
      {"ru", &S::clientCount,
       {"1 клиент", "2 клиента", "5 клиентов", "11 клиентов", "21 клиент", "22 клиента",
        "112 клиентов"}},
      {"uz", &S::clientCount,
       {"1 ta mijoz", "2 ta mijoz", "5 ta mijoz", "11 ta mijoz", "21 ta mijoz", "22 ta mijoz",
        "112 ta mijoz"}},
      {"ru", &S::minuteCount,
       {"1 минута", "2 минуты", "5 минут", "11 минут", "21 минута", "22 минуты", "112 минут"}},
      {"en", &S::secondCount,
       {"1 second", "2 seconds", "5 seconds", "11 seconds", "21 seconds", "22 seconds",
        "112 seconds"}},
  };
  l10n::resetMessageLookupForTests();
  for (const auto& c : cases) {
    const S& s = S::load(QString::fromLatin1(c.language));
    for (int i = 0; i < 7; ++i)
      EXPECT_EQ((s.*c.message)(counts[i]), QString::fromUtf8(c.texts[i])) << c.language;
  }
}

QString token(const QByteArray& payload) {
  return QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") +
         QString::fromLatin1(
             payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) +
         QStringLiteral(".c2lnbmF0dXJl");
}

TEST(CustomJwtDecoder, ReadsTheUsernameClaimOrGivesTheEmptyText) {
  const std::pair<QString, const char*> cases[] = {
      {token(R"({"username":"kassir","exp":1})"), "kassir"},
      {token(R"({"username":"Ана ~?>"})"), "Ана ~?>"},  // base64url '-' and '_' in the payload
      {token(R"({"exp":1})"), ""},
      {token(R"({"username":42})"), ""},
      {token(R"({"username":null})"), ""},
      {token(R"(["username"])"), ""},
      {token("not json"), ""},
      {QStringLiteral("no-dots-here"), ""},
      {QStringLiteral("a.b"), ""},
      {QStringLiteral("a.b.c.d"), ""},
      {QStringLiteral("x.!!!.y"), ""},
      {QString(), ""},
  };
  for (const auto& [input, name] : cases)
    EXPECT_EQ(CustomJwtDecoder::decodeUsername(input), QString::fromUtf8(name))
        << input.toStdString();
}

// Two tokens name the same account when every account claim of the known one is in the other.
TEST(CustomJwtDecoder, SameAccountComparesTheKnownTokensAccountClaims) {
  const QString admin = token(R"({"user_id":1,"username":"admin","exp":1})");
  const struct {
    QString known;
    QString other;
    bool same;
  } cases[] = {
      {admin, token(R"({"user_id":1,"username":"admin","exp":99})"), true},
      {admin, token(R"({"user_id":2,"username":"admin"})"), false},
      {admin, token(R"({"user_id":1,"username":"other"})"), false},
      {admin, token(R"({"user_id":1})"), false},
      {admin, token(R"({"user_id":"1","username":"admin"})"), false},
      {admin, QStringLiteral("garbage"), false},
      {token(R"({"user_id":1})"), token(R"({"user_id":1,"username":"anyone"})"), true},
      {token(R"({"exp":1})"), token(R"({"exp":1})"), false},  // names nobody
      {QString(), admin, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CustomJwtDecoder::sameAccount(c.known, c.other), c.same)
        << c.known.toStdString() << " / " << c.other.toStdString();
}

struct PinTyped {
  QString pin;
};
using PinEvent = std::variant<PinTyped>;

class PinBloc : public Bloc<PinEvent, QStringList> {
 public:
  PinBloc() : Bloc({}) {
    on<PinTyped>(
        [this](PinTyped e, Emit emitter) -> QCoro::Task<> {
          handledAt << timer.elapsed();
          QStringList next = emitter.state();
          next << e.pin;
          emitter(next);
          co_return;
        },
        debounce(250ms));
    timer.start();
  }
  QElapsedTimer timer;
  QList<qint64> handledAt;
};

TEST(Debounce, OnlyTheLastOfQuickEventsIsHandled) {
  PinBloc bloc;
  qint64 lastTyped = 0;
  for (const char* pin : {"1", "12", "123", "1234"}) {
    bloc.add(PinTyped{QString::fromUtf8(pin)});
    lastTyped = bloc.timer.elapsed();
    // The next key comes once 50 ms have passed on the holder's own clock: well inside the quiet
    // time, so each key must restart it.
    ASSERT_TRUE(test::waitUntil([&] { return bloc.timer.elapsed() - lastTyped >= 50; }));
  }
  ASSERT_TRUE(test::waitUntil([&] { return !bloc.handledAt.isEmpty(); }));
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(bloc.state(), QStringList{"1234"});
  ASSERT_EQ(bloc.handledAt.size(), 1);
  // Qt's coarse timers may fire up to 5 % early.
  EXPECT_GE(bloc.handledAt.first() - lastTyped, 200);
}

}  // namespace
