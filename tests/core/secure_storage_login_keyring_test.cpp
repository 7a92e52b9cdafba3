// ctest-label: integration
// A Secret Service with an unlocked login keyring: settings live in the keyring, and settings
// that an earlier run had to keep in the file move there once. A process of its own, for the
// daemon of a process cannot change.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/logging.h"
#include "infrastructure/core/secure_storage/file_secure_store.h"
#include "infrastructure/core/secure_storage/libsecret_secure_store.h"
#include "support/async.h"
#include "support/secret_service_daemon.h"

using namespace kelvu;

namespace {

using Entries = QHash<QString, QString>;
using test::SecretServiceDaemon;

// Looks at the same settings from both sides: the service as the program starts it, and a direct
// keyring client plus the file's path to see where an entry really landed.
class LoginKeyring : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!daemon.isRunning()) GTEST_SKIP() << "no Secret Service: " << daemon.error().toStdString();
    // The daemon is shared by the tests of this process, so entries of an earlier test would still
    // be there.
    test::await(keyring.removeAll());
  }
  QString file() const { return dir.filePath("Kelvu/secure_settings.json"); }

  SecretServiceDaemon& daemon = SecretServiceDaemon::shared(SecretServiceDaemon::Keyring::Login);
  LibsecretSecureStore keyring;
  QTemporaryDir dir;
  LogCapture log;
};

TEST_F(LoginKeyring, ATokenSurvivesARestartInTheKeyring) {
  const QString token = "eyJhbGciOiJIUzI1NiJ9.c2VjcmV0LXRva2Vu.sig";
  auto next = test::writeAndRestart(file(), "accessToken", token);
  EXPECT_EQ(next->getString("accessToken"), token);
  EXPECT_EQ(test::await(keyring.readAll()), (Entries{{"accessToken", token}}));
  // With a usable keyring the token must not also lie in the settings file.
  EXPECT_FALSE(QFile::exists(file()));
  EXPECT_FALSE(log.contains("unavailable"));
  EXPECT_FALSE(daemon.promptWasAsked());
}

TEST_F(LoginKeyring, SettingsAnEarlierRunKeptInTheFileMoveIntoTheKeyringOnce) {
  const Entries settings{{"accessToken", "eyJ.newer.sig"}, {"language", "uz"}};
  FileSecureStore(file()).save(settings);
  // Both stores now hold accessToken with different values. The file's value has to win, and
  // language, which the keyring lacks, has to arrive with it.
  test::await(keyring.write("accessToken", "eyJ.older.sig"));

  auto first = test::startPlatformSettings(file());
  EXPECT_EQ(first->getString("accessToken"), "eyJ.newer.sig");
  EXPECT_EQ(test::await(keyring.readAll()), settings);
  EXPECT_FALSE(QFile::exists(file()));

  // Changed after the move: a second import of the old settings would bring back "uz".
  test::await(first->write("language", "en"));
  auto next = test::startPlatformSettings(file());
  EXPECT_EQ(next->getString("language"), "en");
  // The capture spans both starts, so a count of one means that the second start moved nothing.
  EXPECT_EQ(log.text().count("Settings moved from"), 1);
  EXPECT_FALSE(log.contains("newer"));
}

TEST_F(LoginKeyring, DeleteAllLeavesNoSettingInEitherStore) {
  auto service = test::startPlatformSettings(file());
  test::await(service->write("accessToken", "eyJ.a.b"));
  test::await(service->deleteAll());
  EXPECT_EQ(test::await(keyring.readAll()), Entries{});
  EXPECT_FALSE(QFile::exists(file()));
  // A fresh start would pick up a token left in either the keyring or the file, so this covers
  // both.
  EXPECT_EQ(test::startPlatformSettings(file())->getString("accessToken"), std::nullopt);
}

}  // namespace
