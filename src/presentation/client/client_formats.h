#pragma once
// How the customer screens write phone numbers, initials and card texts (money and dates go
// through the screens' one formatter, Format).
// QML reaches them through the singleton ClientFormats of "Kelvu.Clients".

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QString>

namespace kelvu::client_formats {

// The part of an order id after its last "-", for the order chip.
QString orderChip(const QString& orderId);
// The title of a ledger entry in the current language. The entries the system writes itself
// (an order's payment or refund, a balance taken from the back office) are stored with fixed
// English texts; they are read out in the user's language. A person's comment stays as written;
// an entry without one says whether funds were added or withdrawn.
QString ledgerTitle(const QString& description, double amount);
// The avatar's colour: one of eighteen, chosen by the first character of the first name.
int avatarColorIndex(const QString& firstName);
QColor avatarColor(const QString& firstName);
QString initials(const QString& firstName, const QString& lastName);
// The card's codes: "3" and the barcode id; the full name, ";" and the QR id.
QString barcodeText(const QString& barcodeId);
QString qrText(const QString& fullName, const QString& qrCodeId);
// "<name>_<kind>_<ms>.png" where every character a file name cannot hold on any of the
// platforms (path separators, reserved and control characters) became "_".
QString cardFileName(const QString& fullName, const QString& kind, qint64 msSinceEpoch);

}  // namespace kelvu::client_formats

namespace kelvu {

class ClientFormats : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  Q_INVOKABLE QString orderChip(const QString& orderId) const {
    return client_formats::orderChip(orderId);
  }
  // `language` is the current locale's name: a binding that passes it is read again when the
  // language changes.
  Q_INVOKABLE QString ledgerTitle(const QString& description, double amount,
                                  const QString& language) const {
    Q_UNUSED(language);
    return client_formats::ledgerTitle(description, amount);
  }
  Q_INVOKABLE QColor avatarColor(const QString& firstName) const {
    return client_formats::avatarColor(firstName);
  }
  Q_INVOKABLE QString initials(const QString& firstName, const QString& lastName) const {
    return client_formats::initials(firstName, lastName);
  }
  Q_INVOKABLE QString barcodeText(const QString& barcodeId) const {
    return client_formats::barcodeText(barcodeId);
  }
  Q_INVOKABLE QString qrText(const QString& fullName, const QString& qrCodeId) const {
    return client_formats::qrText(fullName, qrCodeId);
  }
  // Phone numbers (see domain/clients/client_phone.h).
  Q_INVOKABLE QString phoneDigits(const QString& text) const;
  Q_INVOKABLE QString spacedPhone(const QString& digits) const;
  Q_INVOKABLE QString editedPhone(const QString& before, const QString& after) const;
  Q_INVOKABLE QString phonePrefix() const;
};

}  // namespace kelvu
