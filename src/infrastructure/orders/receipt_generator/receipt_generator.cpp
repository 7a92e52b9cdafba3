/*
 * Builds the bytes of a receipt part by part from a copy of the order and, if given, the
 * organization. The paper's printable width in dots decides the fonts and the image width, and the
 * converter encodes text for the same code table that the header selects on the printer. The parts
 * are joined in print order, and only the header and footer can suspend, as they fetch images. An
 * image that is absent or cannot be processed contributes no bytes, so the text around it still
 * prints.
 */
#include "infrastructure/orders/receipt_generator/receipt_generator.h"

#include <QBuffer>
#include <QImageReader>
#include <cmath>
#include <stdexcept>

#include "core/injector.h"
#include "core/l10n/formatting.h"
#include "core/logging.h"
#include "domain/orders/order_amounts.h"
#include "generated/messages.h"

namespace kelvu {

using escpos::PosAlign;
using escpos::PosColumn;
using escpos::PosFont;
using escpos::PosStyles;

namespace {
const QString kLogSource = QStringLiteral("ReceiptGenerator");

QString personName(const QString& first, const QString& last) {
  return first + QLatin1Char(' ') + last;
}
}  // namespace

// Compares the stored number with the numeric values of the enumerators, so changing those values
// would change the meaning of settings already saved.
escpos::PaperSize ReceiptGenerator::paperSizeOf(std::optional<qint64> pageSize) {
  for (const auto paper : _paperSizes)
    if (pageSize && *pageSize == qint64(paper)) return paper;
  return escpos::PaperSize::mm80;
}

std::unique_ptr<ReceiptGenerator> ReceiptGenerator::create(
    OrderWithDetails order, std::optional<LOrganization> organization, StorageHelper& settings,
    std::shared_ptr<ReceiptImages> images) {
  const auto paper = paperSizeOf(settings.getInt(StorageKeys::pageSize));
  const QString codeTable =
      settings.getString(StorageKeys::globalCodeTable).value_or(kDefaultCodeTable);
  // The constructor is private, so std::make_unique could not reach it.
  return std::unique_ptr<ReceiptGenerator>(new ReceiptGenerator(
      std::move(order), std::move(organization), paper, codeTable, std::move(images)));
}

// The code table name is copied, not moved, into the first member because the converter needs it
// too.
ReceiptGenerator::ReceiptGenerator(OrderWithDetails order,
                                   std::optional<LOrganization> organization,
                                   escpos::PaperSize paper, QString codeTable,
                                   std::shared_ptr<ReceiptImages> images)
    : m_builder(paper, escpos::CapabilityProfile::load(QStringLiteral("default"))),
      m_codeTable(codeTable),
      m_converter(codeTable),
      m_order(std::move(order)),
      m_organization(std::move(organization)),
      m_images(std::move(images)),
      m_imageWidth(escpos::printableWidth(paper)) {
  // Sums the custom prices per unit, without quantities: the footer only asks whether the sum is
  // above zero.
  for (const auto& line : m_order.products) m_customPriceSum += line.customProductPrice;
  // Small paper is recognised by its 384 dots, so a paper size with that printable width gets the
  // small layout whatever its name.
  m_isSmallPaper = m_imageWidth == 384;
}

// Small paper uses font a at normal size, wider paper font b doubled in both directions. bodyStyle
// picks the fonts the other way round.
PosStyles ReceiptGenerator::titleStyle(PosAlign align, bool bold) const {
  PosStyles s;
  s.bold = bold;
  s.align = align;
  s.width = s.height = m_isSmallPaper ? 1 : 2;
  s.font = m_isSmallPaper ? PosFont::a : PosFont::b;
  return s;
}

PosStyles ReceiptGenerator::bodyStyle(bool bold, bool reverse, PosAlign align) const {
  PosStyles s;
  s.bold = bold;
  s.reverse = reverse;
  s.align = align;
  s.font = m_isSmallPaper ? PosFont::b : PosFont::a;
  return s;
}

QString ReceiptGenerator::money(double amount) const {
  return formatNumber(amount) + QLatin1Char(' ') + S::current().uzs();
}

// The two halves use 6 + 6 of the row's 12 width units; the total row splits the same 12 as 4 + 8.
QByteArray ReceiptGenerator::detailRow(const QString& label, const escpos::EncodedText& value) {
  return m_builder.row({PosColumn{encode(label), 6, bodyStyle()},
                        PosColumn{value, 6, bodyStyle(false, false, PosAlign::right)}});
}

// The order of the calls is the order on paper. The header must stay first, since it selects the
// code table for the text of the other parts.
QCoro::Task<QByteArray> ReceiptGenerator::generate() {
  QByteArray out = co_await printHeader();
  out += printOrderInfo();
  out += printItems();
  out += printTotals();
  out += printPaymentMethods();
  out += co_await printFooter();
  co_return out;
}

QCoro::Task<QByteArray> ReceiptGenerator::printHeader() {
  const S& s = S::current();
  QByteArray out;
  if (m_organization && m_organization->mainLogo)
    out += co_await printNetworkImage(*m_organization->mainLogo);
  // Has to precede the first text, or the printer would read the encoded bytes in another table.
  out += m_builder.setGlobalCodeTable(m_codeTable);
  out += m_builder.text(encode(m_organization ? m_organization->name : QString()),
                        titleStyle(PosAlign::center));
  out += m_builder.reset();
  if (m_order.order.isRefunded) {
    // In reverse print the blanks widen the dark bar: a word of 8 characters gives a bar of 22.
    const QString blanks(7, QLatin1Char(' '));
    out += m_builder.text(encode(blanks + s.refunded() + blanks),
                          bodyStyle(true, true, PosAlign::center));
  }
  out += m_builder.hr();
  co_return out;
}

QByteArray ReceiptGenerator::printOrderInfo() {
  const S& s = S::current();
  QByteArray out;
  // Keeps what follows the last hyphen, so "12-7-345" prints as #345. An id without a hyphen
  // prints whole, and an empty one still splits into one empty part, so last() has an element to
  // return.
  const QString shortId = m_order.order.id.split(QLatin1Char('-')).last();
  out += detailRow(s.orderId(), escpos::EncodedText::latin1(QLatin1Char('#') + shortId));
  // The cashier row prints even without a cashier, with an empty value; the salesman and client
  // rows are left out when there is none.
  const QString cashier = m_order.cashier
                              ? personName(m_order.cashier->firstName, m_order.cashier->lastName)
                              : QString();
  out += detailRow(s.cashier(), encode(cashier));
  if (m_order.salesman) out += detailRow(s.salesman(), encode(m_order.salesman->fullName()));
  if (m_order.client)
    out += detailRow(s.client(),
                     encode(personName(m_order.client->firstName, m_order.client->lastName)));
  // A single payment is named here without its amount. Two or more are listed with amounts by
  // printPaymentMethods, so a payment is not shown twice.
  if (m_order.payments.size() == 1)
    out += detailRow(s.payment_method(), encode(m_order.payments.first().paymentMethod));
  out += detailRow(s.date(), escpos::EncodedText::latin1(formatNumericDateTime(
                                 m_order.order.date, QStringLiteral("yyyy-MM-dd"), true)));
  out += m_builder.hr();
  return out;
}

QByteArray ReceiptGenerator::printItems() {
  const S& s = S::current();
  const QString indent(3, QLatin1Char(' '));
  QByteArray out;
  for (const auto& line : m_order.products) {
    const bool discounted = isDiscounted(line);
    out += m_builder.text(encode((discounted ? QStringLiteral("*") : QString()) + line.productName),
                          bodyStyle(true));
    // This line uses the product price even when the line is discounted. Quantity 2 at 5000 shows
    // 10000 here; with an effective price of 4500 the line below it shows 9000.
    out += m_builder.text(encode(indent + showAsIntString(line.quantity) + QStringLiteral(" x ") +
                                 formatNumber(line.productPrice) + QStringLiteral(" = ") +
                                 money(line.productPrice * line.quantity)),
                          bodyStyle());
    if (discounted) {
      // The message names its currency itself; a second currency word would follow it.
      out += m_builder.text(
          encode(indent + s.discountPrice(formatNumber(line.quantity * effectivePrice(line)))),
          bodyStyle());
    }
  }
  out += m_builder.hr();
  return out;
}

QByteArray ReceiptGenerator::printTotals() {
  const S& s = S::current();
  const OrderAmounts amounts = amountsOf(m_order.products);
  QByteArray out;
  if (amounts.hasAdjustment()) {
    const double difference = amounts.difference();
    out += detailRow(s.subtotal(), encode(money(amounts.subtotal)));
    // The sign is written by hand, hence the absolute value: a difference of 1000 prints as a
    // discount of -1000, one of -500 as a markup of +500.
    const bool discount = difference > 0;
    out += detailRow(discount ? s.discount() : s.markup(),
                     encode((discount ? QStringLiteral("-") : QStringLiteral("+")) +
                            money(std::abs(difference))));
  }
  // The amount gets twice the label's width, as it is the longer text and wide paper prints both
  // in doubled characters.
  out += m_builder.row({PosColumn{encode(s.total()), 4, titleStyle(PosAlign::left)},
                        PosColumn{encode(money(amounts.total)), 8, titleStyle(PosAlign::right)}});
  out += m_builder.reset();
  return out;
}

QByteArray ReceiptGenerator::printPaymentMethods() {
  QByteArray out;
  // None or one payment gives no bytes; printOrderInfo has already named a single one.
  if (m_order.payments.size() <= 1) return out;
  for (const auto& payment : m_order.payments)
    out += m_builder.row(
        {PosColumn{encode(payment.paymentMethod), 6, bodyStyle()},
         PosColumn{encode(money(payment.amount)), 6, bodyStyle(false, false, PosAlign::right)}});
  return out;
}

QCoro::Task<QByteArray> ReceiptGenerator::printFooter() {
  const S& s = S::current();
  QByteArray out;
  if (m_customPriceSum > 0) {
    out += m_builder.feed(1);
    out += m_builder.hr('=');
    out += m_builder.text(encode(s.discoutPriceInfo()), bodyStyle(true, false, PosAlign::center));
    out += m_builder.hr('=');
  }
  out += m_builder.feed(2);
  if (!m_order.order.isRefunded)
    out += m_builder.text(encode(s.thanksForPurchase()), titleStyle(PosAlign::center, false));
  if (m_organization && m_organization->bottomImage) {
    // Held back until it is known to have bytes, so that a missing image does not leave an extra
    // blank feed.
    const QByteArray image = co_await printNetworkImage(*m_organization->bottomImage);
    if (!image.isEmpty()) {
      out += m_builder.feed(1);
      out += image;
    }
  }
  out += m_builder.feed(1);
  // These closing commands are sent for refunded orders too.
  out += m_builder.cut();
  out += m_builder.drawer();
  out += m_builder.reset();
  co_return out;
}

// Gives empty bytes instead of throwing when the image is missing or fails to decode. The url is
// taken by value so that it lives in the coroutine's frame across the wait.
QCoro::Task<QByteArray> ReceiptGenerator::printNetworkImage(QString url) {
  const std::optional<QByteArray> bytes = co_await m_images->get(url);
  if (!bytes || bytes->isEmpty()) {
    devLog(QStringLiteral("Image not found in cache for %1. Skipping.").arg(url), kLogSource);
    co_return QByteArray();
  }
  try {
    co_return m_builder.image(receiptImage(*bytes, m_imageWidth));
  } catch (const std::exception& e) {
    devLogError(QStringLiteral("Error processing cached image: ") + QString::fromUtf8(e.what()),
                kLogSource);
  }
  co_return QByteArray();
}

// Decodes, lays the image on white, scales it and turns it grey, checking the memory need before
// decoding and again before scaling.
QImage ReceiptGenerator::receiptImage(const QByteArray& bytes, int width) {
  // QBuffer wants a pointer to a non-const array; the copy shares its data with the original.
  QByteArray data = bytes;
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);

  // The reader would refuse such an image itself, but with a warning of its own and after
  // reading its header twice; the scaled copy is checked too, as a thin image grows tall.
  const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
  // Counts 4 bytes per pixel in 64 bits, and a limit of 0 means none. At a limit of 256 MB, 8192 x
  // 8192 needs exactly 268435456 bytes and passes; one more column is refused.
  const auto tooLarge = [limit](qint64 w, qint64 h) { return limit > 0 && w * h * 4 > limit; };
  const QString limitText =
      QStringLiteral("%1 x %2 pixels is more than the %3 MB an image may take");
  const QSize size = reader.size();
  // Some formats cannot tell their size before decoding; an invalid size skips this test and
  // leaves the matter to read().
  if (size.isValid() && tooLarge(size.width(), size.height()))
    throw std::runtime_error(limitText.arg(size.width())
                                 .arg(size.height())
                                 .arg(QImageReader::allocationLimit())
                                 .toStdString());

  QImage image;
  if (!reader.read(&image) || image.isNull())
    throw std::runtime_error(reader.errorString().toStdString());
  // 100 x 50 at width 384 gives height 192. 1000 x 1 gives 0.384, which rounds to 0 and is raised
  // to 1.
  const qint64 scaledHeight =
      std::max<qint64>(1, qint64(std::llround(double(image.height()) * width / image.width())));
  // A 10 x 20000 image takes 800000 bytes, but at width 384 it becomes 768000 high and needs
  // 1179648000.
  if (tooLarge(width, scaledHeight))
    throw std::runtime_error(
        limitText.arg(width).arg(scaledHeight).arg(QImageReader::allocationLimit()).toStdString());

  // Transparent parts are paper: without this they read as black (their colour is often 0).
  QImage opaque;
  if (image.hasAlphaChannel()) {
    opaque = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < opaque.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(opaque.scanLine(y));
      for (int x = 0; x < opaque.width(); ++x) {
        const QRgb p = line[x];
        // With premultiplied colours, adding 255 - alpha to each channel blends onto white. Half
        // transparent red (128, 0, 0) at alpha 128 becomes (255, 127, 127); a fully transparent
        // pixel becomes 255 in each. A channel never exceeds its alpha, so the sum stays within
        // 255.
        const int paper = 255 - qAlpha(p);
        line[x] = qRgb(qRed(p) + paper, qGreen(p) + paper, qBlue(p) + paper);
      }
    }
    // qRgb has set each alpha to 255, so the same bytes are already valid RGB32 and need no
    // conversion.
    opaque.reinterpretAsFormat(QImage::Format_RGB32);
  } else {
    opaque = image.convertToFormat(QImage::Format_RGB32);
  }
  return opaque.scaledToWidth(width, Qt::SmoothTransformation)
      .convertToFormat(QImage::Format_Grayscale8);
}

}  // namespace kelvu

namespace kelvu {

// Declared with the order (domain/orders/order_with_details.h); defined here, beside the layout
// it runs, as the domain layer cannot build against the generated table rows.
QCoro::Task<QByteArray> OrderWithDetails::generateReceiptChequeList(
    std::optional<LOrganization> organization) const {
  auto& registry = appInjector();
  // Everything the receipt needs of this order is copied before the first suspension.
  auto generator =
      ReceiptGenerator::create(*this, std::move(organization), *registry.get<StorageHelper>(),
                               registry.get<ReceiptImages>());
  // The generator must outlive the await, because its coroutines work on its members; as a local
  // it stays in this frame until the receipt is done.
  co_return co_await generator->generate();
}

}  // namespace kelvu
