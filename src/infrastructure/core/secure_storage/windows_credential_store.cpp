/*
 * Keeps settings as UTF-8 blobs in generic credentials whose target name is the prefix followed by
 * the key. Writing and deleting add the prefix and reading cuts it off, so callers see bare keys.
 * The Win32 calls block the calling thread, and failures leave the coroutines as SecureStoreError.
 */
#ifdef _WIN32

#include "infrastructure/core/secure_storage/windows_credential_store.h"

#include <wincred.h>
#include <windows.h>

namespace kelvu {

namespace {

// Call this straight after the failed call: another Win32 call may overwrite the thread's error
// code.
QString lastError(const char* what) {
  return QStringLiteral("%1 (error %2)").arg(QString::fromUtf8(what)).arg(GetLastError());
}

std::wstring wide(const QString& text) { return text.toStdWString(); }

QHash<QString, QString> enumerate(const QString& prefix) {
  QHash<QString, QString> entries;
  DWORD count = 0;
  PCREDENTIALW* credentials = nullptr;
  const std::wstring filter = wide(prefix + QLatin1Char('*'));
  if (!CredEnumerateW(filter.c_str(), 0, &count, &credentials)) {
    // No match is reported as an error, but here it means an empty store.
    if (GetLastError() == ERROR_NOT_FOUND) return entries;
    throw SecureStoreError(lastError("cannot read the credential store"));
  }
  for (DWORD i = 0; i < count; ++i) {
    const auto* c = credentials[i];
    const QString name = QString::fromWCharArray(c->TargetName);
    if (!name.startsWith(prefix)) continue;
    // With the prefix "kelvu_terminal/", the target "kelvu_terminal/theme" yields the key "theme".
    // The blob has no terminator, so its size is passed.
    entries.insert(name.mid(prefix.size()),
                   QString::fromUtf8(reinterpret_cast<const char*>(c->CredentialBlob),
                                     static_cast<qsizetype>(c->CredentialBlobSize)));
  }
  // Frees the array with its names and blobs; the entries hold their own copies by now.
  CredFree(credentials);
  return entries;
}

// A credential that is already gone counts as deleted.
void deleteOne(const QString& target) {
  const std::wstring name = wide(target);
  if (!CredDeleteW(name.c_str(), CRED_TYPE_GENERIC, 0) && GetLastError() != ERROR_NOT_FOUND)
    throw SecureStoreError(lastError("cannot delete from the credential store"));
}

}  // namespace

WindowsCredentialStore::WindowsCredentialStore(QString prefix) : m_prefix(std::move(prefix)) {}

QCoro::Task<QHash<QString, QString>> WindowsCredentialStore::readAll() {
  co_return enumerate(m_prefix);
}

QCoro::Task<> WindowsCredentialStore::write(QString key, QString value) {
  QByteArray blob = value.toUtf8();
  // The limit applies to encoded bytes, not characters: "é" takes two.
  if (blob.size() > CRED_MAX_CREDENTIAL_BLOB_SIZE)
    throw SecureStoreError(
        QStringLiteral("the value of %1 is too long for the credential store").arg(key));
  // The credential only points into target and blob, so both must outlive CredWriteW.
  std::wstring target = wide(m_prefix + key);
  CREDENTIALW credential{};
  credential.Type = CRED_TYPE_GENERIC;
  credential.TargetName = target.data();
  credential.CredentialBlobSize = static_cast<DWORD>(blob.size());
  credential.CredentialBlob = reinterpret_cast<LPBYTE>(blob.data());
  credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
  if (!CredWriteW(&credential, 0))
    throw SecureStoreError(lastError("cannot write to the credential store"));
  co_return;
}

QCoro::Task<> WindowsCredentialStore::remove(QString key) {
  deleteOne(m_prefix + key);
  co_return;
}

QCoro::Task<> WindowsCredentialStore::removeAll() {
  // The first failure throws and leaves the remaining credentials in place.
  for (const auto& key : enumerate(m_prefix).keys()) deleteOne(m_prefix + key);
  co_return;
}

}  // namespace kelvu

#endif
