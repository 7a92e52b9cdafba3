// ctest-label: integration
// A login keyring that is locked, with no one to unlock it (an auto-login kiosk): nothing asks
// for its password, and settings go to the owner-only file. A process of its own: a locked
// keyring stays locked for the whole process.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/logging.h"
#include "core/storage/secure_storage_service.h"
#include "infrastructure/core/secure_storage/file_secure_store.h"
#include "infrastructure/core/secure_storage/libsecret_secure_store.h"
#include "support/async.h"
#include "support/secret_service_daemon.h"

using namespace kelvu;

namespace {

using test::SecretServiceDaemon;

class LockedKeyring : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!daemon.isRunning()) GTEST_SKIP() << "no Secret Service: " << daemon.error().toStdString();
    if (!daemon.isLocked()) {
      // What a run before the lock left in the keyring.
      test::await(LibsecretSecureStore().write("accessToken", "eyJ.before-the-lock.sig"));
      ASSERT_TRUE(daemon.lockAll());
    }
  }
  SecretServiceDaemon& daemon = SecretServiceDaemon::shared(SecretServiceDaemon::Keyring::Login);
};

TEST_F(LockedKeyring, ItsStoreFailsTheLoadInsteadOfLookingEmpty) {
  SecureStorageService service(std::make_shared<LibsecretSecureStore>());
  try {
    test::await(service.initialize());
    FAIL() << "a locked keyring loaded";
  } catch (const SecureStoreError& e) {
    EXPECT_STREQ(e.what(), "the secret store is locked");
  }
  EXPECT_FALSE(daemon.promptWasAsked());
}

TEST_F(LockedKeyring, ATokenSurvivesARestartInTheSettingsFileAndNothingPrompts) {
  QTemporaryDir dir;
  const QString file = dir.filePath("Kelvu/secure_settings.json");
  const QString token = "eyJhbGciOiJIUzI1NiJ9.c2VjcmV0LXRva2Vu.sig";
  LogCapture log;
  auto next = test::writeAndRestart(file, "accessToken", token);
  EXPECT_EQ(next->getString("accessToken"), token);
  EXPECT_EQ(FileSecureStore(file).load().value("accessToken"), token);
  EXPECT_TRUE(
      log.contains("System secret store unavailable (the default keyring is locked); "
                   "settings are kept in " +
                   file))
      << log.text().toStdString();

  // The organisation's log-out empties the file; the locked keyring's entry is reported, and
  // can never come back over the file's settings.
  test::await(next->deleteAll());
  EXPECT_EQ(FileSecureStore(file).load(), (QHash<QString, QString>{}));
  EXPECT_TRUE(log.contains("Entries left in the system secret store: the secret store is locked"));
  EXPECT_EQ(test::startPlatformSettings(file)->getString("accessToken"), std::nullopt);
  EXPECT_FALSE(log.contains(token));
  EXPECT_FALSE(daemon.promptWasAsked());
}

}  // namespace
