#pragma once
// Stand-ins for what the application shell asks of the machine: the stored terminal theme,
// the installed printers, and the synchronisation.

#include <QList>
#include <functional>
#include <optional>
#include <stdexcept>

#include "application/auth/auth_bloc.h"
#include "application/sync/sync_bloc.h"
#include "core/storage/storage_helper.h"
#include "core/utils/iso_date_time.h"
#include "domain/sync/i_sync_repository.h"
#include "infrastructure/core/printer_listing/printer_listing.h"
#include "theme.h"

namespace kelvu::test {

class FakeTerminalThemeModeSource : public TerminalThemeModeSource {
 public:
  explicit FakeTerminalThemeModeSource(std::optional<QString> mode = std::nullopt)
      : mode(std::move(mode)) {}
  QCoro::Task<std::optional<QString>> firstTerminalThemeMode() override {
    ++reads;
    if (fail) throw std::runtime_error("database is locked");
    std::optional<QString> stored = mode;  // the task would move the member away
    co_return stored;
  }
  std::optional<QString> mode;
  bool fail = false;
  int reads = 0;
};

// The start-up decision held back: the splash page stays, so that tests of other pages can open
// them over it. It counts the decisions it was asked for.
class UndecidedAuthBloc : public AuthBloc {
 public:
  template <typename... Args>
  explicit UndecidedAuthBloc(Args&&... args) : AuthBloc(std::forward<Args>(args)...) {
    on<auth_event::CheckedAuth>(std::function<QCoro::Task<>(auth_event::CheckedAuth, Emit)>(
        [this](auth_event::CheckedAuth, Emit) -> QCoro::Task<> {
          ++checks;
          co_return;
        }));
  }
  // Publishes a decision as if it had been taken.
  void show(const AuthState& state) { emitState(state); }
  int checks = 0;
};

class FakePrinterListing : public PrinterListing {
 public:
  explicit FakePrinterListing(QList<Printer> printers = {}) : printers(std::move(printers)) {}
  bool canListPrinters() const override { return canList; }
  QCoro::Task<QList<Printer>> listPrinters() override {
    ++listings;
    if (fail) throw std::runtime_error("scheduler not answering");
    QList<Printer> listed = printers;  // the task would move the member away
    co_return listed;
  }
  QList<Printer> printers;
  bool canList = true;
  bool fail = false;
  int listings = 0;
};

// Runs each synchronisation: none when it succeeded, else its failure.
using SyncRunner = std::function<QCoro::Task<std::optional<NetworkFailure>>(qint64 posId)>;

// The update check a successful synchronisation answers, given the organisation row it got.
using SyncAnswer = std::function<AboutSyncDataEntity(const std::optional<LOrganization>&)>;

// Sends one order, customer or shift again: none when the server took it, else the failure.
using Resender = std::function<QCoro::Task<std::optional<NetworkFailure>>(QString id)>;

// A synchronisation that does what `run` says and answers what `answer` gives (nothing changed
// when unset); a resend does what `resendOrder`, `resendClient` or `resendShift` says; the other
// operations succeed with nothing.
class FakeSyncRepository : public ISyncRepository {
 public:
  explicit FakeSyncRepository(SyncRunner run, SyncAnswer answer = {}, Resender resendOrder = {},
                              Resender resendClient = {}, Resender resendShift = {})
      : m_run(std::move(run)),
        m_answer(std::move(answer)),
        m_resendOrder(std::move(resendOrder)),
        m_resendClient(std::move(resendClient)),
        m_resendShift(std::move(resendShift)) {}
  QCoro::Task<SyncOutcome> syncAndUpdate(std::optional<LOrganization> organization,
                                         qint64 posId) override {
    const QDateTime from = QDateTime::currentDateTime();
    auto run = m_run;
    auto answer = m_answer;
    auto stamped = stamps;
    auto refused = refusals;
    SyncOutcome outcome;
    if (turnAway) {
      outcome.turnedAway = true;
      co_return outcome;
    }
    const auto failed = run ? co_await run(posId) : std::nullopt;
    if (refused) refused(outcome);
    if (failed) {
      outcome.failure = *failed;
      co_return outcome;
    }
    if (stamped) co_await stamped->setString(StorageKeys::lastSyncDate, formatIsoLocal(from));
    outcome.checkUpdates = answer ? answer(organization) : AboutSyncDataEntity{};
    outcome.checkedFrom = from;
    co_return outcome;
  }
  // Adds what a pass found refused to its outcome, however it ended.
  std::function<void(SyncOutcome&)> refusals;
  // Where a successful pass stores its time, as the real one does; none: nowhere.
  std::shared_ptr<StorageHelper> stamps;
  // Every pass is turned away, as while a log-out empties the till.
  bool turnAway = false;
  QCoro::Task<NetworkResult<QList<SyncedClientsEntity>>> syncClients(qint64) override {
    co_return QList<SyncedClientsEntity>{};
  }
  QCoro::Task<NetworkResult<QList<SyncOrderRequestEntity>>> syncOrders(qint64) override {
    co_return QList<SyncOrderRequestEntity>{};
  }
  QCoro::Task<NetworkResult<QList<SyncedSessionsEntity>>> syncSession(qint64) override {
    co_return QList<SyncedSessionsEntity>{};
  }
  QCoro::Task<NetworkResult<Unit>> updateLocalSyncOrders(QList<SyncOrderRequestEntity>) override {
    co_return Unit{};
  }
  QCoro::Task<NetworkResult<Unit>> syncPriceTypes() override { co_return Unit{}; }
  QCoro::Task<NetworkResult<Unit>> syncProducts(qint64) override { co_return Unit{}; }
  QCoro::Task<NetworkResult<QList<SyncOrderRequestEntity>>> syncOrder(QString, qint64) override {
    co_return QList<SyncOrderRequestEntity>{};
  }
  QCoro::Task<NetworkResult<Unit>> resendOrder(QString orderId, qint64) override {
    co_return co_await resent(m_resendOrder, orderId);
  }
  QCoro::Task<NetworkResult<Unit>> resendClient(QString clientId, qint64) override {
    co_return co_await resent(m_resendClient, clientId);
  }
  QCoro::Task<NetworkResult<Unit>> resendShift(QString shiftId, qint64) override {
    co_return co_await resent(m_resendShift, shiftId);
  }

 private:
  SyncRunner m_run;
  SyncAnswer m_answer;
  Resender m_resendOrder;
  Resender m_resendClient;
  Resender m_resendShift;

  static QCoro::Task<NetworkResult<Unit>> resent(Resender resend, QString id) {
    const auto failed = resend ? co_await resend(id) : std::nullopt;
    if (failed) co_return failure(*failed);
    co_return Unit{};
  }
};

}  // namespace kelvu::test
