#include "infrastructure/core/secure_storage/file_secure_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace kelvu {

namespace {
constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

FileSecureStore::FileSecureStore(QString filePath) : m_path(std::move(filePath)) {}

QString FileSecureStore::defaultPath() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
      .filePath(QStringLiteral("secure_settings.json"));
}

QHash<QString, QString> FileSecureStore::load() const {
  QHash<QString, QString> entries;
  QFile file(m_path);
  if (!file.exists()) return entries;
  if (!file.open(QIODevice::ReadOnly))
    throw SecureStoreError(
        QStringLiteral("cannot read the settings file %1: %2").arg(m_path, file.errorString()));
  QJsonParseError parseError;
  const auto doc = QJsonDocument::fromJson(file.readAll(), &parseError);
  // The parser's message is kept out: it may quote the file's content.
  if (parseError.error != QJsonParseError::NoError || !doc.isObject())
    throw SecureStoreError(QStringLiteral("the settings file %1 is damaged").arg(m_path));
  const auto object = doc.object();
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (!it.value().isString())
      throw SecureStoreError(QStringLiteral("the settings file %1 is damaged").arg(m_path));
    entries.insert(it.key(), it.value().toString());
  }
  return entries;
}

void FileSecureStore::save(const QHash<QString, QString>& entries) const {
  const QFileInfo info(m_path);
  QDir dir = info.absoluteDir();
  if (!dir.exists()) {
    if (!dir.mkpath(QStringLiteral(".")))
      throw SecureStoreError(QStringLiteral("cannot create the folder %1").arg(dir.absolutePath()));
    QFile::setPermissions(dir.absolutePath(), kOwnerOnly | QFileDevice::ExeOwner);
  }
  QJsonObject object;
  for (auto it = entries.begin(); it != entries.end(); ++it) object.insert(it.key(), it.value());
  QSaveFile file(m_path);
  if (!file.open(QIODevice::WriteOnly))
    throw SecureStoreError(
        QStringLiteral("cannot write the settings file %1: %2").arg(m_path, file.errorString()));
  // Owner-only before the first byte goes in.
  if (!file.setPermissions(kOwnerOnly)) {
    file.cancelWriting();
    throw SecureStoreError(QStringLiteral("cannot restrict the settings file %1").arg(m_path));
  }
  file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
  if (!file.commit())
    throw SecureStoreError(
        QStringLiteral("cannot write the settings file %1: %2").arg(m_path, file.errorString()));
}

QCoro::Task<QHash<QString, QString>> FileSecureStore::readAll() { co_return load(); }

QCoro::Task<> FileSecureStore::write(QString key, QString value) {
  // Read back first: other clients of the same file may have changed it since.
  auto entries = load();
  entries.insert(key, value);
  save(entries);
  co_return;
}

QCoro::Task<> FileSecureStore::remove(QString key) {
  auto entries = load();
  if (entries.remove(key) == 0) co_return;
  save(entries);
}

QCoro::Task<> FileSecureStore::removeAll() {
  save({});
  co_return;
}

}  // namespace kelvu
