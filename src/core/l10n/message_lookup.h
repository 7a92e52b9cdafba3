#pragma once
// The process-wide message lookup behind S: one table per language ("en", "ru", "uz"),
// registered by initializeMessages() and consulted under the current locale name. A key that the
// current table lacks, or a locale without a table, answers the English default text that the
// accessor passes in, so no message ever shows its key.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <variant>

namespace kelvu::l10n {

// One row of a built-in table. `isPattern` marks an argument message, whose value is an ICU
// MessageFormat pattern with named arguments.
struct MessageEntry {
  const char16_t* key;
  const char16_t* value;
  bool isPattern;
};

// The built-in table of "en", "ru" or "uz"; empty for any other name (generated).
std::span<const MessageEntry> builtInTable(QStringView name);

struct MessageArg {
  const char16_t* name;
  std::variant<qint64, QString> value;
};

// Registers the table of the locale (matched as matchLocale() does against "en", "ru", "uz").
// False, registering nothing, when no table matches. Never throws.
bool initializeMessages(const QString& localeName);

QString currentLocaleName();
// Whether S has been loaded once (S.current is readable).
bool hasLoaded();
void setLoaded();
void setCurrentLocaleName(const QString& localeName);

// A constant message in the current language, or `englishDefault`.
QString lookupMessage(QStringView key, QStringView englishDefault);
// An argument message: the current table's pattern, or `englishPattern`, formatted with the
// arguments under the plural rules of the current locale.
QString lookupMessage(QStringView key, QStringView englishPattern,
                      std::initializer_list<MessageArg> args);

// The locale names that hold a table, as registered so far (for diagnostics and tests).
QStringList registeredLocales();
// Whether the key is held by the built-in table of the language.
bool tableHasKey(QStringView language, QStringView key);

// "en-us" -> "en_US": a name of more than four characters whose third or fourth character is
// '-' or '_' becomes language, '_', and the region (upper-cased when shorter than four
// characters); other names stay as they are.
QString canonicalizedLocale(const QString& name);
// The language part in lower case ("EN_us" -> "en"); a name without separator of at most three
// characters in lower case; any other name unchanged.
QString shortLocale(const QString& name);
// The first of the name, its canonical form and its short form that `accepted` takes.
std::optional<QString> matchLocale(const QString& name,
                                   const std::function<bool(const QString&)>& accepted);

// The plural category ("one", "few", "many", "other") of a count under the CLDR rules of the
// locale. A whole-valued real counts as that integer, and exactly 1 is always "one"; a locale
// without rules gives "other".
QString pluralCategory(double count, const QString& localeName);

// Formats an ICU pattern with named arguments under the plural rules of the locale. An invalid
// pattern is logged and comes back unformatted.
QString formatPattern(QStringView pattern, const QString& localeName,
                      std::initializer_list<MessageArg> args);

// Signals every change of the current language, so that screens follow it.
class LanguageNotifier : public QObject {
  Q_OBJECT
 public:
  static LanguageNotifier& instance();

 signals:
  void languageChanged();
};

// Forgets every registration and the current locale, as at process start (tests only).
void resetMessageLookupForTests();

}  // namespace kelvu::l10n
