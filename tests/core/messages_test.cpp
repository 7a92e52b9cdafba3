/*
 * Checks the texts shown to the user in English, Russian and Uzbek, from the choice of a locale
 * down to single characters and plural endings. S::load() makes a locale current and registers its
 * table if there is one; S() then answers from that shared lookup, in English where no table fits.
 * Because the state outlives a test, the Messages fixture clears it before and after each one. One
 * test reads the texts through a QML engine, and the last runs the Python generator on small
 * catalogues to see which it refuses.
 */
#include "generated/messages.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

#include "core/l10n/message_lookup.h"
#include "core/utils/saved_file.h"
#include "generated/messages_qml.h"
#include "support/paths.h"
#include "support/qt_gtest_printers.h"

using namespace kelvu;

namespace {

// The current locale and the registered tables belong to the process, not to the fixture. Clearing
// them on both sides keeps a test independent of what ran before it, and leaves nothing behind for
// tests outside this fixture.
class Messages : public ::testing::Test {
 protected:
  void SetUp() override { l10n::resetMessageLookupForTests(); }
  void TearDown() override { l10n::resetMessageLookupForTests(); }
};

// Stands for an error type that is neither a string nor a standard exception. errorOccurred() is
// expected to show what it says of itself: Fault{7} gives "Fault(code: 7)".
struct Fault {
  int code = 0;
  QString text() const { return QStringLiteral("Fault(code: %1)").arg(code); }
  QString toString() const { return text(); }
};

// Naming a locale is not the same as loading it. With "ru" named but no table registered, lookups
// must still answer, in English, while S::current() throws until a first S::load().
TEST_F(Messages, CurrentBeforeTheFirstLoadThrowsAndLookupsAnswerEnglish) {
  EXPECT_THROW(S::current(), std::logic_error);
  l10n::setCurrentLocaleName(QStringLiteral("ru"));  // no table registered yet
  EXPECT_EQ(S().settings(), "Settings");
  EXPECT_EQ(S().buyer(2), "Buyer 2");
  l10n::setCurrentLocaleName(QString());
  // With no locale name at all the plural choice must still work: 21 takes the general form
  // "products".
  EXPECT_EQ(S().numberProducts(21), "21 products");
}

TEST_F(Messages, InitializeMatchesLocaleNames) {
  struct Case {
    // A name as it might arrive from outside, whether a table is expected for it, and the tables
    // registered afterwards. A name that finds nothing must leave the registry empty.
    const char* name;
    bool found;
    QStringList registered;
  };
  const Case cases[] = {
      {"en", true, {"en"}},    {"ru", true, {"ru"}},    {"uz", true, {"uz"}},
      {"en_US", true, {"en"}}, {"en-us", true, {"en"}}, {"EN", true, {"en"}},
      {"de", false, {}},       {"", false, {}},         {"english", false, {}},
  };
  for (const auto& c : cases) {
    // Without this reset a table registered by an earlier row would still be listed, and the rows
    // expecting an empty list would fail.
    l10n::resetMessageLookupForTests();
    SCOPED_TRACE(c.name);
    EXPECT_EQ(l10n::initializeMessages(QString::fromUtf8(c.name)), c.found);
    EXPECT_EQ(l10n::registeredLocales(), c.registered);
  }
  l10n::resetMessageLookupForTests();
  // Initializing the same language again succeeds and does not list it a second time.
  EXPECT_TRUE(l10n::initializeMessages(QStringLiteral("ru")));
  EXPECT_TRUE(l10n::initializeMessages(QStringLiteral("ru")));
  EXPECT_EQ(l10n::registeredLocales(), QStringList{"ru"});
}

TEST_F(Messages, CanonicalAndShortLocaleNames) {
  // A hyphen becomes an underscore and a two-letter country goes to upper case: "ast-es" gives
  // "ast_ES". The script in "zh-Hant" keeps its capitals. "en-u" stays as it is, since one letter
  // is no country, and a bare "EN" is not lowered here.
  const std::pair<const char*, const char*> canonical[] = {
      {"en-us", "en_US"},   {"en_US", "en_US"}, {"zh-Hant", "zh_Hant"},
      {"ast-es", "ast_ES"}, {"en", "en"},       {"en-u", "en-u"},
      {"EN", "EN"}};
  for (const auto& [in, out] : canonical)
    EXPECT_EQ(l10n::canonicalizedLocale(QString::fromUtf8(in)), out) << in;
  // The short form is the lower-cased language before the separator, so "EN_us" gives "en". A
  // longer word is not cut down to two letters: "english" stays whole and "UZB" becomes "uzb",
  // which is not "uz".
  const std::pair<const char*, const char*> shortForms[] = {
      {"EN", "en"}, {"EN_us", "en"}, {"ru-RU", "ru"}, {"english", "english"}, {"UZB", "uzb"}};
  for (const auto& [in, out] : shortForms)
    EXPECT_EQ(l10n::shortLocale(QString::fromUtf8(in)), out) << in;
}

TEST_F(Messages, LoadFollowsTheLanguageAndFallsBackToEnglish) {
  EXPECT_EQ(S::load(QStringLiteral("uz")).settings(), "Sozlamalar");
  // A fresh S() and the instance from S::current() read the same shared state, so both must follow
  // the load.
  EXPECT_EQ(S().settings(), "Sozlamalar");
  EXPECT_EQ(S::current().settings(), "Sozlamalar");

  S::load(QStringLiteral("ru"));
  EXPECT_EQ(S().settings(), "Настройки");
  S::load(QStringLiteral("uz"));
  EXPECT_EQ(S().cartIsEmpty(), "Savatcha bo'sh");
  // "uz" was loaded first and then again, yet the list reads "ru", "uz": it does not follow the
  // order of loading, and a repeated load adds nothing.
  EXPECT_EQ(l10n::registeredLocales(), (QStringList{"ru", "uz"}));

  // A locale without a table becomes current and every message answers English, also after
  // other languages were registered.
  S::load(QStringLiteral("de"));
  // The name is kept although no table matches it, so code that asks for the current locale sees
  // what was requested and not the English that is shown.
  EXPECT_EQ(l10n::currentLocaleName(), "de");
  EXPECT_EQ(S().settings(), "Settings");
  EXPECT_EQ(S().numberProducts(2), "2 products");

  // A country part finds the table of its language.
  S::load(QStringLiteral("en-us"));
  EXPECT_EQ(l10n::currentLocaleName(), "en_US");
  EXPECT_EQ(S().settings(), "Settings");
  // Loading from a QLocale keeps the country in the current name, while the texts come from the
  // table of the language alone.
  S::load(QLocale(QLocale::Russian, QLocale::Russia));
  EXPECT_EQ(l10n::currentLocaleName(), "ru_RU");
  EXPECT_EQ(S().settings(), "Настройки");
  // Loading lowers the name to "en", although canonicalizedLocale() by itself leaves "EN"
  // unchanged.
  S::load(QStringLiteral("EN"));
  EXPECT_EQ(l10n::currentLocaleName(), "en");
}

TEST_F(Messages, SupportedLocalesIgnoreTheCountry) {
  EXPECT_TRUE(S::isSupported(QLocale(QLocale::Russian, QLocale::Russia)));
  // The script is given besides the country, and it must not matter either: the language alone
  // decides.
  EXPECT_TRUE(S::isSupported(QLocale(QLocale::Uzbek, QLocale::LatinScript, QLocale::Uzbekistan)));
  EXPECT_TRUE(S::isSupported(QLocale(QLocale::English, QLocale::UnitedStates)));
  EXPECT_FALSE(S::isSupported(QLocale(QLocale::German)));
  EXPECT_EQ(S::supportedLocales(), (QStringList{"en", "ru", "uz"}));
}

TEST_F(Messages, EveryKeyResolvesInEveryLanguageWithoutFallingBack) {
  const QStringList keys = S::keys();
  EXPECT_GE(keys.size(), 410);
  // A set drops repeated keys, so equal sizes mean that no key is listed twice.
  EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
  for (const char* language : {"en", "ru", "uz"}) {
    S::load(QString::fromUtf8(language));
    for (const QString& key : keys) {
      // The table is asked directly because S::text() would hide a gap by answering in English.
      EXPECT_TRUE(l10n::tableHasKey(QString::fromUtf8(language), key))
          << language << " " << key.toStdString();
      const QString text = S::text(key);
      // A brace left in a text would be a placeholder that was never filled or a plural form that
      // was never resolved. Line breaks and tabs are not allowed in a message either.
      EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[{}\\n\\t]"))))
          << language << " " << key.toStdString();
    }
  }
  // Every argument message formats in every language, with its own text, never the English one.
  SQml messages;
  // The same four values go to every message, whatever number it takes; formatDurationDays() needs
  // all four. None of them is 1, so the messages are tried with plural counts.
  const QVariantList args{3, 4, 5, 6};
  int argumentMessages = 0;
  QSet<QString> constants;
  for (const QString& key : keys) {
    // The loop over the languages below ends with Uzbek loaded, so English has to be loaded again
    // for each key before its text is taken.
    S::load(QStringLiteral("en"));
    const QString english = messages.argumentMessage(key, args, {});
    // An empty answer is how argumentMessage() tells that the key takes no arguments. This sorts
    // the keys into the two groups checked from here on.
    if (english.isEmpty()) {  // a constant message
      constants << key;
      continue;
    }
    ++argumentMessages;
    EXPECT_FALSE(english.contains(QLatin1Char('{'))) << key.toStdString();
    for (const char* language : {"ru", "uz"}) {
      S::load(QString::fromUtf8(language));
      const QString text = messages.argumentMessage(key, args, {});
      EXPECT_FALSE(text.isEmpty() || text.contains(QLatin1Char('{'))) << key.toStdString();
      // A text equal to the English one means that the lookup fell back or that the entry was
      // never translated. Argument messages have no list of exceptions, unlike the constants
      // below.
      EXPECT_NE(text, english) << language << " " << key.toStdString();
    }
  }
  // A message that reads as in English is one written so in the language too (units, "OK", the
  // currency code, "Terminal", the Uzbek barcode id kept in English); any other is a
  // translation still missing.
  const QSet<QString> writtenTheSame{"kg",      "kgForPiece",      "l",  "lForPiece",
                                     "m",       "mForPiece",       "mSquare",
                                     "mSquareForPiece", "ok",      "uzsCurrency",
                                     "terminal", "barcodeId"};
  S::load(QStringLiteral("en"));
  // The English texts are collected first, because S::text() answers for one current language at a
  // time and the loop below switches it.
  QHash<QString, QString> englishTexts;
  for (const QString& key : constants) englishTexts.insert(key, S::text(key));
  for (const char* language : {"ru", "uz"}) {
    S::load(QString::fromUtf8(language));
    for (const QString& key : constants)
      if (S::text(key) == englishTexts[key])
        EXPECT_TRUE(writtenTheSame.contains(key)) << language << " " << key.toStdString();
  }
  // As many as the catalogue declares.
  QFile declared(test::sourceDir() + QStringLiteral("/src/generated/messages/arguments.json"));
  ASSERT_TRUE(declared.open(QIODevice::ReadOnly));
  // The file holds one entry for each message with arguments. The count guards against a message
  // that argumentMessage() does not know: it would answer empty and slip in among the constants
  // unnoticed.
  EXPECT_EQ(argumentMessages, QJsonDocument::fromJson(declared.readAll()).object().size());
}

// Texts whose every character matters: colons, trailing blanks, emoji, the Uzbek apostrophes;
// and texts that must say what they say: a question before what cannot be undone names it, and
// a shift is called one word in a language wherever it is named.
TEST_F(Messages, TextsWithParticularCharacters) {
  struct Case {
    const char* language;
    // A pointer to the generated method and not a key, so a message that is renamed or removed
    // stops the test from compiling.
    QString (S::*member)() const;
    const char* text;
  };
  const Case cases[] = {
      {"en", &S::organization, "Organization: "},
      {"en", &S::allYourDataWillBeDeletedIfYouLogOut,
       "\u26A0\uFE0F All your data will be deleted if you log out of the organization."},
      {"en", &S::payment_method, "Payment method:"},
      {"en", &S::orderId, "Sale ID:"},
      {"en", &S::discoutPriceInfo, "* Products with discounts or promotions"},
      {"en", &S::pleaseDontCloseOrExitThisScreenPleaseWait,
       "*Please don't close or exit this screen, please wait!"},
      {"en", &S::liter, "Liter"},
      {"en", &S::mSquareForPiece, "/m\u00B2"},
      {"en", &S::cashier, "Staff"},
      {"en", &S::synced, "synced"},
      {"en", &S::uzs, "sum"},
      {"en", &S::custom, "Custom..."},
      {"ru", &S::organization, "Организация: "},
      {"ru", &S::allYourDataWillBeDeletedIfYouLogOut,
       "\u26A0\uFE0F Все ваши данные будут удалены, если вы выйдете из организации."},
      {"ru", &S::payment_method, "Способ оплаты:"},
      {"ru", &S::surplus, "Остаток:"},
      {"ru", &S::inStock, "Остаток:"},
      {"ru", &S::cmSquare, "см\u00B2"},
      {"ru", &S::liter, "Литр"},
      {"ru", &S::deleteClientConfirmation, "Вы уверены, что хотите удалить этого клиента?"},
      {"en", &S::deleteClientConfirmation, "Are you sure you want to delete this client?"},
      {"uz", &S::deleteClientConfirmation, "Mijozni o'chirishni xohlaysizmi?"},
      {"ru", &S::sessions, "Смены"},
      {"ru", &S::endThisSession, "Завершить смену"},
      {"ru", &S::areYouSureToEndYourSession, "Вы уверены, что хотите завершить смену?"},
      {"ru", &S::total, "ИТОГО"},
      {"ru", &S::phoneNumberMustBe9DigitsAfter998, "Номер телефона должен быть 9 цифр после +998"},
      {"ru", &S::uzsCurrency, "UZS"},
      {"ru", &S::egCp866Utf8, "например, CP866, UTF-8"},
      {"uz", &S::sessions, "Smenalar"},
      {"uz", &S::endThisSession, "Smenani yakunlash"},
      {"uz", &S::noPhone, "Telefon raqami yo\u2018q"},
      {"uz", &S::unknown, "Noma\u2019lum"},
      {"uz", &S::uzs, "so'm"},
      {"uz", &S::organization, "Tashkilot: "},
      {"uz", &S::phoneNumberMustBe9DigitsAfter998,
       "Telefon raqami 998 dan so'ng 9 ta raqam bo'lishi kerak"},
      {"uz", &S::surplus, "Qaytim:"},
      {"uz", &S::barcodeId, "Barcode ID"},
      {"uz", &S::payment_method, "To'lov usuli:"},
      {"uz", &S::cmSquare, "sm\u00B2"},
  };
  for (const auto& c : cases) {
    S::load(QString::fromUtf8(c.language));
    // The call goes through a new S() after the load, so one list can mix the languages in any
    // order.
    EXPECT_EQ((S().*c.member)(), QString::fromUtf8(c.text)) << c.language << " " << c.text;
  }
}

TEST_F(Messages, PluralFormsFollowEachLanguage) {
  // The counts are picked for the Russian rules, which look at the last digits: 1 and 21 take
  // "продукт", 2 and 22 take "продукта", while 11 and 111 end in 1 and still take "продуктов".
  // English and Uzbek have a form of their own for exactly 1 and another for the rest, so 21 is
  // plural there.
  const int counts[] = {0, 1, 2, 5, 11, 21, 22, 111};
  struct Case {
    const char* language;
    // One text for each entry of counts, in the same order; a count added there needs a text in
    // each language here and a larger bound in the loop below.
    const char* texts[8];
  };
  const Case cases[] = {
      {"en",
       {"0 products", "1 product", "2 products", "5 products", "11 products", "21 products",
        "22 products", "111 products"}},
      {"ru",
       {"0 продуктов", "1 продукт", "2 продукта", "5 продуктов", "11 продуктов", "21 продукт",
        "22 продукта", "111 продуктов"}},
      {"uz",
       {"0 ta mahsulotlar", "1 ta mahsulot", "2 ta mahsulotlar", "5 ta mahsulotlar",
        "11 ta mahsulotlar", "21 ta mahsulotlar", "22 ta mahsulotlar", "111 ta mahsulotlar"}},
  };
  for (const auto& c : cases) {
    S::load(QString::fromUtf8(c.language));
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(S().numberProducts(counts[i]), QString::fromUtf8(c.texts[i])) << c.language;
  }
  // Counts print as plain digits, never grouped.
  S::load(QStringLiteral("ru"));
  // 12345 ends in 5 and takes the same form as 5. A grouped number would read "12 345" or
  // "12,345".
  EXPECT_EQ(S().numberProducts(12345), "12345 продуктов");
  EXPECT_EQ(S().buyer(1000), "Покупатель 1000");
}

TEST_F(Messages, PluralCategoriesOfTheLocaleRules) {
  // The count is a double, so whole numbers written as 2.0 and 1.0 must fall into the same
  // category as 2 and 1.
  const std::pair<double, const char*> russian[] = {
      {1, "one"},   {2, "few"},    {5, "many"}, {11, "many"}, {21, "one"}, {22, "few"},
      {12, "many"}, {111, "many"}, {0, "many"}, {2.0, "few"}, {1.0, "one"}};
  for (const auto& [count, category] : russian)
    EXPECT_EQ(l10n::pluralCategory(count, QStringLiteral("ru")), category) << count;
  for (const char* language : {"en", "uz"}) {
    EXPECT_EQ(l10n::pluralCategory(1, QString::fromUtf8(language)), "one");
    // 1.5 is not exactly 1 and so takes "other", as do 0 and 21, in both languages.
    for (double count : {0.0, 2.0, 21.0, 1.5})
      EXPECT_EQ(l10n::pluralCategory(count, QString::fromUtf8(language)), "other") << count;
  }
  // Exactly 1 takes "one" even where the rules have no such category.
  EXPECT_EQ(l10n::pluralCategory(1, QStringLiteral("ja")), "one");
  EXPECT_EQ(l10n::pluralCategory(3, QStringLiteral("ja")), "other");
}

TEST_F(Messages, ArgumentMessagesInEveryLanguage) {
  struct Case {
    const char* language;
    // Holds a text already formatted in the language of its row, not something to be looked up
    // later.
    QString text;
    const char* expected;
  };
  // Loads the language and hands back an S to call at once. The entries of a braced list are
  // evaluated in order, so each row's text is finished before the next row switches the language.
  auto in = [](const char* language) {
    S::load(QString::fromUtf8(language));
    return S();
  };
  // The rows also cover what may be passed in. errorOccurred() takes an object with toString() and
  // a standard exception, whose what() is shown, and errorProcessingBarcode() takes a number. A
  // value is inserted as it is: the braces in "Choy {x}" are not read as a placeholder, and the
  // quote in "#123'" survives. The Uzbek row for "abc" puts the value first, so the position comes
  // from the translation.
  const Case cases[] = {
      {"en", in("en").buyer(3), "Buyer 3"},
      {"ru", in("ru").buyer(3), "Покупатель 3"},
      {"uz", in("uz").buyer(3), "Xaridor 3"},
      {"en", in("en").formatDurationHours(1, 0, 30), "1 hour 0 minutes 30 seconds"},
      {"ru", in("ru").formatDurationHours(1, 0, 30), "1 час 0 минут 30 секунд"},
      {"uz", in("uz").formatDurationHours(1, 0, 30), "1 soat 0 daqiqa 30 soniya"},
      {"en", in("en").formatDurationSeconds(1), "1 second"},
      {"ru", in("ru").formatDurationSeconds(1), "1 секунда"},
      {"en", in("en").formatDurationDays(1, 2, 1, 0), "1 day 2 hours 1 minute 0 seconds"},
      {"uz", in("uz").formatDurationDays(2, 0, 5, 1), "2 kun 0 soat 5 daqiqa 1 soniya"},
      {"en", in("en").formatDurationMinutes(21, 1), "21 minutes 1 second"},
      {"en", in("en").noShiftsFoundForSearchquery("abc"), "No shifts found for abc"},
      {"uz", in("uz").noShiftsFoundForSearchquery("abc"), "abc bo\u2018yicha smenalar topilmadi"},
      {"en", in("en").productStatusDisabled("Tea"),
       "'Tea' is currently disabled. Please activate it from the web interface to proceed."},
      {"uz", in("uz").productStatusDisabled("Choy {x}"),
       "'Choy {x}' hozirda o\u2018chirilgan. Davom etish uchun uni veb interfeys orqali "
       "faollashtiring."},
      {"uz", in("uz").clientAddedToCart("Ali"), "Mijoz Ali savatga qo'shildi"},
      {"ru", in("ru").discountPrice("1,500"), "Со скидкой = 1,500 UZS"},
      {"uz", in("uz").salesmanAddedToCart("Vali"), "Sotuvchi Vali biriktirildi"},
      {"en", in("en").errorOccurred(Fault{7}), "Something went wrong (Fault(code: 7))"},
      {"ru", in("ru").errorOccurred(std::runtime_error("disk full")), "Что-то пошло не так (disk full)"},
      {"uz", in("uz").errorProcessingBarcode(42), "Shtrix-kodni qayta ishlashda xatolik: 42"},
      {"ru", in("ru").errorWhilePrintingE("paper out"), "Ошибка при печати: paper out"},
      {"en", in("en").lastUpdated("12:00"), "Last updated: 12:00"},
      {"en", in("en").noClientOrProductFoundForBarcode("#123'"),
       "Nothing found for this barcode: #123'"},
  };
  // Nothing is loaded here: the texts were made while the list was built, and the language is
  // named just for the failure message.
  for (const auto& c : cases) EXPECT_EQ(c.text, QString::fromUtf8(c.expected)) << c.language;
}

// A failure's cause from the database reads in the user's language when the shop can act on it;
// any other cause (a server's words, a fault of the program) stays as it came.
TEST_F(Messages, KnownDatabaseCausesReadInTheLanguageOfTheSentence) {
  struct Case {
    const char* language;
    QString cause;
    const char* expected;
  };
  // The causes come from the linked SQLite itself, so the test notices if the library ever words
  // an error differently from what the translation recognises.
  const auto sqlite = [](int code) { return QString::fromUtf8(sqlite3_errstr(code)); };
  // The first seven rows are translated inside the sentence. The last two must pass through
  // untouched, even the one that SQLite could have produced, "no such table: orders".
  const Case cases[] = {
      {"ru", sqlite(SQLITE_IOERR), "Что-то пошло не так (ошибка чтения или записи диска)"},
      {"en", sqlite(SQLITE_FULL), "Something went wrong (the disk is full)"},
      {"uz", sqlite(SQLITE_BUSY),
       "Nimadir noto'g'ri ketdi (ma'lumotlar bazasi boshqa dastur tomonidan band)"},
      {"ru", sqlite(SQLITE_READONLY), "Что-то пошло не так (запись в файл базы данных запрещена)"},
      {"en", sqlite(SQLITE_CANTOPEN), "Something went wrong (the database file cannot be opened)"},
      {"ru", sqlite(SQLITE_NOTADB), "Что-то пошло не так (файл базы данных повреждён)"},
      {"en", sqlite(SQLITE_CORRUPT), "Something went wrong (the database file is damaged)"},
      {"ru", QStringLiteral("Server error 500"), "Что-то пошло не так (Server error 500)"},
      {"en", QStringLiteral("no such table: orders"), "Something went wrong (no such table: orders)"},
  };
  for (const auto& c : cases) {
    S::load(QString::fromUtf8(c.language));
    EXPECT_EQ(S().errorOccurred(c.cause), QString::fromUtf8(c.expected)) << c.language;
  }
  // Every sentence that carries a cause gives it the same words.
  S::load(QStringLiteral("ru"));
  EXPECT_EQ(S().startUpFailed(sqlite(SQLITE_FULL)), "Не удалось запустить приложение (диск заполнен)");
  // The cause is recognised by its words, not by its type: this exception carries the same text
  // that sqlite3_errstr() gives for SQLITE_IOERR.
  EXPECT_EQ(S().balanceNotChanged(std::runtime_error("disk I/O error")),
            "Не удалось изменить баланс (ошибка чтения или записи диска)");
}

// A file the system would not let be written is told with its folder, the system's own words
// marked as the system's (they come in its language, not the user's), and what to do; a save
// that failed for another reason says so after the plain sentence.
TEST_F(Messages, AFileNotSavedNamesTheFolderTheSystemsWordsAndWhatToDo) {
  // The notices take an exception_ptr, the form in which a caught failure can be handed on. The
  // full path must come out in two parts: the name "cashiers_list.txt" and the folder
  // "/media/usb".
  const auto notSaved = std::make_exception_ptr(
      FileNotSaved(QStringLiteral("/media/usb/cashiers_list.txt"), "Read-only file system"));
  struct Case {
    const char* language;
    const char* notice;
  };
  const Case cases[] = {
      {"en",
       "cashiers_list.txt could not be saved in \"/media/usb\" (the system says: \"Read-only file "
       "system\"). Choose another folder and save again."},
      {"ru",
       "Файл cashiers_list.txt не удалось сохранить в папку «/media/usb» (сообщение системы: "
       "«Read-only file system»). Выберите другую папку и сохраните снова."},
      {"uz",
       "cashiers_list.txt faylini \"/media/usb\" papkasiga saqlab bo'lmadi (tizim xabari: "
       "\"Read-only file system\"). Boshqa papkani tanlang va qayta saqlang."},
  };
  for (const auto& c : cases) {
    S::load(QString::fromUtf8(c.language));
    EXPECT_EQ(fileNotSavedNotice(notSaved), QString::fromUtf8(c.notice)) << c.language;
  }
  S::load(QStringLiteral("ru"));
  // An exception of another type names no folder, so the general sentence is used with the
  // exception's own text after it.
  EXPECT_EQ(fileNotSavedNotice(std::make_exception_ptr(std::runtime_error("no picker here"))),
            "Ошибка при сохранении файла: no picker here");
  // notSavedNotice() has no general sentence to fall back on: for an exception that is not a
  // FileNotSaved it returns nothing, and the caller has to be ready for that.
  EXPECT_EQ(notSavedNotice(std::make_exception_ptr(std::runtime_error("no picker here"))),
            std::nullopt);
}

// Neither "de" nor "ja" has a table, so the English texts are used while the plural category is
// still worked out for the locale named.
TEST_F(Messages, EnglishDefaultsUseThePluralRulesOfTheCurrentLocale) {
  S::load(QStringLiteral("de"));
  EXPECT_EQ(S().formatDurationSeconds(1), "1 second");
  EXPECT_EQ(S().formatDurationSeconds(5), "5 seconds");
  S::load(QStringLiteral("ja"));  // no "one" category, yet exactly 1 takes it
  EXPECT_EQ(S().formatDurationSeconds(1), "1 second");
  // With no "one" category in the rules, 21 gets the general form.
  EXPECT_EQ(S().formatDurationSeconds(21), "21 seconds");
}

TEST_F(Messages, QmlSingletonFollowsTheLanguage) {
  // The QML module has to be registered before the component below is compiled, or its import of
  // Kelvu.Messages would not resolve.
  registerMessagesForQml();
  S::load(QStringLiteral("en"));
  QQmlEngine engine;
  QQmlComponent component(&engine);
  // The four properties cover the ways QML reaches a message: a plain property, a call with
  // arguments, a name that needs a trailing underscore because "delete" is a reserved word, and a
  // lookup by key.
  component.setData(R"(
    import QtQml
    import Kelvu.Messages
    QtObject {
      property string title: S.settings
      property string buyer: S.buyer(2)
      property string removed: S.delete_
      property string byKey: S.text("cancel")
    })",
                    QUrl());
  std::unique_ptr<QObject> object(component.create());
  // A null object means that the QML did not compile or could not be created. The error string
  // says why, and the test stops before the pointer is used.
  ASSERT_TRUE(object) << component.errorString().toStdString();
  EXPECT_EQ(object->property("title").toString(), "Settings");
  EXPECT_EQ(object->property("buyer").toString(), "Buyer 2");
  EXPECT_EQ(object->property("removed").toString(), "Delete");
  EXPECT_EQ(object->property("byKey").toString(), "Cancel");

  // The object is not created again. Its bindings have to run anew when the language changes, the
  // two that call a method included, so the singleton must make those calls depend on the language
  // as well.
  S::load(QStringLiteral("ru"));
  EXPECT_EQ(object->property("title").toString(), "Настройки");
  EXPECT_EQ(object->property("buyer").toString(), "Покупатель 2");
  EXPECT_EQ(object->property("byKey").toString(), "Отмена");
}

// The generator refuses a catalogue that would leave a language short or mismatched.
TEST(MessageCatalogue, GeneratorRefusesFaultyCatalogues) {
  const QString script =
      test::sourceDir() + QStringLiteral("/src/generated/messages/generate_messages.py");
  struct Case {
    const char* name;
    const char* en;
    const char* ru;
    const char* uz;
    const char* arguments;
    // Part of the text expected on the error output, or null for a catalogue that must be
    // accepted.
    const char* error;
  };
  // The valid row comes first and shows that the small catalogues are sound in themselves: the
  // Uzbek text may move {n} to the front as long as it uses the same names. Each later row breaks
  // one rule and expects the message to name the key, the file or the form at fault.
  const Case cases[] = {
      {"valid", R"({"a": "A", "b": "B {n}"})", R"({"a": "А", "b": "Б {n}"})",
       R"({"a": "A", "b": "{n} B"})", R"({"b": ["n:int"]})", nullptr},
      {"missing key", R"({"a": "A", "c": "C"})", R"({"a": "А"})", R"({"a": "A", "c": "C"})", "{}",
       "ru.json lacks c"},
      {"extra key", R"({"a": "A"})", R"({"a": "А"})", R"({"a": "A", "z": "Z"})", "{}",
       "uz.json holds keys English lacks: z"},
      {"key twice", R"({"a": "A", "a": "B"})", R"({"a": "А"})", R"({"a": "A"})", "{}",
       "key 'a' appears twice"},
      {"placeholders differ", R"({"b": "B {n}"})", R"({"b": "Б {m}"})", R"({"b": "B {n}"})",
       R"({"b": ["n"]})", "'b' uses ['m'], declared ['n']"},
      {"placeholder in a constant", R"({"a": "A {x}"})", R"({"a": "А"})", R"({"a": "A"})", "{}",
       "constant 'a' holds a placeholder"},
      {"plural without other", R"({"b": "{n, plural, one {# x}}"})", R"({"b": "{n}"})",
       R"({"b": "{n}"})", R"({"b": ["n:int"]})", "lacks the 'other' form"},
      {"unknown argument type", R"({"b": "B {n}"})", R"({"b": "Б {n}"})", R"({"b": "B {n}"})",
       R"({"b": ["n:reason"]})", "'b' gives 'n' the unknown type 'reason'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each row, so neither a catalogue nor an output of an earlier row can
    // affect this one.
    QTemporaryDir dir;
    auto write = [&](const char* name, const char* text) {
      // The file is closed when the lambda returns, which puts the text on disk before Python
      // starts. ASSERT_TRUE leaves just the lambda, not the test, so a file that could not be
      // opened is reported while the row goes on.
      QFile f(dir.filePath(QString::fromUtf8(name)));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(text);
    };
    write("en.json", c.en);
    write("ru.json", c.ru);
    write("uz.json", c.uz);
    write("arguments.json", c.arguments);
    QProcess python;
    python.start(test::pythonProgram(), {script, dir.path(), dir.filePath("out")});
    // Waits up to 30 seconds. The result is also false when Python could not be started, so the
    // exit code below is read from a process that really ran.
    ASSERT_TRUE(python.waitForFinished(30000));
    const QString errors = QString::fromUtf8(python.readAllStandardError());
    if (c.error) {
      // The exit code is checked along with the words, because a build that runs the generator
      // stops on the code and not on what was printed.
      EXPECT_NE(python.exitCode(), 0);
      EXPECT_TRUE(errors.contains(QString::fromUtf8(c.error))) << errors.toStdString();
    } else {
      EXPECT_EQ(python.exitCode(), 0) << errors.toStdString();
      // A clean exit alone would not show that anything was generated, so the header is looked for
      // too.
      EXPECT_TRUE(QFile::exists(dir.filePath("out/messages.h")));
    }
  }
}

}  // namespace
