// ctest-label: integration
#include <gtest/gtest.h>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include "core/logging.h"
#include "generated/messages.h"
#include "infrastructure/orders/receipt_generator/receipt_generator.h"
#include "presentation/terminal/order/platform_service/platform_service.h"
#include "support/async.h"
#include "support/cups_scheduler.h"
#include "support/escpos_bytes.h"
#include "support/in_memory_secure_store.h"
#include "support/printer_socket.h"
#include "support/qt_gtest_printers.h"

using namespace kelvu;

namespace {

// Sends receipts through a real cupsd to a socket that plays the printer and compares the bytes at
// both ends. The fixture starts the scheduler and adds the raw queue Counter, whose address is the
// socket's. The tests then generate a receipt, print it with PlatformService, wait for the job to
// finish and look at what the socket collected. The image source here answers a single known url,
// so no receipt needs the network. The last test takes the queue away step by step and expects no
// job at all.
class NoImages : public ReceiptImages {
 public:
  QCoro::Task<std::optional<QByteArray>> get(QString url) override {
    if (url == QStringLiteral("https://media.example/logo.png")) co_return logo;
    co_return std::nullopt;
  }
  QByteArray logo;
};

// The gradient runs from opaque black to full transparency, so the logo holds partly transparent
// pixels as well as black and empty ones.
QByteArray gradientPng() {
  QImage image(300, 120, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, 300, 0);
  gradient.setColorAt(0, Qt::black);
  gradient.setColorAt(1, Qt::transparent);
  painter.fillRect(image.rect(), gradient);
  painter.end();
  return test::escpos::png(image);
}

QByteArray sampleReceipt() {
  S::load(QStringLiteral("en"));
  OrderWithDetails order;
  order.order.id = QStringLiteral("0b6b1a52-3a8c-4c4e-9a43-77d0c1b2e3f4");
  order.order.date = QDateTime(QDate(2024, 6, 1), QTime(9, 30));
  order.cashier = StaffUser{};
  order.cashier->firstName = QStringLiteral("Олга");
  // Twenty lines with prices from 1000 to 1019 and quantities cycling through 1, 2 and 3, so
  // neighbouring lines differ and lost or swapped bytes would show up in the comparison.
  for (int i = 0; i < 20; ++i) {
    OrdersProduct line;
    line.productName = QStringLiteral("Товар %1").arg(i);
    line.productPrice = 1000 + i;
    line.quantity = 1 + i % 3;
    order.products.append(line);
  }
  LOrganization shop;
  shop.name = QStringLiteral("Магазин");
  shop.mainLogo = QStringLiteral("https://media.example/logo.png");
  auto images = std::make_shared<NoImages>();
  images->logo = gradientPng();
  auto settings = test::makeTestSettings();
  // What create returns is a temporary that lives until this statement ends. Awaiting in the same
  // statement keeps it alive while generate() runs.
  return test::await(ReceiptGenerator::create(order, shop, *settings.helper, images)->generate());
}

class CupsRawPrinting : public ::testing::Test {
 protected:
  // A skip or a failed assertion here keeps the test body from running, so the tests can count on
  // a started scheduler and an existing Counter queue.
  void SetUp() override {
    if (!test::CupsScheduler::isInstalled()) GTEST_SKIP() << "cupsd is not installed";
    ASSERT_TRUE(scheduler.start()) << scheduler.errorLog().toStdString();
    qputenv("CUPS_SERVER", scheduler.serverAddress().toUtf8());
    ASSERT_TRUE(scheduler.addRawQueue("Counter", printer.uri()))
        << scheduler.errorLog().toStdString();
  }

  test::CupsScheduler scheduler;
  test::PrinterSocket printer;
};

TEST_F(CupsRawPrinting, TheReceiptArrivesWholeAndUnchanged) {
  const QByteArray receipt = sampleReceipt();
  ASSERT_GT(receipt.size(), 17000);  // the logo alone is 10 strips of 576 x 3 bytes

  PlatformService service;
  EXPECT_TRUE(test::await(service.printDirectWindows(receipt, "Counter")));
  // The bytes reach the socket by way of the scheduler, so the test waits for a finished job
  // before it reads any; reading earlier could find no job or only part of one.
  ASSERT_TRUE(
      test::waitUntil([&] { return printer.finishedJobs() == 1; }, std::chrono::seconds(60)))
      << scheduler.errorLog().toStdString();
  ASSERT_EQ(printer.jobs().size(), 1);
  EXPECT_TRUE(test::escpos::sameBytes(printer.jobs().first(), receipt));
}

// The first sale of a Russian shop whose name is in « », on the default table, which has no « ».
TEST_F(CupsRawPrinting, ARussianReceiptWithGuillemetsArrivesExactlyAsLaidOut) {
  S::load(QStringLiteral("ru"));
  OrderWithDetails order;
  order.order.id = QStringLiteral("3f2a9c1e-7b4d-4e8a-b1c2-d3e4f5a6b7c8");
  order.order.date = QDateTime(QDate(2025, 3, 21), QTime(18, 45, 3));
  order.cashier = StaffUser{};
  order.cashier->firstName = QStringLiteral("Ольга");
  order.cashier->lastName = QStringLiteral("Ким");
  OrdersProduct line;
  line.productName = QStringLiteral("Молоко «Простоквашино» 1 л");
  line.productPrice = 14500;
  line.quantity = 2;
  order.products = {line};
  OrderPaymentMethod cash;
  cash.paymentMethod = QStringLiteral("Наличные");
  cash.amount = 29000;
  order.payments = {cash};
  LOrganization shop;
  shop.name = QStringLiteral("ООО «Ref Savdo» (1)");
  auto settings = test::makeTestSettings();
  const QByteArray receipt = test::await(
      ReceiptGenerator::create(order, shop, *settings.helper, std::make_shared<NoImages>())
          ->generate());
  S::load(QStringLiteral("en"));
  // The name is there, in CP866 ("ООО" is 8E 8E 8E), with straight quotation marks.
  using namespace test::escpos;
  // The whole line is searched for as one run of bytes: the switch to table 17, the three letters,
  // the quoted name and the line feed. A stray byte or another table switch in between would make
  // the search fail.
  ASSERT_TRUE(
      receipt.contains(FS_DOT + table(17) + seq({0x8e, 0x8e, 0x8e}) + " \"Ref Savdo\" (1)" + LF))
      << escaped(receipt).toStdString();

  PlatformService service;
  EXPECT_TRUE(test::await(service.printDirectWindows(receipt, "Counter")));
  ASSERT_TRUE(
      test::waitUntil([&] { return printer.finishedJobs() == 1; }, std::chrono::seconds(60)))
      << scheduler.errorLog().toStdString();
  ASSERT_EQ(printer.jobs().size(), 1);
  EXPECT_TRUE(test::escpos::sameBytes(printer.jobs().first(), receipt));
}

TEST_F(CupsRawPrinting, AMissingPrinterAStoppedQueueOrNoSchedulerPrintsNothing) {
  PlatformService service;
  {
    // Each attempt has a log capture of its own, so the message has to come from that attempt and
    // cannot be left over from the one before.
    LogCapture log;
    EXPECT_FALSE(test::await(service.printDirectWindows("receipt", "Nowhere")));
    EXPECT_TRUE(log.contains("[PlatformService] can not open")) << log.text().toStdString();
  }
  // Unlike Nowhere, this queue exists; being stopped has to be enough for the call to report
  // failure.
  ASSERT_TRUE(scheduler.stopQueue("Counter")) << scheduler.errorLog().toStdString();
  {
    LogCapture log;
    EXPECT_FALSE(test::await(service.printDirectWindows("receipt", "Counter")));
    EXPECT_TRUE(log.contains("[PlatformService] can not open")) << log.text().toStdString();
  }
  qputenv("CUPS_SERVER", "/tmp/kelvu-no-scheduler.sock");
  {
    LogCapture log;
    EXPECT_FALSE(test::await(service.printDirectWindows("receipt", "Counter")));
    EXPECT_TRUE(log.contains("[PlatformService] can not open")) << log.text().toStdString();
  }
  // Checked once after all three attempts, so a job sent by any of them would be seen here.
  EXPECT_TRUE(printer.jobs().isEmpty());
}

}  // namespace
