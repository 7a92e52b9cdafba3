#pragma once
// A customer's card code drawn from zint's symbol: a Code 128 bar code of 300 by 100 logical
// pixels with its text 5 below the bars, or a QR code of 200 by 200 with a quiet margin of 10
// (error correction M, the smallest version that holds the UTF-8 bytes). Bars and modules are
// drawn edge to edge in black on nothing, so a saved image has a transparent background.

#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace kelvu {

enum class ClientCodeKind { Barcode, Qr };

struct ClientCode {
  ClientCodeKind kind = ClientCodeKind::Barcode;
  QString text;
  // False when zint could not encode the text.
  bool valid = false;
  // The dark bars or modules in zint's units, and the symbol's extent in them.
  QList<QRectF> modules;
  QRectF bounds;

  static constexpr QSizeF kBarcodeSize{300, 100};
  static constexpr QSizeF kQrSize{200, 200};
  static constexpr qreal kQrQuietMargin = 10;
  static constexpr qreal kTextGap = 5;
  // The transparent margin of the saved image, on every side.
  static constexpr qreal kCaptureMargin = 20;

  static ClientCode encode(ClientCodeKind kind, const QString& text);
  QSizeF size() const { return kind == ClientCodeKind::Barcode ? kBarcodeSize : kQrSize; }
  // Draws the code into `area` (of size()); an invalid bar code becomes a light red box that
  // says `errorText`.
  void paint(QPainter& painter, const QRectF& area, const QFont& font,
             const QString& errorText) const;
  // The code inside its transparent margin, at `pixelRatio` image pixels per logical pixel.
  QImage capture(qreal pixelRatio, const QFont& font, const QString& errorText) const;
};

}  // namespace kelvu
