#pragma once
// One synchronisation of the terminal with the server, and the single refreshes and the resend
// of one order. Steps run one after another; the first failure ends a synchronisation, and what
// earlier steps stored stays stored. Every error met on the way, the database's included, ends
// it as a failure (CustomMessageException with the error's text): nothing is raised, and the
// gate is always left.

#include <functional>
#include <memory>

#include "core/storage/storage_helper.h"
#include "domain/clients/i_clients_local_repository.h"
#include "domain/orders/receipt_images.h"
#include "domain/organizations/i_organizations_local_repository.h"
#include "domain/organizations/i_organizations_remote_repository.h"
#include "domain/products/i_products_local_repository.h"
#include "domain/sessions/i_user_sessions_local_repository.h"
#include "domain/sync/i_sync_repository.h"
#include "infrastructure/clients/clients_sync_dao.h"
#include "infrastructure/core/http/rest_api_request_capability.h"
#include "infrastructure/orders/order_dao.h"
#include "infrastructure/sync/sync_api_service.h"
#include "infrastructure/sync/sync_gate.h"

namespace kelvu {

class SyncRepository : public ISyncRepository,
                       public http::RestApiRequestCapability,
                       public std::enable_shared_from_this<SyncRepository> {
 public:
  struct Dependencies {
    std::shared_ptr<OrderDao> orderDao;
    std::shared_ptr<ClientsSyncDao> clientsSyncDao;
    std::shared_ptr<SyncApiService> api;
    std::shared_ptr<IOrganizationsRemoteRepository> organizations;
    std::shared_ptr<IProductsLocalRepository> products;
    std::shared_ptr<IOrganizationsLocalRepository> organizationsLocal;
    std::shared_ptr<IClientsLocalRepository> clients;
    std::shared_ptr<IUserSessionsLocalRepository> sessions;
    std::shared_ptr<StorageHelper> settings;
    std::shared_ptr<ReceiptImages> receiptImages;
    std::shared_ptr<SyncGate> gate;
  };

  explicit SyncRepository(Dependencies deps) : m(std::move(deps)) {}

  QCoro::Task<SyncOutcome> syncAndUpdate(std::optional<LOrganization> organization,
                                         qint64 posId) override;
  QCoro::Task<NetworkResult<QList<SyncedClientsEntity>>> syncClients(qint64 posId) override;
  QCoro::Task<NetworkResult<QList<SyncOrderRequestEntity>>> syncOrders(qint64 posId) override;
  QCoro::Task<NetworkResult<QList<SyncedSessionsEntity>>> syncSession(qint64 posId) override;
  QCoro::Task<NetworkResult<Unit>> updateLocalSyncOrders(
      QList<SyncOrderRequestEntity> orders) override;
  QCoro::Task<NetworkResult<Unit>> syncPriceTypes() override;
  QCoro::Task<NetworkResult<Unit>> syncProducts(qint64 posId) override;
  QCoro::Task<NetworkResult<QList<SyncOrderRequestEntity>>> syncOrder(QString orderId,
                                                                      qint64 posId) override;
  QCoro::Task<NetworkResult<Unit>> resendOrder(QString orderId, qint64 posId) override;
  QCoro::Task<NetworkResult<Unit>> resendClient(QString clientId, qint64 posId) override;
  QCoro::Task<NetworkResult<Unit>> resendShift(QString shiftId, qint64 posId) override;

  // At most this many requests go into one upload's search for the records the server refuses,
  // and one more asks, when nothing else told, whether it takes requests at all; what the
  // search did not reach goes with the next synchronisation.
  static constexpr int kSearchRequests = 24;

 private:
  // What an upload of one kind of records stored, what the server refused (or failed so often
  // that they are listed as not taken), and why records of it could not go while the server
  // answered (it refused the request itself, found it too large, or failed a record that is not
  // listed yet): those go again with the next synchronisation.
  template <typename Answer>
  struct Upload {
    QList<Answer> answers;
    QList<RecordRefusal> refused;
    std::optional<NetworkFailure> notSent;
  };
  // How the refused records of one kind are marked, and the failures of records sent alone
  // counted (giving those now listed as not taken).
  struct Marking {
    std::function<QCoro::Task<>(QList<RecordRefusal>)> mark;
    std::function<QCoro::Task<QStringList>(QList<RecordRefusal>)> countFailures;
  };
  // How the records of one upload are sent (their answers stored as they come; none asks
  // whether the server takes the request at all) and how the refused ones are marked.
  struct Sifting {
    std::function<QCoro::Task<NetworkResult<Unit>>(const QStringList& ids)> send;
    std::function<QCoro::Task<>(QList<RecordRefusal>)> mark;
    std::function<QCoro::Task<QStringList>(QList<RecordRefusal>)> countFailures;
    QLatin1String idKey{""};  // what the server's refusals name the records by
    QList<RecordRefusal>* refused = nullptr;
    std::optional<NetworkFailure>* notSent = nullptr;
  };
  // Sends the records; a refusal marks the records the server will not take, found by sending
  // again without them, or in halves when it names none, and the others go on. A record is
  // marked only when the server names it, or when, refused alone twice, a request sent after
  // was taken: a refusal that every request meets is the request's, and marks nothing. Any
  // other answer of the server (a conflict, a server error, too large alone) is searched the
  // same way; a record it keeps failing alone while the others are taken is held back, and
  // listed as not taken after a few uploads. Ends at the first failure that is no answer about
  // the records, or that every request meets.
  QCoro::Task<NetworkResult<Unit>> sift(QStringList ids, Sifting sifting);
  // The records sent in groups through `sendGroup`, sifted as above.
  template <typename Record, typename Answer>
  QCoro::Task<NetworkResult<Unit>> siftRecords(
      QList<Record> records, QString (*idOf)(const Record&), QLatin1String idKey,
      std::function<QCoro::Task<NetworkResult<Unit>>(QList<Record>)> sendGroup, Marking marking,
      Upload<Answer>* upload);
  // Logs what the server's answers left unconfirmed; the records now listed as not taken are
  // told with the refused ones.
  static void noteAnswers(const AnswersStored& stored, const QString& kind,
                          QList<RecordRefusal>* refused);

  struct CustomerUpload {
    QList<SyncedClientsEntity> answers;
    AnswersStored stored;
  };
  // Each upload fills `upload` as it goes, so that what it refused is known however it ends.
  QCoro::Task<NetworkResult<Unit>> uploadCustomers(qint64 posId,
                                                   Upload<SyncedClientsEntity>* upload);
  // Sends the customers with their ledger entries not yet sent and stores the answers.
  QCoro::Task<NetworkResult<CustomerUpload>> sendCustomers(qint64 posId, QList<Client> rows);
  QCoro::Task<NetworkResult<Unit>> uploadOrders(qint64 posId,
                                                Upload<SyncOrderRequestEntity>* upload);
  QCoro::Task<NetworkResult<QList<SyncOrderRequestEntity>>> sendOneOrder(
      QString orderId, qint64 posId, std::optional<Order>* sent);
  // Stores the answers for the orders as they were sent: an order changed meanwhile (refunded
  // while it was on its way) keeps waiting, so that its new state goes up too.
  QCoro::Task<NetworkResult<AnswersStored>> storeOrderAnswers(
      QList<SyncOrderRequestEntity> answers, QList<Order> sent);
  struct ShiftUpload {
    QList<SyncedSessionsEntity> answers;
    AnswersStored stored;
  };
  QCoro::Task<NetworkResult<Unit>> uploadShifts(qint64 posId, Upload<SyncedSessionsEntity>* upload);
  QCoro::Task<NetworkResult<ShiftUpload>> sendShifts(qint64 posId,
                                                     QList<SessionWithExternalId> shifts);
  // One synchronisation; what it refuses goes into `outcome` as it is found.
  QCoro::Task<NetworkResult<Unit>> runPass(std::optional<LOrganization> organization, qint64 posId,
                                           SyncOutcome* outcome);
  QCoro::Task<> storeOrganization(LOrganization organization, AboutSyncDataEntity reply);
  // Runs the step inside the gate, the repository kept alive: what it raises is a failure with
  // the error's text, and a till being emptied turns it away.
  QCoro::Task<NetworkResult<Unit>> gated(std::function<QCoro::Task<NetworkResult<Unit>>()> step);
  QCoro::Task<QString> accessToken();
  // The till an upload to terminal `posId` goes to: that terminal of the stored organisation.
  // Only records made there go up with it.
  TillOwner tillOf(qint64 posId) const;
  Tokens tokens(const QString& access) const { return Tokens{QString(), access}; }
  // The repository stays alive while any of its operations runs, even when the caller let go.
  std::shared_ptr<const void> keepAlive() const {
    auto self = weak_from_this().lock();
    return self;
  }

  Dependencies m;
};

}  // namespace kelvu
