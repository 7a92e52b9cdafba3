/*
 * Joins the sales screen to the root view's long-lived state holders, which are looked up by
 * property name, and to five holders of its own, which are fetched on first use and closed in the
 * destructor. The root holders are out of reach until setAppWidget() has run; the first refreshing
 * synchronisation then waits for both start() and the end of the terminal read. Listeners compare
 * each new state with a remembered one, so a repeated signal does not restart the synchronisation
 * or repeat a search. A scan's find goes into the selected buyer's cart, or waits until that cart
 * is the one being watched. The tiles read quantities and loading marks from copies that
 * onCartState() refreshes.
 */
#include "presentation/terminal/terminal_page_model.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>

#include "application/buyers_watcher/buyers_watcher_bloc.h"
#include "application/cart_watcher/cart_watcher_bloc.h"
#include "application/connectivity/connectivity_bloc.h"
#include "application/price_type/price_type_bloc.h"
#include "application/sync/sync_bloc.h"
#include "application/terminal_watcher/terminal_watcher_bloc.h"
#include "core/injector.h"
#include "core/l10n/formatting.h"
#include "core/storage/storage_helper.h"
#include "domain/core/money.h"
#include "generated/messages.h"
#include "infrastructure/products/products_dao.h"

namespace kelvu {

namespace {

// The leading space and the brackets are part of the text, so it can follow a label directly: 'K'
// gives " (Cmd+K)" under cocoa.
QString hotkeyText(QChar key) {
  // The modifier is the Windows key (Command on a Mac), whatever a user may expect of Control.
  const QString modifier = QGuiApplication::platformName() == QLatin1String("cocoa")
                               ? QStringLiteral("Cmd")
                               : QStringLiteral("Win");
  return QStringLiteral(" (%1+%2)").arg(modifier, key);
}

}  // namespace

// The placeholder address is read from storage once, here; a missing or an empty stored value both
// fall back to the default.
TerminalPageModel::TerminalPageModel(QObject* parent) : QObject(parent) {
  const auto stored =
      appInjector().get<StorageHelper>()->getString(QString::fromLatin1(kPlaceholderImageUrlKey));
  m_placeholderImageUrl =
      stored && !stored->isEmpty() ? *stored : QString::fromLatin1(kDefaultPlaceholderImageUrl);
}

// Holders that nobody asked for are still null and are skipped. The hotkeys go first, while the
// rest of the model is intact.
TerminalPageModel::~TerminalPageModel() {
  unregisterHotkeys();
  // Closed in the order they were provided.
  if (m_paymentMethods) m_paymentMethods->close();
  if (m_orderHistory) m_orderHistory->close();
  if (m_search) m_search->close();
  if (m_scans) m_scans->close();
  if (m_orders) m_orders->close();
}

QObject* TerminalPageModel::appWidgetObject() const { return m_app.data(); }

// Null until the root view is set.
QObject* TerminalPageModel::theme() const {
  return m_app ? m_app->property("theme").value<QObject*>() : nullptr;
}

// m_app must be set before connectListeners(), which finds its holders through it. The root view
// must already offer the terminal, price type, cart and buyers holders, since connectListeners()
// uses them at once. The same view given twice is ignored, otherwise every listener would be
// connected twice.
void TerminalPageModel::setAppWidget(QObject* app) {
  if (!app || app == m_app) return;
  m_app = app;
  connectListeners();
  emit appWidgetChanged();
}

template <typename T>
std::shared_ptr<T> TerminalPageModel::provided(std::shared_ptr<T>& slot) {
  if (!slot) {
    slot = appInjector().get<T>();
    // The shared pointer in the slot owns the holder; without this mark the QML engine could take
    // it for its own and delete it.
    QQmlEngine::setObjectOwnership(slot.get(), QQmlEngine::CppOwnership);
  }
  return slot;
}

PaymentMethodsBloc* TerminalPageModel::paymentMethodsBloc() {
  // Asked before provided() fills the slot; afterwards the slot is never empty and load() would
  // not run. Later reads of the property return the same holder without loading again.
  const bool first = !m_paymentMethods;
  auto bloc = provided(m_paymentMethods);
  if (first) bloc->load();
  return bloc.get();
}

OrderHistoryBloc* TerminalPageModel::orderHistoryBloc() {
  const bool first = !m_orderHistory;
  auto bloc = provided(m_orderHistory);
  if (first) bloc->startWatching();
  return bloc.get();
}

SearchProductBloc* TerminalPageModel::searchProductBloc() { return provided(m_search).get(); }

BarcodeScanListenerBloc* TerminalPageModel::barcodeScanListenerBloc() {
  const bool first = !m_scans;
  auto bloc = provided(m_scans);
  // Connected only when the holder is first fetched: a connection per property read would handle
  // one scan several times.
  if (first) {
    connect(bloc.get(), &BarcodeScanListenerBloc::stateChanged, this,
            &TerminalPageModel::onScanState);
    connect(bloc.get(), &BarcodeScanListenerBloc::cartRefused, this,
            [this](const QString& message) { emit notice(QStringLiteral("error"), message); });
  }
  return bloc.get();
}

OrdersBloc* TerminalPageModel::ordersBloc() { return provided(m_orders).get(); }

void TerminalPageModel::setSearchText(const QString& text) {
  if (text == m_searchText) return;
  m_searchText = text;
  emit searchTextChanged();
}

int TerminalPageModel::cartLineCount() const { return int(m_lastCartList.size()); }

QString TerminalPageModel::lockHotkeyText() const { return hotkeyText(QLatin1Char('K')); }
QString TerminalPageModel::themeHotkeyText() const { return hotkeyText(QLatin1Char('T')); }

void TerminalPageModel::connectListeners() {
  // Listeners compare with the states current now: only later changes count.
  auto terminal = root<TerminalWatcherBloc>("terminalWatcherBloc");
  // Remembered before connecting, so the terminal known at this point is not taken for a change
  // and does not set the theme or start a synchronisation.
  m_lastTerminal = terminal->state().terminal;
  if (terminal->state().organization)
    m_lastSyncInterval = terminal->state().organization->appSyncInterval;
  connect(terminal, &BlocBase::stateChanged, this, &TerminalPageModel::onTerminalState);
  // Whatever route opened the sales screen (the first download's "All done", a PIN, a restart,
  // a new sign-in), the terminal, the cashier and the organisation are read again: the root
  // view's watcher may have been filled before anyone was signed in, or for someone else.
  m_fetchPending = true;
  // Both flags are set before the fetch is sent, so they are right even if its first state arrives
  // during the call. A read already in progress counts as the loading state being seen.
  m_sawFetchLoading = terminal->state().isLoading;
  terminal->fetchTerminalAndStaffData();

  auto priceTypes = root<PriceTypeBloc>("priceTypeBloc");
  m_lastPriceTypeId = priceTypes->selectedPriceTypeIdOrOwn();
  connect(priceTypes, &BlocBase::stateChanged, this, &TerminalPageModel::onPriceTypeState);

  auto cart = root<CartWatcherBloc>("cartWatcherBloc");
  connect(cart, &BlocBase::stateChanged, this, &TerminalPageModel::onCartState);
  // Called once by hand, as the cart may already hold lines for which no further signal would
  // come.
  onCartState();

  auto buyers = root<BuyersWatcherBloc>("buyersWatcherBloc");
  connect(buyers, &BlocBase::stateChanged, this, &TerminalPageModel::onBuyersState);
  // The remembered buyer starts at -2, so even a selection of -1 is recorded here as a first
  // change.
  onBuyersState();

  // Called for its effect: it fetches the scan holder and connects its signals before the first
  // scan.
  barcodeScanListenerBloc();
}

// Whichever comes last starts the refreshing synchronisation: this call when the terminal has
// already been read, or onTerminalState() when the read ends after it.
void TerminalPageModel::start() {
  if (!m_app) return;
  m_started = true;
  root<BuyersWatcherBloc>("buyersWatcherBloc")->watch();
  // With the terminal still being read, the first synchronisation waits for it.
  if (!m_fetchPending) startSync(true);
}

void TerminalPageModel::startSync(bool refresh) {
  const auto& state = root<TerminalWatcherBloc>("terminalWatcherBloc")->state();
  // Without a terminal there is no id to synchronise under, so the request is dropped;
  // onTerminalState() calls again once a terminal appears.
  if (!state.terminal) return;
  sync_event::TimerStarted e;
  e.posId = state.terminal->id;
  e.refresh = refresh;
  e.organization = state.organization;
  root<SyncBloc>("syncBloc")->add(e);
}

void TerminalPageModel::onTerminalState() {
  const auto& state = root<TerminalWatcherBloc>("terminalWatcherBloc")->state();
  bool fetched = false;
  // The fetch is over only at the first state that is not loading after one that was. A state that
  // is not loading and comes earlier may still be the old one, so it does not end the wait.
  if (m_fetchPending) {
    if (state.isLoading) {
      m_sawFetchLoading = true;
    } else if (m_sawFetchLoading) {
      m_fetchPending = false;
      fetched = true;
    }
  }
  // The page's first synchronisation, held back until the terminal was read.
  const bool firstSync = fetched && m_started;
  // The outer optional is empty while nothing has been compared yet, the inner one when there is
  // no terminal. Only the mode "dark" gives the dark theme; any other mode, or no terminal, gives
  // the light one. When firstSync is set, the restarts in both branches are left out, because the
  // refreshing start at the end would only repeat them.
  if (!m_lastTerminal || *m_lastTerminal != state.terminal) {
    m_lastTerminal = state.terminal;
    if (state.terminal && state.terminal->themeMode == QLatin1String("dark"))
      QMetaObject::invokeMethod(theme(), "setDarkTheme");
    else
      QMetaObject::invokeMethod(theme(), "setLightTheme");
    // The synchronisation restarts only when the terminal or its interval really changed.
    if (!firstSync) startSync(false);
  } else if (state.organization && state.organization->appSyncInterval != m_lastSyncInterval) {
    // The back office changed the interval (its update check reached the organisation): the
    // timer takes it now rather than after a full period of the old one.
    if (!firstSync) startSync(false);
  }
  // Updated only when an organisation is present: with an interval of 60, then a state without an
  // organisation, then 60 again, nothing restarts.
  if (state.organization) m_lastSyncInterval = state.organization->appSyncInterval;
  if (firstSync) startSync(true);
}

// Tests m_search directly rather than through searchProductBloc(), so a price change does not
// fetch a holder nobody has searched with. The holder's last search is repeated, not the field's
// text, and the field stays as it is.
void TerminalPageModel::onPriceTypeState() {
  const qint64 selected = selectedPriceTypeId();
  if (selected == m_lastPriceTypeId) return;
  m_lastPriceTypeId = selected;
  // The visible results follow the new prices; the category's products follow by themselves.
  if (!m_search) return;
  const auto& last = m_search->state().lastSearchString;
  if (!last || last->isEmpty()) return;
  m_search->search(*last, selected);
}

void TerminalPageModel::onScanState() {
  const auto& state = m_scans->state();
  const bool searching = std::holds_alternative<barcode_scan_listener_state::Searching>(state);
  if (searching != m_scanning) {
    m_scanning = searching;
    emit scanningChanged();
  }
  if (const auto* error = std::get_if<barcode_scan_listener_state::Error>(&state)) {
    emit notice(QStringLiteral("error"), error->message);
    return;
  }
  // Only the holder's current state can be applied, so a newer scan replaces a find that was still
  // waiting for its cart. While searching, applyScanResult() finds nothing to apply and returns.
  m_scanResultPending = false;
  applyScanResult();
}

// Runs from onScanState() for a new state and from onCartState() while a find is waiting. The find
// itself is not copied: it stays in the scan holder's state and is read again on each try.
void TerminalPageModel::applyScanResult() {
  if (!m_app || !m_scans) return;
  const auto& state = m_scans->state();
  const bool found = std::holds_alternative<barcode_scan_listener_state::ProductFound>(state) ||
                     std::holds_alternative<barcode_scan_listener_state::ClientFound>(state) ||
                     std::holds_alternative<barcode_scan_listener_state::SalesmanFound>(state);
  if (!found) return;
  auto* cart = root<CartWatcherBloc>("cartWatcherBloc");
  const qint64 selected = root<BuyersWatcherBloc>("buyersWatcherBloc")->selectedBuyerId();
  // Right after the screen opens the buyer may not be chosen or watched yet: the result waits
  // for the cart instead of being lost.
  if (selected < 0 || cart->buyerId() != selected) {
    m_scanResultPending = true;
    return;
  }
  // Cleared before the find is applied: should the cart change state during that call,
  // onCartState() would otherwise apply the same find a second time.
  m_scanResultPending = false;
  // The cart always watches the selected buyer (onBuyersState).
  const QString sent = m_scans->applyResultTo(cart, selectedPriceTypeId());
  if (sent == QLatin1String("client"))
    emit notice(QStringLiteral("success"),
                S::current().clientAddedToCart(m_scans->foundFirstName()));
  else if (sent == QLatin1String("salesman"))
    emit notice(QStringLiteral("success"),
                S::current().salesmanAddedToCart(m_scans->foundFirstName()));
}

// A waiting scan is tried first, since this change may be the cart starting to watch the selected
// buyer. Lines and loading marks are compared apart, so a mark coming or going does not make the
// bindings on the lines run again.
void TerminalPageModel::onCartState() {
  if (m_scanResultPending) applyScanResult();
  const auto& state = root<CartWatcherBloc>("cartWatcherBloc")->state();
  if (state.cartList != m_lastCartList) {
    m_lastCartList = state.cartList;
    // Built anew from the lines, so products that left the cart fall back to 0. With one product
    // on two lines of 2 and 3, the tile shows 2.
    m_quantities.clear();
    // The first line of a product counts.
    for (const auto& line : state.cartList)
      if (!m_quantities.contains(line.cartItem.productId))
        m_quantities.insert(line.cartItem.productId, line.cartItem.quantity);
    // Raised before the signal, so bindings that wake on it already read the new number and the
    // new quantities.
    ++m_cartRevision;
    emit cartLinesChanged();
  }
  // As a set, the same products in another order are no change.
  const QSet<qint64> loading(state.loadingProductIds.begin(), state.loadingProductIds.end());
  if (loading != m_loading) {
    m_loading = loading;
    ++m_loadingRevision;
    emit loadingChanged();
  }
}

// A negative selection means no buyer: it is remembered, but the cart holder is left on the cart
// it had. The price type is handed over only when the buyer changes; a later choice reaches the
// cart through selectPriceType().
void TerminalPageModel::onBuyersState() {
  const qint64 selected = root<BuyersWatcherBloc>("buyersWatcherBloc")->selectedBuyerId();
  if (selected == m_lastSelectedBuyer) return;
  m_lastSelectedBuyer = selected;
  // The tiles, the scans and the cart panel work with the selected buyer's cart.
  if (selected >= 0)
    root<CartWatcherBloc>("cartWatcherBloc")->watchCartItems(selected, selectedPriceTypeId());
}

// -1 stands for the default price, and is also the answer before the root view is set.
qint64 TerminalPageModel::selectedPriceTypeId() const {
  return m_app ? root<PriceTypeBloc>("priceTypeBloc")->selectedPriceTypeIdOrOwn() : -1;
}

// The cart event takes "no price type" as an empty optional: -1 becomes empty, 5 stays 5.
std::optional<qint64> TerminalPageModel::priceTypeOrNone() const {
  const qint64 id = selectedPriceTypeId();
  return id == -1 ? std::nullopt : std::optional<qint64>(id);
}

// The text is stored before the search is sent; setSearchText() alone changes the field and
// searches nothing.
void TerminalPageModel::search(const QString& text) {
  setSearchText(text);
  searchProductBloc()->search(text, selectedPriceTypeId());
}

void TerminalPageModel::scan(const QString& text) {
  if (text.isEmpty()) return;
  barcodeScanListenerBloc()->scan(text, selectedPriceTypeId());
}

double TerminalPageModel::quantityInCart(qint64 productId) const {
  return m_quantities.value(productId, 0.0);
}

bool TerminalPageModel::isProductLoading(qint64 productId) const {
  return m_loading.contains(productId);
}

// Compares with the cart as last shown. With 0.4 in stock, an empty cart allows the tap and a cart
// holding 0.4 does not; a stock of 0 refuses even the first tap.
bool TerminalPageModel::canAdd(qint64 productId, double inStock) const {
  return quantityInCart(productId) < inStock && !isProductLoading(productId);
}

bool TerminalPageModel::addToCart(const QVariantMap& row) {
  if (!m_app) return false;
  // Built from the tile's roles alone. A role missing from the row reads as 0 or empty text, so a
  // row without "inStock" is refused by canAdd() for a product not in the cart.
  ProductWithPrice product;
  product.id = row.value(QStringLiteral("productId")).toLongLong();
  product.name = row.value(QStringLiteral("name")).toString();
  product.inStock = row.value(QStringLiteral("inStock")).toDouble();
  product.effectivePrice = row.value(QStringLiteral("effectivePrice")).toDouble();
  product.defaultPrice = row.value(QStringLiteral("defaultPrice")).toDouble();
  product.measurement = row.value(QStringLiteral("measurement")).toLongLong();
  product.status = true;
  if (!canAdd(product.id, product.inStock)) return false;
  const qint64 buyer = root<BuyersWatcherBloc>("buyersWatcherBloc")->selectedBuyerId();
  if (buyer < 0) return false;
  // One unit, never more than the stock leaves (with 0.4 kg left a tap adds 0.4, not 1): the
  // cart holder weighs the stock against the cart as stored, which may already hold a tap that
  // the tile does not show yet.
  QPointer<TerminalPageModel> self(this);
  // True means only that the event was sent. A refusal comes back through the callback as a
  // notice, possibly after the page has gone, hence the guarded pointer.
  root<CartWatcherBloc>("cartWatcherBloc")
      ->add(cart_watcher_event::AddedProductToCart{
          product, std::nullopt, buyer, priceTypeOrNone(), [self](const QString& message) {
            if (self) emit self->notice(QStringLiteral("error"), message);
          }});
  return true;
}

// An empty image is left unset rather than stored as empty text; categoryOf() turns an unset one
// back into empty text, so the row reads the same on the products page.
void TerminalPageModel::openCategory(const QVariantMap& row) {
  if (!m_app) return;
  CategoryWithProductCount category;
  category.category.id = row.value(QStringLiteral("categoryId")).toLongLong();
  category.category.name = row.value(QStringLiteral("name")).toString();
  const QString image = row.value(QStringLiteral("image")).toString();
  if (!image.isEmpty()) category.category.mainImage = image;
  category.productCount = row.value(QStringLiteral("productCount")).toLongLong();
  root<AppRouter>("router")->push(ProductsRoute(category));
}

// Gives an empty map for no entry and for a route that does not carry a products page's arguments.
QVariantMap TerminalPageModel::categoryOf(RouteEntry* entry) const {
  if (!entry) return {};
  const auto* args = std::get_if<ProductsRouteArgs>(&entry->info().args);
  if (!args) return {};
  const auto& c = args->category;
  return {{QStringLiteral("categoryId"), c.category.id},
          {QStringLiteral("name"), c.category.name},
          {QStringLiteral("image"), c.category.mainImage.value_or(QString())},
          {QStringLiteral("productCount"), c.productCount}};
}

double TerminalPageModel::countedPrice(double price) { return roundHalfAwayFromZero(price); }

QString TerminalPageModel::quantityText(double quantity, int) { return showAsIntString(quantity); }

// The theme switches first and is then asked which one it has become, so the terminal holder is
// told the new mode and not the one being left.
void TerminalPageModel::toggleTheme() {
  if (!m_app) return;
  QMetaObject::invokeMethod(theme(), "toggleTheme");
  root<TerminalWatcherBloc>("terminalWatcherBloc")
      ->themeChanged(theme()->property("isDarkTheme").toBool());
}

void TerminalPageModel::lock() {
  if (!m_app) return;
  // The passcode lock's holder takes "appLocked"; a holder without it cannot lock.
  QObject* lockHolder = m_app->property("localAuthBloc").value<QObject*>();
  // The signature must match the holder's method exactly, brackets included; indexOfMethod() gives
  // -1 when there is none.
  if (lockHolder && lockHolder->metaObject()->indexOfMethod("appLocked()") >= 0)
    QMetaObject::invokeMethod(lockHolder, "appLocked");
}

// The cart needs its own call, since onBuyersState() passes a price type only with a new buyer.
// The visible search results follow through onPriceTypeState().
void TerminalPageModel::selectPriceType(qint64 priceTypeId) {
  if (!m_app) return;
  root<PriceTypeBloc>("priceTypeBloc")->selectPriceType(priceTypeId);
  root<CartWatcherBloc>("cartWatcherBloc")->changePriceType(priceTypeId);
}

// Being offline is told to the user, while a synchronisation already running makes the call do
// nothing, silently.
void TerminalPageModel::syncNow() {
  if (!m_app) return;
  if (root<ConnectivityBloc>("connectivityBloc")->status() != QLatin1String("online")) {
    emit notice(QStringLiteral("error"), S::current().no_internet());
    return;
  }
  if (root<SyncBloc>("syncBloc")->isSyncing()) return;
  startSync(true);
}

void TerminalPageModel::registerHotkeys() {
  // Set before the registration starts, because the coroutine checks it after its first wait.
  m_hotkeysWanted = true;
  registerHotkeysInOrder();
}

QCoro::Task<> TerminalPageModel::registerHotkeysInOrder() {
  // Kept in the coroutine's own frame, so it can still be asked after a wait during which the
  // model may have been destroyed.
  QPointer<TerminalPageModel> self(this);
  co_await m_hotkeys.registerLockScreenHotkey([self](const HotKey&) {
    if (self) self->lock();
  });
  // unregisterHotkeys() may have run during the wait. Registering the theme key after that would
  // leave a hotkey that nobody drops.
  if (!self || !self->m_hotkeysWanted) co_return;
  co_await m_hotkeys.registerToggleThemeHotkey([self](const HotKey&) {
    if (self) self->toggleTheme();
  });
}

void TerminalPageModel::unregisterHotkeys() {
  if (!m_hotkeysWanted) return;
  // Cleared first, so a registration still waiting stops at its check, and the destructor's call
  // after an earlier one does nothing.
  m_hotkeysWanted = false;
  m_hotkeys.unregisterLockScreenHotkey();
  m_hotkeys.unregisterToggleThemeHotkey();
}

}  // namespace kelvu

#include "moc_terminal_page_model.cpp"
