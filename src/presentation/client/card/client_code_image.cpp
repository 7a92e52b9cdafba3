/*
 * Shows a ClientCode on screen and writes the same drawing to a PNG file. The item encodes again
 * only when its kind or text really changes and otherwise paints the stored result. The saver
 * renders the item's code to an image first and then works on that copy, so the item may go away
 * during the save. m_saving holds from the call until the coroutine ends and lets one save run at
 * a time.
 */
#include "presentation/client/card/client_code_image.h"

#include <QBuffer>
#include <QDateTime>
#include <QPainter>

#include "core/error_text.h"
#include "core/file_saver.h"
#include "core/injector.h"
#include "core/utils/saved_file.h"
#include "generated/messages.h"
#include "presentation/client/client_formats.h"

namespace kelvu {

ClientCodeImage::ClientCodeImage(QQuickItem* parent) : QQuickPaintedItem(parent) {
  m_font.setPixelSize(14);
  // The default code is a bar code not yet encoded, so it starts with that size and counts as
  // invalid until the first encode.
  setImplicitSize(ClientCode::kBarcodeSize.width(), ClientCode::kBarcodeSize.height());
}

QString ClientCodeImage::kind() const {
  return m_code.kind == ClientCodeKind::Qr ? QStringLiteral("qr") : QStringLiteral("barcode");
}

void ClientCodeImage::setKind(const QString& kind) {
  // Any word other than "qr" selects the bar code.
  const auto k = kind == QLatin1String("qr") ? ClientCodeKind::Qr : ClientCodeKind::Barcode;
  if (k != m_code.kind) reencode(k, m_code.text);
}

void ClientCodeImage::setText(const QString& text) {
  if (text != m_code.text) reencode(m_code.kind, text);
}

void ClientCodeImage::setErrorText(const QString& text) {
  if (text == m_errorText) return;
  m_errorText = text;
  emit codeChanged();
  update();
}

void ClientCodeImage::setFont(const QFont& font) {
  if (font == m_font) return;
  m_font = font;
  emit codeChanged();
  update();
}

void ClientCodeImage::reencode(ClientCodeKind kind, const QString& text) {
  m_code = ClientCode::encode(kind, text);
  // The kind decides the size, so switching to "qr" changes the implicit size from 300 by 100 to
  // 200 by 200.
  setImplicitSize(m_code.size().width(), m_code.size().height());
  emit codeChanged();
  update();
}

void ClientCodeImage::paint(QPainter* painter) {
  // Uses the code's own size and not the item's: in a larger item the drawing stays at the top
  // left.
  m_code.paint(*painter, QRectF(QPointF(0, 0), m_code.size()), m_font, m_errorText);
}

void ClientCardSaver::save(ClientCodeImage* image, const QString& fullName) {
  if (m_saving || !image) return;
  m_saving = true;
  emit savingChanged();
  run(image->code().capture(3, image->font(), image->errorText()), image->code().kind, fullName);
}

// The parameters are values because the coroutine goes on after save() has returned, when
// references to its arguments could dangle.
QCoro::Task<> ClientCardSaver::run(QImage image, ClientCodeKind kind, QString fullName) {
  QPointer<ClientCardSaver> self(this);
  // The file's name keeps fixed words whatever the language; what the cashier reads follows it.
  const bool qr = kind == ClientCodeKind::Qr;
  const QString fileWord = qr ? QStringLiteral("qrcode") : QStringLiteral("barcode");
  // Stays empty when no path comes back, so that case ends without a notice.
  std::optional<QString> notice;
  bool failed = false;
  try {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG"))
      throw std::runtime_error("the image could not be encoded");
    auto saver = appInjector().get<FileSaver>();
    const auto path = co_await saver->saveFile(
        qr ? S().saveQrCodeAsPng() : S().saveBarcodeAsPng(),
        client_formats::cardFileName(fullName, fileWord, QDateTime::currentMSecsSinceEpoch()),
        {QStringLiteral("PNG image (*.png)")}, bytes);
    if (path)
      notice = qr ? S().qrCodeSavedIn(folderOfSavedFile(*path))
                  : S().barcodeSavedIn(folderOfSavedFile(*path));
  } catch (...) {
    failed = true;
    const auto error = std::current_exception();
    notice = notSavedNotice(error).value_or(S().errorSavingImage(errorText(error)));
  }
  // A dialog closed meanwhile lets the save finish without a word.
  if (!self) co_return;
  if (notice)
    emit self->notice(failed ? QStringLiteral("error") : QStringLiteral("success"), *notice);
  self->m_saving = false;
  emit self->savingChanged();
}

}  // namespace kelvu

#include "moc_client_code_image.cpp"
