#pragma once
// The settings store for machines without a system secret store (headless machines, CI): one
// JSON file readable only by its owner. Every change replaces the whole file atomically (a
// temporary file is written, flushed to disk and renamed over the old one), so a process killed
// in the middle of a write leaves either the old store or the new one, never a mix.

#include <QHash>
#include <QString>

#include "core/storage/secure_store_backend.h"

namespace kelvu {

class FileSecureStore : public SecureStoreBackend {
 public:
  explicit FileSecureStore(QString filePath = defaultPath());

  // "secure_settings.json" in the application's data folder.
  static QString defaultPath();
  QString filePath() const { return m_path; }

  QCoro::Task<QHash<QString, QString>> readAll() override;
  QCoro::Task<> write(QString key, QString value) override;
  QCoro::Task<> remove(QString key) override;
  QCoro::Task<> removeAll() override;

  // The synchronous work behind the operations above. A file found readable by others, or in
  // a folder others can enter, is narrowed to its owner on the way.
  QHash<QString, QString> load() const;
  void save(const QHash<QString, QString>& entries) const;
  bool exists() const;
  // Removes the file itself (a missing file is already gone).
  void discard() const;

 private:
  QString m_path;
};

}  // namespace kelvu
