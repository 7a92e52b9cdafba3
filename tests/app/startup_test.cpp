#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/logging.h"
#include "startup.h"
#include "support/async.h"

using namespace kelvu;
using namespace std::chrono_literals;

namespace {

class FailingHotkeys : public SystemHotkeys {
 public:
  void unregisterAll() override { throw std::runtime_error("hotkey registry refused"); }
};

class FakeStorage : public StorageHealth {
 public:
  bool healthy = true;
  bool throws = false;
  QCoro::Task<> waitForInitialization() override {
    // Thrown inside a coroutine, so the error is kept in the task and raised where it is awaited,
    // not at the call.
    if (throws) throw std::runtime_error("store unreadable");
    co_return;
  }
  QCoro::Task<bool> isHealthy() override { co_return healthy; }
};

class StartupTest : public ::testing::Test {
 protected:
  // The lambdas hold the fixture's `this`, so the steps must not outlive the test. No hotkeys are
  // assigned here.
  StartupSteps steps() {
    StartupSteps s;
    s.log = StartupLog(dir.filePath(StartupLog::kFileName));
    s.trustCertificate = [] {};
    s.configure = []() -> QCoro::Task<> { co_return; };
    s.storage = [this] { return storage; };
    s.runApp = [this] { ++appRuns; };
    return s;
  }
  QStringList startupLogLines() {
    QFile f(dir.filePath(StartupLog::kFileName));
    // A file that cannot be opened reads as no lines, the same as an empty one; a test that needs
    // the file to be absent has to ask for that itself.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  }
  QTemporaryDir dir;
  std::shared_ptr<FakeStorage> storage = std::make_shared<FakeStorage>();
  int appRuns = 0;
  LogCapture log;
};

TEST_F(StartupTest, CleanStartRunsTheAppAndWritesNoStartupLog) {
  test::await(runStartup(steps()));
  EXPECT_EQ(appRuns, 1);
  EXPECT_FALSE(QFile::exists(dir.filePath(StartupLog::kFileName)));
  EXPECT_TRUE(log.contains("Storage services initialized successfully"));
}

TEST_F(StartupTest, HotkeyFailureAppendsOneErrorLineAndStartupGoesOn) {
  auto s = steps();
  s.hotkeys = std::make_shared<FailingHotkeys>();
  test::await(runStartup(s));
  EXPECT_EQ(appRuns, 1);
  EXPECT_EQ(startupLogLines(), QStringList{"[Error] hotkey registry refused"});
  EXPECT_TRUE(log.contains("Error unregistering hotkeys: hotkey registry refused"));
}

TEST_F(StartupTest, FailedHealthCheckIsLoggedAndTheAppStillStarts) {
  storage->healthy = false;
  test::await(runStartup(steps()));
  const auto lines = log.lines();
  // A list search by regular expression must match the whole entry, so the leading .* takes up
  // whatever precedes the message.
  const auto failed = lines.indexOf(QRegularExpression(".*SecureStorage health check failed"));
  const auto ok = lines.indexOf(QRegularExpression(".*Storage services initialized successfully"));
  ASSERT_GE(failed, 0);
  // A missing success line gives index -1 and fails here too, as `failed` is at least 0.
  EXPECT_GT(ok, failed);
  EXPECT_EQ(appRuns, 1);
  EXPECT_TRUE(startupLogLines().isEmpty());
}

TEST_F(StartupTest, StorageErrorGoesToBothLogsAndStartupGoesOn) {
  storage->throws = true;
  test::await(runStartup(steps()));
  EXPECT_EQ(startupLogLines(), QStringList{"[Storage Error] store unreadable"});
  EXPECT_TRUE(log.contains("Error initializing storage services: store unreadable"));
  EXPECT_EQ(appRuns, 1);
}

TEST_F(StartupTest, CertificateOrRegistryFailureEndsStartupAfterAllTasks) {
  bool configured = false;
  auto s = steps();
  s.trustCertificate = [] { throw std::runtime_error("bad certificate"); };
  s.configure = [&]() -> QCoro::Task<> {
    configured = true;
    co_return;
  };
  EXPECT_THROW(test::await(runStartup(s)), std::runtime_error);
  // The configure step ran although the certificate step threw.
  EXPECT_TRUE(configured);
  EXPECT_EQ(appRuns, 0);

  auto r = steps();
  // The unreachable co_return makes this lambda a coroutine; without it the error would leave the
  // call itself instead of the task.
  r.configure = []() -> QCoro::Task<> { throw std::runtime_error("registry failed"); co_return; };
  EXPECT_THROW(test::await(runStartup(r)), std::runtime_error);
  EXPECT_EQ(appRuns, 0);
}

TEST_F(StartupTest, ExistingStartupLogIsLeftUnchangedOnACleanStart) {
  {
    // The inner scope closes the file, which writes out its buffer before start-up runs.
    QFile f(dir.filePath(StartupLog::kFileName));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Error] from last week\n");
  }
  test::await(runStartup(steps()));
  EXPECT_EQ(startupLogLines(), QStringList{"[Error] from last week"});
}

}  // namespace
