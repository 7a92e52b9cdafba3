/*
 * Turns the state of a product list holder into rows, texts and a view name for QML. Reads go
 * straight to the holder's current state and nothing is cached here, so one changed signal is
 * enough to refresh all the notifying properties. Searching, paging and downloading go the other
 * way, as events added to the holder, and their results come back through its state. The outcome
 * of a download also arrives as a signal, which is passed on as a translated notice.
 */
#include "presentation/settings/products/products_settings_model.h"

#include <QVariantMap>
#include <cmath>

#include "application/terminal_watcher/terminal_watcher_bloc.h"
#include "core/injector.h"
#include "core/l10n/formatting.h"
#include "core/l10n/message_lookup.h"
#include "generated/messages.h"

namespace kelvu {

QString stockBadgeText(double inStock, qint64 measurement) {
  return formatQuantityWithUnit(inStock > 0 ? inStock : 0.0, static_cast<int>(measurement));
}

// Both limits belong to the lower level: 0 gives "out", 0.4 and 5 give "low", 5.5 gives "ok".
QString stockLevel(double inStock) {
  if (inStock <= 0) return QStringLiteral("out");
  if (inStock <= 5) return QStringLiteral("low");
  return QStringLiteral("ok");
}

// Numbers outside 1 to 4 give an empty text and never reach the unit lookup.
QString settingsUnitText(qint64 measurement) {
  if (measurement < 1 || measurement > 4) return {};
  return measurementUnit(static_cast<int>(measurement));
}

ProductsSettingsModel::ProductsSettingsModel(QObject* parent)
    : QObject(parent), m_bloc(appInjector().get<SettingsProductsBloc>()) {
  // The connections are made before Initialized is added at the end, so no state change or notice
  // that this event causes can be missed.
  connect(m_bloc.get(), &BlocBase::stateChanged, this, &ProductsSettingsModel::changed);
  // The rows carry units ("pcs", "kg") in the interface's language.
  connect(&l10n::LanguageNotifier::instance(), &l10n::LanguageNotifier::languageChanged, this,
          &ProductsSettingsModel::changed);
  connect(m_bloc.get(), &SettingsProductsBloc::remoteSyncFinished, this,
          [this](bool succeeded, const QString& failure) {
            if (succeeded)
              emit notice(QStringLiteral("success"), S().productsSynced());
            else
              emit notice(QStringLiteral("error"), S().productsNotSynced(failure));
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
        {QStringLiteral("priceText"), formatMoney(p.price)},
        {QStringLiteral("unit"), settingsUnitText(p.measurement)},
        {QStringLiteral("stockText"), stockBadgeText(stock, p.measurement)},
        {QStringLiteral("stockLevel"), stockLevel(stock)},
        {QStringLiteral("barCode"), p.barCode},
        {QStringLiteral("isPinned"), p.isPinned},
        {QStringLiteral("status"), p.status},
    };
  }
  return out;
}

// The order of the checks matters: rows already read stay visible during a reload or after a
// failed one, and "loading" wins over an error message while a new read runs. "empty" is left for
// a finished read without rows or error.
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
  // The button's condition is tested again here, so a second call during a running download adds
  // no event. The organization may be absent; its id is then passed as an empty optional.
  if (!terminalWatcher || syncDisabled()) return;
  const auto& watched = terminalWatcher->state();
  if (!watched.terminal) return;
  std::optional<qint64> organizationId;
  if (watched.organization) organizationId = watched.organization->id;
  m_bloc->add(settings_products_event::FetchRemoteProducts{watched.terminal->id, organizationId});
}

}  // namespace kelvu

#include "moc_products_settings_model.cpp"
