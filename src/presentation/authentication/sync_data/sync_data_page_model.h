#pragma once
// Beside the first-download page: drives the download of the chosen organisation into the
// terminal, shows its nine steps and their progress, and stores the final choice (terminals,
// tokens, organisation and terminal) once every step is in. In migration mode the terminal
// already holds its data and PINs: nothing starts until the user asks, and nothing is wiped.

#include <QObject>
#include <QVariantList>
#include <array>
#include <memory>
#include <optional>

#include "application/sync_organization/sync_organization_bloc.h"
#include "presentation/router/app_router.h"

namespace kelvu {

class StorageHelper;

class SyncDataPageModel : public QObject {
  Q_OBJECT
  // The page's route; setting it starts the download unless it is a migration run.
  Q_PROPERTY(kelvu::RouteEntry* route READ route WRITE setRoute NOTIFY routeChanged)
  Q_PROPERTY(bool isMigration READ isMigration NOTIFY routeChanged)
  Q_PROPERTY(bool syncStarted READ syncStarted NOTIFY changed)
  // One map per step in the order shown: key (the title's message key), detail (what follows
  // the title: the organisation's name), omitted (the row is left out: no name to show),
  // loading, loaded, failed, error and shown (whether the row is visible).
  Q_PROPERTY(QVariantList steps READ steps NOTIFY changed)
  Q_PROPERTY(bool anyFailed READ anyFailed NOTIFY changed)
  Q_PROPERTY(bool allLoaded READ allLoaded NOTIFY changed)
  Q_PROPERTY(qreal progress READ progress NOTIFY changed)
  Q_PROPERTY(int progressPercent READ progressPercent NOTIFY changed)
  // The final step stored everything: only then is the download a success.
  Q_PROPERTY(bool isAllDataSaved READ isAllDataSaved NOTIFY changed)
  Q_PROPERTY(QString allDataErrorMessage READ allDataErrorMessage NOTIFY changed)
 public:
  explicit SyncDataPageModel(QObject* parent = nullptr);
  ~SyncDataPageModel() override;

  RouteEntry* route() const { return m_route; }
  void setRoute(RouteEntry* route);
  bool isMigration() const { return m_args && m_args->isMigration; }
  bool syncStarted() const { return m_syncStarted; }
  QVariantList steps() const;
  bool anyFailed() const;
  bool allLoaded() const;
  qreal progress() const;
  int progressPercent() const;
  bool isAllDataSaved() const { return m_bloc->isAllDataSaved(); }
  QString allDataErrorMessage() const { return m_bloc->allDataErrorMessage(); }

  SyncOrganizationBloc& bloc() const { return *m_bloc; }

  // The start button of the migration view.
  Q_INVOKABLE void startMigration();
  // Runs the whole chain again, in the page's own mode.
  Q_INVOKABLE void reload();
  // Sends the final step again after it failed.
  Q_INVOKABLE void retrySave();
  // After a migration run: on to the cashier login.
  Q_INVOKABLE void continueToCashierLogin();
  // The cashier list the download ends on has been read (or failed to be read) from the
  // database.
  Q_INVOKABLE void cashierListRead();

 signals:
  void routeChanged();
  void changed();

 private:
  std::array<SyncOrganizationState::Group, kSyncGroupCount> shownGroups() const;
  void start();
  void onState();
  void sendSetAllData();
  QCoro::Task<> removeMigrationFlag(bool thenLeave);

  RouteEntry* m_route = nullptr;
  std::optional<SyncDataRouteArgs> m_args;
  std::shared_ptr<SyncOrganizationBloc> m_bloc;
  std::shared_ptr<StorageHelper> m_settings;
  bool m_syncStarted = false;
  bool m_setAllDataSent = false;
  bool m_flagRemoved = false;
  // From the start until the page shows how the download ended (a failure, the migration's
  // end, the cashier list read), the search index of the products waits to be built: started
  // as the last list is stored, it takes the database for a second of a large catalogue ahead
  // of the final step's writes and the cashier list's read, and the end shows that much later.
  std::shared_ptr<void> m_derivedBuildsHeld;
};

}  // namespace kelvu
