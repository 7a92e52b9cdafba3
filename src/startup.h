#pragma once
// The start-up sequence, apart from main() so that it can run with stand-ins in tests.

#include <qcoro/qcorotask.h>

#include <QString>
#include <functional>
#include <memory>

#include "core/crash_reporter.h"
#include "core/startup_log.h"
#include "core/storage_health.h"
#include "core/system_hotkeys.h"

namespace kelvu {

struct StartupSteps {
  StartupLog log;
  std::shared_ptr<SystemHotkeys> hotkeys = SystemHotkeys::platform();
  std::function<void()> trustCertificate;
  std::function<QCoro::Task<>()> configure;
  // The settings store to check; none while no store is registered.
  std::function<std::shared_ptr<StorageHealth>()> storage;
  CrashReporter::Options crashReporter;
  // Read once the registry is configured; replaces the endpoint above when set.
  std::function<QString()> crashReportEndpoint;
  // Runs the root view.
  std::function<void()> runApp;
};

// Steps 1 to 6 of start-up. Throws when the certificate or the registry fails: start-up ends
// there and the root view never runs.
QCoro::Task<> runStartup(StartupSteps steps);

// The production steps.
StartupSteps productionStartupSteps(std::function<void()> runApp);

}  // namespace kelvu
