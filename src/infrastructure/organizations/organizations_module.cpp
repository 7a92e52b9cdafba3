/*
 * Wires the organisation repository to its REST service through closures that look up their
 * dependencies when they run.
 */
#include "infrastructure/organizations/organizations_module.h"

#include "infrastructure/organizations/organizations_repository.h"

namespace kelvu {

void registerOrganizationsApi(Injector& injector) {
  // Both closures hold the injector by reference, so it must outlive them.
  injector.registerLazySingleton<OrganizationsApiService>([&injector] {
    return OrganizationsApiServiceModule::apiService(injector.get<http::HttpClient>());
  });
  injector.registerFactory<IOrganizationsRemoteRepository>([&injector] {
    return std::make_shared<OrganizationsRepository>(injector.get<OrganizationsApiService>());
  });
}

}  // namespace kelvu
