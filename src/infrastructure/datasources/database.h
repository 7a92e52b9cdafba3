#pragma once
// The database access layer: one SQLite connection on one worker thread that this object owns.
//
// Everything the program sends to the database goes through run():
//
//   // One-shot read, resumed on the calling (UI) thread with the value:
//   QList<Category> cats = co_await db.run([](db::Connection& c) {
//     return c.selectAs("SELECT * FROM categories WHERE status = ?", {1}, &Category::fromRow);
//   });
//
//   // A write in one transaction; a nested transaction() is a savepoint:
//   co_await db.run([&](db::Connection& c) {
//     c.transaction([&] {
//       c.execute("INSERT INTO carts (client_id) VALUES (?)", {clientId});
//       cartId = c.lastInsertRowId();
//     });
//   });
//
// The lambda runs on the worker thread: it must use only its Connection and what it captured
// by value (or by reference to locals of the awaiting coroutine, which stay alive while it
// waits). It must not touch QObjects of the UI thread. A LocalFailureException (SQLite's error
// text) or any other exception it throws is rethrown from the co_await. Calls run one at a time
// in the order they were made; nothing else happens on the connection while one runs.
//
// Watched queries re-run after every committed write to a table they read and deliver the
// new value on the UI thread:
//
//   _sub = db.watch<QList<CartItem>>({"cart_items", "products"},
//       [cartId](db::Connection& c) { return c.selectAs(...); },
//       this, [this](const QList<CartItem>& items) { ... },
//       [this](const LocalFailureException& e) { ... });
//
// Name every table the query reads, joined ones included (SQL names, any case); writes made
// by triggers and foreign-key actions count too. The first value comes right after
// subscribing; a burst of writes re-runs the query at least once after the last of them, not
// necessarily once per write. Writes inside a transaction are announced
// only after it commits, and never when it rolls back. Keep the returned Subscription as long
// as values are wanted; destroying it stops the watch. Values go to `receiver`'s callbacks only
// while `receiver` lives.
//
// The connection is opened lazily by the first call, once: `locate` finds the file, SQLite
// opens it, `setUp` runs on the raw connection, then the versioned opening sequence (when
// schemaVersion > 0). When any of that fails, the error is kept and every later call (run,
// watch) fails with it; the opening is not tried again in this process.

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <coroutine>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>

#include "infrastructure/datasources/connection.h"

namespace kelvu::db {

class SqliteConnection;

struct OpeningDetails {
  // The user_version found in the file; none for a new file (stored 0).
  std::optional<int> versionBefore;
  int versionNow = 0;
};

struct DatabaseOptions {
  // Runs once on the worker at the opening; returns the file's path (":memory:" allowed).
  std::function<QString()> locate;
  // Runs on the raw connection right after SQLite opened the file, before any other statement
  // (keys, pragmas, configuration options).
  std::function<void(SqliteConnection&)> setUp;
  // The versioned opening sequence: read user_version (0 = new file), run onCreate or, for a
  // different version, onUpgrade(from, schemaVersion), then beforeOpen, then write
  // schemaVersion into user_version when it differs. No transaction encloses it. Off when 0.
  int schemaVersion = 0;
  std::function<void(Connection&)> onCreate;
  std::function<void(Connection&, int from, int to)> onUpgrade;
  std::function<void(Connection&, const OpeningDetails&)> beforeOpen;
};

class Database;

// Keeps a watched query alive; move-only. Destroying or cancelling it stops the deliveries.
class Subscription {
 public:
  Subscription() = default;
  Subscription(Subscription&& other) noexcept { *this = std::move(other); }
  Subscription& operator=(Subscription&& other) noexcept;
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { cancel(); }
  void cancel();
  bool isActive() const { return m_alive && *m_alive; }

 private:
  friend class Database;
  QPointer<Database> m_db;
  int m_id = 0;
  std::shared_ptr<std::atomic<bool>> m_alive;
};

class Database : public QObject {
  Q_OBJECT
 public:
  explicit Database(DatabaseOptions options, QObject* parent = nullptr);
  // Waits for the statement that runs, then stops the worker; calls still queued never resume.
  ~Database() override;

  template <typename F>
  auto run(F fn) -> QCoro::Task<std::invoke_result_t<F&, Connection&>>;

  template <typename T>
  Subscription watch(QStringList tables, std::function<T(Connection&)> query, QObject* receiver,
                     std::function<void(const T&)> onData,
                     std::function<void(const LocalFailureException&)> onError = {});

  // The error that ended the opening, or null (UI thread; set before openingFailed()).
  std::exception_ptr openingError() const { return m_openingError; }

 signals:
  // UI thread, once: the opening sequence has run / the opening failed.
  void opened();
  void openingFailed();

 protected:
  // Waits for the running call and ends the worker; calls made later never resume. A subclass
  // whose hooks reach its own members calls this first thing in its destructor.
  void stopWorker();
  // From a hook on the worker: runs fn on the owner's (UI) thread.
  void postToOwner(std::function<void()> fn);

 private:
  using Job = std::function<void(Connection&)>;
  using Done = std::function<void(std::exception_ptr)>;
  struct Watch {
    QSet<QString> tables;
    std::function<void(Connection*, std::exception_ptr)> refresh;
    bool dirty = false;
  };

  template <typename R>
  struct JobAwaiter;

  // What run() waits for: one coroutine for each result type, not one for each call.
  QCoro::Task<> runJob(std::function<void(Connection&)> fn);
  template <typename R>
  QCoro::Task<R> runForResult(std::function<R(Connection&)> fn);

  // Worker side.
  void submit(Job job, Done done);
  void ensureOpen();
  void announceWrites();
  void refreshDirty();
  int addWatch(QStringList tables, std::function<void(Connection*, std::exception_ptr)> refresh);
  void removeWatch(int id);
  void postToWorker(std::function<void()> fn);
  friend class Subscription;

  DatabaseOptions m_options;
  QThread m_thread;
  QObject* m_worker = nullptr;        // lives in m_thread
  std::exception_ptr m_openingError;  // UI thread copy
  std::atomic<int> m_nextWatchId{1};

  // Touched only on the worker thread.
  std::unique_ptr<SqliteConnection> m_connection;
  std::exception_ptr m_workerOpenError;
  std::map<int, Watch> m_watches;
  bool m_refreshQueued = false;
};

template <typename R>
struct Database::JobAwaiter {
  Database* db;
  Job job;
  std::exception_ptr* error;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) {
    db->submit(std::move(job), [handle, error = error](std::exception_ptr e) {
      *error = e;
      handle.resume();
    });
  }
  void await_resume() const noexcept {}
};

template <typename F>
auto Database::run(F fn) -> QCoro::Task<std::invoke_result_t<F&, Connection&>> {
  using R = std::invoke_result_t<F&, Connection&>;
  if constexpr (std::is_void_v<R>)
    return runJob(std::move(fn));
  else
    return runForResult<R>(std::move(fn));
}

template <typename R>
QCoro::Task<R> Database::runForResult(std::function<R(Connection&)> fn) {
  std::exception_ptr error;
  std::optional<R> value;
  co_await JobAwaiter<R>{this, [&fn, &value](Connection& c) { value.emplace(fn(c)); }, &error};
  if (error) std::rethrow_exception(error);
  co_return std::move(*value);
}

template <typename T>
Subscription Database::watch(QStringList tables, std::function<T(Connection&)> query,
                             QObject* receiver, std::function<void(const T&)> onData,
                             std::function<void(const LocalFailureException&)> onError) {
  auto alive = std::make_shared<std::atomic<bool>>(true);
  QPointer<QObject> target(receiver);
  const bool hasReceiver = receiver != nullptr;
  auto deliverError = [this, alive, target, hasReceiver, onError](LocalFailureException e) {
    postToOwner([alive, target, hasReceiver, onError, e] {
      if (!*alive || (hasReceiver && !target)) return;
      if (onError) onError(e);
    });
  };
  auto refresh = [this, alive, target, hasReceiver, query = std::move(query),
                  onData = std::move(onData),
                  deliverError](Connection* c, std::exception_ptr openError) {
    if (!*alive) return;
    try {
      if (openError) std::rethrow_exception(openError);
      auto value = std::make_shared<T>(query(*c));
      postToOwner([alive, target, hasReceiver, onData, value] {
        if (!*alive || (hasReceiver && !target)) return;
        onData(*value);
      });
    } catch (const LocalFailureException& e) {
      deliverError(e);
    } catch (const std::exception& e) {
      deliverError(LocalFailureException(QString::fromUtf8(e.what())));
    }
  };
  Subscription sub;
  sub.m_db = this;
  sub.m_alive = alive;
  sub.m_id = addWatch(std::move(tables), std::move(refresh));
  return sub;
}

}  // namespace kelvu::db
