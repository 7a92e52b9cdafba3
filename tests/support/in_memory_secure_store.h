#pragma once
// A secret store held in memory, for tests: it can be told to fail its reads or its changes,
// and to hold its read until a gate opens.

#include <QHash>
#include <QSet>
#include <QString>
#include <memory>

#include "core/storage/secure_store_backend.h"
#include "core/storage/storage_helper.h"
#include "support/async.h"

namespace kelvu::test {

class InMemorySecureStore : public SecureStoreBackend {
 public:
  explicit InMemorySecureStore(QHash<QString, QString> entries = {})
      : entries(std::move(entries)) {}

  QCoro::Task<QHash<QString, QString>> readAll() override;
  QCoro::Task<> write(QString key, QString value) override;
  QCoro::Task<> remove(QString key) override;
  QCoro::Task<> removeAll() override;

  QHash<QString, QString> entries;
  bool failReads = false;
  bool failWrites = false;  // write, remove and removeAll
  Gate* holdReads = nullptr;
  Gate* holdWrites = nullptr;  // write only
  int reads = 0;
  int writes = 0;  // write calls, refused ones included
  // Changes (writes and removals) counted from 0 as they come; those of these numbers are refused.
  int changes = 0;
  QSet<int> refusedChanges;
  // When set, the entries as they were before each change: what a kill then would leave.
  bool recordChanges = false;
  QList<QHash<QString, QString>> beforeEachChange;

 private:
  // Called as a change begins; whether it is refused.
  bool refusesChange();
};

// A loaded settings store over an in-memory secret store, for tests of its clients.
struct TestSettings {
  std::shared_ptr<InMemorySecureStore> store;
  std::shared_ptr<SecureStorageService> service;
  std::shared_ptr<StorageHelper> helper;
};
TestSettings makeTestSettings(QHash<QString, QString> entries = {});

}  // namespace kelvu::test
