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
  enum class Kind {
    Store,           // the store refused or could not be reached
    Locked,          // the store is locked, and unlocking it would ask for a password
    FileUnreadable,  // the settings file exists but cannot be opened
    FileDamaged,     // the settings file holds something that is not a settings map
  };
  // The whole text of a Locked error: the lock is all there is to say, and the messages say it
  // in the user's language.
  static constexpr const char* kLockedText = "the secret store is locked";

  explicit SecureStoreError(const QString& message, Kind kind = Kind::Store, QString file = {})
      : std::runtime_error(message.toStdString()), m_kind(kind), m_file(std::move(file)) {}

  Kind kind() const { return m_kind; }
  // The file the error concerns; empty for a store that is not a file.
  const QString& file() const { return m_file; }

 private:
  Kind m_kind;
  QString m_file;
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
