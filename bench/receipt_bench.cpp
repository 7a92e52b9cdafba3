// The bytes of one receipt: a 50-line sale with a logo and a bottom image on 80 mm paper, from
// the stored order to the ESC/POS bytes (code-table conversion, layout, both images decoded,
// scaled to 576 dots and rastered). Printing follows it on the same press.
#include <QImage>

#include "bench_support.h"
#include "generated/messages.h"
#include "infrastructure/orders/receipt_generator/receipt_generator.h"
#include "support/escpos_bytes.h"
#include "support/in_memory_secure_store.h"

using namespace kelvu;

namespace {

// Measures how long it takes to turn one fixed order into receipt bytes. The order, the shop and
// the two PNGs are built before timing starts, and the shop names its images by the same strings
// that key the in-memory image source, so each lookup is a hash read. Each pass then builds a new
// generator from these shared inputs and waits for its bytes.
class MemoryImages : public ReceiptImages {
 public:
  // An unknown url still gives an engaged optional, holding an empty array, because QHash::value
  // falls back to a default QByteArray; nullopt is not returned.
  QCoro::Task<std::optional<QByteArray>> get(QString url) override { co_return images.value(url); }
  QHash<QString, QByteArray> images;
};

QByteArray patternPng(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  // Colour and alpha depend only on the position, so every run encodes the same picture. Pixel
  // (10, 20) gets red 70, green 100, blue 30 and alpha 200; row 0 and column 0 have alpha 0, so
  // transparency is part of the input too.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, qRgba((x * 7) % 256, (y * 5) % 256, (x + y) % 256, (x * y) % 256));
  return test::escpos::png(image);
}

OrderWithDetails fiftyLineOrder() {
  OrderWithDetails order;
  order.order.id = QStringLiteral("0b6b1a52-3a8c-4c4e-9a43-77d0c1b2e3f4");
  order.order.date = QDateTime(QDate(2024, 6, 1), QTime(9, 30));
  order.cashier = StaffUser{};
  order.cashier->firstName = QStringLiteral("Анна");
  order.cashier->lastName = QStringLiteral("Ли");
  order.client = Client{};
  order.client->firstName = QStringLiteral("Иван");
  order.client->lastName = QStringLiteral("Петров");
  for (int i = 0; i < 50; ++i) {
    OrdersProduct line;
    line.productName = QStringLiteral("Молоко пастеризованное 3,2% №%1").arg(i);
    line.productPrice = 12000 + 250 * i;
    line.quantity = i % 4 == 0 ? 1.25 : 2;
    if (i % 5 == 0) line.customProductPrice = line.productPrice - 500;
    if (i % 7 == 0) line.effectiveProductPrice = line.productPrice - 1000;
    order.products.append(line);
  }
  OrderPaymentMethod cash, card;
  cash.paymentMethod = QStringLiteral("Наличные");
  cash.amount = 500000;
  card.paymentMethod = QStringLiteral("Карта");
  card.amount = 1000000;
  order.payments = {cash, card};
  return order;
}

void BM_ReceiptBytes50LinesWithImages80mm(benchmark::State& state) {
  S::load(QStringLiteral("ru"));
  auto settings = test::makeTestSettings({{StorageKeys::pageSize, QStringLiteral("3")}});
  auto images = std::make_shared<MemoryImages>();
  images->images.insert(QStringLiteral("logo"), patternPng(400, 160));
  images->images.insert(QStringLiteral("bottom"), patternPng(300, 300));
  LOrganization shop;
  shop.name = QStringLiteral("Магазин у дома");
  shop.mainLogo = QStringLiteral("logo");
  shop.bottomImage = QStringLiteral("bottom");
  const OrderWithDetails order = fiftyLineOrder();
  qint64 size = 0;
  for (auto _ : state) {
    // Created inside the loop, so constructing the generator counts towards the measured time.
    auto generator = ReceiptGenerator::create(order, shop, *settings.helper, images);
    const QByteArray bytes = bench::await(generator->generate());
    size = bytes.size();
    benchmark::DoNotOptimize(bytes.constData());
  }
  // The size of the last receipt, not a sum over iterations.
  state.counters["bytes"] = double(size);
}
BENCHMARK(BM_ReceiptBytes50LinesWithImages80mm)->Unit(benchmark::kMillisecond);

}  // namespace

KELVU_BENCHMARK_MAIN()
