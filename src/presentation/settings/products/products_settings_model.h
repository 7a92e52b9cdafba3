#pragma once
// Beside the product settings section: its own product list holder, made when the section is
// placed and closed with it, and the table's texts.

#include <QObject>
#include <QString>
#include <QVariantList>
#include <memory>

#include "application/settings_products/settings_products_bloc.h"
#include "presentation/widgets/pagination.h"

namespace kelvu {

class TerminalWatcherBloc;

using SettingsProductsPaginationAdapter =
    PaginationAdapter<SettingsProductsState, &SettingsProductsState::totalProductsCount>;

// The stock pill's text, as the sales screen writes a stock: the quantity and its unit, "0"
// and the unit for any stock of 0 or less ("0.400 kg", "12 pcs").
QString stockBadgeText(double inStock, qint64 measurement);
// "out" for a stock of 0 or less, "low" up to 5, else "ok".
QString stockLevel(double inStock);
// The unit after a price in the current language, or none for a piece.
QString settingsUnitText(qint64 measurement);

class ProductsSettingsModel : public QObject {
  Q_OBJECT
  // One map per row: id, name, description, image, priceText, unit, stockText, stockLevel,
  // barCode, isPinned, status.
  Q_PROPERTY(QVariantList products READ products NOTIFY changed)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
  Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY changed)
  Q_PROPERTY(bool syncDisabled READ syncDisabled NOTIFY changed)
  Q_PROPERTY(kelvu::PaginationData pagination READ pagination NOTIFY changed)
  Q_PROPERTY(QString searchQuery READ searchQuery NOTIFY changed)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
  // What the body shows: "loading", "error", "empty" or "list".
  Q_PROPERTY(QString view READ view NOTIFY changed)
  Q_PROPERTY(int pageSize READ pageSize CONSTANT)

 public:
  // Takes a new holder from the registry and reads the first page.
  explicit ProductsSettingsModel(QObject* parent = nullptr);
  ~ProductsSettingsModel() override;

  SettingsProductsBloc* bloc() const { return m_bloc.get(); }
  QVariantList products() const;
  bool isLoading() const { return state().isLoading; }
  bool isSyncing() const { return state().isSyncing; }
  bool syncDisabled() const {
    return state().isLoading || state().isSyncing || state().disableRemoteSyncButton;
  }
  PaginationData pagination() const { return SettingsProductsPaginationAdapter::from(state()); }
  QString searchQuery() const { return state().searchQuery; }
  QString errorMessage() const { return state().errorMessage; }
  QString view() const;
  int pageSize() const { return SettingsProductsBloc::kPageSize; }

  // The search field's text, trimmed of blanks at both ends.
  Q_INVOKABLE void search(const QString& text);
  Q_INVOKABLE void changePage(int pageIndex);
  // Downloads the catalogue for the watcher's terminal; nothing without a terminal.
  Q_INVOKABLE void fetchRemoteProducts(kelvu::TerminalWatcherBloc* terminalWatcher);

 signals:
  void changed();
  // kind: "success" or "error".
  void notice(const QString& kind, const QString& message);

 private:
  const SettingsProductsState& state() const { return m_bloc->state(); }
  std::shared_ptr<SettingsProductsBloc> m_bloc;
};

}  // namespace kelvu
