/*
 * Keeps the secrets in a plain hash whose reads and changes a test can hold or refuse. The three
 * changing methods ask refusesChange() first and touch the entries only when it lets them, so a
 * refused change leaves the store as it was.
 */
#include "support/in_memory_secure_store.h"

namespace kelvu::test {

QCoro::Task<QHash<QString, QString>> InMemorySecureStore::readAll() {
  ++reads;
  if (holdReads) co_await holdReads->wait();
  if (failReads)
    throw SecureStoreError(QStringLiteral("store is locked"), SecureStoreError::Kind::Locked);
  // A copy: QCoro 0.8 moves from a non-const lvalue handed to co_return.
  co_return QHash<QString, QString>(entries);
}

// The snapshot comes before the decision, so refused changes leave one too, and a number is used
// up either way. With refusedChanges {1} the first change passes as 0, the second is refused as 1
// and the third passes as 2.
bool InMemorySecureStore::refusesChange() {
  if (recordChanges) beforeEachChange.append(entries);
  return refusedChanges.contains(changes++) || failWrites;
}

QCoro::Task<> InMemorySecureStore::write(QString key, QString value) {
  ++writes;
  if (holdWrites) co_await holdWrites->wait();
  if (refusesChange()) throw SecureStoreError(QStringLiteral("store refused the change"));
  entries.insert(key, value);
  co_return;
}

QCoro::Task<> InMemorySecureStore::remove(QString key) {
  if (refusesChange()) throw SecureStoreError(QStringLiteral("store refused the change"));
  entries.remove(key);
  co_return;
}

QCoro::Task<> InMemorySecureStore::removeAll() {
  if (refusesChange()) throw SecureStoreError(QStringLiteral("store refused the change"));
  entries.clear();
  co_return;
}

TestSettings makeTestSettings(QHash<QString, QString> entries) {
  TestSettings s;
  s.store = std::make_shared<InMemorySecureStore>(std::move(entries));
  s.service = std::make_shared<SecureStorageService>(s.store);
  await(s.service->initialize());
  s.helper = std::make_shared<StorageHelper>(s.service);
  return s;
}

}  // namespace kelvu::test
