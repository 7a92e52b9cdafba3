/*
 * Runs the start-up steps as a coroutine: hotkeys, certificate and registry first, then the
 * settings store, and last the crash reporter, which is handed the function that runs the
 * application. Standard exceptions from the hotkeys or the store are logged and passed over, while
 * a certificate or registry error is thrown to whoever awaits the task.
 */
#include "startup.h"
#include "core/error_text.h"

#include <exception>
#include <stdexcept>

#include "core/http_overrides.h"
#include "core/logging.h"
#include "core/storage/storage_helper.h"
#include "injection.h"

namespace kelvu {

namespace {


QCoro::Task<> unregisterHotkeys(const StartupSteps& steps) {
  try {
    steps.hotkeys->unregisterAll();
  } catch (const std::exception& e) {
    const auto text = QString::fromUtf8(e.what());
    devLogError(QStringLiteral("Error unregistering hotkeys: ") + text);
    steps.log.append(QStringLiteral("[Error] ") + text);
  }
  co_return;
}

QCoro::Task<> checkStorage(const StartupSteps& steps) {
  if (!steps.storage) co_return;
  try {
    // This local shared pointer keeps the store alive across both awaits.
    auto storage = steps.storage();
    co_await storage->waitForInitialization();
    if (!co_await storage->isHealthy()) devLog(QStringLiteral("SecureStorage health check failed"));
    devLog(QStringLiteral("Storage services initialized successfully"));
  } catch (const std::exception& e) {
    const auto text = QString::fromUtf8(e.what());
    devLogError(QStringLiteral("Error initializing storage services: ") + text);
    steps.log.append(QStringLiteral("[Storage Error] ") + text);
  }
}

}  // namespace

// The steps are taken by value so that they live in this coroutine's frame; the helper tasks hold
// only references to them.
QCoro::Task<> runStartup(StartupSteps steps) {
  // The three tasks start together and are awaited as a group; a failure of the certificate or
  // the registry ends start-up only after all three have finished.
  auto hotkeys = unregisterHotkeys(steps);
  std::exception_ptr certificateError;
  try {
    if (steps.trustCertificate) steps.trustCertificate();
  } catch (...) {
    certificateError = std::current_exception();
  }
  std::exception_ptr configureError;
  try {
    if (steps.configure) co_await steps.configure();
  } catch (...) {
    configureError = std::current_exception();
  }
  co_await hotkeys;
  // When both failed, the certificate's error is the one thrown and the registry's is dropped.
  if (certificateError) std::rethrow_exception(certificateError);
  if (configureError) std::rethrow_exception(configureError);

  // Comes after the registry is configured because the production store is looked up there.
  co_await checkStorage(steps);

  auto crashReporter = steps.crashReporter;
  if (steps.crashReportEndpoint) crashReporter.endpoint = steps.crashReportEndpoint();
  CrashReporter::instance().init(crashReporter, steps.runApp);
}

StartupSteps productionStartupSteps(std::function<void()> runApp) {
  // The registry lookups sit inside lambdas and happen only when a step runs, so the steps can be
  // built before anything is registered.
  StartupSteps steps;
  steps.trustCertificate = [] { MyHttpOverrides::installWithAsset(); };
  steps.configure = [] { return configureInjection(appInjector()); };
  steps.storage = []() -> std::shared_ptr<StorageHealth> {
    return appInjector().get<SecureStorageService>();
  };
  steps.crashReportEndpoint = [] { return appInjector().get<StorageHelper>()->crashReportEndpoint(); };
  steps.runApp = std::move(runApp);
  return steps;
}

}  // namespace kelvu
