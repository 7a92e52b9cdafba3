#pragma once
// The customer's card code on screen, and the saving of the code shown as a PNG file.

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QQuickPaintedItem>

#include "presentation/client/card/client_code.h"

namespace kelvu {

class ClientCodeImage : public QQuickPaintedItem {
  Q_OBJECT
  // "barcode" or "qr".
  Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY codeChanged)
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY codeChanged)
  // Shown in place of a bar code that cannot be encoded.
  Q_PROPERTY(QString errorText READ errorText WRITE setErrorText NOTIFY codeChanged)
  Q_PROPERTY(bool valid READ valid NOTIFY codeChanged)
  Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY codeChanged)

 public:
  explicit ClientCodeImage(QQuickItem* parent = nullptr);

  QString kind() const;
  void setKind(const QString& kind);
  QString text() const { return m_code.text; }
  void setText(const QString& text);
  QString errorText() const { return m_errorText; }
  void setErrorText(const QString& text);
  bool valid() const { return m_code.valid; }
  QFont font() const { return m_font; }
  void setFont(const QFont& font);
  const ClientCode& code() const { return m_code; }

  void paint(QPainter* painter) override;

 signals:
  void codeChanged();

 private:
  void reencode(ClientCodeKind kind, const QString& text);
  ClientCode m_code;
  QString m_errorText;
  QFont m_font;
};

// Saves the code an image shows: rendered at three image pixels per logical pixel inside its
// transparent margin, then written where the user chooses.
class ClientCardSaver : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

 public:
  using QObject::QObject;
  bool saving() const { return m_saving; }

  // Does nothing while a save runs. `fullName` names the file.
  Q_INVOKABLE void save(kelvu::ClientCodeImage* image, const QString& fullName);

 signals:
  void savingChanged();
  // kind: "success" or "error".
  void notice(const QString& kind, const QString& message);

 private:
  QCoro::Task<> run(QImage image, ClientCodeKind kind, QString fullName);
  bool m_saving = false;
};

}  // namespace kelvu
