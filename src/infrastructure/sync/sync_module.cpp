/*
 * Wires the synchronisation classes into the injector. The lambdas run when something is
 * requested, not at registration, so the DAOs and other services they ask for may be registered
 * later, but before first use. They hold the injector by reference, so it must outlive its
 * registrations.
 */
#include "infrastructure/sync/sync_module.h"

#include "infrastructure/core/receipt_image_cache/persistent_receipt_image_cache.h"
#include "infrastructure/sync/sync_backlog_repository.h"
#include "infrastructure/sync/sync_repository.h"
#include "infrastructure/sync/till_owner_repository.h"
#include "infrastructure/sync/till_wipe.h"

namespace kelvu {

void registerSyncApi(Injector& injector) {
  injector.registerLazySingleton<SyncApiService>(
      [&injector] { return SyncApiServiceModule::apiService(injector.get<http::HttpClient>()); });
  // Must stay a singleton: the repositories and TillWipe exclude one another only by entering the
  // same gate.
  injector.registerLazySingleton<SyncGate>([] { return std::make_shared<SyncGate>(); });
  injector.registerFactory<ISyncBacklogRepository>([&injector] {
    return std::make_shared<SyncBacklogRepository>(injector.get<AppDatabase>());
  });
  injector.registerFactory<ITillOwnerRepository>([&injector] {
    return std::make_shared<TillOwnerRepository>(injector.get<AppDatabase>());
  });
  injector.registerFactory<TillWipe>([&injector] {
    return std::make_shared<TillWipe>(injector.get<SyncGate>(), injector.get<ISyncBacklogRepository>(),
                                      injector.get<AppDatabase>(), injector.get<StorageHelper>());
  });
  injector.registerFactory<ISyncRepository>([&injector] {
    SyncRepository::Dependencies deps;
    deps.orderDao = injector.get<OrderDao>();
    deps.clientsSyncDao = injector.get<ClientsSyncDao>();
    deps.api = injector.get<SyncApiService>();
    deps.organizations = injector.get<IOrganizationsRemoteRepository>();
    deps.products = injector.get<IProductsLocalRepository>();
    deps.organizationsLocal = injector.get<IOrganizationsLocalRepository>();
    deps.clients = injector.get<IClientsLocalRepository>();
    deps.sessions = injector.get<IUserSessionsLocalRepository>();
    deps.settings = injector.get<StorageHelper>();
    // The image cache is optional. Without it the pointer stays null, and storeOrganization()
    // returns before fetching the receipt images. The check runs again for each new repository.
    if (injector.isRegistered<PersistentReceiptImageCache>())
      deps.receiptImages = injector.get<PersistentReceiptImageCache>();
    // SyncRepository skips the gate when this is null, so leaving it out would let passes overlap
    // a wipe.
    deps.gate = injector.get<SyncGate>();
    return std::make_shared<SyncRepository>(std::move(deps));
  });
}

}  // namespace kelvu
