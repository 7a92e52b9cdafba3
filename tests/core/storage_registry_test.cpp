// ctest-label: integration
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/logging.h"
#include "core/storage/storage_helper.h"
#include "injection.h"
#include "startup.h"
#include "support/app_process.h"
#include "support/async.h"
#include "support/in_memory_secure_store.h"

using namespace kelvu;
using namespace std::chrono_literals;

namespace {

// Configuration waits for the load before it hands anything out, so the service is ready at once
// and plain getters can be used without a warning.
TEST(StorageRegistry, ConfigurationHandsOutTheLoadedStoreAndOneSettingsLayer) {
  Injector injector;
  auto store =
      std::make_shared<test::InMemorySecureStore>(QHash<QString, QString>{{"language", "en"}});
  test::await(configureInjection(injector, [store] { return store; }));

  auto service = injector.get<SecureStorageService>();
  EXPECT_TRUE(service->isReady());
  // Shared pointers compare by address, so these checks prove that a single object is handed out,
  // not merely an equal one. Two helpers would each keep a cache and could answer differently.
  EXPECT_EQ(service, injector.get<SecureStorageService>());
  EXPECT_EQ(injector.get<StorageHelper>(), injector.get<StorageHelper>());
  EXPECT_EQ(injector.get<StorageHelper>()->getString(StorageKeys::language), "en");
  EXPECT_EQ(injector.get<SecureStoreBackend>(), store);
  EXPECT_EQ(store->reads, 1);
}

// The load's error has to leave configureInjection() before the service is registered. Otherwise
// later code could fetch a service whose operations all fail.
TEST(StorageRegistry, AnUnreadableStoreFailsTheConfiguration) {
  Injector injector;
  auto store = std::make_shared<test::InMemorySecureStore>();
  store->failReads = true;
  EXPECT_THROW(test::await(configureInjection(injector, [store] { return store; })),
               SecureStoreError);
  EXPECT_FALSE(injector.isRegistered<SecureStorageService>());
}

// Runs the production steps in their real order. Only those that would touch the machine are
// replaced: the certificate, the store and the log file.
TEST(StorageRegistry, StartUpChecksTheStoreAndTakesTheCrashReportEndpointFromIt) {
  const QString endpoint = "https://4e7d1c90b2f5a3e8d6c0b9a7f1e2d3c4@reports.example/42";
  auto store = std::make_shared<test::InMemorySecureStore>(
      QHash<QString, QString>{{"crashReportEndpoint", endpoint}});
  int runs = 0;
  auto steps = productionStartupSteps([&] { ++runs; });
  steps.trustCertificate = [] {};
  steps.configure = [store] { return configureInjection(appInjector(), [store] { return store; }); };
  steps.log = StartupLog(QDir::temp().filePath("kelvu-storage-registry-startup-log.txt"));
  LogCapture log;
  test::await(runStartup(steps));

  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(log.contains("Storage services initialized successfully"));
  EXPECT_FALSE(log.contains("health check failed"));
  EXPECT_FALSE(store->entries.contains("_validation_test"));
  // The address is rebuilt from the setting: the part before the @ is left out, and the trailing
  // 42 goes between "api" and "store".
  EXPECT_EQ(CrashReporter::instance().storeUrl().toString(),
            "https://reports.example/api/42/store/");
  // The reporter and the injector belong to the whole process, so both are reset to keep this
  // test's endpoint and store out of later tests.
  CrashReporter::instance().init({}, {});
  appInjector().reset();
}

// The real program on a machine without a Secret Service (no session bus here).
class HeadlessStart : public ::testing::Test {
 protected:
  // The offscreen platform lets Qt start without a display.
  void SetUp() override {
    app.environment().insert("QT_QPA_PLATFORM", "offscreen");
    QDir().mkpath(QFileInfo(storePath()).absolutePath());
  }
  // Built from the environment the child process gets, so the test looks at the same file the
  // program writes.
  QString storePath() {
    return app.environment().value("XDG_DATA_HOME") + "/Kelvu/Kelvu/secure_settings.json";
  }
  test::AppProcess app;
};

TEST_F(HeadlessStart, SettingsGoToAnOwnerOnlyFileAndTheProbeLeavesNoKey) {
  // Removes the directory made in SetUp(), so the program has to create it itself.
  QDir(QFileInfo(storePath()).absolutePath()).removeRecursively();
  app.start();
  ASSERT_TRUE(app.process().waitForStarted(10000));
  // An unreadable file gives "missing" and not empty text, so a failed wait shows which of the two
  // it was.
  auto content = [&] {
    QFile f(storePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
  };
  // The health probe writes its key and deletes it again.
  EXPECT_TRUE(test::waitUntil([&] { return content() == "{}"; }, 30s)) << content().toStdString();
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(storePath()).constData(), &st), 0);
  // The mask drops the file type bits. 0600 lets the owner read and write and gives nobody else
  // access.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(app.process().state(), QProcess::Running);
}

}  // namespace
