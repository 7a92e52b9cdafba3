#pragma once
// Sets the registry up for the server interface against a fresh fake back office: the real
// settings store over an in-memory secret store, a counting sign-in navigator, the API
// module, and the API endpoint pointed at the fake server. Undone when it goes.

#include <QStringList>
#include <memory>

#include "core/injector.h"
#include "core/storage/storage_helper.h"
#include "infrastructure/core/http/api_config.h"
#include "infrastructure/core/http/http_client.h"
#include "support/fake_server/fake_back_office.h"
#include "support/in_memory_secure_store.h"

namespace kelvu::test {

// Remembers the keys written, in order.
class RecordingSecureStore : public InMemorySecureStore {
 public:
  QCoro::Task<> write(QString key, QString value) override;
  QStringList writtenKeys;
};

class ApiHarness {
 public:
  ApiHarness();
  ~ApiHarness();
  ApiHarness(const ApiHarness&) = delete;
  ApiHarness& operator=(const ApiHarness&) = delete;

  // A new client as the registry makes it.
  std::shared_ptr<http::HttpClient> client() const;
  // Stores a token pair issued by the server, as a signed-in terminal holds it.
  TokenPair signIn(std::chrono::seconds accessLifetime = std::chrono::hours(1));
  int signInNavigations() const { return *m_navigations; }

  // The settings, through the real settings store.
  void put(const QString& key, const QString& value);
  void erase(const QString& key);
  std::optional<QString> peek(const QString& key);

  FakeBackOffice server;
  std::shared_ptr<RecordingSecureStore> secrets = std::make_shared<RecordingSecureStore>();
  std::shared_ptr<StorageHelper> settings;
  http::ApiConfig& config;

 private:
  http::ApiConfig m_savedConfig;
  std::shared_ptr<SecureStorageService> m_service;
  std::shared_ptr<int> m_navigations = std::make_shared<int>(0);
};

}  // namespace kelvu::test
