#pragma once
// The settings store of a Linux till: the desktop's keyring where it can really keep the
// settings, the owner-only file otherwise. The choice is made once, when the store is first
// read, and holds for the whole run.
//
// The keyring is used only when a probe value written to it reads back; a keyring with no
// default collection, or a locked one (an auto-login kiosk), leaves the settings in the file.
// Whichever store was used last holds the settings: the file exists only while it is the one in
// use, so a file found at start-up is newer than anything in the keyring. When the keyring has
// become usable, the file's settings replace the application's entries in the keyring and the
// file is removed, once; if any step of that fails, the file stays in use for this run.

#include <memory>

#include "core/storage/secure_store_backend.h"
#include "infrastructure/core/secure_storage/file_secure_store.h"

namespace kelvu {

class KeyringOrFileStore : public SecureStoreBackend {
 public:
  // keyring is null where no Secret Service answers; unavailable then says why.
  KeyringOrFileStore(std::shared_ptr<SecureStoreBackend> keyring, QString unavailable,
                     std::shared_ptr<FileSecureStore> file);

  // The first call chooses the store.
  QCoro::Task<QHash<QString, QString>> readAll() override;
  QCoro::Task<> write(QString key, QString value) override;
  QCoro::Task<> remove(QString key) override;
  // Empties the store in use, and the other one too, so that no setting of the organisation is
  // left behind in either.
  QCoro::Task<> removeAll() override;

  // The store in use; null until the first read.
  std::shared_ptr<SecureStoreBackend> chosen() const { return m_chosen; }
  bool usesFile() const { return m_chosen && m_chosen == m_file; }

 private:
  QCoro::Task<QHash<QString, QString>> choose();
  SecureStoreBackend& inUse() const;

  std::shared_ptr<SecureStoreBackend> m_keyring;
  QString m_unavailable;
  std::shared_ptr<FileSecureStore> m_file;
  std::shared_ptr<SecureStoreBackend> m_chosen;
};

}  // namespace kelvu
