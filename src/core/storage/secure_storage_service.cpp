/*
 * Keeps a copy of the whole secure store in memory, so that reads need no waiting once it is
 * loaded. Changes go into the copy first and then to the backend, and a refused single change is
 * taken back from the copy. Changes that belong together are covered by a note in the store, which
 * the next load uses to finish them if they were cut short. The asynchronous operations first wait
 * for the load, which initialize() must start.
 */
#include "core/storage/secure_storage_service.h"

#include <qcoro/qcorosignal.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "core/error_text.h"
#include "core/logging.h"

namespace kelvu {

namespace {

void log(const QString& message) { devLog(message, SecureStorageService::kLogSource); }
void logError(const QString& message) { devLogError(message, SecureStorageService::kLogSource); }

// The note: an array of [key, value] pairs, a removed key's value null.
QString noteOf(const QList<SecureStorageService::Change>& changes) {
  QJsonArray array;
  for (const auto& [key, value] : changes)
    array.append(QJsonArray{key, value ? QJsonValue(*value) : QJsonValue()});
  return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// All or nothing: one malformed pair refuses the whole note, so a part of it is never carried out.
std::optional<QList<SecureStorageService::Change>> changesOf(const QString& note) {
  const auto doc = QJsonDocument::fromJson(note.toUtf8());
  if (!doc.isArray()) return std::nullopt;
  QList<SecureStorageService::Change> changes;
  for (const auto& item : doc.array()) {
    const auto pair = item.toArray();
    if (pair.size() != 2 || !pair[0].isString() || !(pair[1].isString() || pair[1].isNull()))
      return std::nullopt;
    changes.append({pair[0].toString(), pair[1].isNull() ? std::nullopt
                                                         : std::optional(pair[1].toString())});
  }
  return changes;
}

}  // namespace

// The factory is only kept here; the backend is made when the store is first loaded.
SecureStorageService::SecureStorageService(BackendFactory makeBackend, QObject* parent)
    : QObject(parent), m_makeBackend(std::move(makeBackend)) {}

SecureStorageService::SecureStorageService(std::shared_ptr<SecureStoreBackend> backend,
                                           QObject* parent)
    : SecureStorageService([backend] { return backend; }, parent) {}

QCoro::Task<> SecureStorageService::initialize() {
  if (m_ready) co_return;
  // A failed load is final for this object: later calls get the same error and the store is not
  // tried again.
  if (m_error) std::rethrow_exception(m_error);
  if (m_loading) {
    // A second caller shares the first load instead of reading the store twice.
    co_await waitForInitialization();
    co_return;
  }
  // Set before the first suspension, so that a call arriving meanwhile finds it and waits.
  m_loading = true;
  log(QStringLiteral("Initializing SecureStorage..."));
  std::exception_ptr failure;
  try {
    co_await load();
  } catch (...) {
    failure = std::current_exception();
  }
  m_loading = false;
  if (failure) {
    logError(QStringLiteral("Failed to initialize SecureStorage: ") + errorText(failure));
    // Stored before the signal, because the waiting callers wake up on it and look here for the
    // reason.
    m_error = failure;
    Q_EMIT settled();
    std::rethrow_exception(failure);
  }
}

QCoro::Task<> SecureStorageService::load() {
  if (!m_backend) m_backend = m_makeBackend();
  if (!m_backend) throw SecureStoreError(QStringLiteral("no secure store available"));
  try {
    m_cache = co_await m_backend->readAll();
  } catch (...) {
    logError(QStringLiteral("Error reading all values for cache: ") +
             errorText(std::current_exception()));
    throw;
  }
  // Runs before m_ready is set, so no reader sees a group of changes half made.
  co_await finishUnfinished();
  // Must come before the signal: a waiter checks this flag when it wakes and would otherwise go
  // back to waiting.
  m_ready = true;
  Q_EMIT settled();
  log(QStringLiteral("SecureStorage initialized successfully with %1 items").arg(m_cache.size()));
}

QCoro::Task<> SecureStorageService::finishUnfinished() {
  // Taken out of the copy, so the note never shows up among the settings. Null means there was no
  // note.
  const auto note = m_cache.take(kUnfinishedKey);
  if (note.isNull()) co_return;
  // An unreadable note and one without changes both give an empty list: the loops do nothing and
  // the note is removed.
  const auto changes = changesOf(note).value_or(QList<Change>{});
  if (changes.isEmpty())
    logError(QStringLiteral("An unreadable note of changes made together is dropped"));
  else
    logError(QStringLiteral("Changes made together were cut short; they are finished now"));
  for (const auto& [key, value] : changes) {
    if (value)
      m_cache.insert(key, *value);
    else
      m_cache.remove(key);
  }
  // The copy holds them whatever the store says; a store that refuses keeps the note, and the
  // next start finishes them there.
  try {
    // Repeats the changes that had already reached the store too, which does no harm since each
    // sets a final value. The note goes last, so another interruption still leaves it for the next
    // start.
    for (const auto& [key, value] : changes) {
      if (value)
        co_await m_backend->write(key, *value);
      else
        co_await m_backend->remove(key);
    }
    co_await m_backend->remove(kUnfinishedKey);
  } catch (...) {
    logError(QStringLiteral("Changes made together could not be finished in the store: ") +
             errorText(std::current_exception()));
  }
}

// Only waits and does not start a load itself. The signal comes on success and on failure alike,
// hence the loop looks at both after each wake-up.
QCoro::Task<> SecureStorageService::waitForInitialization() {
  while (!m_ready) {
    if (m_error) std::rethrow_exception(m_error);
    co_await qCoro(this, &SecureStorageService::settled);
  }
}

// Answers from the copy without waiting. Nothing comes back both for a missing key and before the
// load, and only the log tells them apart.
std::optional<QString> SecureStorageService::getString(const QString& key) const {
  if (!m_ready) {
    log(QStringLiteral("Warning: Attempting to read key %1 before SecureStorage initialization")
            .arg(key));
    return std::nullopt;
  }
  const auto it = m_cache.constFind(key);
  if (it == m_cache.constEnd()) return std::nullopt;
  return *it;
}

// The key is taken by value because the coroutine may go on after the caller's own string is gone.
QCoro::Task<std::optional<QString>> SecureStorageService::read(QString key) {
  co_await waitForInitialization();
  co_return getString(key);
}

// A change the store refused is taken back from the copy, so that no later read takes it for
// stored; a newer change made meanwhile is left alone.
void SecureStorageService::undo(const QString& key, const std::optional<QString>& changedTo,
                                const std::optional<QString>& before) {
  // If "b" was refused but a later write has already put "c" into the copy, the values differ and
  // "c" stays.
  if (getString(key) != changedTo) return;
  if (before)
    m_cache.insert(key, *before);
  else
    m_cache.remove(key);
}

// The copy changes before the store answers, so getString() gives the new value at once. A refusal
// reaches the caller after the copy has been set back.
QCoro::Task<> SecureStorageService::write(QString key, QString value) {
  co_await waitForInitialization();
  // Read after the wait, since before the load getString() would report every key as missing.
  const auto before = getString(key);
  m_cache.insert(key, value);
  try {
    co_await m_backend->write(key, value);
  } catch (...) {
    logError(QStringLiteral("Error writing secure value for key %1: %2")
                 .arg(key, errorText(std::current_exception())));
    undo(key, value, before);
    throw;
  }
}

QCoro::Task<> SecureStorageService::deleteKey(QString key) {
  co_await waitForInitialization();
  const auto before = getString(key);
  m_cache.remove(key);
  try {
    co_await m_backend->remove(key);
  } catch (...) {
    logError(QStringLiteral("Error deleting secure value for key %1: %2")
                 .arg(key, errorText(std::current_exception())));
    // Here the changed state is "no value", so the old one returns only if the key is still
    // missing.
    undo(key, std::nullopt, before);
    throw;
  }
}

QCoro::Task<> SecureStorageService::apply(const Change& change) {
  if (change.second)
    co_await write(change.first, *change.second);
  else
    co_await deleteKey(change.first);
}

QCoro::Task<> SecureStorageService::writeTogether(QList<Change> changes) {
  co_await waitForInitialization();
  QList<Change> before;
  // The old values are gathered before any change, for the way back.
  for (const auto& [key, value] : changes) before.append({key, getString(key)});
  // The note must be stored before the first change. If this write fails, the error goes to the
  // caller and nothing has been changed.
  co_await m_backend->write(kUnfinishedKey, noteOf(changes));
  qsizetype made = 0;
  std::exception_ptr failure;
  try {
    // Counts the changes that went through. If the third of three fails, made is 2 and the way
    // back restores the second and then the first; the third was already taken back in the copy by
    // its own method.
    for (; made < changes.size(); ++made) co_await apply(changes[made]);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // Half of them would be neither the old settings nor the new ones.
    try {
      while (made > 0) co_await apply(before[--made]);
    } catch (...) {
      logError(QStringLiteral("Changes made together could not be set back; they are finished "
                              "when the store next loads"));
      // Leaves without removing the note, so the next load carries the changes through.
      std::rethrow_exception(failure);
    }
  }
  // Reached when all changes are made or all are set back; in both cases nothing is left to
  // finish.
  co_await m_backend->remove(kUnfinishedKey);
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> SecureStorageService::deleteAll() {
  co_await waitForInitialization();
  const auto before = m_cache;
  m_cache.clear();
  std::exception_ptr failure;
  try {
    co_await m_backend->removeAll();
  } catch (...) {
    // Kept for later because co_await is not allowed inside a catch block, and the recovery below
    // has to read the store.
    failure = std::current_exception();
    logError(QStringLiteral("Error deleting all secure values: ") + errorText(failure));
  }
  if (!failure) co_return;
  // The store may have dropped some entries before it stopped: the copy takes what it still
  // holds, or everything back when it cannot be read either.
  try {
    m_cache = co_await m_backend->readAll();
  } catch (...) {
    m_cache = before;
  }
  std::rethrow_exception(failure);
}

QCoro::Task<> SecureStorageService::deleteAllExcept(QStringList keep) {
  co_await waitForInitialization();
  // The keys of the copy and of the store are joined, so that entries the copy does not know are
  // deleted as well.
  QStringList keys = m_cache.keys();
  try {
    for (const auto& key : (co_await m_backend->readAll()).keys())
      if (!keys.contains(key)) keys << key;
  } catch (...) {
    // The copy's keys are what is known to be there; the deletions below report failures.
  }
  // The first deletion that fails ends the loop with its error, leaving the remaining keys in
  // place.
  for (const auto& key : keys)
    if (!keep.contains(key)) co_await deleteKey(key);
}

// Errors do not reach the caller: a failed load, write or deletion is logged and answered with
// false. The probe entry is deleted again before the answer is true.
QCoro::Task<bool> SecureStorageService::isHealthy() {
  static const QString probe = QStringLiteral("test_value");
  try {
    co_await waitForInitialization();
    co_await write(kValidationKey, probe);
    if (getString(kValidationKey) != probe)
      throw SecureStoreError(
          QStringLiteral("SecureStorage validation failed: write/read mismatch"));
    co_await deleteKey(kValidationKey);
    co_return true;
  } catch (...) {
    logError(QStringLiteral("SecureStorage health check failed: ") +
             errorText(std::current_exception()));
  }
  co_return false;
}

}  // namespace kelvu

#include "moc_secure_storage_service.cpp"
