#pragma once
// Beside the sales screen: the five state holders that live as long as it, the listeners that
// turn the root holders' changes into theme changes, synchronisation starts and repeated
// searches (the root view's synchronisation follower updates the organisation and the price
// types), the scans the page takes and their results into cart changes and notices, and the
// tiles' cart facts and tap action.

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "application/barcode_scan_listener/barcode_scan_listener_bloc.h"
#include "application/order_history/order_history_bloc.h"
#include "application/orders/orders_bloc.h"
#include "application/payment_methods/payment_methods_bloc.h"
#include "application/search_product/search_product_bloc.h"
#include "application/sync/sync_bloc.h"
#include "presentation/hotkeys/hot_keys_service.h"
#include "presentation/router/app_router.h"

namespace kelvu {

class TerminalPageModel : public QObject {
  Q_OBJECT
  // The root view ("app" in QML); set once by the page.
  Q_PROPERTY(QObject* appWidget READ appWidgetObject WRITE setAppWidget NOTIFY appWidgetChanged)
  Q_PROPERTY(kelvu::PaymentMethodsBloc* paymentMethodsBloc READ paymentMethodsBloc CONSTANT)
  Q_PROPERTY(kelvu::OrderHistoryBloc* orderHistoryBloc READ orderHistoryBloc CONSTANT)
  Q_PROPERTY(kelvu::SearchProductBloc* searchProductBloc READ searchProductBloc CONSTANT)
  Q_PROPERTY(
      kelvu::BarcodeScanListenerBloc* barcodeScanListenerBloc READ barcodeScanListenerBloc CONSTANT)
  Q_PROPERTY(kelvu::OrdersBloc* ordersBloc READ ordersBloc CONSTANT)
  // The search field's text, kept here so that both layouts show the same.
  Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
  // While a scan is being resolved.
  Q_PROPERTY(bool scanning READ scanning NOTIFY scanningChanged)
  // Lines in the watched cart.
  Q_PROPERTY(int cartLineCount READ cartLineCount NOTIFY cartLinesChanged)
  // Change with the cart lines and with the loading marks, for bindings on the tile facts.
  Q_PROPERTY(int cartRevision READ cartRevision NOTIFY cartLinesChanged)
  Q_PROPERTY(int loadingRevision READ loadingRevision NOTIFY loadingChanged)
  // " (Win+K)" and " (Win+T)": the keys that lock the screen and switch the theme.
  Q_PROPERTY(QString lockHotkeyText READ lockHotkeyText CONSTANT)
  Q_PROPERTY(QString themeHotkeyText READ themeHotkeyText CONSTANT)
  // The picture of a product or category without one.
  Q_PROPERTY(QString placeholderImageUrl READ placeholderImageUrl CONSTANT)
 public:
  explicit TerminalPageModel(QObject* parent = nullptr);
  ~TerminalPageModel() override;

  QObject* appWidgetObject() const;
  void setAppWidget(QObject* app);

  PaymentMethodsBloc* paymentMethodsBloc();
  OrderHistoryBloc* orderHistoryBloc();
  SearchProductBloc* searchProductBloc();
  BarcodeScanListenerBloc* barcodeScanListenerBloc();
  OrdersBloc* ordersBloc();

  QString searchText() const { return m_searchText; }
  void setSearchText(const QString& text);
  bool scanning() const { return m_scanning; }
  int cartLineCount() const;
  int cartRevision() const { return m_cartRevision; }
  int loadingRevision() const { return m_loadingRevision; }
  QString lockHotkeyText() const;
  QString themeHotkeyText() const;
  QString placeholderImageUrl() const { return m_placeholderImageUrl; }

  // After the page's first frame: watch the buyers and start the synchronisation.
  Q_INVOKABLE void start();

  // The search field: every change is one search; clearing ends the search.
  Q_INVOKABLE void search(const QString& text);

  // A finished scan; an empty one is dropped.
  Q_INVOKABLE void scan(const QString& text);

  // Tile facts of the watched cart: the quantity of the product's line (0 without one) and
  // whether the cart holder is writing a line of the product.
  Q_INVOKABLE double quantityInCart(qint64 productId) const;
  Q_INVOKABLE bool isProductLoading(qint64 productId) const;
  // Whether a tap may add the product: less of it in the cart than in stock, and not loading.
  Q_INVOKABLE bool canAdd(qint64 productId, double inStock) const;
  // A tile's tap: one more unit, or what is left in stock when that is less, into the selected
  // buyer's cart under the selected price type; a tap that finds the whole stock in the cart
  // (an earlier one not shown yet) adds nothing and says so. `product` holds the tile's
  // list-model roles. False when nothing was sent.
  Q_INVOKABLE bool addToCart(const QVariantMap& product);

  // A category tile's tap: opens its products on the nested pages. `category` holds the
  // category list-model roles (categoryId, name, image, productCount).
  Q_INVOKABLE void openCategory(const QVariantMap& category);
  // The category a products page shows, as it was when opened.
  Q_INVOKABLE QVariantMap categoryOf(kelvu::RouteEntry* entry) const;

  // A product's price as a cart line charges it: whole, halves away from zero.
  Q_INVOKABLE static double countedPrice(double price);
  // A cart quantity on a tile's badge, written as the cart line and the receipt write it: a
  // whole number, or three decimals (the measurement no longer changes the form).
  Q_INVOKABLE static QString quantityText(double quantity, int measurement);

  // The theme button and its hotkey.
  Q_INVOKABLE void toggleTheme();
  // The lock button and its hotkey.
  Q_INVOKABLE void lock();
  // The price type menu: the price type holder and the cart follow the choice; -1 is the
  // default price.
  Q_INVOKABLE void selectPriceType(qint64 priceTypeId);
  // The reload button: a synchronisation now, when online and none is running.
  Q_INVOKABLE void syncNow();

  // The search bar registers the hotkeys after its first frame and drops them when it goes.
  Q_INVOKABLE void registerHotkeys();
  Q_INVOKABLE void unregisterHotkeys();
  // Gives the keyboard back to the product search (after the sale's receipt is closed).
  Q_INVOKABLE void focusSearch() { emit searchFocusRequested(); }

 signals:
  void appWidgetChanged();
  void searchTextChanged();
  void searchFocusRequested();
  void scanningChanged();
  // The watched cart's lines changed.
  void cartLinesChanged();
  // A product's loading mark came or went.
  void loadingChanged();
  // kind: "success", "error" or "warning".
  void notice(const QString& kind, const QString& message);

 private:
  template <typename T>
  std::shared_ptr<T> provided(std::shared_ptr<T>& slot);
  // A long-lived holder of the root view, by its property name there.
  template <typename T>
  T* root(const char* name) const {
    return m_app ? qobject_cast<T*>(m_app->property(name).value<QObject*>()) : nullptr;
  }
  QObject* theme() const;
  void connectListeners();
  void onTerminalState();
  // Synchronises the held terminal, if any; `refresh` even if nothing changed.
  void startSync(bool refresh);
  void onPriceTypeState();
  void onScanState();
  // Puts the last scan's find into the selected buyer's cart, or keeps it until that cart is
  // watched.
  void applyScanResult();
  void onCartState();
  void onBuyersState();
  qint64 selectedPriceTypeId() const;
  std::optional<qint64> priceTypeOrNone() const;
  QCoro::Task<> registerHotkeysInOrder();

  QPointer<QObject> m_app;
  std::shared_ptr<PaymentMethodsBloc> m_paymentMethods;
  std::shared_ptr<OrderHistoryBloc> m_orderHistory;
  std::shared_ptr<SearchProductBloc> m_search;
  std::shared_ptr<BarcodeScanListenerBloc> m_scans;
  std::shared_ptr<OrdersBloc> m_orders;
  HotKeysService m_hotkeys;
  bool m_hotkeysWanted = false;
  QString m_searchText;
  bool m_scanning = false;
  QString m_placeholderImageUrl;

  // What the listeners compare against.
  std::optional<std::optional<Terminal>> m_lastTerminal;
  // The organisation's synchronisation interval the page last told the timer of.
  std::optional<qint64> m_lastSyncInterval;
  // The page's own read of the terminal watcher: sent, and whether its loading state was seen.
  bool m_fetchPending = false;
  bool m_sawFetchLoading = false;
  bool m_started = false;
  bool m_scanResultPending = false;
  qint64 m_lastPriceTypeId = -1;
  qint64 m_lastSelectedBuyer = -2;
  QList<CartItemWithProduct> m_lastCartList;
  QHash<qint64, double> m_quantities;
  QSet<qint64> m_loading;
  int m_cartRevision = 0;
  int m_loadingRevision = 0;
};

}  // namespace kelvu
