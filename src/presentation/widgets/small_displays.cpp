#include "presentation/widgets/small_displays.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <array>

#include "generated/messages.h"
#include "version.h"

namespace kelvu {

namespace {
// A character may take two UTF-16 units; cutting between them would leave half a character.
QString firstCharacter(const QString& text) {
  if (text.isEmpty()) return {};
  const int n = text.size() > 1 && text[0].isHighSurrogate() && text[1].isLowSurrogate() ? 2 : 1;
  return text.left(n);
}
}  // namespace

QString limitedText(const QString& text, int length) {
  if (text.size() <= length) return text + u'.';
  int cut = length;
  if (cut > 0 && text[cut - 1].isHighSurrogate() && text[cut].isLowSurrogate()) --cut;
  return text.left(cut) + u'.';
}

QString avatarInitials(const QString& firstName, const QString& lastName) {
  if (firstName.isEmpty() && lastName.isEmpty()) return QStringLiteral("?");
  return (firstCharacter(firstName) + firstCharacter(lastName)).toUpper();
}

QColor avatarColor(const QString& firstName, const QString& lastName) {
  // Material 500 shades: red, pink, purple, deep purple, indigo, blue, light blue, cyan, teal,
  // green, light green, lime, yellow, amber, orange, deep orange, brown, blue grey.
  static constexpr std::array<QRgb, 18> kColors = {
      0xFFF44336, 0xFFE91E63, 0xFF9C27B0, 0xFF673AB7, 0xFF3F51B5, 0xFF2196F3,
      0xFF03A9F4, 0xFF00BCD4, 0xFF009688, 0xFF4CAF50, 0xFF8BC34A, 0xFFCDDC39,
      0xFFFFEB3B, 0xFFFFC107, 0xFFFF9800, 0xFFFF5722, 0xFF795548, 0xFF607D8B};
  if (firstName.isEmpty() && lastName.isEmpty()) return QColor(0x9E, 0x9E, 0x9E);
  const int code = firstName.isEmpty() ? 0 : firstName[0].unicode();
  return QColor::fromRgba(kColors[code % kColors.size()]);
}

QString unitsKeptWithTheirAmounts(const QString& text) {
  // A number (with a decimal point or comma, or a percentage) and a word of up to three letters
  // after it, itself ending the name or followed by a blank or a mark.
  static const QRegularExpression amountAndUnit(
      QStringLiteral("(\\d%?) (\\p{L}{1,3}\\.?)(?=$|[\\s,;:)/])"),
      QRegularExpression::UseUnicodePropertiesOption);
  QString joined = text;
  joined.replace(amountAndUnit, QStringLiteral("\\1\u00A0\\2"));
  return joined;
}

QString versionText(const QString& version, const QString& buildNumber) {
  return S::current().appVersion(version, buildNumber);
}

QString WidgetText::version() const {
  const QString fromApp = QCoreApplication::applicationVersion();
  return fromApp.isEmpty() ? QStringLiteral(KELVU_VERSION) : fromApp;
}

QString WidgetText::buildNumber() const { return QStringLiteral(KELVU_BUILD_NUMBER); }

}  // namespace kelvu

#include "moc_small_displays.cpp"
