/*
 * Keeps the layout choices and the custom price percentages in the settings store, turning enums
 * and numbers into text on the way in and back on the way out. Reads fall back when a key is
 * missing; each setter awaits its write and throws when the store reports it as not saved.
 */
#include "infrastructure/terminal_layout/terminal_layout_service.h"

#include <QLocale>

#include "core/logging.h"
#include "domain/core/local_failure_exception.h"

namespace kelvu {

namespace {
// A choice the store refused is a failure: the caller keeps showing the previous one.
void requireStored(bool stored, const QString& key) {
  if (!stored) throw LocalFailureException(QStringLiteral("the setting %1 was not saved").arg(key));
}
}  // namespace

const QList<double>& TerminalLayoutService::defaultPercentages() {
  static const QList<double> defaults{15, 20, 30, 50};
  return defaults;
}

QString TerminalLayoutService::percentageText(double value) {
  QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
  // 15 gives "15" and becomes "15.0", while "12.5" and "1e+20" stay as they are; "inf" and "nan"
  // are left alone because a suffix would make them unreadable as numbers.
  const bool plain = !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) &&
                     !text.contains(QLatin1String("inf")) && !text.contains(QLatin1String("nan"));
  if (plain) text += QStringLiteral(".0");
  return text;
}

QCoro::Task<ProductLayoutType> TerminalLayoutService::getCurrentProductLayout() {
  co_return layoutFromString<ProductLayoutType>(
      m_storage->getString(StorageKeys::productLayout).value_or(QString()));
}

QCoro::Task<CategoryLayoutType> TerminalLayoutService::getCurrentCategoryLayout() {
  // The optional is kept so that the log can tell a missing key, shown as null, from an empty
  // text.
  const auto stored = m_storage->getString(StorageKeys::categoryLayout);
  devLog(QStringLiteral("layoutValue: ") + stored.value_or(QStringLiteral("null")));
  co_return layoutFromString<CategoryLayoutType>(stored.value_or(QString()));
}

QCoro::Task<> TerminalLayoutService::setProductLayout(ProductLayoutType layoutType) {
  // The local copy keeps the store alive across the wait, even if the service is destroyed
  // meanwhile.
  auto storage = m_storage;
  requireStored(co_await storage->setString(StorageKeys::productLayout, layoutValue(layoutType)),
                StorageKeys::productLayout);
}

QCoro::Task<> TerminalLayoutService::setCategoryLayout(CategoryLayoutType layoutType) {
  auto storage = m_storage;
  requireStored(co_await storage->setString(StorageKeys::categoryLayout, layoutValue(layoutType)),
                StorageKeys::categoryLayout);
}

// Tells whether a text is stored, not whether it names a known layout. It is also true after a
// stored reset, which writes the defaults instead of removing the keys.
bool TerminalLayoutService::hasLocalProductLayout() {
  return m_storage->getString(StorageKeys::productLayout).has_value();
}

bool TerminalLayoutService::hasLocalCategoryLayout() {
  return m_storage->getString(StorageKeys::categoryLayout).has_value();
}

QCoro::Task<QList<double>> TerminalLayoutService::getCustomPricePercentages() {
  const auto stored = m_storage->getStringList(StorageKeys::customPricePercentages);
  // Only a missing list gives the defaults; a stored empty list stays empty.
  if (!stored) co_return defaultPercentages();
  QList<double> percentages;
  for (const auto& item : *stored) {
    bool ok = false;
    const double value = item.toDouble(&ok);
    // An unreadable item becomes 0 so that the others keep their places: "15.0", "x", "30.0" gives
    // 15, 0, 30.
    percentages << (ok ? value : 0.0);
  }
  co_return percentages;
}

namespace {
QStringList percentageTexts(const QList<double>& percentages) {
  QStringList items;
  for (double p : percentages) items << TerminalLayoutService::percentageText(p);
  return items;
}
}  // namespace

QCoro::Task<> TerminalLayoutService::setCustomPricePercentages(QList<double> percentages) {
  auto storage = m_storage;
  requireStored(co_await storage->setStringList(StorageKeys::customPricePercentages,
                                                percentageTexts(percentages)),
                StorageKeys::customPricePercentages);
}

QCoro::Task<> TerminalLayoutService::resetToDefaults() {
  auto storage = m_storage;
  // Half a reset would be neither what was chosen nor the defaults.
  co_await storage->writeTogether(
      {{StorageKeys::categoryLayout, layoutValue(CategoryLayoutType::listHorizontal)},
       {StorageKeys::productLayout, layoutValue(ProductLayoutType::gridSmall)},
       {StorageKeys::customPricePercentages, percentageTexts(defaultPercentages())}});
}

}  // namespace kelvu
