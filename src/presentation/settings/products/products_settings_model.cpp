#include "presentation/settings/products/products_settings_model.h"

#include <QVariantMap>
#include <cmath>

#include "application/terminal_watcher/terminal_watcher_bloc.h"
#include "core/injector.h"
#include "generated/messages.h"

namespace kelvu {

QString formatSettingsNumber(double value, int decimals) {
  if (!std::isfinite(value)) return QStringLiteral("0");
  if (value == std::trunc(value)) return QString::number(value, 'f', 0);
  const double scale = std::pow(10.0, decimals);
  // Rounded here, halves up: the text conversion would round halves to even (2.25 to 2.2).
  const double rounded = std::floor(value * scale + 0.5) / scale;
  return QString::number(rounded, 'f', decimals);
}

QString stockBadgeText(double inStock) {
  return inStock <= 0 ? QStringLiteral("0") : formatSettingsNumber(inStock, 1);
}

QString stockLevel(double inStock) {
  if (inStock <= 0) return QStringLiteral("out");
  if (inStock <= 5) return QStringLiteral("low");
  return QStringLiteral("ok");
}

QString settingsUnitText(qint64 measurement) {
  switch (measurement) {
    case 1:
      return QStringLiteral("kg");
    case 2:
      return QStringLiteral("m");
    case 3:
      return QStringLiteral("m²");
    case 4:
      return QStringLiteral("L");
    default:
      return {};
  }
}

ProductsSettingsModel::ProductsSettingsModel(QObject* parent)
    : QObject(parent), m_bloc(appInjector().get<SettingsProductsBloc>()) {
  connect(m_bloc.get(), &BlocBase::stateChanged, this, &ProductsSettingsModel::changed);
  connect(m_bloc.get(), &SettingsProductsBloc::remoteSyncFinished, this,
          [this](bool succeeded, const QString& failure) {
            if (succeeded)
              emit notice(QStringLiteral("success"), S().allDone());
            else
              emit notice(QStringLiteral("error"), failure);
          });
  m_bloc->add(settings_products_event::Initialized{});
}

ProductsSettingsModel::~ProductsSettingsModel() { m_bloc->close(); }

QVariantList ProductsSettingsModel::products() const {
  QVariantList out;
  for (const auto& p : state().products) {
    const double stock = p.inStock;
    out << QVariantMap{
        {QStringLiteral("id"), p.id},
        {QStringLiteral("name"), p.name},
        {QStringLiteral("description"), p.description},
        {QStringLiteral("image"), p.image.value_or(QString())},
        {QStringLiteral("priceText"), formatSettingsNumber(p.price, 2)},
        {QStringLiteral("unit"), settingsUnitText(p.measurement)},
        {QStringLiteral("stockText"), stockBadgeText(stock)},
        {QStringLiteral("stockLevel"), stockLevel(stock)},
        {QStringLiteral("barCode"), p.barCode},
        {QStringLiteral("isPinned"), p.isPinned},
        {QStringLiteral("status"), p.status},
    };
  }
  return out;
}

QString ProductsSettingsModel::view() const {
  const auto& s = state();
  if (!s.products.isEmpty()) return QStringLiteral("list");
  if (s.isLoading) return QStringLiteral("loading");
  // A read that failed is not an empty catalogue.
  if (!s.errorMessage.isEmpty()) return QStringLiteral("error");
  return QStringLiteral("empty");
}

void ProductsSettingsModel::search(const QString& text) {
  m_bloc->add(settings_products_event::SearchChanged{text.trimmed()});
}

void ProductsSettingsModel::changePage(int pageIndex) {
  m_bloc->add(settings_products_event::ChangePage{pageIndex});
}

void ProductsSettingsModel::fetchRemoteProducts(TerminalWatcherBloc* terminalWatcher) {
  if (!terminalWatcher || syncDisabled()) return;
  const auto& watched = terminalWatcher->state();
  if (!watched.terminal) return;
  std::optional<qint64> organizationId;
  if (watched.organization) organizationId = watched.organization->id;
  m_bloc->add(settings_products_event::FetchRemoteProducts{watched.terminal->id, organizationId});
}

}  // namespace kelvu
