#pragma once
// Sets the registry up for the server interface against a fresh fake back office: an
// in-memory settings store, a counting sign-in navigator, the API module, and the API
// endpoint pointed at the fake server. Undone when it goes.

#include <memory>

#include "core/injector.h"
#include "infrastructure/core/http/api_config.h"
#include "infrastructure/core/http/http_client.h"
#include "support/fake_server/fake_back_office.h"
#include "support/memory_api_settings_store.h"

namespace kelvu::test {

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

  FakeBackOffice server;
  std::shared_ptr<MemoryApiSettingsStore> store = std::make_shared<MemoryApiSettingsStore>();
  http::ApiConfig& config;

 private:
  http::ApiConfig m_savedConfig;
  std::shared_ptr<int> m_navigations = std::make_shared<int>(0);
};

}  // namespace kelvu::test
