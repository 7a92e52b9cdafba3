#pragma once
// The one path between the application's settings and the secret store. The store is read in
// full once; afterwards reads are lookups in a copy held in memory (so callers may read
// synchronously) and writes change the copy first, then go through to the store. The copy never
// keeps a change that the store refused.

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "core/storage/secure_store_backend.h"
#include "core/storage_health.h"

namespace kelvu {

class SecureStorageService : public QObject, public StorageHealth {
  Q_OBJECT
 public:
  // Builds the store client when the service initialises.
  using BackendFactory = std::function<std::shared_ptr<SecureStoreBackend>()>;

  static inline const QString kLogSource = QStringLiteral("SecureStorageService");
  static inline const QString kValidationKey = QStringLiteral("_validation_test");
  // The note of a writeTogether under way; never among the entries read.
  static inline const QString kUnfinishedKey = QStringLiteral("_unfinished_writes");

  explicit SecureStorageService(BackendFactory makeBackend, QObject* parent = nullptr);
  explicit SecureStorageService(std::shared_ptr<SecureStoreBackend> backend,
                                QObject* parent = nullptr);

  // Loads the copy; does nothing once ready. A failed load is final: later calls, and every
  // operation waiting for readiness, fail with the load's error.
  QCoro::Task<> initialize();
  QCoro::Task<> waitForInitialization() override;
  bool isReady() const { return m_ready; }

  // Null for an absent key, and before the store has loaded.
  std::optional<QString> getString(const QString& key) const;

  QCoro::Task<std::optional<QString>> read(QString key);
  // The copy takes the change at once; when the store refuses it, the copy is set back and the
  // store's error is raised.
  QCoro::Task<> write(QString key, QString value);
  QCoro::Task<> deleteKey(QString key);
  // Changes that only make sense together (no value: the key goes). They are noted in one
  // entry first, so that a process killed among them has them finished when the store next
  // loads. When the store refuses one, those made are set back as well as it lets them be,
  // and its error is raised.
  using Change = std::pair<QString, std::optional<QString>>;
  QCoro::Task<> writeTogether(QList<Change> changes);
  QCoro::Task<> deleteAll();
  // Deletes every entry but those of `keep`, one at a time, so that a failure half-way never
  // takes a kept one with it; entries the store holds past this copy go too.
  QCoro::Task<> deleteAllExcept(QStringList keep);

  // Writes, reads back and deletes a probe key; never raises.
  QCoro::Task<bool> isHealthy() override;

  // The store client (null until initialisation has set it).
  std::shared_ptr<SecureStoreBackend> backend() const { return m_backend; }

 signals:
  void settled();

 private:
  QCoro::Task<> load();
  QCoro::Task<> apply(const Change& change);
  // Finishes the changes a writeTogether noted before the process that made it stopped.
  QCoro::Task<> finishUnfinished();
  void undo(const QString& key, const std::optional<QString>& changedTo,
            const std::optional<QString>& before);

  BackendFactory m_makeBackend;
  std::shared_ptr<SecureStoreBackend> m_backend;
  QHash<QString, QString> m_cache;
  bool m_ready = false;
  bool m_loading = false;
  std::exception_ptr m_error;
};

}  // namespace kelvu
