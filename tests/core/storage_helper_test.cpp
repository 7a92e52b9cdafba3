/*
 * Tests the typed settings layer above the secure storage service, which turns integers, flags and
 * lists into text and back and keeps decoded values in a cache of its own. A read is answered from
 * that cache first and otherwise from the service's copy of the store, so many tests read a key
 * beforehand to choose which path they check. Plain setters report a refused change as false,
 * while the secure operations, group writes and clearAll() raise it. The tests compare the
 * helper's answers with the raw entries of the in-memory store beneath it.
 */
#include "core/storage/storage_helper.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/logging.h"
#include "infrastructure/datasources/app_database.h"
#include "infrastructure/products/products_dao.h"
#include "support/async.h"
#include "support/in_memory_secure_store.h"

using namespace kelvu;

namespace {

// The two getters treat bad text differently. An integer that does not parse as a whole is
// nullopt, so "12abc" does not give 12, while a flag is true for exactly "true" and false for
// other text that is present.
TEST(StorageHelper, DecodesIntegersAndFlagsFromTheirStoredText) {
  struct Case {
    QString stored;  // empty QString(): absent
    std::optional<qint64> asInt;
    std::optional<bool> asBool;
  };
  // 3000000000 does not fit into 32 bits and guards the 64-bit result. The last two rows keep
  // stored empty text apart from an absent key: only the absent key makes the flag nullopt.
  const std::vector<Case> cases{
      {"12", 12, false},
      {"-5", -5, false},
      {"3000000000", 3000000000LL, false},
      {"abc", std::nullopt, false},
      {"12abc", std::nullopt, false},
      {"true", std::nullopt, true},
      {"yes", std::nullopt, false},
      {"TRUE", std::nullopt, false},
      {"", std::nullopt, false},
      {QString(), std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.isNull() ? "absent" : c.stored.toStdString());
    QHash<QString, QString> entries;
    if (!c.stored.isNull()) entries.insert("k", c.stored);
    // Each getter gets settings of its own, so a value cached by one cannot influence the other.
    EXPECT_EQ(test::makeTestSettings(entries).helper->getInt("k"), c.asInt);
    EXPECT_EQ(test::makeTestSettings(entries).helper->getBool("k"), c.asBool);
  }
}

// Each list is checked three ways: the exact stored text, the read through the helper that wrote
// it, and the read through a new helper that has to decode the text.
TEST(StorageHelper, ListsRoundTripThroughTheirStoredText) {
  struct Case {
    QStringList list;
    QString stored;
  };
  // Elements are joined with "|;|" and each pipe inside an element is doubled. So "a|" and ";b"
  // become "a||", then "|;|", then ";b". Reading from the left takes "||" as one pipe before it
  // meets the separator. Splitting at the first "|;|" found would instead cut the element "|;|",
  // stored as "||;||", in its middle.
  const std::vector<Case> cases{
      {{"5", "10|x"}, "5|;|10||x"},
      {{"5"}, "5"},
      {{"", "a"}, "|;|a"},
      {{"a|", ";b"}, "a|||;|;b"},
      // An element holding the separator must not be split inside its escaped pipes.
      {{"x", "|;|"}, "x|;|||;||"},
      {{"|;"}, "||;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.toStdString());
    auto s = test::makeTestSettings();
    EXPECT_TRUE(test::await(s.helper->setStringList(StorageKeys::customPricePercentages, c.list)));
    EXPECT_EQ(s.store->entries.value(StorageKeys::customPricePercentages), c.stored);
    EXPECT_EQ(s.helper->getStringList(StorageKeys::customPricePercentages), c.list);
    // A fresh helper decodes from the store rather than from its cache.
    EXPECT_EQ(StorageHelper(s.service).getStringList(StorageKeys::customPricePercentages), c.list);
  }
}

TEST(StorageHelper, AnEmptyListIsStoredAsEmptyTextAndReReadEachTime) {
  auto s = test::makeTestSettings();
  const auto& key = StorageKeys::customPricePercentages;
  // Before the write the key is absent, which reads as nullopt and not as an empty list.
  EXPECT_EQ(s.helper->getStringList(key), std::nullopt);
  EXPECT_TRUE(test::await(s.helper->setStringList(key, {})));
  // The default "absent" is needed: without it a missing key would give a null QString, which
  // compares equal to "" and would hide a write that never happened.
  EXPECT_EQ(s.store->entries.value(key, "absent"), "");
  StorageHelper fresh(s.service);
  EXPECT_EQ(fresh.getStringList(key), QStringList{});
  // Not cached: a change made past this helper shows on the next read.
  test::await(s.service->write(key, "7"));
  EXPECT_EQ(fresh.getStringList(key), QStringList{"7"});
}

// Checks the raw text as well as the values read back, because existing stores depend on the
// encoding: 90 is kept as "90" and a flag as "true".
TEST(StorageHelper, WritesStoreTheirEncodingAndReadBack) {
  auto s = test::makeTestSettings();
  EXPECT_TRUE(test::await(s.helper->setString(StorageKeys::language, "uz")));
  EXPECT_TRUE(test::await(s.helper->setInt(StorageKeys::secondsForLock, 90)));
  // Called without a value, setBool() stores true.
  EXPECT_TRUE(test::await(s.helper->setBool(StorageKeys::passcodeSaved)));
  EXPECT_EQ(s.store->entries,
            (QHash<QString, QString>{
                {"language", "uz"}, {"secondsForLock", "90"}, {"passcodeSaved", "true"}}));
  EXPECT_EQ(s.helper->getString(StorageKeys::language), "uz");
  EXPECT_EQ(s.helper->getInt(StorageKeys::secondsForLock), 90);
  EXPECT_EQ(s.helper->getBool(StorageKeys::passcodeSaved), true);

  EXPECT_TRUE(test::await(s.helper->remove(StorageKeys::secondsForLock)));
  EXPECT_EQ(s.helper->getInt(StorageKeys::secondsForLock), std::nullopt);
  EXPECT_FALSE(s.store->entries.contains(StorageKeys::secondsForLock));
}

// A group write has to replace decoded values that the helper cached earlier, and a refused one
// must leave reads in step with the store.
TEST(StorageHelper, SettingsWrittenTogetherStoreTheirEncodingAndReplaceWhatWasCached) {
  auto s = test::makeTestSettings(
      {{"pageSize", "80"}, {"printer", "POS-80"}, {"customPricePercentages", "15.0"}});
  // Cached before the write: the reads after it must not answer these.
  EXPECT_EQ(s.helper->getInt(StorageKeys::pageSize), 80);
  EXPECT_EQ(s.helper->getStringList(StorageKeys::customPricePercentages), QStringList{"15.0"});
  // One group can mix value types, and nullopt removes the key. The same escaping applies as for a
  // single list, so "1|2" and "5.0" are stored as "1||2|;|5.0".
  test::await(s.helper->writeTogether({{StorageKeys::pageSize, qint64(58)},
                                       {StorageKeys::printer, std::nullopt},
                                       {StorageKeys::passcodeSaved, true},
                                       {StorageKeys::customPricePercentages,
                                        QStringList{"1|2", "5.0"}}}));
  EXPECT_EQ(s.store->entries,
            (QHash<QString, QString>{{"pageSize", "58"},
                                     {"passcodeSaved", "true"},
                                     {"customPricePercentages", "1||2|;|5.0"}}));
  EXPECT_EQ(s.helper->getInt(StorageKeys::pageSize), 58);
  EXPECT_EQ(s.helper->getString(StorageKeys::printer), std::nullopt);
  EXPECT_EQ(s.helper->getBool(StorageKeys::passcodeSaved), true);
  EXPECT_EQ(s.helper->getStringList(StorageKeys::customPricePercentages),
            (QStringList{"1|2", "5.0"}));

  // Refused: raised, and every read answers what the store kept.
  s.store->failWrites = true;
  // Unlike the single setters, the group write raises the refusal. Afterwards the page size must
  // read 58, not the refused 80, and the printer removed before must stay absent.
  EXPECT_THROW(test::await(s.helper->writeTogether(
                   {{StorageKeys::pageSize, qint64(80)}, {StorageKeys::printer, "POS-58"}})),
               SecureStoreError);
  EXPECT_EQ(s.helper->getInt(StorageKeys::pageSize), 58);
  EXPECT_EQ(s.helper->getString(StorageKeys::printer), std::nullopt);
}

// Covers both read paths after a refusal: the page size is answered from the helper's cache,
// whereas the printer was never read and comes from the service's copy.
TEST(StorageHelper, ARefusedWriteReportsFalseAndLeavesTheCacheAsItWas) {
  auto s = test::makeTestSettings({{"pageSize", "80"}, {"printer", "POS-80"}});
  EXPECT_EQ(s.helper->getInt(StorageKeys::pageSize), 80);  // now cached here
  s.store->failWrites = true;

  EXPECT_FALSE(test::await(s.helper->setInt(StorageKeys::pageSize, 58)));
  EXPECT_FALSE(test::await(s.helper->setString(StorageKeys::printer, "POS-58")));
  EXPECT_FALSE(test::await(s.helper->setBool(StorageKeys::passcodeSaved)));
  EXPECT_FALSE(test::await(s.helper->remove(StorageKeys::pageSize)));
  // Both keep the value the store holds, cached here or not.
  EXPECT_EQ(s.helper->getInt(StorageKeys::pageSize), 80);
  EXPECT_EQ(s.helper->getString(StorageKeys::printer), "POS-80");
  EXPECT_EQ(s.store->entries.value("printer"), "POS-80");
}

// While a write is held, the service's copy already has the new value but the helper's cache does
// not. A key cached earlier therefore still reads 80, and an uncached one already reads "uz".
TEST(StorageHelper, AReadDuringAPendingWriteAnswersTheCacheElseTheStoreCopy) {
  auto s = test::makeTestSettings({{"pageSize", "80"}});
  EXPECT_EQ(s.helper->getInt(StorageKeys::pageSize), 80);  // cached here
  test::Gate gate;
  // Holds the changes inside the store, so both setters below are suspended after updating the
  // service's copy and before the store has accepted anything.
  s.store->holdWrites = &gate;
  auto pageSize = s.helper->setInt(StorageKeys::pageSize, 58);
  auto language = s.helper->setString(StorageKeys::language, "uz");

  EXPECT_EQ(s.helper->getInt(StorageKeys::pageSize), 80);
  EXPECT_EQ(s.service->getString(StorageKeys::pageSize), "58");
  EXPECT_EQ(s.helper->getString(StorageKeys::language), "uz");
  EXPECT_FALSE(s.store->entries.contains(StorageKeys::language));

  gate.open();
  EXPECT_TRUE(test::await(std::move(pageSize)));
  EXPECT_TRUE(test::await(std::move(language)));
  // The cached 80 gives way to 58 only once the store has accepted the write.
  EXPECT_EQ(s.helper->getInt(StorageKeys::pageSize), 58);
  EXPECT_EQ(s.store->entries.value(StorageKeys::pageSize), "58");
}

// The secure getters and setters go through the service's waiting calls. They can be used before
// the load has finished, and a refusal raises instead of being reported as false.
TEST(StorageHelper, SecureOperationsWaitForTheStoreAndRaiseItsErrors) {
  auto store = std::make_shared<test::InMemorySecureStore>(
      QHash<QString, QString>{{"accessToken", "eyJ.access.sig"}});
  test::Gate gate;
  store->holdReads = &gate;
  auto service = std::make_shared<SecureStorageService>(store);
  StorageHelper helper(service);
  auto init = service->initialize();

  // Issued while the load is held: this call waits for the value, whereas the plain getter on the
  // next line cannot wait and answers nullopt.
  auto token = helper.getSecureString(StorageKeys::accessToken);
  EXPECT_EQ(helper.getString(StorageKeys::accessToken), std::nullopt);  // not loaded yet
  gate.open();
  test::await(std::move(init));
  EXPECT_EQ(test::await(std::move(token)), "eyJ.access.sig");
  EXPECT_EQ(test::await(helper.getSecureString(StorageKeys::refreshToken)), std::nullopt);

  test::await(helper.setSecureString(StorageKeys::sessionUserId, "17"));
  EXPECT_EQ(test::await(helper.getSecureString(StorageKeys::sessionUserId)), "17");
  test::await(helper.removeSecure(StorageKeys::sessionUserId));
  EXPECT_EQ(test::await(helper.getSecureString(StorageKeys::sessionUserId)), std::nullopt);

  // Starts capturing just before the refused operations, whose error messages are the likeliest
  // place for a token to slip out.
  LogCapture log;
  store->failWrites = true;
  EXPECT_THROW(test::await(helper.setSecureString(StorageKeys::refreshToken, "eyJ.refresh.sig")),
               SecureStoreError);
  EXPECT_THROW(test::await(helper.removeSecure(StorageKeys::sessionUserId)), SecureStoreError);
  EXPECT_THROW(test::await(helper.clearAll()), SecureStoreError);
  EXPECT_FALSE(log.contains("eyJ.")) << "a token reached the log: " << log.text().toStdString();
}

// The helper's cache and the store have to be emptied together. If one of the cached values
// survived, its getter would still answer after the clear.
TEST(StorageHelper, AfterClearAllEveryGetterAnswersNull) {
  auto s = test::makeTestSettings({{"language", "en"},
                                   {"pageSize", "80"},
                                   {"passcodeSaved", "true"},
                                   {"customPricePercentages", "5"},
                                   {"accessToken", "eyJ.a.b"}});
  // Fill the cache first, then add an entry past this layer.
  EXPECT_TRUE(s.helper->getString(StorageKeys::language));
  EXPECT_TRUE(s.helper->getInt(StorageKeys::pageSize));
  // These checks ask whether the optional holds a value, not whether the value is true. Their
  // purpose is to put the keys into the cache.
  EXPECT_TRUE(s.helper->getBool(StorageKeys::passcodeSaved));
  EXPECT_TRUE(s.helper->getStringList(StorageKeys::customPricePercentages));
  EXPECT_TRUE(test::await(s.helper->getSecureString(StorageKeys::accessToken)));
  s.store->entries.insert("resizable_widget_width", "320");

  test::await(s.helper->clearAll());
  EXPECT_TRUE(s.store->entries.isEmpty());
  EXPECT_EQ(s.helper->getString(StorageKeys::language), std::nullopt);
  EXPECT_EQ(s.helper->getInt(StorageKeys::pageSize), std::nullopt);
  EXPECT_EQ(s.helper->getBool(StorageKeys::passcodeSaved), std::nullopt);
  EXPECT_EQ(s.helper->getStringList(StorageKeys::customPricePercentages), std::nullopt);
  EXPECT_EQ(test::await(s.helper->getSecureString(StorageKeys::accessToken)), std::nullopt);

  // Clearing does not close the helper: the next write is stored and read as usual.
  EXPECT_TRUE(test::await(s.helper->setString(StorageKeys::language, "ru")));
  EXPECT_EQ(s.helper->getString(StorageKeys::language), "ru");
}

// clearAll() removes the session and the user's settings but keeps a fixed set of keys that
// describe the installation. A new key of that kind has to be added to the kept ones, or it is
// lost with the rest.
TEST(StorageHelper, ClearAllKeepsTheInstallationsConfiguration) {
  // What the device was set up with, under the names its readers use.
  const QHash<QString, QString> installation{
      {QString::fromLatin1(kDatabasePassphraseKey), "orchid-lantern-93"},
      {StorageKeys::timeServer, "ntp.shop.example:1230"},
      {StorageKeys::crashReportEndpoint, "https://0a1b2c@reports.example/7"},
      {QString::fromLatin1(kPlaceholderImageUrlKey), "https://img.example/none.png"}};
  auto entries = installation;
  entries.insert({{"accessToken", "eyJ.a.b"},
                  {"sessionUserId", "4"},
                  {"selectedOrganizationId", "12"},
                  {"language", "uz"},
                  {"resizable_widget_width", "320"}});
  auto s = test::makeTestSettings(entries);
  EXPECT_TRUE(s.helper->getString(StorageKeys::timeServer));

  // The spy counts from its construction on, so it has to exist before clearAll() runs.
  QSignalSpy cleared(s.helper.get(), &StorageHelper::cleared);
  test::await(s.helper->clearAll());
  EXPECT_EQ(cleared.count(), 1) << "the screens' holders hear of it";
  // Compares the whole store, so this fails both when a kept key is lost and when a user's key
  // stays behind.
  EXPECT_EQ(s.store->entries, installation);
  EXPECT_EQ(databasePassphrase(*s.helper), "orchid-lantern-93");
  EXPECT_EQ(s.helper->crashReportEndpoint(), "https://0a1b2c@reports.example/7");
  EXPECT_EQ(test::await(s.helper->getSecureString(StorageKeys::accessToken)), std::nullopt);
  EXPECT_EQ(s.helper->getString(StorageKeys::language), std::nullopt);

  // A store that refuses a deletion half-way keeps the configuration all the same.
  auto failing = test::makeTestSettings(entries);
  failing.store->failWrites = true;
  QSignalSpy notCleared(failing.helper.get(), &StorageHelper::cleared);
  EXPECT_THROW(test::await(failing.helper->clearAll()), SecureStoreError);
  // The signal tells its receivers that the settings are gone, so it must not be sent when
  // clearAll() raises.
  EXPECT_EQ(notCleared.count(), 0);
  for (auto it = installation.begin(); it != installation.end(); ++it)
    EXPECT_EQ(failing.store->entries.value(it.key()), it.value()) << it.key().toStdString();
}

// Unlike the optional getters, this one answers an absent entry with empty text, which stands for
// "off".
TEST(StorageHelper, CrashReportEndpointIsOffUntilSet) {
  auto s = test::makeTestSettings();
  EXPECT_EQ(s.helper->crashReportEndpoint(), "");
  const QString endpoint = "https://4e7d1c90b2f5a3e8d6c0b9a7f1e2d3c4@reports.example/42";
  EXPECT_TRUE(test::await(s.helper->setString(StorageKeys::crashReportEndpoint, endpoint)));
  EXPECT_EQ(s.helper->crashReportEndpoint(), endpoint);
}

}  // namespace
