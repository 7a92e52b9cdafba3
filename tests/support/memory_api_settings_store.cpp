/*
 * Secure and plain reads share one lookup over a single hash, so a value that was seeded or
 * written securely is found by either.
 */
#include "support/memory_api_settings_store.h"

#include <stdexcept>

namespace kelvu::test {

QCoro::Task<std::optional<QString>> MemoryApiSettingsStore::getSecureString(QString key) {
  if (failReads) throw std::runtime_error("secure store read failed");
  co_return peek(key);
}

QCoro::Task<> MemoryApiSettingsStore::setSecureString(QString key, QString value) {
  // Thrown before the insert, so a failed write changes neither the values nor the write log.
  if (failWrites) throw std::runtime_error("secure store write failed");
  m_values.insert(key, value);
  m_writes << key;
  co_return;
}

std::optional<QString> MemoryApiSettingsStore::getString(const QString& key) { return peek(key); }

std::optional<QString> MemoryApiSettingsStore::peek(const QString& key) const {
  if (!m_values.contains(key)) return std::nullopt;
  return m_values.value(key);
}

}  // namespace kelvu::test
