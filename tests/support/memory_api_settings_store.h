#pragma once
// An in-memory settings store for the server interface's tests; it can be told to fail.

#include <QHash>

#include "infrastructure/core/http/api_settings_store.h"

namespace kelvu::test {

class MemoryApiSettingsStore : public http::ApiSettingsStore {
 public:
  QCoro::Task<std::optional<QString>> getSecureString(QString key) override;
  QCoro::Task<> setSecureString(QString key, QString value) override;
  std::optional<QString> getString(const QString& key) override;

  void put(const QString& key, const QString& value) { m_values.insert(key, value); }
  void erase(const QString& key) { m_values.remove(key); }
  std::optional<QString> peek(const QString& key) const;
  // Every secure write so far, in order (keys only).
  QStringList writes() const { return m_writes; }

  bool failReads = false;
  bool failWrites = false;

 private:
  QHash<QString, QString> m_values;
  QStringList m_writes;
};

}  // namespace kelvu::test
