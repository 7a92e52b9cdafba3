#pragma once
// The operating system's secret store as the settings store sees it: a flat map of text keys to
// text values that belongs to this application. Implementations never put a value into an
// error message or a log line.

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QString>
#include <stdexcept>

namespace kelvu {

class SecureStoreError : public std::runtime_error {
 public:
  explicit SecureStoreError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

class SecureStoreBackend {
 public:
  virtual ~SecureStoreBackend() = default;

  // Every entry of this application. Throws SecureStoreError when the store cannot be read.
  virtual QCoro::Task<QHash<QString, QString>> readAll() = 0;
  // Each throws SecureStoreError when the store refuses the change. Operations take effect in
  // the order in which they were called.
  virtual QCoro::Task<> write(QString key, QString value) = 0;
  virtual QCoro::Task<> remove(QString key) = 0;
  // Removes this application's entries only.
  virtual QCoro::Task<> removeAll() = 0;
};

}  // namespace kelvu
