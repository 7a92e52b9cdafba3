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
};

// Takes over a GError.
Outcome failed(GError* error, const char* what) {
  Outcome outcome{
      QStringLiteral("%1: %2").arg(QString::fromUtf8(what), QString::fromUtf8(error->message)), {}};
  g_error_free(error);
  return outcome;
}

void raiseIfFailed(const Outcome& outcome) {
  if (!outcome.error.isEmpty()) throw SecureStoreError(outcome.error);
}

Outcome searchAll(const QByteArray& application) {
  GError* error = nullptr;
  GHashTable* attributes =
      secret_attributes_build(schema(), "application", application.constData(), nullptr);
  GList* items = secret_service_search_sync(
      nullptr, schema(), attributes,
      static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK |
                                     SECRET_SEARCH_LOAD_SECRETS),
      nullptr, &error);
  g_hash_table_unref(attributes);
  if (error) return failed(error, "cannot read the secret store");
  QHash<QString, QString> entries;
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
      gsize length = 0;
      const gchar* bytes = secret_value_get(value, &length);
      entries.insert(QString::fromUtf8(key),
                     QString::fromUtf8(bytes, static_cast<qsizetype>(length)));
    }
    if (value) secret_value_unref(value);
    g_hash_table_unref(itemAttributes);
  }
  g_list_free_full(items, g_object_unref);
  if (locked) return {QStringLiteral("the secret store is locked"), {}};
  return {{}, entries};
}

Outcome store(const QByteArray& application, const QString& key, const QString& value) {
  GError* error = nullptr;
  const QByteArray k = key.toUtf8();
  const QByteArray label = QStringLiteral("Kelvu: %1").arg(key).toUtf8();
  const QByteArray v = value.toUtf8();
  secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.constData(), v.constData(),
                             nullptr, &error, "application", application.constData(), "key",
                             k.constData(), nullptr);
  if (error) return failed(error, "cannot write to the secret store");
  return {};
}

Outcome clear(const QByteArray& application, const std::optional<QString>& key) {
  GError* error = nullptr;
  if (key) {
    const QByteArray k = key->toUtf8();
    secret_password_clear_sync(schema(), nullptr, &error, "application", application.constData(),
                               "key", k.constData(), nullptr);
  } else {
    // Every item of this application's schema and name, and nothing else.
    secret_password_clear_sync(schema(), nullptr, &error, "application", application.constData(),
                               nullptr);
  }
  if (error) return failed(error, "cannot delete from the secret store");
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
