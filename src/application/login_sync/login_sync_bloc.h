/*
 * Defines three events, one flat state and the bloc that turns the former into the latter.
 * Progress events are added by the bloc's own download. The state holds the flags of the file sync
 * and of the terminal insert side by side, so a handler must start from the current state and
 * leave the other task's fields alone.
 */
#pragma once
// Places a prepared database file in the documents folder and writes a demonstration terminal
// row. Registered, but no screen starts it.

#include <QString>
#include <memory>
#include <variant>

#include "core/bloc.h"
#include "core/value_text.h"
#include "domain/authentication/i_auth_remote_repository.h"

namespace kelvu {

class AppDatabase;

namespace login_sync_event {
struct StartedSyncingDatabase {
  bool operator==(const StartedSyncingDatabase&) const = default;
  KELVU_VALUE_TEXT("LoginSyncEvent.startedSyncingDatabase")
};
struct WatchDownloadProcess {
  // A percentage, not a fraction: half the file is 50.0.
  double downloadPercent = 0.0;
  bool operator==(const WatchDownloadProcess&) const = default;
  KELVU_VALUE_TEXT("LoginSyncEvent.watchDownloadProcess", downloadPercent)
};
struct CreatedTerminalAndUser {
  bool operator==(const CreatedTerminalAndUser&) const = default;
  KELVU_VALUE_TEXT("LoginSyncEvent.createdTerminalAndUser")
};
}  // namespace login_sync_event
using LoginSyncEvent =
    std::variant<login_sync_event::StartedSyncingDatabase, login_sync_event::WatchDownloadProcess,
                 login_sync_event::CreatedTerminalAndUser>;

struct LoginSyncState {
  double downloadPercent = 0.0;
  bool isLoading = false;
  bool isFailure = false;
  QString errorMessage;
  bool creatingUser = false;
  bool operator==(const LoginSyncState&) const = default;
  // Prints the name only, so two different states give the same text; operator== tells them apart.
  QString toString() const { return QStringLiteral("LoginSyncState"); }
};

// Keeps including files from instantiating this Bloc themselves; the .cpp does it once.
extern template class Bloc<LoginSyncEvent, LoginSyncState>;
class LoginSyncBloc : public Bloc<LoginSyncEvent, LoginSyncState> {
  Q_OBJECT
 public:
  // Both names are resolved against the same folder, and the copy goes from kTemporaryFile to
  // kTargetFile.
  static constexpr const char* kTargetFile = "db.sqlite";
  static constexpr const char* kTemporaryFile = "tempDB.sqlite";

  // `documentsDir` empty: the user's documents folder.
  LoginSyncBloc(std::shared_ptr<IAuthRemoteRepository> repository,
                std::shared_ptr<AppDatabase> database, QString documentsDir = {});

 private:
  QCoro::Task<> placePreparedDatabase();
  QCoro::Task<> onStarted(login_sync_event::StartedSyncingDatabase e, Emit emitter);
  QCoro::Task<> onWatch(login_sync_event::WatchDownloadProcess e, Emit emitter);
  QCoro::Task<> onCreated(login_sync_event::CreatedTerminalAndUser e, Emit emitter);

  std::shared_ptr<IAuthRemoteRepository> m_repository;
  std::shared_ptr<AppDatabase> m_database;
  QString m_documentsDir;
  // Kept outside the state, so changing it emits nothing.
  bool m_downloading = false;
};

}  // namespace kelvu
