/*
 * Puts a fake back office behind the process-wide registry and API configuration while the object
 * lives. Tests take a client from the registry and read or write settings through the same
 * StorageHelper it was given. Because that state is global, two harnesses alive at once would
 * overwrite each other's setup.
 */
#include "support/api_harness.h"

#include "domain/authentication/sign_in_navigator.h"
#include "infrastructure/core/http/dio_module.h"
#include "support/async.h"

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

// A key is recorded after the base write completes, so a write that throws leaves no entry, and a
// key written twice is listed twice.
QCoro::Task<> RecordingSecureStore::write(QString key, QString value) {
  co_await InMemorySecureStore::write(key, value);
  writtenKeys << key;
}

ApiHarness::ApiHarness()
    : config(http::ApiConfig::current()), m_savedConfig(http::ApiConfig::current()) {
  m_service = std::make_shared<SecureStorageService>(secrets);
  await(m_service->initialize());
  settings = std::make_shared<StorageHelper>(m_service);
  auto& registry = appInjector();
  registry.reset();
  registry.registerSingleton<StorageHelper>(settings);
  registry.registerSingleton<ISignInNavigator>(std::make_shared<CountingNavigator>(m_navigations));
  registerApiModule(registry);
  // config refers to ApiConfig::current() itself, so these assignments reach whatever reads it;
  // m_savedConfig was copied earlier, in the initialiser list, and the destructor writes it back.
  config.apiEndpoint = server.baseUrl();
  config.preparedDatabaseUrl = server.origin() + QStringLiteral("/files/db.sqlite");
  config.connectTimeout = std::chrono::seconds(5);
  config.receiveTimeout = std::chrono::seconds(5);
  config.sendTimeout = std::chrono::seconds(5);
}

ApiHarness::~ApiHarness() {
  http::ApiConfig::current() = m_savedConfig;
  appInjector().reset();
}

std::shared_ptr<http::HttpClient> ApiHarness::client() const {
  return appInjector().get<http::HttpClient>();
}

void ApiHarness::put(const QString& key, const QString& value) {
  await(settings->setSecureString(key, value));
}

void ApiHarness::erase(const QString& key) { await(settings->remove(key)); }

std::optional<QString> ApiHarness::peek(const QString& key) {
  return await(settings->getSecureString(key));
}

TokenPair ApiHarness::signIn(std::chrono::seconds accessLifetime) {
  const auto pair = server.issueTokens(accessLifetime);
  put(QStringLiteral("accessToken"), pair.access);
  put(QStringLiteral("refreshToken"), pair.refresh);
  return pair;
}

}  // namespace kelvu::test
