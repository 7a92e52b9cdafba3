#include "support/api_harness.h"

#include "domain/authentication/sign_in_navigator.h"
#include "infrastructure/core/http/dio_module.h"

namespace kelvu::test {

namespace {
class CountingNavigator : public ISignInNavigator {
 public:
  explicit CountingNavigator(std::shared_ptr<int> count) : m_count(std::move(count)) {}
  void replaceWithSignIn() override { ++*m_count; }

 private:
  std::shared_ptr<int> m_count;
};
}  // namespace

ApiHarness::ApiHarness()
    : config(http::ApiConfig::current()), m_savedConfig(http::ApiConfig::current()) {
  auto& registry = getIt();
  registry.reset();
  registry.registerSingleton<http::ApiSettingsStore>(store);
  registry.registerSingleton<ISignInNavigator>(std::make_shared<CountingNavigator>(m_navigations));
  registerApiModule(registry);
  config.apiEndpoint = server.baseUrl();
  config.preparedDatabaseUrl = server.origin() + QStringLiteral("/files/db.sqlite");
  config.connectTimeout = std::chrono::seconds(5);
  config.receiveTimeout = std::chrono::seconds(5);
  config.sendTimeout = std::chrono::seconds(5);
}

ApiHarness::~ApiHarness() {
  http::ApiConfig::current() = m_savedConfig;
  getIt().reset();
}

std::shared_ptr<http::HttpClient> ApiHarness::client() const {
  return getIt().get<http::HttpClient>();
}

TokenPair ApiHarness::signIn(std::chrono::seconds accessLifetime) {
  const auto pair = server.issueTokens(accessLifetime);
  store->put(QStringLiteral("accessToken"), pair.access);
  store->put(QStringLiteral("refreshToken"), pair.refresh);
  return pair;
}

}  // namespace kelvu::test
