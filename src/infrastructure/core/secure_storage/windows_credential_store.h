#pragma once
// The settings store in the Windows credential store: one generic credential per key, named
// with the application's prefix, so that reading all entries is one enumeration by that prefix
// and deleting all of them leaves other applications' credentials alone.

#ifdef _WIN32

#include <QString>

#include "core/storage/secure_store_backend.h"

namespace kelvu {

class WindowsCredentialStore : public SecureStoreBackend {
 public:
  static inline const QString kDefaultPrefix = QStringLiteral("kelvu_terminal/");

  explicit WindowsCredentialStore(QString prefix = kDefaultPrefix);

  QCoro::Task<QHash<QString, QString>> readAll() override;
  QCoro::Task<> write(QString key, QString value) override;
  QCoro::Task<> remove(QString key) override;
  QCoro::Task<> removeAll() override;

 private:
  QString m_prefix;
};

}  // namespace kelvu

#endif
