#pragma once
// Which POS terminal this installation is bound to, which staff member works at it as cashier
// and which organisation they work for: read from the database by the ids in the settings store,
// the theme choice kept on the terminal's row, and the organisation's settings as the last
// synchronisation brought them. The root view's instance serves every screen; it hands the
// layouts stored on the terminal's row to the layout holder that the root view pairs it with.

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "core/bloc.h"
#include "core/storage/storage_helper.h"
#include "core/value_text.h"
#include "domain/organizations/i_organizations_local_repository.h"
#include "domain/organizations/organization.h"
#include "domain/sessions/i_user_sessions_local_repository.h"
#include "domain/staff/i_staff_local_repository.h"
#include "domain/terminal/i_terminal_local_repository.h"

namespace kelvu {

struct TerminalWatcherState {
  std::optional<Terminal> terminal;
  std::optional<StaffUser> staff;
  std::optional<LOrganization> organization;
  bool isLoading = true;

  bool operator==(const TerminalWatcherState&) const = default;
  KELVU_VALUE_TEXT("TerminalWatcherState", terminal, staff, organization, isLoading)
};

namespace terminal_watcher_event {
struct FetchedTerminalAndStaffData {
  bool operator==(const FetchedTerminalAndStaffData&) const = default;
  KELVU_VALUE_TEXT("TerminalWatcherEvent.fetchedTerminalAndStaffData")
};
struct ThemeChanged {
  bool isDarkTheme = false;
  bool operator==(const ThemeChanged&) const = default;
  KELVU_VALUE_TEXT("TerminalWatcherEvent.themeChanged", isDarkTheme)
};
struct OrganizationUpdated {
  std::optional<OrgSettings> orgSettings;
  bool operator==(const OrganizationUpdated&) const = default;
  KELVU_VALUE_TEXT("TerminalWatcherEvent.organizationUpdated", orgSettings)
};
struct TimerStopped {
  bool operator==(const TimerStopped&) const = default;
  KELVU_VALUE_TEXT("TerminalWatcherEvent.timerStopped")
};
// The till was emptied: no terminal, organisation or staff member is held any more.
struct Forgotten {
  bool operator==(const Forgotten&) const = default;
  KELVU_VALUE_TEXT("TerminalWatcherEvent.forgotten")
};
}  // namespace terminal_watcher_event
using TerminalWatcherEvent =
    std::variant<terminal_watcher_event::FetchedTerminalAndStaffData,
                 terminal_watcher_event::ThemeChanged, terminal_watcher_event::OrganizationUpdated,
                 terminal_watcher_event::TimerStopped, terminal_watcher_event::Forgotten>;

extern template class Bloc<TerminalWatcherEvent, TerminalWatcherState>;
class TerminalWatcherBloc : public Bloc<TerminalWatcherEvent, TerminalWatcherState> {
  Q_OBJECT
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
  Q_PROPERTY(bool hasTerminal READ hasTerminal NOTIFY stateChanged)
  Q_PROPERTY(qint64 terminalId READ terminalId NOTIFY stateChanged)
  Q_PROPERTY(QString terminalName READ terminalName NOTIFY stateChanged)
  Q_PROPERTY(bool isDarkTheme READ isDarkTheme NOTIFY stateChanged)
  Q_PROPERTY(bool hasStaff READ hasStaff NOTIFY stateChanged)
  Q_PROPERTY(qint64 staffId READ staffId NOTIFY stateChanged)
  Q_PROPERTY(QString staffName READ staffName NOTIFY stateChanged)
  Q_PROPERTY(bool staffIsAdmin READ staffIsAdmin NOTIFY stateChanged)
  Q_PROPERTY(QString organizationName READ organizationName NOTIFY stateChanged)
  Q_PROPERTY(bool hasClients READ hasClients NOTIFY stateChanged)
  Q_PROPERTY(bool multiBuyer READ multiBuyer NOTIFY stateChanged)
  Q_PROPERTY(bool customizeCartPrice READ customizeCartPrice NOTIFY stateChanged)
 public:
  // Receives the category and product layout texts of the terminal row just read.
  using LayoutHandOver =
      std::function<void(const QString& categoryLayout, const QString& productLayout)>;

  TerminalWatcherBloc(std::shared_ptr<ITerminalLocalRepository> terminals,
                      std::shared_ptr<IStaffLocalRepository> staff,
                      std::shared_ptr<StorageHelper> storage,
                      std::shared_ptr<IUserSessionsLocalRepository> sessions,
                      std::shared_ptr<IOrganizationsLocalRepository> organizations);

  // Where the layouts of each terminal row read go; the root view sets it.
  void handLayoutsTo(LayoutHandOver handOver) { m_layoutHandOver = std::move(handOver); }

  bool isLoading() const { return state().isLoading; }
  bool hasTerminal() const { return state().terminal.has_value(); }
  qint64 terminalId() const { return state().terminal ? state().terminal->id : 0; }
  QString terminalName() const { return state().terminal ? state().terminal->name : QString(); }
  bool isDarkTheme() const {
    return state().terminal && state().terminal->themeMode == QLatin1String("dark");
  }
  bool hasStaff() const { return state().staff.has_value(); }
  qint64 staffId() const { return state().staff ? state().staff->id : 0; }
  QString staffName() const { return state().staff ? state().staff->fullName() : QString(); }
  bool staffIsAdmin() const { return state().staff && state().staff->isAdmin; }
  QString organizationName() const {
    return state().organization ? state().organization->name : QString();
  }
  bool hasClients() const { return state().organization && state().organization->hasClients; }
  bool multiBuyer() const { return state().organization && state().organization->multiBuyer; }
  bool customizeCartPrice() const {
    return state().organization && state().organization->customizeCartPrice;
  }

  Q_INVOKABLE void fetchTerminalAndStaffData() {
    add(terminal_watcher_event::FetchedTerminalAndStaffData{});
  }
  Q_INVOKABLE void themeChanged(bool isDarkTheme) {
    add(terminal_watcher_event::ThemeChanged{isDarkTheme});
  }
  Q_INVOKABLE void timerStopped() { add(terminal_watcher_event::TimerStopped{}); }

 private:
  QCoro::Task<> onFetched(terminal_watcher_event::FetchedTerminalAndStaffData, Emit emitter);
  QCoro::Task<> onThemeChanged(terminal_watcher_event::ThemeChanged e, Emit emitter);
  QCoro::Task<> onOrganizationUpdated(terminal_watcher_event::OrganizationUpdated e, Emit emitter);
  QCoro::Task<> onTimerStopped(terminal_watcher_event::TimerStopped, Emit emitter);
  QCoro::Task<> onForgotten(terminal_watcher_event::Forgotten, Emit emitter);

  std::shared_ptr<ITerminalLocalRepository> m_terminals;
  std::shared_ptr<IStaffLocalRepository> m_staff;
  std::shared_ptr<StorageHelper> m_storage;
  std::shared_ptr<IUserSessionsLocalRepository> m_sessions;
  std::shared_ptr<IOrganizationsLocalRepository> m_organizations;
  LayoutHandOver m_layoutHandOver;
};

}  // namespace kelvu
