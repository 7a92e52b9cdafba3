// ctest-label: integration
#include <gtest/gtest.h>

#include "core/storage/storage_helper.h"
#include "domain/authentication/i_auth_remote_repository.h"
#include "domain/authentication/sign_in_navigator.h"
#include "domain/organizations/i_organizations_remote_repository.h"
#include "infrastructure/auth/auth_api_service.h"
#include "infrastructure/core/http/api_config.h"
#include "infrastructure/core/http/auth_interceptor.h"
#include "infrastructure/organizations/organizations_api_service.h"
#include "injection.h"
#include "presentation/router/app_router.h"
#include "support/async.h"
#include "support/in_memory_secure_store.h"

using namespace kelvu;

namespace {

// Configures the whole injector over an in-memory secure store, then asks for types twice to learn
// which are shared and which are made anew for each request.
TEST(ApiRegistry, ClientsServicesAndTheWayBackToSignIn) {
  Injector injector;
  auto store = std::make_shared<test::InMemorySecureStore>();
  // Lookups start only after this asynchronous registration has finished; the store comes in
  // through a factory.
  test::await(configureInjection(injector, [store] { return store; }));

  auto first = injector.get<http::HttpClient>();
  auto second = injector.get<http::HttpClient>();
  EXPECT_NE(first, second);
  EXPECT_EQ(first->options().baseUrl, http::ApiConfig::current().apiEndpoint);
  EXPECT_TRUE(first->options().baseUrl.endsWith("/api/"));
  EXPECT_EQ(first->options().connectTimeout, std::chrono::seconds(10));
  EXPECT_EQ(first->options().receiveTimeout, std::chrono::seconds(15));
  EXPECT_EQ(first->options().sendTimeout, std::chrono::seconds(10));
  // Five links, in order, the fourth shared by every client.
  ASSERT_EQ(first->interceptors().size(), 5u);
  // Position 0 differs between the two clients while position 3 is the same object, so whatever
  // the auth interceptor holds is common to both.
  EXPECT_NE(first->interceptors()[0], second->interceptors()[0]);
  EXPECT_EQ(first->interceptors()[3], second->interceptors()[3]);
  EXPECT_TRUE(std::dynamic_pointer_cast<http::AuthInterceptor>(first->interceptors()[3]));

  EXPECT_EQ(injector.get<AuthApiService>(), injector.get<AuthApiService>());
  // A repository is new on each request, but the API service is one shared object.
  EXPECT_NE(injector.get<IAuthRemoteRepository>(), injector.get<IAuthRemoteRepository>());
  EXPECT_EQ(injector.get<OrganizationsApiService>(), injector.get<OrganizationsApiService>());
  EXPECT_NE(injector.get<IOrganizationsRemoteRepository>(),
            injector.get<IOrganizationsRemoteRepository>());

  // Navigator and router are resolved separately, so this passes only if both work on the same
  // route stack. Exact equality also means nothing stays beneath the login route.
  injector.get<ISignInNavigator>()->replaceWithSignIn();
  EXPECT_EQ(injector.get<AppRouter>()->currentNames(), QStringList{"LoginFormRoute"});
}

}  // namespace
