/*
 * Turns a text into rectangles and draws them at a fixed logical size. encode asks zint for a
 * vector symbol and copies out its rectangles and extent, so nothing of zint's is needed later;
 * paint scales them from `bounds` into the given area, and capture runs the same paint on an
 * image. `valid` stays false until the end of encode, so each early return gives a code that paint
 * shows as the error box.
 */
#include "presentation/client/card/client_code.h"

#include <zint.h>

#include <QPainter>
#include <memory>

namespace kelvu {

namespace {
// Gives the symbol and its vector data back to zint on every way out of encode.
struct SymbolDeleter {
  void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};
}  // namespace

ClientCode ClientCode::encode(ClientCodeKind kind, const QString& text) {
  ClientCode code;
  code.kind = kind;
  code.text = text;
  std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
  if (!symbol) return code;
  const QByteArray bytes = text.toUtf8();
  if (kind == ClientCodeKind::Barcode) {
    // Code sets A, B and C chosen by zint; no GS1.
    symbol->symbology = BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE;
    symbol->height = 50;
  } else {
    // The text's UTF-8 bytes as they are, error correction M, the version zint finds smallest.
    symbol->symbology = BARCODE_QRCODE;
    symbol->input_mode = DATA_MODE;
    symbol->option_1 = 2;
  }
  symbol->show_hrt = 0;
  const int result = ZBarcode_Encode(
      symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()));
  // Codes below ZINT_ERROR are success or warnings, and a symbol encoded with a warning is still
  // used.
  if (result >= ZINT_ERROR || ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR ||
      !symbol->vector)
    return code;
  for (auto* r = symbol->vector->rectangles; r; r = r->next)
    code.modules.append(QRectF(r->x, r->y, r->width, r->height));
  if (code.modules.isEmpty()) return code;
  if (kind == ClientCodeKind::Barcode) {
    // The extent is the union of the bars alone, so blank space around them is not counted and the
    // bars fill the full width. A QR code takes the whole symbol's size instead.
    QRectF bars = code.modules.first();
    for (const auto& m : code.modules) bars = bars.united(m);
    code.bounds = bars;
  } else {
    code.bounds = QRectF(0, 0, symbol->vector->width, symbol->vector->height);
  }
  // paint divides by both sides of `bounds`, so an extent of zero must not count as valid.
  code.valid = code.bounds.width() > 0 && code.bounds.height() > 0;
  return code;
}

void ClientCode::paint(QPainter& painter, const QRectF& area, const QFont& font,
                       const QString& errorText) const {
  painter.save();
  if (!valid) {
    painter.fillRect(area, QColor(0xFF, 0xEB, 0xEE));
    painter.setPen(QColor(0xF4, 0x43, 0x36));
    painter.setFont(font);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, errorText);
    painter.restore();
    return;
  }
  QRectF symbolArea = area;
  if (kind == ClientCodeKind::Barcode) {
    const qreal textHeight = QFontMetricsF(font).height();
    // With an area 100 high and a font 17 high, the bars get 100 - 5 - 17 = 78 and the text starts
    // at 83.
    symbolArea.setHeight(area.height() - kTextGap - textHeight);
  } else {
    symbolArea = area.adjusted(kQrQuietMargin, kQrQuietMargin, -kQrQuietMargin, -kQrQuietMargin);
  }
  // Edge to edge: neighbouring modules share their borders, with no blended seam between them.
  painter.setRenderHint(QPainter::Antialiasing, false);
  // Pixels per zint unit: a QR area of 200 less 10 on each side leaves 180, so a symbol 60 units
  // wide is drawn at 3.
  const qreal sx = symbolArea.width() / bounds.width();
  const qreal sy = symbolArea.height() / bounds.height();
  for (const auto& m : modules) {
    // Bars ignore zint's own top and height and stretch over the whole symbol area.
    const qreal top = kind == ClientCodeKind::Barcode ? 0 : (m.top() - bounds.top()) * sy;
    const qreal height = kind == ClientCodeKind::Barcode ? symbolArea.height() : m.height() * sy;
    painter.fillRect(QRectF(symbolArea.left() + (m.left() - bounds.left()) * sx,
                            symbolArea.top() + top, m.width() * sx, height),
                     Qt::black);
  }
  if (kind == ClientCodeKind::Barcode) {
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::black);
    painter.setFont(font);
    painter.drawText(QRectF(area.left(), symbolArea.bottom() + kTextGap, area.width(),
                            area.bottom() - symbolArea.bottom() - kTextGap),
                     Qt::AlignHCenter | Qt::AlignTop, text);
  }
  painter.restore();
}

QImage ClientCode::capture(qreal pixelRatio, const QFont& font, const QString& errorText) const {
  // A bar code of 300 by 100 becomes 340 by 140 with its margins, which at a ratio of 3 is an
  // image of 1020 by 420 pixels.
  const QSizeF logical = size() + QSizeF(2 * kCaptureMargin, 2 * kCaptureMargin);
  QImage image((logical * pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised pixels, so the transparent margin exists only through this
  // fill.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.scale(pixelRatio, pixelRatio);
  paint(painter, QRectF(QPointF(kCaptureMargin, kCaptureMargin), size()), font, errorText);
  painter.end();
  return image;
}

}  // namespace kelvu
