/*
 * Keeps string settings as one flat JSON object in a single file. load() reads the whole map and
 * save() replaces the whole file; write() and remove() are a load, a change in memory and a save.
 * The task operations await nothing, so the file work is done on the calling thread. Failures are
 * thrown as SecureStoreError, and those from load() tell an unreadable file from a damaged one.
 */
#include "infrastructure/core/secure_storage/file_secure_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include "core/utils/owner_only.h"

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
  // A missing file is an empty store, not an error, so the first write() can start from nothing.
  if (!file.exists()) return entries;
  // Both checks run before the loop looks at either result; when both fail, the folder's problem
  // is the one reported.
  for (const auto& problem :
       {ensureOwnerOnlyFolder(QFileInfo(m_path).absolutePath()), narrowToOwner(m_path)}) {
    if (problem) throw SecureStoreError(*problem, SecureStoreError::Kind::FileUnreadable, m_path);
  }
  if (!file.open(QIODevice::ReadOnly))
    throw SecureStoreError(
        QStringLiteral("cannot read the settings file %1: %2").arg(m_path, file.errorString()),
        SecureStoreError::Kind::FileUnreadable, m_path);
  const auto damaged = [this] {
    return SecureStoreError(QStringLiteral("the settings file %1 is damaged").arg(m_path),
                            SecureStoreError::Kind::FileDamaged, m_path);
  };
  QJsonParseError parseError;
  const auto doc = QJsonDocument::fromJson(file.readAll(), &parseError);
  // The parser's message is kept out: it may quote the file's content.
  if (parseError.error != QJsonParseError::NoError || !doc.isObject()) throw damaged();
  const auto object = doc.object();
  for (auto it = object.begin(); it != object.end(); ++it) {
    // One value that is not a string, as in {"a":1}, refuses the whole file. Skipping the entry
    // would let the next save() erase it for good.
    if (!it.value().isString()) throw damaged();
    entries.insert(it.key(), it.value().toString());
  }
  return entries;
}

void FileSecureStore::save(const QHash<QString, QString>& entries) const {
  if (const auto problem = ensureOwnerOnlyFolder(QFileInfo(m_path).absolutePath()))
    throw SecureStoreError(*problem);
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
  // The result needs no check here: QSaveFile remembers a failed write, and commit() then returns
  // false and leaves the old file in place.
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
  // An unknown key ends here, so the file is neither rewritten nor created for it.
  if (entries.remove(key) == 0) co_return;
  save(entries);
}

QCoro::Task<> FileSecureStore::removeAll() {
  // Leaves a file holding an empty object, so exists() stays true afterwards; discard() is what
  // removes the file. KeyringOrFileStore relies on that difference when it chooses a store.
  save({});
  co_return;
}

bool FileSecureStore::exists() const { return QFileInfo::exists(m_path); }

void FileSecureStore::discard() const {
  QFile file(m_path);
  if (file.exists() && !file.remove())
    throw SecureStoreError(
        QStringLiteral("cannot remove the settings file %1: %2").arg(m_path, file.errorString()));
}

}  // namespace kelvu
