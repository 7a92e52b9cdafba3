/*
 * Checks how the injector builds, shares and selects the objects registered with it. A test
 * registers a factory for a type and then asks get() for that type; the counter or the id in the
 * result shows which factory ran and how often. GoogleTest makes a new fixture for each test, so
 * no registration carries over from one test to the next.
 */
#include <gtest/gtest.h>

#include "core/injector.h"
#include "support/async.h"

using namespace kelvu;

namespace {

struct Service {
  int id;
};
struct Client {
  QString baseUrl;
};
struct NeverRegistered {};

class InjectorTest : public ::testing::Test {
 protected:
  Injector injector;
  int built = 0;
};

TEST_F(InjectorTest, FactoryBuildsAfreshAndLazySingletonOnce) {
  // The counter is raised inside the factory, so it counts constructions and not requests: two
  // get() calls leave it at 2.
  injector.registerFactory<Service>([this] { return std::make_shared<Service>(Service{++built}); });
  EXPECT_NE(injector.get<Service>(), injector.get<Service>());
  EXPECT_EQ(built, 2);

  built = 0;
  // Registering Service a second time replaces the plain factory above. The counter was set back
  // to 0 first, so it counts the new factory alone.
  injector.registerLazySingleton<Service>([this] { return std::make_shared<Service>(Service{++built}); });
  EXPECT_EQ(built, 0) << "nothing is built before the first request";
  EXPECT_EQ(injector.get<Service>(), injector.get<Service>());
  EXPECT_EQ(built, 1);
}

TEST_F(InjectorTest, AsyncSingletonIsReadyWhenRegistrationCompletes) {
  test::Gate loaded;
  auto registration = injector.registerSingletonAsync<Service>([&]() -> QCoro::Task<std::shared_ptr<Service>> {
    co_await loaded.wait();
    co_return std::make_shared<Service>(Service{7});
  });
  // The factory is still suspended at the closed gate, so the type must not be visible yet.
  // Opening the gate lets the registration finish.
  EXPECT_FALSE(injector.isRegistered<Service>());
  loaded.open();
  test::await(std::move(registration));
  auto first = injector.get<Service>();
  EXPECT_EQ(first->id, 7);
  EXPECT_EQ(first, injector.get<Service>());
}

TEST_F(InjectorTest, ParamFactoryUsesTheDefaultWithoutArgument) {
  injector.registerFactoryParam<Client, QString>([](std::optional<QString> base) {
    return std::make_shared<Client>(Client{base.value_or("https://default/api/")});
  });
  EXPECT_EQ(injector.get<Client>()->baseUrl, "https://default/api/");
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // arguments.
  EXPECT_EQ((injector.get<Client, QString>(QString("https://x/")))->baseUrl, "https://x/");
}

TEST_F(InjectorTest, OnlyRegistrationsForTheCurrentEnvironmentApply) {
  injector.setEnvironment("production");
  for (const char* env : {"dTest", "dProd", "production"}) {
    const QString name = env;
    injector.registerFactory<Client>([name] { return std::make_shared<Client>(Client{name}); },
                                     {name});
  }
  EXPECT_EQ(injector.get<Client>()->baseUrl, "production");
  // The current environment is "production", so a registration limited to "dTest" is dropped and
  // leaves the type unknown.
  injector.registerFactory<Service>([] { return std::make_shared<Service>(Service{1}); }, {"dTest"});
  EXPECT_FALSE(injector.isRegistered<Service>());
}

TEST_F(InjectorTest, UnregisteredTypeFailsNamingTheType) {
  try {
    injector.get<NeverRegistered>();
    FAIL() << "expected an error";
  } catch (const RegistryError& e) {
    EXPECT_NE(std::string(e.what()).find("NeverRegistered"), std::string::npos) << e.what();
  }
}

}  // namespace
