#include "infrastructure/core/secure_storage/keyring_or_file_store.h"

#include "core/error_text.h"
#include "core/logging.h"
#include "core/storage/secure_storage_service.h"

namespace kelvu {

namespace {

void log(const QString& message) { devLog(message, SecureStorageService::kLogSource); }
void logError(const QString& message) { devLogError(message, SecureStorageService::kLogSource); }

// Whether the keyring really keeps a value: the same write and read-back as the health check.
QCoro::Task<QHash<QString, QString>> probe(SecureStoreBackend& keyring) {
  static const QString value = QStringLiteral("test_value");
  const QString& key = SecureStorageService::kValidationKey;
  co_await keyring.write(key, value);
  auto entries = co_await keyring.readAll();
  if (entries.value(key) != value)
    throw SecureStoreError(QStringLiteral("a value written to it did not read back"));
  co_await keyring.remove(key);
  entries.remove(key);
  co_return entries;
}

// Replaces the application's entries in the keyring with the given ones and checks them.
QCoro::Task<> replaceAll(SecureStoreBackend& keyring, QHash<QString, QString> entries) {
  co_await keyring.removeAll();
  for (auto it = entries.cbegin(); it != entries.cend(); ++it)
    co_await keyring.write(it.key(), it.value());
  if (co_await keyring.readAll() != entries)
    throw SecureStoreError(QStringLiteral("the moved settings did not read back"));
}

}  // namespace

KeyringOrFileStore::KeyringOrFileStore(std::shared_ptr<SecureStoreBackend> keyring,
                                       QString unavailable, std::shared_ptr<FileSecureStore> file)
    : m_keyring(std::move(keyring)),
      m_unavailable(std::move(unavailable)),
      m_file(std::move(file)) {}

QCoro::Task<QHash<QString, QString>> KeyringOrFileStore::readAll() {
  if (!m_chosen) co_return co_await choose();
  co_return co_await m_chosen->readAll();
}

QCoro::Task<QHash<QString, QString>> KeyringOrFileStore::choose() {
  QString reason = m_unavailable;
  if (m_keyring) {
    std::optional<QHash<QString, QString>> held;
    try {
      held = co_await probe(*m_keyring);
    } catch (...) {
      reason = errorText(std::current_exception());
    }
    if (held && !m_file->exists()) {
      m_chosen = m_keyring;
      co_return *held;
    }
    if (held) {
      // The file was in use last: its settings are the current ones. A damaged file ends the
      // load here and is left as it is.
      const auto moved = m_file->load();
      try {
        co_await replaceAll(*m_keyring, moved);
        m_file->discard();
        m_chosen = m_keyring;
        log(QStringLiteral("Settings moved from %1 into the system secret store (%2 items)")
                .arg(m_file->filePath())
                .arg(moved.size()));
        co_return moved;
      } catch (...) {
        reason = QStringLiteral("moving the settings into it failed: ") +
                 errorText(std::current_exception());
      }
    }
  }
  log(QStringLiteral("System secret store unavailable (%1); settings are kept in %2")
          .arg(reason, m_file->filePath()));
  m_chosen = m_file;
  co_return co_await m_file->readAll();
}

SecureStoreBackend& KeyringOrFileStore::inUse() const {
  if (!m_chosen)
    throw SecureStoreError(QStringLiteral("the settings store was used before it was read"));
  return *m_chosen;
}

QCoro::Task<> KeyringOrFileStore::write(QString key, QString value) {
  co_await inUse().write(key, value);
}

QCoro::Task<> KeyringOrFileStore::remove(QString key) { co_await inUse().remove(key); }

QCoro::Task<> KeyringOrFileStore::removeAll() {
  co_await inUse().removeAll();
  if (m_chosen == m_keyring) {
    // A file left behind would be taken for the newer settings at the next start.
    m_file->discard();
    co_return;
  }
  if (!m_keyring) co_return;
  try {
    co_await m_keyring->removeAll();
  } catch (...) {
    // What stays in a keyring that cannot be changed now is replaced by the file's settings
    // once the keyring can be used again.
    logError(QStringLiteral("Entries left in the system secret store: ") +
             errorText(std::current_exception()));
  }
}

}  // namespace kelvu
