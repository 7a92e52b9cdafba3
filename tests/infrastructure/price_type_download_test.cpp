// ctest-label: integration
// The price type holder's download on request through the synchronisation, against the fake
// back office: what the server holds replaces the list offered, and a failure keeps it.

#include <gtest/gtest.h>

#include "application/price_type/price_type_bloc.h"
#include "support/async.h"
#include "support/qt_gtest_printers.h"
#include "support/sync_harness.h"

using namespace kelvu;
using namespace kelvu::price_type_event;
using namespace kelvu::test;
using namespace std::chrono_literals;
using test::await;
using test::waitUntil;

namespace {

QStringList names(const QList<OrgPriceType>& types) {
  QStringList out;
  for (const auto& t : types) out << t.name;
  return out;
}

TEST(PriceTypeDownload, TheServersPriceTypesReplaceTheOfferAndAFailureKeepsIt) {
  test::SyncHarness h;
  h.api.put(StorageKeys::selectedPriceTypeId, QStringLiteral("1"));
  auto bloc = std::make_shared<PriceTypeBloc>(std::make_shared<ProductsDao>(h.data.db),
                                              h.api.settings, h.repository());
  bloc->add(Started{});
  ASSERT_TRUE(waitUntil([&] {
    return bloc->state().availablePriceTypes.size() == 3 && bloc->state().selectedPriceTypeId == 1;
  }));

  // On the server the selected one goes, one is switched off and one is new.
  auto& served = h.server.organization().priceTypes;
  ASSERT_EQ(served.size(), 3);
  served.removeFirst();
  served[1].status = false;
  served.append({6, QStringLiteral("Promo"), true, QDateTime::currentDateTimeUtc()});
  bloc->add(SyncRequested{});
  ASSERT_TRUE(waitUntil(
      [&] { return bloc->state().syncFailureOrSuccessOption && !bloc->state().isSyncing; }, 30s));
  ASSERT_TRUE(bloc->state().syncFailureOrSuccessOption->isOk())
      << bloc->syncFailureMessage().toStdString();
  EXPECT_EQ(names(bloc->state().availablePriceTypes),
            (QStringList{QStringLiteral("Promo"), QString::fromUtf8("Оптовая")}));
  EXPECT_EQ(bloc->state().selectedPriceTypeId, std::nullopt);
  EXPECT_EQ(h.api.peek(StorageKeys::selectedPriceTypeId), std::nullopt);
  EXPECT_EQ(h.server.countOf(FakeEndpoint::priceTypes), 1);

  // The server is busy: the failure is shown, the offer and the new choice stay.
  bloc->add(PriceTypeSelected{6});
  ASSERT_TRUE(waitUntil([&] { return bloc->state().selectedPriceTypeId == 6; }));
  h.server.addFault(FakeEndpoint::priceTypes, {FakeReply::detail(503, "Busy"), 0ms, false, 1});
  bloc->add(SyncRequested{});
  ASSERT_TRUE(waitUntil(
      [&] {
        const auto& outcome = bloc->state().syncFailureOrSuccessOption;
        return outcome && outcome->hasError() && !bloc->state().isSyncing;
      },
      30s));
  EXPECT_FALSE(bloc->syncFailureMessage().isEmpty());
  EXPECT_EQ(bloc->state().availablePriceTypes.size(), 2);
  EXPECT_EQ(bloc->state().selectedPriceTypeId, 6);
}

}  // namespace
