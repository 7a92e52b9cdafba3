#pragma once
// The part of the settings store that the server interface reads and writes: the tokens
// (secure, asynchronous) and the interface language (synchronous).

#include <qcoro/qcorotask.h>

#include <QString>
#include <optional>

namespace kelvu::http {

class ApiSettingsStore {
 public:
  virtual ~ApiSettingsStore() = default;
  // Raise the store's error.
  virtual QCoro::Task<std::optional<QString>> getSecureString(QString key) = 0;
  virtual QCoro::Task<> setSecureString(QString key, QString value) = 0;
  // Never raises.
  virtual std::optional<QString> getString(const QString& key) = 0;
};

}  // namespace kelvu::http
