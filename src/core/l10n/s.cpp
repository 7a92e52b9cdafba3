// The hand-written part of the message accessor S; the members per key are generated.
#include <QHash>
#include <QQmlEngine>
#include <QRegularExpression>
#include <optional>
#include <stdexcept>

#include "core/l10n/formatting.h"
#include "core/l10n/message_lookup.h"
#include "core/storage/secure_store_backend.h"
#include "generated/messages.h"
#include "generated/messages_qml.h"

namespace kelvu {

namespace {

// Built on the first call and kept until the program ends. load() and current() hand out this same
// object whatever the language, so a reference a caller holds stays valid after the language
// changes.
const S& theAccessor() {
  static const S accessor;
  return accessor;
}

// "en", "ru_RU": language in lower case, region in upper case, joined by '_'.
QString canonicalName(const QString& language, const QString& region) {
  // Without a region the name is the bare language, with no trailing '_': "RU" gives "ru".
  if (region.isEmpty()) return language.toLower();
  return language.toLower() + QChar(u'_') + region.toUpper();
}

}  // namespace

// Throws until load() has run once; that first load is the caller's duty.
const S& S::current() {
  if (!l10n::hasLoaded()) throw std::logic_error("S.current read before the messages were loaded");
  return theAccessor();
}

// Splits at the first '-' or '_' only, then rebuilds the name: "EN-us" has its separator at 2, so
// "EN" and "us" become "en_US". A name without a separator is all language.
const S& S::load(const QString& localeName) {
  QString language = localeName;
  QString region;
  const qsizetype sep = localeName.indexOf(QRegularExpression(QStringLiteral("[-_]")));
  if (sep >= 0) {
    language = localeName.left(sep);
    region = localeName.mid(sep + 1);
  }
  const QString name = canonicalName(language, region);
  // The answer is not looked at: a locale without a table still becomes the current one, and its
  // lookups then give the English defaults.
  l10n::initializeMessages(name);
  l10n::setCurrentLocaleName(name);
  l10n::setLoaded();
  // Comes last, because receivers read their texts again at once: by now the table, the current
  // name and the loaded flag are all in place.
  emit l10n::LanguageNotifier::instance().languageChanged();
  return theAccessor();
}

// value() gives an empty string for a part that is not there, so a locale name without '_' loads
// as a bare language.
const S& S::load(const QLocale& locale) {
  const QStringList parts = locale.name().split(QChar(u'_'));
  return load(canonicalName(parts.value(0), parts.value(1)));
}

bool S::isSupported(const QLocale& locale) {
  // Only the language counts: "ru_KZ" is cut to "ru" and is supported.
  const QString language = locale.name().section(QChar(u'_'), 0, 0);
  return supportedLocales().contains(language);
}

QStringList S::supportedLocales() {
  return {QStringLiteral("en"), QStringLiteral("ru"), QStringLiteral("uz")};
}

QString S::text(const QString& key) {
  // The English table serves both to find the key and to supply the default text. Patterns are
  // skipped because they need arguments, so a pattern's key, like an unknown one, gives a null
  // string.
  for (const auto& entry : l10n::builtInTable(u"en"))
    if (!entry.isPattern && key == QStringView(entry.key))
      return l10n::lookupMessage(key, QStringView(entry.value));
  return {};
}

// The database's own texts for the failures a shop can meet and act on (a full or failing disk,
// a file another program holds or that is damaged), as SQLite words them, and the settings
// store's lock.
QString S::causeInWords(const QString& cause) {
  // Built once, so it holds the accessor's methods and not their texts: the words are then chosen
  // in the language that is current at each call.
  static const QHash<QString, QString (S::*)() const> known{
      {QString::fromLatin1(SecureStoreError::kLockedText), &S::causeSettingsStoreLocked},
      {QStringLiteral("disk I/O error"), &S::causeDiskError},
      {QStringLiteral("database or disk is full"), &S::causeDiskFull},
      {QStringLiteral("database is locked"), &S::causeDatabaseBusy},
      {QStringLiteral("database table is locked"), &S::causeDatabaseBusy},
      {QStringLiteral("attempt to write a readonly database"), &S::causeDatabaseReadOnly},
      {QStringLiteral("unable to open database file"), &S::causeDatabaseUnopenable},
      {QStringLiteral("file is not a database"), &S::causeDatabaseDamaged},
      {QStringLiteral("database disk image is malformed"), &S::causeDatabaseDamaged},
      {QStringLiteral("out of memory"), &S::causeOutOfMemory},
  };
  // The match is exact apart from surrounding white space. An unknown cause comes back as it was
  // given, untrimmed.
  const auto words = known.constFind(cause.trimmed());
  return words == known.cend() ? cause : (S().*words.value())();
}

QStringList S::keys() {
  QStringList keys;
  // Takes in the argument messages too, which text() does not answer.
  for (const auto& entry : l10n::builtInTable(u"en")) keys << QString::fromUtf16(entry.key);
  return keys;
}

SQml::SQml(QObject* parent) : QObject(parent) {
  // Signal joined to signal: each SQml object passes the change on to its QML bindings, and the
  // connection ends with the object.
  connect(&l10n::LanguageNotifier::instance(), &l10n::LanguageNotifier::languageChanged, this,
          &SQml::languageChanged);
}

QString SQml::localeName() const { return l10n::currentLocaleName(); }

void SQml::load(const QString& localeName) { S::load(localeName); }

void registerMessagesForQml() {
  // Calls after the first do nothing, so the types are registered once however many callers ask.
  static bool registered = false;
  if (registered) return;
  registered = true;
  qmlRegisterType<SQml>("Kelvu.Messages.Native", 1, 0, "MessagesBase");
  qmlRegisterSingletonType(QUrl(QStringLiteral("qrc:/generated/S.qml")), "Kelvu.Messages", 1, 0,
                           "S");
  qmlRegisterType<FormatBase>("Kelvu.Messages.Native", 1, 0, "FormatBase");
  qmlRegisterSingletonType(QUrl(QStringLiteral("qrc:/core/l10n/Format.qml")), "Kelvu.Messages", 1,
                           0, "Format");
}

}  // namespace kelvu
