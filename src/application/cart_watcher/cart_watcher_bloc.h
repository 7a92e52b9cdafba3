#pragma once
// The open cart of the selected buyer: its lines priced under the selected price type and its
// row with customer and salesman, both live from the database; adding, stepping, deleting and
// clearing lines; binding a customer or a salesman. One instance lives for the application.

#include <QAbstractItemModel>
#include <QList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "core/bloc.h"
#include "core/list_model/diffing_list_model.h"
#include "domain/buyers/cart_pricing.h"
#include "domain/buyers/cart_records.h"
#include "domain/buyers/i_buyers_local_repository.h"

namespace kelvu {

// A line that something changed behind the cashier's back, for the cart panel's warning.
struct CartItemUI {
  qint64 cartId = 0;
  qint64 cartItemId = 0;
  qint64 productId = 0;
  QString productName;
  double quantity = 0.0;
  bool operator==(const CartItemUI&) const = default;
  KELVU_VALUE_TEXT("CartItemUI", cartId, cartItemId, productId, productName, quantity)
};

struct CartWatcherState {
  QList<CartItemWithProduct> cartList;
  QList<CartItemUI> forcedChangeCartList;
  bool isLoading = false;
  QList<qint64> loadingProductIds;
  std::optional<CartWithClient> selectedCart;
  qint64 buyerId = 0;

  // Each line at its whole unit price (`cartLineUnitPrice`) times its quantity, summed without
  // binary residue.
  double cartTotalPrice() const;
  // The same at the products' own prices.
  double cartTotalPriceWithoutDiscount() const;

  bool operator==(const CartWatcherState&) const = default;
  KELVU_VALUE_TEXT("CartWatcherState", cartList, forcedChangeCartList, isLoading, loadingProductIds,
                   selectedCart, buyerId)
};

namespace cart_watcher_event {
struct WatchCartItems {
  qint64 buyerId = 0;
  std::optional<qint64> priceTypeId;
  bool operator==(const WatchCartItems&) const = default;
  KELVU_VALUE_TEXT("CartWatcherEvent.watchCartItems", buyerId, priceTypeId)
};
struct PriceTypeIdChanged {
  std::optional<qint64> priceTypeId;
  bool operator==(const PriceTypeIdChanged&) const = default;
  KELVU_VALUE_TEXT("CartWatcherEvent.priceTypeIdChanged", priceTypeId)
};
struct CartItemsChanged {
  QList<CartItemWithProduct> cartItems;
  bool operator==(const CartItemsChanged&) const = default;
  KELVU_VALUE_TEXT("CartWatcherEvent.cartItemsChanged", cartItems)
};
struct CartChanged {
  CartWithClient cart;
  bool operator==(const CartChanged&) const = default;
  KELVU_VALUE_TEXT("CartWatcherEvent.cartChanged", cart)
};
// A tile's tap: the quantity (one unit when absent), at most what the stock leaves.
struct AddedProductToCart {
  ProductWithPrice product;
  std::optional<double> quantity;
  qint64 buyerId = 0;
  std::optional<qint64> priceTypeId;
  // Told "No more products left" when the cart already holds the whole stock.
  std::function<void(const QString&)> onFailure;
  // The callback takes no part in equality.
  bool operator==(const AddedProductToCart& o) const {
    return product == o.product && quantity == o.quantity && buyerId == o.buyerId &&
           priceTypeId == o.priceTypeId;
  }
  KELVU_VALUE_TEXT("CartWatcherEvent.addedProductToCart", product, quantity, buyerId, priceTypeId)
};
struct ProductFoundByBarCode {
  ProductWithPrice product;
  double quantity = 1000;  // thousandths of the base unit
  qint64 buyerId = 0;
  std::optional<qint64> priceTypeId;
  std::function<void(const QString&)> onFailure;
  // The callback takes no part in equality.
  bool operator==(const ProductFoundByBarCode& o) const {
    return product == o.product && quantity == o.quantity && buyerId == o.buyerId &&
           priceTypeId == o.priceTypeId;
  }
  KELVU_VALUE_TEXT("CartWatcherEvent.productFoundByBarCode", product, quantity, buyerId,
                   priceTypeId)
};
struct IncrementProductQuantity {
  qint64 productId = 0;
  bool operator==(const IncrementProductQuantity&) const = default;
  KELVU_VALUE_TEXT("CartWatcherEvent.incrementProductQuantity", productId)
};
struct DecrementProductQuantity {
  qint64 productId = 0;
  bool operator==(const DecrementProductQuantity&) const = default;
  KELVU_VALUE_TEXT("CartWatcherEvent.decrementProductQuantity", productId)
};
struct DeletedCartItem {
  CartItem cartItem;
  bool operator==(const DeletedCartItem&) const = default;
  KELVU_VALUE_TEXT("CartWatcherEvent.deletedCartItem", cartItem)
};
struct ClearCart {
  qint64 buyerId = 0;
  bool operator==(const ClearCart&) const = default;
  KELVU_VALUE_TEXT("CartWatcherEvent.clearCart", buyerId)
};
struct UpdateCartClient {
  qint64 cartId = 0;
  std::optional<QString> clientId;
  bool operator==(const UpdateCartClient&) const = default;
  KELVU_VALUE_TEXT("CartWatcherEvent.updateCartClient", cartId, clientId)
};
struct UpdateCartSalesman {
  qint64 cartId = 0;
  std::optional<qint64> salesmanId;
  bool operator==(const UpdateCartSalesman&) const = default;
  KELVU_VALUE_TEXT("CartWatcherEvent.updateCartSalesman", cartId, salesmanId)
};
}  // namespace cart_watcher_event

using CartWatcherEvent =
    std::variant<cart_watcher_event::WatchCartItems, cart_watcher_event::PriceTypeIdChanged,
                 cart_watcher_event::CartItemsChanged, cart_watcher_event::CartChanged,
                 cart_watcher_event::AddedProductToCart, cart_watcher_event::ProductFoundByBarCode,
                 cart_watcher_event::IncrementProductQuantity,
                 cart_watcher_event::DecrementProductQuantity, cart_watcher_event::DeletedCartItem,
                 cart_watcher_event::ClearCart, cart_watcher_event::UpdateCartClient,
                 cart_watcher_event::UpdateCartSalesman>;

extern template class Bloc<CartWatcherEvent, CartWatcherState>;
class CartWatcherBloc : public Bloc<CartWatcherEvent, CartWatcherState> {
  Q_OBJECT
  // Roles: cartItemId (the key), productId, name, image, quantity, customPrice, unitPrice,
  // defaultPrice, lineTotal, inStock, measurement, busy, cartId, effectivePrice, discounted,
  // fullTotal.
  Q_PROPERTY(QAbstractItemModel* lines READ lines CONSTANT)
  Q_PROPERTY(qint64 buyerId READ buyerId NOTIFY stateChanged)
  Q_PROPERTY(double totalPrice READ totalPrice NOTIFY stateChanged)
  Q_PROPERTY(double totalPriceWithoutDiscount READ totalPriceWithoutDiscount NOTIFY stateChanged)
  Q_PROPERTY(bool hasSelectedCart READ hasSelectedCart NOTIFY stateChanged)
  Q_PROPERTY(QString clientId READ clientId NOTIFY stateChanged)
  Q_PROPERTY(QString clientName READ clientName NOTIFY stateChanged)
  Q_PROPERTY(double clientBalance READ clientBalance NOTIFY stateChanged)
  // The cart's customer as an avatar reads it: id, firstName, lastName, avatar ("" without
  // one); empty without a customer.
  Q_PROPERTY(QVariantMap client READ client NOTIFY stateChanged)
  Q_PROPERTY(qint64 salesmanId READ salesmanId NOTIFY stateChanged)
  Q_PROPERTY(QString salesmanName READ salesmanName NOTIFY stateChanged)
  Q_PROPERTY(QString salesmanUsername READ salesmanUsername NOTIFY stateChanged)
  Q_PROPERTY(QString salesmanFirstName READ salesmanFirstName NOTIFY stateChanged)
  Q_PROPERTY(QString salesmanLastName READ salesmanLastName NOTIFY stateChanged)
  Q_PROPERTY(QString salesmanAvatar READ salesmanAvatar NOTIFY stateChanged)
  Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY stateChanged)
  // While a line is being written.
  Q_PROPERTY(bool isLoadingLines READ isLoadingLines NOTIFY stateChanged)

 public:
  explicit CartWatcherBloc(std::shared_ptr<IBuyersLocalRepository> repository);
  ~CartWatcherBloc() override;

  // Ends both subscriptions, then stops the holder.
  void close() override;

  DiffingListModel* lines() const { return m_lines; }
  qint64 buyerId() const { return state().buyerId; }
  // The price type last asked for (-1: the products' own prices), ahead of the watch itself.
  qint64 requestedPriceTypeId() const { return m_requestedPriceTypeId; }
  double totalPrice() const { return state().cartTotalPrice(); }
  double totalPriceWithoutDiscount() const { return state().cartTotalPriceWithoutDiscount(); }
  bool hasSelectedCart() const { return state().selectedCart.has_value(); }
  bool isLoadingLines() const { return !state().loadingProductIds.isEmpty(); }
  QString clientId() const;
  QString clientName() const;
  double clientBalance() const;
  QVariantMap client() const;
  // -1 without a salesman.
  qint64 salesmanId() const;
  QString salesmanName() const;
  QString salesmanUsername() const;
  QString salesmanFirstName() const;
  QString salesmanLastName() const;
  // The avatar's path as stored; empty without one.
  QString salesmanAvatar() const;
  bool isEmpty() const { return state().cartList.isEmpty(); }

  // For the screens; each sends the event of the same name. A price type of -1 is the
  // products' own prices.
  Q_INVOKABLE void watchCartItems(qint64 buyerId, qint64 priceTypeId = -1);
  Q_INVOKABLE void changePriceType(qint64 priceTypeId);
  Q_INVOKABLE void increment(qint64 productId);
  Q_INVOKABLE void decrement(qint64 productId);
  Q_INVOKABLE bool isBusy(qint64 productId) const;
  // Deletes the line of the watched cart with this id.
  Q_INVOKABLE void deleteLine(qint64 cartItemId);
  Q_INVOKABLE void clearCart();
  // Clears the cart of this buyer, watched or not.
  Q_INVOKABLE void clearCartOf(qint64 buyerId);
  // An empty id removes the customer; a salesman id below 0 removes the salesman.
  Q_INVOKABLE void setClient(const QString& clientId);
  Q_INVOKABLE void setSalesman(qint64 salesmanId);
  // The salesman of this cart, watched or not; below 0 removes it.
  Q_INVOKABLE void setSalesmanOf(qint64 cartId, qint64 salesmanId);

 private:
  QCoro::Task<> onWatchCartItems(cart_watcher_event::WatchCartItems e, Emit emitter);
  QCoro::Task<> onPriceTypeIdChanged(cart_watcher_event::PriceTypeIdChanged e, Emit emitter);
  QCoro::Task<> onCartItemsChanged(cart_watcher_event::CartItemsChanged e, Emit emitter);
  QCoro::Task<> onCartChanged(cart_watcher_event::CartChanged e, Emit emitter);
  QCoro::Task<> onAddedProductToCart(cart_watcher_event::AddedProductToCart e, Emit emitter);
  QCoro::Task<> onProductFoundByBarCode(cart_watcher_event::ProductFoundByBarCode e, Emit emitter);
  // A tap (at most what the stock leaves) or a scan (the whole quantity) while the stock is
  // above what the cart holds.
  QCoro::Task<> addWithinStock(qint64 productId, qint64 buyerId, double quantity, bool tapped,
                               std::function<void(const QString&)> onFailure,
                               std::optional<qint64> priceTypeId, Emit emitter);
  QCoro::Task<> onIncrement(cart_watcher_event::IncrementProductQuantity e, Emit emitter);
  QCoro::Task<> onDecrement(cart_watcher_event::DecrementProductQuantity e, Emit emitter);
  QCoro::Task<> onDeletedCartItem(cart_watcher_event::DeletedCartItem e, Emit emitter);
  QCoro::Task<> onClearCart(cart_watcher_event::ClearCart e, Emit emitter);
  QCoro::Task<> onUpdateCartClient(cart_watcher_event::UpdateCartClient e, Emit emitter);
  QCoro::Task<> onUpdateCartSalesman(cart_watcher_event::UpdateCartSalesman e, Emit emitter);

  QCoro::Task<> stepQuantity(qint64 productId, double delta, const Emit& emitter);
  void subscribeToCart(qint64 buyerId);
  void refreshLines();

  std::shared_ptr<IBuyersLocalRepository> m_repository;
  std::optional<qint64> m_priceTypeId;
  qint64 m_requestedPriceTypeId = -1;
  db::Subscription m_linesSubscription;
  db::Subscription m_cartSubscription;
  DiffingListModel* m_lines;
};

}  // namespace kelvu
