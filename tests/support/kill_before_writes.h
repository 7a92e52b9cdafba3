#pragma once
// A child process that kills itself before one of its writes, to the settings store and to the
// database alike: what a power cut or a kill at that moment leaves for the next start.

#include <QHash>
#include <QString>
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

// Runs this test program again with `env` added to its environment, for a child branch that runs
// before main() and ends the process; waits on this thread, so that a back office served here
// answers it. Whether it was killed; one that ended otherwise must have ended well.
bool runChild(const QHash<QString, QString>& env);

}  // namespace kelvu::test
