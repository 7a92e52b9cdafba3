#pragma once
// One customer's details: the customer with its balance, edits of its main data, its soft
// deletion, its balance ledger and manual balance adjustments. Everything is written locally
// and marked unsynced; the periodic synchronisation uploads it. A new instance per page (and
// one of its own for the balance adjustment dialog).

#include <QAbstractItemModel>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "core/bloc.h"
#include "core/list_model/diffing_list_model.h"
#include "domain/clients/i_clients_local_repository.h"

namespace kelvu {

struct ClientDetailsState {
  std::optional<Client> client;
  bool isLoading = false;
  // An edit or a balance adjustment is being written.
  bool isSaving = false;
  bool isDeleting = false;
  std::optional<QString> errorMessage;
  // Newest first; absent until the ledger was read once.
  std::optional<QList<ClientTransaction>> balanceHistory;
  std::optional<QList<ClientTransactionWithStaff>> balanceHistoryWithStaff;
  double currentBalance = 0.0;

  bool operator==(const ClientDetailsState&) const = default;
  KELVU_VALUE_TEXT("ClientDetailsState", client, isLoading, isSaving, isDeleting, errorMessage,
                   balanceHistory, balanceHistoryWithStaff, currentBalance)
};

namespace client_details_event {
struct LoadClient {
  QString clientId;
  bool operator==(const LoadClient&) const = default;
  KELVU_VALUE_TEXT("ClientDetailsEvent.loadClient", clientId)
};
struct UpdateClient {
  Client client;
  bool operator==(const UpdateClient&) const = default;
  KELVU_VALUE_TEXT("ClientDetailsEvent.updateClient", client)
};
struct DeleteClient {
  QString clientId;
  // Called once after the deletion was written.
  std::function<void()> onDeleteSuccess;
  bool operator==(const DeleteClient& o) const { return clientId == o.clientId; }
  KELVU_VALUE_TEXT("ClientDetailsEvent.deleteClient", clientId)
};
struct LoadBalanceHistory {
  QString clientId;
  bool operator==(const LoadBalanceHistory&) const = default;
  KELVU_VALUE_TEXT("ClientDetailsEvent.loadBalanceHistory", clientId)
};
struct UpdateBalance {
  QString clientId;
  // Positive adds funds, negative withdraws.
  double amount = 0.0;
  QString description;
  qint64 staffId = 0;
  std::optional<qint64> accountId;
  bool operator==(const UpdateBalance&) const = default;
  KELVU_VALUE_TEXT("ClientDetailsEvent.updateBalance", clientId, amount, description, staffId,
                   accountId)
};
}  // namespace client_details_event

using ClientDetailsEvent =
    std::variant<client_details_event::LoadClient, client_details_event::UpdateClient,
                 client_details_event::DeleteClient, client_details_event::LoadBalanceHistory,
                 client_details_event::UpdateBalance>;

// A customer as QML reads it: id, barcodeId, qrCodeId, firstName, lastName, fullName, avatar
// ("" without one), phoneNumber ("" without one), hasPhone, gender, status, createdAt,
// updatedAt.
QVariantMap clientToVariant(const Client& client);

extern template class Bloc<ClientDetailsEvent, ClientDetailsState>;
class ClientDetailsBloc : public Bloc<ClientDetailsEvent, ClientDetailsState> {
  Q_OBJECT
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
  Q_PROPERTY(bool isSaving READ isSaving NOTIFY stateChanged)
  Q_PROPERTY(bool isDeleting READ isDeleting NOTIFY stateChanged)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
  Q_PROPERTY(bool hasClient READ hasClient NOTIFY stateChanged)
  Q_PROPERTY(QVariantMap client READ client NOTIFY stateChanged)
  Q_PROPERTY(double currentBalance READ currentBalance NOTIFY stateChanged)
  // The ledger with the staff member of each entry, newest first; empty until read. Roles: id,
  // amount, description, createdAt, orderId ("" without one), hasStaffId, staffName ("" when
  // no staff member was found).
  Q_PROPERTY(QAbstractItemModel* balanceHistory READ balanceHistoryModel CONSTANT)

 public:
  explicit ClientDetailsBloc(std::shared_ptr<IClientsLocalRepository> repository);

  bool isLoading() const { return state().isLoading; }
  bool isSaving() const { return state().isSaving; }
  bool isDeleting() const { return state().isDeleting; }
  QString errorMessage() const { return state().errorMessage.value_or(QString()); }
  bool hasClient() const { return state().client.has_value(); }
  QVariantMap client() const;
  double currentBalance() const { return state().currentBalance; }
  DiffingListModel* balanceHistoryModel() const { return m_history; }

  Q_INVOKABLE void loadClient(const QString& clientId) {
    add(client_details_event::LoadClient{clientId});
  }
  Q_INVOKABLE void loadBalanceHistory(const QString& clientId) {
    add(client_details_event::LoadBalanceHistory{clientId});
  }
  // Announces deleted() once the deletion is written.
  Q_INVOKABLE void deleteClient(const QString& clientId);

 signals:
  void deleted();
  // A handler failed (the not-found load included); once per failure, with the error's text.
  // Screens show this instead of watching errorMessage, which stays set across later states.
  void failed(const QString& message);
  // A balance adjustment was written but the balance could not be read again afterwards; the
  // adjustment itself succeeded and currentBalance keeps its earlier value.
  void balanceNotRead(const QString& message);

 private:
  QCoro::Task<> onLoad(client_details_event::LoadClient e, Emit emitter);
  QCoro::Task<> onUpdate(client_details_event::UpdateClient e, Emit emitter);
  QCoro::Task<> onDelete(client_details_event::DeleteClient e, Emit emitter);
  QCoro::Task<> onLoadHistory(client_details_event::LoadBalanceHistory e, Emit emitter);
  QCoro::Task<> onUpdateBalance(client_details_event::UpdateBalance e, Emit emitter);
  // Runs `work` with the `busy` flag set and the last error cleared; `work` clears the flag
  // itself along with what it publishes. Without a flag nothing is published first. A failure
  // clears the flag, writes the error, logs it after `logPrefix` when one is given and, while
  // the holder is open, announces it. False after a failure.
  QCoro::Task<bool> whileBusy(Emit emitter, bool ClientDetailsState::*busy,
                              std::function<QCoro::Task<>()> work, QString logPrefix = {});
  void refreshHistory();

  std::shared_ptr<IClientsLocalRepository> m_repository;
  DiffingListModel* m_history;
};

}  // namespace kelvu
