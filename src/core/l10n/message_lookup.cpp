/*
 * Finds the text of a message in the current language and fills in its arguments. The state sits
 * in one Registry behind one mutex: initializeMessages() registers a built-in table,
 * setCurrentLocaleName() chooses the name to look under, and lookupMessage() takes the entry from
 * the matching table or falls back on the English text its caller passed. Texts with arguments
 * then go through an ICU MessageFormat cached by locale and pattern.
 */
#include "core/l10n/message_lookup.h"

#include <unicode/msgfmt.h>
#include <unicode/plurrule.h>

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <memory>

#include "core/logging.h"

namespace kelvu::l10n {

namespace {

// isPattern separates ICU patterns from plain text. Each lookupMessage() overload accepts one kind
// and uses the English text when the entry is of the other.
struct Message {
  QString value;
  bool isPattern = false;
};

struct MessageTable {
  QString name;
  QHash<QString, Message> messages;
};

const QStringList& tableNames() {
  static const QStringList names{QStringLiteral("en"), QStringLiteral("ru"), QStringLiteral("uz")};
  return names;
}

icu::UnicodeString toIcu(QStringView text) {
  return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()),
                            static_cast<int32_t>(text.size()));
}

QString fromIcu(const icu::UnicodeString& text) {
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// These methods do not lock, so the caller holds `mutex` during the call and while it uses a
// returned formatter. QMutex is not recursive: calling one of the public functions that lock it
// while holding it would hang.
class Registry {
 public:
  QMutex mutex;
  // Absent until the first successful initializeMessages(): until then every lookup answers its
  // English default.
  std::optional<QHash<QString, const MessageTable*>> registered;
  QString currentLocale;
  bool loaded = false;
  // The last current-locale name served and the table found for it, which spares the name
  // matching on every lookup.
  std::optional<QString> rememberedName;
  const MessageTable* rememberedTable = nullptr;
  // The key holds both the locale and the pattern text, so entries stay right when the language
  // changes or the registry is reset.
  std::map<QString, std::unique_ptr<icu::MessageFormat>> formats;

  // Built on first use and kept for the life of the process.
  const MessageTable* findExact(const QString& name) {
    // The registry keeps raw pointers to these tables, so each sits in its own unique_ptr and none
    // is removed.
    static std::map<QString, std::unique_ptr<MessageTable>> tables;
    // Checked first because tables[name] would add an entry for an unknown name.
    if (!tableNames().contains(name)) return nullptr;
    auto& slot = tables[name];
    if (!slot) {
      slot = std::make_unique<MessageTable>();
      slot->name = name;
      for (const auto& entry : builtInTable(name))
        slot->messages.insert(QString::fromUtf16(entry.key),
                              Message{QString::fromUtf16(entry.value), entry.isPattern});
    }
    return slot.get();
  }

  const MessageTable* findGeneratedMessagesFor(const QString& name) {
    auto match = matchLocale(name, [this](const QString& n) { return findExact(n) != nullptr; });
    return match ? findExact(*match) : nullptr;
  }

  void registerLocale(const QString& name) {
    if (registered->contains(name)) return;
    const QString canonical = canonicalizedLocale(name);
    if (const MessageTable* table = findGeneratedMessagesFor(canonical)) {
      registered->insert(name, table);
      registered->insert(canonical, table);
    }
    // The remembered result for this name may be "no table", from a lookup made before it was
    // registered; forgetting it makes the next lookup match again.
    if (rememberedName == name) {
      rememberedName.reset();
      rememberedTable = nullptr;
    }
  }

  const MessageTable* currentTable() {
    if (!registered) return nullptr;
    if (rememberedName != currentLocale) {
      auto match =
          matchLocale(currentLocale, [this](const QString& n) { return registered->contains(n); });
      rememberedName = currentLocale;
      // With no match the name is not in the map and value() gives null. That is remembered too,
      // so repeated misses also skip the matching.
      rememberedTable = registered->value(match.value_or(currentLocale), nullptr);
    }
    return rememberedTable;
  }

  icu::MessageFormat* format(QStringView pattern, const QString& localeName) {
    const QString cacheKey = localeName + QChar(u'\n') + pattern.toString();
    auto& slot = formats[cacheKey];
    if (!slot) {
      UErrorCode status = U_ZERO_ERROR;
      UParseError parseError;
      auto fmt = std::make_unique<icu::MessageFormat>(
          toIcu(pattern), icu::Locale(localeName.toUtf8().constData()), parseError, status);
      if (U_FAILURE(status)) {
        devLogError(QStringLiteral("invalid message pattern \"%1\": %2")
                        .arg(pattern, QString::fromUtf8(u_errorName(status))),
                    QStringLiteral("MessageLookup"));
        // Erasing the empty entry leaves `slot` dangling, so it must not be used after this. The
        // pattern is parsed and logged again on its next use.
        formats.erase(cacheKey);
        return nullptr;
      }
      slot = std::move(fmt);
    }
    return slot.get();
  }
};

Registry& registry() {
  static Registry* instance = new Registry;  // lives for the whole process
  return *instance;
}

int separatorIndex(const QString& name) {
  for (int i = 0; i < name.size(); ++i)
    if (name[i] == u'-' || name[i] == u'_') return i;
  return -1;
}

// The caller holds the registry mutex, since the formatter is shared. Both failure paths return
// the raw pattern, so the reader sees text with unfilled placeholders instead of nothing.
QString formatLocked(Registry& r, QStringView pattern, const QString& localeName,
                     std::initializer_list<MessageArg> args) {
  icu::MessageFormat* fmt = r.format(pattern, localeName);
  if (!fmt) return pattern.toString();
  std::vector<icu::UnicodeString> names;
  std::vector<icu::Formattable> values;
  names.reserve(args.size());
  values.reserve(args.size());
  for (const auto& arg : args) {
    names.emplace_back(reinterpret_cast<const UChar*>(arg.name));
    if (const auto* number = std::get_if<qint64>(&arg.value))
      values.emplace_back(static_cast<int64_t>(*number));
    else
      values.emplace_back(toIcu(std::get<QString>(arg.value)));
  }
  icu::UnicodeString result;
  UErrorCode status = U_ZERO_ERROR;
  fmt->format(names.data(), values.data(), static_cast<int32_t>(values.size()), result, status);
  if (U_FAILURE(status)) {
    devLogError(QStringLiteral("cannot format \"%1\": %2")
                    .arg(pattern, QString::fromUtf8(u_errorName(status))),
                QStringLiteral("MessageLookup"));
    return pattern.toString();
  }
  return fromIcu(result);
}

}  // namespace

QString canonicalizedLocale(const QString& name) {
  if (name.size() <= 4) return name;
  int sep = -1;
  if (name[2] == u'-' || name[2] == u'_')
    sep = 2;
  else if (name[3] == u'-' || name[3] == u'_')
    sep = 3;
  if (sep < 0) return name;
  QString region = name.mid(sep + 1);
  // Parts shorter than four characters are upper-cased and longer ones keep their case: "pt-br"
  // becomes "pt_BR", and "uz-Latn" becomes "uz_Latn".
  if (region.size() < 4) region = region.toUpper();
  return name.left(sep) + QChar(u'_') + region;
}

QString shortLocale(const QString& name) {
  const int sep = separatorIndex(name);
  if (sep >= 0) return name.left(sep).toLower();
  return name.size() <= 3 ? name.toLower() : name;
}

std::optional<QString> matchLocale(const QString& name,
                                   const std::function<bool(const QString&)>& accepted) {
  // Goes from the exact name to the loosest form: "ru-ru" is tried as "ru-ru", "ru_RU" and "ru".
  // The answer is the form that was accepted, not the name given.
  for (const QString& candidate : {name, canonicalizedLocale(name), shortLocale(name)})
    if (accepted(candidate)) return candidate;
  return std::nullopt;
}

bool initializeMessages(const QString& localeName) {
  auto match = matchLocale(localeName, [](const QString& n) { return tableNames().contains(n); });
  // An unsupported name returns before the registry is touched, so what was registered earlier
  // stays in use.
  if (!match) return false;
  Registry& r = registry();
  QMutexLocker lock(&r.mutex);
  if (!r.registered) r.registered.emplace();
  r.registerLocale(*match);
  return true;
}

QString currentLocaleName() {
  Registry& r = registry();
  QMutexLocker lock(&r.mutex);
  return r.currentLocale;
}

// Stores the name without matching it against the registered tables and without emitting
// languageChanged. The next lookup sees that it differs from the remembered name and does the
// matching then.
void setCurrentLocaleName(const QString& localeName) {
  Registry& r = registry();
  QMutexLocker lock(&r.mutex);
  r.currentLocale = localeName;
}

bool hasLoaded() {
  Registry& r = registry();
  QMutexLocker lock(&r.mutex);
  return r.loaded;
}

void setLoaded() {
  Registry& r = registry();
  QMutexLocker lock(&r.mutex);
  r.loaded = true;
}

QString lookupMessage(QStringView key, QStringView englishDefault) {
  Registry& r = registry();
  QMutexLocker lock(&r.mutex);
  if (const MessageTable* table = r.currentTable()) {
    auto it = table->messages.constFind(key.toString());
    // A pattern is passed over here, because its placeholders would be shown unfilled.
    if (it != table->messages.constEnd() && !it->isPattern) return it->value;
  }
  return englishDefault.toString();
}

QString lookupMessage(QStringView key, QStringView englishPattern,
                      std::initializer_list<MessageArg> args) {
  Registry& r = registry();
  QMutexLocker lock(&r.mutex);
  QStringView pattern = englishPattern;
  if (const MessageTable* table = r.currentTable()) {
    auto it = table->messages.constFind(key.toString());
    // `pattern` may now view the table's own string, which stays valid because tables are kept for
    // the whole process.
    if (it != table->messages.constEnd() && it->isPattern) pattern = it->value;
  }
  // Before any language is current the English text follows English rules, not the system's.
  return formatLocked(r, pattern,
                      r.currentLocale.isEmpty() ? QStringLiteral("en") : r.currentLocale, args);
}

QString formatPattern(QStringView pattern, const QString& localeName,
                      std::initializer_list<MessageArg> args) {
  Registry& r = registry();
  QMutexLocker lock(&r.mutex);
  return formatLocked(r, pattern, localeName, args);
}

QStringList registeredLocales() {
  Registry& r = registry();
  QMutexLocker lock(&r.mutex);
  QStringList names = r.registered ? r.registered->keys() : QStringList();
  names.sort();
  return names;
}

// Reads the built-in entries directly, so it needs neither the mutex nor a registered language.
bool tableHasKey(QStringView language, QStringView key) {
  for (const auto& entry : builtInTable(language))
    if (key == QStringView(entry.key)) return true;
  return false;
}

QString pluralCategory(double count, const QString& localeName) {
  // Exactly 1 takes "one" whatever the rules say; other whole-valued reals are integers.
  if (count == 1.0) return QStringLiteral("one");
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::PluralRules> rules(
      icu::PluralRules::forLocale(icu::Locale(localeName.toUtf8().constData()), status));
  if (U_FAILURE(status) || !rules) return QStringLiteral("other");
  // ICU reads a whole-valued double without visible decimals, so 2.0 counts as 2.
  return fromIcu(rules->select(count));
}

LanguageNotifier& LanguageNotifier::instance() {
  static LanguageNotifier* notifier = new LanguageNotifier;  // outlives every QML engine
  return *notifier;
}

// Puts lookups back to their English defaults. Built tables and parsed patterns stay, since they
// do not depend on what is registered. The remembered name and table must go too, or a later
// lookup could serve the old table.
void resetMessageLookupForTests() {
  Registry& r = registry();
  QMutexLocker lock(&r.mutex);
  r.registered.reset();
  r.currentLocale.clear();
  r.loaded = false;
  r.rememberedName.reset();
  r.rememberedTable = nullptr;
}

}  // namespace kelvu::l10n

#include "moc_message_lookup.cpp"
