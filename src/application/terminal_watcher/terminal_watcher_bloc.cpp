/*
 * Holds the selected terminal, the signed-in staff member and the organization as one state. A
 * fetch reads the stored ids, looks up their rows, emits the result and then passes the terminal's
 * layouts to an optional callback. Later events change single parts of what is held: a theme
 * change is written to the terminal's row first, while new organization settings alter the state
 * alone. Forgetting puts back the empty state.
 */
#include "application/terminal_watcher/terminal_watcher_bloc.h"

#include "core/error_text.h"
#include "core/logging.h"

namespace kelvu {

template class Bloc<TerminalWatcherEvent, TerminalWatcherState>;

namespace {
const QString kTerminalWatcherBlocSource = QStringLiteral("TerminalWatcherBloc");
}

TerminalWatcherBloc::TerminalWatcherBloc(
    std::shared_ptr<ITerminalLocalRepository> terminals,
    std::shared_ptr<IStaffLocalRepository> staff, std::shared_ptr<StorageHelper> storage,
    std::shared_ptr<IUserSessionsLocalRepository> sessions,
    std::shared_ptr<IOrganizationsLocalRepository> organizations)
    : Bloc(TerminalWatcherState{}),
      m_terminals(std::move(terminals)),
      m_staff(std::move(staff)),
      m_storage(std::move(storage)),
      m_sessions(std::move(sessions)),
      m_organizations(std::move(organizations)) {
  using namespace terminal_watcher_event;
  on<FetchedTerminalAndStaffData>(&TerminalWatcherBloc::onFetched);
  on<ThemeChanged>(&TerminalWatcherBloc::onThemeChanged);
  on<OrganizationUpdated>(&TerminalWatcherBloc::onOrganizationUpdated);
  on<TimerStopped>(&TerminalWatcherBloc::onTimerStopped);
  on<Forgotten>(&TerminalWatcherBloc::onForgotten);
}

QCoro::Task<> TerminalWatcherBloc::onFetched(terminal_watcher_event::FetchedTerminalAndStaffData,
                                             Emit emitter) {
  // Everything the handler needs after a wait is held here: the holder may be closed meanwhile.
  auto storage = m_storage;
  auto organizations = m_organizations;
  auto terminals = m_terminals;
  auto staffRepository = m_staff;
  {
    auto s = emitter.state();
    s.isLoading = true;
    emitter(s);
  }

  const auto organizationId = storage->getInt(StorageKeys::selectedOrganizationId);
  const auto terminalId = storage->getInt(StorageKeys::selectedPosTerminalId);
  const auto cashierText = co_await storage->getSecureString(StorageKeys::sessionUserId);
  bool numeric = false;
  // `numeric`, not the id 0, tells whether a cashier is stored: "17" gives 17 and true, while a
  // missing text or one that is not a number leaves it false, so the lookups below are not made
  // with a made-up id.
  const qint64 cashierId = cashierText ? cashierText->toLongLong(&numeric) : 0;
  if (!numeric) co_return;  // nobody is signed in: nothing to read

  // An id that is not stored reads as nothing found, like an id without a row.
  std::optional<LOrganization> organization;
  if (organizationId) {
    const auto read = co_await organizations->getOrganization(*organizationId);
    // A failed read leaves the organization empty and does not stop the terminal and staff
    // lookups.
    if (read.isOk()) organization = read.value();
  }
  std::optional<Terminal> terminal;
  if (terminalId) terminal = co_await terminals->getTerminal(*terminalId);
  const auto staff = co_await staffRepository->getStaffMember(cashierId);
  devLog(QStringLiteral("_FetchedTerminalAndStaffData terminal: ") +
             (terminal ? terminal->toString() : QStringLiteral("null")) + QLatin1Char(' ') +
             (terminalId ? QString::number(*terminalId) : QStringLiteral("null")),
         kTerminalWatcherBlocSource);

  // The three results replace the old ones even when empty, so a terminal or staff member whose
  // row is gone does not stay in the state.
  auto s = emitter.state();
  s.terminal = terminal;
  s.staff = staff;
  s.organization = organization;
  s.isLoading = false;
  emitter(s);
  // The hand-over comes after the emit, so a receiver that asks this bloc for its terminal already
  // finds the new one. Without a terminal there are no layouts to pass on.
  if (!terminal || emitter.isDone() || !m_layoutHandOver) co_return;
  // The state is already out by now, so a standard exception from the callback is logged and does
  // not undo the fetch.
  try {
    m_layoutHandOver(terminal->categoryLayoutType, terminal->productLayoutType);
  } catch (const std::exception& e) {
    devLogError(QStringLiteral("Error loading terminal layout: ") + QString::fromUtf8(e.what()),
                kTerminalWatcherBlocSource);
  }
}

QCoro::Task<> TerminalWatcherBloc::onThemeChanged(terminal_watcher_event::ThemeChanged e,
                                                  Emit emitter) {
  const auto held = emitter.state().terminal;
  devLog(
      QStringLiteral("_ThemeChanged called ") + (held ? held->toString() : QStringLiteral("null")),
      kTerminalWatcherBlocSource);
  if (!held) co_return;
  devLog(QStringLiteral("_ThemeChanged called"), kTerminalWatcherBlocSource);
  auto terminals = m_terminals;
  // `changed` is a separate value and the held terminal stays as it is until the row is written.
  // If the update throws, the code below is skipped and the state keeps the old theme.
  const Terminal changed =
      held->withThemeMode(e.isDarkTheme ? QStringLiteral("dark") : QStringLiteral("light"));
  co_await terminals->updateTerminal(changed);
  devLog(QStringLiteral("_ThemeChanged completed: ") + changed.toString(),
         kTerminalWatcherBlocSource);
  // Read again after the wait, so staff or organization data that arrived during the write is
  // kept.
  auto s = emitter.state();
  s.terminal = changed;
  emitter(s);
}

QCoro::Task<> TerminalWatcherBloc::onOrganizationUpdated(
    terminal_watcher_event::OrganizationUpdated e, Emit emitter) {
  auto s = emitter.state();
  // Both sides are needed: without a held organization there is nothing to change, and without
  // settings there are no values to apply.
  if (!s.organization || !e.orgSettings) co_return;
  // Each call works on the result of the one before, so all four settings land in one organization
  // and go out in a single emit. Its other fields are carried along, and nothing is written to the
  // repository here.
  s.organization = s.organization->withHasClients(e.orgSettings->hasClients)
                       .withMultiBuyer(e.orgSettings->multiBuyer)
                       .withCustomizeCartPrice(e.orgSettings->customizeCartPrice)
                       .withAppSyncInterval(e.orgSettings->appSyncInterval);
  emitter(s);
}

QCoro::Task<> TerminalWatcherBloc::onTimerStopped(terminal_watcher_event::TimerStopped, Emit) {
  co_return;
}

QCoro::Task<> TerminalWatcherBloc::onForgotten(terminal_watcher_event::Forgotten,
                                               Emit emitter) {
  // The default state holds no terminal, so a layout bloc paired with this watcher then stores its
  // choices in the settings alone.
  emitter(TerminalWatcherState{});
  co_return;
}

}  // namespace kelvu

#include "moc_terminal_watcher_bloc.cpp"
