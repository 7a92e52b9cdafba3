/*
 * Loads, edits and deletes one customer, reads its ledger and writes manual balance adjustments.
 * The handlers pass their repository calls to whileBusy, which raises a busy flag, turns an
 * exception into an error message and the failed() signal, and tells the caller whether the work
 * succeeded. On success the work itself publishes its result and lowers the flag it was given; a
 * balance adjustment instead keeps the flag up until the balance has been read again. State
 * changes also refill the ledger model.
 */
#include "application/client_details/client_details_bloc.h"

#include <QPointer>
#include <cmath>
#include <stdexcept>

#include "core/error_text.h"
#include "core/logging.h"

namespace kelvu {

// The header declares this instantiation extern, so code including it relies on the one made here.
template class Bloc<ClientDetailsEvent, ClientDetailsState>;

// An absent avatar or phone becomes an empty string; hasPhone still tells an absent number from
// one stored as empty text.
QVariantMap clientToVariant(const Client& c) {
  return {
      {QStringLiteral("id"), c.id},
      {QStringLiteral("barcodeId"), c.barcodeId},
      {QStringLiteral("qrCodeId"), c.qrCodeId},
      {QStringLiteral("firstName"), c.firstName},
      {QStringLiteral("lastName"), c.lastName},
      {QStringLiteral("fullName"), c.firstName + QLatin1Char(' ') + c.lastName},
      {QStringLiteral("avatar"), c.avatar.value_or(QString())},
      {QStringLiteral("phoneNumber"), c.phoneNumber.value_or(QString())},
      {QStringLiteral("hasPhone"), c.phoneNumber.has_value()},
      {QStringLiteral("gender"), c.gender},
      {QStringLiteral("status"), c.status},
      {QStringLiteral("createdAt"), c.createdAt},
      {QStringLiteral("updatedAt"), c.updatedAt},
  };
}

ClientDetailsBloc::ClientDetailsBloc(std::shared_ptr<IClientsLocalRepository> repository)
    : Bloc(ClientDetailsState{}),
      m_repository(std::move(repository)),
      m_history(new DiffingListModel(
          {"id", "amount", "description", "createdAt", "orderId", "hasStaffId", "staffName"},
          this)) {
  on<client_details_event::LoadClient>(&ClientDetailsBloc::onLoad);
  on<client_details_event::UpdateClient>(&ClientDetailsBloc::onUpdate);
  on<client_details_event::DeleteClient>(&ClientDetailsBloc::onDelete);
  on<client_details_event::LoadBalanceHistory>(&ClientDetailsBloc::onLoadHistory);
  // A second adjustment while one is written is a repeated press, not a second entry.
  on<client_details_event::UpdateBalance>(&ClientDetailsBloc::onUpdateBalance,
                                          EventMode::Droppable);
  connect(this, &BlocBase::stateChanged, this, &ClientDetailsBloc::refreshHistory);
}

QVariantMap ClientDetailsBloc::client() const {
  return state().client ? clientToVariant(*state().client) : QVariantMap{};
}

// Runs on each state change and hands the current ledger to the model, or an empty list while the
// ledger has not been read.
void ClientDetailsBloc::refreshHistory() {
  static const QList<ClientTransactionWithStaff> none;
  const auto& entries = state().balanceHistoryWithStaff ? *state().balanceHistoryWithStaff : none;
  m_history->setItems(entries, [](const ClientTransactionWithStaff& e) {
    const ClientTransaction& t = e.transaction;
    // hasStaffId comes from the entry and staffName from the staff member found for it. An entry
    // with an id but no match gives true and an empty name, which differs from an entry made
    // without staff (false and an empty name).
    return DiffingListModel::Row{
        t.id,
        {t.id, t.amount, t.description, t.createdAt, t.orderId.value_or(QString()),
         t.staffId.has_value(), e.staff ? e.staff->fullName() : QString()}};
  });
}

void ClientDetailsBloc::deleteClient(const QString& clientId) {
  // The callback travels inside the event and may run after this object is destroyed. The QPointer
  // is null by then, so no signal is emitted on a dead object.
  QPointer<ClientDetailsBloc> self(this);
  add(client_details_event::DeleteClient{clientId, [self] {
                                           if (self) emit self->deleted();
                                         }});
}

// The member pointer lets one function serve isLoading, isSaving and isDeleting. Taking work by
// value matters: its closure then lives in this coroutine's frame for as long as the awaited task
// needs the captures.
QCoro::Task<bool> ClientDetailsBloc::whileBusy(Emit emitter, bool ClientDetailsState::*busy,
                                               std::function<QCoro::Task<>()> work,
                                               QString logPrefix) {
  // A null member pointer tests false. Without a flag, an error message from an earlier failure
  // therefore stays in the state while the work runs.
  if (busy) {
    emitter.update([busy](ClientDetailsState& s) {
      s.*busy = true;
      s.errorMessage.reset();
    });
  }
  QString error;
  try {
    co_await work();
    // Nothing is published on success. Work that returns without lowering its flag leaves it set,
    // and the caller has to lower it.
    co_return true;
  } catch (...) {
    error = errorText(std::current_exception());
  }
  if (!logPrefix.isEmpty()) devLog(logPrefix + error, QStringLiteral("ClientDetailsBloc"));
  // The flag and the message change in one update, before failed() is emitted, so a slot that
  // reads the state finds the error already there.
  emitter.update([&](ClientDetailsState& s) {
    if (busy) s.*busy = false;
    s.errorMessage = error;
  });
  if (!emitter.isDone()) emit failed(error);
  co_return false;
}

QCoro::Task<> ClientDetailsBloc::onLoad(client_details_event::LoadClient e, Emit emitter) {
  auto repository = m_repository;
  // The lambda captures this handler's locals by reference. That holds because the handler awaits
  // whileBusy, which keeps e, emitter and repository alive until the work ends.
  co_await whileBusy(emitter, &ClientDetailsState::isLoading, [&]() -> QCoro::Task<> {
    const auto client = co_await repository->getClientById(e.clientId);
    // Thrown inside the work so that a missing customer takes the same path as a failed read: flag
    // lowered, message set, failed() emitted. The customer and balance loaded earlier stay in the
    // state.
    if (!client) throw std::runtime_error("Client not found");
    const double balance = co_await repository->getClientBalance(e.clientId);
    // Customer and balance go out together, after both reads, so a newly loaded customer is not
    // shown with the previous one's balance.
    emitter.update([&](ClientDetailsState& s) {
      s.client = client;
      s.isLoading = false;
      s.currentBalance = balance;
    });
  });
}

QCoro::Task<> ClientDetailsBloc::onUpdate(client_details_event::UpdateClient e, Emit emitter) {
  auto repository = m_repository;
  co_await whileBusy(emitter, &ClientDetailsState::isSaving, [&]() -> QCoro::Task<> {
    co_await repository->updateClient(e.client);
    // The row as stored: what a synchronisation wrote meanwhile, with the edited fields.
    const auto saved = co_await repository->getClientById(e.client.id);
    emitter.update([&](ClientDetailsState& s) {
      // If the row cannot be found after the write, the edited values are shown instead.
      s.client = saved ? *saved : e.client;
      s.isSaving = false;
    });
  });
}

QCoro::Task<> ClientDetailsBloc::onDelete(client_details_event::DeleteClient e, Emit emitter) {
  auto repository = m_repository;
  const bool deleted =
      co_await whileBusy(emitter, &ClientDetailsState::isDeleting, [&]() -> QCoro::Task<> {
        co_await repository->deleteClient(e.clientId);
        emitter.update([](ClientDetailsState& s) { s.isDeleting = false; });
      });
  // Runs after isDeleting has been lowered, and not at all after a failure. The deleted customer
  // stays in state().client, so leaving the page is up to whoever receives the callback.
  if (deleted && e.onDeleteSuccess) e.onDeleteSuccess();
}

QCoro::Task<> ClientDetailsBloc::onLoadHistory(client_details_event::LoadBalanceHistory e,
                                               Emit emitter) {
  auto repository = m_repository;
  co_await whileBusy(emitter, nullptr, [&]() -> QCoro::Task<> {
    auto withStaff = co_await repository->getClientBalanceHistoryWithStaff(e.clientId);
    auto plain = co_await repository->getClientBalanceHistory(e.clientId);
    // Both lists are replaced together after both reads. If the second read throws, neither
    // changes and the ledger shown before remains.
    emitter.update([&](ClientDetailsState& s) {
      s.balanceHistory = std::move(plain);
      s.balanceHistoryWithStaff = std::move(withStaff);
    });
  });
}

QCoro::Task<> ClientDetailsBloc::onUpdateBalance(client_details_event::UpdateBalance e,
                                                 Emit emitter) {
  auto repository = m_repository;
  const bool written = co_await whileBusy(
      emitter, &ClientDetailsState::isSaving,
      [&]() -> QCoro::Task<> {
        // An infinite or undefined amount would make every later balance of the customer the
        // same.
        if (!std::isfinite(e.amount)) throw std::invalid_argument("the amount is not a number");
        co_await repository->updateClientBalance(e.clientId, e.amount, e.description, e.staffId,
                                                 e.accountId);
      },
      QStringLiteral("Error updating balance: "));
  // A failed write has already been published and announced by whileBusy, which also lowered
  // isSaving.
  if (!written) co_return;
  // The entry is written: the adjustment is done whatever follows. A balance that cannot be
  // read again is told on its own, never as a failed adjustment that the cashier would repeat.
  std::optional<double> balance;
  QString readError;
  try {
    // The new balance is read back, not computed here. With 50 shown and an amount of -20 written,
    // a failed read leaves 50 in the state and sends balanceNotRead.
    balance = co_await repository->getClientBalance(e.clientId);
  } catch (...) {
    readError = errorText(std::current_exception());
    devLog(QStringLiteral("Balance not read after an adjustment: ") + readError,
           QStringLiteral("ClientDetailsBloc"));
  }
  if (!balance && !emitter.isDone()) emit balanceNotRead(readError);
  // isSaving has been up since whileBusy began, so it covers the second read too. It is lowered
  // whether or not that read succeeded.
  emitter.update([&](ClientDetailsState& s) {
    s.isSaving = false;
    if (balance) s.currentBalance = *balance;
  });
}

}  // namespace kelvu

#include "moc_client_details_bloc.cpp"
