// ctest-label: integration
#include <gtest/gtest.h>

#include "domain/orders/order_with_details.h"
#include "generated/messages.h"
#include "infrastructure/core/receipt_image_cache/persistent_receipt_image_cache.h"
#include "injection.h"
#include "presentation/terminal/order/platform_service/platform_service.h"
#include "support/async.h"
#include "support/escpos_bytes.h"
#include "support/in_memory_secure_store.h"

using namespace kelvu;
using namespace kelvu::test::escpos;

namespace {

// Configures the application's injector over an in-memory store, then has an order produce its
// receipt, to show that the stored page size and code table reach the printer bytes. Configuration
// is awaited before the first lookup, and the injector is reset at the end because it outlives the
// test body.
TEST(ReceiptRegistry, AnOrderPrintsWithTheRegistrysSettingsAndAFreshServiceEachTime) {
  S::load(QStringLiteral("en"));
  auto store = std::make_shared<test::InMemorySecureStore>(QHash<QString, QString>{
      {StorageKeys::pageSize, "1"}, {StorageKeys::globalCodeTable, "CP1251"}});
  test::await(configureInjection(appInjector(), [store] { return store; }));

  EXPECT_EQ(
      appInjector().get<ReceiptImages>(),
      std::static_pointer_cast<ReceiptImages>(appInjector().get<PersistentReceiptImageCache>()));
  // Both returned pointers stay alive until the comparison is done, so a second service cannot
  // reuse the address of the first and make this fail by chance.
  EXPECT_NE(appInjector().get<PlatformServiceInterface>(),
            appInjector().get<PlatformServiceInterface>());

  OrderWithDetails order;
  order.order.id = QStringLiteral("5f0c7a8e-1b2c-4d3e-9f40-a1b2c3d4e5f6");
  LOrganization shop;
  shop.name = QStringLiteral("Corner Shop");
  const QByteArray receipt = test::await(order.generateReceiptChequeList(shop));
  // 58 mm: the title in font A at normal size; CP1251 is table 46.
  EXPECT_TRUE(receipt.startsWith(table(46) + at(0) + alignCenter + boldOn + fontA + FS_DOT +
                                 table(46) + "Corner Shop" + LF));
  appInjector().reset();
}

}  // namespace
