#pragma once
// A child process that kills itself before one of its writes, to the settings store and to the
// database alike: what a power cut or a kill at that moment leaves for the next start.

#include <memory>

#include "core/storage/secure_store_backend.h"

namespace kelvu {
class AppDatabase;
}

namespace kelvu::test {

// The process is killed before the write that follows `writes` more; negative: never.
void killBeforeWrite(int writes);

// A settings store whose every change counts as a write.
class KilledBeforeWrites : public SecureStoreBackend {
 public:
  explicit KilledBeforeWrites(std::shared_ptr<SecureStoreBackend> store)
      : m_store(std::move(store)) {}
  QCoro::Task<QHash<QString, QString>> readAll() override;
  QCoro::Task<> write(QString key, QString value) override;
  QCoro::Task<> remove(QString key) override;
  QCoro::Task<> removeAll() override;

 private:
  std::shared_ptr<SecureStoreBackend> m_store;
};

// Every transaction `db` commits from now on counts as a write, killed before it commits.
void countCommitsAsWrites(AppDatabase& db);

}  // namespace kelvu::test
