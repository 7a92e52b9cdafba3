// ctest-label: integration
// A Secret Service that has no keyring to keep anything in, as a daemon started on demand on a
// kiosk: settings go to the owner-only file, and nothing asks for a password. A process of its
// own, for the daemon of a process cannot change.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/logging.h"
#include "infrastructure/core/secure_storage/file_secure_store.h"
#include "support/app_process.h"
#include "support/async.h"
#include "support/paths.h"
#include "support/secret_service_daemon.h"

using namespace kelvu;
using namespace std::chrono_literals;

namespace {

using test::SecretServiceDaemon;

class NoKeyring : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!daemon.isRunning()) GTEST_SKIP() << "no Secret Service: " << daemon.error().toStdString();
  }
  SecretServiceDaemon& daemon = SecretServiceDaemon::shared(SecretServiceDaemon::Keyring::None);
  QTemporaryDir dir;
};

TEST_F(NoKeyring, ATokenSurvivesARestartInTheSettingsFile) {
  const QString file = dir.filePath("Kelvu/secure_settings.json");
  const QString token = "eyJhbGciOiJIUzI1NiJ9.c2VjcmV0LXRva2Vu.sig";
  LogCapture log;
  auto next = test::writeAndRestart(file, "accessToken", token);
  EXPECT_EQ(next->getString("accessToken"), token);
  EXPECT_EQ(FileSecureStore(file).load(), (QHash<QString, QString>{{"accessToken", token}}));
  EXPECT_EQ(log.text().count("System secret store unavailable (the secret store has no default "
                             "keyring); settings are kept in " +
                             file),
            2)
      << log.text().toStdString();
  EXPECT_FALSE(log.contains(token));
  EXPECT_FALSE(daemon.promptWasAsked());
}

TEST_F(NoKeyring, TheProgramStartsWithItsSettingsInTheFileAndAHealthyStore) {
  test::AppProcess app;
  app.environment().insert("QT_QPA_PLATFORM", "offscreen");
  app.environment().insert("DBUS_SESSION_BUS_ADDRESS", daemon.busAddress());
  const QString file =
      app.environment().value("XDG_DATA_HOME") + "/Kelvu/Kelvu/secure_settings.json";
  app.captureLog();
  app.start();
  ASSERT_TRUE(app.process().waitForStarted(10000));
  EXPECT_TRUE(
      test::waitUntil([&] { return app.log().contains("Storage services initialized"); }, 30s))
      << app.log().toStdString();
  EXPECT_FALSE(app.log().contains("health check failed")) << app.log().toStdString();
  EXPECT_TRUE(app.log().contains("settings are kept in " + file));
  EXPECT_EQ(test::fileMode(file), 0600u);
  EXPECT_EQ(test::fileMode(QFileInfo(file).absolutePath()), 0700u);
  EXPECT_EQ(app.process().state(), QProcess::Running);
  EXPECT_FALSE(daemon.promptWasAsked());
}

}  // namespace
