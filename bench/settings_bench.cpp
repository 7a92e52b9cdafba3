// Settings reads are memory lookups once the store has loaded; a change written to the
// owner-only file costs a full atomic rewrite (write, flush to disk, rename).
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "core/storage/storage_helper.h"
#include "infrastructure/core/secure_storage/file_secure_store.h"

using namespace kelvu;

namespace {

// Answers at once, so the coroutines finish without an event loop.
class ImmediateStore : public SecureStoreBackend {
 public:
  QCoro::Task<QHash<QString, QString>> readAll() override {
    QHash<QString, QString> entries;
    // Each key holds its own number, so "key7", which the integer benchmark reads, holds "7".
    for (int i = 0; i < 20; ++i) entries.insert(QStringLiteral("key%1").arg(i), QString::number(i));
    entries.insert(StorageKeys::customPricePercentages, QStringLiteral("5|;|10|;|15|;|20"));
    co_return entries;
  }
  // Changes are accepted and dropped, so readAll keeps giving the same entries.
  QCoro::Task<> write(QString, QString) override { co_return; }
  QCoro::Task<> remove(QString) override { co_return; }
  QCoro::Task<> removeAll() override { co_return; }
};

// The task from initialize() is not awaited: this relies on the store answering without
// suspending. With a store that suspends, the helper could be returned before the entries are
// loaded.
std::shared_ptr<StorageHelper> loadedHelper() {
  auto service = std::make_shared<SecureStorageService>(std::make_shared<ImmediateStore>());
  service->initialize();
  return std::make_shared<StorageHelper>(service);
}

void BM_GetIntCached(benchmark::State& state) {
  auto helper = loadedHelper();
  const QString key = QStringLiteral("key7");
  // One read before the loop keeps any first-read cost out of the timing.
  helper->getInt(key);
  for (auto _ : state) benchmark::DoNotOptimize(helper->getInt(key));
}
BENCHMARK(BM_GetIntCached);

void BM_GetStringListCached(benchmark::State& state) {
  auto helper = loadedHelper();
  helper->getStringList(StorageKeys::customPricePercentages);
  for (auto _ : state)
    benchmark::DoNotOptimize(helper->getStringList(StorageKeys::customPricePercentages));
}
BENCHMARK(BM_GetStringListCached);

void BM_FileStoreWrite(benchmark::State& state) {
  QTemporaryDir dir;
  // The store's file lies inside the temporary directory, which is removed when dir is destroyed;
  // dir is declared first so that it outlives the store.
  FileSecureStore store(dir.filePath(QStringLiteral("secure_settings.json")));
  QHash<QString, QString> entries;
  for (int i = 0; i < 20; ++i) entries.insert(QStringLiteral("key%1").arg(i), QString(64, 'v'));
  int n = 0;
  for (auto _ : state) {
    // A new value each pass makes every save carry changed content, while the map stays at 20
    // entries: key0 goes from 64 letters to "1", then "2".
    entries.insert(QStringLiteral("key0"), QString::number(++n));
    store.save(entries);
  }
}
BENCHMARK(BM_FileStoreWrite)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
