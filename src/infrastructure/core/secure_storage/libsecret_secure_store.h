#pragma once
// The settings store in the desktop's Secret Service (through libsecret): one item per key, each
// carrying an attribute that names the application, so that reading all entries is one search
// and deleting all of them leaves other applications' items alone.
//
// libsecret's calls block, so they run one after another on a worker thread of their own; the
// operations still take effect in the order they were called.
//
// Nothing here ever asks the desktop to unlock or create a keyring: that would put up a password
// prompt, and the call would wait for an answer that no one at a till gives. A locked keyring,
// or none, makes the operation fail instead.

#ifndef _WIN32

#include <QString>
#include <QThreadPool>
#include <optional>

#include "core/storage/secure_store_backend.h"

namespace kelvu {

class LibsecretSecureStore : public SecureStoreBackend {
 public:
  static inline const QString kDefaultApplication = QStringLiteral("kelvu_terminal");

  explicit LibsecretSecureStore(QString application = kDefaultApplication);
  ~LibsecretSecureStore() override;

  // Why no Secret Service can be used here (no session bus, or nobody answers on it); nothing
  // when one answers. Never starts a session bus of its own.
  static std::optional<QString> unavailableReason();

  QCoro::Task<QHash<QString, QString>> readAll() override;
  QCoro::Task<> write(QString key, QString value) override;
  QCoro::Task<> remove(QString key) override;
  QCoro::Task<> removeAll() override;

 private:
  QString m_application;
  QThreadPool m_worker;
};

}  // namespace kelvu

#endif
