#ifndef _WIN32

#include "infrastructure/core/secure_storage/libsecret_secure_store.h"

#include <qcoro/qcorofuture.h>

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

// glib's headers use "signals" as a field name, which Qt defines as a macro.
#undef signals
#include <libsecret/secret.h>

namespace kelvu {

namespace {

const SecretSchema* schema() {
  static const SecretSchema s = {"com.kelvu_terminal.Setting",
                                 SECRET_SCHEMA_NONE,
                                 {
                                     {"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                     {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                     {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                 },
                                 0,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr};
  return &s;
}

// The work runs on the worker thread and hands its error back as text, raised on the caller's
// thread: exceptions do not cross QtConcurrent intact.
struct Outcome {
  QString error;
  QHash<QString, QString> entries;
  bool locked = false;
};

// Takes over a GError.
Outcome failed(GError* error, const char* what) {
  Outcome outcome{
      QStringLiteral("%1: %2").arg(QString::fromUtf8(what), QString::fromUtf8(error->message)), {}};
  g_error_free(error);
  return outcome;
}

void raiseIfFailed(const Outcome& outcome) {
  if (!outcome.error.isEmpty())
    throw SecureStoreError(outcome.error, outcome.locked ? SecureStoreError::Kind::Locked
                                                         : SecureStoreError::Kind::Store);
}

// Items of this application (with one key, or all of them). Never asks to unlock: an unlock
// would put up a password prompt that no one at a till can answer.
GList* search(const QByteArray& application, const QByteArray* key, bool loadSecrets,
              GError** error) {
  GHashTable* attributes =
      key ? secret_attributes_build(schema(), "application", application.constData(), "key",
                                    key->constData(), nullptr)
          : secret_attributes_build(schema(), "application", application.constData(), nullptr);
  const int flags = SECRET_SEARCH_ALL | (loadSecrets ? SECRET_SEARCH_LOAD_SECRETS : 0);
  GList* items = secret_service_search_sync(nullptr, schema(), attributes,
                                            static_cast<SecretSearchFlags>(flags), nullptr, error);
  g_hash_table_unref(attributes);
  return items;
}

const QString kLocked = QString::fromLatin1(SecureStoreError::kLockedText);

Outcome searchAll(const QByteArray& application) {
  GError* error = nullptr;
  GList* items = search(application, nullptr, true, &error);
  if (error) return failed(error, "cannot read the secret store");
  QHash<QString, QString> entries;
  QHash<QString, guint64> modified;
  bool locked = false;
  for (GList* l = items; l; l = l->next) {
    auto* item = static_cast<SecretItem*>(l->data);
    GHashTable* itemAttributes = secret_item_get_attributes(item);
    const auto* key = static_cast<const char*>(g_hash_table_lookup(itemAttributes, "key"));
    SecretValue* value = secret_item_get_secret(item);
    // An item whose secret did not load sits in a keyring that stayed locked; reading on
    // without it would look like a terminal that was never set up.
    if (!value) locked = true;
    if (key && value) {
      const QString name = QString::fromUtf8(key);
      // Two items for one key (the default keyring changed between runs): the newer counts.
      const guint64 when = secret_item_get_modified(item);
      if (!entries.contains(name) || when >= modified.value(name)) {
        gsize length = 0;
        const gchar* bytes = secret_value_get(value, &length);
        entries.insert(name, QString::fromUtf8(bytes, static_cast<qsizetype>(length)));
        modified.insert(name, when);
      }
    }
    if (value) secret_value_unref(value);
    g_hash_table_unref(itemAttributes);
  }
  g_list_free_full(items, g_object_unref);
  if (locked) return {kLocked, {}, true};
  return {{}, entries};
}

Outcome store(const QByteArray& application, const QString& key, const QString& value) {
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
  if (error) return failed(error, "cannot write to the secret store");
  // The default keyring is looked up, never created: creating one asks for a new password.
  SecretCollection* collection = secret_collection_for_alias_sync(
      service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
  g_object_unref(service);
  if (error) return failed(error, "cannot write to the secret store");
  if (!collection) return {QStringLiteral("the secret store has no default keyring"), {}};
  const QByteArray k = key.toUtf8();
  const QByteArray label = QStringLiteral("Kelvu: %1").arg(key).toUtf8();
  const QByteArray v = value.toUtf8();
  GHashTable* attributes = secret_attributes_build(schema(), "application", application.constData(),
                                                   "key", k.constData(), nullptr);
  SecretValue* secret = secret_value_new(v.constData(), v.size(), "text/plain");
  // A locked keyring refuses the item; unlike the convenience calls, this one does not go on
  // to ask for the password.
  SecretItem* item = secret_item_create_sync(collection, schema(), attributes, label.constData(),
                                             secret, SECRET_ITEM_CREATE_REPLACE, nullptr, &error);
  secret_value_unref(secret);
  g_hash_table_unref(attributes);
  g_object_unref(collection);
  if (item) g_object_unref(item);
  if (error) {
    if (g_error_matches(error, SECRET_ERROR, SECRET_ERROR_IS_LOCKED)) {
      g_error_free(error);
      return {QStringLiteral("the default keyring is locked"), {}, true};
    }
    return failed(error, "cannot write to the secret store");
  }
  return {};
}

Outcome clear(const QByteArray& application, const std::optional<QString>& key) {
  GError* error = nullptr;
  const QByteArray k = key ? key->toUtf8() : QByteArray();
  // Every item of this application's schema and name (or of one key), and nothing else.
  GList* items = search(application, key ? &k : nullptr, false, &error);
  if (error) return failed(error, "cannot delete from the secret store");
  bool locked = false;
  for (GList* l = items; l && !error; l = l->next) {
    auto* item = static_cast<SecretItem*>(l->data);
    // A locked item cannot be deleted without unlocking; it is reported, not skipped, or the
    // caller would take a deletion for done that is not.
    if (secret_item_get_locked(item))
      locked = true;
    else
      secret_item_delete_sync(item, nullptr, &error);
  }
  g_list_free_full(items, g_object_unref);
  if (error) return failed(error, "cannot delete from the secret store");
  if (locked) return {kLocked, {}, true};
  return {};
}

bool hasSessionBus() {
  if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  return !runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("bus")));
}

}  // namespace

LibsecretSecureStore::LibsecretSecureStore(QString application)
    : m_application(std::move(application)) {
  m_worker.setMaxThreadCount(1);
}

LibsecretSecureStore::~LibsecretSecureStore() { m_worker.waitForDone(); }

std::optional<QString> LibsecretSecureStore::unavailableReason() {
  // Without a session bus glib would try to launch one; a till has no business doing that.
  if (!hasSessionBus()) return QStringLiteral("no D-Bus session bus");
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
  if (service) g_object_unref(service);
  if (!error) return std::nullopt;
  const QString reason = QString::fromUtf8(error->message);
  g_error_free(error);
  return reason;
}

QCoro::Task<QHash<QString, QString>> LibsecretSecureStore::readAll() {
  const Outcome outcome = co_await QtConcurrent::run(&m_worker, searchAll, m_application.toUtf8());
  raiseIfFailed(outcome);
  co_return outcome.entries;
}

QCoro::Task<> LibsecretSecureStore::write(QString key, QString value) {
  raiseIfFailed(co_await QtConcurrent::run(&m_worker, store, m_application.toUtf8(), key, value));
}

QCoro::Task<> LibsecretSecureStore::remove(QString key) {
  raiseIfFailed(co_await QtConcurrent::run(&m_worker, clear, m_application.toUtf8(),
                                           std::optional<QString>(key)));
}

QCoro::Task<> LibsecretSecureStore::removeAll() {
  raiseIfFailed(co_await QtConcurrent::run(&m_worker, clear, m_application.toUtf8(),
                                           std::optional<QString>()));
}

}  // namespace kelvu

#endif
