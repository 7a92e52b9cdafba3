/*
 * Builds display texts, avatar colours and card contents from plain values. The free functions
 * keep no changing state; ledgerTitle alone also depends on the current language. The object's
 * methods at the end pass phone handling on to client_phone.
 */
#include "presentation/client/client_formats.h"

#include <array>
#include <cmath>

#include "domain/clients/client_phone.h"
#include "domain/clients/ledger_descriptions.h"
#include "generated/messages.h"

namespace kelvu::client_formats {

namespace {
// Material colours, shade 500.
constexpr std::array<QRgb, 18> kAvatarPalette{
    0xFFF44336, 0xFFE91E63, 0xFF9C27B0, 0xFF673AB7, 0xFF3F51B5, 0xFF2196F3,
    0xFF03A9F4, 0xFF00BCD4, 0xFF009688, 0xFF4CAF50, 0xFF8BC34A, 0xFFCDDC39,
    0xFFFFEB3B, 0xFFFFC107, 0xFFFF9800, 0xFFFF5722, 0xFF795548, 0xFF607D8B};
}  // namespace

QString orderChip(const QString& orderId) {
  // Without a dash lastIndexOf gives -1, so the cut starts at 0 and keeps the whole id; "12-7-345"
  // gives "345".
  return orderId.mid(orderId.lastIndexOf(QLatin1Char('-')) + 1);
}

QString ledgerTitle(const QString& description, double amount) {
  const S& s = S::current();
  // An amount of exactly 0 reads as withdrawn.
  if (description.isEmpty()) return amount > 0 ? s.fundsAdded() : s.fundsWithdrawn();
  namespace stored = ledger_descriptions;
  if (description == stored::kBalanceSync) return s.ledgerBalanceSync();
  using Message = QString (S::*)(const QString&) const;
  static const std::array<std::pair<QLatin1String, Message>, 4> kOrderEntries{{
      {stored::kOrderPayment, &S::ledgerOrderPayment},
      {stored::kOrderDebt, &S::ledgerOrderDebt},
      {stored::kOrderRefund, &S::ledgerOrderRefund},
      {stored::kDebtRefund, &S::ledgerDebtRefund},
  }};
  // The first matching prefix wins, and the rest of the text goes into the message unchanged. A
  // prefix that begins another one would have to stand after it.
  for (const auto& [prefix, message] : kOrderEntries)
    if (description.startsWith(prefix)) return (s.*message)(description.mid(prefix.size()));
  return description;
}

int avatarColorIndex(const QString& firstName) {
  // "A" is 65, and 65 % 18 = 11. The character code is never negative, so the result is always a
  // valid palette index.
  return firstName.isEmpty() ? 0 : firstName.at(0).unicode() % int(kAvatarPalette.size());
}

QColor avatarColor(const QString& firstName) {
  return QColor::fromRgba(kAvatarPalette[std::size_t(avatarColorIndex(firstName))]);
}

QString initials(const QString& firstName, const QString& lastName) {
  // left(1) of an empty name is empty, so a missing name leaves one initial or none.
  return (firstName.left(1) + lastName.left(1)).toUpper();
}

// An empty id still gives "3", so whether a customer has a code must be judged by the id.
QString barcodeText(const QString& barcodeId) { return QLatin1Char('3') + barcodeId; }

QString qrText(const QString& fullName, const QString& qrCodeId) {
  return fullName + QLatin1Char(';') + qrCodeId;
}

// "A/B" with "qrcode" and 1000 gives "A_B_qrcode_1000.png". The time keeps saves of the same card
// at different milliseconds apart.
QString cardFileName(const QString& fullName, const QString& kind, qint64 msSinceEpoch) {
  QString name = fullName;
  for (QChar& c : name) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral("/\\:*?\"<>|").contains(c))
      c = QLatin1Char('_');
  }
  return name + QLatin1Char('_') + kind + QLatin1Char('_') + QString::number(msSinceEpoch) +
         QStringLiteral(".png");
}

}  // namespace kelvu::client_formats

namespace kelvu {

QString ClientFormats::phoneDigits(const QString& text) const {
  return client_phone::digitsOf(text);
}
QString ClientFormats::spacedPhone(const QString& digits) const {
  return client_phone::spaced(digits);
}
QString ClientFormats::editedPhone(const QString& before, const QString& after) const {
  return client_phone::edited(before, after);
}
QString ClientFormats::phonePrefix() const { return QString::fromLatin1(client_phone::kPrefix); }

}  // namespace kelvu

#include "moc_client_formats.cpp"
