/*
 * Fills one Injector with the recipes for the application's objects, from the secret store up to
 * the screens' state holders. configureInjection is the entry: it awaits the secret store, then
 * registers storage, database, repositories and holders, partly through the register functions
 * above it. A recipe is a lambda that looks up its dependencies when it runs, so it may name a
 * type registered further down. Factories build a new object for each request; lazy singletons
 * build one at the first request and keep it, so what separate holders share lives in the
 * singletons, above all StorageHelper and AppDatabase.
 */
#include "injection.h"

#include "application/auth/auth_bloc.h"
#include "application/auth/cashier_session.h"
#include "application/barcode_scan_listener/barcode_scan_listener_bloc.h"
#include "application/buyers_watcher/buyers_watcher_bloc.h"
#include "application/cart_quantity_form/cart_quantity_form_bloc.h"
#include "application/cart_watcher/cart_watcher_bloc.h"
#include "application/cashier_login_form/cashier_login_form_bloc.h"
#include "application/cashier_login_form/salesmen_list_counter/salesmen_list_counter_bloc.h"
#include "application/cashier_order_history/cashier_order_history_bloc.h"
#include "application/categories_watcher/categories_watcher_bloc.h"
#include "application/client_details/client_details_bloc.h"
#include "application/client_form/client_form_bloc.h"
#include "application/clients/clients_bloc.h"
#include "application/clients_list_sync/clients_list_sync_bloc.h"
#include "application/connectivity/connectivity_bloc.h"
#include "application/custom_price_form/custom_price_form_bloc.h"
#include "application/local_auth/create_passcode_form/create_passcode_form_bloc.h"
#include "application/local_auth/local_auth_bloc.h"
#include "application/login_form/login_bloc.h"
#include "application/login_sync/login_sync_bloc.h"
#include "application/order_history/order_detail_bloc.h"
#include "application/order_history/order_history_bloc.h"
#include "application/order_resync/order_resync_action_bloc.h"
#include "application/orders/orders_bloc.h"
#include "application/org_accounts/org_accounts_bloc.h"
#include "application/organization_list/organization_list_bloc.h"
#include "application/payment_methods/payment_methods_bloc.h"
#include "application/pos_terminals/pos_terminals_bloc.h"
#include "application/price_type/price_type_bloc.h"
#include "application/products_watcher/products_watcher_bloc.h"
#include "application/search_product/search_product_bloc.h"
#include "application/settings_page/settings_page_bloc.h"
#include "application/settings_products/settings_products_bloc.h"
#include "application/staff_shifts_watcher/staff_shifts_watcher_bloc.h"
#include "application/sync/sync_bloc.h"
#include "application/sync_data_info/sync_data_info_bloc.h"
#include "application/sync_organization/sync_organization_bloc.h"
#include "application/sync_success_page_bloc/sync_success_page_bloc.h"
#include "application/terminal_layout/terminal_layout_bloc.h"
#include "application/terminal_watcher/terminal_watcher_bloc.h"
#include "core/http_overrides.h"
#include "core/storage/storage_helper.h"
#include "domain/authentication/sign_in_navigator.h"
#include "domain/organizations/i_organizations_remote_repository.h"
#include "domain/sync/sync_backlog.h"
#include "domain/sync/till_owner.h"
#include "infrastructure/buyers/buyers_repository.h"
#include "infrastructure/clients/clients_repository.h"
#include "infrastructure/clients/clients_sync_dao.h"
#include "infrastructure/core/http/dio_module.h"
#include "infrastructure/core/native_logging/native_logging_service.h"
#include "infrastructure/core/network_time/sntp_client.h"
#include "infrastructure/core/printer_listing/printer_listing.h"
#include "infrastructure/core/receipt_image_cache/persistent_receipt_image_cache.h"
#include "infrastructure/core/secure_storage_module.h"
#include "infrastructure/datasources/app_database.h"
#include "infrastructure/datasources/migrations/schema_migrations.h"
#include "infrastructure/orders/order_dao.h"
#include "infrastructure/orders/orders_repository.h"
#include "infrastructure/organizations/organization_local_repository.h"
#include "infrastructure/payment_methods/payment_methods_local_repository.h"
#include "infrastructure/products/products_dao.h"
#include "infrastructure/products/products_repository.h"
#include "infrastructure/sessions/sessions_repository.h"
#include "infrastructure/sessions/user_sessions_local_repository.h"
#include "infrastructure/staff/staff_repository.h"
#include "infrastructure/sync/sync_gate.h"
#include "infrastructure/terminal/terminal_repository_impl.h"
#include "infrastructure/terminal_layout/terminal_layout_service.h"
#include "presentation/core/qml_file_saver.h"
#include "presentation/core/qml_folder_picker.h"
#include "presentation/hotkeys/hot_keys_service.h"
#include "presentation/router/app_router.h"
#include "presentation/terminal/order/platform_service/platform_service.h"
#include "presentation/widgets/custom_notification.h"
#include "theme.h"

namespace kelvu {

namespace {

// A turn at the synchronisation gate, for the holders that write the organisation's data; none
// where no gate is registered.
ExclusiveSync syncTurn(Injector& injector) {
  // Whether there is a gate is asked when a holder is built, not when its recipe is registered. A
  // gate registered after configureInjection still counts, but a holder built before that is given
  // an empty function, so the holders have to accept an empty ExclusiveSync.
  if (!injector.isRegistered<SyncGate>()) return {};
  auto gate = injector.get<SyncGate>();
  // The copied shared pointer keeps the gate alive for as long as the holder keeps this function.
  // Getting the function takes no turn: the gate is entered when the function is called.
  return [gate] { return gate->enter(); };
}

// The application shell: reachability, router, hotkeys, theme, settings page, receipt images,
// and the stand-ins of the long-lived holders whose features come later.
void registerShell(Injector& injector) {
  // Builds nothing itself but passes on what QtReachabilityClient::instance() gives. The cast
  // makes the lambda return a pointer to the interface it is registered under.
  injector.registerFactory<ReachabilityClient>([] {
    return std::static_pointer_cast<ReachabilityClient>(QtReachabilityClient::instance());
  });
  injector.registerFactory<DeviceNetwork>([&injector] {
    return std::static_pointer_cast<DeviceNetwork>(
        std::make_shared<ReachabilityNetwork>(injector.get<ReachabilityClient>()));
  });
  injector.registerFactory<NativeLoggingService>(
      [] { return std::make_shared<NativeLoggingService>(); });
  injector.registerLazySingleton<HotKeysService>([] { return std::make_shared<HotKeysService>(); });
  // One router for the process: the session-ended navigator looks it up at the moment it needs it
  // and must get the same object as other requesters.
  injector.registerLazySingleton<AppRouter>([] { return std::make_shared<AppRouter>(); });
  // Kept for the process, while AppTheme below is made anew on each request, so several themes
  // read the mode from one source. Building it also builds the database if nothing has asked for
  // it yet.
  injector.registerLazySingleton<TerminalThemeModeSource>([&injector] {
    return std::make_shared<DatabaseTerminalThemeModeSource>(injector.get<AppDatabase>());
  });
  injector.registerLazySingleton<PrinterListing>(
      [] { return std::make_shared<CupsPrinterListing>(); });

  injector.registerFactory<ConnectivityBloc>([&injector] {
    return std::make_shared<ConnectivityBloc>(injector.get<ReachabilityClient>());
  });
  // The arguments are looked up as soon as an AuthBloc is asked for, which builds the settings
  // storage and the database if they do not exist yet. The secret store must be ready by then.
  injector.registerFactory<AuthBloc>([&injector] {
    return std::make_shared<AuthBloc>(
        injector.get<ITerminalLocalRepository>(), injector.get<IOrganizationsLocalRepository>(),
        injector.get<StorageHelper>(), injector.get<IStaffLocalRepository>(),
        injector.get<IUserSessionsLocalRepository>(), injector.get<AppDatabase>(),
        injector.get<ISyncBacklogRepository>(), injector.get<ITillOwnerRepository>());
  });
  injector.registerFactory<SettingsPageBloc>([&injector] {
    return std::make_shared<SettingsPageBloc>(injector.get<StorageHelper>(),
                                              injector.get<PrinterListing>());
  });
  // Two requests give two separate themes over the same mode source and settings, so code that
  // needs the theme on display has to be handed that object instead of asking for another.
  injector.registerFactory<AppTheme>([&injector] {
    return std::make_shared<AppTheme>(injector.get<TerminalThemeModeSource>(),
                                      injector.get<StorageHelper>());
  });
  injector.registerFactory<LocalAuthBloc>([&injector] {
    // The holder reports errors through a callback, which keeps the notification widget out of its
    // dependencies. The value from secondFromEnvironment is taken anew for each holder built.
    return std::make_shared<LocalAuthBloc>(
        injector.get<StorageHelper>(), injector.get<IStaffLocalRepository>(),
        [](const QString& message) {
          CustomNotification::show(nullptr, NotificationKind::Error, message);
        },
        LocalAuthBloc::secondFromEnvironment());
  });
  injector.registerFactory<CashierLoginFormBloc>([&injector] {
    // The synchronisation turn is looked up here, with the form, so a form opened after the gate
    // is registered gets it.
    return std::make_shared<CashierLoginFormBloc>(injector.get<IStaffLocalRepository>(),
                                                  injector.get<StorageHelper>(),
                                                  injector.get<IUserSessionsLocalRepository>(),
                                                  injector.get<IOrganizationsRemoteRepository>(),
                                                  syncTurn(injector));
  });
  // Image hosts get a plain client: the back office's interceptors would send them its token.
  injector.registerLazySingleton<PersistentReceiptImageCache>([] {
    // The shared pointer takes over the client made here, so the client lives as long as the cache
    // or another holder of that pointer.
    return std::make_shared<PersistentReceiptImageCache>(
        std::shared_ptr<QNetworkAccessManager>(MyHttpOverrides::createHttpClient()));
  });
  // Two names for one cache: this recipe returns the singleton registered above, so images kept
  // through either name are found through the other.
  injector.registerLazySingleton<ReceiptImages>(
      [&injector] { return injector.get<PersistentReceiptImageCache>(); });
  // A new one for every print.
  injector.registerFactory<PlatformServiceInterface>(
      [] { return std::make_shared<PlatformService>(); });
  injector.registerFactory<SyncBloc>([&injector] {
    // As in LocalAuthBloc, the time value comes from a static function of the class and is read at
    // each build, so it is passed in and not fixed inside the holder.
    return std::make_shared<SyncBloc>(injector.get<ISyncRepository>(),
                                      injector.get<StorageHelper>(),
                                      injector.get<IOrganizationsLocalRepository>(),
                                      SyncBloc::minuteFromEnvironment());
  });
  injector.registerFactory<OrderResyncActionBloc>([&injector] {
    return std::make_shared<OrderResyncActionBloc>(injector.get<ISyncRepository>());
  });
}

// Customers, staff and shifts over the local database.
void registerPeopleData(Injector& injector) {
  injector.registerFactory<ClientsDao>(
      [&injector] { return std::make_shared<ClientsDao>(injector.get<AppDatabase>()); });
  injector.registerFactory<ClientsSyncDao>(
      [&injector] { return std::make_shared<ClientsSyncDao>(injector.get<AppDatabase>()); });
  // The repository is built once and keeps the ClientsDao it was given. A later request for
  // ClientsDao gives another object, and the two meet only in the shared database.
  injector.registerLazySingleton<IClientsLocalRepository>(
      [&injector] { return std::make_shared<ClientsRepository>(injector.get<ClientsDao>()); });
  injector.registerLazySingleton<IStaffLocalRepository>(
      [&injector] { return std::make_shared<StaffRepository>(injector.get<AppDatabase>()); });
  // One clock for the process, made from the settings at the first request. The user session
  // repositories below are new on each request, yet they take their time from this same object.
  injector.registerLazySingleton<NetworkClock>(
      [&injector] { return SntpClient::fromSettings(injector.get<StorageHelper>()); });
  // A factory, so two holders that ask for this interface get different objects. Anything they
  // must both see has to go through the database or the clock, not through a field of the
  // repository.
  injector.registerFactory<IUserSessionsLocalRepository>([&injector] {
    return std::make_shared<UserSessionsLocalRepository>(injector.get<AppDatabase>(),
                                                         injector.get<NetworkClock>());
  });
  // Not to be confused with the user sessions repository above: this one is kept for the process,
  // takes no clock, and is what the staff shifts list is given.
  injector.registerLazySingleton<ISessionsRepository>(
      [&injector] { return std::make_shared<SessionsRepository>(injector.get<AppDatabase>()); });
}

// The customer screens' state holders, a new one for every screen, and the accounts their
// balance adjustments are booked against.
void registerCustomerScreens(Injector& injector) {
  // The list, the details and the form are separate holders that are each given the one customer
  // repository and nothing else. A change made in one can reach another only by way of that
  // repository.
  injector.registerFactory<ClientsBloc>([&injector] {
    return std::make_shared<ClientsBloc>(injector.get<IClientsLocalRepository>());
  });
  injector.registerFactory<ClientDetailsBloc>([&injector] {
    return std::make_shared<ClientDetailsBloc>(injector.get<IClientsLocalRepository>());
  });
  injector.registerFactory<ClientFormBloc>([&injector] {
    return std::make_shared<ClientFormBloc>(injector.get<IClientsLocalRepository>());
  });
  injector.registerLazySingleton<FileSaver>([] { return std::make_shared<QmlFileSaver>(); });
}

// The account sign-in form and the cashiers' own forms: PIN change, salesmen count, shifts list.
void registerAccountForms(Injector& injector) {
  // Registered under the interface, so SyncSuccessPageBloc below can ask for a folder without
  // knowing that QML shows the picker.
  injector.registerLazySingleton<FolderPicker>([] { return std::make_shared<QmlFolderPicker>(); });
  injector.registerFactory<LoginBloc>(
      [&injector] { return std::make_shared<LoginBloc>(injector.get<IAuthRemoteRepository>()); });
  injector.registerFactory<CreatePasscodeFormBloc>([&injector] {
    return std::make_shared<CreatePasscodeFormBloc>(injector.get<IStaffLocalRepository>(),
                                                    injector.get<StorageHelper>());
  });
  injector.registerFactory<SalesmenListCounterBloc>([&injector] {
    return std::make_shared<SalesmenListCounterBloc>(injector.get<IStaffLocalRepository>());
  });
  injector.registerFactory<StaffShiftsWatcherBloc>([&injector] {
    return std::make_shared<StaffShiftsWatcherBloc>(injector.get<ISessionsRepository>());
  });
  // The recipe for IOrdersLocalRepository is registered only later in configureInjection. That
  // works because the lookup runs when a holder is asked for, not here.
  injector.registerFactory<CashierOrderHistoryBloc>([&injector] {
    return std::make_shared<CashierOrderHistoryBloc>(injector.get<IOrdersLocalRepository>());
  });
  // The choice of organisation and terminal after the account sign-in, the cashier list after
  // the first download, and the organisation's money accounts.
  injector.registerFactory<OrganizationListBloc>([&injector] {
    return std::make_shared<OrganizationListBloc>(injector.get<IOrganizationsRemoteRepository>());
  });
  // This holder is given the remote repository, not ITerminalLocalRepository, so the choice of
  // terminal does not depend on the local table being filled already.
  injector.registerFactory<PosTerminalsBloc>([&injector] {
    return std::make_shared<PosTerminalsBloc>(injector.get<IOrganizationsRemoteRepository>());
  });
  injector.registerFactory<SyncSuccessPageBloc>([&injector] {
    return std::make_shared<SyncSuccessPageBloc>(
        injector.get<IStaffLocalRepository>(), injector.get<StorageHelper>(),
        injector.get<FolderPicker>(), [](bool error, const QString& message) {
          // The flag picks the look of the notice: true shows the message as an error, false as a
          // success.
          CustomNotification::show(
              nullptr, error ? NotificationKind::Error : NotificationKind::Success, message);
        });
  });
  // Unlike the two choices above, the accounts come from the local organisation repository, so
  // they are there once that data has been stored on this device.
  injector.registerFactory<OrgAccountsBloc>([&injector] {
    return std::make_shared<OrgAccountsBloc>(injector.get<IOrganizationsLocalRepository>());
  });
}

}  // namespace

// Recipes capture the injector by reference and keep it after this coroutine ends, so the injector
// must stay at the same address and outlive both the recipes and the objects that hold such
// lambdas. The returned task has to finish before anything that needs storage or the database is
// asked for.
QCoro::Task<> configureInjection(Injector& injector,
                                 SecureStorageService::BackendFactory secureStore) {
  injector.setEnvironment(QStringLiteral("production"));
  SecureStorageModule secureStorageModule(std::move(secureStore));
  // Each feature registers its classes here, in the order of the registry table.

  // The secret store client itself, for the few that write to it past the settings layer.
  injector.registerFactory<SecureStoreBackend>(
      [&injector] { return injector.get<SecureStorageService>()->backend(); });
  // Awaited, because StorageHelper is built from this service and the database takes its
  // passphrase from StorageHelper. The recipe refers to the local module, which lives in this
  // coroutine's frame and so stays valid during the wait. The backend recipe above also needs this
  // service, so it must not be asked for earlier.
  co_await injector.registerSingletonAsync<SecureStorageService>(
      [&secureStorageModule] { return secureStorageModule.secureStorageService(); });

  // One helper for the process, so the holders that read and write settings go through the same
  // object and the same secret store service.
  injector.registerLazySingleton<StorageHelper>([&injector] {
    return std::make_shared<StorageHelper>(injector.get<SecureStorageService>());
  });

  // The single database behind the repositories and data-access objects here. It is built at the
  // first request, and a second recipe for it would give some of them a different AppDatabase
  // object from the others.
  injector.registerLazySingleton<AppDatabase>([&injector] {
    AppDatabaseOptions options;
    // The passphrase is read while the options are put together, before the database object
    // exists, so a failure to read it surfaces at the first request for the database and not
    // during registration.
    options.passphrase = databasePassphrase(*injector.get<StorageHelper>());
    options.schema =
        db::appSchemaHooks({db::migrationSyncRequester(injector.get<StorageHelper>())});
    return std::make_shared<AppDatabase>(std::move(options));
  });

  // Stores recipes and builds nothing: the database and the network clock it refers to come into
  // being when a repository is first asked for.
  registerPeopleData(injector);
  registerApiModule(injector);
  // A session that the back office ended ends the cashier's session too, and goes back to the
  // account sign-in page.
  injector.registerLazySingleton<ISignInNavigator>([&injector] {
    // The navigator gets three lookups instead of three objects. It can thus be built without
    // building the settings storage, the database or the router, and finds them when the session
    // ends. The user sessions lookup gives a new repository at each call, the other two give the
    // shared objects.
    return std::make_shared<SessionEndedNavigator>(
        [&injector] { return injector.get<StorageHelper>(); },
        [&injector] { return injector.get<IUserSessionsLocalRepository>(); },
        [&injector] { injector.get<AppRouter>()->replaceWithSignIn(); });
  });
  // Takes the database itself beside the remote repository, with no local repository between them,
  // so a change to the stored tables can touch this holder directly.
  injector.registerFactory<LoginSyncBloc>([&injector] {
    return std::make_shared<LoginSyncBloc>(injector.get<IAuthRemoteRepository>(),
                                           injector.get<AppDatabase>());
  });
  registerShell(injector);
  registerAccountForms(injector);
  registerCustomerScreens(injector);

  // Carts and orders: data-access objects anew on each request, repositories for the process.
  injector.registerFactory<CartsDao>(
      [&injector] { return std::make_shared<CartsDao>(injector.get<AppDatabase>()); });
  injector.registerFactory<OrdersDao>(
      [&injector] { return std::make_shared<OrdersDao>(injector.get<AppDatabase>()); });
  // OrderDao and OrdersDao are two types that differ by one letter; the orders repository below
  // takes OrdersDao.
  injector.registerFactory<OrderDao>(
      [&injector] { return std::make_shared<OrderDao>(injector.get<AppDatabase>()); });
  // Carts are stored behind the buyers repository, which is built over CartsDao. That is why the
  // cart holders below ask for IBuyersLocalRepository.
  injector.registerLazySingleton<IBuyersLocalRepository>(
      [&injector] { return std::make_shared<BuyersRepository>(injector.get<CartsDao>()); });
  injector.registerLazySingleton<IOrdersLocalRepository>([&injector] {
    // The repository takes the database and also a data-access object made over it. Both lookups
    // end at the same AppDatabase, so its own statements and those of the object work on the same
    // data.
    return std::make_shared<OrdersRepository>(injector.get<AppDatabase>(),
                                              injector.get<OrdersDao>());
  });
  // The buyers list, the cart and the quantity form are each given the same buyers repository.
  // Replacing that singleton with a factory would leave them with separate repository objects.
  injector.registerFactory<BuyersWatcherBloc>([&injector] {
    return std::make_shared<BuyersWatcherBloc>(injector.get<IBuyersLocalRepository>());
  });
  injector.registerFactory<CartWatcherBloc>([&injector] {
    return std::make_shared<CartWatcherBloc>(injector.get<IBuyersLocalRepository>());
  });
  injector.registerFactory<CartQuantityFormBloc>([&injector] {
    return std::make_shared<CartQuantityFormBloc>(injector.get<IBuyersLocalRepository>());
  });
  injector.registerFactory<OrdersBloc>(
      [&injector] { return std::make_shared<OrdersBloc>(injector.get<IOrdersLocalRepository>()); });
  injector.registerFactory<OrderHistoryBloc>([&injector] {
    return std::make_shared<OrderHistoryBloc>(injector.get<IOrdersLocalRepository>(),
                                              injector.get<StorageHelper>(),
                                              injector.get<IStaffLocalRepository>());
  });
  injector.registerFactory<OrderDetailBloc>([&injector] {
    return std::make_shared<OrderDetailBloc>(injector.get<IOrdersLocalRepository>());
  });
  // Removal has a holder of its own beside OrderDetailBloc, both over the one orders repository,
  // so the state of a removal is separate from that of the details on show.
  injector.registerFactory<OrderRemoveBloc>([&injector] {
    return std::make_shared<OrderRemoveBloc>(injector.get<IOrdersLocalRepository>());
  });
  injector.registerFactory<PaymentMethodsBloc>([&injector] {
    return std::make_shared<PaymentMethodsBloc>(injector.get<IPaymentMethodsLocalRepository>(),
                                                injector.get<StorageHelper>());
  });
  injector.registerFactory<CustomPriceFormBloc>([&injector] {
    // Errors go out through a callback, as in LocalAuthBloc; the holder itself is given the buyers
    // repository and no widget.
    return std::make_shared<CustomPriceFormBloc>(
        injector.get<IBuyersLocalRepository>(), [](const QString& message) {
          CustomNotification::show(nullptr, NotificationKind::Error, message);
        });
  });

  // Catalogue, terminals, payment methods and organisations.
  injector.registerFactory<ProductsDao>([&injector] {
    // The address is read at each build of a ProductsDao. A changed setting reaches those built
    // later, but not the ones that ProductsRepository and PriceTypeBloc were given, since both are
    // kept for the process.
    const auto placeholder =
        injector.get<StorageHelper>()->getString(QString::fromLatin1(kPlaceholderImageUrlKey));
    // A missing setting and an empty one both give the default address; other text is used as it
    // stands. The test for presence comes first because an empty optional must not be
    // dereferenced.
    return std::make_shared<ProductsDao>(injector.get<AppDatabase>(),
                                         placeholder && !placeholder->isEmpty()
                                             ? *placeholder
                                             : QString::fromLatin1(kDefaultPlaceholderImageUrl));
  });
  injector.registerLazySingleton<ITerminalLocalRepository>([&injector] {
    return std::make_shared<TerminalRepositoryImpl>(injector.get<AppDatabase>());
  });
  // New on each request, unlike the terminal and product repositories around it, so callers share
  // the organisation's data through the database and not through this object.
  injector.registerFactory<IOrganizationsLocalRepository>([&injector] {
    return std::make_shared<OrganizationLocalRepository>(injector.get<AppDatabase>());
  });
  injector.registerLazySingleton<IProductsLocalRepository>([&injector] {
    return std::make_shared<ProductsRepository>(injector.get<AppDatabase>(),
                                                injector.get<ProductsDao>());
  });
  injector.registerFactory<IPaymentMethodsLocalRepository>([&injector] {
    return std::make_shared<PaymentMethodsLocalRepository>(injector.get<AppDatabase>());
  });

  // Catalogue holders, price type, scans, the terminal and its layouts.
  injector.registerFactory<CategoriesWatcherBloc>([&injector] {
    return std::make_shared<CategoriesWatcherBloc>(injector.get<IProductsLocalRepository>());
  });
  injector.registerFactory<ProductsWatcherBloc>([&injector] {
    return std::make_shared<ProductsWatcherBloc>(injector.get<IProductsLocalRepository>());
  });
  injector.registerFactory<SearchProductBloc>([&injector] {
    return std::make_shared<SearchProductBloc>(injector.get<IProductsLocalRepository>());
  });
  injector.registerFactory<BarcodeScanListenerBloc>([&injector] {
    return std::make_shared<BarcodeScanListenerBloc>(injector.get<IProductsLocalRepository>(),
                                                     injector.get<IClientsLocalRepository>(),
                                                     injector.get<IStaffLocalRepository>());
  });
  // Kept for the process, unlike the other blocs registered here: whoever asks for it gets the
  // same object and so the same current price type state. It must not be treated as belonging to
  // one screen.
  injector.registerLazySingleton<PriceTypeBloc>([&injector] {
    return std::make_shared<PriceTypeBloc>(injector.get<ProductsDao>(),
                                           injector.get<StorageHelper>(),
                                           injector.get<ISyncRepository>());
  });
  // The service holds nothing but the pointer to StorageHelper, so the stored layouts are read
  // from there at each call and no second copy has to be kept in step.
  injector.registerLazySingleton<ITerminalLayoutService>([&injector] {
    return std::make_shared<TerminalLayoutService>(injector.get<StorageHelper>());
  });
  // Each request makes a separate watcher. Code that must follow the same terminal state has to
  // pass its watcher along, which is what the parameter of the next recipe is for.
  injector.registerFactory<TerminalWatcherBloc>([&injector] {
    return std::make_shared<TerminalWatcherBloc>(
        injector.get<ITerminalLocalRepository>(), injector.get<IStaffLocalRepository>(),
        injector.get<StorageHelper>(), injector.get<IUserSessionsLocalRepository>(),
        injector.get<IOrganizationsLocalRepository>());
  });
  // The layout holder reads the terminal of the watcher it is given: the root view gives its own.
  injector.registerFactoryParam<TerminalLayoutBloc, std::shared_ptr<TerminalWatcherBloc>>(
      [&injector](std::optional<std::shared_ptr<TerminalWatcherBloc>> watcher) {
        // Without a parameter a fresh TerminalWatcherBloc is made, which is not the one the root
        // view holds. The test asks whether a parameter was given, not whether its pointer is set:
        // a null pointer given explicitly is passed on as it is.
        return std::make_shared<TerminalLayoutBloc>(
            injector.get<ITerminalLayoutService>(), injector.get<ITerminalLocalRepository>(),
            watcher ? *watcher : injector.get<TerminalWatcherBloc>());
      });

  // The first download of an organisation, the update check and the customer list download.
  injector.registerFactory<SyncOrganizationBloc>([&injector] {
    // Nearly all the local repositories come together here because one download fills them. They
    // end at the same AppDatabase that is passed beside them, and the turn at the gate, where
    // there is one, lets the holder keep other synchronisation out while it writes.
    return std::make_shared<SyncOrganizationBloc>(
        injector.get<IOrganizationsRemoteRepository>(), injector.get<IProductsLocalRepository>(),
        injector.get<IStaffLocalRepository>(), injector.get<IClientsLocalRepository>(),
        injector.get<AppDatabase>(), injector.get<IUserSessionsLocalRepository>(),
        injector.get<IOrganizationsLocalRepository>(), injector.get<ITerminalLocalRepository>(),
        injector.get<StorageHelper>(), syncTurn(injector));
  });
  // Pairs the local products with the synchronisation repository, and unlike the download above it
  // is given no turn at the gate by this recipe.
  injector.registerFactory<SettingsProductsBloc>([&injector] {
    return std::make_shared<SettingsProductsBloc>(injector.get<IProductsLocalRepository>(),
                                                  injector.get<ISyncRepository>());
  });
  injector.registerFactory<SyncDataInfoBloc>([&injector] {
    return std::make_shared<SyncDataInfoBloc>(injector.get<IOrganizationsRemoteRepository>());
  });
  injector.registerFactory<ClientsListSyncBloc>([&injector] {
    // Given a turn at the gate like the organisation download and the cashier sign-in form, since
    // it too writes the organisation's data. Another holder that writes such data needs the same
    // argument.
    return std::make_shared<ClientsListSyncBloc>(
        injector.get<IOrganizationsRemoteRepository>(), injector.get<StorageHelper>(),
        injector.get<IClientsLocalRepository>(), ClientsListSyncBloc::kResultHold,
        syncTurn(injector));
  });
}

}  // namespace kelvu
