// How a Linux till chooses between the keyring and the settings file, and how the settings move
// between them, with a keyring held in memory.
#include "infrastructure/core/secure_storage/keyring_or_file_store.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/logging.h"
#include "core/storage/secure_storage_service.h"
#include "support/async.h"
#include "support/in_memory_secure_store.h"

using namespace kelvu;

namespace {

using Entries = QHash<QString, QString>;

// A keyring that refuses one key, to stop a move halfway.
class RefusingKeyring : public test::InMemorySecureStore {
 public:
  QString refused;
  QCoro::Task<> write(QString key, QString value) override {
    if (key == refused) throw SecureStoreError(QStringLiteral("store refused the change"));
    co_await InMemorySecureStore::write(key, value);
  }
};

class KeyringOrFileStoreTest : public ::testing::Test {
 protected:
  // A new store over the same keyring and file: the next start of the program.
  std::shared_ptr<KeyringOrFileStore> start(bool keyringAnswers = true) {
    return std::make_shared<KeyringOrFileStore>(keyringAnswers ? keyring : nullptr,
                                                keyringAnswers ? QString() : "no D-Bus session bus",
                                                std::make_shared<FileSecureStore>(path()));
  }
  QString path() const { return dir.filePath("settings/secure_settings.json"); }
  Entries fileEntries() const { return FileSecureStore(path()).load(); }
  void writeFile(const QByteArray& content) {
    FileSecureStore(path()).save({});
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
  }

  QTemporaryDir dir;
  std::shared_ptr<RefusingKeyring> keyring = std::make_shared<RefusingKeyring>();
  LogCapture log;
};

TEST_F(KeyringOrFileStoreTest, AKeyringThatKeepsValuesIsUsedAndTheFileIsNeverMade) {
  keyring->entries = {{"language", "uz"}};
  auto store = start();
  EXPECT_EQ(test::await(store->readAll()), (Entries{{"language", "uz"}}));
  test::await(store->write("accessToken", "eyJ.a.b"));
  EXPECT_FALSE(store->usesFile());
  EXPECT_EQ(keyring->entries, (Entries{{"language", "uz"}, {"accessToken", "eyJ.a.b"}}));
  EXPECT_FALSE(QFile::exists(path()));
  EXPECT_FALSE(log.contains("unavailable"));
}

TEST_F(KeyringOrFileStoreTest, AKeyringThatCannotKeepValuesLeavesTheSettingsInTheFile) {
  struct Case {
    const char* name;
    bool answers;
    bool refusesWrites;
    QString reason;
  };
  const std::vector<Case> cases{
      {"no session bus", false, false, "(no D-Bus session bus)"},
      {"refuses writes", true, true, "(store refused the change)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(path());
    keyring->entries = {{"accessToken", "stale"}};
    keyring->failWrites = c.refusesWrites;
    log.clear();

    auto store = start(c.answers);
    EXPECT_EQ(test::await(store->readAll()), Entries{});
    test::await(store->write("accessToken", "eyJ.secret-token.sig"));
    EXPECT_TRUE(store->usesFile());
    EXPECT_EQ(fileEntries(), (Entries{{"accessToken", "eyJ.secret-token.sig"}}));
    EXPECT_EQ(log.text().count("System secret store unavailable " + c.reason +
                               "; settings are kept in " + path()),
              1)
        << log.text().toStdString();
    EXPECT_FALSE(log.contains("secret-token"));

    // The next start, the keyring no better, reads what the last one wrote.
    EXPECT_EQ(test::await(start(c.answers)->readAll()),
              (Entries{{"accessToken", "eyJ.secret-token.sig"}}));
  }
}

TEST_F(KeyringOrFileStoreTest, SettingsMoveIntoTheKeyringOnceItCanKeepThem) {
  FileSecureStore(path()).save({{"accessToken", "newer"}, {"language", "ru"}});
  // Left from before the file was in use; the file's settings are the newer ones.
  keyring->entries = {{"accessToken", "older"}, {"printer", "POS-58"}};

  auto store = start();
  const Entries moved{{"accessToken", "newer"}, {"language", "ru"}};
  EXPECT_EQ(test::await(store->readAll()), moved);
  EXPECT_FALSE(store->usesFile());
  EXPECT_EQ(keyring->entries, moved);
  EXPECT_FALSE(QFile::exists(path()));
  EXPECT_TRUE(
      log.contains("Settings moved from " + path() + " into the system secret store (2 items)"));
  EXPECT_FALSE(log.contains("newer"));

  // Once only: the next start finds no file and reads the keyring.
  log.clear();
  EXPECT_EQ(test::await(start()->readAll()), moved);
  EXPECT_FALSE(log.contains("moved"));
}

TEST_F(KeyringOrFileStoreTest, AMoveThatFailsKeepsTheFileInUse) {
  const Entries settings{{"accessToken", "newer"}, {"language", "ru"}};
  FileSecureStore(path()).save(settings);
  keyring->refused = "language";

  auto store = start();
  EXPECT_EQ(test::await(store->readAll()), settings);
  EXPECT_TRUE(store->usesFile());
  EXPECT_EQ(fileEntries(), settings);
  EXPECT_TRUE(log.contains(
      "System secret store unavailable (moving the settings into it failed: store refused the "
      "change)"));

  // The next start, with a keyring that now takes everything, moves them.
  keyring->refused.clear();
  EXPECT_EQ(test::await(start()->readAll()), settings);
  EXPECT_EQ(keyring->entries, settings);
  EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(KeyringOrFileStoreTest, ADamagedFileIsNeitherMovedNorReplaced) {
  const QByteArray damaged = "{\"organizationId\": \"5\", garbage";
  writeFile(damaged);
  keyring->entries = {{"accessToken", "older"}};
  try {
    test::await(start()->readAll());
    FAIL() << "a damaged file loaded";
  } catch (const SecureStoreError& e) {
    EXPECT_EQ(e.kind(), SecureStoreError::Kind::FileDamaged);
    EXPECT_EQ(e.file(), path());
  }
  QFile f(path());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), damaged);
  EXPECT_EQ(keyring->entries, (Entries{{"accessToken", "older"}}));
}

TEST_F(KeyringOrFileStoreTest, DeleteAllEmptiesBothStores) {
  // The keyring in use: a file left behind would come back as the newer settings.
  auto store = start();
  test::await(store->readAll());
  test::await(store->write("accessToken", "a"));
  FileSecureStore(path()).save({{"accessToken", "stray"}});
  test::await(store->removeAll());
  EXPECT_TRUE(keyring->entries.isEmpty());
  EXPECT_FALSE(QFile::exists(path()));

  // The file in use: whatever the keyring holds goes too.
  keyring->entries = {{"accessToken", "older"}};
  keyring->refused = SecureStorageService::kValidationKey;
  store = start();
  test::await(store->readAll());
  test::await(store->write("accessToken", "b"));
  test::await(store->removeAll());
  EXPECT_EQ(fileEntries(), Entries{});
  EXPECT_TRUE(keyring->entries.isEmpty());

  // A keyring that cannot be emptied now is logged; the file, which is in use, is empty.
  keyring->entries = {{"accessToken", "older"}};
  keyring->failWrites = true;
  store = start();
  test::await(store->readAll());
  test::await(store->removeAll());
  EXPECT_EQ(fileEntries(), Entries{});
  EXPECT_TRUE(log.contains("Entries left in the system secret store: store refused the change"));
}

}  // namespace
