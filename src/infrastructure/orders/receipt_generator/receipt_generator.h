#pragma once
// One stored order as the bytes of one ESC/POS receipt, laid out for the paper size and code
// table of the settings store ("pageSize", "globalCodeTable").
//
// Only a code table that the printer profile lacks (or that has no converter) stops the
// receipt, as an exception for the caller to explain; a character the table lacks prints as the
// closest thing the table holds, and image problems leave the image out, with a log line.

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>
#include <optional>

#include "core/escpos/code_page_converter.h"
#include "core/escpos/escpos_builder.h"
#include "core/storage/storage_helper.h"
#include "domain/orders/order_with_details.h"
#include "domain/orders/receipt_images.h"

namespace kelvu {

class ReceiptGenerator {
 public:
  // The paper sizes in the order the settings offer them.
  static constexpr escpos::PaperSize _paperSizes[] = {
      escpos::PaperSize::mm58, escpos::PaperSize::mm72, escpos::PaperSize::mm80};
  static inline const QString kDefaultCodeTable = QStringLiteral("CP866");

  // "pageSize" 1, 2 or 3; anything else, or nothing, is 80 mm paper.
  static escpos::PaperSize paperSizeOf(std::optional<qint64> pageSize);

  // Reads the paper size and code table now; the generator makes one receipt.
  static std::unique_ptr<ReceiptGenerator> create(OrderWithDetails order,
                                                  std::optional<LOrganization> organization,
                                                  StorageHelper& settings,
                                                  std::shared_ptr<ReceiptImages> images);

  // The whole receipt. Throws escpos::EscPosError or escpos::CodePageConversionError.
  QCoro::Task<QByteArray> generate();

  escpos::PaperSize paperSize() const { return m_builder.paperSize(); }
  const QString& codeTable() const { return m_codeTable; }
  int imageWidth() const { return m_imageWidth; }

  // An image as the receipt prints it: on white, `width` dots wide, in grey. Throws
  // std::runtime_error when the bytes are no image or the image is too large to decode.
  static QImage receiptImage(const QByteArray& bytes, int width);

 private:
  ReceiptGenerator(OrderWithDetails order, std::optional<LOrganization> organization,
                   escpos::PaperSize paper, QString codeTable,
                   std::shared_ptr<ReceiptImages> images);

  QCoro::Task<QByteArray> printHeader();
  QByteArray printOrderInfo();
  QByteArray printItems();
  QByteArray printTotals();
  QByteArray printPaymentMethods();
  QCoro::Task<QByteArray> printFooter();
  QCoro::Task<QByteArray> printNetworkImage(QString url);

  escpos::PosStyles titleStyle(escpos::PosAlign align, bool bold = true) const;
  escpos::PosStyles bodyStyle(bool bold = false, bool reverse = false,
                              escpos::PosAlign align = escpos::PosAlign::left) const;
  escpos::EncodedText encode(const QString& text) { return m_converter.encode(text); }
  QByteArray detailRow(const QString& label, const escpos::EncodedText& value);
  QString money(double amount) const;

  escpos::EscPosBuilder m_builder;
  QString m_codeTable;
  escpos::CodePageConverter m_converter;
  OrderWithDetails m_order;
  std::optional<LOrganization> m_organization;
  std::shared_ptr<ReceiptImages> m_images;
  double m_customPriceSum = 0;
  int m_imageWidth = 576;
  bool m_isSmallPaper = false;
};

}  // namespace kelvu
