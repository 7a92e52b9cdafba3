// ctest-label: integration
// The same table of store behaviour on every backend: in memory, the owner-only file, and a real
// Secret Service through libsecret.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>

#include "core/logging.h"
#include "core/storage/secure_storage_service.h"
#include "infrastructure/core/secure_storage/file_secure_store.h"
#include "infrastructure/core/secure_storage/libsecret_secure_store.h"
#include "support/async.h"
#include "support/in_memory_secure_store.h"
#include "support/paths.h"
#include "support/secret_service_daemon.h"

using namespace kelvu;

namespace {

using Entries = QHash<QString, QString>;

// Runs each test once per backend name. SetUp turns the name into factories, and the tests reach
// the store through those, so one test body serves a store in memory, on disk or behind a daemon.
// Data that must outlive a restart has to live behind the factory, not in the service.
class SecureStoreBackends : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    const std::string kind = GetParam();
    if (kind == "memory") {
      auto shared = std::make_shared<test::InMemorySecureStore>();
      // Hands out the same object on each call, since its entries exist nowhere else; a new object
      // per call would make every restart look empty. The other two backends can build a new
      // client each time because their data lies outside it.
      makeClient = [shared] { return shared; };
    } else if (kind == "file") {
      const QString path = dir.filePath("data/secure_settings.json");
      makeClient = [path] { return std::make_shared<FileSecureStore>(path); };
    } else {
      auto& daemon = test::SecretServiceDaemon::shared();
      if (!daemon.isRunning())
        GTEST_SKIP() << "no Secret Service: " << daemon.error().toStdString();
      // A locked keyring would fail the calls below for reasons that have nothing to do with the
      // behaviour under test.
      if (daemon.isLocked()) GTEST_SKIP() << "an earlier test in this process locked the keyring";
      makeClient = [] { return std::make_shared<LibsecretSecureStore>(); };
      makeOtherApplication = [] { return std::make_shared<LibsecretSecureStore>("other_app"); };
      // The daemon outlives a test when several run in one process.
      test::await(makeClient()->removeAll());
      test::await(makeOtherApplication()->removeAll());
    }
  }

  // A new service over the store, loaded: what the next start of the process would see.
  std::shared_ptr<SecureStorageService> restart() {
    auto service = std::make_shared<SecureStorageService>(makeClient());
    test::await(service->initialize());
    return service;
  }
  // Reads through a client of its own, past the service, so a value that the service merely holds
  // in memory does not pass for a stored one.
  Entries stored() { return test::await(makeClient()->readAll()); }

  QTemporaryDir dir;
  std::function<std::shared_ptr<SecureStoreBackend>()> makeClient;
  // Set for libsecret alone. It stays empty for the other backends, so test it before calling.
  std::function<std::shared_ptr<SecureStoreBackend>()> makeOtherApplication;
};

TEST_P(SecureStoreBackends, ChangesSurviveARestart) {
  // 1225 characters in all (21 + 1200 + 4), to show that a long token comes back whole.
  const QString jwt = "eyJhbGciOiJIUzI1NiJ9." + QString(1200, 'x') + ".sig";
  const Entries values{
      {"language", "uz"},
      {"customPricePercentages", "5|;|10||x"},
      {"printer", "Кассовый принтер «80»"},
      {"empty", ""},
      {"key with spaces/and:marks", "multi\nline\tvalue"},
      {"accessToken", jwt},
  };
  auto service = restart();
  // An absent key reads as std::nullopt, which keeps it distinct from the "empty" entry, whose
  // stored value is an empty string.
  EXPECT_EQ(service->getString("language"), std::nullopt);
  for (auto it = values.begin(); it != values.end(); ++it)
    test::await(service->write(it.key(), it.value()));
  EXPECT_EQ(stored(), values);

  test::await(service->write("language", "ru"));
  test::await(service->deleteKey("printer"));
  // Deleting a key that was never stored must succeed and change nothing, so it has no counterpart
  // in the expected entries.
  test::await(service->deleteKey("never-written"));
  auto expected = values;
  expected["language"] = "ru";
  expected.remove("printer");

  // The first service already holds these values in memory; a second one has to load them from the
  // store. Five of the six entries remain, with language now "ru".
  auto next = restart();
  for (auto it = expected.begin(); it != expected.end(); ++it)
    EXPECT_EQ(next->getString(it.key()), it.value()) << it.key().toStdString();
  EXPECT_EQ(next->getString("printer"), std::nullopt);
  EXPECT_EQ(stored(), expected);
}

TEST_P(SecureStoreBackends, DeleteAllTakesEntriesWrittenPastTheServiceButNoOtherApplications) {
  auto service = restart();
  test::await(service->write("language", "en"));
  // Another client of the same store, as the resizable panel uses it.
  test::await(makeClient()->write("resizable_widget_width", "320"));
  std::shared_ptr<SecureStoreBackend> other;
  if (makeOtherApplication) {
    other = makeOtherApplication();
    test::await(other->write("language", "theirs"));
  }

  // The service loaded before the panel's width was written, so clearing just the keys it knows of
  // would leave that entry behind.
  test::await(service->deleteAll());
  EXPECT_EQ(stored(), Entries{});
  EXPECT_EQ(service->getString("language"), std::nullopt);
  // Both applications use the key "language", so the surviving entry shows that they are kept
  // apart by application and not by key name.
  if (other) EXPECT_EQ(test::await(other->readAll()), (Entries{{"language", "theirs"}}));
}

TEST_P(SecureStoreBackends, HealthProbeLeavesNothingBehind) {
  auto service = restart();
  test::await(service->write("language", "ru"));
  EXPECT_TRUE(test::await(service->isHealthy()));
  // Compares the whole store, so a leftover probe entry would show up whatever its key is.
  EXPECT_EQ(stored(), (Entries{{"language", "ru"}}));
}

// The lambda puts the backend's name in the test name in place of an index, which lets a filter
// pick one backend.
INSTANTIATE_TEST_SUITE_P(All, SecureStoreBackends, ::testing::Values("memory", "file", "libsecret"),
                         [](const auto& info) { return std::string(info.param); });

// The file backend on its own.

class FileSecureStoreTest : public ::testing::Test {
 protected:
  // The data folder does not exist in a fresh temporary directory, so the first write has to
  // create it as well as the file.
  QString path() const { return dir.filePath("data/secure_settings.json"); }
  QTemporaryDir dir;
};

TEST_F(FileSecureStoreTest, OnlyTheOwnerCanReadTheFile) {
  FileSecureStore store(path());
  EXPECT_EQ(test::await(store.readAll()), Entries{}) << "a missing file is an empty store";
  ::umask(022);
  test::await(store.write("accessToken", "eyJ.a.b"));
  EXPECT_EQ(test::fileMode(path()), 0600u);
  EXPECT_EQ(test::fileMode(dir.filePath("data")), 0700u)
      << "the folder it creates is the owner's too";

  // A file and folder left readable by others are narrowed when the store is read.
  ::chmod(QFile::encodeName(path()).constData(), 0644);
  ::chmod(QFile::encodeName(dir.filePath("data")).constData(), 0755);
  // Starts after the modes were widened and covers just the read below: one "Narrowed " line for
  // the folder and one for the file.
  LogCapture log;
  EXPECT_EQ(test::await(store.readAll()), (Entries{{"accessToken", "eyJ.a.b"}}));
  EXPECT_EQ(test::fileMode(path()), 0600u);
  EXPECT_EQ(test::fileMode(dir.filePath("data")), 0700u);
  EXPECT_EQ(log.text().count("Narrowed "), 2);
  EXPECT_FALSE(log.contains("eyJ"));
}

TEST_F(FileSecureStoreTest, ADamagedFileFailsTheLoadWithoutQuotingIt) {
  // In turn: JSON cut off inside a string, an array where an object is needed, a value that is not
  // a string, and a file of zero bytes. The last differs from a missing file, which loads as an
  // empty store; here the load has to fail.
  const std::vector<QByteArray> contents{"{\"accessToken\": \"eyJ.sec", "[\"eyJ.sec\"]",
                                         "{\"pageSize\": 80}", ""};
  for (const auto& content : contents) {
    SCOPED_TRACE(content.toStdString());
    QDir().mkpath(dir.filePath("data"));
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    f.close();
    LogCapture log;
    SecureStorageService service(std::make_shared<FileSecureStore>(path()));
    EXPECT_THROW(test::await(service.initialize()), SecureStoreError);
    EXPECT_TRUE(log.contains("Failed to initialize SecureStorage: the settings file"));
    EXPECT_FALSE(log.contains("eyJ")) << log.text().toStdString();
  }
}

TEST_F(FileSecureStoreTest, AKilledWriterNeverLeavesTheFileUnreadable) {
  // A child process rewrites the store as fast as it can; it is killed at varying moments and
  // the file must then hold one complete generation.
  const QString big(64 * 1024, 'v');
  FileSecureStore store(path());
  // Generation 0 is on disk before the first fork, so the parent has a complete file to load from
  // the start.
  store.save({{"generation", "0"}, {"payload", big}});
  for (int round = 0; round < 12; ++round) {
    const int start = store.load().value("generation").toInt();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must never leave this block, or it would carry on as a second copy of the test
    // run. Its loop has no end, and the parent's SIGKILL stops it.
    if (child == 0) {
      FileSecureStore writer(path());
      for (int g = start + 1;; ++g)
        writer.save({{"generation", QString::number(g)}, {"payload", big}});
    }
    // Killed once it has saved a few generations, each round one more, at whatever point of
    // the next save it then is.
    const int target = start + 1 + round;
    // The target rises with the round: if round 2 starts from generation 9, it waits for 12, that
    // is, three saves by the child. The deadline keeps a child that saves nothing from hanging the
    // test.
    QDeadlineTimer deadline(30000);
    while (store.load().value("generation").toInt() < target && !deadline.hasExpired()) {
    }
    EXPECT_FALSE(deadline.hasExpired()) << "the writer saved no generation " << target;
    ::kill(child, SIGKILL);
    // Waiting for the child to end means that no writer is still at work during the load below or
    // when the next round forks.
    int status = 0;
    ::waitpid(child, &status, 0);
    const auto entries = store.load();
    EXPECT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.value("payload"), big);
    // toInt gives 0 for text that is not a number, which looks like generation 0; the flag tells
    // the two apart.
    bool ok = false;
    entries.value("generation").toInt(&ok);
    EXPECT_TRUE(ok);
  }
}

}  // namespace
