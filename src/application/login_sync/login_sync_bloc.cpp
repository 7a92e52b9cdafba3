/*
 * Downloads a prepared database to a temporary file, copies it over the target and deletes the
 * temporary one; separately, inserts a demonstration terminal row. The download callback adds
 * WatchDownloadProcess events, so progress reaches the state through the event queue like the
 * commands. The download and the progress handler share m_downloading, which tells whether a
 * report may still mean loading. Errors of the download and the copy end up in the state, those of
 * the insert only in the log.
 */
#include "application/login_sync/login_sync_bloc.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <stdexcept>

#include "core/logging.h"
#include "infrastructure/datasources/app_database.h"

namespace kelvu {

template class Bloc<LoginSyncEvent, LoginSyncState>;

namespace {

// Replaces `target` by the bytes of `source` in one step: a failed copy leaves the old file.
void copyWhole(const QString& source, const QString& target) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly))
    throw std::runtime_error("cannot read " + source.toStdString() + ": " +
                             in.errorString().toStdString());
  // QSaveFile writes to a file of its own and puts it in the target's place in commit(); leaving
  // the function earlier discards it.
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly))
    throw std::runtime_error("cannot write " + target.toStdString() + ": " +
                             out.errorString().toStdString());
  while (!in.atEnd()) {
    // At most 1,048,576 bytes (1 << 20) are held at a time, so memory use does not grow with the
    // file.
    const auto chunk = in.read(1 << 20);
    if (chunk.isEmpty() && in.error() != QFileDevice::NoError) break;
    if (out.write(chunk) != chunk.size()) break;
  }
  // The read error is tested first, so that commit() is skipped and a half-read source never
  // replaces the target.
  if (in.error() != QFileDevice::NoError || !out.commit())
    throw std::runtime_error("cannot write " + target.toStdString() + ": " +
                             out.errorString().toStdString());
}

}  // namespace

LoginSyncBloc::LoginSyncBloc(std::shared_ptr<IAuthRemoteRepository> repository,
                             std::shared_ptr<AppDatabase> database, QString documentsDir)
    : Bloc(LoginSyncState{}),
      m_repository(std::move(repository)),
      m_database(std::move(database)),
      m_documentsDir(std::move(documentsDir)) {
  on<login_sync_event::StartedSyncingDatabase>(&LoginSyncBloc::onStarted);
  on<login_sync_event::WatchDownloadProcess>(&LoginSyncBloc::onWatch);
  on<login_sync_event::CreatedTerminalAndUser>(&LoginSyncBloc::onCreated);
}

QCoro::Task<> LoginSyncBloc::placePreparedDatabase() {
  const QString dir = m_documentsDir.isEmpty()
                          ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                          : m_documentsDir;
  const QString target = QDir(dir).filePath(QString::fromLatin1(kTargetFile));
  const QString temporary = QDir(dir).filePath(QString::fromLatin1(kTemporaryFile));
  // A weak reference of the standard library: the bloc may close while the file arrives.
  std::weak_ptr<Bloc> weak = weak_from_this();
  auto repository = m_repository;
  m_downloading = true;
  // Reports become percentages: 256 bytes of 1024 give 25.0. Once the bloc is gone the lock fails
  // and the report is dropped.
  co_await repository->downloadPreparedDatabase(temporary, [weak](qint64 received, qint64 total) {
    // Reports without a known total never arrive here, so nothing divides by zero.
    if (auto self = weak.lock(); self && total > 0)
      self->add(login_sync_event::WatchDownloadProcess{static_cast<double>(received) * 100.0 /
                                                       static_cast<double>(total)});
  });
  m_downloading = false;
  copyWhole(temporary, target);
  // The target is in place by now, so a temporary file that cannot be deleted is only logged and
  // does not fail the sync.
  if (QFile::exists(temporary)) {
    QFile file(temporary);
    if (file.remove())
      devLog(QStringLiteral("File deleted: ") + temporary);
    else
      devLog(QStringLiteral("Error deleting file: ") + file.errorString());
  } else {
    devLog(QStringLiteral("File does not exist: ") + temporary);
  }
}

QCoro::Task<> LoginSyncBloc::onStarted(login_sync_event::StartedSyncingDatabase, Emit emitter) {
  auto loading = emitter.state();
  loading.isLoading = true;
  loading.isFailure = false;
  emitter(loading);
  // No co_return inside the try block: GCC 12 may then destroy the block's locals twice.
  std::optional<QString> error;
  try {
    co_await placePreparedDatabase();
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  }
  // Needed after a failure: an exception leaves placePreparedDatabase before its own reset, and a
  // flag left set would let a late report turn isLoading on again.
  m_downloading = false;
  auto next = emitter.state();
  next.isLoading = false;
  next.isFailure = error.has_value();
  // A successful run leaves the text of an earlier failure in place, so errorMessage counts only
  // while isFailure is set.
  if (error) next.errorMessage = *error;
  emitter(next);
  if (!error) devLog(QStringLiteral("_StartedSyncingDatabase finished"));
}

QCoro::Task<> LoginSyncBloc::onWatch(login_sync_event::WatchDownloadProcess e, Emit emitter) {
  auto next = emitter.state();
  next.downloadPercent = e.downloadPercent;
  // A report queued before the download ended must not mark the finished state as loading.
  next.isLoading = next.isLoading || m_downloading;
  emitter(next);
  co_return;
}

QCoro::Task<> LoginSyncBloc::onCreated(login_sync_event::CreatedTerminalAndUser, Emit emitter) {
  auto creating = emitter.state();
  creating.creatingUser = true;
  emitter(creating);
  auto database = m_database;
  try {
    co_await database->run([](db::Connection& c) {
      c.transaction([&c] {
        c.execute(QStringLiteral("INSERT INTO terminals (id, name, theme_mode) VALUES (?, ?, ?)"),
                  {0, QStringLiteral("Test Account"), QStringLiteral("white")});
      });
    });
  } catch (const std::exception& e) {
    // The flag must not stay set behind a failed write.
    devLogError(QStringLiteral("Creating the demonstration terminal failed: ") +
                QString::fromUtf8(e.what()));
  }
  // Taken afresh, since progress events may have changed the state during the write.
  auto done = emitter.state();
  done.creatingUser = false;
  emitter(done);
}

}  // namespace kelvu

#include "moc_login_sync_bloc.cpp"
