// The update check before a first download: debounced taps, and only the latest check's answer
// in the state.
#include "application/sync_data_info/sync_data_info_bloc.h"

#include <gtest/gtest.h>

#include <memory>

#include "domain/organizations/i_organizations_remote_repository.h"
#include "support/async.h"

using namespace kelvu;
using namespace kelvu::test;
using sync_data_info_event::FetchedSyncDataInfo;

namespace {

// Answers the update check with the terminal's id as the product count, each call once its
// gate opens; nothing else is asked here.
class HeldUpdateCheck : public IOrganizationsRemoteRepository {
 public:
  // Each call has a gate of its own, so a test can release the answers one by one and in the order
  // it chooses.
  struct Call {
    qint64 organizationId;
    qint64 terminalId;
    std::optional<QString> fromDate;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
  };
  QList<Call> calls;
  bool holdAnswers = false;
  bool timeOut = false;

  QCoro::Task<NetworkResult<AboutSyncDataEntity>> fetchSyncDataInfo(
      qint64 organizationId, qint64 posId, Tokens, std::optional<QString> fromDate) override {
    // Recorded before the wait, so the size of the list tells a test that a check has started.
    calls.append({organizationId, posId, fromDate});
    // A copy of the shared pointer, not a reference into the list: a later call appends to it
    // while this one waits, which may move the entries.
    auto gate = calls.last().gate;
    if (holdAnswers) co_await gate->wait();
    if (timeOut) co_return failure(NetworkFailure(ReceiveTimedOutException()));
    AboutSyncDataEntity answer;
    answer.products = posId;
    co_return answer;
  }

  // The answer to every other question. A failure makes an unexpected request visible, where an
  // empty success could pass unnoticed.
  template <typename T>
  static QCoro::Task<NetworkResult<T>> refused() {
    co_return failure(NetworkFailure(UnknownNetworkException()));
  }
  QCoro::Task<NetworkResult<QList<Organization>>> fetchOrganizations(Tokens) override {
    return refused<QList<Organization>>();
  }
  QCoro::Task<NetworkResult<QList<PosTerminal>>> fetchPosTerminals(qint64, Tokens) override {
    return refused<QList<PosTerminal>>();
  }
  QCoro::Task<NetworkResult<AccountInfoEntity>> fetchAccountDetails(Tokens) override {
    return refused<AccountInfoEntity>();
  }
  QCoro::Task<NetworkResult<QList<OrgAccount>>> fetchAccounts(qint64, Tokens) override {
    return refused<QList<OrgAccount>>();
  }
  QCoro::Task<NetworkResult<QList<RemotePaymentMethodsEntity>>> fetchAllPaymentMethods(
      qint64, Tokens) override {
    return refused<QList<RemotePaymentMethodsEntity>>();
  }
  QCoro::Task<NetworkResult<QList<RemoteOrgPriceTypeEntity>>> fetchPriceTypes(qint64,
                                                                              Tokens) override {
    return refused<QList<RemoteOrgPriceTypeEntity>>();
  }
  QCoro::Task<NetworkResult<QList<StaffMemberEntity>>> fetchStaffMembersList(qint64, qint64,
                                                                             Tokens) override {
    return refused<QList<StaffMemberEntity>>();
  }
  QCoro::Task<NetworkResult<RemoteCategoriesEntity>> fetchAllCategoriesList(qint64, qint64,
                                                                            Tokens) override {
    return refused<RemoteCategoriesEntity>();
  }
  QCoro::Task<NetworkResult<RemoteProductsEntity>> fetchAllProductsList(
      qint64, qint64, Tokens, std::optional<QString>) override {
    return refused<RemoteProductsEntity>();
  }
  QCoro::Task<NetworkResult<RemoteClientsEntity>> fetchAllClientsList(
      qint64, Tokens, std::optional<QString>) override {
    return refused<RemoteClientsEntity>();
  }
};

class SyncDataInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Keeps each published state, so a test can look at answers that were shown only briefly and
    // then replaced.
    QObject::connect(bloc.get(), &BlocBase::stateChanged, bloc.get(),
                     [this] { states << bloc->state(); });
  }
  // Taps differ in the terminal alone; the organisation is 7 throughout.
  FetchedSyncDataInfo tap(qint64 terminal) { return {Tokens{"r", "a"}, 7, terminal}; }
  // The fake returns the terminal's id as the product count, so this number tells which tap was
  // answered. It is empty while there is no data, which keeps that apart from a count of 0.
  std::optional<qint64> answeredProducts() const {
    const auto data = bloc->syncData();
    return data ? std::optional<qint64>(data->products) : std::nullopt;
  }

  std::shared_ptr<HeldUpdateCheck> repository = std::make_shared<HeldUpdateCheck>();
  std::shared_ptr<SyncDataInfoBloc> bloc = std::make_shared<SyncDataInfoBloc>(repository);
  QList<SyncDataInfoState> states;
};

TEST_F(SyncDataInfoTest, ABurstOfTapsChecksOnceForTheLastTerminal) {
  // The three taps are sent without waiting in between, so they fall into one debounce period and
  // only the last goes through.
  bloc->add(tap(1));
  bloc->add(tap(2));
  bloc->add(tap(3));
  ASSERT_TRUE(waitUntil([&] { return bloc->hasAnswer(); }));
  ASSERT_EQ(repository->calls.size(), 1);
  EXPECT_EQ(repository->calls[0].organizationId, 7);
  EXPECT_EQ(repository->calls[0].terminalId, 3);
  // The whole summary: no from-date.
  EXPECT_EQ(repository->calls[0].fromDate, std::nullopt);
  EXPECT_EQ(answeredProducts(), 3);
  EXPECT_TRUE(bloc->isSuccess());
}

TEST_F(SyncDataInfoTest, OnlyTheLatestCheckAnswersWhenAnEarlierOneIsStillRunning) {
  repository->holdAnswers = true;
  bloc->add(tap(1));
  // The first check must have started before the second tap, or the debounce would merge the two
  // and no older answer would exist.
  ASSERT_TRUE(waitUntil([&] { return repository->calls.size() == 1; }));
  bloc->add(tap(2));
  ASSERT_TRUE(waitUntil([&] { return repository->calls.size() == 2; }));

  // The older check answers while the newer one is still held, the moment at which its result
  // could wrongly be shown.
  repository->calls[0].gate->open();
  ASSERT_TRUE(test::waitIdle());
  repository->calls[1].gate->open();
  ASSERT_TRUE(waitUntil([&] { return bloc->hasAnswer(); }));
  EXPECT_EQ(answeredProducts(), 2);
  // The final state alone would not reveal an answer of 1 that had been shown for a moment, so the
  // whole history is searched.
  for (const auto& s : states)
    if (s.failureOrSuccess) EXPECT_EQ(s.failureOrSuccess->value().products, 2);
}

TEST_F(SyncDataInfoTest, AFailedCheckIsTheAnswerUntilTheNextCheckStarts) {
  repository->timeOut = true;
  bloc->add(tap(4));
  ASSERT_TRUE(waitUntil([&] { return bloc->hasAnswer(); }));
  EXPECT_FALSE(bloc->isSuccess());
  EXPECT_EQ(bloc->failureMessage(), ReceiveTimedOutException().message());

  repository->timeOut = false;
  // Holds the second check between its start and its answer, where the old failure must already be
  // gone.
  repository->holdAnswers = true;
  bloc->add(tap(5));
  // The failed check is the first of the two calls, so the one held is calls[1].
  ASSERT_TRUE(waitUntil([&] { return repository->calls.size() == 2; }));
  EXPECT_FALSE(bloc->hasAnswer());
  repository->calls[1].gate->open();
  ASSERT_TRUE(waitUntil([&] { return bloc->isSuccess(); }));
}

}  // namespace
